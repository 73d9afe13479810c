# PNG: the tests and benchmarks compare against the system libpng; the
# benchmark also times libspng.
find_package(PNG REQUIRED)
if(TARGET ombrix_media_tests)
  target_link_libraries(ombrix_media_tests PRIVATE PNG::PNG)
endif()
if(TARGET ombrix_media_bench)
  find_library(OMBRIX_SPNG_LIB NAMES spng REQUIRED)
  target_link_libraries(ombrix_media_bench PRIVATE PNG::PNG ${OMBRIX_SPNG_LIB})
endif()
