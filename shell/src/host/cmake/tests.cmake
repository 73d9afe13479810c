# The shell's service tests talk to a loopback server they start
# (tests/service_peer.py, python3 http.server); the modules whose tests do
# call ombrix_use_service_peer on their test target.
set(OMBRIX_SERVICE_PEER_DIR ${CMAKE_CURRENT_SOURCE_DIR}/tests CACHE INTERNAL "")
function(ombrix_use_service_peer target)
  if(TARGET ${target})
    target_link_libraries(${target} PRIVATE ombrix_net_loopback)
    target_include_directories(${target} PRIVATE ${OMBRIX_SERVICE_PEER_DIR})
    target_compile_definitions(${target} PRIVATE OMBRIX_SERVICE_PEER="${OMBRIX_SERVICE_PEER_DIR}/service_peer.py")
  endif()
endfunction()
ombrix_use_service_peer(ombrix_host_tests)
