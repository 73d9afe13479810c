/*
 * Renders one research project as a Markdown document: heading, summary line with both counts,
 * quoted clippings, then sources. Pages and clippings keep the order the caller passes them in,
 * and names, titles, URLs and notes go in without escaping.
 */
#include <string>

#include "research/research.h"

namespace research {

namespace {

constexpr std::string_view kEmDash = "\xE2\x80\x94";  // U+2014

// The clipping as a block quote: every line feed continues the quote.
void append_quoted_text(std::string& out, std::string_view text) {
  out += "> ";
  for (char c : text) {
    out += c;
    if (c == '\n') out += "> ";
  }
  // The bare ">" separates the attribution from the text within one quote. A text ending in a line
  // feed gains an empty "> " line before it.
  out += "\n>\n";
}

}  // namespace

std::string format_research_markdown(std::string_view name, const std::vector<ResearchPage>& pages,
                                     const std::vector<ResearchClipping>& clippings) {
  std::string out;
  out.append("# ").append(name).append("\n\n");
  out.append("_Ombrix Browser research project ").append(kEmDash).append(" ");
  out.append(std::to_string(pages.size())).append(" pages, ");
  out.append(std::to_string(clippings.size())).append(" clippings, exported locally._\n\n");
  // Unlike "Sources", this heading is left out when it would stand over nothing.
  if (!clippings.empty()) out.append("## Clippings\n\n");
  for (const ResearchClipping& c : clippings) {
    append_quoted_text(out, c.text);
    out.append("> ").append(kEmDash).append(" [");
    out.append(c.page_title.empty() ? c.page_url : c.page_title).append("](").append(c.page_url).append(")\n\n");
    if (!c.note.empty()) out.append(c.note).append("\n\n");
  }
  out.append("## Sources\n\n");
  for (const ResearchPage& p : pages) {
    out.append("- [").append(p.title.empty() ? p.url : p.title).append("](").append(p.url).append(") ");
    out.append(kEmDash).append(" ").append(std::to_string(p.visit_count)).append(" visit(s)\n");
  }
  return out;
}

}  // namespace research
