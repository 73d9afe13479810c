// A realm's global bindings: placeholders that answer undefined, the brand
// pass, shared and distinct cells, the secure-context rule over the document
// URL, and the performance clock and timing records.
#include <gtest/gtest.h>

#include "base/thread.h"
#include "dom/shared_document.h"
#include "html/parser.h"
#include "js/builtins.h"
#include "js/document_state.h"
#include "js/object.h"
#include "js/page_scripts.h"
#include "js/realm.h"
#include "js/vm.h"
#include "realm/global_table.h"
#include "script_outcome.h"

namespace {

using js::Value;

struct DocumentUrlScope {
  std::string saved = js::document_url();
  explicit DocumentUrlScope(std::string url) { js::set_document_url(std::move(url)); }
  ~DocumentUrlScope() { js::set_document_url(saved); }
};

Value global(const js::GlobalBindings& g, std::string_view name) {
  auto it = g.find(name);
  return it == g.end() ? Value() : it->second;
}

TEST(RealmGlobals, PlaceholdersAreCallableAndAnswerUndefined) {
  base::run_with_stack(base::kEngineThreadStack, [] {
    js::Vm vm;
    js::install_globals(vm, js::RealmOptions{.debugger_session = true});
    js::Vm* saved = js::exchange_current_vm(&vm);
    size_t placeholders = 0;
    auto check = [&](const std::string& where, const Value& v) {
      if (!v.is_heap_kind(js::HeapKind::Native) || v.native_fn() != js::noop_native) return;
      ++placeholders;
      Value args[2] = {Value::number(1), Value::from_str("x")};
      js::Completion c = js::call_function(vm, v, Value(), args, 2);
      EXPECT_FALSE(c.thrown) << where;
      EXPECT_TRUE(c.value.is_undefined()) << where;
    };
    for (const auto& [key, value] : vm.globals) {
      check(key.text, value);
      if (value.is_object())
        for (const auto& [member, v] : value.props()->entries) check(key.text + "." + member, v);
    }
    // Rows and members whose natives are still to come: many of them (the
    // node interfaces construct or refuse to, and are none of them).
    EXPECT_GT(placeholders, 50u);
    // A constructor row with a placeholder constructs to undefined, no throw.
    const Value placeholder = Value::object_from_pairs({{"__construct__", Value::new_native(js::noop_native)}});
    js::Completion made = js::construct(vm, placeholder, nullptr, 0, "Placeholder");
    EXPECT_FALSE(made.thrown);
    EXPECT_TRUE(made.value.is_undefined());
    js::exchange_current_vm(saved);
  });
}

// An installer as another subsystem writes one: it rebinds a row's name and
// adds two of its own, in an order of its own.
void test_installer(js::GlobalBindings& g) {
  g.insert_or_assign(js::BindingKey("second"), Value::from_str("by installer"));
  g.insert_or_assign(js::BindingKey("zeta"), Value::number(1));
  g.insert_or_assign(js::BindingKey("alpha"), Value::number(2));
  g.insert_or_assign(js::BindingKey("Array"), Value::number(3));
}

TEST(RealmGlobals, RowsInstallInOrderAndInstallersReplaceRows) {
  static constexpr js::GlobalRow kRows[] = {
      js::native_row("first", js::noop_native),
      js::debugger_row("__debug_only", js::noop_native),
      js::error_row("second"),
      js::installer_row("install_test", test_installer, "zeta alpha"),
      js::made_row("Object", [](const js::GlobalBindings&) { return Value::new_object(); }),
      js::interface_row("Node"),
  };
  js::GlobalBindings g;
  std::vector<std::string> order;
  js::install_rows(g, kRows, js::RealmOptions{}, &order);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "zeta", "alpha", "Array", "Object", "Node"}));
  EXPECT_EQ(global(g, "second").to_string(), "by installer");
  EXPECT_FALSE(g.contains("__debug_only"));
  // The brand pass skips a brand name bound to a number and marks the object.
  EXPECT_TRUE(global(g, "Array").is_number());
  EXPECT_EQ(js::get_own(global(g, "Object"), "__brand__")->to_string(), "Object");
  js::GlobalBindings debugger;
  order.clear();
  js::install_rows(debugger, kRows, js::RealmOptions{.debugger_session = true}, &order);
  EXPECT_EQ(order[1], "__debug_only");
}

TEST(RealmGlobals, BrandPassMarksTheBoundConstructors) {
  js::GlobalBindings g = js::install_globals(js::RealmOptions{});
  size_t branded = 0;
  for (std::string_view name : {"Array", "Object", "Function", "Date", "RegExp", "Promise", "Map", "Set", "String",
                                "Number", "Boolean", "Symbol", "BigInt", "WeakMap", "WeakSet", "ArrayBuffer",
                                "Uint8Array", "Int8Array", "Uint8ClampedArray", "Uint16Array", "Int16Array", "Uint32Array", "Int32Array",
                                "Float32Array", "Float64Array"}) {
    Value ctor = global(g, name);
    if (!ctor.is_object()) continue;  // its installer has not landed
    std::optional<Value> brand = js::get_own(ctor, "__brand__");
    ASSERT_TRUE(brand && brand->is_str()) << name;
    EXPECT_EQ(brand->str(), name);
    ++branded;
  }
  // The eleven the table's own rows bind are always there.
  EXPECT_GE(branded, 11u);
  // Nothing else is branded.
  EXPECT_FALSE(js::has_own(global(g, "Proxy"), "__brand__"));
  EXPECT_FALSE(js::has_own(global(g, "HTMLElement"), "__brand__"));
  EXPECT_EQ(js_test::script_outcome("[] instanceof Array && !({} instanceof Array) && new Promise(() => 0) instanceof "
                               "Promise"),
            "true");
}

TEST(RealmGlobals, SharedAndDistinctCells) {
  js::GlobalBindings g = js::install_globals(js::RealmOptions{});
  Value global_object = global(g, "globalThis");
  ASSERT_TRUE(global_object.is_object());
  EXPECT_EQ(global(g, "this").bits(), global_object.bits());
  EXPECT_TRUE(global_object.props()->entries.empty());
  // One native under several names, each name its own cell. (Each event
  // interface constructs with its own native: the event records which.)
  for (auto [a, b] : {std::pair{"clearTimeout", "clearInterval"}, {"cancelAnimationFrame", "cancelIdleCallback"},
                      {"requestIdleCallback", "requestAnimationFrame"}}) {
    Value x = global(g, a), y = global(g, b);
    ASSERT_TRUE(x.is_heap_kind(js::HeapKind::Native)) << a;
    EXPECT_EQ(x.native_fn(), y.native_fn()) << a;
    EXPECT_NE(x.bits(), y.bits()) << a;
  }
  // Number's parse functions are the global cells themselves.
  EXPECT_EQ(js::get_own(global(g, "Number"), "parseInt")->bits(), global(g, "parseInt").bits());
  EXPECT_EQ(js::get_own(global(g, "Number"), "parseFloat")->bits(), global(g, "parseFloat").bits());
  // Two realms: fresh objects, the one Iterator prototype.
  js::GlobalBindings other = js::install_globals(js::RealmOptions{});
  EXPECT_NE(global(other, "Math").bits(), global(g, "Math").bits());
  EXPECT_NE(global(other, "Node").bits(), global(g, "Node").bits());
  EXPECT_EQ(js::get_own(global(other, "Iterator"), "prototype")->bits(),
            js::get_own(global(g, "Iterator"), "prototype")->bits());
}

// The name table keeps every name a native is bound under, each cell
// carrying its own; a name deleted from one cell leaves the others.
TEST(RealmGlobals, FunctionsSharingANativeKeepTheirOwnNames) {
  js_test::expect_outcomes({
      {"[clearTimeout.name, clearInterval.name, cancelAnimationFrame.name, cancelIdleCallback.name].join()",
       "clearTimeout,clearInterval,cancelAnimationFrame,cancelIdleCallback"},
      {"[close.name, print.name, stop.name, close.length].join()", "close,print,stop,0"},
      {"delete clearInterval.name; [clearTimeout.name, Object.getOwnPropertyNames(clearInterval).join()].join('|')",
       "clearTimeout|length"},
      {"parseInt.name + parseInt.length + ' ' + decodeURIComponent.name + decodeURIComponent.length",
       "parseInt2 decodeURIComponent1"},
      // The interfaces share their hidden call and construct cells; each keeps its own name and prototype.
      {"[HTMLDivElement.name, HTMLSpanElement.name, HTMLDivElement.prototype !== HTMLSpanElement.prototype].join()",
       "HTMLDivElement,HTMLSpanElement,true"},
      {"typeof new Document() + ' ' + (new Headers() instanceof Headers) + ' ' + (new Headers() instanceof Request)",
       "object true false"},
  });
}

// Interfaces and self-contained objects are made when script first reads
// them: each still gets what the closing passes give the rest, a write or
// a delete before the first read stands, and iteration sees no gap.
TEST(RealmGlobals, GlobalsMadeOnFirstReadMatchTheRest) {
  js::GlobalBindings g = js::install_globals(js::RealmOptions{});
  EXPECT_GT(g.pending_count(), 100u);
  EXPECT_TRUE(g.holds_pending("HTMLDivElement") && g.holds_pending("Date") && g.holds_pending("Math"));
  // The constructors of the language, whenever made: own "length" and
  // "name", a fixed "prototype" that names them back.
  for (const js::ConstructorLength& c : js::constructor_lengths()) {
    const Value ctor = global(g, c.name);
    if (!ctor.is_object()) continue;  // its installer has not landed
    EXPECT_TRUE(js::has_own(ctor, "length") && js::has_own(ctor, "name")) << c.name;
    if (std::optional<Value> proto = js::get_own(ctor, "prototype"); proto && proto->is_object()) {
      EXPECT_TRUE(js::has_own(ctor, "__nonwritable_prototype")) << c.name;
      // Iterator.prototype's "constructor" is an accessor (ECMA-262 §27.1.4.1).
      std::optional<Value> back = js::get_own(*proto, c.name == "Iterator" ? "__get_constructor" : "constructor");
      ASSERT_TRUE(back.has_value()) << c.name;
      if (c.name != "Iterator") EXPECT_EQ(back->bits(), ctor.bits()) << c.name;
    }
  }
  js_test::expect_outcomes({
      {"[Date.name, Date.length, Date.prototype.constructor === Date, new Date(0) instanceof Date, Symbol.length,"
       " [] instanceof Array, 'x' instanceof String, Object.getOwnPropertyDescriptor(Promise, 'prototype').writable]"
       ".join()",
       "Date,7,true,true,0,true,false,false"},
      {"HTMLDivElement = 1; Math = 2; [HTMLDivElement, Math, typeof HTMLSpanElement, Math].join()", "1,2,function,2"},
      {"var t = typeof Reflect; delete Reflect; [t, typeof Reflect].join()", "object,undefined"},
      {"[typeof Reflect.ownKeys, navigator.language, CSS.escape('a b'), JSON.stringify([1])].join()",
       "function,en-US,a\\ b,[1]"},
  });
}

TEST(RealmGlobals, IteratorsInheritWhatScriptsAddToIteratorPrototype) {
  EXPECT_EQ(js_test::script_outcome("Iterator.prototype.twice = function () { return 2; }; function* g() { yield 1; } g().twice()"), "2");
}

TEST(RealmGlobals, APageRunStartsWithAFreshIteratorPrototype) {
  std::vector<std::string> lines;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    js::set_console_sink([&](uint8_t, std::string_view line) { lines.emplace_back(line); });
    const js::PageScript scripts[] = {
        {std::nullopt, "console.log(typeof Iterator.prototype.left); Iterator.prototype.left = 'page one'"}};
    for (int run = 0; run < 2; ++run) {
      dom::SharedDocument doc = dom::make_shared_document(html::parse_document(""));
      std::unique_ptr<js::Vm> vm = js::run_page_scripts(doc, scripts, {});
      vm.reset();
    }
    js::set_console_sink(nullptr);
  });
  EXPECT_EQ(lines, (std::vector<std::string>{"undefined", "undefined"}));
}

TEST(RealmGlobals, NumberFunctionsConvertTheirArguments) {
  js_test::expect_outcomes({
      {"isNaN({ valueOf() { return 1; } }) + ' ' + isFinite({ valueOf() { return Infinity; } })", "false false"},
      {"try { isNaN(Symbol()); 'none' } catch (e) { e instanceof TypeError }", "true"},
      {"try { isFinite({ valueOf() { throw 'v'; } }); 'none' } catch (e) { e }", "v"},
      {"parseInt({ toString() { return '42px'; } }) + parseFloat({ toString() { return '0.5'; } })", "42.5"},
      {"parseInt('11', 1e300) + ' ' + parseInt('11', -Infinity) + ' ' + parseInt('11', { valueOf() { return 2; } })",
       "11 11 3"},
      // Every white space and line terminator of the language goes before the digits (ECMA-262 §19.2.5).
      {"['\\u2028', '\\u2029', '\\u00a0', '\\u1680', '\\u2000', '\\u3000', '\\t\\v\\f'].map(s => parseInt(s + '-12') + "
       "parseFloat(s + '0.5')).join() + ' ' + parseInt('\\u2028') + ' ' + parseFloat(' \\u3000 ')",
       "-11.5,-11.5,-11.5,-11.5,-11.5,-11.5,-11.5 NaN NaN"},
      {"Number({ valueOf() { return 3; } }) + Number(10n) + Number()", "13"},
      {"[Number.isNaN('x'), Number.isFinite('1'), Number.isInteger(5), Number.isInteger(5.5), "
       "Number.isSafeInteger(2 ** 53)].join()",
       "false,false,true,false,false"},
      {"[Math.round(0.49999999999999994), Math.round(-2.5), Math.max(1, NaN, 3), Math.min(), Math.fround(5.5), "
       "Math.cbrt(27), Math.atan2(0, -1) === Math.PI, Math.hypot(), Math.clz32(1)].join()",
       "0,-2,NaN,Infinity,5.5,3,true,0,31"},
  });
}

TEST(RealmGlobals, ObjectRestCopiesTheKeysNotNamedBefore) {
  js_test::expect_outcomes({
      {"const {a, ...r} = {a: 1, b: 2, c: 3}; Object.keys(r).join() + ' ' + r.c", "b,c 3"},
      {"const {['b']: x, ...r} = {b: 1, __proto: 2}; Object.keys(r).join()", "__proto"},
      {"const {0: z, ...r} = [5, 6]; Object.keys(r).join() + ' ' + r[1]", "1 6"},
      {"var o = {}; Object.defineProperty(o, 'h', {value: 1, enumerable: false}); o.v = 2; "
       "const {...r} = o; Object.keys(r).join()",
       "v"},
      {"try { const {...r} = null; 'none' } catch (e) { e instanceof TypeError }", "true"},
  });
}

TEST(RealmGlobals, ObjectAndArrayAnswerCalls) {
  js_test::expect_outcomes({
      {"class D extends Object { constructor() { super(); this.x = 1; } } new D().x", "1"},
      {"Array.apply(null, {length: 2}).length + ' ' + Array(3).length + ' ' + typeof Object.call(null, 5)", "2 3 object"},
  });
}

TEST(RealmGlobals, SecureContextRule) {
  struct Case {
    const char* url;
    bool secure;
  };
  const Case cases[] = {
      {"http://localhost/", true},        {"http://LocalHost:8080/x", true}, {"http://127.0.0.1/", true},
      {"http://[::1]/", true},            {"http://app.localhost/", true},   {"ws://a.b.localhost/", true},
      {"http://a.test/", false},          {"http://127.0.0.2/", false},      {"http://localhost.evil/", false},
      {"http://localhostx/", false},      {"ws://example.com/", false},      {"http://localhost./", false},
      {"https://a.test/", true},          {"file:///tmp/x.html", true},      {"data:text/html,x", true},
      {"blob:https://a.test/1", true},    {"about:blank", true},             {"not a url", true},
      {"wss://a.test/", true},
  };
  for (const Case& c : cases) EXPECT_EQ(js::is_secure_context_url(c.url), c.secure) << c.url;
}

TEST(RealmGlobals, OriginAndSecureContextKeepTheUrlOfTheirBuild) {
  DocumentUrlScope url("http://a.test:8080/page");
  js::GlobalBindings g = js::install_globals(js::RealmOptions{});
  js::set_document_url("http://localhost/");
  EXPECT_EQ(global(g, "origin").to_string(), "http://a.test:8080");
  EXPECT_FALSE(global(g, "isSecureContext").to_boolean());
  // location reads the document URL as it is now.
  Value location = global(g, "location");
  EXPECT_EQ(js::get_own(location, "__get_href")->native_fn()(location, nullptr, 0).value.to_string(),
            "http://localhost/");
  js::GlobalBindings later = js::install_globals(js::RealmOptions{});
  EXPECT_TRUE(global(later, "isSecureContext").to_boolean());
  EXPECT_EQ(global(later, "origin").to_string(), "http://localhost");
}

uint64_t g_fake_ns = 0;
uint64_t fake_clock() { return g_fake_ns; }

TEST(RealmGlobals, PerformanceNowCountsFromTheTimeOriginOnTheInjectedClock) {
  // One engine thread: the time origin is the thread's, shared by its realms.
  std::vector<std::string> seen;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    js::set_performance_clock(fake_clock);
    auto now = [&] { seen.push_back(js::eval_in_fresh_realm("performance.now()").value.to_string()); };
    g_fake_ns = 5'000'000'000ull;
    now();  // the first call sets the origin
    g_fake_ns += 1'500'250'000ull;
    now();
    g_fake_ns -= 1'000'000'000ull;
    now();
    g_fake_ns -= 2'000'000'000ull;  // a clock stepping back below the origin reads as no time passed
    now();
    js::reset_performance_time_origin();  // a page run starts
    g_fake_ns = 9'000'000'000ull;
    now();
    g_fake_ns += 2'000ull;
    now();
    js::set_performance_clock(nullptr);
    seen.push_back(
        js::eval_in_fresh_realm("var a = performance.now(), b = performance.now(); b >= a && a >= 0").value.to_string());
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"0", "1500.25", "500.25", "0", "0", "0.002", "true"}));
}

TEST(RealmGlobals, PerformanceRecordsAndTheirJsonShape) {
  js_test::expect_outcomes({
      {"Object.keys(performance).join()",
       "now,timeOrigin,timing,navigation,mark,measure,getEntriesByType,getEntriesByName,getEntries,clearMarks,"
       "clearMeasures,clearResourceTimings,setResourceTimingBufferSize,memory,eventCounts,toJSON"},
      {"Object.keys(performance.timing.toJSON()).join()",
       "navigationStart,unloadEventStart,unloadEventEnd,redirectStart,redirectEnd,fetchStart,domainLookupStart,"
       "domainLookupEnd,connectStart,connectEnd,secureConnectionStart,requestStart,responseStart,responseEnd,"
       "loadEventStart,loadEventEnd,domLoading,domInteractive,domContentLoadedEventStart,domContentLoadedEventEnd,"
       "domComplete"},
      {"var j = performance.timing.toJSON(); j.navigationStart === 0 && Math.abs(j.domComplete - Date.now()) < 5000",
       "true"},
      {"Object.keys(performance.navigation.toJSON()).join()",
       "type,redirectCount,TYPE_NAVIGATE,TYPE_RELOAD,TYPE_BACK_FORWARD"},
      {"var p = performance.toJSON(); Object.keys(p).join() + ' ' + p.timeOrigin + ' ' + Object.keys(p.timing).length + "
       "' ' + p.navigation.TYPE_BACK_FORWARD",
       "timeOrigin,timing,navigation 0 21 2"},
      {"Object.keys(performance.timing.toJSON.call(7)).length", "0"},
      {"performance.mark('a') === undefined && performance.getEntriesByName('a').length === 0", "true"},
      {"performance.memory.usedJSHeapSize", "10000000"},
  });
}

}  // namespace
