# The console's formatter (the text node's console gives objects, arrays,
# maps and format directives), embedded as text at build time.
ombrix_generated_source(ombrix_js ${CMAKE_CURRENT_SOURCE_DIR}/gen/embed_script_text.py
  ${CMAKE_CURRENT_BINARY_DIR}/console_format_text.cpp "Embedding the console formatter"
  ARGS ${CMAKE_CURRENT_SOURCE_DIR}/src/realm/console_format.js console_format_text
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/realm/console_format.js)
