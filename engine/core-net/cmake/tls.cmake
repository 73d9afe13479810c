# TLS: OpenSSL 3 as the TLS library. The trust anchors are the certificates of
# Debian's ca-certificates package, written as C++ source at build time; the
# operating system's store is never read at run time.
find_package(OpenSSL 3 REQUIRED)
ombrix_dependency(openssl SHARED OpenSSL::SSL OpenSSL::Crypto STATIC ssl crypto SYSTEM ${CMAKE_DL_LIBS} Threads::Threads)
target_link_libraries(ombrix_net PUBLIC ombrix::dep::openssl)
set(OMBRIX_CA_CERTIFICATES_DIR /usr/share/ca-certificates/mozilla CACHE PATH
    "Folder of the PEM trust anchors built into the network stack")
file(GLOB ombrix_ca_files CONFIGURE_DEPENDS ${OMBRIX_CA_CERTIFICATES_DIR}/*.crt)
ombrix_generated_source(ombrix_net ${CMAKE_CURRENT_SOURCE_DIR}/gen/root_anchors.py
  ${CMAKE_CURRENT_BINARY_DIR}/root_anchors.cpp "Generating the built-in trust anchors"
  ARGS ${OMBRIX_CA_CERTIFICATES_DIR} DEPENDS ${ombrix_ca_files})
if(TARGET ombrix_net_tests)
  target_compile_definitions(ombrix_net_tests PRIVATE
    OMBRIX_CA_CERTIFICATES_DIR="${OMBRIX_CA_CERTIFICATES_DIR}"
    OMBRIX_OPENSSL="/usr/bin/openssl")
endif()
# The pool benchmark starts a loopback nginx through the loopback harness and
# compares the pool with libcurl.
if(TARGET ombrix_net_bench)
  pkg_check_modules(OMBRIX_CURL REQUIRED IMPORTED_TARGET libcurl)
  target_link_libraries(ombrix_net_bench PRIVATE PkgConfig::OMBRIX_CURL)
endif()
