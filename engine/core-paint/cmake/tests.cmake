# The tests read encoded PNG files back with the engine's own decoder and
# libpng, and compare the checksums with zlib's.
if(TARGET ombrix_paint_tests)
  find_package(ZLIB REQUIRED)
  find_package(PNG REQUIRED)
  target_link_libraries(ombrix_paint_tests PRIVATE ombrix::media ZLIB::ZLIB PNG::PNG)
endif()
