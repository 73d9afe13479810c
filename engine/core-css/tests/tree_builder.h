/*
 * Wraps a dom::Document so that one call creates an element, text or comment node and attaches it
 * to its parent; the returned id serves as the parent for the next call, which lets a test grow
 * its tree downwards.
 */
#pragma once
// A small document builder for the selector and style tests.
#include <initializer_list>
#include <string_view>
#include <utility>

#include "dom/document.h"

namespace css_test {

struct TreeBuilder {
  dom::Document doc;

  dom::NodeId add(dom::NodeId parent, std::string_view tag,
                  std::initializer_list<std::pair<std::string_view, std::string_view>> attrs = {}) {
    dom::NodeId id = doc.create_element(tag);
    // Attributes are set in list order, before the element is attached.
    for (auto [name, value] : attrs) doc.set_attribute(id, name, value);
    (void)doc.append_child(parent, id);
    return id;
  }
  dom::NodeId text(dom::NodeId parent, std::string_view t) {
    dom::NodeId id = doc.create_text(t);
    (void)doc.append_child(parent, id);
    return id;
  }
  dom::NodeId comment(dom::NodeId parent, std::string_view t) {
    dom::NodeId id = doc.create_comment(t);
    (void)doc.append_child(parent, id);
    return id;
  }
};

}  // namespace css_test
