# Intl formats numbers, dates and lists, collates and segments text through
# ICU's i18n library (the common library comes with core-base).
pkg_check_modules(ICU_I18N REQUIRED IMPORTED_TARGET icu-i18n)
ombrix_dependency(icu_i18n SHARED PkgConfig::ICU_I18N STATIC icui18n icuuc icudata SYSTEM ${CMAKE_DL_LIBS} Threads::Threads)
target_link_libraries(ombrix_js PUBLIC ombrix::dep::icu_i18n)
