# The named-colour table, generated from Debian's python3-webcolors (a Debian
# Python package, hence the system interpreter).
ombrix_generated_source(ombrix_css ${CMAKE_CURRENT_SOURCE_DIR}/gen/named_colors.py
  ${CMAKE_CURRENT_BINARY_DIR}/named_colors.cpp "Generating the CSS named-colour table")
