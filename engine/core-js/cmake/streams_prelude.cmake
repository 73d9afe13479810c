# The streams prelude (WritableStream, TransformStream and the text codec
# streams over the native ReadableStream), embedded as text at build time.
ombrix_generated_source(ombrix_js ${CMAKE_CURRENT_SOURCE_DIR}/gen/embed_script_text.py
  ${CMAKE_CURRENT_BINARY_DIR}/streams_prelude_text.cpp "Embedding the streams prelude"
  ARGS ${CMAKE_CURRENT_SOURCE_DIR}/src/webapi/streams_prelude.js streams_prelude_text
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/webapi/streams_prelude.js)
if(TARGET ombrix_js_bench)
  target_compile_definitions(ombrix_js_bench PRIVATE OMBRIX_JS_STREAMS_BENCH_DIR="${CMAKE_CURRENT_SOURCE_DIR}/bench/streams")
endif()
