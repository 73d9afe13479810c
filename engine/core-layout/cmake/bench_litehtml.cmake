# The article layout benchmark measures against litehtml (Debian's
# liblitehtml-dev) laying out the same page; the engine itself never links it.
if(TARGET ombrix_layout_bench)
  find_package(litehtml CONFIG REQUIRED)
  target_link_libraries(ombrix_layout_bench PRIVATE litehtml)
  target_include_directories(ombrix_layout_bench SYSTEM PRIVATE /usr/include/litehtml)
  target_compile_definitions(ombrix_layout_bench PRIVATE LITEHTML_UTF8)
endif()
