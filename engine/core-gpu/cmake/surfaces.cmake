# X11 window surfaces: Xlib's headers are needed to compile the surface file,
# which stays out of the unity batches for their macros. The surface test
# opens a window on an Xvfb server of its own with libX11.
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/src/device/surface.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
find_package(X11 REQUIRED)
target_include_directories(ombrix_gpu PRIVATE ${X11_INCLUDE_DIR})
if(TARGET ombrix_gpu_tests)
  set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/tests/surface_test.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  target_link_libraries(ombrix_gpu_tests PRIVATE X11::X11)
endif()
