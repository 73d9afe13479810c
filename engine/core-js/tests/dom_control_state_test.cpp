// Element state as page scripts read it: the validity flags per input type,
// the text selection of text controls and the play state of media elements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/thread.h"
#include "dom/shared_document.h"
#include "html/parser.h"
#include "js/page_scripts.h"
#include "js/vm.h"

namespace dom_control_state_test {

std::string first_line(std::string_view html, const std::string& script) {
  dom::SharedDocument doc = dom::make_shared_document(html::parse_document(html));
  std::vector<std::string> lines;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    js::set_console_sink([&](uint8_t, std::string_view line) { lines.emplace_back(line); });
    const std::vector<js::PageScript> scripts{{std::nullopt, script}};
    std::unique_ptr<js::Vm> vm = js::run_page_scripts(doc, scripts);
    js::set_console_sink(nullptr);
    vm.reset();
  });
  return lines.empty() ? std::string("(no line)") : lines.front();
}

TEST(DomControlState, ValidityFlagsPerControl) {
  struct Case {
    const char* control;
    const char* want;  // valid valueMissing willValidate
  };
  const std::vector<Case> cases = {
      {"<input id=c>", "true false true"},
      {"<input id=c required>", "false true true"},
      {"<input id=c required value=x>", "true false true"},
      {"<input id=c type=checkbox required>", "false true true"},
      {"<input id=c type=checkbox required checked>", "true false true"},
      {"<input id=c type=hidden required>", "true false false"},
      {"<input id=c required disabled>", "true false false"},
      {"<input id=c required readonly>", "true false false"},
      {"<textarea id=c required></textarea>", "false true true"},
      {"<textarea id=c required>text</textarea>", "true false true"},
      {"<select id=c required><option value=''>pick</option><option>a</option></select>", "false true true"},
      {"<select id=c required><option>a</option></select>", "true false true"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(first_line(std::string("<body><form>") + c.control + "</form>",
                         "const c = document.getElementById('c'); const v = c.validity;"
                         "console.log(v.valid, v.valueMissing, c.willValidate)"),
              c.want)
        << c.control;
  }
  EXPECT_EQ(first_line("<body><input id=c required>",
                       "const v = document.getElementById('c').validity;"
                       "console.log(Object.keys(v).join(','), v.typeMismatch, v.customError,"
                       "  document.getElementById('c').validationMessage === '', document.body.validity)"),
            "valid,valueMissing,typeMismatch,patternMismatch,tooLong,tooShort,rangeUnderflow,rangeOverflow,"
            "stepMismatch,badInput,customError false false true undefined");
}

TEST(DomControlState, TextSelectionOfTextControls) {
  struct Case {
    const char* script;
    const char* want;
  };
  const std::vector<Case> cases = {
      // A parsed control's cursor is at the start; a script-set value puts
      // it at the end (in UTF-16 code units).
      {"console.log(t.selectionStart, t.selectionEnd, t.selectionDirection)", "0 0 none"},
      {"t.value = 'h\\u00e9\\u{1F600}'; console.log(t.selectionStart, t.selectionEnd)", "4 4"},
      {"t.setSelectionRange(1, 3, 'backward'); console.log(t.selectionStart, t.selectionEnd, t.selectionDirection)",
       "1 3 backward"},
      // Ends past the value are held at its length; a start past the end
      // moves to the end.
      {"t.setSelectionRange(9, 99); console.log(t.selectionStart, t.selectionEnd, t.selectionDirection)",
       "5 5 none"},
      {"t.setSelectionRange(4, 2, 'sideways'); console.log(t.selectionStart, t.selectionEnd, t.selectionDirection)",
       "2 2 none"},
      {"t.select(); a.select(); console.log(t.selectionStart, t.selectionEnd, a.selectionStart, a.selectionEnd)",
       "0 5 0 4"},
      // Types without text selection read null and refuse a range.
      {"console.log(n.selectionStart, n.selectionDirection);"
       "try { n.setSelectionRange(0, 1) } catch (e) { console.log(n.selectionEnd, e.name) }",
       "null null"},
      {"try { n.setSelectionRange(0, 1) } catch (e) { console.log(e.name) }", "InvalidStateError"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(first_line("<body><input id=t value='h\u00e9llo'><input id=n type=number value=3>"
                         "<textarea id=a>abcd</textarea>",
                         std::string("const t = document.getElementById('t'), n = document.getElementById('n'),"
                                     " a = document.getElementById('a');") +
                             c.script),
              c.want)
        << c.script;
  }
}

TEST(DomControlState, MediaPlayStateAndTimes) {
  struct Case {
    const char* script;
    const char* want;
  };
  const std::vector<Case> cases = {
      {"console.log(v.paused, v.ended, v.readyState, v.networkState, v.currentTime, v.duration, v.error,"
       " v.buffered.length, v.played.length, v.seekable.length)",
       "true false 0 3 0 NaN null 0 0 0"},
      {"console.log(document.createElement('audio').networkState)", "0"},
      // play() and pause() change the flag once each; a second call does
      // nothing; load() starts over paused at 0.
      {"const e = []; for (const t of ['play', 'pause', 'timeupdate']) v.addEventListener(t, () => e.push(t));"
       "v.play(); v.play(); const p = v.paused; v.pause(); v.pause();"
       "setTimeout(() => console.log(p, v.paused, e.join(',')), 0)",
       "false true play,timeupdate,pause"},
      {"v.play(); v.currentTime = 2.5; const t = v.currentTime; v.load(); console.log(t, v.paused, v.currentTime)",
       "2.5 true 0"},
      // currentTime reads back what was set, to the double; negative and
      // non-finite times do not leave a negative or NaN time behind.
      {"v.currentTime = 0.1 + 0.2; const a = v.currentTime; v.currentTime = -3; console.log(a === 0.1 + 0.2,"
       " v.currentTime >= 0, Number.isNaN(v.currentTime))",
       "true true false"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(first_line("<body><video id=v src='clip.webm'></video>",
                         std::string("const v = document.getElementById('v');") + c.script),
              c.want)
        << c.script;
  }
}

}  // namespace dom_control_state_test
