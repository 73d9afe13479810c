# The named character reference table, generated from Python's html.entities.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(html_char_refs_cpp ${CMAKE_CURRENT_BINARY_DIR}/named_char_refs.cpp)
add_custom_command(
  OUTPUT ${html_char_refs_cpp}
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/gen/char_refs.py ${html_char_refs_cpp}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/gen/char_refs.py
  COMMENT "Generating the named character reference table"
  VERBATIM)
target_sources(ombrix_html PRIVATE ${html_char_refs_cpp})
