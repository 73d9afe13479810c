# Glyph outlines and coverage come from FreeType (Debian libfreetype-dev).
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
ombrix_dependency(freetype SHARED PkgConfig::FREETYPE STATIC freetype png16 brotlidec brotlicommon z SYSTEM m)
target_link_libraries(ombrix_paint PRIVATE ombrix::dep::freetype)
# The text tests compare glyph records with FreeType's own rendering and make
# faces cut from DejaVu with fontTools (python3-fonttools, Debian's interpreter).
if(TARGET ombrix_paint_tests)
  target_link_libraries(ombrix_paint_tests PRIVATE PkgConfig::FREETYPE)
  target_compile_definitions(ombrix_paint_tests PRIVATE
    OMBRIX_DEBIAN_PYTHON3="${OMBRIX_DEBIAN_PYTHON3}"
    OMBRIX_PAINT_TEST_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests")
endif()
# The text benchmark measures the run layout against a bare FreeType loop.
if(TARGET ombrix_paint_bench)
  target_link_libraries(ombrix_paint_bench PRIVATE PkgConfig::FREETYPE)
endif()
