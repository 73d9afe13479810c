# The GLSL interpreter's benchmark is a binary of its own: it counts every
# allocation through a replaced operator new, which the module's benchmark
# binary already replaces for its heap meter.
if(OMBRIX_BENCHMARKS)
  add_executable(ombrix_js_glsl_bench ${CMAKE_CURRENT_SOURCE_DIR}/bench/glsl/glsl_bench.cpp)
  set_target_properties(ombrix_js_glsl_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(ombrix_js_glsl_bench PRIVATE ombrix_js benchmark::benchmark benchmark::benchmark_main)
endif()
