// libFuzzer target: the input's first byte chooses where the rest goes as
// markup: insertAdjacentHTML at one of the four positions on an element in
// the middle of a page, or document.write. Whatever the markup, the
// insertion either succeeds or refuses with its error, the page document
// keeps a sound tree (every child's parent link names the parent that lists
// it) and serialises, and no input crashes the parse, the copy or the walk.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/thread.h"
#include "dom/shared_document.h"
#include "html/parser.h"
#include "js/dom_bindings.h"

namespace {

constexpr std::string_view kPositions[] = {"beforebegin", "afterbegin", "beforeend", "afterend"};

// The node the markup goes beside: the page's span.
size_t target_of(const dom::Document& doc) {
  std::vector<size_t> all;
  doc.descendants(doc.root(), all);
  for (size_t n : all)
    if (doc.node(n).is_element() && doc.node(n).element()->tag == "span") return n;
  return doc.root();
}

bool links_agree(const dom::Document& doc) {
  std::vector<size_t> all;
  doc.descendants(doc.root(), all);
  for (size_t n : all)
    for (size_t kid : doc.node(n).children)
      if (doc.node(kid).parent != n) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view markup(reinterpret_cast<const char*>(data) + 1, size - 1);
  const uint8_t choice = data[0] % 5;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    dom::SharedDocument doc =
        dom::make_shared_document(html::parse_document("<!DOCTYPE html><body><div><p>a<span>b</span>c</p></div>"));
    size_t target = 0;
    {
      auto d = doc->borrow();
      target = target_of(*d);
    }
    if (choice < 4) (void)js::insert_adjacent_html(doc, target, kPositions[choice], markup);
    else (void)js::write_markup(doc, markup);
    {
      auto d = doc->borrow();
      if (!links_agree(*d)) __builtin_trap();
      (void)js::serialize_html(*d, d->root());
    }
    js::reset_page_bindings();
  });
  return 0;
}
