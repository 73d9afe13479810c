# The text measurer benchmark measures against HarfBuzz's shaping
# (libharfbuzz-dev); the engine itself does not link it.
if(TARGET ombrix_shot_bench)
  pkg_check_modules(HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz)
  target_link_libraries(ombrix_shot_bench PRIVATE PkgConfig::HARFBUZZ)
endif()
