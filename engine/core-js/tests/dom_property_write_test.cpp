// Member writes on node wrappers as page scripts make them: the document
// title, selection and radio rules, reflected attributes of every kind,
// dataset and style through their wrappers, the attribute bound, image
// loads per src change, and document.cookie with its dates and limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/thread.h"
#include "dom/css_value_routines.h"
#include "dom/document_cookie.h"
#include "dom/shared_document.h"
#include "html/parser.h"
#include "js/canvas2d.h"
#include "js/document_state.h"
#include "js/dom_bindings.h"
#include "js/page_scripts.h"
#include "js/vm.h"

namespace dom_property_write_test {

// The console lines of one script run on an engine-sized stack, with the
// document at `url` (cookies need an http page).
std::vector<std::string> run_page(std::string_view html, const std::string& script,
                                  const std::string& url = "http://127.0.0.1/dir/page.html") {
  std::vector<std::string> lines;
  // The document is created outside the lambda so that it outlives the Vm, which is destroyed
  // inside it.
  dom::SharedDocument doc = dom::make_shared_document(html::parse_document(html));
  base::run_with_stack(base::kEngineThreadStack, [&] {
    // The URL must be set before the script runs: relative links resolve against it, cookie paths
    // are matched with it, and it decides whether the page keeps cookies at all.
    js::set_document_url(url);
    js::set_console_sink([&](uint8_t, std::string_view line) { lines.emplace_back(line); });
    const std::vector<js::PageScript> scripts = {{std::nullopt, script}};
    std::unique_ptr<js::Vm> vm = js::run_page_scripts(doc, scripts);
    // The sink goes before the Vm does, so anything logged while the Vm is torn down does not
    // reach lines.
    js::set_console_sink(nullptr);
    // Destroying the Vm here and not after the call keeps its teardown on the engine-sized stack.
    vm.reset();
  });
  return lines;
}

// There is no URL parameter, so these pages sit at the default http address; a test for another
// address calls run_page.
std::string first_line(std::string_view html, const std::string& script) {
  std::vector<std::string> lines = run_page(html, script);
  // A script that throws before its log leaves no line, and the placeholder then shows up in the
  // failed comparison.
  return lines.empty() ? std::string("(no line)") : lines.front();
}

struct Assignment {
  // Printed when a row fails; it takes no part in the comparison.
  const char* what;
  const char* page;
  const char* script;  // assigns, then logs what the state shows
  // The complete console line, with one space between the logged values. Scripts pass a value
  // through JSON.stringify where an empty string or its blanks would be hard to see.
  const char* want;
};

// One table: the element, the assignment and the resulting attribute or
// state as script reads it back (and as the markup shows it).
TEST(PropertyWrite, AssignmentTable) {
  // Numbers are cut, not rounded: selectedIndex 1.9 picks option 1, start 2.9 writes 2 and height
  // 3.9 writes 3. A value or index without a match leaves the select at -1. An integer attribute
  // is read from its leading digits after blanks, so ' 7x' is 7. rows turns 0 into its default 2,
  // and a negative maxLength throws and leaves the attribute absent, which reads as -1. An image
  // with an unusable width reads 0, as nothing was loaded. Radio c is outside the form, so
  // checking b clears a and leaves c alone.
  const Assignment cases[] = {
      {"title made under the head", "<!DOCTYPE html><head></head><body>",
       "document.title = 'Hello'; console.log(document.title, document.head.innerHTML)",
       "Hello <title>Hello</title>"},
      {"empty title made too", "<!DOCTYPE html><head></head><body>",
       "document.title = ''; console.log(document.head.innerHTML, document.title === '')", "<title></title> true"},
      {"existing title replaced", "<!DOCTYPE html><title>a<b>x</b></title>",
       "document.title = ' b  c '; console.log(JSON.stringify(document.title), "
       "document.querySelector('title').childNodes.length)",
       "\"b c\" 1"},
      {"select value picks the first match only, no attribute",
       "<select id=s><option>one</option><option>two</option><option>two</option></select>",
       "const s = document.getElementById('s'); s.value = 'two';"
       "console.log(s.value, s.selectedIndex, s.options[1].selected, s.options[2].selected, s.outerHTML)",
       "two 1 true false <select id=\"s\"><option>one</option><option>two</option><option>two</option></select>"},
      {"select value without a match clears", "<select id=s><option>a</option><option selected>b</option></select>",
       "const s = document.getElementById('s'); s.value = 'zz'; console.log(s.selectedIndex, JSON.stringify(s.value))",
       "-1 \"\""},
      {"untrimmed option text does not match", "<select id=s><option> x </option><option>y</option></select>",
       "const s = document.getElementById('s'); s.value = 'x'; console.log(s.selectedIndex)", "-1"},
      {"selectedIndex truncates and bounds", "<select id=s><option>a</option><option>b</option></select>",
       "const s = document.getElementById('s'); s.selectedIndex = 1.9; const a = s.value;"
       "s.selectedIndex = 5; const b = s.selectedIndex; s.selectedIndex = -1; console.log(a, b, s.selectedIndex)",
       "b -1 -1"},
      {"a later selected attribute wins; option.selected moves it",
       "<select id=s><option selected>a</option><option selected>b</option><option>c</option></select>",
       "const s = document.getElementById('s'); const before = s.selectedIndex; s.options[2].selected = true;"
       "console.log(before, s.selectedIndex, s.options[1].selected)",
       "1 2 false"},
      {"radio group of a form", "<form><input type=radio name=g id=a checked><input type=radio name=g id=b></form>"
                                "<input type=radio name=g id=c checked>",
       "const [a, b, c] = ['a', 'b', 'c'].map(i => document.getElementById(i)); b.checked = true;"
       "console.log(a.checked, b.checked, c.checked)",
       "false true true"},
      {"id and className", "<p id=p>", "const p = document.getElementById('p'); p.id = 'q'; p.className = 'x y';"
                                       "console.log(p.outerHTML)",
       "<p id=\"q\" class=\"x y\"></p>"},
      {"an object through its toString", "<p id=p>",
       "const p = document.getElementById('p'); p.title = {toString() { return 'T'; }};"
       "p.lang = {valueOf() { return 1; }, toString: undefined}; console.log(p.getAttribute('title'), p.lang)",
       "T 1"},
      {"enumerated and nullable reflections", "<p id=p dir=RTL><img id=i crossorigin>",
       "const p = document.getElementById('p'), i = document.getElementById('i'); const d = p.dir;"
       "p.setAttribute('dir', 'up'); const c = i.crossOrigin; i.crossOrigin = null;"
       "console.log(d, JSON.stringify(p.dir), c, i.hasAttribute('crossorigin'), i.crossOrigin)",
       "rtl \"\" anonymous false null"},
      {"integer reflections", "<ol id=o start=' 7x'></ol><textarea id=t></textarea><td id=c colspan=5000>",
       "const o = document.getElementById('o'), t = document.getElementById('t');"
       "const s = o.start; o.start = 2.9; t.rows = 0; let e = ''; try { t.maxLength = -1; } catch (x) { e = x.name; }"
       "console.log(s, o.getAttribute('start'), t.rows, t.getAttribute('rows'), e, t.maxLength)",
       "7 2 2 2 IndexSizeError -1"},
      {"URL reflections and link parts", "<a id=a href='../x/y?q#h'>",
       "const a = document.getElementById('a');"
       "console.log(a.href, a.protocol, a.host, a.pathname, a.search, a.hash, a.origin)",
       "http://127.0.0.1/x/y?q#h http: 127.0.0.1 /x/y ?q #h http://127.0.0.1"},
      {"image sizes: the attribute, else the natural size; writes set the attribute",
       "<img id=i width=40 height=x><img id=j>",
       "const i = document.getElementById('i'), j = document.getElementById('j');"
       "const before = [i.width, i.height, j.width].join(); i.width = 7; j.height = 3.9;"
       "console.log(before, i.getAttribute('width'), j.getAttribute('height'), j.height)",
       "40,0,0 7 3 3"},
      {"option text collapsed; a write replaces the children",
       "<select><option id=o>  a <b>b</b>\n  c </option><option id=p label=L>v</option></select>",
       "const o = document.getElementById('o'), p = document.getElementById('p');"
       "const before = JSON.stringify(o.text); o.text = 'x <y>';"
       "console.log(before, p.text, p.label, o.childNodes.length, o.innerHTML, o.value)",
       "\"a b c\" v L 1 x &lt;y&gt; x <y>"},
      {"boolean reflections", "<input id=i>",
       "const i = document.getElementById('i'); i.readOnly = true; i.disabled = 0; i.defaultChecked = 'false';"
       "console.log(i.outerHTML)",
       "<input id=\"i\" readonly=\"\" checked=\"\">"},
      {"dataset through its map", "<p id=p data-foo-bar=1>",
       "const p = document.getElementById('p'); p.dataset.someName = 'v'; delete p.dataset.fooBar;"
       "let e = ''; try { p.dataset['a-b'] = 1; } catch (x) { e = x.name; }"
       "console.log(p.outerHTML, e, 'someName' in p.dataset)",
       "<p id=\"p\" data-some-name=\"v\"></p> SyntaxError true"},
      {"style through its declaration", "<p id=p>",
       "const p = document.getElementById('p');"
       "p.style.cssText = 'color: red !important; font: italic bold 12px/30px serif';"
       "console.log(p.style.color, p.style.getPropertyPriority('color'), p.style.fontWeight, p.style.lineHeight,"
       "p.style.fontFamily, '|' + p.style.cssText)",
       "red important bold 30px serif |font: italic bold 12px / 30px serif; color: red !important;"},
      {"onclick keeps one handler", "<button id=b>",
       "const b = document.getElementById('b'); let n = 0; b.onclick = () => { n += 1; };"
       "b.onclick = () => { n += 10; }; b.onClick = () => { n += 100; }; b.click(); console.log(n)",
       "10"},
      {"plain property", "<p id=p>",
       "const p = document.getElementById('p'); const o = {}; p.foo = o; console.log(p.foo === o, p.outerHTML)",
       "true <p id=\"p\"></p>"},
  };
  // More rules from the rows: a boolean reflection goes by truthiness, so 0 writes no attribute
  // while the string 'false' writes one. An object is converted by toString, or by valueOf when
  // toString cannot be called, hence T and 1. crossOrigin = null removes the attribute. someName
  // maps to data-some-name, and 'a-b' throws because a hyphen before a lower-case letter has no
  // such mapping. The second onclick replaces the first, so a click adds 10 and not 11, and
  // onClick is a plain property that the click does not call.
  for (const Assignment& c : cases) EXPECT_EQ(first_line(c.page, c.script), c.want) << c.what;
}

TEST(PropertyWrite, AttributeBoundThrowsForNewNamesOnly) {
  // The id attribute counts too: with a1 to a65535 it makes 65536, which is the bound, so one more
  // name throws. Writing a7 still works because the name exists and the count does not grow.
  // p.title would need a new attribute, so the reflected property throws the same RangeError, and
  // the final length shows that neither refused write left anything behind.
  EXPECT_EQ(first_line("<p id=p>",
                       "const p = document.getElementById('p');"
                       "for (let i = 1; i < 65536; i++) p.setAttribute('a' + i, '');"
                       "let e = ''; try { p.setAttribute('one-more', ''); } catch (x) { e = String(x); }"
                       "p.setAttribute('a7', 'kept'); let f = ''; try { p.title = 't'; } catch (x) { f = x.name; }"
                       "console.log(e, p.getAttribute('a7'), f, p.attributes.length)"),
            "RangeError: too many attributes kept RangeError 65536");
}

TEST(PropertyWrite, DocumentCookieThroughScript) {
  // Traced: b is already expired and is not kept, although its weekday does not fit the date. c is
  // split at its first '=' and trimmed, so its value is "3 = 4". The second a replaces the first
  // and keeps its place at the front. solo has no name and is listed without '='. d names a path
  // that the page at /dir/page.html is not under. el.cookie is an ordinary property of the element
  // and does not touch the document's cookies.
  const std::string script =
      "document.cookie = 'a=1'; document.cookie = 'b=2; expires=Thu, 01 Jan 2000 00:00:00 GMT';"
      "document.cookie = ' c = 3 = 4 ; Path=/'; document.cookie = 'a=5'; document.cookie = 'solo';"
      "document.cookie = 'd=1; path=/other'; const el = document.createElement('p'); el.cookie = 'e=6';"
      "console.log(document.cookie, el.cookie)";
  // at(0) throws when the script logged nothing, so the test fails cleanly, where operator[] would
  // read past the end.
  EXPECT_EQ(run_page("<p>", script).at(0), "a=5; c=3 = 4; solo e=6");
  // A page that is not http keeps none.
  EXPECT_EQ(run_page("<p>", "document.cookie = 'a=1'; console.log(JSON.stringify(document.cookie))",
                     "file:///tmp/p.html")
                .at(0),
            "\"\"");
}

TEST(PropertyWrite, DocumentCookieKeepsAtMost180) {
  // With 200 cookies written, the 20 oldest, k0 to k19, give way. The list keeps the order of
  // writing, so it starts at k20 and index 179, the last one, is k199.
  EXPECT_EQ(first_line("<p>",
                       "for (let i = 0; i < 200; i++) document.cookie = 'k' + i + '=v';"
                       "const list = document.cookie.split('; '); console.log(list.length, list[0], list[179])"),
            "180 k20=v k199=v");
}

TEST(PropertyWrite, ImageSourceRecordsOneLoadPerChange) {
  // Each assignment starts a load: the element is not complete until the
  // fetch host answers, and each data: answer fires one load event.
  const std::vector<std::string> lines = run_page(
      "<img id=i>",
      "const i = document.getElementById('i'); let loads = 0; i.addEventListener('load', () => { loads += 1;"
      "if (loads === 2) console.log('loads', loads, i.complete, i.naturalWidth); });"
      "const gif = 'data:image/gif;base64,R0lGODlhAQABAAAAACw=';"
      "i.src = gif; const c = i.complete; i.src = gif; i.src = '  '; console.log('complete', c)");
  // An assertion and not an expectation, because the lines below index the vector and must not run
  // when it is too short.
  ASSERT_GE(lines.size(), 2u);
  // complete is read right after the first assignment and logged at the end of the script. That
  // line comes first because load events arrive after the script has ended, even for a data: URL.
  EXPECT_EQ(lines[0], "complete false");
  // Assigning the same URL again counts as a new load, so the listener gets to 2. It logs at
  // exactly the second event, which keeps the output at one line for the loads.
  EXPECT_EQ(lines[1], "loads 2 true 1");
}

struct CookieCase {
  const char* text;
  // nullopt means that the text is refused and nothing is stored. A value whose third member,
  // remove, is true is accepted and stands for taking the cookie of that name away.
  std::optional<js::ParsedCookie> want;
};

// The cookie text alone: pair, attributes, dates and limits (now is
// 2026-01-01T00:00:00Z, the page at /dir/page.html).
TEST(DocumentCookie, AssignmentTable) {
  // In seconds since 1970. Passing a fixed time keeps the expiry rows independent of the clock:
  // 2000 is past and 2100 is still to come.
  constexpr int64_t kNow = 1767225600;
  // The table below stores just a pointer to this string, so it must stay alive and unchanged
  // until the loop has ended. The text is 4098 characters long with its "a=".
  const std::string too_long = "a=" + std::string(4096, 'v');
  // The pair is split at the first '=' and trimmed; without '=' the text is a value with an empty
  // name, and both parts empty is a refusal. A bad attribute is ignored and does not reject the
  // cookie: max-age=+0, 1.5 or abc, the 31st of February and a relative path leave it as it was.
  // Digits too many for an integer must not wrap round into a removal. max-age beats expires in
  // either order. A path has to match whole segments, so /dir covers /dir/page.html and /di does
  // not.
  const std::vector<CookieCase> cases = {
      {"a=1", js::ParsedCookie{"a", "1", false}},
      {"  a  =  x=y  ", js::ParsedCookie{"a", "x=y", false}},
      {"novalue", js::ParsedCookie{"", "novalue", false}},
      {"=1", js::ParsedCookie{"", "1", false}},
      {"=", std::nullopt},
      {";a=1", std::nullopt},
      {"a=1\x01", std::nullopt},
      {"a=1; max-age=0", js::ParsedCookie{"a", "1", true}},
      {"a=1; Max-Age=-5", js::ParsedCookie{"a", "1", true}},
      {"a=1; MAX-AGE=+0", js::ParsedCookie{"a", "1", false}},
      {"a=1; max-age=abc", js::ParsedCookie{"a", "1", false}},
      {"a=1; max-age=", js::ParsedCookie{"a", "1", false}},
      {"a=1; max-age=1.5", js::ParsedCookie{"a", "1", false}},
      {"a=1; max-age=99999999999999999999999", js::ParsedCookie{"a", "1", false}},
      {"a=1; expires=Thu, 01 Jan 1970 00:00:00 GMT", js::ParsedCookie{"a", "1", true}},
      {"a=1; expires=Sat, 01 Jan 2000 00:00:00 GMT", js::ParsedCookie{"a", "1", true}},
      {"a=1; expires=Fri, 01 Jan 2100 00:00:00 GMT", js::ParsedCookie{"a", "1", false}},
      {"a=1; expires=not a date", js::ParsedCookie{"a", "1", false}},
      {"a=1; expires=31 Feb 2000 00:00:00", js::ParsedCookie{"a", "1", false}},
      {"a=1; expires=Sat, 01 Jan 2000 00:00:00 GMT; max-age=100", js::ParsedCookie{"a", "1", false}},
      {"a=1; max-age=100; expires=Sat, 01 Jan 2000 00:00:00 GMT", js::ParsedCookie{"a", "1", false}},
      {"a=1; path=/; max-age=0", js::ParsedCookie{"a", "1", true}},
      {"a=1; secure; httponly; samesite=lax", js::ParsedCookie{"a", "1", false}},
      {"a=1; path=/dir", js::ParsedCookie{"a", "1", false}},
      {"a=1; path=/di", std::nullopt},
      {"a=1; path=/elsewhere", std::nullopt},
      {"a=1; path=relative", js::ParsedCookie{"a", "1", false}},
      {too_long.c_str(), std::nullopt},
  };
  for (const CookieCase& c : cases) {
    std::optional<js::ParsedCookie> got = js::parse_cookie_assignment(c.text, "/dir/page.html", kNow);
    // Checked first and fatally, since the comparisons below dereference both optionals.
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.text;
    // Here both sides are empty, so the row has passed and there are no fields to compare.
    if (!got) continue;
    EXPECT_EQ(got->name, c.want->name) << c.text;
    EXPECT_EQ(got->value, c.want->value) << c.text;
    EXPECT_EQ(got->remove, c.want->remove) << c.text;
  }
}

TEST(DocumentCookie, DateForms) {
  // The three rows with 784111777 are the same moment in three spellings: a two-digit 94 is 1994,
  // and in the last one the year follows the time. Month names ignore case, and 8:9:7 needs no
  // leading zeros. The 2069 row is above 2147483647, so the result needs more than 32 signed bits.
  // Dates are checked against the calendar, so 29 February passes in 2024 and fails in 2023. Hour
  // 24, the year 1600 and a missing time are refused.
  const std::pair<const char*, std::optional<int64_t>> cases[] = {
      {"Thu, 01 Jan 1970 00:00:00 GMT", 0},
      {"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
      {"Sunday, 06-Nov-94 08:49:37 GMT", 784111777},
      {"Sun Nov  6 08:49:37 1994", 784111777},
      {"06 nov 2069 8:9:7", 3150950947},
      {"29 Feb 2024 00:00:00", 1709164800},
      {"29 Feb 2023 00:00:00", std::nullopt},
      {"01 Jan 1600 00:00:00", std::nullopt},
      {"01 Jan 2000 24:00:00", std::nullopt},
      {"01 Jan 2000", std::nullopt},
      {"", std::nullopt},
  };
  // Whole optionals are compared, so the 0 of the first row, a valid date, stays distinct from
  // nullopt, no date.
  for (const auto& [text, want] : cases) EXPECT_EQ(js::parse_cookie_date(text), want) << text;
}

TEST(CssValues, SplitImportant) {
  // The mark counts at the end of the text, in any letter case and with blanks after it, and the
  // value loses the blank before it. In the url row the same word stands inside the value, so the
  // text has to come back whole.
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"red !important", "red", true},
      {"red ! important", "red ! important", false},
      {"red !IMPORTANT  ", "red", true},
      {"url(a!important.png) blue", "url(a!important.png) blue", false},
      {"", "", false},
  };
  for (const auto& [text, value, important] : cases) {
    js::ImportantSplit got = js::split_important(text);
    EXPECT_EQ(got.value, value) << text;
    EXPECT_EQ(got.important, important) << text;
  }
}

TEST(CssValues, FontShorthandForms) {
  // The style declaration's longhands, serialised back.
  const std::pair<const char*, const char*> css[] = {
      {"italic bold 12px/30px serif", "italic bold 12px / 30px serif"},
      {"16px Arial", "16px Arial"},
      {"normal small-caps 700 1.5em/1.2 'Open Sans', sans-serif", "small-caps 700 1.5em / 1.2 'Open Sans', sans-serif"},
      {"bold", nullptr},
      {"12px", nullptr},
      {"12px/ serif", nullptr},
  };
  // A row with a null want must be refused: "bold" has neither size nor family, "12px" has no
  // family, and "12px/ serif" has a slash without a line height. In the others, normal is left out
  // because it is the default, and the slash is written back with a space on both sides.
  for (const auto& [text, want] : css) {
    auto longhands = js::font_longhands(text);
    if (!want) {
      EXPECT_FALSE(longhands.has_value()) << text;
      // A refused text has no longhands, so there is nothing to serialise.
      continue;
    }
    // Fatal, because the next line dereferences the result.
    ASSERT_TRUE(longhands.has_value()) << text;
    EXPECT_EQ(js::serialize_font_shorthand(*longhands), want) << text;
  }
  // The canvas font: size in CSS pixels and family; no size, no font.
  const std::tuple<const char*, float, const char*> canvas[] = {
      {"bold 16px Arial", 16, "Arial"},         {"12pt Times", 16, "Times"},
      {"16px", 16, "sans-serif"},               {"20px 'Open Sans'", 20, "'Open Sans'"},
      {"12px/1.5 serif", 12, "serif"},          {"", 0, ""},
      {"italic serif", 0, ""},
  };
  // The canvas parser differs from the declaration: "16px" alone is accepted and gets sans-serif,
  // where the table above refuses a size without a family. A text without a size gives size 0 and
  // an empty family, also when it names one, as "italic serif" does. Points are converted, 12pt ×
  // 96 / 72 = 16px, and a line height is read over and dropped. Quotes stay part of the family.
  for (const auto& [text, size, family] : canvas) {
    js::CanvasFont got = js::parse_font_shorthand(text);
    // The floats are compared exactly, which works because the expected sizes are whole numbers; a
    // row with a fraction may need a tolerance.
    EXPECT_EQ(got.size, size) << text;
    EXPECT_EQ(got.family, family) << text;
  }
}

}  // namespace dom_property_write_test
