# The compressed PNG writer deflates through the system zlib; its row filters
# are plain byte loops, vectorised at -O3.
find_package(ZLIB REQUIRED)
ombrix_dependency(zlib SHARED ZLIB::ZLIB STATIC z)
target_link_libraries(ombrix_paint PRIVATE ombrix::dep::zlib)
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/src/lib/png_compressed.cpp PROPERTIES COMPILE_OPTIONS "-O3")
