# norvo_library(NAME [DIR folder] [DEPS lib...])
#   A static library from DIR/src/**.cpp (DIR: the current folder unless given) with DIR/include as its
#   public headers and DIR/src as its private ones. A library sees only the headers of the libraries it
#   names (and theirs), so an include of a library above it does not build.
# norvo_library_tests(NAME [DIR folder] [DEPS extra...] [INCLUDES folder...])
#   In DIR (the current folder unless given):
#   tests/**/*.cpp (outside bench/ and fuzz/) -> one GoogleTest binary NAME_tests registered with CTest;
#   tests/bench/*.cpp -> one Google Benchmark binary per file (bench_<file>);
#   tests/fuzz/*.cpp -> one libFuzzer binary per file (fuzz_<file>) when NORVO_FUZZ is on.
#   They see DIR/src, DIR/tests and the INCLUDES folders besides the public headers of what they link.
#   Each links norvo_test_support (test-support/: the generators and probes the libraries' tests and
#   benchmarks share, included as "norvo/test_support/...").
function(norvo_library NAME)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARG_DIR)
    set(dir ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR})
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/src/*.cpp)
  if(srcs)
    add_library(${NAME} STATIC ${srcs})
    target_include_directories(${NAME} PUBLIC ${dir}/include PRIVATE ${dir}/src)
    target_link_libraries(${NAME} PUBLIC ${ARG_DEPS})
  else()
    # Headers only so far.
    add_library(${NAME} INTERFACE)
    target_include_directories(${NAME} INTERFACE ${dir}/include)
    target_link_libraries(${NAME} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

function(norvo_library_tests NAME)
  cmake_parse_arguments(ARG "" "DIR" "DEPS;INCLUDES" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARG_DIR)
    set(dir ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR})
  endif()
  if(NORVO_TESTS AND NOT NORVO_FUZZ)
    file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${dir}/tests/*.cpp)
    list(FILTER tests EXCLUDE REGEX "/tests/(bench|fuzz)/")
    if(tests)
      add_executable(${NAME}_tests ${tests})
      target_include_directories(${NAME}_tests PRIVATE ${dir}/src ${dir}/tests ${ARG_INCLUDES})
      target_link_libraries(${NAME}_tests PRIVATE ${NAME} ${ARG_DEPS} norvo_test_support GTest::gtest GTest::gtest_main pthread)
      target_compile_definitions(${NAME}_tests PRIVATE
        NORVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        NORVO_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/../shared/fixtures/p6")
      include(GoogleTest)
      gtest_discover_tests(${NAME}_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
    endif()
  endif()
  if(NORVO_BENCH AND NOT NORVO_FUZZ)
    file(GLOB benches CONFIGURE_DEPENDS ${dir}/tests/bench/*.cpp)
    foreach(b ${benches})
      get_filename_component(stem ${b} NAME_WE)
      add_executable(bench_${stem} ${b})
      target_include_directories(bench_${stem} PRIVATE ${dir}/src ${dir}/tests ${ARG_INCLUDES})
      target_link_libraries(bench_${stem} PRIVATE ${NAME} ${ARG_DEPS} norvo_test_support benchmark::benchmark pthread)
    endforeach()
  endif()
  if(NORVO_FUZZ)
    file(GLOB fuzzers CONFIGURE_DEPENDS ${dir}/tests/fuzz/*.cpp)
    foreach(f ${fuzzers})
      get_filename_component(stem ${f} NAME_WE)
      add_executable(fuzz_${stem} ${f})
      target_compile_options(fuzz_${stem} PRIVATE -fsanitize=fuzzer)
      target_link_options(fuzz_${stem} PRIVATE -fsanitize=fuzzer)
      target_include_directories(fuzz_${stem} PRIVATE ${dir}/tests ${ARG_INCLUDES})
      target_link_libraries(fuzz_${stem} PRIVATE ${NAME} ${ARG_DEPS} norvo_test_support)
    endforeach()
  endif()
endfunction()
