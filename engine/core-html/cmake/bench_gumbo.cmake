# The parse-memory benchmark measures against gumbo (Debian's libgumbo-dev);
# the engine itself does not link it.
if(TARGET ombrix_html_bench)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(OMBRIX_GUMBO REQUIRED IMPORTED_TARGET gumbo)
  target_link_libraries(ombrix_html_bench PRIVATE PkgConfig::OMBRIX_GUMBO)
endif()
