# The DevTools protocol prelude, embedded as text at build time.
ombrix_generated_source(ombrix_js ${CMAKE_CURRENT_SOURCE_DIR}/gen/embed_script_text.py
  ${CMAKE_CURRENT_BINARY_DIR}/devtools_prelude_text.cpp "Embedding the DevTools protocol prelude"
  ARGS ${CMAKE_CURRENT_SOURCE_DIR}/src/debugger/devtools_prelude.js devtools_prelude_text
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/debugger/devtools_prelude.js)
