// Attribute natives (getAttribute and the rest), the tree searches by tag
// and class name, insertBefore and contains, sibling links, character data,
// the node factories and the event members of node wrappers.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "dom/element_natives.h"
#include "dom/element_queries.h"
#include "dom/html_collection.h"
#include "dom/listener_registry.h"
#include "dom/media_natives.h"
#include "dom/mutation_bookkeeping.h"
#include "dom/node_limits.h"
#include "dom/reflected_attributes.h"
#include "builtins/argument_conversions.h"
#include "dom/node_members.h"
#include "dom/qualified_names.h"
#include "dom/query_natives.h"
#include "dom/text_walk.h"
#include "js/builtins.h"
#include "js/document_state.h"
#include "js/dom_bindings.h"
#include "js/event_objects.h"
#include "js/object.h"
#include "url/url.h"

namespace js {

namespace {

// A missing argument and an explicit undefined both become the text "undefined", as Web IDL
// converts strings: getAttribute() looks for an attribute of that name.
std::string name_argument(const Value* args, size_t argc) {
  return argc ? args[0].to_string() : std::string("undefined");
}

// HTML elements of an HTML document match attribute names ASCII
// case-insensitively (DOM Standard "get an attribute by name").
std::string attribute_name(const dom::Document& doc, size_t node, std::string name) {
  // A node that is no element has no element data and keeps the name as given, as do elements of
  // other namespaces: "viewBox" stays so on an SVG element but becomes "viewbox" on an HTML one.
  const dom::ElementData* e = doc.node(node).element();
  if (e && e->ns == dom::kHtmlNamespace) return base::to_ascii_lower(name);
  return name;
}

// DOM "get an attribute by name": the key of the first attribute whose
// qualified name is `name` ("xlink:href" is keyed "xlink href", an
// unprefixed namespaced one " name").
std::string spaced_attribute_key(std::string_view name) {
  // Only the first colon is replaced, so "a:b:c" becomes "a b:c", while "href" becomes " href". An
  // XML name holds no space, so a spaced key cannot equal a name that is_xml_name accepts.
  std::string spaced(name);
  if (const size_t colon = name.find(':'); colon != std::string::npos) spaced[colon] = ' ';
  else spaced.insert(spaced.begin(), ' ');
  return spaced;
}

// The plain key is tried before the spaced one, so it wins where both exist. Callers pass the name
// through attribute_name first and then use the returned key, not the name, for each exact read or
// removal.
std::optional<std::string> attribute_key(const dom::Document& doc, size_t node, const std::string& name) {
  if (doc.get_attribute_exact(node, name)) return name;
  std::string spaced = spaced_attribute_key(name);
  if (doc.get_attribute_exact(node, spaced)) return spaced;
  return std::nullopt;
}

// The text of an argument: a well-formed string as it stands, anything else
// through its conversion into `out`.
std::optional<Completion> argument_text(const Value& v, std::string& out, std::string_view& text) {
  // On this path nothing is copied: text views the string held by v. On the other it views out.
  // The caller must therefore keep both v and out alive for as long as it uses text. When a
  // conversion throws, text is left as it was.
  if (v.is_str() && v.str_data()->well_formed()) {
    text = v.str();
    return std::nullopt;
  }
  if (std::optional<Completion> thrown = text_of_arg(v, out)) return thrown;
  text = out;
  return std::nullopt;
}

Completion get_attribute_native(const Value& self, const Value* args, size_t argc) {
  if (!is_element_wrapper(self)) return Completion::normal(Value::null());
  auto d = self.dom_document()->borrow();
  std::optional<std::string> key = attribute_key(*d, self.dom_node(), attribute_name(*d, self.dom_node(), name_argument(args, argc)));
  // An absent attribute answers null, which script can tell apart from the empty string of one
  // that is present but empty.
  if (!key) return Completion::normal(Value::null());
  // The style attribute is settled before its text is read on the next line; the order matters, as
  // the value is copied out right there.
  if (*key == "style") d->settle_style_attribute(self.dom_node());
  return Completion::normal(Value::from_str(*d->get_attribute_exact(self.dom_node(), *key)));
}

Completion has_attribute_native(const Value& self, const Value* args, size_t argc) {
  if (!is_element_wrapper(self)) return Completion::normal(Value::boolean(false));
  auto d = self.dom_document()->borrow();
  return Completion::normal(Value::boolean(
      attribute_key(*d, self.dom_node(), attribute_name(*d, self.dom_node(), name_argument(args, argc))).has_value()));
}

// Makes an owned copy of a value that views the document's storage. Callers need it because they
// remove or overwrite the attribute next, yet still pass the old text on afterwards.
std::optional<std::string> optional_text(std::optional<std::string_view> v) {
  return v ? std::optional<std::string>(std::string(*v)) : std::nullopt;
}

Completion invalid_name_error() {
  return Completion::thrown_value(new_dom_exception("InvalidCharacterError", "the name is not a valid XML name"));
}

Completion set_attribute_native(const Value& self, const Value* args, size_t argc) {
  if (!is_element_wrapper(self)) return Completion::normal(Value());
  // given may view this string, so it is declared out here to live until the function returns. The
  // same holds for value_text, lowered and spaced, which value and key may view.
  std::string given_text;
  std::string_view given = "undefined";
  if (argc) {
    if (args[0].is_str()) {
      given = args[0].str();
    } else {
      given_text = args[0].to_string();
      given = given_text;
    }
  }
  // DOM setAttribute: the name must match XML's Name production.
  if (!is_xml_name(given)) return invalid_name_error();
  // The name is checked before the value is converted, so a bad name throws without running the
  // value's conversion. Both conversions come before borrow_mut, since they can run script that
  // uses this same document.
  std::string value_text;
  std::string_view value = "undefined";
  if (argc > 1)
    if (std::optional<Completion> thrown = argument_text(args[1], value_text, value)) return *thrown;
  const size_t node = self.dom_node();
  // HTML elements of an HTML document take the name lowercased; the key is
  // that name, or the spaced key of a namespaced attribute of the same
  // qualified name (DOM "get an attribute by name").
  std::string lowered, spaced;
  // key starts as a view of the argument and is pointed at lowered or spaced only when one of
  // those is needed, so a plain lowercase name costs no copy.
  std::string_view key = given;
  std::optional<std::string> old;
  {
    // The write borrow ends with this block, before the change is reported below; the reporting
    // calls take the document handle, not the borrowed document.
    auto d = self.dom_document()->borrow_mut();
    const dom::ElementData* e = d->node(node).element();
    // Lowercasing is skipped unless there is an uppercase letter to change. The rule is the one
    // attribute_name applies, written out here to avoid its copy.
    if (e && e->ns == dom::kHtmlNamespace && std::ranges::any_of(given, [](char c) { return base::is_ascii_upper(c); })) {
      lowered = base::to_ascii_lower(given);
      key = lowered;
    }
    // Settling comes before the exchange, so that old receives the settled style text.
    if (key == "style") d->settle_style_attribute(node);
    // The exchange writes only if the key is already there, and returns the value it replaced; an
    // empty result means nothing was written. The plain key is tried, then the spaced one, and
    // only then is an attribute added. With an attribute keyed "xlink href",
    // setAttribute("xlink:href", "#a") fails on the first key, succeeds on the second and adds no
    // duplicate.
    old = d->exchange_attribute_value_exact(node, key, value);
    if (!old) {
      spaced = spaced_attribute_key(key);
      old = d->exchange_attribute_value_exact(node, spaced, value);
      if (old) {
        key = spaced;
      } else {
        // The limit is tested only when an attribute would be added, so an element that has
        // reached it can still have its existing attributes changed.
        if (attribute_limit_reached(*d, node)) return attribute_limit_error();
        d->set_attribute_exact(node, key, value);
      }
    }
  }
  // old is empty for a newly added attribute and holds the former text for a changed one. key is
  // the one actually written, which may be the spaced form.
  note_attribute_written(self.dom_document(), node, key, old);
  // key is compared after lowercasing, so setAttribute("SRC", ...) on an HTML element counts as a
  // write of src.
  if (key == "src") media_src_written(self.dom_document(), node, value);
  return Completion::normal(Value());
}

Completion remove_attribute_native(const Value& self, const Value* args, size_t argc) {
  if (!is_element_wrapper(self)) return Completion::normal(Value());
  std::string key;
  std::optional<std::string> old;
  {
    auto d = self.dom_document()->borrow_mut();
    std::optional<std::string> found =
        attribute_key(*d, self.dom_node(), attribute_name(*d, self.dom_node(), name_argument(args, argc)));
    // Removing an attribute that is not there is no error, and it returns before any change is
    // reported.
    if (!found) return Completion::normal(Value());
    key = std::move(*found);
    // The old text is copied while the attribute still exists; after the removal there would be
    // nothing left to read.
    old = optional_text(d->get_attribute_exact(self.dom_node(), key));
    d->remove_attribute_exact(self.dom_node(), key);
  }
  // Runs once the write borrow above has ended, with the key and old text saved outside that
  // block.
  note_attribute_change(self.dom_document(), self.dom_node(), key, std::move(old));
  return Completion::normal(Value());
}

// DOM toggleAttribute(qualifiedName, force): a missing attribute is added
// with the empty value unless force is false, a present one removed unless
// force is true; the answer is whether the attribute is there afterwards.
Completion toggle_attribute_native(const Value& self, const Value* args, size_t argc) {
  if (!is_element_wrapper(self)) return Completion::normal(Value::boolean(false));
  const std::string given = name_argument(args, argc);
  if (!is_xml_name(given)) return invalid_name_error();
  // force has three states. A missing or undefined second argument leaves it empty, meaning a
  // plain toggle; any other value is taken by truthiness, so null and 0 count as false and not as
  // absent.
  const std::optional<bool> force =
      argc > 1 && !args[1].is_undefined() ? std::optional<bool>(args[1].to_boolean()) : std::nullopt;
  std::string key;
  std::optional<std::string> old;
  bool present = false;
  {
    auto d = self.dom_document()->borrow_mut();
    const std::string name = attribute_name(*d, self.dom_node(), given);
    std::optional<std::string> found = attribute_key(*d, self.dom_node(), name);
    if (!found) {
      // An empty optional equals neither false nor true, so a plain toggle passes both this test
      // and the one in the other branch. When force already matches the present state, the
      // function returns here or there without reporting a change.
      if (force == false) return Completion::normal(Value::boolean(false));
      if (attribute_limit_reached(*d, self.dom_node())) return attribute_limit_error();
      key = name;
      d->set_attribute_exact(self.dom_node(), key, "");
      // Set only on the adding path; the removing path keeps the initial false, so present is the
      // right answer for both.
      present = true;
    } else {
      if (force == true) return Completion::normal(Value::boolean(true));
      key = std::move(*found);
      old = optional_text(d->get_attribute_exact(self.dom_node(), key));
      d->remove_attribute_exact(self.dom_node(), key);
    }
  }
  note_attribute_change(self.dom_document(), self.dom_node(), key, std::move(old));
  return Completion::normal(Value::boolean(present));
}

Completion has_attributes_native(const Value& self, const Value*, size_t) {
  if (!is_element_wrapper(self)) return Completion::normal(Value::boolean(false));
  auto d = self.dom_document()->borrow();
  // attrs is read directly here, with no name to compare with "style", so the style attribute is
  // settled every time before the list is looked at.
  d->settle_style_attribute(self.dom_node());
  return Completion::normal(Value::boolean(!d->node(self.dom_node()).element()->attrs.empty()));
}

// DOM getAttributeNames: each attribute's qualified name, in order.
Completion get_attribute_names_native(const Value& self, const Value*, size_t) {
  if (!is_element_wrapper(self)) return Completion::normal(Value::new_array({}));
  std::vector<Value> names;
  auto d = self.dom_document()->borrow();
  d->settle_style_attribute(self.dom_node());
  const dom::ElementData& e = *d->node(self.dom_node()).element();
  for (const dom::Attribute& a : e.attrs) {
    std::string qualified;
    // Turns the stored key back into the name script knows: "xlink href" is listed as "xlink:href"
    // and " name" as "name".
    if (std::optional<std::string_view> prefix = dom::Document::attribute_prefix(a)) {
      qualified += *prefix;
      qualified += ':';
    }
    qualified += dom::Document::attribute_local_name(a);
    names.push_back(Value::from_string(std::move(qualified)));
  }
  return Completion::normal(Value::new_array(std::move(names)));
}

// The key of the attribute (namespace, local name) of the receiver; none
// when the namespace was never seen (no attribute can have it).
std::optional<std::string> attribute_key_ns(const dom::Document& doc, size_t node, const Value& ns, const Value& local) {
  // No namespace and an unknown one differ here. An absent uri stands for kNoNamespace and the
  // search goes on; a uri that find_namespace does not know ends it with no key. The document is
  // const, so asking for a namespace never registers it.
  const std::optional<std::string> uri = namespace_argument(ns);
  std::optional<dom::Namespace> byte = uri ? doc.find_namespace(*uri) : std::optional<dom::Namespace>(dom::kNoNamespace);
  if (!byte) return std::nullopt;
  // The local name is matched as given, without the lowercasing that attribute_name does for HTML
  // elements: getAttributeNS(null, "ID") does not ask for "id".
  return doc.find_attribute_ns(node, *byte, local.is_undefined() ? "undefined" : local.to_string());
}

Completion get_attribute_ns_native(const Value& self, const Value* args, size_t argc) {
  if (!is_element_wrapper(self)) return Completion::normal(Value::null());
  auto d = self.dom_document()->borrow();
  std::optional<std::string> key = attribute_key_ns(*d, self.dom_node(), arg_at(args, argc, 0), arg_at(args, argc, 1));
  if (!key) return Completion::normal(Value::null());
  return Completion::normal(Value::from_str(*d->get_attribute_exact(self.dom_node(), *key)));
}

Completion has_attribute_ns_native(const Value& self, const Value* args, size_t argc) {
  if (!is_element_wrapper(self)) return Completion::normal(Value::boolean(false));
  auto d = self.dom_document()->borrow();
  return Completion::normal(
      Value::boolean(attribute_key_ns(*d, self.dom_node(), arg_at(args, argc, 0), arg_at(args, argc, 1)).has_value()));
}

Completion remove_attribute_ns_native(const Value& self, const Value* args, size_t argc) {
  if (!is_element_wrapper(self)) return Completion::normal(Value());
  std::string key;
  std::optional<std::string> old;
  {
    auto d = self.dom_document()->borrow_mut();
    std::optional<std::string> found = attribute_key_ns(*d, self.dom_node(), arg_at(args, argc, 0), arg_at(args, argc, 1));
    if (!found) return Completion::normal(Value());
    key = std::move(*found);
    // As in remove_attribute_native, the old text is copied before the removal and reported after
    // the borrow ends.
    old = optional_text(d->get_attribute_exact(self.dom_node(), key));
    d->remove_attribute_exact(self.dom_node(), key);
  }
  note_attribute_change(self.dom_document(), self.dom_node(), key, std::move(old));
  return Completion::normal(Value());
}

// DOM setAttributeNS: validate and extract, then set the attribute of that
// namespace and local name (an existing one keeps its prefix).
Completion set_attribute_ns_native(const Value& self, const Value* args, size_t argc) {
  if (!is_element_wrapper(self)) return Completion::normal(Value());
  // All three arguments are converted before the document is borrowed for writing, because a
  // conversion can run script that reaches the same document.
  const std::optional<std::string> ns = namespace_argument(arg_at(args, argc, 0));
  const std::string qualified = argc > 1 ? args[1].to_string() : std::string("undefined");
  std::string value = "undefined";
  if (argc > 2)
    if (std::optional<Completion> thrown = text_of_arg(args[2], value)) return *thrown;
  std::optional<std::string> key;
  std::optional<std::string> old;
  {
    auto d = self.dom_document()->borrow_mut();
    ExtractedName name;
    // Validation stands first inside the borrow, so a bad name or namespace throws with no
    // attribute changed. It also comes before the limit test, so the name error is the one
    // reported when both apply.
    if (Completion c = validate_and_extract(*d, ns, qualified, name); c.thrown) return c;
    // The search is by namespace and local name, not by prefix. A hit supplies the old value and
    // skips the limit test, since overwriting adds no attribute.
    if (std::optional<std::string> before = d->find_attribute_ns(self.dom_node(), name.ns, name.local))
      old = optional_text(d->get_attribute_exact(self.dom_node(), *before));
    else if (attribute_limit_reached(*d, self.dom_node()))
      return attribute_limit_error();
    d->set_attribute_ns(self.dom_node(), name.ns, name.prefix, name.local, value);
    // The key is looked up again instead of being built from name, as an existing attribute keeps
    // its own prefix. If "xlink href" is present and the call names "x:href" in the same
    // namespace, the key to report is still "xlink href".
    key = d->find_attribute_ns(self.dom_node(), name.ns, name.local);
  }
  if (key) note_attribute_change(self.dom_document(), self.dom_node(), *key, std::move(old));
  return Completion::normal(Value());
}

Completion get_attribute_node_native(const Value& self, const Value* args, size_t argc) {
  if (!is_element_wrapper(self)) return Completion::normal(Value::null());
  auto d = self.dom_document()->borrow();
  std::optional<std::string> key = attribute_key(*d, self.dom_node(), attribute_name(*d, self.dom_node(), name_argument(args, argc)));
  // Same order as in get_attribute_native: style is settled before the attribute object is made
  // from it.
  if (key && *key == "style") d->settle_style_attribute(self.dom_node());
  return Completion::normal(key ? attribute_object_of(self.dom_document(), *d, self.dom_node(), *key) : Value::null());
}

Completion get_attribute_node_ns_native(const Value& self, const Value* args, size_t argc) {
  if (!is_element_wrapper(self)) return Completion::normal(Value::null());
  auto d = self.dom_document()->borrow();
  std::optional<std::string> key = attribute_key_ns(*d, self.dom_node(), arg_at(args, argc, 0), arg_at(args, argc, 1));
  return Completion::normal(key ? attribute_object_of(self.dom_document(), *d, self.dom_node(), *key) : Value::null());
}

// DOM §4.4 normalize(): below the receiver (template contents are not
// children), empty exclusive Text nodes go and each run of adjacent ones
// becomes its first, holding the run's text; a CDATASection is none of
// them and breaks a run. An explicit stack walks the tree.
Completion normalize_native(const Value& self, const Value*, size_t) {
  if (!is_node_wrapper(self)) return Completion::normal(Value());
  const dom::SharedDocument& doc = self.dom_document();
  bool changed = false;
  {
    auto d = doc->borrow_mut();
    // The stack holds parents whose child lists are still to be merged. Parents may be handled in
    // any order, since a run never reaches beyond one child list; using no recursion keeps deep
    // trees from exhausting the call stack.
    std::vector<size_t> stack{self.dom_node()};
    while (!stack.empty()) {
      const size_t parent = stack.back();
      stack.pop_back();
      // The first non-empty Text node of the current run, or nothing. It is declared inside the
      // loop so that a run cannot carry over from one parent to the next.
      std::optional<size_t> run;
      for (size_t child : d->children(parent)) {
        const dom::Node& c = d->node(child);
        // A non-text child or a CDATASection ends the run. It is pushed to have its own children
        // merged, except for a Fragment, which is how template contents appear in the child list
        // and which stays untouched.
        if (!c.is_text() || d->is_cdata_section(child)) {
          run.reset();
          if (c.kind() != dom::NodeKind::Fragment) stack.push_back(child);
          continue;
        }
        // Children "a", "", "b", an element, "c" become "ab", the element, "c": "a" starts the
        // run, "" and "b" are appended and detached, the element ends the run, and "c" starts a
        // new one. An empty node with no run before it is simply detached.
        if (c.text()->empty() || run) {
          // The text must be appended before the node is detached, and it goes in as a separate
          // string since c refers to a node of the document being changed.
          if (run) d->append_text(*run, std::string(*c.text()));
          d->detach(child);
          changed = true;
          continue;
        }
        run = child;
      }
    }
  }
  // Called once for the whole walk, after the write borrow has ended, and not at all if the tree
  // was already normal.
  if (changed) run_node_insertion_steps(doc, self.dom_node(), {}, {});
  return Completion::normal(Value());
}

// DOM createElementNS: validate and extract; the element keeps its local
// name as given and its prefix.
Completion create_element_ns_native(const Value& self, const Value* args, size_t argc) {
  if (!is_node_wrapper(self)) return Completion::normal(Value::null());
  const std::optional<std::string> ns = namespace_argument(arg_at(args, argc, 0));
  const std::string qualified = argc > 1 ? args[1].to_string() : std::string("undefined");
  const dom::SharedDocument& doc = self.dom_document();
  size_t node = 0;
  {
    auto d = doc->borrow_mut();
    ExtractedName name;
    if (Completion c = validate_and_extract(*d, ns, qualified, name); c.thrown) return c;
    // The limit is tested after the name, so an invalid name gives its own error even in a full
    // document, and before the creation, so a refused call leaves no node behind.
    if (node_limit_reached(*d)) return node_limit_error();
    node = d->create_element_ns(name.local, name.ns);
    if (name.prefix) d->set_element_prefix(node, *name.prefix);
  }
  // The wrapper is made from the handle and the node's index once the write borrow is over.
  return Completion::normal(Value::new_dom_node(doc, node));
}

// DOM getElementsByTagName and getElementsByClassName: live collections
// rooted at the receiver.
Completion get_elements_by_tag_name_native(const Value& self, const Value* args, size_t argc) {
  if (!is_node_wrapper(self)) return Completion::normal(Value::new_array({}));
  return Completion::normal(
      make_tag_collection(self.dom_document(), self.dom_node(), name_argument(args, argc)));
}

Completion get_elements_by_class_name_native(const Value& self, const Value* args, size_t argc) {
  if (!is_node_wrapper(self)) return Completion::normal(Value::new_array({}));
  return Completion::normal(
      make_class_collection(self.dom_document(), self.dom_node(), name_argument(args, argc)));
}

// HTML §3.1.5: the elements whose name attribute is the argument, in tree order.
Completion get_elements_by_name_native(const Value& self, const Value* args, size_t argc) {
  if (!is_node_wrapper(self)) return Completion::normal(Value::new_array({}));
  return Completion::normal(make_name_node_list(self.dom_document(), self.dom_node(), name_argument(args, argc)));
}

Completion has_child_nodes_native(const Value& self, const Value*, size_t) {
  if (!is_node_wrapper(self)) return Completion::normal(Value::boolean(false));
  auto d = self.dom_document()->borrow();
  return Completion::normal(Value::boolean(!d->node(self.dom_node()).children.empty()));
}

// The steps the node factories share. make runs with the document borrowed for writing and returns
// the index of the node it created; it must not borrow the document again. It is not called when
// the node limit is reached, so a failed call creates nothing.
template <class Make>
Completion create_node(const Value& self, Make make) {
  if (!is_node_wrapper(self)) return Completion::normal(Value::null());
  const dom::SharedDocument& doc = self.dom_document();
  size_t node = 0;
  {
    auto d = doc->borrow_mut();
    if (node_limit_reached(*d)) return node_limit_error();
    node = make(*d);
  }
  return Completion::normal(Value::new_dom_node(doc, node));
}

Completion create_comment_native(const Value& self, const Value* args, size_t argc) {
  // The text is converted here, before create_node borrows the document, as the conversion can run
  // script. createComment() without an argument holds the text "undefined".
  const std::string text = name_argument(args, argc);
  return create_node(self, [&](dom::Document& d) { return d.create_comment(text); });
}

Completion create_fragment_native(const Value& self, const Value*, size_t) {
  return create_node(self, [](dom::Document& d) { return d.create_fragment(); });
}

// DOM §4.5 createEvent: the interface of each accepted name (ASCII
// case-insensitive); any other name is a NotSupportedError.
std::optional<std::string_view> created_event_interface(std::string_view name) {
  // Keys must be written in lowercase, since only the argument is lowercased before comparing:
  // "HTMLEvents" becomes "htmlevents" and picks "Event". The views returned point at string
  // literals, so they stay valid after the call.
  static constexpr std::pair<std::string_view, std::string_view> kInterfaces[] = {
      {"beforeunloadevent", "BeforeUnloadEvent"}, {"compositionevent", "CompositionEvent"},
      {"customevent", "CustomEvent"},             {"devicemotionevent", "DeviceMotionEvent"},
      {"deviceorientationevent", "DeviceOrientationEvent"},
      {"dragevent", "DragEvent"},                 {"event", "Event"},
      {"events", "Event"},                        {"focusevent", "FocusEvent"},
      {"hashchangeevent", "HashChangeEvent"},     {"htmlevents", "Event"},
      {"keyboardevent", "KeyboardEvent"},         {"messageevent", "MessageEvent"},
      {"mouseevent", "MouseEvent"},               {"mouseevents", "MouseEvent"},
      {"storageevent", "StorageEvent"},           {"svgevents", "Event"},
      {"textevent", "CompositionEvent"},          {"touchevent", "TouchEvent"},
      {"uievent", "UIEvent"},                     {"uievents", "UIEvent"}};
  const std::string lower = base::to_ascii_lower(name);
  for (const auto& [key, interface] : kInterfaces)
    if (key == lower) return interface;
  return std::nullopt;
}

// document.createEvent(name): an uninitialised event of the interface the
// name picks (every event answers initEvent; dispatching it before that is
// an InvalidStateError).
Completion create_event_native(const Value&, const Value* args, size_t argc) {
  // The receiver is not looked at; the event depends on the name alone. A missing argument becomes
  // "undefined", which is in no table row and so throws.
  const std::optional<std::string_view> interface = created_event_interface(name_argument(args, argc));
  if (!interface)
    return Completion::thrown_value(new_dom_exception("NotSupportedError", "the event interface is not supported"));
  return Completion::normal(make_created_event(*interface));
}

// A sibling in the parent's child list, skipping template contents.
Value sibling_of(const dom::SharedDocument& handle, const dom::Document& doc, size_t node, bool next) {
  // The document and the top node of a detached tree have no parent, and so no siblings.
  std::optional<size_t> parent = parent_node_of(doc, node);
  if (!parent) return Value::null();
  const std::vector<size_t> kids = listed_children(doc, *parent);
  auto at = std::find(kids.begin(), kids.end(), node);
  // listed_children leaves out template contents, so such a fragment has a parent but is not found
  // in the list; it answers null both ways.
  if (at == kids.end()) return Value::null();
  // With children 4, 7 and 9, node 7 has 9 next and 4 before it. The end tests must come first:
  // node 9 has no next and node 4 no previous, and stepping past either end of the vector would be
  // undefined behaviour.
  if (next) return at + 1 != kids.end() ? Value::new_dom_node(handle, *(at + 1)) : Value::null();
  return at != kids.begin() ? Value::new_dom_node(handle, *(at - 1)) : Value::null();
}

// data falls through for other nodes; nodeValue is null there.
Value character_data(const dom::Document& doc, size_t node, bool null_otherwise) {
  const dom::Node& n = doc.node(node);
  // This tests whether the node has text at all, not whether the text is empty: an empty Text node
  // answers "", not null. With null_otherwise false, the undefined result tells read_node_member
  // to go on looking.
  if (!n.text()) return null_otherwise ? Value::null() : Value();
  return Value::from_str(*n.text());
}

// Attribute reflections: the attribute's text; src and href resolved against
// the page URL (HTML §2.6.1 "reflect" for URL attributes).
Value reflected_attribute(const dom::Document& doc, size_t node, std::string_view name) {
  static constexpr std::string_view kText[] = {"name", "type", "rel", "alt", "placeholder"};
  // The shared reflection table is asked first and its answer is final; the rules below serve only
  // names it leaves open.
  if (std::optional<Value> v = read_reflected_attribute(doc, node, name)) return std::move(*v);
  // An HTML element has the reflections its interface lists, and no others.
  const dom::ElementData* e = doc.node(node).element();
  // Past this line the node is an element outside the HTML namespace, such as an SVG one.
  if (!e || e->ns == dom::kHtmlNamespace) return Value();
  if (name == "src" || name == "href") {
    std::optional<std::string_view> v = doc.get_attribute(node, name);
    // A missing attribute reads as the empty string, not as undefined, so script sees that the
    // property exists.
    if (!v) return Value::from_str("");
    // If the page URL does not parse, base is empty and only an absolute value can resolve. A
    // value that does not resolve is handed back as written.
    const std::optional<url::Url> base = url::parse(document_url());
    if (auto resolved = url::parse(*v, base)) return Value::from_string(resolved->serialize());
    return Value::from_str(*v);
  }
  for (std::string_view t : kText)
    if (t == name) return Value::from_str(doc.get_attribute(node, name).value_or(std::string_view()));
  return Value();
}

}  // namespace

Value read_attribute_method(std::string_view name) {
  // "getAttribute", the shortest of the four names, has 12 characters, so most property reads end
  // on this test without a full comparison. "toggleAttribute" and "createAttribute" pass it but
  // match nothing below, and are answered in read_node_member.
  if (name.size() < 12 || !name.ends_with("Attribute")) return Value();
  if (name == "getAttribute") return shared_native(get_attribute_native);
  if (name == "setAttribute") return shared_native(set_attribute_native);
  if (name == "hasAttribute") return shared_native(has_attribute_native);
  if (name == "removeAttribute") return shared_native(remove_attribute_native);
  return Value();
}

Value read_node_member(const dom::SharedDocument& handle, const dom::Document& doc, size_t node,
                       std::string_view name) {
  // Undefined means "not answered here" throughout this chain, so each helper can be tried in turn
  // and the first defined value wins. doc is the document as already borrowed by the caller and
  // serves for reading; handle is what new wrappers are made from.
  if (Value method = read_attribute_method(name); !method.is_undefined()) return method;
  if (name == "getAttributeNS") return shared_native(get_attribute_ns_native);
  if (name == "setAttributeNS") return shared_native(set_attribute_ns_native);
  if (name == "hasAttributeNS") return shared_native(has_attribute_ns_native);
  if (name == "removeAttributeNS") return shared_native(remove_attribute_ns_native);
  if (name == "toggleAttribute") return shared_native(toggle_attribute_native);
  if (name == "hasAttributes") return shared_native(has_attributes_native);
  if (name == "getAttributeNames") return shared_native(get_attribute_names_native);
  if (name == "getAttributeNode") return shared_native(get_attribute_node_native);
  if (name == "getAttributeNodeNS") return shared_native(get_attribute_node_ns_native);
  if (name == "setAttributeNode" || name == "setAttributeNodeNS") return shared_native(set_attribute_node_native);
  if (name == "removeAttributeNode") return shared_native(remove_attribute_node_native);
  if (name == "getElementsByTagName") return shared_native(get_elements_by_tag_name_native);
  if (name == "getElementsByClassName") return shared_native(get_elements_by_class_name_native);
  if (name == "hasChildNodes") return shared_native(has_child_nodes_native);
  if (name == "normalize") return shared_native(normalize_native);
  if (name == "removeEventListener") return shared_native(native_remove_event_listener);
  if (name == "dispatchEvent") return shared_intrinsic(IntrinsicId::DispatchEvent);
  if (name == "postMessage") return shared_intrinsic(IntrinsicId::PostMessage);
  // On a node that is no element the name matches nothing further down either, so click reads as
  // undefined there.
  if (name == "click" && doc.node(node).is_element()) return shared_intrinsic(IntrinsicId::ElementClick);
  if (name == "nextSibling") return sibling_of(handle, doc, node, true);
  if (name == "previousSibling") return sibling_of(handle, doc, node, false);
  // Nodes without text do not stop here: an element may still have a data attribute that
  // reflected_attribute answers. nodeValue, in contrast, is always settled on its own line, with
  // null for such nodes.
  if (name == "data")
    if (Value v = character_data(doc, node, false); !v.is_undefined()) return v;
  if (name == "nodeValue") return character_data(doc, node, true);
  if (name == "ownerDocument")
    return node == doc.root() ? Value::null() : Value::new_dom_node(handle, doc.root());
  if (name == "isConnected") {
    // Climbs the parent links until it meets the root, which gives true, or a node without a
    // parent, which gives false. The document itself is true on the first step. The step count
    // bounds the climb by the greatest number of nodes a document may have, so it ends whatever
    // the links are.
    std::optional<size_t> n = node;
    for (size_t steps = 0; n && steps <= kMaxDocumentNodes; ++steps) {
      if (*n == doc.root()) return Value::boolean(true);
      n = doc.parent(*n);
    }
    return Value::boolean(false);
  }
  // These members belong to the document node only; on other nodes the same names fall through to
  // the reflections.
  if (node == doc.root()) {
    if (name == "createComment") return shared_native(create_comment_native);
    if (name == "createAttribute") return shared_native(create_attribute_native);
    if (name == "createAttributeNS") return shared_native(create_attribute_ns_native);
    if (name == "createElementNS") return shared_native(create_element_ns_native);
    if (name == "createDocumentFragment") return shared_native(create_fragment_native);
    if (name == "createEvent") return shared_native(create_event_native);
    if (name == "getElementsByName") return shared_native(get_elements_by_name_native);
  }
  // Attributes come last, so a reflected attribute cannot hide a method or property answered
  // above. A name unknown here as well ends as undefined.
  return reflected_attribute(doc, node, name);
}

}  // namespace js
