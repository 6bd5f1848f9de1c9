# Turns a binary file into the body of a C++ byte array: the comma-separated
# list of its bytes, sixteen a line.
#   cmake -DINPUT=file.bin -DOUTPUT=file.inc -P embed_bytes.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
if(hex_length EQUAL 0)
  message(FATAL_ERROR "${INPUT} is empty")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1, " bytes "${hex}")
# CMake regular expressions have no {16}.
string(REPEAT "0x[0-9a-f][0-9a-f], " 16 sixteen_bytes)
string(REGEX REPLACE "(${sixteen_bytes})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}" "// Generated from ${INPUT}; do not edit.\n${bytes}\n")
