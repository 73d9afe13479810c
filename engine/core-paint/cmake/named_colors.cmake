# The colour reader's named-colour table, generated from Debian's
# python3-webcolors (a Debian Python package, hence the system interpreter).
find_program(OMBRIX_DEBIAN_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
set(paint_named_colors_cpp ${CMAKE_CURRENT_BINARY_DIR}/named_colors.cpp)
add_custom_command(
  OUTPUT ${paint_named_colors_cpp}
  COMMAND ${OMBRIX_DEBIAN_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/gen/named_colors.py ${paint_named_colors_cpp}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/gen/named_colors.py
  COMMENT "Generating the paint named-colour table"
  VERBATIM)
target_sources(ombrix_paint PRIVATE ${paint_named_colors_cpp})
