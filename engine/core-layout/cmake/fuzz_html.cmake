# The fuzz targets that build pages from HTML text need the parser.
foreach(target IN ITEMS fuzz_layout_box_tree_fuzz fuzz_layout_block_layout_fuzz fuzz_layout_svg_render_fuzz
                        fuzz_layout_flex_container_fuzz fuzz_layout_float_position_fuzz
                        fuzz_layout_geometry_fuzz fuzz_layout_grid_container_fuzz)
  if(TARGET ${target})
    target_link_libraries(${target} PRIVATE ombrix::html)
  endif()
endforeach()
