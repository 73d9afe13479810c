#pragma once
// The computed-style map: per element, property name to value text (stored
// by property number, css/property_map.h), plus the chain of
// custom-property scopes it sees. Values stay text; readers interpret them.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/hash.h"
#include "css/property_map.h"
#include "css/stylesheet.h"

namespace css {

inline void set_property(PropertyMap& props, std::string_view name, std::string value) {
  props.insert_or_assign(std::string(name), std::move(value));
}

// The value a custom property gets when it refers to itself.
inline constexpr std::string_view kGuaranteedInvalid{"\0gi\0", 4};

// Custom properties by name (hashed: a framework's root declares hundreds).
using VarMap = std::unordered_map<std::string, std::string, base::FxHash, base::StringEq>;

struct CustomPropertyScope {
  VarMap vars;  // "--" names declared at this level, resolved
  std::shared_ptr<const CustomPropertyScope> parent;
};

using ScopeRef = std::shared_ptr<const CustomPropertyScope>;

// The initial empty scope (id 0), shared by every thread's elements.
ScopeRef empty_scope();

struct ComputedStyle {
  std::vector<std::pair<std::string, std::string>> custom_decls;
  PropertyMap props;
  ScopeRef scope = empty_scope();
  uint32_t scope_id = 0;

  // "--" names search the scope chain outwards; every other name only `props`.
  std::optional<std::string_view> get(std::string_view name) const;
  // A known property by number, without a name lookup.
  std::optional<std::string_view> get(PropertyId id) const {
    const std::string* v = props.value(id);
    return v ? std::optional<std::string_view>(*v) : std::nullopt;
  }
  // A known property's text read as a dimension: parsed on the first read of
  // that text and kept beside it (the text is shared, so once for every
  // element holding it); nothing when the property is unset.
  std::optional<Dimension> dimension(PropertyId id) const { return props.dimension(id); }
  // "display", or "inline" when unset.
  std::string_view display() const;
  // Every property, then every visible custom property once (nearest wins).
  std::vector<std::pair<std::string_view, std::string_view>> iter() const;
};

std::vector<std::pair<std::string_view, std::string_view>> custom_property_entries(const ScopeRef& scope);

std::string default_none();

// Reads owned copies of one style's properties (the animation code's source).
class StylePropertyReader {
 public:
  explicit StylePropertyReader(const ComputedStyle& style) : style_(&style) {}
  std::optional<std::string> operator()(std::string_view name) const {
    auto v = style_->get(name);
    return v ? std::optional<std::string>(std::string(*v)) : std::nullopt;
  }

 private:
  const ComputedStyle* style_;
};
inline StylePropertyReader style_property_reader(const ComputedStyle& style) { return StylePropertyReader(style); }

// One query container around an element, nearest first.
struct ContainerContext {
  std::string name;  // lower-cased container-name words, empty for none
  const ContainerContext* parent = nullptr;
  float width = 0;
  float height = 0;  // NaN for an inline-size container
  float font_size = 16;
};

// Whether a rule's @container conditions hold for an element inside `containers`.
bool container_conditions_hold(const ContainerContext* containers, const std::vector<ContainerCondition>* conditions);

// Names of the properties whose value contains "var(", in map order.
std::vector<std::string> names_with_var_references(const PropertyMap& props);
std::vector<std::string> names_with_var_references(const VarMap& vars);
inline std::vector<std::string> names_with_var(const PropertyMap& props) { return names_with_var_references(props); }
inline std::vector<std::string> names_with_var(const VarMap& vars) { return names_with_var_references(vars); }

}  // namespace css
