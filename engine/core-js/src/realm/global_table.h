#pragma once
// The global table: one row per global name in install order, with the
// kind of its value and what makes it. The build (globals.cpp) walks it.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "js/builtins.h"
#include "js/realm.h"
#include "js/value.h"

namespace js {

enum class GlobalKind : uint8_t {
  Intrinsic,    // an Intrinsic cell of `intrinsic`
  Native,       // a Native cell of `native`
  Constructor,  // an Object: "__construct__" `native`, then "__call__" `call` when set
  ErrorClass,   // an Object with "name" and "__errctor__", both the row's name
  Interface,    // a DOM interface object named by the row
  Made,         // whatever `make` returns (objects with members, built values, plain values)
  LazyMade,     // the same, made when the name is first read: `make` reads nothing built or per-thread
  Installer,    // `install` runs here; the row's name is the installer's, not a global
};

// Made rows read the bindings built so far (Number shares parseInt).
using GlobalMaker = Value (*)(const GlobalBindings& built);

struct GlobalRow {
  std::string_view name;
  GlobalKind kind;
  NativeFn native = nullptr;
  NativeFn call = nullptr;
  IntrinsicId intrinsic = IntrinsicId::Eval;
  GlobalMaker make = nullptr;
  GlobalInstaller install = nullptr;
  // Installer rows: the names it adds, space separated, in the order they
  // are listed in.
  std::string_view adds = {};
  // Bound only in a realm built for a debugger session.
  bool debugger_only = false;
  // Native and constructor rows: the function's "length" (its "name" is the row's).
  uint8_t length = 0;
};

constexpr GlobalRow intrinsic_row(std::string_view name, IntrinsicId id) {
  return {.name = name, .kind = GlobalKind::Intrinsic, .intrinsic = id};
}
constexpr GlobalRow native_row(std::string_view name, NativeFn fn, uint8_t length = 0) {
  return {.name = name, .kind = GlobalKind::Native, .native = fn, .length = length};
}
constexpr GlobalRow debugger_row(std::string_view name, NativeFn fn) {
  return {.name = name, .kind = GlobalKind::Native, .native = fn, .debugger_only = true};
}
constexpr GlobalRow constructor_row(std::string_view name, NativeFn construct, NativeFn call = nullptr,
                                    uint8_t length = 0) {
  return {.name = name, .kind = GlobalKind::Constructor, .native = construct, .call = call, .length = length};
}
constexpr GlobalRow error_row(std::string_view name) { return {.name = name, .kind = GlobalKind::ErrorClass}; }
constexpr GlobalRow interface_row(std::string_view name) { return {.name = name, .kind = GlobalKind::Interface}; }
constexpr GlobalRow made_row(std::string_view name, GlobalMaker make) {
  return {.name = name, .kind = GlobalKind::Made, .make = make};
}
constexpr GlobalRow lazy_row(std::string_view name, GlobalMaker make) {
  return {.name = name, .kind = GlobalKind::LazyMade, .make = make};
}
constexpr GlobalRow installer_row(std::string_view name, GlobalInstaller install, std::string_view adds) {
  return {.name = name, .kind = GlobalKind::Installer, .install = install, .adds = adds};
}
constexpr GlobalRow debugger_installer_row(std::string_view name, GlobalInstaller install, std::string_view adds) {
  return {.name = name, .kind = GlobalKind::Installer, .install = install, .adds = adds, .debugger_only = true};
}

// The realm's rows in install order, one at a time (the program keeps them
// packed).
size_t global_row_count();
GlobalRow global_row(size_t i);

// Installs `rows` in their order, then runs the brand pass; `order` (when
// given) receives each name once, where it was first bound.
void install_rows(GlobalBindings& g, std::span<const GlobalRow> rows, const RealmOptions& options,
                  std::vector<std::string>* order);
// The same over the realm's own rows.
void install_realm_rows(GlobalBindings& g, const RealmOptions& options, std::vector<std::string>* order);

// The constructors that receive "__brand__" once the rows are installed.
std::span<const std::string_view> branded_constructor_names();

// The language's constructors and their "length": each is given its "name"
// and "length" once the rows are installed, unless it made its own, and its
// "prototype" is made fixed.
struct ConstructorLength {
  std::string_view name;
  uint8_t length;
};
std::span<const ConstructorLength> constructor_lengths();

}  // namespace js
