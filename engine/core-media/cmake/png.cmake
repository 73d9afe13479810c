# PNG: the tests and benchmarks compare against the system libpng; the
# benchmark also times libspng.
find_package(PNG REQUIRED)
if(TARGET ombrix_media_tests)
  target_link_libraries(ombrix_media_tests PRIVATE PNG::PNG)
endif()
if(TARGET ombrix_media_bench)
  find_library(OMBRIX_SPNG_LIB NAMES spng REQUIRED)
  target_link_libraries(ombrix_media_bench PRIVATE PNG::PNG ${OMBRIX_SPNG_LIB})
endif()

# The SSSE3 unfilter rows are compiled for that instruction set and chosen at
# run time only where the processor has it (per-file options also keep the
# file out of unity batches, so the flag reaches nothing else).
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/src/png/png_unfilter_ssse3.cpp PROPERTIES COMPILE_OPTIONS "-mssse3" SKIP_UNITY_BUILD_INCLUSION ON)
