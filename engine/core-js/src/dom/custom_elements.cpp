// Custom elements (HTML §4.13): define with its name and constructor checks,
// the upgrade of an element, and the reaction queues that the tree and
// attribute bookkeeping fill while the page has definitions: each element
// has its own ordered queue, and an element queue lists the elements with
// reactions waiting (HTML §4.13.6). The queues run when the built-in call
// that filled them returns ([CEReactions]), so a callback sees the change
// that caused it at once; an element's queue is drained in order before the
// next element's, so a reaction a callback queues for its own element runs
// after the ones already waiting there (an upgrade's attribute and connected
// callbacks among them).
#include "dom/custom_elements.h"

#include <algorithm>
#include <deque>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/ascii.h"
#include "dom/binding_records.h"
#include "builtins/dom_hooks.h"
#include "dom/binding_records.h"
#include "dom/node_limits.h"
#include "dom/query_natives.h"
#include "interp/member_access.h"
#include "js/builtins.h"
#include "js/custom_elements.h"
#include "js/dom_bindings.h"
#include "js/thread_lookups.h"
#include "js/vm.h"

namespace js {

namespace {

enum class ReactionKind : uint8_t { Upgrade, Connected, Disconnected, Adopted, AttributeChanged };

struct Reaction {
  ReactionKind kind;
  dom::SharedDocument doc;
  size_t node;
  std::string name;  // the attribute of an AttributeChanged record
  std::optional<std::string> old_value;
  std::optional<std::string> new_value;
  dom::SharedDocument old_doc = nullptr;  // the document an Adopted element left
};

// An element of one document.
using ElementKey = std::pair<const void*, size_t>;

ElementKey key_of(const dom::SharedDocument& doc, size_t node) { return {doc.get(), node}; }

// Past this many queued reactions the queue takes no more: a page that
// changes the tree without end inside its callbacks cannot grow it forever.
constexpr size_t kMaxQueuedReactions = 1'000'000;
// Reaction passes nest when callbacks change the tree; deeper ones leave
// their records for the pass below them.
constexpr int kMaxPassDepth = 32;

struct DefinitionExtras {
  std::vector<std::string> observed;  // observedAttributes read at define
};

struct Registry {
  // The elements with reactions waiting, in the order they were first
  // queued since the pass that will take them began; each element's own
  // reactions in order.
  std::vector<ElementKey> element_queue;
  std::map<ElementKey, std::deque<Reaction>> reactions;
  size_t queued = 0;
  std::unordered_map<std::string, DefinitionExtras> extras;
  std::vector<std::pair<std::string, Value>> waiting;  // whenDefined promises
  size_t definitions = 0;
  int pass_depth = 0;
};

// The thread's registry, found once: the bookkeeping of every change asks it
// whether anything is defined.
thread_local Registry* t_registry = nullptr;

Registry& registry() {
  if (!t_registry) [[unlikely]]
    t_registry = &kept_record<Registry>(vm_thread_state().CUSTOM_ELEMENT_REGISTRY);
  return *t_registry;
}

// HTML §4.13.2 "valid custom element name".
bool is_valid_custom_element_name(std::string_view name) {
  static constexpr std::string_view kReserved[] = {"annotation-xml", "color-profile", "font-face", "font-face-src",
                                                   "font-face-uri", "font-face-format", "font-face-name",
                                                   "missing-glyph"};
  if (name.empty() || name[0] < 'a' || name[0] > 'z') return false;
  if (name.find('-') == std::string_view::npos) return false;
  if (std::find(std::begin(kReserved), std::end(kReserved), name) != std::end(kReserved)) return false;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x80) continue;  // PCENChar takes the non-ASCII ranges
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_')) return false;
  }
  return true;
}

// Reactions are for the nodes of the document the page's scripts see.
bool is_page_document(const dom::SharedDocument& doc) {
  Vm* vm = current_vm();
  if (!vm) return false;
  auto it = vm->globals.find("document");
  return it != vm->globals.end() && it->second.is_heap_kind(HeapKind::Dom) && it->second.dom_document() == doc;
}

bool connected(const dom::Document& d, size_t node) {
  std::optional<size_t> at = node;
  for (size_t steps = 0; at && steps <= kMaxDocumentNodes; ++steps) {
    if (*at == d.root()) return true;
    at = d.parent(*at);
  }
  return false;
}

bool upgraded(size_t node) {
  std::optional<Value> mark = node_expando(node, "__ce_upgraded");
  return mark && mark->to_boolean();
}
// The same for an element of any document (its own store of properties).
bool upgraded(const dom::SharedDocument& doc, size_t node) {
  std::optional<Value> mark = node_expando(doc, node, "__ce_upgraded");
  return mark && mark->to_boolean();
}

// The HTML element's local name when a definition has it.
std::optional<std::string> defined_name_of(const dom::Document& d, size_t node) {
  const dom::ElementData* e = d.contains(node) ? d.node(node).element() : nullptr;
  if (!e || e->ns != dom::kHtmlNamespace) return std::nullopt;
  if (!ce_definition_lookup(e->tag)) return std::nullopt;
  return e->tag;
}

// The shadow-including inclusive descendants of each root, in tree order
// (an explicit stack; shadow trees before the host's children).
std::vector<size_t> shadow_including_order(const dom::Document& d, const std::vector<size_t>& roots) {
  std::vector<size_t> out, stack;
  for (size_t root : roots) {
    stack.push_back(root);
    while (!stack.empty() && out.size() <= kMaxDocumentNodes) {
      const size_t n = stack.back();
      stack.pop_back();
      out.push_back(n);
      const std::vector<size_t>& kids = d.node(n).children;
      for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
      if (d.node(n).is_element())
        if (std::optional<size_t> shadow = d.shadow_root_of(n)) stack.push_back(*shadow);
    }
  }
  return out;
}

void push(Reaction r) {
  Registry& reg = registry();
  if (reg.queued >= kMaxQueuedReactions) return;
  const ElementKey key = key_of(r.doc, r.node);
  // HTML "enqueue an element on the appropriate element queue": the
  // element goes on the current element queue even when an outer pass is
  // draining it, so the built-in call that queued this drains it first.
  reg.element_queue.push_back(key);
  reg.reactions[key].push_back(std::move(r));
  ++reg.queued;
  DOM_REACTIONS_PENDING = true;
}

// The first waiting reaction of the element, taken off its queue.
std::optional<Reaction> take_reaction(const ElementKey& key) {
  Registry& reg = registry();
  auto it = reg.reactions.find(key);
  if (it == reg.reactions.end()) return std::nullopt;
  if (it->second.empty()) {
    reg.reactions.erase(it);
    return std::nullopt;
  }
  Reaction r = std::move(it->second.front());
  it->second.pop_front();
  --reg.queued;
  return r;
}

void drop_all_reactions() {
  Registry& reg = registry();
  reg.element_queue.clear();
  reg.reactions.clear();
  reg.queued = 0;
}

void report(Vm& vm, const Completion& c) {
  if (!c.thrown) return;
  if (vm.step_limit && vm.steps > vm.step_limit) return;
  push_console_line(4, uncaught_summary(c.value));
}

// A callback the element has now (its own or its class's), callable or none.
std::optional<Value> element_callback(Vm& vm, const Value& element, std::string_view name) {
  Completion c = read_member(vm, element, name);
  if (c.thrown || !is_callable(c.value)) return std::nullopt;
  return c.value;
}

bool call_callback(Vm& vm, const Value& element, std::string_view name, std::vector<Value> args = {}) {
  std::optional<Value> callback = element_callback(vm, element, name);
  if (!callback) return false;
  report(vm, call_function(vm, *callback, element, args.data(), args.size()));
  return true;
}

const std::vector<std::string>* observed_of(std::string_view name) {
  auto& extras = registry().extras;
  auto it = extras.find(std::string(name));
  return it == extras.end() ? nullptr : &it->second.observed;
}

bool observes(std::string_view tag, std::string_view attribute) {
  const std::vector<std::string>* list = observed_of(tag);
  return list && std::find(list->begin(), list->end(), attribute) != list->end();
}

std::string tag_of(const dom::SharedDocument& doc, size_t node) {
  auto d = doc->borrow();
  const dom::ElementData* e = d->contains(node) ? d->node(node).element() : nullptr;
  return e ? e->tag : std::string();
}

void run_one(Vm& vm, const Reaction& r) {
  Value element = Value::new_dom_node(r.doc, r.node);
  switch (r.kind) {
    case ReactionKind::Upgrade: {
      if (upgraded(r.node)) return;
      std::optional<Value> ctor = ce_definition_lookup(tag_of(r.doc, r.node));
      if (ctor) upgrade_custom_element(vm, element, *ctor);
      return;
    }
    case ReactionKind::Connected: (void)call_callback(vm, element, "connectedCallback"); return;
    case ReactionKind::Disconnected: (void)call_callback(vm, element, "disconnectedCallback"); return;
    case ReactionKind::Adopted: {
      const size_t old_root = r.old_doc->borrow()->root();
      const size_t new_root = r.doc->borrow()->root();
      (void)call_callback(vm, element, "adoptedCallback",
                          {Value::new_dom_node(r.old_doc, old_root), Value::new_dom_node(r.doc, new_root)});
      return;
    }
    case ReactionKind::AttributeChanged: {
      auto text_or_null = [](const std::optional<std::string>& t) { return t ? Value::from_str(*t) : Value::null(); };
      (void)call_callback(vm, element, "attributeChangedCallback",
                          {Value::from_str(r.name), text_or_null(r.old_value), text_or_null(r.new_value), Value::null()});
      return;
    }
  }
}

}  // namespace

bool node_is_ce_upgraded(size_t node) { return upgraded(node); }

std::optional<Completion> construct_custom_element(Vm& vm, const Value& constructor) {
  Registry& reg = registry();
  if (reg.definitions == 0) return std::nullopt;
  std::optional<std::string> name;
  for (const auto& [defined, extras] : reg.extras) {
    (void)extras;
    std::optional<Value> ctor = ce_definition_lookup(defined);
    if (ctor && strict_equals(*ctor, constructor)) {
      name = defined;
      break;
    }
  }
  if (!name) return std::nullopt;
  auto it = vm.globals.find("document");
  if (it == vm.globals.end() || !it->second.is_heap_kind(HeapKind::Dom)) return std::nullopt;
  const dom::SharedDocument doc = it->second.dom_document();
  size_t node = 0;
  {
    auto d = doc->borrow_mut();
    if (node_limit_reached(*d)) return node_limit_error();
    node = d->create_element(*name);
  }
  // Marked before the constructor runs, so no later pass upgrades it again.
  set_node_expando(doc, node, "__ce_upgraded", Value::boolean(true));
  return Completion::normal(Value::new_dom_node(doc, node));
}

void upgrade_custom_element(Vm& vm, const Value& element, const Value& constructor) {
  if (!element.is_heap_kind(HeapKind::Dom)) return;
  const size_t node = element.dom_node();
  set_node_expando(element.dom_document(), node, "__ce_upgraded", Value::boolean(true));
  Completion made = call_with_new_target(vm, constructor, element, nullptr, 0, constructor);
  if (made.thrown) {
    // HTML "upgrade an element": a failed construction leaves the element
    // failed, its reactions dropped.
    report(vm, made);
    return;
  }
  std::vector<std::pair<std::string, std::string>> attributes;
  bool is_connected = false;
  std::string tag;
  {
    auto d = element.dom_document()->borrow();
    if (!d->contains(node) || !d->node(node).is_element()) return;
    tag = d->node(node).element()->tag;
    is_connected = connected(*d, node);
    for (const dom::Attribute& a : d->node(node).element()->attrs)
      attributes.emplace_back(std::string(dom::Document::attribute_local_name(a)), a.value);
  }
  // HTML "upgrade an element": each attribute, then connectedCallback, as
  // reactions of the element, behind any it has waiting.
  for (auto& [name, value] : attributes)
    if (observes(tag, name))
      push({ReactionKind::AttributeChanged, element.dom_document(), node, name, std::nullopt, std::move(value)});
  if (is_connected) push({ReactionKind::Connected, element.dom_document(), node, std::string(), std::nullopt, std::nullopt});
}

bool run_custom_element_reactions(Vm& vm) {
  Registry& reg = registry();
  if (reg.element_queue.empty() || reg.pass_depth >= kMaxPassDepth) return false;
  ++reg.pass_depth;
  bool ran = false;
  // This pass takes the elements listed so far; elements a callback lists
  // outside a built-in call that runs them join the end.
  std::deque<ElementKey> mine;
  for (size_t rounds = 0; rounds < kMaxQueuedReactions; ++rounds) {
    for (const ElementKey& key : std::exchange(reg.element_queue, {})) mine.push_back(key);
    DOM_REACTIONS_PENDING = false;
    if (mine.empty()) break;
    const ElementKey key = mine.front();
    mine.pop_front();
    bool out_of_steps = false;
    for (size_t taken = 0; taken < kMaxQueuedReactions; ++taken) {
      std::optional<Reaction> r = take_reaction(key);
      if (!r) break;
      run_one(vm, *r);
      ran = true;
      // What that reaction queued belongs to this pass: the built-in calls
      // of the next callbacks leave it waiting unless they queue for the
      // element themselves.
      for (const ElementKey& queued : std::exchange(reg.element_queue, {})) mine.push_back(queued);
      DOM_REACTIONS_PENDING = false;
      if (vm.step_limit && vm.steps > vm.step_limit) {
        out_of_steps = true;
        break;
      }
    }
    if (out_of_steps) {
      // Out of steps: what is left is dropped, as a page that ran out is done.
      drop_all_reactions();
      mine.clear();
      break;
    }
  }
  // A deeper pass leaves what it could not take to the pass below it.
  for (const ElementKey& key : mine) reg.element_queue.push_back(key);
  DOM_REACTIONS_PENDING = !reg.element_queue.empty() && reg.pass_depth == 1;
  --reg.pass_depth;
  return ran;
}

void queue_attribute_reaction(const dom::SharedDocument& doc, size_t node, std::string_view name,
                              std::optional<std::string>& old_value) {
  if (registry().definitions == 0 || !upgraded(node) || !is_page_document(doc)) return;
  if (!observes(tag_of(doc, node), name)) return;
  std::optional<std::string> now;
  {
    auto d = doc->borrow();
    if (d->contains(node))
      if (std::optional<std::string_view> v = d->get_attribute(node, name)) now = std::string(*v);
  }
  push({ReactionKind::AttributeChanged, doc, node, std::string(name), std::move(old_value), std::move(now)});
}

// HTML: an upgraded element hears its connection and disconnection in any
// document; only the page's document has the definitions that upgrade.
void queue_insertion_reactions(const dom::SharedDocument& doc, size_t parent, const std::vector<Value>& added) {
  if (registry().definitions == 0 || added.empty()) return;
  const bool page = is_page_document(doc);
  std::vector<std::pair<ReactionKind, size_t>> found;
  {
    auto d = doc->borrow();
    if (!d->contains(parent) || !connected(*d, parent)) return;
    std::vector<size_t> roots;
    for (const Value& v : added)
      if (v.is_heap_kind(HeapKind::Dom) && d->contains(v.dom_node())) roots.push_back(v.dom_node());
    for (size_t n : shadow_including_order(*d, roots)) {
      if (!d->node(n).is_element()) continue;
      if (upgraded(doc, n)) found.emplace_back(ReactionKind::Connected, n);
      else if (page && defined_name_of(*d, n)) found.emplace_back(ReactionKind::Upgrade, n);
    }
  }
  for (const auto& [kind, n] : found) push({kind, doc, n, std::string(), std::nullopt, std::nullopt});
}

void queue_removal_reactions(const dom::SharedDocument& doc, size_t old_parent, const std::vector<Value>& removed) {
  if (registry().definitions == 0 || removed.empty()) return;
  std::vector<size_t> found;
  {
    auto d = doc->borrow();
    if (!d->contains(old_parent) || !connected(*d, old_parent)) return;
    std::vector<size_t> roots;
    for (const Value& v : removed)
      if (v.is_heap_kind(HeapKind::Dom) && d->contains(v.dom_node()) && !connected(*d, v.dom_node()))
        roots.push_back(v.dom_node());
    for (size_t n : shadow_including_order(*d, roots))
      if (d->node(n).is_element() && upgraded(doc, n)) found.push_back(n);
  }
  for (size_t n : found) push({ReactionKind::Disconnected, doc, n, std::string(), std::nullopt, std::nullopt});
}

void queue_adoption_reactions(const dom::SharedDocument& from, const dom::SharedDocument& to,
                              const std::vector<std::pair<size_t, size_t>>& moved) {
  if (registry().definitions == 0) return;
  for (const auto& [old_node, node] : moved) {
    (void)old_node;
    if (!upgraded(to, node)) continue;
    Reaction r{ReactionKind::Adopted, to, node, std::string(), std::nullopt, std::nullopt};
    r.old_doc = from;
    push(std::move(r));
  }
}

void upgrade_created_element(Vm& vm, const dom::SharedDocument& doc, size_t node) {
  if (registry().definitions == 0) return;
  std::optional<std::string> name;
  {
    auto d = doc->borrow();
    name = defined_name_of(*d, node);
  }
  if (!name) return;
  if (std::optional<Value> ctor = ce_definition_lookup(*name))
    upgrade_custom_element(vm, Value::new_dom_node(doc, node), *ctor);
}

Completion define_element_arm(Vm& vm, const Value* args, size_t argc) {
  const std::string name = argc ? args[0].to_string() : std::string("undefined");
  const Value& ctor = arg_at(args, argc, 1);
  // HTML §4.13.4 define(): the checks in their order.
  if (!is_constructor(ctor) || !ctor.is_function())
    return throw_error("TypeError: customElements.define: the constructor is not a constructor");
  if (!is_valid_custom_element_name(name))
    return Completion::thrown_value(new_dom_exception("SyntaxError", "'" + name + "' is not a valid custom element name"));
  Registry& reg = registry();
  if (ce_definition_lookup(name))
    return Completion::thrown_value(new_dom_exception("NotSupportedError", "'" + name + "' is already defined"));
  for (const auto& [defined, extras] : reg.extras) {
    (void)extras;
    std::optional<Value> other = ce_definition_lookup(defined);
    if (other && strict_equals(*other, ctor))
      return Completion::thrown_value(
          new_dom_exception("NotSupportedError", "the constructor is already used by '" + defined + "'"));
  }
  DefinitionExtras extras;
  Completion observed = read_member(vm, ctor, "observedAttributes");
  if (observed.thrown) return observed;
  if (!observed.value.is_undefined()) {
    std::vector<Value> items;
    if (observed.value.is_array()) {
      items = observed.value.array_data()->items;
    } else if (Completion c = create_list_from_array_like(vm, observed.value, items); c.thrown) {
      return c;
    }
    for (const Value& item : items) extras.observed.push_back(item.to_string());
  }
  ce_definition_store(name, ctor);
  reg.extras.insert_or_assign(name, std::move(extras));
  ++reg.definitions;
  DOM_ELEMENTS_DEFINED = true;
  // HTML define() step 17: the connected elements of that name, in
  // shadow-including tree order, are upgraded.
  auto it = vm.globals.find("document");
  if (it != vm.globals.end() && it->second.is_heap_kind(HeapKind::Dom)) {
    const dom::SharedDocument doc = it->second.dom_document();
    std::vector<size_t> candidates;
    {
      auto d = doc->borrow();
      for (size_t n : shadow_including_order(*d, {d->root()})) {
        const dom::ElementData* e = d->node(n).element();
        if (e && e->ns == dom::kHtmlNamespace && e->tag == name && !upgraded(n)) candidates.push_back(n);
      }
    }
    for (size_t n : candidates) push({ReactionKind::Upgrade, doc, n, std::string(), std::nullopt, std::nullopt});
  }
  // whenDefined promises of the name settle now.
  std::vector<Value> settled;
  std::erase_if(reg.waiting, [&](std::pair<std::string, Value>& w) {
    if (w.first != name) return false;
    settled.push_back(std::move(w.second));
    return true;
  });
  for (const Value& promise : settled) resolve_promise(promise, ctor);
  return Completion::normal(Value());
}

Completion custom_element_when_defined(const Value&, const Value* args, size_t argc) {
  const std::string name = argc ? args[0].to_string() : std::string("undefined");
  if (!is_valid_custom_element_name(name)) {
    return Completion::normal(new_promise(2, new_dom_exception("SyntaxError", "'" + name + "' is not a valid custom element name")));
  }
  if (std::optional<Value> ctor = ce_definition_lookup(name)) return Completion::normal(new_promise(1, *ctor));
  Value promise = new_promise(0, Value());
  registry().waiting.emplace_back(name, promise);
  return Completion::normal(promise);
}

// HTML §4.13.4 upgrade(root): the defined elements among root's
// shadow-including inclusive descendants, in tree order, are upgraded when
// the call returns, connected or not.
Completion custom_element_upgrade(const Value&, const Value* args, size_t argc) {
  const Value root = argc ? args[0] : Value();
  if (!is_node_wrapper(root)) return throw_error("TypeError: upgrade: the argument is not a Node");
  const dom::SharedDocument& doc = root.dom_document();
  if (!is_page_document(doc)) return Completion::normal(Value());
  std::vector<size_t> candidates;
  {
    auto d = doc->borrow();
    for (size_t n : shadow_including_order(*d, {root.dom_node()}))
      if (defined_name_of(*d, n) && !upgraded(n)) candidates.push_back(n);
  }
  for (size_t n : candidates) push({ReactionKind::Upgrade, doc, n, std::string(), std::nullopt, std::nullopt});
  return Completion::normal(Value());
}

void reset_custom_element_reactions() {
  Registry& reg = registry();
  std::map<ElementKey, std::deque<Reaction>> reactions = std::exchange(reg.reactions, {});
  reg.element_queue.clear();
  reg.queued = 0;
  auto waiting = std::exchange(reg.waiting, {});
  reg.extras.clear();
  reg.definitions = 0;
  DOM_REACTIONS_PENDING = false;
  DOM_ELEMENTS_DEFINED = false;
}

}  // namespace js
