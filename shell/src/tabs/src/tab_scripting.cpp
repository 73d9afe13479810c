/*
 * Runs scripts in a tab's page and, where an answer is wanted, waits for it through a
 * BlockingRunner. The host's callback and the waiter meet in a shared AnswerSlot, and the outcome
 * goes to the caller's ScriptDone. Capturing and restoring a tab's state build on this: one script
 * collects form fields and the scroll position, the other finds the fields again by the same keys.
 * Each function that takes a tab id resolves it with window_tab first, so an unknown tab gives an
 * error before a script is started.
 */
#include "tabs/tab_scripting.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "tabs/privacy.h"
#include "tabs/tab_commands.h"

namespace tabs {

// A field is keyed by its id (#), else its name (@), else its index among all matched fields (~):
// an input named q without an id becomes @q, a nameless one in fourth place ~3. The restoring
// script must use the same selector, or the indexes would point elsewhere. A text field still at
// its default is left out; a select has no defaultValue, so it is kept whenever its value is not
// empty.
const std::string_view kCaptureStateScript =
    "(() => {\n"
    "  const forms = [];\n"
    "  document.querySelectorAll('input, textarea, select').forEach((el, i) => {\n"
    "    const type = el.type;\n"
    "    if (type === 'password' || type === 'hidden' || type === 'file') return;\n"
    "    const key = el.id ? '#' + el.id : el.name ? '@' + el.name : '~' + i;\n"
    "    if (type === 'checkbox' || type === 'radio') {\n"
    "      if (el.checked !== el.defaultChecked) forms.push({ key, checked: el.checked });\n"
    "    } else if (el.value !== '' && el.value !== el.defaultValue) {\n"
    "      forms.push({ key, value: el.value });\n"
    "    }\n"
    "  });\n"
    "  return { scrollX: window.scrollX, scrollY: window.scrollY, forms };\n"
    "})()";

// A null snapshot has no `forms` to read: the script throws and changes nothing.
const std::string_view kRestoreStateTail =
    ";\n"
    "  const entries = snap.forms || [];\n"
    "  for (const entry of entries) {\n"
    "    const key = String(entry.key);\n"
    "    let el = null;\n"
    "    if (key[0] === '#') el = document.getElementById(key.slice(1));\n"
    "    else if (key[0] === '@') el = document.getElementsByName(key.slice(1))[0] || null;\n"
    "    else el = document.querySelectorAll('input, textarea, select')[Number(key.slice(1))] || null;\n"
    "    if (!el) continue;\n"
    "    if ('checked' in entry) el.checked = entry.checked; else el.value = entry.value;\n"
    "    el.dispatchEvent(new Event('input', { bubbles: true }));\n"
    "    el.dispatchEvent(new Event('change', { bubbles: true }));\n"
    "  }\n"
    "  window.scrollTo(snap.scrollX || 0, snap.scrollY || 0);\n"
    "})()";

namespace {

// The meeting point of one evaluation's callback (on the UI thread) and its
// waiter (on the blocking pool). Whichever comes late finds the other gone:
// an answer after the deadline is dropped, a callback dropped unrun ends the wait.
struct AnswerSlot {
  // Guards the three fields below; ready is signalled after a change to answer or callback_gone.
  std::mutex mutex;
  std::condition_variable ready;
  // Empty until the callback runs. A failed evaluation fills it too, with an error inside.
  std::optional<base::Result<std::string>> answer;
  bool waiter_gone = false;
  bool callback_gone = false;
};

// Held by every copy of the callback; the last copy to go tells the waiter.
struct CallbackHold {
  std::shared_ptr<AnswerSlot> slot;
  explicit CallbackHold(std::shared_ptr<AnswerSlot> s) : slot(std::move(s)) {}
  // Copying is barred because a copy's destructor would set callback_gone while other callbacks
  // are still alive. Sharing one hold by shared_ptr runs it once, with the last owner.
  CallbackHold(const CallbackHold&) = delete;
  CallbackHold& operator=(const CallbackHold&) = delete;
  ~CallbackHold() {
    {
      // Setting the flag under the mutex keeps it from falling between the waiter's check and its
      // sleep, where the wake-up would be lost.
      std::lock_guard lock(slot->mutex);
      slot->callback_gone = true;
    }
    slot->ready.notify_all();
  }
};

std::optional<base::Result<std::string>> wait_for_answer(AnswerSlot& slot, std::chrono::milliseconds limit) {
  std::unique_lock lock(slot.mutex);
  // The predicate covers an answer that came before the wait began, as well as spurious wake-ups.
  slot.ready.wait_for(lock, limit, [&] { return slot.answer.has_value() || slot.callback_gone; });
  // Still under the lock, so no callback can write the answer while it is moved out.
  slot.waiter_gone = true;
  return std::move(slot.answer);
}

// The answer as the chrome gets it: one JSON value, written compact with sorted keys.
base::Result<std::string> answer_json(base::Result<std::string> answer) {
  // What a throwing script reports is its completion value: nothing, so null.
  const std::string text = answer ? std::move(*answer) : std::string("null");
  auto value = base::parse_json(text);
  if (!value) return std::unexpected(value.error());
  std::string out;
  append_sorted_json(out, *value);
  return out;
}

void eval_and_wait(host::Platform& app, std::string_view window, std::string_view tab_id, std::string_view script,
                   std::chrono::milliseconds limit, std::string_view timed_out, const BlockingRunner& blocking,
                   ScriptDone done) {
  auto label = window_tab(app, window, tab_id);
  if (!label) return done(std::unexpected(label.error()));
  auto slot = std::make_shared<AnswerSlot>();
  auto hold = std::make_shared<CallbackHold>(slot);
  auto handed = app.evaluate_script_with_result(*label, script, [hold](base::Result<std::string> r) {
    {
      std::lock_guard lock(hold->slot->mutex);
      // The first answer wins; a second one, or one after the waiter has left, is dropped.
      if (hold->slot->waiter_gone || hold->slot->answer) return;
      hold->slot->answer = std::move(r);
    }
    hold->slot->ready.notify_all();
  });
  // From here only the callback's copies keep the hold alive. If this reference stayed, a runner
  // that waits on this very thread would not notice a dropped callback until the limit ran out.
  hold.reset();
  if (!handed) return done(std::unexpected(handed.error()));
  // Moved only after the early returns above, which still call done themselves. The two lambdas
  // below share it, as either may be the one that reports.
  auto shared_done = std::make_shared<ScriptDone>(std::move(done));
  // timed_out is captured as a view, so its text must outlive the task; both callers pass
  // constants.
  blocking(
      [slot, limit, timed_out, shared_done] {
        std::optional<base::Result<std::string>> answer = wait_for_answer(*slot, limit);
        // No answer means that the limit passed or the callback was dropped unrun; both are
        // reported with the same text.
        if (!answer) return (*shared_done)(base::fail(std::string(timed_out)));
        (*shared_done)(answer_json(std::move(*answer)));
      },
      [shared_done] { (*shared_done)(base::fail(std::string(kWaitTaskFailed))); });
}

}  // namespace

// The snapshot is placed in the script as JSON, which JavaScript reads as a literal; the tail
// opens with the semicolon that ends that expression.
std::string restore_state_script(const base::JsonValue& snapshot) {
  std::string s(kRestoreStateHead);
  append_sorted_json(s, snapshot);
  s += kRestoreStateTail;
  return s;
}

base::Result<void> eval_in_tab(host::Platform& app, std::string_view window, std::string_view tab_id,
                               std::string_view js) {
  auto label = window_tab(app, window, tab_id);
  if (!label) return std::unexpected(label.error());
  return app.evaluate_script(*label, js);
}

void eval_in_tab_with_result(host::Platform& app, std::string_view window, std::string_view tab_id,
                             std::string_view js, const BlockingRunner& blocking, ScriptDone done) {
  eval_and_wait(app, window, tab_id, js, kEvalResultTimeout, kEvalTimedOut, blocking, std::move(done));
}

void capture_tab_state(host::Platform& app, std::string_view window, std::string_view tab_id,
                       const BlockingRunner& blocking, ScriptDone done) {
  eval_and_wait(app, window, tab_id, kCaptureStateScript, kCaptureStateTimeout, kCaptureTimedOut, blocking,
                std::move(done));
}

// Takes what capture_tab_state delivers, once parsed. Missing forms fill nothing, and a missing
// scroll position counts as 0.
base::Result<void> restore_tab_state(host::Platform& app, std::string_view window, std::string_view tab_id,
                                     const base::JsonValue& snapshot) {
  auto label = window_tab(app, window, tab_id);
  if (!label) return std::unexpected(label.error());
  return app.evaluate_script(*label, restore_state_script(snapshot));
}

}  // namespace tabs
