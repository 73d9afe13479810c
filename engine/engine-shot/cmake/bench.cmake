# The text measurer benchmark measures against HarfBuzz's shaping
# (libharfbuzz-dev); the engine itself does not link it.
if(TARGET ombrix_shot_bench)
  pkg_check_modules(HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz)
  target_link_libraries(ombrix_shot_bench PRIVATE PkgConfig::HARFBUZZ)
endif()
# The sub-resource fetch benchmark serves 200 files from a loopback nginx and
# compares shot::fetch_all with curl's parallel transfers (libcurl's multi API).
if(TARGET ombrix_shot_bench)
  pkg_check_modules(OMBRIX_SHOT_CURL REQUIRED IMPORTED_TARGET libcurl)
  target_link_libraries(ombrix_shot_bench PRIVATE ombrix_net_loopback PkgConfig::OMBRIX_SHOT_CURL)
endif()
