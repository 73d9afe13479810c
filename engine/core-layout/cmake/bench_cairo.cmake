# The vector bitmap's benchmarks measure against cairo (Debian's libcairo2-dev);
# the engine itself does not link it.
if(TARGET ombrix_layout_bench)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
  target_link_libraries(ombrix_layout_bench PRIVATE PkgConfig::CAIRO)
endif()
