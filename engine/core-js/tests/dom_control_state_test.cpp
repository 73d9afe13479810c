// Element state as page scripts read it: the validity flags per input type,
// the text selection of text controls and the play state of media elements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/thread.h"
#include "dom/shared_document.h"
#include "html/parser.h"
#include "js/input_delivery.h"
#include "js/page_scripts.h"
#include "js/vm.h"

namespace dom_control_state_test {

// Parses the markup, runs the script as the page's single script and returns the first line it
// logs. The document, the VM and the sink are made afresh for each call, so cases share no page
// state. Parsing happens on the caller's stack, while the VM is created, run and destroyed inside
// run_with_stack. The lambda captures locals by reference, so it has to be finished by the time
// lines is read.
std::string first_line(std::string_view html, const std::string& script) {
  dom::SharedDocument doc = dom::make_shared_document(html::parse_document(html));
  std::vector<std::string> lines;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    // The string_view is copied into a std::string, as lines outlives the call that delivers it.
    js::set_console_sink([&](uint8_t, std::string_view line) { lines.emplace_back(line); });
    const std::vector<js::PageScript> scripts{{std::nullopt, script}};
    // The media cases log from a zero timeout, so timers must have run by the time this returns;
    // after that the sink is gone.
    std::unique_ptr<js::Vm> vm = js::run_page_scripts(doc, scripts);
    // The sink is set through a free function, not on the VM, and holds a reference to the local
    // lines. Left in place, it would dangle once this function returns.
    js::set_console_sink(nullptr);
    vm.reset();
  });
  // The marker tells a script that logged nothing, for example because it threw first, from one
  // that logged an empty line.
  return lines.empty() ? std::string("(no line)") : lines.front();
}

TEST(DomControlState, ValidityFlagsPerControl) {
  struct Case {
    const char* control;
    const char* want;  // valid valueMissing willValidate
  };
  // The hidden, disabled and readonly rows expect "true false false": required is not held against
  // such a control, and willValidate reports that it takes no part in validation. For a select the
  // chosen option's value counts: the first option with value='' leaves it missing, while an
  // option without a value attribute supplies its text a.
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
  // Object.keys lists own enumerable properties, so the flags must be such properties, in this
  // order. The test of the other validity kinds also finds the flags that hold through
  // Object.keys. An element that is not a form control, here body, has no validity at all.
  EXPECT_EQ(first_line("<body><input id=c required>",
                       "const v = document.getElementById('c').validity;"
                       "console.log(Object.keys(v).join(','), v.typeMismatch, v.customError,"
                       "  document.getElementById('c').validationMessage, document.body.validity)"),
            "valid,valueMissing,typeMismatch,patternMismatch,tooLong,tooShort,rangeUnderflow,rangeOverflow,"
            "stepMismatch,badInput,customError false false Please fill out this field. undefined");
}

// Covers the remaining flags one at a time: each row is built so that at most one of them holds,
// which lets want be a single name.
TEST(DomControlState, ValidityKindsBeyondRequired) {
  struct Case {
    const char* control;
    // Placed after c is declared and before validity is read; an empty entry leaves just an empty
    // statement.
    const char* script;  // run before the flags are read
    const char* want;    // the flags that hold, "valid" alone when none fails
  };
  // A step mismatch means the distance from the step base is not a whole number of steps. With
  // min=1 step=2, the value 4 gives (4 - 1) / 2 = 1.5 and fails, while 5 gives 2 and passes. For
  // dates the unit is a day: January 5 is 4 days after the base, not a multiple of 7. A time steps
  // by 60 seconds by default, so 10:00:30 is half a step off from 09:00. A pattern has to match
  // the whole value, is not applied to an empty one, and is ignored when it does not compile, as
  // with '('.
  const std::vector<Case> cases = {
      {"<input id=c type=email value=a@b.c>", "", "valid"},
      {"<input id=c type=email value=ab>", "", "typeMismatch"},
      {"<input id=c type=email multiple value='a@b.c, x@y'>", "", "valid"},
      {"<input id=c type=email multiple value='a@b.c,bad'>", "", "typeMismatch"},
      {"<input id=c type=url value=example.com>", "", "typeMismatch"},
      {"<input id=c type=url value=https://example.com/>", "", "valid"},
      {"<input id=c pattern='[a-z]+' value=abc>", "", "valid"},
      {"<input id=c pattern='[a-z]+' value=ab1>", "", "patternMismatch"},
      {"<input id=c pattern='(' value=x>", "", "valid"},
      {"<input id=c pattern='[a-z]+' value=''>", "", "valid"},
      {"<input id=c type=number min=2 max=5 value=1>", "", "rangeUnderflow"},
      {"<input id=c type=number min=2 max=5 value=6>", "", "rangeOverflow"},
      {"<input id=c type=number min=1 step=2 value=4>", "", "stepMismatch"},
      {"<input id=c type=number min=1 step=2 value=5>", "", "valid"},
      {"<input id=c type=number step=any value=1.5>", "", "valid"},
      // The step base is the value before script changed it.
      {"<input id=c type=number value=1.5>", "", "valid"},
      {"<input id=c type=number value=1>", "c.value = '2.5'", "stepMismatch"},
      {"<input id=c type=date min=2024-01-10 value=2024-01-01>", "", "rangeUnderflow"},
      {"<input id=c type=date min=2024-01-01 step=7 value=2024-01-05>", "", "stepMismatch"},
      {"<input id=c type=time max=12:00 value=13:30>", "", "rangeOverflow"},
      {"<input id=c type=time min=09:00 value=10:00:30>", "", "stepMismatch"},
      {"<input id=c type=time value=10:00:30>", "", "valid"},
      {"<input id=c type=month min=2024-03 value=2024-02>", "", "rangeUnderflow"},
      {"<input id=c type=datetime-local max=2024-01-01T10:00 value=2024-01-01T10:01>", "", "rangeOverflow"},
      // A script-set value is never too long; disabled controls are valid.
      {"<input id=c maxlength=3 value=abcdef>", "c.value = 'ghijkl'", "valid"},
      {"<input id=c disabled pattern='[a-z]+' value=1>", "", "valid"},
      {"<input id=c>", "c.setCustomValidity('no')", "customError"},
      {"<input id=c>", "c.setCustomValidity('no'); c.setCustomValidity('')", "valid"},
      {"<textarea id=c></textarea>", "c.setCustomValidity('x')", "customError"},
  };
  for (const Case& c : cases) {
    // The line holds the failing flags followed by three cross-checks: valid agrees with the other
    // flags, checkValidity agrees with valid, and so does the form's checkValidity. The last holds
    // because the form contains just this one control. A flag that is set without clearing valid
    // therefore fails here too.
    EXPECT_EQ(first_line(std::string("<body><form id=f>") + c.control + "</form>",
                         std::string("const c = document.getElementById('c');") + c.script +
                             ";const v = c.validity; const on = Object.keys(v).filter(k => k !== 'valid' && v[k]);"
                             "console.log(on.length ? on.join(',') : 'valid', v.valid === !on.length,"
                             " c.checkValidity() === v.valid, document.getElementById('f').checkValidity() === v.valid)"),
              std::string(c.want) + " true true true")
        << c.control << " " << c.script;
  }
  // The hidden input keeps its customError flag, yet its message is empty, because it is barred
  // from validation.
  EXPECT_EQ(first_line("<body><input id=c><input id=h type=hidden>",
                       "const c = document.getElementById('c'), h = document.getElementById('h');"
                       "c.setCustomValidity('bad value'); h.setCustomValidity('x');"
                       "console.log(c.validationMessage, h.validationMessage === '', h.validity.customError)"),
            "bad value true false");
}

// checkValidity and reportValidity fire a cancelable "invalid" that does
// not bubble at each failing candidate (a form's: each control it holds, in
// tree order); barred controls are skipped and hear nothing.
TEST(DomControlState, InvalidEventsAndCandidates) {
  struct Case {
    const char* call;
    // An event is written as the target's id, then c if it can be cancelled, b if it bubbles, and
    // @id if it was heard somewhere other than its target. When nothing was heard, the string ends
    // in the space that console.log puts before the empty list.
    const char* want;  // result, then the invalid events heard
  };
  // The inputs a and e fail and ok passes. The button b has no type, so it is a submit button and
  // can be validated, while plain cannot. The other controls are barred in different ways: dis
  // through its disabled fieldset, dl through the datalist around it, ro by being readonly.
  const std::string page =
      "<body><form id=f><input id=a required><input id=e type=email value=x><input id=ok value=1>"
      "<button id=b>go</button><button id=plain type=button>p</button>"
      "<fieldset id=fs disabled><input id=dis required></fieldset>"
      "<datalist><input id=dl required></datalist><input id=ro required readonly></form>";
  // Listeners go on all elements, not just the controls, so an event that wrongly bubbled would
  // also be recorded at the form, as "acb@f".
  const std::string listen =
      "const heard = []; for (const el of document.querySelectorAll('*'))"
      "  el.addEventListener('invalid', e => heard.push(e.target.id + (e.cancelable ? 'c' : '') +"
      "    (e.bubbles ? 'b' : '') + (e.currentTarget === e.target ? '' : '@' + e.currentTarget.id)));"
      "const $ = id => document.getElementById(id);";
  // Some calls are two expressions joined by a comma. The loop wraps them in parentheses, which
  // makes r the value of the last one; without these the comma would start another declarator of
  // the const.
  const std::vector<Case> cases = {
      {"$('a').checkValidity()", "false ac"},
      {"$('a').reportValidity()", "false ac"},
      {"$('ok').checkValidity()", "true "},
      {"$('f').checkValidity()", "false ac,ec"},
      {"$('f').reportValidity()", "false ac,ec"},
      {"$('dis').checkValidity()", "true "},
      {"$('dl').checkValidity()", "true "},
      {"$('ro').checkValidity()", "true "},
      {"$('b').setCustomValidity('no'), $('b').checkValidity()", "false bc"},
      {"$('plain').setCustomValidity('no'), $('plain').checkValidity()", "true "},
      {"$('fs').setCustomValidity('no'), $('fs').checkValidity()", "true "},
  };
  for (const Case& c : cases)
    EXPECT_EQ(first_line(page, listen + "const r = (" + c.call + "); console.log(r, heard.join(','))"), c.want)
        << c.call;

  struct Member {
    const char* id;
    const char* want;  // willValidate, validationMessage, validity.valid, validity.customError
  };
  // Being barred and being valid are separate. After setCustomValidity, plain and fs read valid
  // false and customError true, yet show no message because willValidate is false. The input dl is
  // barred as well and still reads invalid, since its required value is missing, while dis, under
  // a disabled fieldset, reads valid.
  const std::vector<Member> members = {
      {"a", "true|Please fill out this field.|false|false"},
      {"e", "true|Please enter a valid value.|false|false"},
      {"ok", "true||true|false"},
      {"b", "true|set|false|true"},
      {"plain", "false||false|true"},
      {"dis", "false||true|false"},
      {"dl", "false||false|false"},
      {"fs", "false||false|true"},
  };
  // The inputs are read as parsed; the buttons and the fieldset first get the custom message
  // "set", as nothing in their markup could make them fail.
  for (const Member& m : members)
    EXPECT_EQ(first_line(page, listen + "const c = $('" + m.id + "');"
                                       "if (c.tagName !== 'INPUT') c.setCustomValidity('set');"
                                       "console.log([c.willValidate, c.validationMessage, c.validity.valid,"
                                       " c.validity.customError].join('|'))"),
              m.want)
        << m.id;
  // Cancelling the event does not make the control valid.
  EXPECT_EQ(first_line(page, "const a = document.getElementById('a');"
                             "a.addEventListener('invalid', e => e.preventDefault());"
                             "console.log(a.checkValidity(), a.validity.valid)"),
            "false false");
}

// focus() and blur() move the focus with blur, focusout, focus and focusin,
// each naming the other element as relatedTarget; focusin and focusout
// bubble, the others do not; focusing the focused element or one that
// cannot take focus fires nothing.
TEST(DomControlState, FocusEventsInOrder) {
  // Both inputs sit inside o, so o hears the events that bubble from either of them. The paragraph
  // p cannot take the focus.
  const std::string page = "<body><div id=o><input id=a><input id=b></div><p id=p>text</p>";
  // An entry reads type, the element that heard it, "<", then the related element's id or "-",
  // with b added when the event bubbles. So "focusin:o<ab" is a bubbling focusin heard at o whose
  // related element is a. A c would mark a cancelable event, and no case expects one.
  const std::string listen =
      "const heard = []; const $ = id => document.getElementById(id);"
      "for (const el of [$('o'), $('a'), $('b'), $('p')])"
      "  for (const t of ['focus', 'blur', 'focusin', 'focusout'])"
      "    el.addEventListener(t, e => heard.push(t + ':' + e.currentTarget.id + '<' +"
      "      (e.relatedTarget ? e.relatedTarget.id : '-') + (e.bubbles ? 'b' : '') + (e.cancelable ? 'c' : '')));";
  struct Case {
    const char* steps;
    // The events heard, a bar, then the active element's id, or its tag name if it has no id.
    const char* want;
  };
  // Setting heard.length to 0 empties the const array in place, so that just the later steps are
  // recorded. Moving from a to b delivers all events of the loss before those of the gain: blur
  // and focusout at a, focusout at o, then focus and focusin at b and focusin at o. Once a is
  // blurred, the active element falls back to body. A want that begins with a space stands for no
  // events.
  const std::vector<Case> cases = {
      {"$('a').focus()", "focus:a<- focusin:a<-b focusin:o<-b | a"},
      {"$('a').focus(); heard.length = 0; $('a').focus()", " | a"},
      {"$('a').focus(); heard.length = 0; $('b').focus()",
       "blur:a<b focusout:a<bb focusout:o<bb focus:b<a focusin:b<ab focusin:o<ab | b"},
      {"$('a').focus(); heard.length = 0; $('a').blur()", "blur:a<- focusout:a<-b focusout:o<-b | BODY"},
      {"$('a').focus(); heard.length = 0; $('b').blur()", " | a"},
      {"$('p').focus()", " | BODY"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(first_line(page, listen + c.steps +
                                   "; const f = document.activeElement;"
                                   "console.log(heard.join(' '), '|', f.id || f.tagName)"),
              c.want)
        << c.steps;
}

// tooLong and tooShort hold for what the user typed, not for what a
// script wrote; a reset clears them.
TEST(DomControlState, LengthLimitsApplyToUserEdits) {
  // The limits are 2 to 3 characters and the parsed value "ab" meets them, so a flag that turns up
  // comes from a later edit.
  dom::SharedDocument doc = dom::make_shared_document(
      html::parse_document("<body><form id=f><input id=c maxlength=3 minlength=2 value=ab></form>"));
  // The node's index in the document, which set_control_value takes to name the control.
  size_t input = 0;
  {
    // The block ends this borrow before the VM starts to work on the same document.
    auto d = doc->borrow();
    std::vector<size_t> all;
    d->descendants(d->root(), all);
    for (size_t n : all)
      if (d->get_attribute(n, "id") == std::optional<std::string_view>("c")) input = n;
  }
  std::vector<std::string> results;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    // Started without page scripts; the test then feeds it code and edits in turn, so that the
    // state of the control carries over from one step to the next.
    std::unique_ptr<js::Vm> vm = js::run_page_scripts(doc, {});
    // Looks validity up again for each reading and stores the three flags as one string, so the
    // order of the calls is the order of the entries in results.
    auto flags = [&] {
      js::Completion c = js::compile_and_run(
          *vm, "var v = document.getElementById('c').validity; [v.tooLong, v.tooShort, v.valid].join(' ')",
          js::Env::new_root());
      results.push_back(c.value.to_string());
    };
    // set_control_value plays the part of the user typing: 4 characters exceed maxlength=3.
    js::set_control_value(*vm, doc, input, "abcd");
    flags();
    // One character is below minlength=2, and tooLong has to go away at the same time.
    js::set_control_value(*vm, doc, input, "a");
    flags();
    (void)js::compile_and_run(*vm, "document.getElementById('c').value = 'abcdef'", js::Env::new_root());
    // The script has just written 6 characters, twice the limit, and the control still has to read
    // valid.
    flags();
    // Makes the control too long by a user edit again, so that the reset that follows has
    // something to clear; after the script's write it was already valid.
    js::set_control_value(*vm, doc, input, "abcd");
    (void)js::compile_and_run(*vm, "document.getElementById('f').reset()", js::Env::new_root());
    flags();
    vm.reset();
  });
  EXPECT_EQ(results, (std::vector<std::string>{"true false false", "false true false", "false false true",
                                               "false false true"}));
}

// A control's ValidityState is one object whose flags read the control now;
// badInput holds for typed text a number or date input cannot convert, not
// for a value a script set.
TEST(DomControlState, ValidityIsOneLiveObjectWithBadInput) {
  dom::SharedDocument doc = dom::make_shared_document(
      html::parse_document("<body><input id=n type=number><input id=t type=date>"));
  std::vector<size_t> inputs;
  {
    auto d = doc->borrow();
    std::vector<size_t> all;
    d->descendants(d->root(), all);
    // The two inputs are the elements with an id, and html, head and body have none. Descendants
    // come in tree order, so inputs[0] is the number input n and inputs[1] the date input t.
    for (size_t n : all)
      if (d->get_attribute(n, "id")) inputs.push_back(n);
  }
  // ASSERT stops the test here, because the indexing below would run out of bounds with fewer
  // entries.
  ASSERT_EQ(inputs.size(), 2u);
  std::vector<std::string> results;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    std::unique_ptr<js::Vm> vm = js::run_page_scripts(doc, {});
    // Evaluates a script and stores its completion value as text. Variables declared with var in
    // one call are visible in the next, although each call passes a new root Env; the later
    // scripts rely on this for n and kept.
    auto run = [&](const char* script) {
      results.push_back(js::compile_and_run(*vm, script, js::Env::new_root()).value.to_string());
    };
    // Takes validity once and keeps it. The later readings go through kept without fetching it
    // again, so they pass only if the object reads the control's present state.
    run("var n = document.getElementById('n'), kept = n.validity;"
        "[kept === n.validity, kept instanceof ValidityState, kept.badInput, kept.valid].join(' ')");
    // "1e" is the start of a number in exponent form but not a number yet, so it cannot be
    // converted.
    js::set_control_value(*vm, doc, inputs[0], "1e");
    run("[kept.badInput, kept.valid, n.validationMessage, n.checkValidity()].join(' ')");
    // A value that converts clears the flag on the object taken earlier.
    js::set_control_value(*vm, doc, inputs[0], "12");
    run("[kept.badInput, kept.valid].join(' ')");
    // The text has the shape of a date, but month 13 does not exist. The comparison with kept
    // shows that another control has its own object.
    js::set_control_value(*vm, doc, inputs[1], "2024-13-40");
    run("var t = document.getElementById('t'); [t.validity.badInput, t.validity === kept].join(' ')");
    // An empty value written by a script is missing rather than bad input, so valueMissing holds
    // alone.
    run("n.setAttribute('required', ''); n.value = ''; [kept.valueMissing, kept.badInput, kept.valid].join(' ')");
    vm.reset();
  });
  EXPECT_EQ(results, (std::vector<std::string>{"true true false true", "true false Please enter a number. false",
                                               "false true", "true false", "true false false"}));
}

TEST(DomControlState, TextSelectionOfTextControls) {
  struct Case {
    const char* script;
    const char* want;
  };
  // The input's value has 5 code units and the textarea's has 4. The script-set value counts h, é
  // and two units for the emoji, which makes 4. For the range 4 to 2 the end wins and the start is
  // pulled back to it, giving "2 2"; an unknown direction reads as none. In the case that logs
  // null and then tries a range, just the "null null" line is compared, as first_line returns the
  // first line; the case after it checks the exception by name.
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
    // The é in the markup is written into the literal by C++, while the doubled backslashes in the
    // scripts leave their escapes for the script engine to decode.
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
  // The video has a src but no media data: readyState is 0, networkState is 3 (no source), the
  // duration is NaN and the time ranges are empty. A new audio element without a src reads 0
  // (empty) instead. In the play case p is read between play and pause, so it shows the flag
  // changing at once, while the events are collected until a zero timeout prints them. The
  // expected list also has pause send a timeupdate before its own event. The load case reads the
  // time first, to prove that 2.5 had been stored before load set it to 0.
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
