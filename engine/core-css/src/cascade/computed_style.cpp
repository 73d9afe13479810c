// The computed-style map and its custom-property scope chain.
#include "css/computed_style.h"

#include <unordered_set>

#include "css/container_query.h"
#include "lib/text_scan.h"

namespace css {

// One shared empty scope serves all callers, so having no custom properties costs no allocation
// and the result is not null.
ScopeRef empty_scope() {
  static const ScopeRef empty = std::make_shared<const CustomPropertyScope>();
  return empty;
}

// Names starting with "--" are looked up from the nearest scope outwards and the first hit wins;
// they never fall back to props. Other names are read from props alone.
std::optional<std::string_view> ComputedStyle::get(std::string_view name) const {
  if (name.size() >= 2 && name.starts_with("--")) {
    for (const CustomPropertyScope* s = scope.get(); s != nullptr; s = s->parent.get())
      if (auto it = s->vars.find(name); it != s->vars.end()) return std::string_view(it->second);
    return std::nullopt;
  }
  if (const std::string* v = props.value(name)) return std::string_view(*v);
  return std::nullopt;
}

std::string_view ComputedStyle::display() const { return get(PropertyId::kDisplay).value_or("inline"); }

// Lists the visible custom properties, nearest scope first. The views point into the scopes' maps,
// so the chain must stay alive while the list is used.
std::vector<std::pair<std::string_view, std::string_view>> custom_property_entries(const ScopeRef& scope) {
  std::vector<std::pair<std::string_view, std::string_view>> out;
  // A name seen nearer hides the same name further out; a framework's root
  // scope holds hundreds of names, so the seen names are hashed.
  std::unordered_set<std::string_view, base::FxHash> seen;
  for (const CustomPropertyScope* s = scope.get(); s != nullptr; s = s->parent.get()) {
    for (const auto& [name, value] : s->vars)
      if (seen.insert(name).second) out.emplace_back(name, value);
  }
  return out;
}

// Ordinary properties come first, then the custom ones, each visible name once.
std::vector<std::pair<std::string_view, std::string_view>> ComputedStyle::iter() const {
  std::vector<std::pair<std::string_view, std::string_view>> out;
  out.reserve(props.size());
  for (const auto& [name, value] : props) out.emplace_back(name, value);
  for (const auto& entry : custom_property_entries(scope)) out.push_back(entry);
  return out;
}

std::string default_none() { return "none"; }

bool container_conditions_hold(const ContainerContext* containers,
                               const std::vector<ContainerCondition>* conditions) {
  // An empty or null condition list holds even without a container; with conditions but no
  // container the answer is false.
  bool none = conditions == nullptr || conditions->empty();
  if (containers == nullptr) return none;
  if (none) return true;
  for (const ContainerCondition& condition : *conditions) {
    // Each condition starts again at the innermost container, so two conditions may be answered by
    // different ones. A named condition climbs until a container has that word among its names:
    // "main" accepts one named "card main".
    const ContainerContext* link = containers;
    if (condition.name) {
      while (link != nullptr && !for_each_word(link->name, [&](std::string_view w) { return w == *condition.name; })) link = link->parent;
      if (link == nullptr) return false;
    }
    if (!eval_container_condition(condition.query, link->width, link->height, link->font_size)) return false;
  }
  return true;
}

// Copies the names, so the caller may change the map while going through the list.
std::vector<std::string> names_with_var_references(const PropertyMap& props) {
  std::vector<std::string> out;
  for (const auto& [name, value] : props)
    if (value.find("var(") != std::string::npos) out.emplace_back(name);
  return out;
}

std::vector<std::string> names_with_var_references(const VarMap& vars) {
  std::vector<std::string> out;
  for (const auto& [name, value] : vars)
    if (value.find("var(") != std::string::npos) out.push_back(name);
  return out;
}

}  // namespace css
