# The chrome front end: `vite build` of shell/ui into shell/ui/dist (its npm
# packages come from shell/ui/package-lock.json through scripts/install-deps.sh),
# then gen/embed_chrome_assets.py compresses each built file with the brotli
# tool into a generated source. Both rerun only when the front end changes.
# The same step writes shell/ui/dist-lib, which is not embedded.
set(OMBRIX_UI_DIR ${CMAKE_SOURCE_DIR}/shell/ui)
find_program(OMBRIX_NODE node REQUIRED)
find_program(OMBRIX_BROTLI_TOOL brotli REQUIRED)
if(NOT EXISTS ${OMBRIX_UI_DIR}/node_modules/vite/bin/vite.js)
  message(FATAL_ERROR "the chrome's npm packages are missing in ${OMBRIX_UI_DIR}; run scripts/install-deps.sh")
endif()
file(GLOB_RECURSE ui_sources CONFIGURE_DEPENDS ${OMBRIX_UI_DIR}/src/*)
set(ui_dist ${OMBRIX_UI_DIR}/dist)
set(ui_stamp ${CMAKE_CURRENT_BINARY_DIR}/chrome_dist.stamp)
add_custom_command(
  OUTPUT ${ui_stamp}
  COMMAND ${OMBRIX_NODE} ${OMBRIX_UI_DIR}/node_modules/vite/bin/vite.js build --logLevel warn
  # The pure address and page-security functions as one module, dist-lib/index.js.
  COMMAND ${OMBRIX_NODE} ${OMBRIX_UI_DIR}/node_modules/vite/bin/vite.js build --mode lib --logLevel warn
  COMMAND ${CMAKE_COMMAND} -E touch ${ui_stamp}
  WORKING_DIRECTORY ${OMBRIX_UI_DIR}
  DEPENDS ${ui_sources} ${OMBRIX_UI_DIR}/index.html ${OMBRIX_UI_DIR}/vite.config.js
          ${OMBRIX_UI_DIR}/package.json ${OMBRIX_UI_DIR}/package-lock.json
  COMMENT "Building the chrome front end (vite build)"
  VERBATIM)

set(chrome_assets_cpp ${CMAKE_CURRENT_BINARY_DIR}/chrome_assets_data.cpp)
add_custom_command(
  OUTPUT ${chrome_assets_cpp}
  COMMAND ${OMBRIX_DEBIAN_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/gen/embed_chrome_assets.py
          ${OMBRIX_BROTLI_TOOL} ${ui_dist} ${chrome_assets_cpp}
  DEPENDS ${ui_stamp} ${CMAKE_CURRENT_SOURCE_DIR}/gen/embed_chrome_assets.py
  COMMENT "Embedding the chrome front end as Brotli streams"
  VERBATIM)
target_sources(ombrix_ui_assets PRIVATE ${chrome_assets_cpp})
set_source_files_properties(${chrome_assets_cpp} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)

ombrix_generated_source(ombrix_ui_assets ${CMAKE_CURRENT_SOURCE_DIR}/gen/window_icon.py
  ${CMAKE_CURRENT_BINARY_DIR}/window_icon_pixels.cpp "Drawing the default window icon")
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/window_icon_pixels.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
ombrix_generated_source(ombrix_ui_assets ${CMAKE_CURRENT_SOURCE_DIR}/gen/accent_icons.py
  ${CMAKE_CURRENT_BINARY_DIR}/accent_icon_files.cpp "Drawing the accent icons")
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/accent_icon_files.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# The generated sources include the module's internal headers.
target_include_directories(ombrix_ui_assets PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)

# The benchmark compares one get with libbrotli's decoder on the same stream.
if(TARGET ombrix_ui_assets_bench)
  find_library(OMBRIX_UI_BROTLIDEC_LIB NAMES brotlidec REQUIRED)
  target_link_libraries(ombrix_ui_assets_bench PRIVATE ${OMBRIX_UI_BROTLIDEC_LIB})
endif()
if(TARGET ombrix_ui_assets_tests)
  target_compile_definitions(ombrix_ui_assets_tests PRIVATE OMBRIX_UI_DIST_DIR="${ui_dist}")
endif()

# The chrome's own unit tests (vitest in happy-dom), and its browser specs
# against the built dist/ with the MockShell in Chromium and in WebKitGTK.
# They run none of our native code, so the sanitizer build leaves them to the
# plain one.
if(OMBRIX_TESTS AND NOT OMBRIX_SANITIZE)
  add_test(NAME chrome_ui COMMAND ${OMBRIX_NODE} --import ${OMBRIX_UI_DIR}/test/node-compat.mjs
    ${OMBRIX_UI_DIR}/node_modules/vitest/vitest.mjs run --reporter=dot
    WORKING_DIRECTORY ${OMBRIX_UI_DIR})
  # The pure functions' module as Node imports it from dist-lib/.
  add_test(NAME chrome_dist_lib COMMAND ${OMBRIX_NODE} ${OMBRIX_UI_DIR}/test/dist-lib-check.mjs)
  foreach(engine chromium webkit)
    add_test(NAME chrome_browser_${engine} COMMAND bash ${OMBRIX_UI_DIR}/test/e2e/run.sh ${engine})
    # One engine runs every test file in turn: about 100 s alone, several times that beside the other tests.
    set_tests_properties(chrome_browser_${engine} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
  endforeach()
endif()
