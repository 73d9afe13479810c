# PNG: the tests and benchmarks compare against the system libpng.
find_package(PNG REQUIRED)
if(TARGET ombrix_media_tests)
  target_link_libraries(ombrix_media_tests PRIVATE PNG::PNG)
endif()
if(TARGET ombrix_media_bench)
  target_link_libraries(ombrix_media_bench PRIVATE PNG::PNG)
endif()
