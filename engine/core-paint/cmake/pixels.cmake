# The digest kept with shared image pixels is XXH3 (Debian libxxhash).
pkg_check_modules(XXHASH REQUIRED IMPORTED_TARGET libxxhash)
ombrix_dependency(xxhash SHARED PkgConfig::XXHASH STATIC xxhash)
target_link_libraries(ombrix_paint PRIVATE ombrix::dep::xxhash)
