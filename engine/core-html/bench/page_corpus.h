#pragma once
// A synthetic page that looks like real-world markup: nested blocks with
// classes and links, paragraphs with entities, inline scripts and styles,
// comments, tables, forms and a little SVG. About `bytes` long.
#include <malloc.h>

#include <string>

namespace html_bench {

// Keeps freed memory in the heap between runs, as a long-lived browser process
// does, so the figures measure the parser rather than the kernel mapping in
// fresh zero pages for every large buffer.
inline void keep_heap_warm() {
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

inline std::string make_page(size_t bytes) {
  static const char* kChunk =
      "<div class=\"article-card\" id=\"card-17\" data-track=\"hero\">\n"
      "  <a href=\"/news/2024/05/some-long-article-title?utm_source=home&amp;utm_medium=card\" "
      "class=\"link link--primary\">\n"
      "    <img src=\"/img/thumbs/17.jpg\" alt=\"A photo of a harbour at dawn\" width=\"320\" height=\"180\" loading=lazy>\n"
      "  </a>\n"
      "  <h2 class=\"title\">Markets rally as &ldquo;rates&rdquo; hold &mdash; analysts react</h2>\n"
      "  <p>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore "
      "et dolore magna aliqua. Ut enim ad minim veniam, quis nostrud exercitation ullamco laboris nisi ut "
      "aliquip ex ea commodo consequat &copy; 2024 &amp; more.</p>\n"
      "  <ul class=\"tags\"><li><a href=\"/t/economy\">economy</a></li><li><a href=\"/t/world\">world</a></li></ul>\n"
      "  <!-- card footer -->\n"
      "  <table class=\"stats\"><tr><td>Open</td><td>1,204.5</td></tr><tr><td>Close</td><td>1,219.0</td></tr></table>\n"
      "  <form action=\"/subscribe\" method=post><input type=email name=email placeholder=\"you@example.com\">"
      "<button type=submit>Go</button></form>\n"
      "  <svg viewBox=\"0 0 24 24\" width=\"16\"><path d=\"M12 2L2 7l10 5 10-5-10-5z\"/></svg>\n"
      "  <script>window.dataLayer = window.dataLayer || []; if (a < b && c > d) { dataLayer.push({e: 'v'}); }"
      "</script>\n"
      "  <style>.article-card > .title { font: 600 1.2rem/1.3 system-ui; }</style>\n"
      "</div>\n";
  std::string page = "<!DOCTYPE html><html lang=en><head><meta charset=utf-8><title>News</title></head><body>\n";
  while (page.size() < bytes) page += kChunk;
  page += "</body></html>\n";
  return page;
}

}  // namespace html_bench
