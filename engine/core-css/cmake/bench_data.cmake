# The parser benchmark reads real style sheets fetched at build time into the
# build tree (never committed).
if(TARGET ombrix_css_bench)
  set(css_bench_data ${CMAKE_BINARY_DIR}/bench-data/css)
  add_custom_target(ombrix_css_bench_data
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/bench/fetch_sheets.sh ${css_bench_data}
    COMMENT "fetching the style-sheet benchmark data"
    VERBATIM)
  add_dependencies(ombrix_css_bench ombrix_css_bench_data)
  target_compile_definitions(ombrix_css_bench PRIVATE OMBRIX_CSS_BENCH_DATA="${css_bench_data}")
endif()
