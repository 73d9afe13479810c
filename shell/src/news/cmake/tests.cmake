# The tests talk to a loopback server they start (python3 http.server).
if(TARGET ombrix_news_tests)
  target_link_libraries(ombrix_news_tests PRIVATE ombrix_net_loopback)
  target_include_directories(ombrix_news_tests PRIVATE ${CMAKE_SOURCE_DIR}/shell/src/host/tests)
  target_compile_definitions(ombrix_news_tests PRIVATE
    OMBRIX_SERVICE_PEER="${CMAKE_SOURCE_DIR}/shell/src/host/tests/service_peer.py")
endif()
# The parser benchmark's reference is libxml2's own tree parse.
if(TARGET ombrix_news_bench)
  target_link_libraries(ombrix_news_bench PRIVATE LibXml2::LibXml2)
endif()
