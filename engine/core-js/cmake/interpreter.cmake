# The interpreter's tests run a second time with the scope caches switched
# off: every name then resolves in full, with the same results.
if(TARGET ombrix_js_tests)
  add_test(NAME js_no_scope_ic COMMAND ombrix_js_tests)
  set_tests_properties(js_no_scope_ic PROPERTIES ENVIRONMENT "OMBRIX_NO_SCOPE_IC=")
endif()
# And once more with the member inline caches switched off: every member read
# and write then takes the full path, with the same results.
if(TARGET ombrix_js_tests)
  add_test(NAME js_no_member_ic COMMAND ombrix_js_tests)
  set_tests_properties(js_no_member_ic PROPERTIES ENVIRONMENT "OMBRIX_NO_IC=")
endif()
# The kernel benchmark reads the scripts compare_interpreters.sh times: ours,
# and the Octane kernels bench/fetch_octane.sh puts into the build tree.
if(TARGET ombrix_js_bench)
  target_compile_definitions(ombrix_js_bench PRIVATE
    OMBRIX_JS_KERNEL_DIR="${CMAKE_CURRENT_SOURCE_DIR}/bench/scripts"
    OMBRIX_JS_OCTANE_HARNESS_DIR="${CMAKE_CURRENT_SOURCE_DIR}/bench/octane"
    OMBRIX_JS_OCTANE_DEFAULT_DIR="${CMAKE_BINARY_DIR}/js-octane")
endif()
