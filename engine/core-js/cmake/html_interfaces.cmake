# The HTML interface-name table of element wrappers, generated at build time.
ombrix_generated_source(ombrix_js ${CMAKE_CURRENT_SOURCE_DIR}/gen/html_interface_names.py
  ${CMAKE_CURRENT_BINARY_DIR}/html_interface_names.cpp "Generating the HTML interface-name table")
