#pragma once
// The article the layout benchmarks and their peer lay out: about 1 MB in
// 5,000 paragraphs of mixed words, emphasis and links, and its style sheet.
#include <string>

namespace layout_bench {

inline constexpr const char* kArticleSheet = "p{margin:1em 0;line-height:1.4}em{font-style:italic}";

inline std::string mixed_paragraph_article() {
  std::string html = "<article>";
  static constexpr const char* kWords[] = {"privacy", "engine", "a", "layout", "of", "text", "browser", "lines",
                                           "the", "quick", "measure", "boxes"};
  unsigned seed = 7;
  for (int p = 0; p < 5000; ++p) {
    html += "<p>";
    for (int w = 0; w < 24; ++w) {
      seed = seed * 1103515245u + 12345u;
      const char* word = kWords[(seed >> 16) % 12];
      if (w % 9 == 4)
        html += std::string("<em>") + word + "</em> ";
      else if (w % 13 == 7)
        html += std::string("<a href=#x>") + word + " link</a> ";
      else
        html += std::string(word) + ' ';
    }
    html += "</p>\n";
  }
  return html + "</article>";
}

}  // namespace layout_bench
