# The XPath prelude (XPathEvaluator, XPathExpression and XPathResult, which
# document.evaluate calls into), embedded as text at build time.
ombrix_generated_source(ombrix_js ${CMAKE_CURRENT_SOURCE_DIR}/gen/embed_script_text.py
  ${CMAKE_CURRENT_BINARY_DIR}/xpath_prelude_text.cpp "Embedding the XPath prelude"
  ARGS ${CMAKE_CURRENT_SOURCE_DIR}/src/dom/xpath_prelude.js xpath_prelude_text
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/dom/xpath_prelude.js)
