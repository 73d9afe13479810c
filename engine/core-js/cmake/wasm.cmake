# The WebAssembly benchmark's kernels: bench/wasm/*.wat built with wabt's
# wat2wasm into the build tree.
if(TARGET ombrix_js_wasm_bench)
  find_program(OMBRIX_WAT2WASM wat2wasm REQUIRED)
  set(wasm_bench_dir ${CMAKE_CURRENT_BINARY_DIR}/wasm-bench)
  set(wasm_bench_modules)
  foreach(kernel IN ITEMS fib sieve matmul)
    add_custom_command(
      OUTPUT ${wasm_bench_dir}/${kernel}.wasm
      COMMAND ${CMAKE_COMMAND} -E make_directory ${wasm_bench_dir}
      COMMAND ${OMBRIX_WAT2WASM} ${CMAKE_CURRENT_SOURCE_DIR}/bench/wasm/${kernel}.wat -o ${wasm_bench_dir}/${kernel}.wasm
      DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/bench/wasm/${kernel}.wat
      COMMENT "Assembling the ${kernel} WebAssembly kernel"
      VERBATIM)
    list(APPEND wasm_bench_modules ${wasm_bench_dir}/${kernel}.wasm)
  endforeach()
  add_custom_target(ombrix_js_wasm_bench_modules DEPENDS ${wasm_bench_modules})
  add_dependencies(ombrix_js_wasm_bench ombrix_js_wasm_bench_modules)
  target_compile_definitions(ombrix_js_wasm_bench PRIVATE OMBRIX_WASM_BENCH_DIR="${wasm_bench_dir}")
endif()
# The script API of WebAssembly (src/wasm/api) needs the interpreter and the
# byte buffers, so it is built into the script engine's library rather than
# the WebAssembly library; its prelude is embedded as text at build time.
ombrix_generated_source(ombrix_js ${CMAKE_CURRENT_SOURCE_DIR}/gen/embed_script_text.py
  ${CMAKE_CURRENT_BINARY_DIR}/wasm_prelude_text.cpp "Embedding the WebAssembly prelude"
  ARGS ${CMAKE_CURRENT_SOURCE_DIR}/src/wasm/api/wasm_prelude.js wasm_prelude_text
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/wasm/api/wasm_prelude.js)
# The crossing benchmark's scripts, which inline the bytes of
# bench/wasm_api/crossing.wat.
if(TARGET ombrix_js_bench)
  target_compile_definitions(ombrix_js_bench PRIVATE
    OMBRIX_JS_WASM_API_BENCH_DIR="${CMAKE_CURRENT_SOURCE_DIR}/bench/wasm_api")
endif()
# The interpreter's threaded dispatch: global common-subexpression
# elimination merges the handlers' indirect jumps back into one and leaves
# the operand stack's floor in memory, so src/wasm/exec.cpp is compiled on
# its own without it.
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/src/wasm/exec.cpp PROPERTIES
  SKIP_UNITY_BUILD_INCLUSION ON COMPILE_OPTIONS -fno-gcse)
