# The benchmarks measure against libpng (PNG writing), XXH3 (hashing pixels),
# and pixman and cairo (the raster kernels); the engine links none of the last two.
if(TARGET ombrix_paint_bench)
  find_package(PNG REQUIRED)
  pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
  pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
  target_link_libraries(ombrix_paint_bench PRIVATE PNG::PNG PkgConfig::XXHASH PkgConfig::PIXMAN PkgConfig::CAIRO)
endif()
