#pragma once
// A node id or none in eight bytes: std::optional<NodeId> spends sixteen on
// its flag, and a box record carries one for every box of a page. No node
// or pseudo-element style key comes near the top of the range, which stands
// for "none". It reads like std::optional.
#include <cstdint>
#include <optional>

namespace layout {

using NodeId = std::uint64_t;

class OptionalNodeId {
 public:
  constexpr OptionalNodeId() = default;
  constexpr OptionalNodeId(std::nullopt_t) {}  // NOLINT(google-explicit-constructor): reads like std::optional
  constexpr OptionalNodeId(NodeId id) : id_(id) {}  // NOLINT(google-explicit-constructor)
  constexpr OptionalNodeId(const std::optional<NodeId>& id)  // NOLINT(google-explicit-constructor)
      : id_(id ? *id : kNone) {}

  constexpr bool has_value() const { return id_ != kNone; }
  constexpr explicit operator bool() const { return id_ != kNone; }
  constexpr NodeId operator*() const { return id_; }
  constexpr NodeId value() const {
    if (id_ == kNone) throw std::bad_optional_access();
    return id_;
  }
  constexpr NodeId value_or(NodeId fallback) const { return id_ != kNone ? id_ : fallback; }
  constexpr void reset() { id_ = kNone; }
  constexpr NodeId& emplace(NodeId id) { return id_ = id; }
  constexpr std::optional<NodeId> as_optional() const {
    return id_ != kNone ? std::optional<NodeId>(id_) : std::nullopt;
  }
  constexpr operator std::optional<NodeId>() const { return as_optional(); }  // NOLINT(google-explicit-constructor)

  friend constexpr bool operator==(OptionalNodeId a, OptionalNodeId b) { return a.id_ == b.id_; }
  friend constexpr bool operator==(OptionalNodeId a, const std::optional<NodeId>& b) { return a == OptionalNodeId(b); }
  friend constexpr bool operator==(OptionalNodeId a, std::nullopt_t) { return !a.has_value(); }
  // A present id equal to `b`, as std::optional compares with a value.
  friend constexpr bool operator==(OptionalNodeId a, NodeId b) { return a.has_value() && a.id_ == b; }

 private:
  static constexpr NodeId kNone = ~NodeId{0};
  NodeId id_ = kNone;
};

}  // namespace layout
