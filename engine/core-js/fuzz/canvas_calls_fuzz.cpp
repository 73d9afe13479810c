// libFuzzer target: lines of 2D-context calls run on a page's canvas, then
// read back. Each line is a member name and its arguments ("fillRect 0 0
// 10 10", "fillStyle = red"); a word that reads as a number is one, the
// canvas names the page's canvas, anything else is a string. The first
// line sets the canvas's width and height attributes. Whatever the calls,
// recording, the cut-short lists and the replay at read-back neither crash
// nor grow without bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/thread.h"
#include "dom/shared_document.h"
#include "html/parser.h"
#include "js/canvas2d.h"
#include "js/page_scripts.h"
#include "js/vm.h"

namespace {

constexpr size_t kMaxLines = 4000;

bool is_name(std::string_view w) {
  if (w.empty() || w.size() > 40) return false;
  for (char c : w)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

// One argument as script text: a number, the canvas, or a string literal.
std::string argument_text(std::string_view w) {
  if (w == "NaN" || w == "Infinity" || w == "-Infinity" || w == "true" || w == "false" || w == "null") return std::string(w);
  if (w == "canvas") return "c";
  const std::string s(w);
  char* end = nullptr;
  (void)std::strtod(s.c_str(), &end);
  if (!s.empty() && end == s.c_str() + s.size() && (s[0] == '-' || s[0] == '.' || (s[0] >= '0' && s[0] <= '9'))) return s;
  std::string out = "\"";
  for (char c : w) {
    if (c == '"' || c == '\\') out += '\\';
    if (static_cast<unsigned char>(c) < 0x20) continue;
    out += c;
  }
  return out + "\"";
}

std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size() && words.size() < 12) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == ',')) ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != ',') ++j;
    if (j > i) words.push_back(line.substr(i, j - i));
    i = j;
  }
  return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> lines;
  for (size_t at = 0; at <= input.size() && lines.size() < kMaxLines;) {
    const size_t end = std::min(input.find('\n', at), input.size());
    lines.push_back(input.substr(at, end - at));
    at = end + 1;
  }
  std::string width = "100", height = "50";
  if (!lines.empty()) {
    std::vector<std::string_view> size_words = words_of(lines.front());
    if (size_words.size() >= 2) width = std::string(size_words[0]).substr(0, 12), height = std::string(size_words[1]).substr(0, 12);
  }
  std::string script = "const c=document.getElementById('c'), ctx=c.getContext('2d'), d=document.getElementById('d').getContext('2d');\n";
  for (size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::string_view> w = words_of(lines[i]);
    if (w.empty() || !is_name(w[0])) continue;
    const std::string target = w[0].starts_with("d_") ? "d" : "ctx";
    const std::string name(w[0].starts_with("d_") ? w[0].substr(2) : w[0]);
    std::string line = "try{";
    if (w.size() >= 3 && w[1] == "=") {
      line += target + "[\"" + name + "\"]=" + argument_text(w[2]) + ";";
    } else {
      line += "const f=" + target + "[\"" + name + "\"]; if(typeof f==='function') f.call(" + target;
      for (size_t k = 1; k < w.size(); ++k) line += "," + argument_text(w[k]);
      line += ");";
    }
    script += line + "}catch(e){}\n";
  }
  script += "try{ctx.getImageData(0,0,c.width,c.height); d.getImageData(-5,-5,20,20); c.toDataURL();}catch(e){}\n";
  std::string html = "<!DOCTYPE html><canvas id=c></canvas><canvas id=d width=16 height=16></canvas>";
  base::run_with_stack(base::kEngineThreadStack, [&] {
    dom::SharedDocument doc = dom::make_shared_document(html::parse_document(html));
    {
      auto d = doc->borrow_mut();
      for (size_t n = 0; n < d->size(); ++n)
        if (d->node(n).element() && d->get_attribute(n, "id") == "c") {
          d->set_attribute(n, "width", width);
          d->set_attribute(n, "height", height);
        }
    }
    const std::vector<js::PageScript> scripts = {{std::nullopt, script}};
    js::end_page(js::run_page_scripts(doc, scripts));
  });
  return 0;
}
