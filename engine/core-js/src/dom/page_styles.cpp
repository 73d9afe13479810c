// One cached style table per thread (a record of its VmThreadState), so a script asking for many elements'
// styles or rendered texts styles the page once, and keeps it across attribute changes no rule can see.
#include "dom/page_styles.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/ascii.h"
#include "css/rule_index.h"
#include "css/style_document.h"
#include "css/style_settings.h"
#include "dom/binding_records.h"
#include "js/dom_bindings.h"

namespace js {

namespace {

// The names the sheets a table was styled from can mention: every run of
// identifier characters in their text, ASCII-lowercased (a superset of the
// attribute names, classes and ids their selectors and attr() name).
struct SheetNames {
  std::unordered_set<std::string> names;
  // An escape can spell any name: every change counts then.
  bool escaped = false;
};

// The table styled last, and what it was styled from.
struct CachedPageStyles {
  std::weak_ptr<base::ThreadCell<dom::Document>> document;
  const void* document_key = nullptr;
  uint64_t mutations = ~uint64_t{0};
  std::string author;
  std::string sheet;  // the author sheets and the style elements' text
  css::StyleTable table;
  std::optional<SheetNames> names;  // made when first asked
  uint64_t stylings = 0;
};

bool is_identifier_byte(unsigned char c) {
  return base::is_ascii_alnum(c) || c == '-' || c == '_' || c >= 0x80;
}

void add_names(std::string_view text, SheetNames& out) {
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '\\') out.escaped = true;
    if (!is_identifier_byte(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    const size_t start = i;
    while (i < text.size() && is_identifier_byte(static_cast<unsigned char>(text[i]))) ++i;
    out.names.insert(base::to_ascii_lower(text.substr(start, i - start)));
  }
}

SheetNames names_of_sheets(const dom::Document& doc, const CachedPageStyles& cached) {
  SheetNames out;
  add_names(cached.sheet, out);
  for (const auto& [host, root] : doc.shadow_roots()) {
    std::string shadow_text;
    css::style_text_under(doc, root, shadow_text);
    add_names(shadow_text, out);
  }
  add_names(css::element_hiding_sheet(), out);
  add_names(css::user_agent_sheet(), out);
  add_names(css::quirks_sheet(), out);
  add_names(css::dark_scheme_sheet(), out);
  return out;
}

bool names_word(const SheetNames& sheets, std::string_view word) {
  for (char c : word)
    if (!is_identifier_byte(static_cast<unsigned char>(c))) return true;  // no plain name spells it
  return sheets.names.contains(base::to_ascii_lower(word));
}

// The class tokens of a class attribute (HTML's ASCII whitespace between them).
std::vector<std::string_view> class_tokens_of(std::string_view list) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < list.size()) {
    if (base::is_ascii_space(static_cast<unsigned char>(list[i]))) {
      ++i;
      continue;
    }
    const size_t start = i;
    while (i < list.size() && !base::is_ascii_space(static_cast<unsigned char>(list[i]))) ++i;
    out.push_back(list.substr(start, i - start));
  }
  return out;
}

// Whether a token of one value is missing from the other and named by the
// sheets (Selectors §6.6: a class selector sees the tokens alone).
bool changed_token_named(const SheetNames& sheets, std::string_view from, std::string_view to) {
  const std::vector<std::string_view> before = class_tokens_of(from), after = class_tokens_of(to);
  auto lost_and_named = [&](const std::vector<std::string_view>& tokens, const std::vector<std::string_view>& other) {
    for (std::string_view t : tokens)
      if (std::find(other.begin(), other.end(), t) == other.end() && names_word(sheets, t)) return true;
    return false;
  };
  return lost_and_named(before, after) || lost_and_named(after, before);
}

// The attributes the cascade reads only through selectors and attr(): the
// page's own data and accessibility attributes and the advisory title.
// Every other attribute may be a presentational hint or a pseudo-class's
// state (HTML §15.3, §4.16.3), so it always restyles.
bool read_only_through_sheets(std::string_view name) {
  return name.starts_with("data-") || name.starts_with("aria-") || name == "title";
}

bool attribute_change_can_restyle(const SheetNames& sheets, std::string_view name, std::optional<std::string_view> from,
                                  std::optional<std::string_view> to) {
  if (sheets.escaped || names_word(sheets, name)) return true;
  if (name == "class") return changed_token_named(sheets, from.value_or(""), to.value_or(""));
  if (name == "id") return (from && names_word(sheets, *from)) || (to && names_word(sheets, *to));
  return !read_only_through_sheets(name);
}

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
    cached.document_key = shared.get();
    cached.mutations = dom_mutation_count();
    cached.author = std::move(author);
    cached.sheet = std::move(sheet);
    cached.names.reset();
    ++cached.stylings;
  }
  return cached.table;
}

uint64_t page_stylings() {
  const std::shared_ptr<void>& slot = vm_thread_state().PAGE_STYLES;
  return slot ? static_cast<const CachedPageStyles*>(slot.get())->stylings : 0;
}

void keep_page_styles_across_attribute_change(const dom::SharedDocument& shared, size_t node, std::string_view name,
                                              const std::optional<std::string>& old_value) {
  const std::shared_ptr<void>& slot = vm_thread_state().PAGE_STYLES;
  if (!slot) return;
  CachedPageStyles& cached = *static_cast<CachedPageStyles*>(slot.get());
  // Only a table that was current until this change can stay so.
  if (cached.document_key != shared.get() || cached.mutations + 1 != dom_mutation_count()) return;
  auto doc = shared->borrow();
  if (!cached.names) cached.names = names_of_sheets(*doc, cached);
  std::optional<std::string_view> from;
  if (old_value) from = *old_value;
  if (attribute_change_can_restyle(*cached.names, name, from, doc->get_attribute(node, name))) return;
  cached.mutations = dom_mutation_count();
}

}  // namespace js
