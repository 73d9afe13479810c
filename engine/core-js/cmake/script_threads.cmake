# The worker, socket and fetch-pool tests and benchmarks talk to loopback
# peers of the network stack's harness, started by the test on free ports.
if(TARGET ombrix_js_tests)
  target_link_libraries(ombrix_js_tests PRIVATE ombrix_net_loopback)
endif()
if(TARGET ombrix_js_bench)
  target_link_libraries(ombrix_js_bench PRIVATE ombrix_net_loopback)
endif()
