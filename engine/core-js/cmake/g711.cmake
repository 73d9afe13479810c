# The G.711 mu-law and A-law expansion tables, generated at build time.
set(OMBRIX_G711_GENERATED ${CMAKE_CURRENT_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${OMBRIX_G711_GENERATED}/js)
ombrix_generated_source(ombrix_js ${CMAKE_CURRENT_SOURCE_DIR}/gen/g711_tables.py
  ${OMBRIX_G711_GENERATED}/js/g711_tables.h "Generating the G.711 tables")
target_include_directories(ombrix_js PUBLIC ${OMBRIX_G711_GENERATED})
