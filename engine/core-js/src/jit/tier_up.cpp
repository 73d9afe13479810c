// The door between the interpreter and the loop tiers: arrivals at each
// backward jump are counted per code vector; a hot loop is translated once,
// cached under its header and from then on run in a tier at every arrival.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unordered_map>

#include "js/jit.h"
#include "js/vm.h"
#include "jit/baseline.h"
#include "jit/loop_ir.h"
#include "jit/native_loop_run.h"

namespace js {

namespace {

constexpr int32_t kLoopTranslated = -2;
// Arrivals before the 32nd only count; OMBRIX_JIT_EAGER makes the first one hot.
constexpr int32_t kHotArrival = 32;

}  // namespace

// One hot loop: its translation, its machine code (tried once), and whether
// it may still run in a tier.
struct LoopRecord {
  TranslatedLoop loop;
  NativeLoopState native;
  bool invalid = false;
};

struct LoopCache {
  std::unordered_map<uint64_t, std::unique_ptr<LoopRecord>> by_header;
};

void LoopCacheDeleter::operator()(LoopCache* cache) const { delete cache; }

LoopJitStats& loop_jit_stats() {
  static thread_local LoopJitStats stats;
  return stats;
}

namespace {

void print_loop_region(const CodeVec& code, uint64_t header, uint64_t jump) {
  std::string out = "ombrix core-js: tier-1 region [" + std::to_string(header) + "..=" + std::to_string(jump) + "]\n";
  for (uint64_t i = header; i <= jump; ++i) {
    char index[24];
    std::snprintf(index, sizeof index, "%3llu", static_cast<unsigned long long>(i - header));
    out += std::string("  <") + index + "> " + instruction_text(code.ops[i]) + "\n";
  }
  std::fputs(out.c_str(), stderr);
}

LoopOffer run_cached_loop(Vm& vm, CodeVec& code, LoopRecord& record, uint64_t jump, Env& env, Value completion) {
  if (record.invalid) {
    code.loop_counters[jump] = kLoopRejected;
    return {LoopOffer::NothingRun, std::move(completion)};
  }
  LoopJitStats& stats = loop_jit_stats();
  // The machine-code tier first, when the loop has (or now gets) code; an
  // arrival it cannot take runs in the baseline tier from the last commit.
  if (record.native.kind == NativeLoopState::Kind::NotTried) {
    jit_decide_native_loop(record.native, record.loop, vm, env);
    if (record.native.kind == NativeLoopState::Kind::Code) ++stats.native_compiled;
  }
  if (record.native.kind == NativeLoopState::Kind::Code) {
    NativeLoopOutcome native = jit_run_native_loop(record.native, record.loop, vm, env, std::move(completion));
    completion = std::move(native.value);
    if (native.status != NativeLoopOutcome::EntryFailed) {
      ++stats.native_runs;
      stats.iterations += native.iterations;
    }
    switch (native.status) {
      case NativeLoopOutcome::Ran: ++stats.runs; return {LoopOffer::AtHeader, std::move(completion)};
      case NativeLoopOutcome::Threw: ++stats.runs; return {LoopOffer::Threw, std::move(completion)};
      case NativeLoopOutcome::GuardFailed:
        ++stats.guard_exits;
        record.native.kind = NativeLoopState::Kind::NoNativeCode;
        record.native.code.reset();
        break;
      case NativeLoopOutcome::EntryFailed: ++stats.entry_check_failures; break;
    }
  }
  BaselineOutcome out = jit_run_baseline(record.loop, vm, env, std::move(completion));
  ++stats.runs;
  stats.iterations += out.iterations;
  switch (out.status) {
    case BaselineOutcome::Exit: return {LoopOffer::AtHeader, std::move(out.value)};
    case BaselineOutcome::Threw: return {LoopOffer::Threw, std::move(out.value)};
    case BaselineOutcome::HandedBack: break;
  }
  ++stats.handed_back;
  record.invalid = true;
  code.loop_counters[jump] = kLoopRejected;
  return {LoopOffer::AtHeader, std::move(out.value)};
}

}  // namespace

LoopOffer jit_on_backward_jump(Vm& vm, CodeVec& code, uint64_t header, uint64_t jump, Env& env, Value completion) {
  std::vector<int32_t>& counters = code.loop_counters;
  if (counters.size() <= jump) counters.resize(jump + 1, 0);
  int32_t c = counters[jump];
  if (c == kLoopRejected) return {LoopOffer::NothingRun, std::move(completion)};
  if (c == kLoopTranslated) {
    // A translated loop has its record.
    if (!code.loop_cache) std::abort();
    auto it = code.loop_cache->by_header.find(header);
    if (it == code.loop_cache->by_header.end()) std::abort();
    return run_cached_loop(vm, code, *it->second, jump, env, std::move(completion));
  }
  const int32_t hot = jit_eager() ? 1 : kHotArrival;
  if (c + 1 < hot) {
    counters[jump] = c + 1;
    return {LoopOffer::NothingRun, std::move(completion)};
  }
  if (!(header < jump && jump < code.ops.size() && code.ops[jump].op == OpCode::Jump && code.ops[jump].n == header)) {
    counters[jump] = kLoopRejected;
    return {LoopOffer::NothingRun, std::move(completion)};
  }
  if (jit_debug_level() == 3) print_loop_region(code, header, jump);
  std::optional<TranslatedLoop> loop = jit_translate_loop(code.ops, header, jump);
  if (!loop) {
    ++loop_jit_stats().refused;
    counters[jump] = kLoopRejected;
    return {LoopOffer::NothingRun, std::move(completion)};
  }
  if (!code.loop_cache) code.loop_cache.reset(new LoopCache);
  auto record = std::make_unique<LoopRecord>();
  record->loop = std::move(*loop);
  LoopRecord& kept = *record;
  code.loop_cache->by_header[header] = std::move(record);
  counters[jump] = kLoopTranslated;
  ++loop_jit_stats().translated;
  return run_cached_loop(vm, code, kept, jump, env, std::move(completion));
}

}  // namespace js
