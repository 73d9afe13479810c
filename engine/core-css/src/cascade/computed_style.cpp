// The computed-style map and its custom-property scope chain.
#include "css/computed_style.h"

#include "css/container_query.h"
#include "lib/text_scan.h"

namespace css {

ScopeRef empty_scope() {
  static const ScopeRef empty = std::make_shared<const CustomPropertyScope>();
  return empty;
}

std::optional<std::string_view> ComputedStyle::get(std::string_view name) const {
  if (name.size() >= 2 && name.starts_with("--")) {
    for (const CustomPropertyScope* s = scope.get(); s != nullptr; s = s->parent.get())
      if (auto it = s->vars.find(name); it != s->vars.end()) return std::string_view(it->second);
    return std::nullopt;
  }
  if (auto it = props.find(name); it != props.end()) return std::string_view(it->second);
  return std::nullopt;
}

std::string_view ComputedStyle::display() const { return get("display").value_or("inline"); }

std::vector<std::pair<std::string_view, std::string_view>> custom_property_entries(const ScopeRef& scope) {
  std::vector<std::pair<std::string_view, std::string_view>> out;
  for (const CustomPropertyScope* s = scope.get(); s != nullptr; s = s->parent.get()) {
    for (const auto& [name, value] : s->vars) {
      bool seen = false;
      for (const auto& kept : out)
        if (kept.first == name) {
          seen = true;
          break;
        }
      if (!seen) out.emplace_back(name, value);
    }
  }
  return out;
}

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
  bool none = conditions == nullptr || conditions->empty();
  if (containers == nullptr) return none;
  if (none) return true;
  for (const ContainerCondition& condition : *conditions) {
    const ContainerContext* link = containers;
    if (condition.name) {
      while (link != nullptr && !for_each_word(link->name, [&](std::string_view w) { return w == *condition.name; })) link = link->parent;
      if (link == nullptr) return false;
    }
    if (!eval_container_condition(condition.query, link->width, link->height, link->font_size)) return false;
  }
  return true;
}

std::vector<std::string> names_with_var_references(const PropertyMap& props) {
  std::vector<std::string> out;
  for (const auto& [name, value] : props)
    if (value.find("var(") != std::string::npos) out.push_back(name);
  return out;
}

}  // namespace css
