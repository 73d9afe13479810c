# Brotli decoder: the RFC 7932 static dictionary, word transforms and context
# lookup tables come from Debian's libbrotlicommon. A small program dumps them
# at build time; gen/brotli_tables.py checks the dictionary's SHA-256 (the
# build fails on a mismatch) and writes them as C++ source.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
find_library(OMBRIX_BROTLICOMMON_LIB NAMES brotlicommon REQUIRED)
add_executable(ombrix_brotli_tables_dump ${CMAKE_CURRENT_SOURCE_DIR}/gen/brotli_tables_dump.c)
target_link_libraries(ombrix_brotli_tables_dump PRIVATE ${OMBRIX_BROTLICOMMON_LIB})
# The dump runs on the build machine: keep sanitizers and fuzzing out of it.
set_target_properties(ombrix_brotli_tables_dump PROPERTIES LINK_OPTIONS "" COMPILE_OPTIONS "")

set(brotli_dump ${CMAKE_CURRENT_BINARY_DIR}/brotli_tables.txt)
set(brotli_tables_cpp ${CMAKE_CURRENT_BINARY_DIR}/brotli_tables.cpp)
add_custom_command(
  OUTPUT ${brotli_tables_cpp}
  COMMAND ombrix_brotli_tables_dump ${brotli_dump}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/gen/brotli_tables.py ${brotli_dump} ${brotli_tables_cpp}
  DEPENDS ombrix_brotli_tables_dump ${CMAKE_CURRENT_SOURCE_DIR}/gen/brotli_tables.py
  COMMENT "Checking and embedding the RFC 7932 dictionary"
  VERBATIM)
target_sources(ombrix_media PRIVATE ${brotli_tables_cpp})

# The benchmark compares with libbrotli's own decoder on streams the brotli
# tool encodes.
if(TARGET ombrix_media_bench)
  find_library(OMBRIX_BROTLIDEC_LIB NAMES brotlidec REQUIRED)
  target_link_libraries(ombrix_media_bench PRIVATE ${OMBRIX_BROTLIDEC_LIB} ${OMBRIX_BROTLICOMMON_LIB})
endif()
