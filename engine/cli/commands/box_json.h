/*
 * Writes the JSON fields that identify a layout box, and float values as JSON numbers. A BoxNamer
 * numbers the document's elements once, then maps each box's node key back to an element and, for
 * generated boxes, a pseudo-element name.
 */
#pragma once
// How the box tools name a box: its element's pre-order index (as `select`
// prints it), its tag or pseudo-element, and its kind; and numbers in JSON.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "base/float_text.h"
#include "base/json.h"
#include "css/rule_index.h"
#include "dom/document.h"
#include "layout/layout_box.h"
#include "page_elements.h"

namespace cli {

// Keeps a reference to the document, which must outlive it. The index is filled in the
// constructor, so elements added later have no number and print as null.
class BoxNamer {
 public:
  explicit BoxNamer(const dom::Document& doc) : doc_(doc) {
    std::vector<dom::NodeId> elements = page_elements(doc);
    for (size_t i = 0; i < elements.size(); ++i) index_[elements[i]] = i;
  }

  // Appends "\"node\":N,\"tag\":T,\"kind\":K".
  void append_identity(std::string& out, const layout::LayoutBox& box) const {
    std::optional<uint64_t> element;
    const char* pseudo = nullptr;
    if (box.node) {
      uint64_t key = *box.node;
      // Keys below the first offset are plain node ids; a pseudo-element's key is its element's id
      // plus the offset of its kind.
      if (key < css::kPseudoKeyOffset[0]) {
        if (doc_.node(key).is_element()) element = key;
      } else {
        // A key of a later kind is also above the earlier offsets, so the last kind is tried
        // first. With offsets of 100 and 200, say, key 203 must read as node 3 of the second kind,
        // not node 103 of the first.
        for (int kind = css::kPseudoElementKinds - 1; kind >= 0; --kind) {
          if (key >= css::kPseudoKeyOffset[kind] && doc_.node(key - css::kPseudoKeyOffset[kind]).is_element()) {
            element = key - css::kPseudoKeyOffset[kind];
            pseudo = kPseudoTags[kind];
            break;
          }
        }
      }
    }
    out += "\"node\":";
    auto it = element ? index_.find(*element) : index_.end();
    // Text boxes print null here even when their key leads to an element.
    out += it != index_.end() && !box.text ? std::to_string(it->second) : "null";
    out += ",\"tag\":";
    if (pseudo) {
      base::append_json_string(out, pseudo);
    } else if (box.tag && (element || *box.tag == "#document")) {
      base::append_json_string(out, *box.tag);
    } else {
      out += "null";
    }
    out += ",\"kind\":\"";
    out += layout::box_kind_lower_name(box.kind);
    out += '"';
  }

 private:
  // Indexed by the same kind number as kPseudoKeyOffset, so the two orders must agree.
  static constexpr const char* kPseudoTags[css::kPseudoElementKinds] = {"::before", "::after", "::placeholder",
                                                                        "::marker", "::first-letter"};
  const dom::Document& doc_;
  std::unordered_map<uint64_t, size_t> index_;
};

// Shortest round-trip text; -0 as 0; NaN and infinities as null.
inline void append_json_number(std::string& out, float v) {
  out += std::isfinite(v) ? base::format_f32(v) : std::string("null");
}

}  // namespace cli
