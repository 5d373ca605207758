# The P6 bridge (our own Java program, compiled for Java 8 and embedded in the service) and, for the
# tests, a stand-in P6 Integration API library built as <build>/p6-standin/lib/intgclient.jar.
# Without a JDK the service carries no bridge and the bridge's tests skip.
find_package(Java 1.8 COMPONENTS Development)
set(bridge_cpp ${CMAKE_CURRENT_BINARY_DIR}/javaapi_bridge_class.cpp)
set(NORVO_BRIDGE_JAVA "")
set(NORVO_STANDIN_P6_HOME "")
if(Java_JAVAC_EXECUTABLE AND Java_JAR_EXECUTABLE AND Java_JAVA_EXECUTABLE)
  set(bridge_src ${CMAKE_CURRENT_LIST_DIR}/bridge/NorvoP6Bridge.java)
  set(bridge_out ${CMAKE_CURRENT_BINARY_DIR}/bridge-classes)
  add_custom_command(
    OUTPUT ${bridge_out}/NorvoP6Bridge.class
    COMMAND ${CMAKE_COMMAND} -E make_directory ${bridge_out}
    COMMAND ${Java_JAVAC_EXECUTABLE} --release 8 -Xlint:-options -encoding UTF-8 -d ${bridge_out} ${bridge_src}
    DEPENDS ${bridge_src}
    COMMENT "Compiling the P6 bridge")
  add_custom_command(
    OUTPUT ${bridge_cpp}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${bridge_out}/NorvoP6Bridge.class -DOUTPUT=${bridge_cpp}
            -P ${CMAKE_CURRENT_LIST_DIR}/embed_class.cmake
    DEPENDS ${bridge_out}/NorvoP6Bridge.class ${CMAKE_CURRENT_LIST_DIR}/embed_class.cmake)

  file(GLOB_RECURSE standin_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/standin/*.java)
  set(standin_home ${CMAKE_BINARY_DIR}/p6-standin)
  add_custom_command(
    OUTPUT ${standin_home}/lib/intgclient.jar
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_CURRENT_BINARY_DIR}/standin-classes
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/standin-classes ${standin_home}/lib
    COMMAND ${Java_JAVAC_EXECUTABLE} --release 8 -Xlint:-options -encoding UTF-8
            -d ${CMAKE_CURRENT_BINARY_DIR}/standin-classes ${standin_srcs}
    COMMAND ${Java_JAR_EXECUTABLE} cf ${standin_home}/lib/intgclient.jar -C ${CMAKE_CURRENT_BINARY_DIR}/standin-classes .
    DEPENDS ${standin_srcs}
    COMMENT "Building the stand-in P6 Integration API library")
  add_custom_target(norvo_p6_standin ALL DEPENDS ${standin_home}/lib/intgclient.jar)
  get_filename_component(java_real ${Java_JAVA_EXECUTABLE} REALPATH)
  set(NORVO_BRIDGE_JAVA ${java_real})
  set(NORVO_STANDIN_P6_HOME ${standin_home})
else()
  message(STATUS "No JDK found: the service is built without the P6 bridge")
  add_custom_command(
    OUTPUT ${bridge_cpp}
    COMMAND ${CMAKE_COMMAND} -DINPUT= -DOUTPUT=${bridge_cpp} -P ${CMAKE_CURRENT_LIST_DIR}/embed_class.cmake
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/embed_class.cmake)
endif()
target_sources(norvo_connectors PRIVATE ${bridge_cpp})
