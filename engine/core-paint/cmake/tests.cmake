# The tests read encoded PNG files back with the engine's own decoder and
# libpng, compare the checksums with zlib's, the kernels' shapes with cairo's
# renders of the same shapes, and the blend modes with pixman's operators.
if(TARGET ombrix_paint_tests)
  find_package(ZLIB REQUIRED)
  find_package(PNG REQUIRED)
  pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
  pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
  target_link_libraries(ombrix_paint_tests PRIVATE ombrix::media ZLIB::ZLIB PNG::PNG PkgConfig::CAIRO PkgConfig::PIXMAN)
endif()
