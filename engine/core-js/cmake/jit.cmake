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
# The six runs of the interpreter's tests each hold up to about 4 GB at their
# peak (the string-bound tests): they go in three lanes of two, so that no more
# than three of them share the machine's memory at once.
if(TEST js AND TEST js_no_scope_ic AND TEST js_no_member_ic)
  set_tests_properties(js js_jit_eager_native PROPERTIES RESOURCE_LOCK js_suite_lane_1)
  set_tests_properties(js_no_scope_ic js_jit_eager PROPERTIES RESOURCE_LOCK js_suite_lane_2)
  set_tests_properties(js_no_member_ic js_no_jit PROPERTIES RESOURCE_LOCK js_suite_lane_3)
endif()
# The JIT fuzz target's seeds again with the machine-code tier off (the
# baseline tier alone); the plain replay runs them with it on.
if(TARGET fuzz_js_jit_fuzz AND NOT OMBRIX_FUZZERS)
  add_test(NAME fuzz_seeds_js_jit_fuzz_baseline COMMAND fuzz_js_jit_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/seeds/jit_fuzz)
  set_tests_properties(fuzz_seeds_js_jit_fuzz_baseline PROPERTIES LABELS fuzz_seeds ENVIRONMENT "OMBRIX_NO_NATIVE_JIT=1")
endif()
