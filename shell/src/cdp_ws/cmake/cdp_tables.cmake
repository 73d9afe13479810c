# The dispatcher's method tables and the protocol descriptor, from methods.tsv.
ombrix_generated_source(ombrix_cdp_ws ${CMAKE_CURRENT_SOURCE_DIR}/gen/cdp_tables.py
  ${CMAKE_CURRENT_BINARY_DIR}/cdp_tables.cpp "Generating the DevTools-protocol method tables"
  ARGS ${CMAKE_CURRENT_SOURCE_DIR}/gen/methods.tsv
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/gen/methods.tsv)
