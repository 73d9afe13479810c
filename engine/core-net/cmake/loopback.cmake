# The loopback harness (testlib/): free ports, temporary folders, peer
# processes stopped by their id, nginx with a generated config and the
# throw-away test PKI. A small static library for the tests and benchmarks of
# every module that talks to loopback peers (the network stack, the page loader).
if((OMBRIX_TESTS OR OMBRIX_BENCHMARKS) AND NOT TARGET ombrix_net_loopback)
  add_library(ombrix_net_loopback STATIC ${CMAKE_CURRENT_SOURCE_DIR}/testlib/loopback.cpp)
  target_include_directories(ombrix_net_loopback PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/testlib)
  target_link_libraries(ombrix_net_loopback PUBLIC ombrix_net)
  target_compile_definitions(ombrix_net_loopback PRIVATE OMBRIX_OPENSSL="/usr/bin/openssl")
endif()
foreach(t IN ITEMS ombrix_net_tests ombrix_net_bench)
  if(TARGET ${t})
    target_link_libraries(${t} PRIVATE ombrix_net_loopback)
  endif()
endforeach()
