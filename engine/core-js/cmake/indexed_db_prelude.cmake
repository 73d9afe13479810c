# The IndexedDB prelude (factory, connections, transactions, stores,
# indexes, key ranges and requests over the native save and queue),
# embedded as text at build time.
ombrix_generated_source(ombrix_js ${CMAKE_CURRENT_SOURCE_DIR}/gen/embed_script_text.py
  ${CMAKE_CURRENT_BINARY_DIR}/indexed_db_prelude_text.cpp "Embedding the IndexedDB prelude"
  ARGS ${CMAKE_CURRENT_SOURCE_DIR}/src/webapi/indexed_db_prelude.js indexed_db_prelude_text
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/webapi/indexed_db_prelude.js)
