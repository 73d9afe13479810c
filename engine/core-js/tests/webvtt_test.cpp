// WebVTT: the lenient scanner over every kind of block, timestamps with
// their bounds, the cue settings kept, the scanner's limits on hostile
// texts, and the text tracks scripts fill through addTextTrack, VTTCue,
// addCue, removeCue and getCueById.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/thread.h"
#include "dom/shared_document.h"
#include "html/parser.h"
#include "js/page_scripts.h"
#include "js/vm.h"
#include "js/webvtt.h"

namespace webvtt_test {

// The cues of a text, each as "id|start|end|text|settings", joined by " ; ".
std::string scanned(std::string_view text) {
  std::string out;
  for (const js::VttCueRecord& c : js::webvtt_scan(text)) {
    if (!out.empty()) out += " ; ";
    char times[64];
    std::snprintf(times, sizeof times, "%g|%g", c.start, c.end);
    out += c.id + "|" + times + "|" + c.text + "|" + c.settings;
  }
  return out.empty() ? "(none)" : out;
}

TEST(WebVttScan, BlocksAsTheLenientScannerReadsThem) {
  struct Case {
    const char* text;
    const char* want;
  };
  const Case cases[] = {
      {"", "(none)"},
      {"WEBVTT", "(none)"},
      {"WEBVTT\n\n00:00.000 --> 00:01.000\nHello", "|0|1|Hello|"},
      {"00:00.000 --> 00:01.000\nHello", "|0|1|Hello|"},
      // The header block swallows a cue written right below the signature.
      {"WEBVTT\n00:00.000 --> 00:01.000\nHello", "(none)"},
      {"WEBVTT - a title\n\n00:01.000 --> 00:02.000\nx", "|1|2|x|"},
      {"1\n00:00:01.500 --> 00:00:02.000 align:start line:0\nA\nB", "1|1.5|2|A\nB|align:start line:0"},
      {"1:02:03.5 --> 1:02:04.25", "|3723.5|3724.25||"},
      {"00:75.000 --> 00:76.", "|75|76||"},
      {"00:01 --> 00:02.000\nno fraction", "(none)"},
      {"1:00:00:01.000 --> 1:00:00:02.000\nfour fields", "(none)"},
      {"id\ntext\n00:00.000 --> 00:01.000", "(none)"},
      {"NOTE 00:00.000 --> 00:01.000\nx", "(none)"},
      {"NOTE\ncomment\n\nSTYLE\n::cue{}\n\nREGION\nid:r\n\n00:02.000 --> 00:03.000\nkept", "|2|3|kept|"},
      {"a\r\n00:00.000 --> 00:01.000\r\nx\r\n\r\n\r\n\r\nb\r00:01.000 --> 00:02.000\ry", "a|0|1|x| ; b|1|2|y|"},
      {"00:00.000 --> 00:01.000\n \nafter a line of spaces", "|0|1| \nafter a line of spaces|"},
      {"00:00.000 --> 00:01.000", "|0|1||"},
      {"00:00.000-->00:01.000 \t position:10%  \n<v Bob>hi</v> --> there", "|0|1|<v Bob>hi</v> --> there|position:10%"},
      // The end may lie before the start; nothing checks the order.
      {"00:05.000 --> 00:01.000", "|5|1||"},
      // A byte-order mark is no white space: the signature line is an id.
      {"\xEF\xBB\xBFWEBVTT\n00:00.000 --> 00:01.000\nx", "\xEF\xBB\xBFWEBVTT|0|1|x|"},
      // Signs, exponents and words are numbers; out of range fields drop the cue.
      {"+00:1e1.5 --> 00:20.000", "|10.5|20||"},
      {"-01:00.000 --> 00:20.000", "(none)"},
      {"inf:00.000 --> 00:20.000", "(none)"},
      {"nan:00.000 --> 00:20.000", "(none)"},
      {"2147483648:00:00.000 --> 2147483649:00:00.000", "(none)"},
      {"2147483648:00:00.000 --> 2147483648:00:00.5", "|7.73094e+12|7.73094e+12||"},
      {"00:00.1e400 --> 00:01.000", "(none)"},
      {"00:00.000 --> 00:01.000\u00a0line:5", "|0|1||line:5"},
  };
  for (const Case& c : cases) EXPECT_EQ(scanned(c.text), c.want) << c.text;
}

TEST(WebVttScan, TimestampsAndSettings) {
  EXPECT_EQ(js::parse_vtt_timestamp(" 00:01.500 "), 1.5);
  EXPECT_EQ(js::parse_vtt_timestamp("00:01.5e1"), 6.0);  // the fraction 0.5e1
  EXPECT_FALSE(js::parse_vtt_timestamp("00:01.5.1"));
  EXPECT_FALSE(js::parse_vtt_timestamp("00:01.x"));
  EXPECT_FALSE(js::parse_vtt_timestamp("01.000"));
  EXPECT_FALSE(js::parse_vtt_timestamp(":01.000"));
  EXPECT_FALSE(js::parse_vtt_timestamp("00: 01.000"));
  struct Setting {
    const char* text;
    const char* align;
    double line_number;  // NaN: the line is text
    const char* line_text;
  };
  const Setting settings[] = {
      {"", "center", NAN, "auto"},
      {"line:50%", "center", NAN, "50%"},
      {"line:-1 align:foo", "foo", -1, ""},
      {"align:start align:end line:1 line:x", "end", NAN, "x"},
      {"position:10% size:50 Align:left", "center", NAN, "auto"},
      {"align:", "", NAN, "auto"},
  };
  for (const Setting& s : settings) {
    const js::VttCueSettings got = js::read_vtt_cue_settings(s.text);
    EXPECT_EQ(got.align, s.align) << s.text;
    EXPECT_EQ(got.line_number.has_value(), !std::isnan(s.line_number)) << s.text;
    if (got.line_number) {
      EXPECT_EQ(*got.line_number, s.line_number) << s.text;
    }
    EXPECT_EQ(got.line_text, s.line_text) << s.text;
  }
}

TEST(WebVttScan, HostileTextsStayBounded) {
  // More cues than the cap: the scan stops at the cap.
  std::string many;
  for (std::size_t i = 0; i < js::kVttMaxCues + 10; ++i) many += "00:00.000 --> 00:01.000\n\n";
  EXPECT_EQ(js::webvtt_scan(many).size(), js::kVttMaxCues);
  // Past the byte cap nothing is read: the cue straddling it is cut off.
  std::string big(js::kVttMaxTextBytes - 10, '\n');
  big += "00:00.000 --> 00:01.000\nx";
  EXPECT_TRUE(js::webvtt_scan(big).empty());
  // Long lines, huge numbers of digits, no line ends at all.
  EXPECT_TRUE(js::webvtt_scan(std::string(1 << 20, '-')).empty());
  EXPECT_EQ(js::webvtt_scan(std::string(5000, '9') + ":00.000 --> 00:01.000").size(), 0u);
  EXPECT_EQ(js::webvtt_scan("00:00." + std::string(5000, '0') + "1 --> 00:01.000").size(), 1u);
  EXPECT_TRUE(js::webvtt_scan(std::string("\xff\xfe\x80-->\xc3", 7)).empty());
}

// ---- script objects ----

std::string page_line(const std::string& script) {
  dom::SharedDocument doc = dom::make_shared_document(
      html::parse_document("<!DOCTYPE html><body><video id=v></video><audio id=a></audio></body>"));
  std::vector<std::string> lines;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    js::set_console_sink([&](uint8_t, std::string_view line) { lines.emplace_back(line); });
    const std::vector<js::PageScript> scripts = {{std::nullopt, "const v=document.getElementById('v');" + script}};
    js::end_page(js::run_page_scripts(doc, scripts));
    js::set_console_sink(nullptr);
  });
  return lines.empty() ? "(no line)" : lines.front();
}

TEST(WebVttObjects, ParseAndConstructCues) {
  struct Case {
    const char* script;
    const char* want;
  };
  const Case cases[] = {
      {"const c=WebVTT.parse('WEBVTT\\n\\n7\\n00:00.000 --> 00:01.500 line:50% align:left\\nHi');"
       "console.log(c.length, Object.keys(c[0]).slice(0, 6).join(), c[0].id, c[0].startTime, c[0].endTime, c[0].text, c[0].align,"
       " c[0].line, c[0].__vttcue)",
       "1 id,startTime,endTime,text,align,line 7 0 1.5 Hi left 50% true"},
      {"console.log(WebVTT.parse().length, WebVTT.parse('').length, WebVTT.parse(12).length,"
       " typeof WebVTT.parse('00:00.000 --> 00:01.000 line:-2')[0].line)",
       "0 0 0 number"},
      {"const a=new VTTCue(1, 2, 'x'), b=new TextTrackCue(1, 2), c=new VTTCue('1', '2', 'y');"
       "console.log(JSON.stringify(a.id), a.startTime, a.endTime, a.text, a.align, a.line, a.__vttcue, b.text,"
       " c.startTime, c.endTime)",
       "\"\" 1 2 x center auto true undefined 0 0"},
  };
  for (const Case& c : cases) EXPECT_EQ(page_line(c.script), c.want) << c.script;
}

TEST(WebVttObjects, TextTrackCueLists) {
  struct Case {
    const char* script;
    const char* want;
  };
  const Case cases[] = {
      {"const t=v.addTextTrack(); console.log(t.kind, JSON.stringify(t.label), JSON.stringify(t.language), t.mode,"
       " t.cues.length, t.activeCues.length, v.textTracks[0]===t, t.addEventListener('cuechange', 1))",
       "subtitles \"\" \"\" hidden 0 0 true undefined"},
      // Added twice: both index members hold it; one removal takes both and
      // leaves no stale index member behind.
      {"const t=v.addTextTrack('captions','L','en'), a=new VTTCue(0,1,'a'), b=new VTTCue(1,2,'b');"
       "t.addCue(a); t.addCue(b); t.addCue(a); const n=t.cues.length, m=t.cues[2]===a;"
       "t.removeCue(a); console.log(n, m, t.cues.length, t.cues[0]===b, t.cues[1], t.cues[2], 1 in t.cues,"
       " t.activeCues.length, t.kind, t.label, t.language)",
       "3 true 1 true undefined undefined false 0 captions L en"},
      {"const t=v.addTextTrack(), x1=new VTTCue(0,1,'first'), x2=new VTTCue(2,3,'second'), n=new VTTCue(4,5,'n');"
       "x1.id='x'; x2.id='x'; n.id=7; t.addCue(x1); t.addCue(x2); t.addCue(n); t.addCue(5); t.addCue({id:'p'});"
       "console.log(t.cues.getCueById('x').text, t.cues.getCueById(7)===n, t.cues.getCueById('7')===n,"
       " t.cues.getCueById('none'), t.cues.getCueById('p').id, t.cues[3], t.cues.length)",
       "first true true null p 5 5"},
      // A non-object argument removes every entry that is not an object.
      {"const t=v.addTextTrack(), a=new VTTCue(0,1,'a'); t.addCue(1); t.addCue(a); t.addCue('s'); t.removeCue(9);"
       "t.removeCue(new VTTCue(0,1,'a')); console.log(t.cues.length, t.cues[0]===a, t.removeCue.call(5, a))",
       "1 true undefined"},
  };
  for (const Case& c : cases) EXPECT_EQ(page_line(c.script), c.want) << c.script;
}

}  // namespace webvtt_test
