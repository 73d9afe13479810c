// The DOM-facing constructors and natives of a page: FormData over a form,
// XMLSerializer, stepUp and stepDown, the Image, Option, Audio and Path2D
// constructors and the 2D context's state defaults.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "page_console.h"

namespace dom_constructors_test {

using js_test::first_console_line;

// One script together with the text its first console line must equal, character for character.
struct Case {
  std::string script;
  // Several console.log arguments appear here joined by single spaces, so an empty last argument
  // leaves a trailing space that has to stay in the string.
  const char* want;
};

// Runs each script against the same markup, with pre placed in front so that the script can use
// the variables and helpers pre declares. The page text is handed over again for every case, so a
// case sets up what it needs itself and does not count on an earlier one. Just the first console
// line is compared; a case that checks several things joins them into one line.
void expect_cases(std::string_view page, const std::string& pre, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // EXPECT rather than ASSERT lets the remaining cases run after a mismatch. The failure message
    // shows the case's own script without pre.
    EXPECT_EQ(first_console_line(page, pre + c.script), c.want) << c.script;
  }
}

// The name q stands both first and last, so a result shows tree order as well as repeated names.
// The options cover the ways a select gets its value: s1 has its selected option inside an
// optgroup and without a value attribute, so its text B is sent; s2 marks none and sends its first
// option; s3 is empty and sends nothing; s4 sends one entry for each of its two selected options.
constexpr std::string_view kForm =
    "<!DOCTYPE html><form id=f>"
    "<input name=q value=x><input value=unnamed><input name=d disabled value=z><input name=e value=''>"
    "<input name=t2><input type=hidden name=h value=hv><input type=password name=pw value=pv>"
    "<input type=CHECKBOX name=c1><input type=checkbox name=c2 checked><input type=checkbox name=c3 checked value=v3>"
    "<input type=radio name=r value=r1><input type=radio name=r value=r2 checked>"
    "<input type=file name=file><input type=submit name=sub value=s><input type=button name=b value=b>"
    "<input type=reset name=re><input type=image name=img><input type=number name=n value=4>"
    "<fieldset><textarea name=ta>hello</textarea></fieldset>"
    "<select name=s1><option value=a>A<optgroup><option selected>B</optgroup></select>"
    "<select name=s2><option>first<option>second</select><select name=s3></select>"
    "<select name=s4 multiple><option selected>m1<option>m2<option selected value=m3v>m3</select>"
    "<input name=q value=again></form><p id=p>";

TEST(FormData, SuccessfulControlsInTreeOrder) {
  // forEach passes the value before the key, hence function (v, k). The helper joins the entries
  // without escaping, so a decoded space shows up as a plain space.
  const std::string pre =
      "var f = document.getElementById('f');\n"
      "function list(fd) { var a = []; fd.forEach(function (v, k) { a.push(k + '=' + v); }); return a.join('&'); }\n";
  // In the case that builds its FormData by hand, the want ends in two spaces: the lists for {}
  // and for the paragraph are both empty, and console.log still puts a space before each. In the
  // form-encoded body, %20 and + both decode to a space, and the bare a at the end becomes an
  // entry with an empty value.
  expect_cases(kForm, pre,
               {
                   {"console.log(list(new FormData(f)))",
                    "q=x&e=&t2=&h=hv&pw=pv&c2=on&c3=v3&r=r2&n=4&ta=hello&s1=B&s2=first&s4=m1&s4=m3v&q=again"},
                   // Clicking a box changes what is sent; so does a script-set textarea value.
                   {"document.getElementsByName('c1')[0].click(); document.getElementsByName('ta')[0].value = 'typed';"
                    "var fd = new FormData(f); console.log(fd.get('c1'), fd.get('ta'))",
                    "on typed"},
                   {"var fd = new FormData(f); console.log(fd.getAll('q').join(), fd.has('d'), fd.get('file'))",
                    "x,again false null"},
                   {"var fd = new FormData(); fd.append('a', '1'); fd.append('a', '2'); fd.set('b', '3');"
                    "console.log(list(fd), list(new FormData({})), list(new FormData(document.getElementById('p'))))",
                    "a=1&a=2&b=3  "},
                   // A response's form-encoded body, whatever charset its type names; other types reject.
                   {"new Response('a=1&b=%20x+y&a', {headers: {'Content-Type': 'application/x-www-form-urlencoded;"
                    "charset=shift_jis'}}).formData().then(function (fd) { console.log(list(fd)); });",
                    "a=1&b= x y&a="},
                   {"new Response('a=1').formData().then(function () { console.log('kept'); },"
                    "function (e) { console.log(e.name); });",
                    "TypeError"},
               });
}

TEST(XmlSerializer, ElementsTextAndAttributes) {
  // The title holds a quote, an ampersand and a line break, which need escaping inside an
  // attribute. The script's 1<2 is raw text to the HTML parser but has to come out as 1&lt;2 in
  // XML. The empty p, br and rect show the three ways an element without children is closed.
  const std::string_view page =
      "<!DOCTYPE html><div id=d title='say \"hi\" &amp; go\n'>a &lt;b&gt; &amp; c<br><i>x</i><p></p>"
      "<svg><circle r=1></circle><g><rect/></g></svg><script>1<2</script><!--n--></div>";
  const std::string pre = "var s = new XMLSerializer(), d = document.getElementById('d');\n";
  // An xmlns is written where the namespace changes, on the outer div and on the svg, and not on
  // their descendants. Serializing body on its own makes it the outermost element, so it carries
  // the xmlns there. JSON.stringify makes the empty strings returned for arguments that are not
  // nodes visible in the log.
  expect_cases(page, pre,
               {
                   {"console.log(s.serializeToString(d))",
                    "<div xmlns=\"http://www.w3.org/1999/xhtml\" id=\"d\" title=\"say &quot;hi&quot; &amp; go&#xA;\">"
                    "a &lt;b&gt; &amp; c<br /><i>x</i><p></p><svg xmlns=\"http://www.w3.org/2000/svg\">"
                    "<circle r=\"1\"/><g><rect/></g></svg><script>1&lt;2</script><!--n--></div>"},
                   {"console.log(s.serializeToString(d.firstChild))", "a &lt;b&gt; &amp; c"},
                   {"console.log(s.serializeToString(document.doctype), s.serializeToString(d.lastChild))",
                    "<!DOCTYPE html> <!--n-->"},
                   {"console.log(JSON.stringify([s.serializeToString(5), s.serializeToString({}), "
                    "s.serializeToString()]))",
                    "[\"\",\"\",\"\"]"},
                   {"var doc = new DOMParser().parseFromString('<p>x', 'text/html');"
                    "console.log(s.serializeToString(doc.body), doc === document)",
                    "<body xmlns=\"http://www.w3.org/1999/xhtml\"><p>x</p></body> false"},
               });
}

TEST(InputSteps, StepUpAndDownTable) {
  struct Step {
    // Pasted unchanged into the input tag, so a value with spaces needs its own quotes.
    const char* attributes;
    const char* call;
    const char* want;
  };
  // A new value is the old one plus or minus count times step, with 1 as the step when the
  // attribute is negative, "any" or not a number: step=-2 with value 3 gives 3 + 1 = 4. A missing
  // or unreadable value counts as 0. The sum is then held to the limits: 1 + 10 = 11 becomes 5
  // under max=5, and 3 - 5 = -2 becomes 2 under min=2. The row with 0.1 and 0.2 expects the plain
  // double sum, without rounding.
  const Step steps[] = {
      {"min=0 step=5 value=10", "stepUp(2)", "20"},
      {"", "stepUp()", "1"},
      {"value=1", "stepDown()", "0"},
      {"step=0.2 value=0.1", "stepUp()", "0.30000000000000004"},
      {"step=-2 value=3", "stepUp()", "4"},
      {"step=any value=3", "stepUp(2)", "5"},
      {"step=letters value=3", "stepDown(3)", "0"},
      {"min=0 max=5 value=1", "stepUp(10)", "5"},
      {"min=8 max=5 value=1", "stepUp()", "5"},
      {"min=2 value=3", "stepDown(5)", "2"},
      // The value is not snapped to the step base.
      {"min=1 step=2 value=2", "stepUp()", "4"},
      {"value=' 7 '", "stepUp(Infinity)", "8"},
      {"value=7", "stepDown(NaN)", "6"},
      {"value=junk", "stepUp()", "1"},
      {"step=1e15 value=0", "stepUp()", "1000000000000000"},
      {"step=1.5", "stepUp()", "1.5"},
  };
  for (const Step& s : steps) {
    const std::string page = std::string("<!DOCTYPE html><input id=i ") + s.attributes + ">";
    // The result is read from the value attribute, not the property, so a step has to show up in
    // the markup state of the element.
    const std::string script =
        std::string("var i = document.getElementById('i'); i.") + s.call + "; console.log(i.getAttribute('value'))";
    EXPECT_EQ(first_console_line(page, script), s.want) << s.attributes << " " << s.call;
  }
}

TEST(NamedConstructors, ImageOptionAudioAndPath2D) {
  // Image(-1) shows that the width is converted to an unsigned 32-bit number: -1 wraps to
  // 4294967295. An argument left out must leave no attribute behind, which hasAttribute tests,
  // since reading the property alone could not tell a missing value from an empty one. In the
  // Path2D case moveTo has to return undefined, so calls on a path cannot be chained.
  expect_cases("<!DOCTYPE html><select id=s></select>", "",
               {
                   {"var i = new Image(3, 4); console.log(i.tagName, i.getAttribute('width'), i.getAttribute('height'), "
                    "i.parentNode, i instanceof HTMLImageElement)",
                    "IMG 3 4 null true"},
                   {"var i = new Image(); console.log(i.hasAttribute('width'), new Image(-1).getAttribute('width'))",
                    "false 4294967295"},
                   {"var o = new Option('x', 'y', true); console.log(o.tagName, o.textContent, o.value, "
                    "o.hasAttribute('selected'))",
                    "OPTION x y true"},
                   {"var o = new Option(); console.log(JSON.stringify([o.textContent, o.value]), o.hasAttribute('value'))",
                    "[\"\",\"\"] false"},
                   {"var s = document.getElementById('s'); s.appendChild(new Option('a', 'av'));"
                    "s.appendChild(new Option('b', 'bv', false, true)); console.log(s.innerHTML)",
                    "<option value=\"av\">a</option><option value=\"bv\" selected=\"\">b</option>"},
                   {"var a = new Audio('t.ogg'); console.log(a.tagName, a.getAttribute('src'), a.getAttribute('preload'), "
                    "new Audio().hasAttribute('src'))",
                    "AUDIO t.ogg auto false"},
                   {"var p = new Path2D('M0 0'); var m = ['moveTo', 'lineTo', 'bezierCurveTo', 'quadraticCurveTo', 'arc',"
                    "'arcTo', 'ellipse', 'rect', 'roundRect', 'closePath', 'addPath'];"
                    "console.log(m.every(function (k) { return typeof p[k] === 'function'; }), p.moveTo(1, 2),"
                    "p.__path2d)",
                    "true undefined true"},
               });
}

TEST(MediaSeek, EventsInTheStandardsOrder) {
  // The listeners record v.seeking at the moment each event arrives, so the line proves both the
  // order and that the flag drops before seeked is heard. The log is printed from a zero timeout
  // because the events arrive after the script that sets currentTime; printing at once would miss
  // them. A negative time reads back as 0.
  expect_cases("<!DOCTYPE html><video id=v></video>", "var v = document.getElementById('v'), log = [];\n",
               {
                   {"['seeking', 'timeupdate', 'seeked'].forEach(function (n) {"
                    "  v.addEventListener(n, function () { log.push(n + ':' + v.seeking); }); });"
                    "v.currentTime = 1e9; v.currentTime = NaN;"
                    "setTimeout(function () { console.log(v.currentTime, log.join(' ')); }, 0)",
                    "1000000000 seeking:true timeupdate:true seeked:false"},
                   {"v.currentTime = -3; console.log(v.currentTime)", "0"},
               });
}

TEST(CanvasState, DefaultOfEveryStateProperty) {
  const std::string pre = "var c = document.getElementById('c').getContext('2d');\n";
  // JSON.stringify keeps the types apart: numbers and the boolean stand without quotes, so a
  // default returned as the string "1" would fail. The second case changes lineWidth between save
  // and restore and expects the initial 1 again.
  expect_cases("<!DOCTYPE html><canvas id=c></canvas>", pre,
               {
                   {"console.log(JSON.stringify([c.font, c.filter, c.lineCap, c.lineJoin, c.fillStyle, c.strokeStyle,"
                    "c.textAlign, c.direction, c.lineWidth, c.miterLimit, c.shadowBlur, c.globalAlpha, c.shadowColor,"
                    "c.textBaseline, c.shadowOffsetX, c.shadowOffsetY, c.lineDashOffset, c.imageSmoothingEnabled,"
                    "c.globalCompositeOperation]))",
                    "[\"10px sans-serif\",\"none\",\"butt\",\"miter\",\"#000000\",\"#000000\",\"start\",\"ltr\",1,10,0,"
                    "1,\"rgba(0, 0, 0, 0)\",\"alphabetic\",0,0,0,true,\"source-over\"]"},
                   {"c.save(); c.lineWidth = 4; c.restore(); console.log(c.lineWidth)", "1"},
               });
}

}  // namespace dom_constructors_test
