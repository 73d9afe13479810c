# Cookie domains: public suffixes from libpsl, with the list of Debian's
# publicsuffix package.
pkg_check_modules(OMBRIX_PSL REQUIRED IMPORTED_TARGET libpsl)
ombrix_dependency(psl SHARED PkgConfig::OMBRIX_PSL STATIC psl idn2 unistring)
target_link_libraries(ombrix_net PRIVATE ombrix::dep::psl)
