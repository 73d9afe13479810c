#pragma once
// Translated function bodies at run time: the small interpreter that runs
// them, the number operators it shares with the loop tier, and the lookups
// that find what a loop's calls and Math calls stand for before it runs.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "jit/loop_ir.h"
#include "js/env.h"
#include "js/value.h"

namespace js {

// The steps a tier run may take: each op adds one to *steps; passing the
// limit refuses the run (the caller's interpreter then meets the limit).
struct StepMeter {
  uint64_t* steps = nullptr;
  uint64_t limit = ~uint64_t{0};
};

// The receiver of a method body: the Object and the names LoadThisProp reads.
struct FunctionReceiver {
  const Value* object = nullptr;
  const std::vector<std::string>* names = nullptr;
};

// Runs a translated body with these arguments (bound to its parameters by
// position; missing ones read undefined). Numbers, booleans and plain values
// only (the operators take numbers; strict equality any two values): any op
// or operand it does not handle refuses (none), as do a
// SelfCall 201 levels deep and the 50,000,001st SelfCall of one run. A
// refused run leaves no trace but its steps. `self`, when given, is
// the definition a SelfCall's callee must have. A run's steps count on the
// meter whether it finishes or not.
std::optional<Value> jit_run_function_ir(const JitFunction& fn, const Value* args, size_t argc,
                                         const std::vector<Value>& free_values, const FunctionReceiver* receiver,
                                         StepMeter meter, const FnDef* self = nullptr);

// A binary operator on two numbers, as the interpreter computes it.
Value jit_numeric_binop(BinOp op, double left, double right);

// The binding a translated body's free name reads: the nearest binding map of
// the chain from `env`, then the global table. None when it is in neither, or
// when a with scope lies on the way (its object may answer the name).
std::optional<Value> jit_lookup_free_name(const Env* env, const GlobalBindings& globals, std::string_view name);
// The method a member call on `object` finds, as the interpreter's read
// does for plain objects: its own data property, else the first of its
// prototypes (at most 16) that holds the key (a class's methods live on its
// prototype); none where a getter or proxy could answer, or the value found
// is undefined.
std::optional<Value> jit_receiver_method(const Value& object, std::string_view key);
// The same from the object's prototype on (`own_too` false), for a caller
// that found no own entry of the key already.
std::optional<Value> jit_prototype_method(const Value& object, std::string_view key, bool own_too = false);

// The call target of one call name (see below); none refuses.
std::optional<InlineCallee> jit_resolve_callee(const std::string& call_name, const CodeVec* main_code,
                                               const GlobalBindings& globals, const Env* env,
                                               const std::set<std::string>& written_names);
// The call targets of a loop's call names, in order: the Function each plain
// name or dotted receiver-and-method name finds from `env`, its body
// translated, and the values of its free names (none of which the loop may
// write). None refuses the loop's run in the tier. `main_code` is the code
// vector of bodies that have none of their own.
std::optional<std::vector<InlineCallee>> jit_resolve_callees(const std::vector<std::string>& call_names,
                                                             const CodeVec* main_code, const GlobalBindings& globals,
                                                             const Env* env,
                                                             const std::set<std::string>& written_names);

// The Math natives behind a loop's Math names while the global Math is the
// realm's own and holds its built-in functions under those names; none
// refuses. With no names: an empty list and undefined, nothing looked up.
struct ResolvedMath {
  std::vector<NativeFn> natives;
  Value math;
};
std::optional<ResolvedMath> jit_resolve_math(const std::vector<std::string>& math_names, const GlobalBindings& globals,
                                             const Env* env);

}  // namespace js
