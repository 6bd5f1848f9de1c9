# Writes the memory map of c64.h (its std::uint16_t constants) as 64tass
# constants: "inline constexpr std::uint16_t kFrameABank = 0x4000;" becomes
# "frame_a_bank = $4000".
#   cmake -DINPUT=c64.h -DOUTPUT=c64_memory_map.inc -P emit_memory_map.cmake
set(pattern "^inline constexpr std::uint16_t k([A-Za-z0-9]+) = 0x([0-9A-Fa-f]+);")
file(STRINGS "${INPUT}" lines REGEX "${pattern}")
if(NOT lines)
  message(FATAL_ERROR "${INPUT} names no addresses")
endif()
set(text "; Generated from ${INPUT}; do not edit.\n")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "${pattern}.*" "\\1" name "${line}")
  string(REGEX REPLACE "${pattern}.*" "\\2" value "${line}")
  string(REGEX REPLACE "([A-Z])" "_\\1" name "${name}")
  string(SUBSTRING "${name}" 1 -1 name)
  string(TOLOWER "${name}" name)
  string(APPEND text "${name} = $${value}\n")
endforeach()
file(WRITE "${OUTPUT}" "${text}")
