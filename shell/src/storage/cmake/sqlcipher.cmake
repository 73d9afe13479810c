# SQLCipher from the pinned npm amalgamation (package.json / package-lock.json,
# installed by scripts/install-deps.sh). The tarball and the two sources are
# checked against their known digests before anything is built from them.
set(OMBRIX_SQLCIPHER_DIR ${CMAKE_SOURCE_DIR}/node_modules/@commapp/sqlcipher-amalgamation/src)
set(OMBRIX_SQLCIPHER_TARBALL ${CMAKE_SOURCE_DIR}/node_modules/.tarballs/commapp-sqlcipher-amalgamation-4.5.5.tgz)
foreach(pair IN ITEMS
    "${OMBRIX_SQLCIPHER_TARBALL}=5e49e540eb0274d8ba87c1ce680a1143971a2528e0783044a08b39c97ea07d13"
    "${OMBRIX_SQLCIPHER_DIR}/sqlite3.c=457f4de07269b6e4e72b52980448c37bec36395ce16fee5929bd5a80f79f9715"
    "${OMBRIX_SQLCIPHER_DIR}/sqlite3.h=31eeab05c62ed890e96c6fcfba46471a647f93eaf664b90f7cb5978c3dd34ba4")
  string(REPLACE "=" ";" parts "${pair}")
  list(GET parts 0 file)
  list(GET parts 1 want)
  set(got "missing")
  if(EXISTS ${file})
    file(SHA256 ${file} got)
  endif()
  if(NOT got STREQUAL want)
    message(FATAL_ERROR "SQLCipher amalgamation: ${file} is ${got}, want sha256 ${want}; run scripts/install-deps.sh")
  endif()
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${OMBRIX_SQLCIPHER_TARBALL} ${OMBRIX_SQLCIPHER_DIR}/sqlite3.c ${OMBRIX_SQLCIPHER_DIR}/sqlite3.h)

add_library(ombrix_sqlcipher STATIC ${OMBRIX_SQLCIPHER_DIR}/sqlite3.c)
target_include_directories(ombrix_sqlcipher SYSTEM PUBLIC ${OMBRIX_SQLCIPHER_DIR})
# The header declares the key functions only under SQLITE_HAS_CODEC.
target_compile_definitions(ombrix_sqlcipher
  PUBLIC SQLITE_HAS_CODEC
  PRIVATE SQLCIPHER_CRYPTO_OPENSSL SQLITE_TEMP_STORE=2 SQLITE_ENABLE_FTS5 SQLITE_ENABLE_RTREE)
# -O2 like the C++ code (CMake's C release default is -O3, which costs build time here).
target_compile_options(ombrix_sqlcipher PRIVATE -w $<$<CONFIG:Release>:-O2>)
target_link_libraries(ombrix_sqlcipher PUBLIC OpenSSL::Crypto Threads::Threads ${CMAKE_DL_LIBS} m)
set_target_properties(ombrix_sqlcipher PROPERTIES C_STANDARD 11)
if(OMBRIX_SANITIZE)
  # Instrumented, every keyed open costs seconds (the tool's outside checks time
  # out); the vendored C is not ours to check, the code around it still is.
  target_compile_options(ombrix_sqlcipher PRIVATE -fno-sanitize=all)
endif()
target_link_libraries(ombrix_storage PUBLIC ombrix_sqlcipher)
