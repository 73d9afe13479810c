# The WebGL constants (names the context object carries and values the GL core
# uses), generated at build time from the WebGL 1.0 Web IDL.
set(OMBRIX_WEBGL_IDL_DIR ${CMAKE_SOURCE_DIR}/node_modules/@webref/idl)
if(NOT EXISTS ${OMBRIX_WEBGL_IDL_DIR}/webgl1.idl)
  message(FATAL_ERROR "the WebGL Web IDL is missing: run scripts/install-deps.sh (npm package @webref/idl)")
endif()
set(OMBRIX_WEBGL_GENERATED ${CMAKE_CURRENT_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${OMBRIX_WEBGL_GENERATED}/js)
ombrix_generated_source(ombrix_js ${CMAKE_CURRENT_SOURCE_DIR}/gen/webgl_constants.py
  ${OMBRIX_WEBGL_GENERATED}/js/webgl_constants.h "Generating the WebGL constants"
  ARGS ${OMBRIX_WEBGL_IDL_DIR}
  DEPENDS ${OMBRIX_WEBGL_IDL_DIR}/webgl1.idl ${OMBRIX_WEBGL_IDL_DIR}/WEBGL_debug_renderer_info.idl)
target_include_directories(ombrix_js PUBLIC ${OMBRIX_WEBGL_GENERATED})
