// One cached style table per thread (a record of its VmThreadState), so a script asking for many elements'
// styles or rendered texts styles the page once.
#include "dom/page_styles.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "css/style_document.h"
#include "dom/binding_records.h"
#include "js/dom_bindings.h"

namespace js {

namespace {

// The table styled last, and what it was styled from.
struct CachedPageStyles {
  std::weak_ptr<base::ThreadCell<dom::Document>> document;
  uint64_t mutations = ~uint64_t{0};
  std::string author;
  css::StyleTable table;
};

}  // namespace

const css::StyleTable& page_style_table(const dom::SharedDocument& shared, const dom::Document& doc) {
  CachedPageStyles& cached = kept_record<CachedPageStyles>(vm_thread_state().PAGE_STYLES);
  std::string author = author_css();
  if (cached.document.lock() != shared || cached.mutations != dom_mutation_count() || cached.author != author) {
    std::string sheet = author;
    sheet += '\n';
    css::style_text_under(doc, doc.root(), sheet);
    cached.table = css::style_document_unbounded(doc, sheet);
    cached.document = shared;
    cached.mutations = dom_mutation_count();
    cached.author = std::move(author);
  }
  return cached.table;
}

}  // namespace js
