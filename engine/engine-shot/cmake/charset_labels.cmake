# The WHATWG labels of the document encodings the page loader decodes, from
# Debian's python3-webencodings, written as a sorted table at build time.
ombrix_generated_source(ombrix_shot ${CMAKE_CURRENT_SOURCE_DIR}/gen/charset_labels.py
  ${CMAKE_CURRENT_BINARY_DIR}/charset_labels.cpp "Generating the document charset labels")
