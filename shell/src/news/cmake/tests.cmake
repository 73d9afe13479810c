ombrix_use_service_peer(ombrix_news_tests)
# The parser benchmark's reference is libxml2's own tree parse.
if(TARGET ombrix_news_bench)
  target_link_libraries(ombrix_news_bench PRIVATE LibXml2::LibXml2)
endif()
