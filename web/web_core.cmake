# The core's sources for the WebAssembly build: the picture type and C64
# facts, colour maths, engine, display model, the encoders of every output
# form, framing and our BMP and palette readers. Nothing here touches a file
# at run time: pictures and palettes arrive as bytes.
set(core_sources
  common/src/working_memory.cpp
  color/srgb.cpp color/lab.cpp color/ciede2000.cpp color/ciede2000_gradient.cpp
  color/gaussian_blur.cpp
  engine/palette.cpp engine/color_adjustments.cpp engine/quantize.cpp engine/cell_color.cpp
  engine/pixel_group.cpp engine/ifli_layout.cpp engine/preview.cpp engine/pipeline.cpp
  engine/interlace_metric.cpp engine/interlace_planner.cpp engine/interlace_search.cpp
  engine/interlace_result.cpp engine/worker_team.cpp
  display/c64_frames.cpp display/blend.cpp
  output/viewer_stub.cpp output/atomic_save.cpp output/save_target.cpp output/replace_file.cpp
  output/write_in_place.cpp output/ifli_file_layouts.cpp output/ifli_file_codec.cpp
  output/disk_image.cpp output/output_formats.cpp
  input/bmp_reader.cpp input/bmp_header.cpp input/byte_source.cpp input/pixel_row.cpp
  input/uncompressed_pixels.cpp input/rle_pixels.cpp input/picture_limits.cpp
  input/load_policy.cpp input/box_reducer.cpp input/resample.cpp input/framing.cpp
  input/palette_file.cpp)
list(TRANSFORM core_sources PREPEND ${root}/)

# The viewer's bytes, assembled on the host as for the native build.
find_program(DUOFRAME_64TASS 64tass REQUIRED)
set(viewer_binary ${CMAKE_CURRENT_BINARY_DIR}/viewer.bin)
set(viewer_bytes ${CMAKE_CURRENT_BINARY_DIR}/generated/viewer_bytes.inc)
add_custom_command(
  OUTPUT ${viewer_bytes}
  COMMAND ${DUOFRAME_64TASS} --quiet -Wall -Werror --nostart --output=${viewer_binary}
          ${root}/output/viewer.asm
  COMMAND ${CMAKE_COMMAND} -DINPUT=${viewer_binary} -DOUTPUT=${viewer_bytes}
          -P ${root}/output/embed_bytes.cmake
  DEPENDS ${root}/output/viewer.asm ${root}/output/embed_bytes.cmake
  VERBATIM)

add_library(duoframe_web_core STATIC ${core_sources} ${viewer_bytes})
target_include_directories(duoframe_web_core PUBLIC
  ${root}/common/include ${root}/color/include ${root}/engine/include ${root}/display/include
  ${root}/output/include ${root}/input/include ${root}/input ${root}/engine)
target_include_directories(duoframe_web_core PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
# Sizes the native build keeps in 64 bits narrow to wasm32's size_t where
# they are bounded by a buffer already in memory.
target_compile_options(duoframe_web_core PRIVATE -fno-math-errno -fno-trapping-math
  -Wno-c++11-narrowing
  -include ${CMAKE_CURRENT_SOURCE_DIR}/src/libcxx_shims.h)
