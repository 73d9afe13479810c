# ombrix_module(NAME DEPS <libs...> [TEST_DEPS <libs...>] [BENCH_DEPS <libs...>] [SUBLIBS <dirs...>] [NO_UNITY])
#
# A module's cmake/*.cmake fragments are included after its targets exist; they
# add generated sources, extra libraries or include folders for one part of the
# module (target_sources(ombrix_NAME ...), target_link_libraries(...)).
#
# One static library per module folder: sources under src/ (recursively), the
# public headers under include/. Tests under tests/*.cpp become one GoogleTest
# executable registered with CTest; benchmarks under bench/*.cpp one Google
# Benchmark executable; fuzz/*.cpp one libFuzzer target each. The library,
# tests and benchmarks are unity builds (see docs/ARCHITECTURE.md, "Build
# time"); NO_UNITY compiles a module's files one by one. SUBLIBS names src/
# sub-folders built as their own libraries by ombrix_sublibrary (declared
# first): their files stay out of the module's library, which links them.
set(OMBRIX_FUZZ_REPLAY_MAIN ${CMAKE_CURRENT_LIST_DIR}/fuzz/replay_main.cpp)
# scripts/fuzz.sh reads each target's seed folder and dictionary from here.
set(OMBRIX_FUZZ_TARGET_LIST ${CMAKE_BINARY_DIR}/fuzz_targets.tsv)
if(OMBRIX_FUZZERS)
  file(WRITE ${OMBRIX_FUZZ_TARGET_LIST} "")
endif()

function(ombrix_module name)
  cmake_parse_arguments(M "NO_UNITY" "" "DEPS;TEST_DEPS;BENCH_DEPS;EXTRA_SOURCES;SUBLIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  foreach(sub IN LISTS M_SUBLIBS)
    list(FILTER srcs EXCLUDE REGEX "/src/${sub}/")
    list(APPEND M_DEPS ombrix_${name}_${sub})
  endforeach()
  if(NOT srcs AND NOT M_EXTRA_SOURCES)
    return()  # the module's first sources have not landed yet
  endif()
  add_library(ombrix_${name} STATIC ${srcs} ${M_EXTRA_SOURCES})
  add_library(ombrix::${name} ALIAS ombrix_${name})
  ombrix_batch_sources(ombrix_${name})
  target_include_directories(ombrix_${name}
    PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
    PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(ombrix_${name} PUBLIC ${M_DEPS})

  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(OMBRIX_TESTS AND tests)
    add_executable(ombrix_${name}_tests ${tests})
    set_target_properties(ombrix_${name}_tests PROPERTIES
      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_include_directories(ombrix_${name}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_link_libraries(ombrix_${name}_tests PRIVATE ombrix_${name} ${M_TEST_DEPS}
      GTest::gtest GTest::gtest_main GTest::gmock)
    target_compile_definitions(ombrix_${name}_tests PRIVATE
      OMBRIX_TESTDATA_DIR="${OMBRIX_TESTDATA_DIR}"
      OMBRIX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    ombrix_batch_sources(ombrix_${name}_tests)
    ombrix_test_compile_options(ombrix_${name}_tests)
    add_test(NAME ${name} COMMAND ombrix_${name}_tests)
  endif()

  file(GLOB benches CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/bench/*.cpp)
  if(OMBRIX_BENCHMARKS AND benches)
    add_executable(ombrix_${name}_bench ${benches})
    set_target_properties(ombrix_${name}_bench PROPERTIES
      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
    target_include_directories(ombrix_${name}_bench PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_link_libraries(ombrix_${name}_bench PRIVATE ombrix_${name} ${M_BENCH_DEPS}
      benchmark::benchmark benchmark::benchmark_main)
    target_compile_definitions(ombrix_${name}_bench PRIVATE
      OMBRIX_TESTDATA_DIR="${OMBRIX_TESTDATA_DIR}"
      OMBRIX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    ombrix_batch_sources(ombrix_${name}_bench)
  endif()

  # Each fuzz/NAME.cpp is a libFuzzer target with its seeds in fuzz/seeds/NAME/.
  # Without libFuzzer, the test build makes the same target over a replay
  # driver and CTest runs every seed through it, so an input that once
  # crashed a target stays in the tests.
  file(GLOB fuzzers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*.cpp)
  foreach(f IN LISTS fuzzers)
    get_filename_component(fname ${f} NAME_WE)
    set(fuzz_target fuzz_${name}_${fname})
    if(OMBRIX_FUZZERS)
      add_executable(${fuzz_target} ${f})
      set_target_properties(${fuzz_target} PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
      target_link_options(${fuzz_target} PRIVATE -fsanitize=fuzzer)
      set(fuzz_dict ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/${fname}.dict)
      if(NOT EXISTS ${fuzz_dict})
        set(fuzz_dict "")
      endif()
      file(APPEND ${OMBRIX_FUZZ_TARGET_LIST}
           "${fuzz_target}\t${CMAKE_CURRENT_SOURCE_DIR}/fuzz/seeds/${fname}\t${fuzz_dict}\n")
    elseif(OMBRIX_TESTS)
      add_executable(${fuzz_target} ${f})
      target_link_libraries(${fuzz_target} PRIVATE ombrix_fuzz_replay_main)
      ombrix_test_compile_options(${fuzz_target})
      set_target_properties(${fuzz_target} PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz-replay)
      add_test(NAME fuzz_seeds_${name}_${fname}
               COMMAND ${fuzz_target} ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/seeds/${fname})
      set_tests_properties(fuzz_seeds_${name}_${fname} PROPERTIES LABELS fuzz_seeds)
    else()
      continue()
    endif()
    target_include_directories(${fuzz_target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_link_libraries(${fuzz_target} PRIVATE ombrix_${name})
  endforeach()

  file(GLOB fragments CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/cmake/*.cmake)
  foreach(fragment IN LISTS fragments)
    include(${fragment})
  endforeach()
endfunction()

# ombrix_sublibrary(MODULE SUB DEPS <libs...> [LEAVE <dirs...>]): the files of
# MODULE's src/SUB/ as the static library ombrix_MODULE_SUB (a large part that
# needs little of its module, so that changing it rebuilds only itself), with
# the module's public headers; LEAVE names sub-folders of src/SUB/ that need
# the whole module and are built into its library instead; tests/SUB/*.cpp and bench/SUB/*.cpp become its own test and
# benchmark executables.
function(ombrix_sublibrary module sub)
  cmake_parse_arguments(S "" "" "DEPS;LEAVE" ${ARGN})
  set(lib ombrix_${module}_${sub})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/${sub}/*.cpp)
  foreach(left IN LISTS S_LEAVE)
    list(FILTER srcs EXCLUDE REGEX "/src/${sub}/${left}/")
  endforeach()
  add_library(${lib} STATIC ${srcs})
  ombrix_batch_sources(${lib})
  target_include_directories(${lib}
    PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
    PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${lib} PUBLIC ${S_DEPS})

  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/${sub}/*.cpp)
  if(OMBRIX_TESTS AND tests)
    add_executable(${lib}_tests ${tests})
    set_target_properties(${lib}_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_include_directories(${lib}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_link_libraries(${lib}_tests PRIVATE ${lib} GTest::gtest GTest::gtest_main GTest::gmock)
    target_compile_definitions(${lib}_tests PRIVATE
      OMBRIX_TESTDATA_DIR="${OMBRIX_TESTDATA_DIR}"
      OMBRIX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    ombrix_batch_sources(${lib}_tests)
    ombrix_test_compile_options(${lib}_tests)
    add_test(NAME ${module}_${sub} COMMAND ${lib}_tests)
  endif()

  file(GLOB benches CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/bench/${sub}/*.cpp)
  if(OMBRIX_BENCHMARKS AND benches)
    add_executable(${lib}_bench ${benches})
    set_target_properties(${lib}_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
    target_include_directories(${lib}_bench PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_link_libraries(${lib}_bench PRIVATE ${lib} benchmark::benchmark benchmark::benchmark_main)
    target_compile_definitions(${lib}_bench PRIVATE
      OMBRIX_TESTDATA_DIR="${OMBRIX_TESTDATA_DIR}"
      OMBRIX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    ombrix_batch_sources(${lib}_bench)
  endif()
endfunction()

# A test executable's own files (the test bodies, the seed replays) compile at
# -O1: they spend their time in the libraries they link, which keep -O2, and
# the lighter optimiser takes about a quarter off their compile, most of it in
# the expanded assertion macros. The benchmarks keep -O2, since what they
# inline is what they measure.
function(ombrix_test_compile_options target)
  if(CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT OMBRIX_SANITIZE)
    target_compile_options(${target} PRIVATE -O1)
  endif()
endfunction()

# The seed replay driver of every fuzz target, compiled once.
if(OMBRIX_TESTS AND NOT OMBRIX_FUZZERS)
  add_library(ombrix_fuzz_replay_main OBJECT ${OMBRIX_FUZZ_REPLAY_MAIN})
  ombrix_test_compile_options(ombrix_fuzz_replay_main)
endif()

# Unity build: a target's files are compiled in batches of
# OMBRIX_UNITY_BATCH, each batch one translation unit, so the standard and
# library headers are parsed once per batch instead of once per file.
function(ombrix_batch_sources target)
  if(OMBRIX_UNITY AND NOT M_NO_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${OMBRIX_UNITY_BATCH})
  endif()
endfunction()

# Build-time table generators run on Debian's own interpreter, which has the
# Debian Python packages the tables come from (fontTools, hpack, webcolors).
find_program(OMBRIX_DEBIAN_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)

# ombrix_generated_source(TARGET SCRIPT OUTPUT COMMENT [ARGS <args...>] [DEPENDS <files...>])
# runs `python3 SCRIPT ARGS... OUTPUT` when the script or a dependency changes
# and compiles OUTPUT into TARGET.
function(ombrix_generated_source target script output comment)
  cmake_parse_arguments(G "" "" "ARGS;DEPENDS" ${ARGN})
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${OMBRIX_DEBIAN_PYTHON3} ${script} ${G_ARGS} ${output}
    DEPENDS ${script} ${G_DEPENDS}
    COMMENT "${comment}"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()
