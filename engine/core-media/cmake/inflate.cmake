# Inflate: the tests and benchmarks compare against the system zlib.
find_package(ZLIB REQUIRED)
if(TARGET ombrix_media_tests)
  target_link_libraries(ombrix_media_tests PRIVATE ZLIB::ZLIB)
endif()
if(TARGET ombrix_media_bench)
  target_link_libraries(ombrix_media_bench PRIVATE ZLIB::ZLIB)
endif()
