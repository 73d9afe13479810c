# The CSS reftests of the shared web-platform tests, drawn by ombrix-cli and
# checked against the list of names known to fail (tests/reftests/).
if(OMBRIX_TESTS)  # ombrix-cli is declared later; the generator expression finds it
  add_executable(ombrix_layout_reftests ${CMAKE_CURRENT_SOURCE_DIR}/tests/reftests/reftest_runner.cpp)
  set_target_properties(ombrix_layout_reftests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_dependencies(ombrix_layout_reftests ombrix-cli)
  ombrix_test_compile_options(ombrix_layout_reftests)
  add_test(NAME layout_reftests
           COMMAND ombrix_layout_reftests --cli $<TARGET_FILE:ombrix-cli> --wpt ${OMBRIX_TESTDATA_DIR}/wpt
                   --failing ${CMAKE_CURRENT_SOURCE_DIR}/tests/reftests/failing_reftests.txt --jobs 3)
  set_tests_properties(layout_reftests PROPERTIES LABELS reftests)
endif()
