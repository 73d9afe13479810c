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
  pkg_check_modules(OMBRIX_VPX REQUIRED IMPORTED_TARGET vpx)
  target_link_libraries(ombrix_media_bench PRIVATE PkgConfig::OMBRIX_VPX)
endif()
