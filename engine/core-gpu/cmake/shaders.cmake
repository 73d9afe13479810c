# The compositor's shaders: each GLSL 450 port under shaders/ is compiled by
# glslc into SPIR-V, and gen/embed_spirv.py embeds the modules in the library
# with their entry points named as in the WGSL texts beside them.
find_program(OMBRIX_GLSLC glslc REQUIRED)
set(gpu_shader_table
  # function             entry     source
  composite_shader        blend     composite.comp
  blur_shader             blur      blur.comp
  present_vertex_shader   vs        present.vert
  present_fragment_shader fs        present.frag
  box_vertex_shader       vs        box.vert
  box_fragment_shader     fs        box.frag
  grad_vertex_shader      vs        grad.vert
  grad_fragment_shader    fs        grad.frag
  img_vertex_shader       vs        img.vert
  img_fragment_shader     fs        img.frag
  text_vertex_shader      vs        text.vert
  text_fragment_shader    fs        text.frag
  clip_vertex_shader      vs        clip.vert
  clip_fragment_shader    fs        clip.frag
  xform_vertex_shader     vs        xform.vert
  xform_fragment_shader   fs        xform.frag
  filter_vertex_shader    vs        filter.vert
  filter_fragment_shader  fs        filter.frag
  x3d_vertex_shader       vs        x3d.vert
  x3d_fragment_shader     fs        x3d.frag
  shadow_vertex_shader    vs        shadow.vert
  shadow_fragment_shader  fs        shadow.frag
  poly_vertex_shader      vs        poly.vert
  poly_fragment_shader    fs        poly.frag)
set(gpu_embed_args)
set(gpu_spirv_files)
list(LENGTH gpu_shader_table gpu_shader_words)
math(EXPR gpu_shader_last "${gpu_shader_words} - 1")
foreach(i RANGE 0 ${gpu_shader_last} 3)
  math(EXPR j "${i} + 1")
  math(EXPR k "${i} + 2")
  list(GET gpu_shader_table ${i} fn)
  list(GET gpu_shader_table ${j} entry)
  list(GET gpu_shader_table ${k} source)
  set(spv ${CMAKE_CURRENT_BINARY_DIR}/shaders/${source}.spv)
  add_custom_command(
    OUTPUT ${spv}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/shaders
    COMMAND ${OMBRIX_GLSLC} --target-env=vulkan1.1 -O -Werror ${CMAKE_CURRENT_SOURCE_DIR}/shaders/${source} -o ${spv}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/shaders/${source} ${CMAKE_CURRENT_SOURCE_DIR}/shaders/raster_common.glsl
    COMMENT "Compiling shader ${source}"
    VERBATIM)
  list(APPEND gpu_embed_args ${fn} ${entry} ${spv})
  list(APPEND gpu_spirv_files ${spv})
endforeach()
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/shader_code.cpp
  COMMAND ${OMBRIX_DEBIAN_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/gen/embed_spirv.py ${gpu_embed_args}
          ${CMAKE_CURRENT_BINARY_DIR}/shader_code.cpp
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/gen/embed_spirv.py ${gpu_spirv_files}
  COMMENT "Embedding the compositor's SPIR-V"
  VERBATIM)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/shader_code.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
