// Links under a point and on every box. Navigation never takes the href as
// written: it is parsed against the document's base URL (HTML §4.6.4,
// "following hyperlinks") and only http and https are followed.
#include "layout/links.h"

#include <cmath>
#include <unordered_map>

#include "block/node_origin.h"
#include "layout/box_walk.h"
#include "layout/hit_test.h"

namespace layout {

namespace {

bool is_link_anchor(const dom::Document& doc, NodeId node) {
  return doc.tag(node) == "a" && doc.has_attribute(node, "href");
}

NodeId link_walk_start(NodeId node) { return pseudo_element_origin(node).value_or(node); }

// link_anchor_of over many nodes, each ancestor chain walked once.
class AnchorMemo {
 public:
  explicit AnchorMemo(const dom::Document& doc) : doc_(doc) {}

  std::optional<NodeId> anchor_of(NodeId node) {
    node = link_walk_start(node);
    path_.clear();
    std::optional<NodeId> found;
    std::optional<NodeId> at = node;
    while (at) {
      if (auto it = memo_.find(*at); it != memo_.end()) {
        found = it->second;
        break;
      }
      if (is_link_anchor(doc_, *at)) {
        found = *at;
        memo_.emplace(*at, found);
        break;
      }
      path_.push_back(*at);
      at = doc_.parent(*at);
    }
    for (NodeId n : path_) memo_.emplace(n, found);
    return found;
  }

 private:
  const dom::Document& doc_;
  std::unordered_map<NodeId, std::optional<NodeId>> memo_;
  std::vector<NodeId> path_;
};

bool link_box_counts(const Rect& r) {
  return r.width > 0.5f && r.height > 0.5f && std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) &&
         std::isfinite(r.height);
}

}  // namespace

std::optional<NodeId> link_anchor_of(const dom::Document& doc, NodeId node) {
  for (std::optional<NodeId> at = link_walk_start(node); at; at = doc.parent(*at))
    if (is_link_anchor(doc, *at)) return at;
  return std::nullopt;
}

std::optional<std::string> element_href_at(const LayoutBox& root, const dom::Document& doc, float x, float y) {
  auto hit = hit_test(root, x, y);
  if (!hit) return std::nullopt;
  auto anchor = link_anchor_of(doc, *hit);
  if (!anchor) return std::nullopt;
  return std::string(*doc.get_attribute(*anchor, "href"));
}

std::vector<LinkRecord> collect_links(const LayoutBox& root, const dom::Document& doc) {
  std::vector<LinkRecord> out;
  AnchorMemo anchors(doc);
  for_each_box(root, [&](const LayoutBox& b) {
    if (!b.node || !link_box_counts(b.border_box())) return;
    if (auto anchor = anchors.anchor_of(*b.node))
      out.push_back(LinkRecord{b.border_box(), std::string(*doc.get_attribute(*anchor, "href"))});
  });
  return out;
}

url::Url document_base_url(const dom::Document& doc, const url::Url& document_url) {
  // The first "base" element with an href in tree order; template contents
  // are not in the tree.
  std::vector<dom::NodeId> stack{doc.root()};
  while (!stack.empty()) {
    dom::NodeId id = stack.back();
    stack.pop_back();
    const dom::Node& n = doc.node(id);
    if (n.kind() == dom::NodeKind::Fragment) continue;
    if (n.is_element() && doc.tag(id) == "base") {
      if (auto href = doc.get_attribute(id, "href")) {
        auto parsed = url::parse(*href, &document_url);
        return parsed ? *parsed : document_url;
      }
    }
    stack.insert(stack.end(), n.children.rbegin(), n.children.rend());
  }
  return document_url;
}

std::optional<url::Url> resolve_link_url(std::string_view href, const url::Url& base) {
  auto parsed = url::parse(href, &base);
  if (!parsed || (parsed->scheme != "http" && parsed->scheme != "https")) return std::nullopt;
  return parsed;
}

std::optional<url::Url> resolved_link_at(const LayoutBox& root, const dom::Document& doc, const url::Url& document_url,
                                         float x, float y) {
  auto href = element_href_at(root, doc, x, y);
  if (!href) return std::nullopt;
  return resolve_link_url(*href, document_base_url(doc, document_url));
}

std::vector<ResolvedLink> collect_resolved_links(const LayoutBox& root, const dom::Document& doc,
                                                 const url::Url& document_url) {
  const url::Url base = document_base_url(doc, document_url);
  std::vector<ResolvedLink> out;
  std::unordered_map<std::string, std::optional<std::string>> resolved;
  for (LinkRecord& link : collect_links(root, doc)) {
    auto it = resolved.find(link.href);
    if (it == resolved.end()) {
      auto u = resolve_link_url(link.href, base);
      it = resolved.emplace(link.href, u ? std::optional<std::string>(u->serialize()) : std::nullopt).first;
    }
    out.push_back(ResolvedLink{link.rect, std::move(link.href), it->second});
  }
  return out;
}

}  // namespace layout
