# Inflate: the tests and benchmarks compare against the system zlib; the
# benchmark also times libdeflate.
find_package(ZLIB REQUIRED)
if(TARGET ombrix_media_tests)
  target_link_libraries(ombrix_media_tests PRIVATE ZLIB::ZLIB)
endif()
if(TARGET ombrix_media_bench)
  find_library(OMBRIX_LIBDEFLATE_LIB NAMES deflate REQUIRED)
  target_link_libraries(ombrix_media_bench PRIVATE ZLIB::ZLIB ${OMBRIX_LIBDEFLATE_LIB})
endif()
