# The regular-expression benchmark measures against PCRE2's interpreter
# (Debian's libpcre2-dev, 32-bit code units); the engine itself does not link it.
if(TARGET ombrix_js_bench)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(OMBRIX_PCRE2 REQUIRED IMPORTED_TARGET libpcre2-32)
  target_link_libraries(ombrix_js_bench PRIVATE PkgConfig::OMBRIX_PCRE2)
endif()
