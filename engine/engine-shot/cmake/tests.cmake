# The font tests make their font files with fontTools at test time
# (python3-fonttools, Debian's interpreter) from Debian's DejaVu fonts.
if(TARGET ombrix_shot_tests)
  target_compile_definitions(ombrix_shot_tests PRIVATE
    OMBRIX_DEBIAN_PYTHON3="${OMBRIX_DEBIAN_PYTHON3}"
    OMBRIX_SHOT_TEST_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests")
endif()
# The page loader's tests serve fixture sites from loopback peers (nginx,
# python3 http.server scripts, python3-h2 over TLS) through the network
# stack's loopback harness.
if(TARGET ombrix_shot_tests)
  target_link_libraries(ombrix_shot_tests PRIVATE ombrix_net_loopback)
endif()

# The Vulkan compositor test makes a device: the driver's leaks are suppressed
# under the sanitizers (engine/core-gpu sets the environment).
get_property(shot_gpu_test_environment GLOBAL PROPERTY OMBRIX_GPU_TEST_ENVIRONMENT)
if(TARGET ombrix_shot_tests AND shot_gpu_test_environment)
  set_tests_properties(shot PROPERTIES ENVIRONMENT "${shot_gpu_test_environment}")
endif()
