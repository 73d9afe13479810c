#pragma once
// Steps of single instructions that the dispatch loop calls out of line:
// operator conversions and checks, and name access through the slot caches.
#include <cstdint>
#include <optional>

#include "js/bytecode.h"
#include "js/env.h"
#include "js/value.h"

namespace js {

struct Vm;

// Bin once the two-number case is ruled out: ToPrimitive, the symbol check,
// the BigInt mixing rule and the BigInt range checks, then `binary_op`.
// Objects convert through to_primitive, which may run their methods.
Completion binary_step(Vm& vm, BinOp op, Value left, Value right);
// ToNum in its modes (unary plus, ToNumeric, the steps of ++ and --, and
// ToString of a template substitution).
Completion to_number_step(Vm& vm, Value v, uint8_t mode);
Completion negate_step(Vm& vm, Value v);
Completion bit_not_step(Vm& vm, Value v);

// False when OMBRIX_NO_SCOPE_IC is set (read once per process).
bool scope_caches_enabled();
// Load and LoadOrUndefined: the value (or what a with object's trap or getter
// threw), or none when the name is bound nowhere. `with_base`, when given,
// receives the with object that bound the name.
std::optional<Completion> read_name(Vm& vm, Env* env, Op& op, bool caches, Value* with_base = nullptr);
// Store: assigns, or creates a global. False when strict code assigns to a
// name bound nowhere (a ReferenceError); thrown when a with object's trap or
// setter throws.
Completion write_name(Vm& vm, Env* env, Op& op, const Value& v, bool caches);
// The same outside with bodies and eval code (no scope there can throw).
bool write_cached_name(Vm& vm, Env* env, Op& op, const Value& v, bool caches);
// The ReferenceError of a let, const or class binding read or written
// before its declaration ran (ECMA-262 §9.1.1.1.6 step 2).
Value uninitialized_binding_error(std::string_view name);
// The error a write to the nearest binding of `name` throws, if any: the
// ReferenceError of one still uninitialized, the TypeError of a script's
// top-level const (the scopes' own bindings and the global ones; a
// with-object's takes any write).
std::optional<Value> refused_write(Vm& vm, Env* env, std::string_view name);
// DeclareLet kDeclareUninitialized: binds the name in `env` uninitialized; at
// the global scope only a name not bound yet.
void declare_uninitialized(Vm& vm, Env& env, const Op& op);
// `delete name` of sloppy code (ECMA-262 §13.5.1.2 step 5): a with object
// deletes its property; a declared binding stays (false); a global answers
// as the global object's property does, a top-level let or const staying;
// a name bound nowhere is true.
Completion delete_binding(Vm& vm, Env* env, std::string_view name);

}  // namespace js
