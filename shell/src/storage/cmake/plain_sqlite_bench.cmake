# Debian's plain SQLite as the benchmarks' peer. It cannot share an executable
# with SQLCipher (the same symbol names), so it is a benchmark of its own.
if(OMBRIX_BENCHMARKS)
  find_package(SQLite3 REQUIRED)
  add_executable(ombrix_storage_plain_sqlite_bench ${CMAKE_CURRENT_SOURCE_DIR}/bench/plain/plain_sqlite_bench.cpp)
  set_target_properties(ombrix_storage_plain_sqlite_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(ombrix_storage_plain_sqlite_bench PRIVATE SQLite::SQLite3 benchmark::benchmark)
endif()
