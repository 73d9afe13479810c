// Custom properties (CSS Variables 1 §2): an element's declarations folded
// into a new scope over the one it inherited; elements without any share
// their parent's scope.
#include "base/thread_cell.h"
#include "css/cascade.h"

namespace css {

namespace {

thread_local uint32_t last_scope_id = 0;

}  // namespace

void resolve_custom_properties(ComputedStyle& style, const std::vector<const Declaration*>& rule_custom,
                               const ComputedStyle& parent) {
  style.scope = parent.scope;
  style.scope_id = parent.scope_id;
  if (rule_custom.empty() && style.custom_decls.empty()) return;
  auto scope = std::make_shared<CustomPropertyScope>();
  for (const Declaration* d : rule_custom) scope->vars.insert_or_assign(d->property, d->value);
  for (auto& [name, value] : style.custom_decls) scope->vars.insert_or_assign(std::move(name), std::move(value));
  style.custom_decls.clear();
  scope->parent = parent.scope;
  style.scope = std::move(scope);
  style.scope_id = ++last_scope_id;
}

}  // namespace css
