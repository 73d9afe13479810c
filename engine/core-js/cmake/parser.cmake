# Script parser: the benchmark reads its sources from the build tree, where
# bench/fetch_bench_sources.sh puts them.
if(TARGET ombrix_js_bench)
  target_compile_definitions(ombrix_js_bench PRIVATE
    OMBRIX_JS_BENCH_DEFAULT_DIR="${CMAKE_BINARY_DIR}/js-bench-sources")
endif()
