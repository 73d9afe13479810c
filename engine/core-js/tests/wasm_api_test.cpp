// WebAssembly for scripts: the natives on their own, the instance tables
// across pages, calls that nest through imports, the prelude's guard, and a
// page realm that sees WebAssembly. The modules are wat2wasm's bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/thread.h"
#include "dom/shared_document.h"
#include "html/parser.h"
#include "js/page_scripts.h"
#include "js/vm.h"
#include "js/wasm_api.h"
#include "script_outcome.h"

namespace wasm_api_test {

// (module (memory (export "memory") 0) (global (export "g") i32 (i32.const 1))
//   (table (export "t") 1 funcref) (func (export "f") (result i32) i32.const 1))
constexpr const char* kNoMemory =
    "[0,97,115,109,1,0,0,0,1,5,1,96,0,1,127,3,2,1,0,4,4,1,112,0,1,5,3,1,0,0,6,6,1,127,0,65,1,11,7,22,4,6,109,"
    "101,109,111,114,121,2,0,1,103,3,0,1,116,1,0,1,102,0,0,10,6,1,4,0,65,1,11]";
// Imported globals a: i32, b: f64, c: f32, d: i64 of module "m", each read
// back by the export of its name.
constexpr const char* kGlobals =
    "[0,97,115,109,1,0,0,0,1,17,4,96,0,1,127,96,0,1,124,96,0,1,125,96,0,1,126,2,29,4,1,109,1,97,3,127,0,1,109,"
    "1,98,3,124,0,1,109,1,99,3,125,0,1,109,1,100,3,126,0,3,5,4,0,1,2,3,7,17,4,1,97,0,0,1,98,0,1,1,99,0,2,1,100,"
    "0,3,10,21,4,4,0,35,0,11,4,0,35,1,11,4,0,35,2,11,4,0,35,3,11]";
// (import "env" "back" (func (param i32) (result i32))) (memory (import "env" "mem") 1)
// "go": calls back with its argument; "peek": load8_u.
constexpr const char* kRecurse =
    "[0,97,115,109,1,0,0,0,1,6,1,96,1,127,1,127,2,23,2,3,101,110,118,4,98,97,99,107,0,0,3,101,110,118,3,109,101,"
    "109,2,0,1,3,3,2,0,0,7,13,2,2,103,111,0,1,4,112,101,101,107,0,2,10,16,2,6,0,32,0,16,0,11,7,0,32,0,45,0,0,"
    "11]";
// (memory (export "memory") 1) with a start function storing 9 at address 3.
constexpr const char* kStartStore =
    "[0,97,115,109,1,0,0,0,1,4,1,96,0,0,3,2,1,0,5,3,1,0,1,7,10,1,6,109,101,109,111,114,121,2,0,8,1,0,10,11,1,9,0,"
    "65,3,65,9,58,0,0,11]";
// (import "env" "tick" (func (param i32) (result i32)))
// "add": i32.add of its two parameters; "run": calls tick n times.
constexpr const char* kCrossing =
    "[0,97,115,109,1,0,0,0,1,12,2,96,1,127,1,127,96,2,127,127,1,127,2,12,1,3,101,110,118,4,116,105,99,107,0,0,3,"
    "3,2,1,0,7,13,2,3,97,100,100,0,1,3,114,117,110,0,2,10,42,2,7,0,32,0,32,1,106,11,32,1,1,127,2,64,3,64,32,0,"
    "69,13,1,32,1,16,0,33,1,32,0,65,1,107,33,0,12,0,11,11,32,1,11]";
// (import "env" "tick" (func (param i32) (result i32))) re-exported as "t",
// (import "env" "two" (func (result i32 i32))); "pair" returns (i32 7, i64 8)
// and "sum2" adds its parameter to both results of two.
constexpr const char* kResults =
    "[0,97,115,109,1,0,0,0,1,16,3,96,1,127,1,127,96,0,2,127,127,96,0,2,127,126,2,22,2,3,101,110,118,4,116,105,99,"
    "107,0,0,3,101,110,118,3,116,119,111,0,1,3,3,2,2,0,7,19,3,1,116,0,0,4,112,97,105,114,0,2,4,115,117,109,50,0,3,"
    "10,17,2,6,0,65,7,66,8,11,8,0,32,0,16,1,106,106,11]";
// (import "e" "t" (table 1 2 funcref)) re-exported as "t", with an empty
// function written to slot 0 by an element segment.
constexpr const char* kTableImport =
    "[0,97,115,109,1,0,0,0,1,4,1,96,0,0,2,10,1,1,101,1,116,1,112,1,1,2,3,2,1,0,7,5,1,1,116,1,0,9,7,1,0,65,0,11,1,0,"
    "10,4,1,2,0,11]";
// A start function that traps.
constexpr const char* kStartTrap = "[0,97,115,109,1,0,0,0,1,4,1,96,0,0,3,2,1,0,8,1,0,10,5,1,3,0,0,11]";

// The script with `bytes` bound to the module first, run in a realm that
// has evaluated the prelude.
std::string run(const char* module, const std::string& body) {
  std::string source = std::string("var bytes = new Uint8Array(") + (module ? module : "[]") + ");\n" + body;
  return js_test::script_outcome(source, js::kDefaultStepLimit, [](js::Vm& vm) { (void)js::run_wasm_prelude(vm); });
}

struct ModuleCase {
  const char* module;
  const char* body;
  const char* want;
};

void expect_module_outcomes(const std::vector<ModuleCase>& cases) {
  for (const ModuleCase& c : cases) EXPECT_EQ(run(c.module, c.body), c.want) << c.body;
}

TEST(WasmApiNatives, AnswerForGoodBadAndAbsent) {
  expect_module_outcomes({
      {nullptr, "[__wasm_validate(new Uint8Array([0,97,115,109,1,0,0,0])), __wasm_validate([0,97,115,109,2,0,0,0]),"
                " __wasm_validate(42), __wasm_validate()].join()",
       "true,false,false,false"},
      {nullptr, "[__wasm_instantiate([0,97,115,109,2,0,0,0]), __wasm_instantiate(42)].join()", "-1,-1"},
      {kStartTrap, "__wasm_instantiate(bytes)", "-3"},
      // Only function exports are listed; a memory of 0 pages without data
      // is no memory to script.
      {kNoMemory, "var id = __wasm_instantiate(bytes); __wasm_export_names(id).join() + ' ' + __wasm_has_memory(id)",
       "f false"},
      {kNoMemory, "'memory' in new WebAssembly.Instance(new WebAssembly.Module(bytes)).exports", "true"},
      {kGlobals, "__wasm_global_imports(__wasm_instantiate(bytes)).map(p => p.join(':')).join(' ')", "m:a m:b m:c m:d"},
      {kRecurse, "var id = __wasm_instantiate(bytes);"
                 "__wasm_import_names(id).map(p => p.join(':')).join(' ') + ' ' + __wasm_memory_import(id).join(':')",
       "env:back env:mem"},
      {nullptr, "var id = 1e9; [__wasm_export_names(id).length, __wasm_has_memory(id), __wasm_memory(id).byteLength,"
                " __wasm_grow(id, 1), __wasm_memory_import(id).length].join()",
       "0,false,0,-1,0"},
      {nullptr, "try { __wasm_call(1e9, 'f', []) } catch (e) { e.name + ': ' + e.message }",
       "RuntimeError: wasm: no such instance"},
      {kNoMemory, "var id = __wasm_instantiate(bytes); try { __wasm_call(id, 'g', []) } catch (e) { e.message }",
       "wasm: no export g"},
      {kNoMemory, "__wasm_call(__wasm_instantiate(bytes), 'f', 'not an array')", "1"},
      // A binding for an id not issued yet is dropped: the instance that
      // later gets the id starts unbound.
      {kRecurse, "var next = __wasm_instantiate(bytes) + 1; __wasm_bind_imports(next, [function () { return 5 }]);"
                 "var id = __wasm_instantiate(bytes); try { id - next + __wasm_call(id, 'go', [1]) } catch (e) { id - next + e.message }",
       "0wasm: JS-imported function is not callable"},
  });
}

// Tables by id: absent ids, counts past the slot bound and values that are
// no function entry are refused without allocating; an instance's element
// segment writes into the table it imports, and re-exporting gives the
// same id; tables that do not link are refused.
TEST(WasmApiNatives, TablesLinkAndRefuseBadIds) {
  expect_module_outcomes({
      {nullptr, "var id = 1e9; [__wasm_table_length(id), __wasm_table_get(id, 0), __wasm_table_set(id, 0, null),"
                " __wasm_table_grow(id, 1, null), __wasm_export_tables(id).length, __wasm_table_imports(42).length].join()",
       "0,,1,-1,0,0"},
      {nullptr, "[__wasm_table_new(4, 1e12), __wasm_table_new(4, 10000001), __wasm_table_new(4, 1, undefined, {})].join()",
       "-1,-1,-2"},
      {nullptr, "var t = __wasm_table_new(4, 1); [__wasm_table_grow(t, 4294967295, null), __wasm_table_get(t, NaN),"
                " __wasm_table_get(t, -1), __wasm_table_get(t, 1), __wasm_table_set(t, 0, function () {}),"
                " __wasm_table_set(t, 0, 1), __wasm_table_length(t)].join()",
       "-1,,,,2,2,1"},
      {kTableImport, "var t = __wasm_table_new(4, 1, 2); var id = __wasm_instantiate(bytes, [t]);"
                     "var e = __wasm_export_tables(id); [e[0][0], e[0][1] === t, typeof __wasm_table_get(t, 0),"
                     " __wasm_table_imports(bytes).map(p => p.join(':'))].join()",
       "t,true,function,e:t"},
      // Too short, no maximum, a maximum above 2, another element type,
      // an absent id, no id at all.
      {kTableImport, "[__wasm_table_new(4, 0, 2), __wasm_table_new(4, 1), __wasm_table_new(4, 1, 3),"
                     " __wasm_table_new(5, 1, 2), 1e9].map(t => __wasm_instantiate(bytes, [t])).join() + ' ' +"
                     " __wasm_instantiate(bytes, [])",
       "-2,-2,-2,-2,-2 -2"},
      // Checked without ids, the module gets a table of its own.
      {kTableImport, "__wasm_instantiate(bytes) >= 0", "true"},
  });
}

// Global cells by id: absent ids and a type code that is no value type
// are refused; an immutable cell is not written; an import shares a cell
// only of its own type and mutability, and the shared cell is the one the
// instance reads and exports.
TEST(WasmApiNatives, GlobalCellsShareAndRefuseBadIds) {
  expect_module_outcomes({
      {nullptr, "var id = 1e9; [__wasm_global_get(id), __wasm_global_set(id, 1), __wasm_export_globals(id).length,"
                " __wasm_share_import_global(id, 0, 0)].join()",
       ",false,0,2"},
      {nullptr, "try { __wasm_global_new(9, false, false) } catch (e) { e.name }", "TypeError"},
      {nullptr, "var g = __wasm_global_new(0, false, true, 7); [__wasm_global_set(g, 8), __wasm_global_get(g)].join()",
       "false,7"},
      {nullptr, "var g = __wasm_global_new(1, true, false); [__wasm_global_set(g, 9n), typeof __wasm_global_get(g),"
                " __wasm_global_get(g)].join()",
       "true,bigint,9"},
      // Global a is i32: an f64 cell, a mutable i32 cell, an index past the
      // imports; then an immutable i32 cell, read by the export "a".
      {kGlobals, "var id = __wasm_instantiate(bytes); var c = __wasm_global_new(0, false, true, 41);"
                 "[__wasm_share_import_global(id, 0, __wasm_global_new(3, false, false)),"
                 " __wasm_share_import_global(id, 0, __wasm_global_new(0, true, false)),"
                 " __wasm_share_import_global(id, 4, c), __wasm_share_import_global(id, 0, c),"
                 " __wasm_call(id, 'a', [])].join()",
       "1,1,2,0,41"},
  });
}

TEST(WasmApiNatives, GrowAndTheBufferOverMemory) {
  expect_module_outcomes({
      // A start function's store is in the memory as soon as it exists.
      {kStartStore, "new Uint8Array(__wasm_memory(__wasm_instantiate(bytes)))[3]", "9"},
      // NaN and negative deltas grow by nothing; the buffer is the same
      // object until the length changes, and a new one covers the growth
      // while the old keeps its length.
      {kStartStore,
       "var id = __wasm_instantiate(bytes); var a = __wasm_memory(id);"
       "[__wasm_grow(id, NaN), __wasm_grow(id, -5), a === __wasm_memory(id), __wasm_grow(id, 2),"
       " a === __wasm_memory(id), a.byteLength, __wasm_memory(id).byteLength].join()",
       "1,1,true,1,false,65536,196608"},
      // Growth stops at 65,536 pages when no maximum is declared.
      {kStartStore, "var id = __wasm_instantiate(bytes); [__wasm_grow(id, 65536), __wasm_grow(id, 65535)].join()",
       "-1,1"},
      // Bytes written by script are the module's bytes.
      {kStartStore, "var id = __wasm_instantiate(bytes); var v = new Uint8Array(__wasm_memory(id)); v[3] = 200;"
                    "new Uint8Array(__wasm_memory(id))[3]",
       "200"},
      // Seeding lays a script buffer under the memory.
      {kStartStore, "var id = __wasm_instantiate(bytes); __wasm_seed_memory(id, [1, 2]);"
                    "Array.from(new Uint8Array(__wasm_memory(id)).slice(0, 4)).join()",
       "1,2,0,9"},
  });
}

TEST(WasmApiNatives, ImportedGlobalsTakeNumbersByTheirType) {
  const char* read = "; var e = new WebAssembly.Instance(m, imp).exports; [e.a(), e.b(), e.c(), e.d()].join()";
  auto with = [&](const std::string& imports) {
    return run(kGlobals, "var m = new WebAssembly.Module(bytes); var imp = " + imports + read);
  };
  EXPECT_EQ(with("{m: {a: 2 ** 32 + 7, b: 0.5, c: 0.1, d: 5n}}"), "7,0.5,0.10000000149011612,5");
  EXPECT_EQ(with("{m: {a: NaN, b: new WebAssembly.Global({value: 'f64'}, 3), c: -0, d: -(2n ** 63n)}}"),
            "0,3,0,-9223372036854775808");
  // An i64 global takes a BigInt only, and every import's module must be there.
  EXPECT_EQ(with("{m: {a: 1, b: 2, c: 3, d: -1e300}}"), "Uncaught LinkError: WebAssembly.Instance(): Import \"m\" \"d\": "
                                                      "global import must be a number, valid Wasm reference, or "
                                                      "WebAssembly.Global object");
  EXPECT_EQ(with("{}"), "Uncaught TypeError: WebAssembly.Instance(): Import \"m\" \"a\": module is not an object or "
                        "function");
  // Numbers past the imported globals are ignored; globals past the numbers
  // keep their values.
  EXPECT_EQ(run(kGlobals, "var id = __wasm_instantiate(bytes); __wasm_set_import_globals(id, [1, 2, 3, 4, 5]);"
                          "__wasm_set_import_globals(id, [9]);"
                          "[__wasm_call(id, 'a'), __wasm_call(id, 'b'), __wasm_call(id, 'd')].join()"),
            "9,2,4");
}

TEST(WasmApiCalls, NestingThroughImportsIsBoundedAndThrowsPassThrough) {
  expect_module_outcomes({
      // An import calling back into its own instance without end stops with
      // the interpreter's text, not a crash.
      {kRecurse, "var e; e = new WebAssembly.Instance(new WebAssembly.Module(bytes),"
                 " {env: {back: function (n) { return e.go(n + 1); }, mem: new WebAssembly.Memory({initial: 1})}})"
                 ".exports; try { e.go(0) } catch (x) { x.name + ': ' + x.message }",
       "RuntimeError: wasm: call stack exhausted"},
      // A value thrown three levels down reaches the outermost caller as is.
      {kRecurse, "var thrown = {}; var e; e = new WebAssembly.Instance(new WebAssembly.Module(bytes),"
                 " {env: {back: function (n) { if (n == 3) throw thrown; return e.go(n + 1); }, mem: new WebAssembly.Memory({initial: 1})}})"
                 ".exports;"
                 "try { e.go(0) } catch (x) { x === thrown }",
       "true"},
      // Script inside the import sees the instance's memory and may call it.
      {kRecurse, "var mem = new WebAssembly.Memory({initial: 1}); new Uint8Array(mem.buffer)[7] = 42; var e;"
                 "e = new WebAssembly.Instance(new WebAssembly.Module(bytes),"
                 " {env: {back: function (p) { return new Uint8Array(mem.buffer)[p] + e.peek(p); }, mem: mem}})"
                 ".exports; e.go(7)",
       "84"},
      // A caught trap from a nested call leaves the outer call running.
      {kRecurse, "var e; var inner = new WebAssembly.Instance(new WebAssembly.Module(bytes),"
                 " {env: {back: function () { throw new Error('x') }, mem: new WebAssembly.Memory({initial: 1})}}).exports;"
                 "e = new WebAssembly.Instance(new WebAssembly.Module(bytes), {env: {back: function (n) {"
                 " try { inner.go(1) } catch (x) { return n + 100 } }, mem: new WebAssembly.Memory({initial: 1})}})"
                 ".exports; e.go(1)",
       "101"},
  });
}

// An export call holds its instance once its first import runs: an import
// that empties the tables (as a page start does) leaves the running call
// its instance, and only later calls find none.
TEST(WasmApiCalls, ARunningCallKeepsItsInstanceWhenTheTablesEmpty) {
  std::string source = std::string("var bytes = new Uint8Array(") + kRecurse + ");\n" +
                       "var mem = new WebAssembly.Memory({initial: 1}); var e = new WebAssembly.Instance("
                       "new WebAssembly.Module(bytes), {env: {back: function (p) { forget(); return p + 1; }, mem: mem}})"
                       ".exports; var first = e.go(7); var later; try { e.go(7) } catch (x) { later = x.message }"
                       "first + ' ' + later";
  auto globals = [](js::Vm& vm) {
    (void)js::run_wasm_prelude(vm);
    vm.globals["forget"] = js::Value::new_native([](const js::Value&, const js::Value*, size_t) {
      js::wasm_tables_reset();
      return js::Completion::normal(js::Value());
    });
  };
  EXPECT_EQ(js_test::script_outcome(source, js::kDefaultStepLimit, globals), "8 wasm: no such instance");
}

// An exported function is a value like any built-in: called plainly, through
// call/apply/bind and by natives that take callbacks, with missing arguments
// undefined, extra ones ignored and each argument converted once, in order.
TEST(WasmApiCalls, ExportedFunctionsAreCallableValues) {
  const std::string make =
      "var e = new WebAssembly.Instance(new WebAssembly.Module(bytes), {env: {tick: x => x + 1}}).exports; ";
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"[typeof e.add, e.add === e.add, e.add(2, 3), e.add(2), e.add(), e.add(1, 2, 3)].join()",
       "function,true,5,2,0,3"},
      // Named by the function index, its length the parameter count.
      {"[e.add.name, e.add.length, e.run.name, e.run.length, e.add instanceof Function].join()", "1,2,2,1,true"},
      {"[e.add.call(null, 2, 3), e.add.apply(null, [4, 5]), e.add.bind(null, 6)(7), [1, 2].map(e.add)].join()",
       "5,9,13,1,3"},
      {"var seen = []; var arg = n => ({valueOf() { seen.push(n); return n } });"
       "e.add(arg(1), arg(2)) + ' ' + seen.join()",
       "3 1,2"},
      {"try { e.add({valueOf() { throw 'no' } }) } catch (x) { x }", "no"},
      // The export runs its import through the script function bound to it.
      {"e.run(5)", "5"},
      {"var id = __wasm_instantiate(bytes); [typeof __wasm_export_function(id, 'add'),"
       " typeof __wasm_export_function(id, 'tick'), typeof __wasm_export_function(1e9, 'add')].join()",
       "function,undefined,undefined"},
  };
  for (const auto& [body, want] : cases) EXPECT_EQ(run(kCrossing, make + body), want) << body;
}

// A hot import that computes with numbers runs as machine code on the
// numbers the module passes; its answers are the ordinary call's: results
// wrapped to i32, negative values both ways, free names read afresh (such a
// body is not compiled), and a callee with more parameters than the import
// passes sees the missing ones as undefined.
TEST(WasmApiCalls, NumberImportsAnswerAsOrdinaryCalls) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"function (x) { return x + 1 }", "e.run(500)"},
      {"function (x) { return x - 1 }", "e.run(300)"},
      {"function (x) { return x * 4294967296 + 3 }", "e.run(200)"},
      {"function (x) { return x + 0.75 }", "e.run(200)"},
      {"function (x) { return x + k }", "var k = 2; var a = e.run(100); k = 3; [a, e.run(100)].join()"},
      {"function (x, y) { return y === undefined ? x + 1 : -1e6 }", "e.run(200)"},
  };
  const std::vector<const char*> wants = {"500", "-300", "3", "0", "200,300", "200"};
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::string body = std::string("var e = new WebAssembly.Instance(new WebAssembly.Module(bytes), {env: {tick: ") +
                             cases[i].first + "}}).exports; " + cases[i].second;
    EXPECT_EQ(run(kCrossing, body), wants[i]) << cases[i].first;
  }
}

// Only the first of several results crosses either way: an export gives it
// alone, and a script import's value fills the first result with the others
// zero. A re-exported import calls the script function bound to it.
TEST(WasmApiCalls, ResultsCrossFirstOnly) {
  const std::string make =
      "var e = new WebAssembly.Instance(new WebAssembly.Module(bytes), {env: {tick: x => x + 1, two: () => 5}})"
      ".exports; ";
  EXPECT_EQ(run(kResults, make + "[e.t(4), e.pair(), e.sum2(1), e.sum2(-5)].join()"), "5,7,6,0");
}

TEST(WasmApiCalls, EveryInstanceHasItsOwnState) {
  expect_module_outcomes({
      {kStartStore, "var m = new WebAssembly.Module(bytes); var a = new WebAssembly.Instance(m, {}).exports;"
                    "var b = new WebAssembly.Instance(m, {}).exports; new Uint8Array(a.memory.buffer)[3] = 1;"
                    "[new Uint8Array(a.memory.buffer)[3], new Uint8Array(b.memory.buffer)[3]].join()",
       "1,9"},
      {kStartStore, "try { new WebAssembly.Instance({}) } catch (e) { e.name }", "TypeError"},
      // The Module keeps its bytes: changing the caller's array afterwards
      // changes no later Instance.
      {kStartStore, "var b = new Uint8Array(bytes); var m = new WebAssembly.Module(b); b[0] = 1;"
                    "new WebAssembly.Instance(m); new Uint8Array(new WebAssembly.Instance(m).exports.memory.buffer)[3]",
       "9"},
  });
}

TEST(WasmApiPrelude, KeepsAWebAssemblyObjectTheRealmHas) {
  std::string out = js_test::script_outcome("WebAssembly.mine + ' ' + typeof WebAssembly.Module", js::kDefaultStepLimit,
                                            [](js::Vm& vm) {
                                              vm.globals.insert_or_assign(
                                                  js::BindingKey("WebAssembly"),
                                                  js::Value::object_from_pairs({{"mine", js::Value::number(1)}}));
                                              (void)js::run_wasm_prelude(vm);
                                            });
  EXPECT_EQ(out, "1 undefined");
  // A realm without the instantiation native gets no WebAssembly object.
  out = js_test::script_outcome("typeof WebAssembly", js::kDefaultStepLimit, [](js::Vm& vm) {
    vm.globals.erase(js::BindingKey("WebAssembly"));
    vm.globals.erase(js::BindingKey("__wasm_instantiate"));
    (void)js::run_wasm_prelude(vm);
  });
  EXPECT_EQ(out, "undefined");
}

// Each page's scripts start with empty instance tables whose ids go on
// counting: an id of the page before names nothing.
TEST(WasmApiPrelude, PagesSeeWebAssemblyAndStartWithEmptyTables) {
  std::vector<std::string> lines;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    js::set_console_sink([&](uint8_t, std::string_view line) { lines.emplace_back(line); });
    std::string make = std::string("var bytes = ") + kStartStore + "; ";
    for (const char* script : {"console.log(typeof WebAssembly, __wasm_instantiate(bytes), __wasm_instantiate(bytes))",
                               "console.log(__wasm_instantiate(bytes), __wasm_has_memory(0), __wasm_has_memory(2))"}) {
      dom::SharedDocument doc = dom::make_shared_document(html::parse_document(""));
      std::vector<js::PageScript> scripts{{std::nullopt, make + script}};
      std::unique_ptr<js::Vm> vm = js::run_page_scripts(doc, scripts);
      vm.reset();
    }
    js::set_console_sink(nullptr);
  });
  EXPECT_EQ(lines, (std::vector<std::string>{"object 0 1", "2 false true"}));
}

}  // namespace wasm_api_test
