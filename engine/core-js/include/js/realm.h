#pragma once
// Building a realm: every global name with its value, in one fixed order,
// and the seams the other subsystems plug into it (installers, the realm
// kind, the performance clock).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "js/env.h"

namespace js {

struct Vm;

// What the embedder says about the realm it asks for.
struct RealmOptions {
  // A realm built for a debugger session: only there are the "__debug_*"
  // natives bound (a page holding them could park the engine thread at will
  // and drive the process-wide debugger).
  bool debugger_session = false;
};

// A subsystem's installer: inserts its own globals into the bindings being
// built, at the point of the order where the realm calls it.
using GlobalInstaller = void (*)(GlobalBindings& globals);

// The global bindings of a fresh realm. When `install_order` is given it
// receives every bound name once, in the order it was first installed (an
// installer's names at its call point).
GlobalBindings install_globals(const RealmOptions& options, std::vector<std::string>* install_order = nullptr);
// The same into a realm's own map (names already bound are replaced).
void install_globals(Vm& vm, const RealmOptions& options);

// The names a fresh realm binds, in install order.
std::vector<std::string> global_install_order(const RealmOptions& options = {});
// The same read off the realm's table alone (nothing is built), for the
// global object's key lists.
const std::vector<std::string_view>& realm_table_names();

// The secure-context rule over a document URL text (Secure Contexts §3.1
// "potentially trustworthy origin", narrowed to the loopback names): an unparsable URL and
// every scheme but http and ws count as secure; http and ws only for
// "localhost", "127.0.0.1", "[::1]" and names ending in ".localhost".
bool is_secure_context_url(std::string_view url_text);

// The monotonic clock behind performance.now(), in nanoseconds; tests hand
// in their own. Null restores the process's steady clock.
using MonotonicClockNs = uint64_t (*)();
void set_performance_clock(MonotonicClockNs clock);
// Forgets the thread's performance time origin: the next performance.now()
// starts counting from 0 again (a page run begins).
void reset_performance_time_origin();
// Sets the thread's performance time origin to this moment (High Resolution
// Time: the origin is when the page's global is made, as its run begins).
void start_performance_time_origin();
// What performance.now() reads at this moment: milliseconds since the
// thread's performance time origin (which the first reading sets).
double performance_now_ms();
// Moves the page's clock forward so performance.now() reads at least this
// many milliseconds (never back): a timer's due time, reached at once on the
// virtual time line. Date.now() moves with it.
void advance_page_clock_to(double performance_ms);
// What Date.now() reads: the wall clock plus what the page's clock skipped,
// whole milliseconds since the epoch.
double page_date_now_ms();

// Math.random draws from a per-thread xorshift128+ state seeded from
// getrandom(2), so users do not share one sequence. While a replay scope
// is open (capsule capture and replay), every thread restarts from one fixed
// seed instead, so a replayed page draws the numbers its capture drew.
void set_math_random_replay(bool fixed_seed);
class MathRandomReplayScope {
 public:
  MathRandomReplayScope() { set_math_random_replay(true); }
  ~MathRandomReplayScope() { set_math_random_replay(false); }
  MathRandomReplayScope(const MathRandomReplayScope&) = delete;
  MathRandomReplayScope& operator=(const MathRandomReplayScope&) = delete;
};

}  // namespace js
