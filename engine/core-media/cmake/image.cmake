# Image decode entry: JPEG through libjpeg-turbo, WebP through libwebp and
# libwebpdemux (animations). The GIF tests and benchmarks compare with giflib.
find_package(JPEG REQUIRED)
pkg_check_modules(WEBP REQUIRED IMPORTED_TARGET libwebp libwebpdemux)
ombrix_dependency(images SHARED JPEG::JPEG PkgConfig::WEBP STATIC jpeg webpdemux webp SYSTEM m Threads::Threads)
target_link_libraries(ombrix_media PUBLIC ombrix::dep::images)
find_package(GIF REQUIRED)
if(TARGET ombrix_media_tests)
  pkg_check_modules(WEBPMUX REQUIRED IMPORTED_TARGET libwebpmux)
  target_link_libraries(ombrix_media_tests PRIVATE GIF::GIF PkgConfig::WEBPMUX)
endif()
if(TARGET ombrix_media_bench)
  target_link_libraries(ombrix_media_bench PRIVATE GIF::GIF)
endif()
