# The interpreter's tests run again with every loop tiering up at its first
# arrival in the baseline tier, with every function hot at its first call
# and the machine-code tier on, and once with the JIT off: the same results.
if(TARGET ombrix_js_tests)
  add_test(NAME js_jit_eager COMMAND ombrix_js_tests)
  set_tests_properties(js_jit_eager PROPERTIES ENVIRONMENT "OMBRIX_JIT_EAGER=1;OMBRIX_NO_NATIVE_JIT=1")
  add_test(NAME js_jit_eager_native COMMAND ombrix_js_tests)
  set_tests_properties(js_jit_eager_native PROPERTIES ENVIRONMENT "OMBRIX_JIT_EAGER=1")
  add_test(NAME js_no_jit COMMAND ombrix_js_tests)
  set_tests_properties(js_no_jit PROPERTIES ENVIRONMENT "OMBRIX_NO_JIT=1")
endif()
