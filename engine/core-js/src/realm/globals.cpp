// The build of a realm's global bindings: the rows of the global table in
// their order, the installers at their call points, then the brand pass.
#include <algorithm>
#include <unordered_set>

#include "builtins/native_names.h"
#include "js/builtins.h"
#include "js/cycles.h"
#include "js/object.h"
#include "js/realm.h"
#include "js/runtime_helpers.h"
#include "js/vm.h"
#include "realm/global_natives.h"
#include "realm/global_table.h"

namespace js {

namespace {

// The install order as names are first bound.
class OrderLog {
 public:
  explicit OrderLog(std::vector<std::string>* out) : out_(out) {}
  bool active() const { return out_ != nullptr; }
  void note(std::string_view name) {
    if (out_ && seen_.insert(std::string(name)).second) out_->emplace_back(name);
  }
  bool seen(std::string_view name) const { return seen_.contains(std::string(name)); }

 private:
  std::vector<std::string>* out_;
  std::unordered_set<std::string> seen_;
};

void bind(GlobalBindings& g, std::string_view name, Value v, OrderLog& log) {
  g.insert_or_assign(BindingKey(name), std::move(v));
  log.note(name);
}

Value make_row_value(const GlobalRow& row, const GlobalBindings& g) {
  switch (row.kind) {
    case GlobalKind::Intrinsic: return Value::new_intrinsic(row.intrinsic);
    case GlobalKind::Native: return named_native(row.native, row.name, row.length);
    case GlobalKind::Constructor: {
      std::vector<std::pair<std::string, Value>> pairs;
      // Scripts never read these: one cell of each function serves every realm of the thread.
      pairs.emplace_back("__construct__", shared_native(row.native));
      if (row.call) pairs.emplace_back("__call__", shared_native(row.call));
      // WebIDL §3.7.1: the number of the constructor's required arguments.
      if (row.length) pairs.emplace_back("length", Value::number(row.length));
      return Value::object_from_pairs(std::move(pairs));
    }
    case GlobalKind::ErrorClass: {
      // ECMA-262 §20.5.3: the prototype carries the class's name and an empty
      // message; library code builds its own error classes with
      // Object.create(Error.prototype).
      // Its members are not enumerable; Error.prototype alone has toString.
      const Value name = Value::from_str(row.name);
      Value prototype = Value::object_from_pairs({{"name", name},
                                                  {"message", Value::from_str("")},
                                                  {"__nonenum_name", Value::boolean(true)},
                                                  {"__nonenum_message", Value::boolean(true)}});
      Value ctor = Value::object_from_pairs({{"length", Value::number(1)},
                                       {"name", name},
                                       {"__nonenum_length", Value::boolean(true)},
                                       {"__nonenum_name", Value::boolean(true)},
                                       {"__nonwritable_length", Value::boolean(true)},
                                       {"__nonwritable_name", Value::boolean(true)},
                                       {"__errctor__", name},
                                       {"prototype", prototype}});
      // Error.prototype.toString, which the other classes' prototypes
      // inherit (§20.5.3.4), Error.isError (§20.5.2.1) and V8's
      // Error.captureStackTrace.
      if (row.name == "Error") {
        set_property(prototype, "toString", error_prototype_to_string_native());
        set_property(prototype, "__nonenum_toString", Value::boolean(true));
        set_property(ctor, "captureStackTrace", error_capture_stack_trace_native());
        set_property(ctor, "__nonenum_captureStackTrace", Value::boolean(true));
        set_property(ctor, "isError", error_is_error_native());
        set_property(ctor, "__nonenum_isError", Value::boolean(true));
        // V8's frame bound of an error's stack, which scripts may change.
        set_property(ctor, "stackTraceLimit", Value::number(10));
      }
      return ctor;
    }
    case GlobalKind::Interface: return make_interface_object(row.name);
    case GlobalKind::Made:
    case GlobalKind::LazyMade: return row.make(g);
    case GlobalKind::Installer: break;
  }
  return Value();
}

// An installer's names at its call point: those it says it adds, in that
// order, then any others it bound, by text.
void run_installer(GlobalBindings& g, const GlobalRow& row, OrderLog& log) {
  if (!log.active()) {
    row.install(g);
    return;
  }
  std::unordered_set<std::string> before;
  for (const auto& [key, _] : g) before.insert(key.text);
  row.install(g);
  std::vector<std::string> fresh;
  for (const auto& [key, _] : g)
    if (!before.contains(key.text)) fresh.push_back(key.text);
  std::string_view adds = row.adds;
  while (!adds.empty()) {
    size_t space = adds.find(' ');
    std::string_view name = adds.substr(0, space);
    adds = space == std::string_view::npos ? std::string_view() : adds.substr(space + 1);
    if (g.find(name) != g.end() && !log.seen(name)) log.note(name);
  }
  std::sort(fresh.begin(), fresh.end());
  for (const std::string& name : fresh) log.note(name);
}

// Marks a built-in constructor object with its own name, which the
// interpreter's instanceof reads.
void brand_constructor(const Value& ctor, std::string_view name) {
  if (ctor.is_object()) set_property(ctor, "__brand__", Value::from_str(name));
}

// Gives a constructor of the language its own "length" then "name"
// (ECMA-262 §10.2.9, §10.2.10: read-only, not enumerable, configurable)
// and fixes its "prototype".
void name_constructor(const Value& ctor, const ConstructorLength& c) {
  if (!ctor.is_object()) return;
  // Its "prototype" is neither writable, enumerable nor configurable (ECMA-262 §20.1.2.19 and the like).
  if (std::optional<Value> proto = get_own(ctor, "prototype")) {
    for (const char* mark : {"__nonenum_prototype", "__nonwritable_prototype", "__noconf_prototype__"})
      set_property(ctor, mark, Value::boolean(true));
    // Its prototype names it back: writable, not enumerable, configurable
    // (ECMA-262 §20.1.3.1, §20.3.3.1 and the like).
    if (proto->is_object() && !has_own(*proto, "constructor") && !has_own(*proto, "__get_constructor"))
      define_data_property(*proto, "constructor", ctor, false, false);
  }
  if (has_own(ctor, "name") || has_own(ctor, "length")) return;
  define_data_property(ctor, "length", Value::number(c.length), false, true);
  define_data_property(ctor, "name", Value::from_str(c.name), false, true);
}

// The two passes over the bindings. A name still to make gets both steps
// when it is made (finish_made_constructor).
void brand_constructors(GlobalBindings& g) {
  for (std::string_view name : branded_constructor_names()) {
    if (g.holds_pending(name)) continue;
    if (auto it = g.find(name); it != g.end()) brand_constructor(it->second, name);
  }
}

void name_constructors(GlobalBindings& g) {
  for (const ConstructorLength& c : constructor_lengths()) {
    if (g.holds_pending(c.name)) continue;
    if (auto it = g.find(c.name); it != g.end()) name_constructor(it->second, c);
  }
}

// What the two passes give a constructor made on first read, in their order.
void finish_made_constructor(const Value& ctor, std::string_view name) {
  for (std::string_view branded : branded_constructor_names())
    if (branded == name) brand_constructor(ctor, name);
  for (const ConstructorLength& c : constructor_lengths())
    if (c.name == name) name_constructor(ctor, c);
}

// The value of a row bound to be made on first read: an interface by its
// name (tag 0), a made row of the realm's table by its index plus one.
Value make_lazy_global(std::string_view name, uint32_t tag) {
  static const GlobalBindings kNothingBuilt;
  Value made = tag == 0 ? make_interface_object(name) : make_row_value(global_row(tag - 1), kNothingBuilt);
  finish_made_constructor(made, name);
  return made;
}

// The native error classes inherit from Error, and their prototypes from
// Error.prototype (ECMA-262 §20.5.6.2, §20.5.6.3).
void link_error_classes(GlobalBindings& g) {
  auto error = g.find("Error");
  if (error == g.end() || !error->second.is_object()) return;
  std::optional<Value> error_prototype = get_own(error->second, "prototype");
  for (const ConstructorLength& c : constructor_lengths()) {
    if (c.name == "Error" || !c.name.ends_with("Error")) continue;
    auto it = g.find(c.name);
    if (it == g.end() || !it->second.is_object() || has_own(it->second, "__proto_override__")) continue;
    set_property(it->second, "__proto_override__", error->second);
    std::optional<Value> proto = get_own(it->second, "prototype");
    if (error_prototype && proto && proto->is_object() && !has_own(*proto, "__proto_override__"))
      set_property(*proto, "__proto_override__", *error_prototype);
  }
}

// How many names the rows bind: the map takes them with no rehash on the way.
template <class Rows>
size_t names_bound_by(size_t count, const Rows& row_at) {
  size_t n = 0;
  for (size_t i = 0; i < count; ++i) {
    const GlobalRow row = row_at(i);
    n += row.kind == GlobalKind::Installer ? static_cast<size_t>(std::count(row.adds.begin(), row.adds.end(), ' ')) + 1
                                           : 1;
  }
  return n;
}

// Installs the `count` rows `row_at` gives in their order, then runs the
// brand pass.
// `realm_table`: the rows are the realm's own table, which a made row bound
// lazily finds again by its index.
template <class Rows>
void install_rows_of(GlobalBindings& g, size_t count, const Rows& row_at, const RealmOptions& options,
                     std::vector<std::string>* order, bool realm_table) {
  // Room too for the few names the embedder adds after them.
  g.reserve(g.size() + names_bound_by(count, row_at) + 16);
  OrderLog log(order);
  for (size_t i = 0; i < count; ++i) {
    const GlobalRow row = row_at(i);
    if (row.debugger_only && !options.debugger_session) continue;
    if (row.kind == GlobalKind::Installer) {
      run_installer(g, row, log);
      continue;
    }
    // Most scripts name few of the interfaces and such objects, if any:
    // each is made when its entry is first read.
    if (row.kind == GlobalKind::Interface || (row.kind == GlobalKind::LazyMade && realm_table)) {
      g.bind_lazy(row.name, make_lazy_global, row.kind == GlobalKind::Interface ? 0 : static_cast<uint32_t>(i + 1));
      log.note(row.name);
      continue;
    }
    bind(g, row.name, make_row_value(row, g), log);
  }
  if (!g.empty()) {
    brand_constructors(g);
    name_constructors(g);
    link_error_classes(g);
  }
}

}  // namespace

void install_rows(GlobalBindings& g, std::span<const GlobalRow> rows, const RealmOptions& options,
                  std::vector<std::string>* order) {
  install_rows_of(g, rows.size(), [rows](size_t i) { return rows[i]; }, options, order, false);
}

void install_realm_rows(GlobalBindings& g, const RealmOptions& options, std::vector<std::string>* order) {
  install_rows_of(g, global_row_count(), global_row, options, order, true);
}

GlobalBindings install_globals(const RealmOptions& options, std::vector<std::string>* install_order) {
  GlobalBindings g;
  install_realm_rows(g, options, install_order);
  return g;
}

void install_globals(Vm& vm, const RealmOptions& options) {
  // The realm's Iterator prototype is the thread's, the one "Iterator"
  // shows, so iterators the engine makes inherit what scripts add to it.
  vm.iterator_prototype = shared_iterator_prototype();
  install_realm_rows(vm.globals, options, nullptr);
}

void install_globals(Vm& vm) { install_globals(vm, RealmOptions{.debugger_session = vm.debugger_session}); }

std::vector<std::string> global_install_order(const RealmOptions& options) {
  std::vector<std::string> order;
  (void)install_globals(options, &order);
  // Bindings made only for their order have no realm to end them: the
  // cycles among them (a constructor and its prototype's "constructor") go
  // here.
  collect_cycles();
  return order;
}

}  // namespace js
