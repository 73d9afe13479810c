# The font tests make their font files with fontTools at test time
# (python3-fonttools, Debian's interpreter) from Debian's DejaVu fonts.
if(TARGET ombrix_shot_tests)
  target_compile_definitions(ombrix_shot_tests PRIVATE
    OMBRIX_DEBIAN_PYTHON3="${OMBRIX_DEBIAN_PYTHON3}"
    OMBRIX_SHOT_TEST_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests")
endif()
