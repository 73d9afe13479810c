# Cookie domains: public suffixes from libpsl, with the list of Debian's
# publicsuffix package.
pkg_check_modules(OMBRIX_PSL REQUIRED IMPORTED_TARGET libpsl)
target_link_libraries(ombrix_net PRIVATE PkgConfig::OMBRIX_PSL)
