# HPACK: the static table and the Huffman code come from Debian's
# python3-hpack (a Debian Python package, hence the system interpreter),
# checked and written as C++ source at build time. The benchmark compares the
# decoder with libnghttp2's inflater.
find_program(OMBRIX_NET_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
set(hpack_tables_cpp ${CMAKE_CURRENT_BINARY_DIR}/hpack_tables.cpp)
add_custom_command(
  OUTPUT ${hpack_tables_cpp}
  COMMAND ${OMBRIX_NET_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/gen/hpack_tables.py ${hpack_tables_cpp}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/gen/hpack_tables.py
  COMMENT "Generating the HPACK static table and Huffman code"
  VERBATIM)
target_sources(ombrix_net PRIVATE ${hpack_tables_cpp})

if(TARGET ombrix_net_bench)
  pkg_check_modules(OMBRIX_NGHTTP2 REQUIRED IMPORTED_TARGET libnghttp2)
  target_link_libraries(ombrix_net_bench PRIVATE PkgConfig::OMBRIX_NGHTTP2)
endif()
if(TARGET ombrix_net_tests)
  target_compile_definitions(ombrix_net_tests PRIVATE OMBRIX_NET_PYTHON3="${OMBRIX_NET_PYTHON3}")
endif()
