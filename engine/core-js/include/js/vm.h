#pragma once
// The realm's run context and the bytecode interpreter's entries.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "js/bytecode.h"
#include "js/env.h"
#include "js/fifo_ring.h"
#include "js/realm.h"
#include "js/source_span.h"
#include "js/timer_queue.h"
#include "js/value.h"

namespace js {

inline constexpr uint64_t kDefaultStepLimit = 50'000'000;
inline constexpr size_t kMaxFrames = 2000;
inline constexpr uint64_t kMaxNativeNesting = 512;
// Runs that calls and constructions start for callees of another code vector
// (functions made by eval or the Function constructor), each a native recursion.
inline constexpr uint64_t kMaxNestedRuns = 256;
inline constexpr uint64_t kNoReturnIndex = ~uint64_t{0};
inline constexpr uint8_t kResumedByJob = 2;

// One script frame of an interpreter run.
struct CallFrame {
  std::optional<Value> construct_receiver;
  std::optional<Value> async_promise;
  Rc<StrData> function_name;
  Rc<Env> caller_env;
  uint64_t return_index = kNoReturnIndex;
  uint64_t caller_stack_height = 0;
  // 1 on an async function's frame; kResumedByJob on one a job resumed as
  // its run's only frame.
  uint8_t async_boundary = 0;
  // Set on the bottom frame of a generator body's run: only there does a
  // Yield suspend.
  uint8_t generator_body = 0;
};

struct TryHandler {
  uint64_t catch_index, stack_height, frame_count;
  Rc<Env> env;
  // How many completions its frame had pending when it was pushed: a catch
  // drops those the finally blocks it unwound out of left behind.
  uint64_t pending_in_frame = 0;
};
struct FinallyEntry {
  Rc<Env> env;
  uint64_t finally_index, stack_height, frame_count;
  uint64_t handlers_in_frame = 0;
};
// What a finally block resumes when it ends: the normal path, a return, a
// throw, or a break or continue (Jump, its target in `value`).
enum class CompletionKind : uint64_t { Return = 0, Throw = 1, Normal = 2, Jump = 3 };
struct PendingCompletion {
  uint64_t frame_count;
  CompletionKind kind;
  Value value;
};
struct ControlStacks {
  std::optional<Value> return_at_entry;
  std::vector<TryHandler> handlers;
  std::vector<FinallyEntry> finallies;
  std::vector<PendingCompletion> pending;
};

// A queued piece of work run after the script: a promise reaction (the
// callee's outcome settles `result`; a callee that is not callable passes
// the argument through) or, when the callee is a resume record, the
// resumption of a suspended async frame with the argument.
struct Job {
  Value callee, argument, result;
  // A resumption queued by the engine names its frame here, in place of a
  // resume record ({"__resume_id__", "__resume_reject__"}) as the callee.
  static constexpr uint64_t kNotAResumption = ~uint64_t{0};
  uint64_t resume_id = kNotAResumption;
  bool resume_reject = false;

  // Each member is written once where the job is queued (a reaction is
  // queued on every step of a promise chain).
  template <class C, class A, class R>
  Job(C&& c, A&& a, R&& r, uint64_t resume = kNotAResumption, bool reject = false)
      : callee(std::forward<C>(c)),
        argument(std::forward<A>(a)),
        result(std::forward<R>(r)),
        resume_id(resume),
        resume_reject(reject) {}
};

// The reaction jobs one interpreter run serves one after another: the
// running job's handler (held while its body runs) and the promise or
// capability its outcome settles. `settled` is set once that outcome went
// to the result, so the job's caller does not settle it again.
struct JobBatch {
  Value callee, result;
  const CodeVec* code = nullptr;
  bool settled = false;
};

// An async frame suspended at an await, resumed by a job when the awaited
// promise settles. `control` holds the frame's own handler, finally and
// pending records, rebased to the one-frame run that resumes it.
struct SuspendedFrame {
  std::vector<Value> stack;
  Rc<Env> env;
  Rc<StrData> function_name;
  Rc<CodeVec> code;  // none: the realm's main code
  uint64_t resume_pc = 0;
  Value promise;
  Value completion;
  ControlStacks control;
  // An emptied frame list kept for the resumption's run.
  std::vector<CallFrame> frames;
};

struct WaitHost;

// Set while native code collects a generator's values to the end (spread,
// for-of, destructuring): the generator's own Yield appends its value and goes
// on as if resumed by next() with no argument, as long as the object's
// "next" is still its own and `values` stays below `limit`.
struct YieldSink {
  size_t generator;
  const Value* object;
  std::vector<Value>* values;
  size_t limit;
};


// The saved state of a generator between runs.
struct GeneratorSlot {
  enum State : uint8_t { Fresh, Suspended, Running, Done };
  std::vector<Value> stack;
  ControlStacks control;
  Rc<Env> env;
  Rc<StrData> function_name;
  Rc<CodeVec> code;  // none: the realm's main code
  uint64_t resume_pc = 0;
  Value completion;
  State state = Fresh;
  // The run's emptied frame list, kept for the next resumption.
  std::vector<CallFrame> frames;
};

struct Vm {
  Vm();
  ~Vm();
  Vm(const Vm&) = delete;
  Vm& operator=(const Vm&) = delete;

  Compiler compiler;  // the realm's; its code vector only grows
  bool running = false;
  // The realm running now: 0 for the page's, a child frame's own number
  // while its realm runs. A function notes the realm it was made in, and a
  // call from another realm enters that one first.
  uint32_t realm_id = 0;
  Rc<CodeVec> main_code;
  Rc<CodeVec> nested_program;  // the vector of the nested run now executing
  uint64_t steps = 0;
  uint64_t step_limit = kDefaultStepLimit;  // 0: no limit
  uint64_t native_depth = 0;
  uint64_t nested_runs = 0;
  std::vector<uint64_t> ic;
  GlobalBindings globals;
  // While a child frame's realm runs: the page's own bindings, which answer
  // the names the frame's realm does not bind (frames share the page's
  // built-ins and see its globals).
  GlobalBindings* outer_globals = nullptr;
  // By instruction index: the global entry a name instruction found, valid
  // while the map's generation is the one it was found in (and re-checked by
  // key, as the index may be another code vector's). The instruction's name
  // record is kept, so an instruction with the same record is the same name.
  struct GlobalSlotCache {
    const BindingMap::value_type* entry = nullptr;
    uint64_t generation = 0;
    Rc<StrData> name;
  };
  std::vector<GlobalSlotCache> global_ic;
  // By instruction index: where a member read last found an inherited data
  // property, or the getter of an inherited accessor (`getter`: a WebIDL
  // attribute on an interface prototype), `depth` prototypes up (none: 0)
  // at position `at` of that list. Every use walks the chain again and
  // checks each list for the reading instruction's own name, so an entry
  // filled for another object or code vector only misses.
  struct InheritedSlotCache {
    uint32_t at = 0;
    uint16_t depth = 0;
    bool getter = false;
  };
  std::vector<InheritedSlotCache> inherited_ic;
  // What the promise methods last found of the global Promise and its
  // prototype (realm/promises.cpp): where its methods and "constructor" sit
  // and whether a then's species is the engine's own. Trusted while the
  // global map's generation, the global's value, the prototype it holds and
  // both lists' key changes are as they were; the two cells are pinned, so
  // an address seen here never names a later object.
  struct PromiseShape {
    uint64_t generation = 0;  // 0: nothing seen
    const Value* global = nullptr;
    HeapCell* ctor = nullptr;
    HeapCell* proto = nullptr;
    uint64_t ctor_bits = 0, proto_bits = 0;
    uint32_t ctor_keys = 0, proto_keys = 0;
    // Positions in the prototype's list; kAbsent where a key is not there.
    static constexpr uint32_t kAbsent = ~uint32_t{0};
    uint32_t then_at = kAbsent, catch_at = kAbsent, finally_at = kAbsent, constructor_at = kAbsent;
    // No species of a script's own on the constructor and no accessor on
    // the prototype: the species is the engine's while "constructor" is the
    // global Promise.
    bool plain = false;
    PromiseShape() = default;
    PromiseShape(const PromiseShape&) = delete;
    PromiseShape& operator=(const PromiseShape&) = delete;
    ~PromiseShape() { forget(); }
    void forget() {
      if (ctor) unpin_heap_cell(ctor);
      if (proto) unpin_heap_cell(proto);
      ctor = proto = nullptr;
      generation = 0;
    }
  };
  PromiseShape promise_shape;
  // What member access last found of the prototypes of Object, Array,
  // Function and the primitives' wrappers (interp/member_access.cpp), which
  // a script may give a setter, a getter or a read-only mark that a write to
  // any object, array or function, or a read of a primitive, must then
  // honour: one bit of 64 for each name the prototype has an accessor
  // or a read-only mark for (every bit once it is frozen). Trusted while the global map's
  // generation, the global's value and the prototype's key changes are as
  // they were; both cells are pinned meanwhile.
  struct PrototypeWatch {
    uint64_t generation = 0;  // 0: nothing seen
    const Value* global = nullptr;
    HeapCell* ctor = nullptr;
    HeapCell* proto = nullptr;
    uint64_t ctor_bits = 0;
    const PropList* list = nullptr;
    uint32_t proto_keys = 0;
    uint64_t taken_names = 0;
    uint64_t accessor_names = 0;  // the getters' and setters' names alone
    PrototypeWatch() = default;
    PrototypeWatch(const PrototypeWatch&) = delete;
    PrototypeWatch& operator=(const PrototypeWatch&) = delete;
    ~PrototypeWatch() { forget(); }
    void forget() {
      if (ctor) unpin_heap_cell(ctor);
      if (proto) unpin_heap_cell(proto);
      ctor = proto = nullptr;
      list = nullptr;
      generation = 0;
    }
  };
  enum class WatchedPrototype : uint8_t { Object, Array, Function, String, Number, Boolean, RegExp, Symbol };
  PrototypeWatch prototype_watch[8];
  // Pending promises without reactions that only a finished job held, reset
  // and kept for the next new_promise (loop/job_queue.cpp): a promise a
  // reaction settles is then made and let go without the allocator. Fixed
  // slots: keeping and taking one is a store and a load.
  struct SparePromises {
    static constexpr size_t kSlots = 64;
    Value slots[kSlots];
    size_t count = 0;
    bool empty() const { return count == 0; }
    bool full() const { return count == kSlots; }
    [[gnu::always_inline]] void put(Value&& v) { slots[count++] = std::move(v); }
    [[gnu::always_inline]] Value take() { return std::move(slots[--count]); }
    void clear() {
      while (count != 0) slots[--count] = Value();
    }
  };
  SparePromises spare_promises;
  FifoRing<Job> jobs;
  // The realm's timers: a realm made beside another keeps its own, so
  // neither runs or drops the other's.
  TimerQueue timer_queue;
  // Set while a generator body runs (its slot index); Yield saves into it.
  std::optional<size_t> generator_run;
  std::optional<Value> yielded;
  YieldSink* yield_sink = nullptr;
  std::vector<GeneratorSlot> generators;
  // The {value, done} object the last generator resumption gave, refilled by
  // the next one when nothing else holds it any more.
  Value generator_result;
  // Suspended async frames by resume id; an empty entry is free, and the
  // free ids are kept as a min-heap so the first free one is found at once.
  std::vector<std::optional<SuspendedFrame>> suspended;
  std::vector<uint64_t> free_suspended_ids;
  // Drains of the job queue now under way (a blocking await drains inside
  // the turn that runs it).
  uint32_t drain_depth = 0;
  // Jobs the innermost drain may still run, and host events it may still
  // deliver (0 outside a drain).
  uint64_t drain_jobs_left = 0;
  uint64_t drain_host_events_left = 0;
  // Handed to the next run entered: it serves queued reaction jobs after its
  // own (taken at once, so a run nested in a job never sees it).
  JobBatch* job_batch = nullptr;
  // Clock, sleep, timers and fetches of a blocking await and of the waits;
  // none: the process clock, the realm's timers and the thread's fetch host.
  WaitHost* wait_host = nullptr;
  // The prototype of the engine's iterator objects (made on first use).
  Value iterator_prototype;
  // %IteratorHelperPrototype% of this realm, made on first use.
  Value iterator_helper_prototype;
  // The console's formatter of this realm (realm/console.cpp), made on the
  // first console line that needs more than plain texts and numbers.
  Value console_format;
  // The template objects of this realm's tagged templates, by the site that
  // made each (realm/template_objects.cpp): one object a site, every time.
  std::unordered_map<uint64_t, Value> template_objects;
  // What the web bindings keep per realm (src/webapi defines it), made on
  // first use and freed with the realm.
  std::shared_ptr<void> web_realm_state;
  // A realm built for a debugger session (its globals hold the debugger natives).
  bool debugger_session = false;
  // Preludes not run yet, in the order they were deferred (see
  // defer_prelude): empty once script has reached for what they make.
  struct DeferredPrelude {
    std::function<void(Vm&)> run;
    std::string_view names;  // the globals it makes, space separated
  };
  std::vector<DeferredPrelude> deferred_preludes;

  // Runs code from `start` (the interpreter loop); the run takes what the
  // references hold, leaving them emptied.
  Completion run(const Rc<CodeVec>& code, uint64_t start, std::vector<CallFrame>&& frames, Rc<Env>&& env,
                 std::vector<Value>&& stack, Value&& completion, std::optional<Value>&& throw_at_entry,
                 ControlStacks&& control);
};

// A frame list for a nested run: the thread's spare one, emptied with its
// room kept, while no other run holds it. A run hands its list back when it
// ends, so a native calling script again and again allocates none.
std::vector<CallFrame> take_spare_frames();
void give_spare_frames(std::vector<CallFrame>&& frames);
// Marks the Vm running (when it was not) and runs.
Completion enter_interpreter(Vm& vm, const Rc<CodeVec>& code, uint64_t start, std::vector<CallFrame> frames,
                             Rc<Env> env);
// Runs `code` from `start` on the given frames and scope with fresh operand
// and handler stacks, leaving the running flag as it is.
Completion run_frame(Vm& vm, const Rc<CodeVec>& code, uint64_t start, std::vector<CallFrame> frames, Rc<Env> env);
// Runs any callable to completion; bytecode in a nested run.
Completion call_function(Vm& vm, const Value& callee, const Value& self, const Value* args, size_t argc);
// Calls a reaction job's script handler (`batch.callee`) with undefined as
// this; its run goes on to serve the jobs queued after it while it can.
Completion call_reaction_handler(Vm& vm, JobBatch& batch, const Value& argument);
// The call of an Object that its hidden slots make callable (bound functions,
// error classes, String, Function, "__call__" and "__construct__" natives);
// none when they do not. An error class's object gets stack text from the
// frames `capture` gives, when given.
using StackCapture = std::function<std::vector<StackFrameSite>()>;
// The frames of the script code running on this thread now (through the
// natives between its runs), innermost first, as an error made here records
// them; none when no script runs.
std::vector<StackFrameSite> current_stack_sites();
std::optional<Completion> call_callable_object(Vm& vm, const Value& callee, const Value* args, size_t argc,
                                               const StackCapture* capture = nullptr);
// The script-call hook handed to code outside the interpreter that must call
// script back (WebAssembly exports, stream reads); it lives for one call.
struct ScriptCaller {
  Vm& vm;
  Completion call(const Value& callee, const Value* args, size_t argc) const;
  Completion call_with_this(const Value& callee, const Value& self, const Value* args, size_t argc) const;
};
// eval called as a value: the text runs in a fresh root scope.
Completion indirect_eval(Vm& vm, const Value* args, size_t argc);
// The activation scope of a call of a bytecode function: "this",
// "arguments" and the parameters, and `new.target` for a body that reads it
// (the constructor `new` was applied to, or undefined for a plain call).
Rc<Env> make_function_env(Vm& vm, const Value& callee, const Value& self, const Value* args, size_t argc,
                          const Value* new_target = nullptr);
// A bytecode constructor's body run on `receiver` with `new_target` as its
// `new.target` (Reflect.construct, a derived class's `super(...)`).
Completion call_with_new_target(Vm& vm, const Value& callee, const Value& receiver, const Value* args, size_t argc,
                                const Value& new_target);
// Construction: `new callee(...args)`.
Completion construct(Vm& vm, const Value& callee, const Value* args, size_t argc, const std::string& text);
// A generator object for a call of a generator function (the body does not
// start), and the resumption behind its next, return and throw.
Value start_generator_or_async(Vm& vm, const Value& callee, const Value& self, const Value* args, size_t argc);
// A call of a generator function: the generator object, after its parameters'
// work has run (an error there is the call's).
Completion call_generator(Vm& vm, const Value& callee, const Value& self, const Value* args, size_t argc);
enum class ResumeMode { Next, Return, Throw };
Completion generator_resume(Vm& vm, const Value& generator, ResumeMode mode, const Value& sent);
// The same without the iterator result: the value yielded, returned or thrown.
struct GeneratorStep {
  enum Kind { Yielded, Done, Thrown } kind;
  Value value;
};
GeneratorStep generator_step(Vm& vm, const Value& generator, ResumeMode mode, const Value& sent);
// Puts a suspended async frame in the first free entry; its index is the
// resume id.
uint64_t store_suspended_frame(Vm& vm, SuspendedFrame frame);
// Takes a suspended frame out of the table, freeing its id; none when the id
// names no frame.
std::optional<SuspendedFrame> take_suspended_frame(Vm& vm, uint64_t frame_id);
// Compiles a text with its own code vector and runs it in `env`.
Completion compile_and_run(Vm& vm, std::string_view text, Rc<Env> env);
// Runs a text at the global scope as the host's own script (a timer's text
// handler): outside any running script, the realm's code stays the main
// code, so the realm's functions the text calls run in theirs.
Completion run_text_in_realm(Vm& vm, std::string_view text);
// A direct eval of `text` from code running in `env` (ECMA-262 §19.2.1.1
// PerformEval): `mode` holds the DirectEval instruction's bits, `param_names`
// its list of the parameter scope's names (one per line).
Completion run_direct_eval(Vm& vm, std::string_view text, const Rc<Env>& env, uint8_t mode,
                           std::string_view param_names);
// Runs one queued job; false when the queue is empty.
bool run_one_job(Vm& vm);
// Settles the outcome of a batch's running job, then takes the next queued
// job when the same run can serve it (a plain script handler of the same
// code, the drain's budget not spent, no debugger hook armed): true with its
// handler and argument, the job's result kept in the batch. Jobs the
// hot-function tier finishes at once are settled on the way.
bool take_next_batched_job(Vm& vm, JobBatch& batch, bool fulfilled, Value outcome, Value& argument);
// The drain: runs queued jobs until the queue is empty, at most 100,000 per
// call. The outermost drain starts a fresh step budget; a drain inside a
// running turn (a blocking await) shares the turn's.
void run_host_events_and_jobs(Vm& vm);
inline void run_jobs(Vm& vm) { run_host_events_and_jobs(vm); }
// Job queue entries: a reaction (callee, argument, the promise its outcome
// settles) and the resumption of suspended frame `frame_id`.
void queue_reaction_job(Vm& vm, Value callee, Value argument, Value result);
void make_async_resume_handlers(Vm& vm, uint64_t frame_id, Value value, bool is_reject);
// A number as a resume id: fractions cut, below 0 and NaN give 0, past the
// range the largest id.
uint64_t frame_id_of(double n);
// A job calling `callback` with `argument` when it is callable; else nothing.
void enqueue_microtask_call(Vm& vm, Value callback, Value argument);

// Builds the global bindings of a fresh realm.
void install_globals(Vm& vm);
// The debugger natives of a debugger-session realm (js/debugger_engine.h).
void install_debugger_natives(Vm& vm);
// The Vm running on this thread (set for the duration of a run entry). Read
// by every native a script calls, so the read is inline.
extern constinit thread_local Vm* t_current_vm;
[[gnu::always_inline]] inline Vm* current_vm() { return t_current_vm; }
// Sets the thread's current Vm, answering the one it replaces.
Vm* exchange_current_vm(Vm* vm);

// ---- console ----
// Per-thread console log: the most recent 2000 lines with their levels
// (0 debug, 1 log, 2 info, 3 warn, 4 error).
struct ConsoleLine {
  uint8_t level;
  std::string text;
};
void push_console_line(uint8_t level, std::string text);
// "Uncaught " and an error's "name: message" when both are strings, else its
// display text.
std::string uncaught_summary(const Value& thrown);
std::vector<ConsoleLine> take_console_lines();
// A copy of the log, oldest first; the log stays as it is.
std::vector<ConsoleLine> console_entries();
// When set, every console line is also handed to the sink as it is written.
void set_console_sink(std::function<void(uint8_t, std::string_view)> sink);

// ---- one-shot evaluation ----
struct EvalOptions {
  uint64_t step_limit = kDefaultStepLimit;
  RealmOptions realm;
  // Called after the realm's globals are installed (the shell adds "print").
  std::function<void(Vm&)> extra_globals;
  // A script run on the realm's code vector after extra_globals and before
  // the text (compiled ahead of it, so the text's completion is its own);
  // a throw in it is the result's error.
  std::string_view prelude;
  // The text's URL, as an error's stack names its frames (none: "<anonymous>").
  std::string script_url;
  // The realm is not taken down at the end: a one-shot tool that ends the
  // process straight after leaves that work to the process's exit.
  bool leave_realm_to_exit = false;
};
struct EvalResult {
  bool ok = false;
  bool parse_failed = false;
  std::string error;  // "Uncaught " + text, or the parser's message
  Value value;        // the completion value when ok
  // False when timers or jobs were still busy at the settle loop's bound.
  bool settled = true;
};
EvalResult eval_in_fresh_realm(std::string_view text, const EvalOptions& options = {});

// Defers a prelude until script first reaches for a global it makes (a read,
// typeof, an assignment or declaration of one of `names`, space separated)
// or for the global object itself (globalThis and the other names bound to
// it, this at the top level or in a sloppy call). Then every deferred
// prelude runs, in the order deferred, so the globals they make come in the
// order and with the attributes they would have had from the start. Their
// steps do not count against the script's limit.
void defer_prelude(Vm& vm, std::function<void(Vm&)> run, std::string_view names);
// Runs the deferred preludes now (none: nothing happens).
void run_deferred_preludes(Vm& vm);
// Runs them when `name` is one of the names they make.
void run_deferred_preludes_for(Vm& vm, std::string_view name);
// Runs them when `v` is the realm's global object.
void run_deferred_preludes_if_global(Vm& vm, const Value& v);
struct ConsoleEvalResult {
  EvalResult result;
  std::vector<std::string> lines;
};
ConsoleEvalResult eval_with_console(std::string_view text, const EvalOptions& options = {});
// The compiler's listing of a script text (of a module's own statements when
// `module`), or the parser's message.
base::Result<std::string> dump_bytecode(std::string_view text, bool module = false);

}  // namespace js
