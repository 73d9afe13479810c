# Web fonts. The WOFF 2.0 known-tag table is generated from Debian's fontTools
# (python3-fonttools, a Debian Python package, hence the system interpreter).
# The tests make WOFF and WOFF2 files from Debian's DejaVu fonts with fontTools
# at test time and compare glyph outlines through FreeType.
ombrix_generated_source(ombrix_media ${CMAKE_CURRENT_SOURCE_DIR}/gen/woff2_known_tags.py
  ${CMAKE_CURRENT_BINARY_DIR}/woff2_known_tags.cpp "Generating the WOFF 2.0 known-tag table")

if(TARGET ombrix_media_tests)
  find_package(Freetype REQUIRED)
  target_link_libraries(ombrix_media_tests PRIVATE Freetype::Freetype)
  target_compile_definitions(ombrix_media_tests PRIVATE
    OMBRIX_DEBIAN_PYTHON3="${OMBRIX_DEBIAN_PYTHON3}"
    OMBRIX_MEDIA_TEST_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests")
endif()

# The WOFF fuzz target also drives the glyf rebuild, whose header is internal.
if(TARGET fuzz_media_woff)
  target_include_directories(fuzz_media_woff PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
endif()
