# The tests talk to a loopback server they start (python3 http.server).
if(TARGET ombrix_shields_tests)
  target_link_libraries(ombrix_shields_tests PRIVATE ombrix_net_loopback)
  target_include_directories(ombrix_shields_tests PRIVATE ${CMAKE_SOURCE_DIR}/shell/src/host/tests)
  target_compile_definitions(ombrix_shields_tests PRIVATE
    OMBRIX_SERVICE_PEER="${CMAKE_SOURCE_DIR}/shell/src/host/tests/service_peer.py")
endif()
