# HPACK: the static table and the Huffman code come from Debian's
# python3-hpack, checked and written as C++ source at build time. The benchmark compares the
# decoder with libnghttp2's inflater.
ombrix_generated_source(ombrix_net ${CMAKE_CURRENT_SOURCE_DIR}/gen/hpack_tables.py
  ${CMAKE_CURRENT_BINARY_DIR}/hpack_tables.cpp "Generating the HPACK static table and Huffman code")

if(TARGET ombrix_net_bench)
  pkg_check_modules(OMBRIX_NGHTTP2 REQUIRED IMPORTED_TARGET libnghttp2)
  target_link_libraries(ombrix_net_bench PRIVATE PkgConfig::OMBRIX_NGHTTP2)
endif()
if(TARGET ombrix_net_tests)
  target_compile_definitions(ombrix_net_tests PRIVATE OMBRIX_NET_PYTHON3="${OMBRIX_DEBIAN_PYTHON3}")
endif()
