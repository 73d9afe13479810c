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

# The draw benchmarks' speed reference: the same scenes through Mesa's
# off-screen GL on its softpipe driver. A binary of its own, as it links
# Debian's libOSMesa (benchmark only, never the engine).
if(OMBRIX_BENCHMARKS)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(OMBRIX_OSMESA REQUIRED IMPORTED_TARGET osmesa)
  add_executable(ombrix_js_softpipe_bench ${CMAKE_CURRENT_SOURCE_DIR}/bench/webgl_softpipe/softpipe_bench.cpp)
  set_target_properties(ombrix_js_softpipe_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(ombrix_js_softpipe_bench PRIVATE PkgConfig::OMBRIX_OSMESA benchmark::benchmark)
endif()
