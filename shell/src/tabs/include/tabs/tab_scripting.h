#pragma once
// Scripts run in a tab by the chrome: with or without waiting for their
// value, and the capture and restore of what the user typed into the page's
// forms together with its scroll position.
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "host/platform.h"

namespace tabs {

// Runs `task` on a thread that may block (the command run time's blocking
// pool); `failed` runs instead when the task cannot run to its end.
using BlockingRunner = std::function<void(std::function<void()> task, std::function<void()> failed)>;
// The answer of a waiting command: JSON text, or the error text.
using ScriptDone = std::function<void(base::Result<std::string>)>;

inline constexpr std::chrono::milliseconds kEvalResultTimeout{3000};
inline constexpr std::chrono::milliseconds kCaptureStateTimeout{1500};
inline constexpr std::string_view kEvalTimedOut = "timed out evaluating in tab";
inline constexpr std::string_view kCaptureTimedOut = "timed out capturing tab state";
inline constexpr std::string_view kWaitTaskFailed = "the wait for the tab's answer did not complete";

// One expression whose value is the snapshot {scrollX, scrollY, forms}: each
// changed field (password, hidden and file inputs never) under its key "#id",
// "@name" or "~index" among "input, textarea, select", with `checked` for
// check boxes and radio buttons, `value` for the others.
extern const std::string_view kCaptureStateScript;
// The restore script begins with this head, then the snapshot as compact
// sorted-key JSON, then the tail.
inline constexpr std::string_view kRestoreStateHead = "(() => {\n  const snap = ";
extern const std::string_view kRestoreStateTail;
std::string restore_state_script(const base::JsonValue& snapshot);

// Hands `js` to the window's tab, not waiting for it.
base::Result<void> eval_in_tab(host::Platform& app, std::string_view window, std::string_view tab_id,
                               std::string_view js);

// Runs `js` in the window's tab and answers its value as compact JSON with
// object keys sorted (undefined, and a script that throws, read as null). The
// wait runs through `blocking`, never on the calling (UI) thread; without an
// answer within `kEvalResultTimeout`, `done` gets kEvalTimedOut and a late
// answer is dropped. `done` runs once, on any thread.
void eval_in_tab_with_result(host::Platform& app, std::string_view window, std::string_view tab_id,
                             std::string_view js, const BlockingRunner& blocking, ScriptDone done);

// The same with kCaptureStateScript, kCaptureStateTimeout and kCaptureTimedOut.
void capture_tab_state(host::Platform& app, std::string_view window, std::string_view tab_id,
                       const BlockingRunner& blocking, ScriptDone done);

// Hands the restore script with `snapshot` (any JSON value) to the window's tab, not waiting for it.
base::Result<void> restore_tab_state(host::Platform& app, std::string_view window, std::string_view tab_id,
                                     const base::JsonValue& snapshot);

}  // namespace tabs
