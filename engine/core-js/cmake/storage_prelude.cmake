# The storage prelude (the Storage interface and the areas' named
# properties over the plain area objects), embedded as text at build time.
ombrix_generated_source(ombrix_js ${CMAKE_CURRENT_SOURCE_DIR}/gen/embed_script_text.py
  ${CMAKE_CURRENT_BINARY_DIR}/storage_prelude_text.cpp "Embedding the storage prelude"
  ARGS ${CMAKE_CURRENT_SOURCE_DIR}/src/webapi/storage_prelude.js storage_prelude_text
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/webapi/storage_prelude.js)
