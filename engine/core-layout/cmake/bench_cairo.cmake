# The vector bitmap's and the SVG renderer's benchmarks measure against cairo
# and librsvg (Debian's libcairo2-dev and librsvg2-dev); the engine itself
# links neither.
if(TARGET ombrix_layout_bench)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
  pkg_check_modules(RSVG REQUIRED IMPORTED_TARGET librsvg-2.0)
  target_link_libraries(ombrix_layout_bench PRIVATE PkgConfig::CAIRO PkgConfig::RSVG)
endif()
