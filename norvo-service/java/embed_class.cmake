# cmake -DINPUT=<class file or empty> -DOUTPUT=<cpp> -P embed_class.cmake
# Writes the bridge's class file into a C++ source as one byte array (empty without a class file).
set(bytes "")
set(count 0)
if(INPUT AND EXISTS "${INPUT}")
  file(READ "${INPUT}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR count "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
endif()
file(WRITE "${OUTPUT}.tmp" "// Generated from NorvoP6Bridge.class at build time.\n#include \"norvo/connectors/javaapi_bridge.hpp\"\n\nnamespace norvo::connectors {\nnamespace {\nconst unsigned char kBridgeClass[] = {${bytes}0};\n}  // namespace\nstd::span<const unsigned char> embedded_bridge_class() { return {kBridgeClass, ${count}}; }\n}  // namespace norvo::connectors\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
