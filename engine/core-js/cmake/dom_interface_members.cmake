# The members of the DOM's node interfaces (attributes, operations, constants,
# parents), generated at build time from the Web IDL of the DOM and HTML.
set(OMBRIX_DOM_IDL_DIR ${CMAKE_SOURCE_DIR}/node_modules/@webref/idl)
ombrix_generated_source(ombrix_js ${CMAKE_CURRENT_SOURCE_DIR}/gen/dom_interface_members.py
  ${CMAKE_CURRENT_BINARY_DIR}/dom_interface_members.cpp "Generating the DOM interface members"
  ARGS ${OMBRIX_DOM_IDL_DIR}
  DEPENDS ${OMBRIX_DOM_IDL_DIR}/dom.idl ${OMBRIX_DOM_IDL_DIR}/html.idl)
