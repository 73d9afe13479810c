# The benchmarks measure against libpng (PNG writing) and XXH3 (hashing pixels).
if(TARGET ombrix_paint_bench)
  find_package(PNG REQUIRED)
  target_link_libraries(ombrix_paint_bench PRIVATE PNG::PNG PkgConfig::XXHASH)
endif()
