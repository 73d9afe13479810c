# VP8 decoder: constant tables generated from RFC 6386's, and libvpx as the
# speed reference of the benchmark.
set(vp8_gen_dir ${CMAKE_CURRENT_BINARY_DIR}/gen)
add_custom_command(
  OUTPUT ${vp8_gen_dir}/vp8/vp8_tables.h
  COMMAND ${CMAKE_COMMAND} -E make_directory ${vp8_gen_dir}/vp8
  COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/gen/vp8_tables.py ${vp8_gen_dir}/vp8/vp8_tables.h
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/gen/vp8_tables.py
  COMMENT "Generating VP8 tables")
add_custom_target(ombrix_media_vp8_tables DEPENDS ${vp8_gen_dir}/vp8/vp8_tables.h)
add_dependencies(ombrix_media ombrix_media_vp8_tables)
target_include_directories(ombrix_media PRIVATE ${vp8_gen_dir})

if(TARGET ombrix_media_bench)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(OMBRIX_VPX IMPORTED_TARGET vpx)
  if(OMBRIX_VPX_FOUND)
    target_link_libraries(ombrix_media_bench PRIVATE PkgConfig::OMBRIX_VPX)
    target_compile_definitions(ombrix_media_bench PRIVATE OMBRIX_HAVE_LIBVPX=1)
  endif()
endif()

# The pixel loops (prediction, transforms, loop filter, colour conversion)
# are written to be vectorised by the compiler.
file(GLOB vp8_pixel_sources ${CMAKE_CURRENT_SOURCE_DIR}/src/vp8/*.cpp)
set_source_files_properties(${vp8_pixel_sources} PROPERTIES COMPILE_OPTIONS "-O3")

if(TARGET ombrix_media_tests)
  target_include_directories(ombrix_media_tests PRIVATE ${vp8_gen_dir})
  add_dependencies(ombrix_media_tests ombrix_media_vp8_tables)
endif()

# The SSSE3 six-tap pass is compiled for that instruction set and chosen at
# run time only where the processor has it.
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/src/vp8/sixtap_ssse3.cpp PROPERTIES COMPILE_OPTIONS "-mssse3" SKIP_UNITY_BUILD_INCLUSION ON)
