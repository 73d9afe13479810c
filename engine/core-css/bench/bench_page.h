/*
 * Builds one pseudo-random DOM tree, on first use, and shares it read-only among the benchmarks
 * that call bench_page. The tag and class tables are also used to generate selectors, so that
 * queries name things the page contains. The seed is fixed and the draws are taken in a fixed
 * order, so adding, removing or moving a draw changes the whole page and makes timings
 * incomparable with earlier ones.
 */
#pragma once
// A deterministic page of 10,000 elements with framework-like class names.
#include <random>
#include <string>
#include <vector>

#include "dom/document.h"

inline constexpr const char* kTags[] = {"div", "section", "ul", "li", "a", "span", "p", "button", "input", "nav"};
inline constexpr const char* kClasses[] = {"row", "col", "btn", "btn-primary", "nav-item", "card", "active", "d-flex",
                                    "text-muted", "container", "list-group", "badge", "form-control", "show"};

struct BenchPage {
  dom::Document doc;
  // Elements in creation order, html first. This is not document order, since each new element may
  // go under a much earlier parent.
  std::vector<dom::NodeId> elements;
};

inline const BenchPage& bench_page() {
  static const BenchPage p = [] {
    BenchPage page;
    // The standard fixes the output of mt19937, and plain remainders keep the picks the same
    // across standard libraries, which distribution classes would not.
    std::mt19937 rng(7);
    dom::NodeId html = page.doc.create_element("html");
    (void)page.doc.append_child(0, html);
    std::vector<dom::NodeId> open = {html};
    page.elements.push_back(html);
    while (page.elements.size() < 10000) {
      dom::NodeId parent = open[rng() % open.size()];
      dom::NodeId el = page.doc.create_element(kTags[rng() % std::size(kTags)]);
      std::string cls;
      // Draws 0 to 3 classes, possibly the same one twice. Each is followed by a space, so the
      // attribute value ends in one.
      for (unsigned k = rng() % 4; k > 0; --k) cls += std::string(kClasses[rng() % std::size(kClasses)]) + " ";
      if (!cls.empty()) page.doc.set_attribute(el, "class", cls);
      // About one element in 20 gets an id, made from its index in elements, so no two ids are
      // equal.
      if (rng() % 20 == 0) page.doc.set_attribute(el, "id", "id" + std::to_string(page.elements.size()));
      if (rng() % 10 == 0) page.doc.set_attribute(el, "href", "/x");
      (void)page.doc.append_child(parent, el);
      page.elements.push_back(el);
      // Just the first 400 elements, html included, can become parents. The other 9,600 stay
      // leaves, which keeps the tree wide.
      if (open.size() < 400) open.push_back(el);
    }
    return page;
  }();
  return p;
}

