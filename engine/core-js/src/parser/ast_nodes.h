#pragma once
// Calls on the node type of a handle's kind, for the tree's copy, comparison,
// release and walks.
#include <type_traits>
#include <utility>
#include <variant>

#include "js/ast.h"

namespace js {

template <class Nodes, class F, size_t... I>
void on_node_index(uint8_t kind, F& f, std::index_sequence<I...>) {
  (void)((kind == I ? (f(std::type_identity<std::variant_alternative_t<I, Nodes>>{}), true) : false) || ...);
}

// Calls `f(std::type_identity<T>{})` for the node type T numbered `kind` in
// Handle's node list; nothing for an absent handle.
template <class Handle, class F>
void on_node_type(uint8_t kind, F&& f) {
  using Nodes = typename Handle::Node;
  on_node_index<Nodes>(kind, f, std::make_index_sequence<std::variant_size_v<Nodes>>{});
}

// Calls `f(node)` with the handle's node (const as the handle is).
template <class H, class F>
void visit_node(H& h, F&& f) {
  using Handle = std::remove_const_t<H>;
  on_node_type<Handle>(h.raw_kind(), [&](auto t) {
    using T = typename decltype(t)::type;
    f(h.template as<T>());
  });
}

}  // namespace js
