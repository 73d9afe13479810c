// IntersectionObserver and ResizeObserver. Observing a target queues the
// observer for the event loop's host-event pass, which calls back with one
// entry per newly observed target. After each layout snapshot an
// intersection observer is queued again for the targets whose intersection
// ratio crossed one of its thresholds, a resize observer for the targets
// whose content-box size changed since their last entry; a target is queued at most
// once per snapshot and observer. Delivery is always a later host event,
// never inside the read that caused the layout. Boxes come from the layout
// snapshot; the root of intersection is the observer's root element or the
// viewport.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>
#include <unordered_set>

#include "dom/binding_records.h"
#include "dom/geometry_members.h"
#include "dom/range.h"
#include "js/builtins.h"
#include "js/cycles.h"
#include "js/dom_bindings.h"
#include "js/event_loop.h"
#include "js/object.h"
#include "js/observers.h"
#include "js/vm.h"

namespace js {

namespace {

// The node index serves as the key in the pending and observed lists and in the registration's
// `observed` and `reported`. A value that is not a node gives 0, so observe checks the kind before
// using the key.
size_t node_key(const Value& v) { return v.is_heap_kind(HeapKind::Dom) ? v.dom_node() : 0; }

using Reported = ObserverReport;
using Registered = ObserverRegistration;

// Every observer that observes something, until it disconnects.
std::vector<Registered>& registry() { return vm_thread_state().OBSERVERS; }

// Observers are matched by identity through their value bits. The pointer refers into the
// registry's vector, so it must be looked up again after a registration is added or erased.
Registered* registered(const Value& observer) {
  for (Registered& r : registry())
    if (r.observer.bits() == observer.bits()) return &r;
  return nullptr;
}

// Answers a reference to the live items, creating the Array on first use. The local Value ends
// here, but the observer's property keeps the Array alive, so the reference holds as long as that
// property is not replaced.
std::vector<Value>& list_of(const Value& observer, std::string_view name) {
  Value list = get_member(observer, name);
  if (!list.is_array()) {
    list = Value::new_array({});
    set_property(observer, name, list);
  }
  return list.array_data()->items;
}

bool holds(const std::vector<Value>& list, size_t key) {
  return std::any_of(list.begin(), list.end(), [&](const Value& v) { return node_key(v) == key; });
}

void remove_key(std::vector<Value>& list, size_t key) {
  std::erase_if(list, [&](const Value& v) { return node_key(v) == key; });
}

// The kind is the text observer_object stored: "ro" for resize, "io" for intersection.
bool is_resize(const Value& observer) { return get_member(observer, "__kind").to_string() == "ro"; }

struct Rect {
  double x = 0, y = 0, width = 0, height = 0;
};

Value rect_object(const Rect& r) { return make_dom_rect(r.x, r.y, r.width, r.height); }

}  // namespace

Value make_dom_rect(double x, double y, double width, double height) {
  const Rect r{x, y, width, height};
  // Any NaN is replaced by the single one std::nan("") gives, so NaNs with other bit patterns do
  // not go into a Value. The sums for right and bottom pass through here too, since they can turn
  // into NaN as well.
  auto canonical = [](double v) { return Value::number(std::isnan(v) ? std::nan("") : v); };
  return Value::object_from_pairs({{"x", canonical(r.x)},
                                   {"y", canonical(r.y)},
                                   {"left", canonical(r.x)},
                                   {"top", canonical(r.y)},
                                   {"width", canonical(r.width)},
                                   {"height", canonical(r.height)},
                                   {"right", canonical(r.x + r.width)},
                                   {"bottom", canonical(r.y + r.height)},
                                   {"__class__", Value::from_str("DOMRect")}});
}

namespace {

// The node's box, laid out first when the layout is stale.
Rect observed_box_of(size_t key) {
  const NodeBox b = ensure_layout(key);
  return {b.x, b.y, b.width, b.height};
}

// The content box a resize observer measures; zero without a box.
ContentBox resize_box_of(const Value& target) {
  // A target without a document, or one for which content_box_of has no answer, measures as a zero
  // box. An observed element that loses its box is therefore seen as a change to 0 by 0.
  if (!target.is_heap_kind(HeapKind::Dom) || !target.dom_document()) return {};
  return content_box_of(target.dom_document(), target.dom_node()).value_or(ContentBox{});
}

// W3C Intersection Observer §3.2.8: the target's part inside the root and
// its share of the target's area (an empty target inside counts whole).
struct Intersection {
  // rect and ratio keep their zeros when there is no intersection, and entry_for passes them on to
  // script like that.
  Rect rect;
  double ratio = 0;
  bool intersecting = false;
};

// The root of intersection: the root element's box when the observer has
// one, else the viewport, grown by the pixel lengths of rootMargin (top,
// right, bottom, left; other units count as 0).
Rect root_rect(const Value& observer) {
  Value root = get_member(observer, "root");
  Rect out;
  if (root.is_heap_kind(HeapKind::Dom)) {
    out = observed_box_of(node_key(root));
  } else {
    const ViewportSize vp = viewport_size();
    out = {0, 0, vp.width, vp.height};
  }
  const std::string margin = get_member(observer, "rootMargin").to_string();
  // The sides are in the order top, right, bottom, left. A part that is absent or not in px leaves
  // its side at 0. `at` never passes the end of the text, so substr stays valid when fewer than
  // four parts are present.
  double m[4] = {0, 0, 0, 0};
  size_t at = 0;
  for (double& side : m) {
    while (at < margin.size() && margin[at] == ' ') ++at;
    const size_t end = std::min(margin.find(' ', at), margin.size());
    const std::string part = margin.substr(at, end - at);
    // The size test rejects a bare "px"; strtod then reads the number and stops at the unit.
    if (part.size() > 2 && part.ends_with("px")) side = std::strtod(part.c_str(), nullptr);
    at = end;
  }
  // A viewport of 800 by 600 with "10px 20px 30px 40px" becomes x -40, y -10, width 860, height
  // 640. Negative lengths shrink the root in the same way.
  return {out.x - m[3], out.y - m[0], out.width + m[1] + m[3], out.height + m[0] + m[2]};
}

Intersection intersect_root(const Rect& box, const Rect& root) {
  const double left = std::max(box.x, root.x), top = std::max(box.y, root.y);
  const double right = std::min(box.x + box.width, root.x + root.width);
  const double bottom = std::min(box.y + box.height, root.y + root.height);
  Intersection out;
  // Boxes that only share an edge count as intersecting. A box from x 100 to 200 against a root
  // ending at 100 has left and right both 100, so it intersects with ratio 0.
  out.intersecting = right >= left && bottom >= top;
  if (!out.intersecting) return out;
  out.rect = {left, top, right - left, bottom - top};
  const double area = box.width * box.height;
  // A 100 by 100 box at y 550 in an 800 by 600 root shows 50 of its 100 pixels of height, giving
  // 0.5. The area test also avoids dividing by zero.
  out.ratio = area > 0 ? (out.rect.width * out.rect.height) / area : 1;
  return out;
}

std::vector<double> thresholds_of(const Value& observer) {
  std::vector<double> out;
  Value list = get_member(observer, "thresholds");
  if (list.is_array())
    for (const Value& v : list.array_data()->items) out.push_back(v.to_number());
  // band_of needs at least one threshold, or no change could ever be noticed.
  if (out.empty()) out.push_back(0);
  return out;
}

// The band of a ratio: how many thresholds it reached (0 when not intersecting).
int band_of(const std::vector<double>& thresholds, const Intersection& hit) {
  // With thresholds 0, 0.5 and 1, a ratio of 0.5 reaches two and gives band 2. A target that only
  // touches the root has ratio 0 and band 1, which keeps it apart from one outside, band 0.
  if (!hit.intersecting) return 0;
  int band = 0;
  for (double t : thresholds) band += hit.ratio >= t;
  return band;
}

// Building an entry also records what was reported in the observer's registration, and
// note_observer_snapshot compares later layouts against that record. An observer without a
// registration still gets its entry, but nothing is remembered.
Value entry_for(const Value& observer, const Value& target) {
  const bool resize = is_resize(observer);
  const Rect box = observed_box_of(node_key(target));
  Registered* reg = registered(observer);
  if (resize) {
    // Resize Observer §3.3: the content rect sits at the padding's offset.
    const ContentBox content = resize_box_of(target);
    // Resize observers are compared by width and height alone, so the band is filled with -1, a
    // value band_of never returns.
    if (reg) reg->reported[node_key(target)] = {content.width, content.height, -1};
    // Each size is an Array holding one object, with width as the inline size and height as the
    // block size.
    auto sizes = [](double inline_size, double block_size) {
      return Value::new_array({Value::object_from_pairs(
          {{"inlineSize", Value::number(inline_size)}, {"blockSize", Value::number(block_size)}})});
    };
    return Value::object_from_pairs({{"target", target},
                                     {"contentRect", rect_object({content.left, content.top, content.width, content.height})},
                                     {"borderBoxSize", sizes(content.border_width, content.border_height)},
                                     {"contentBoxSize", sizes(content.width, content.height)},
                                     {"__class__", Value::from_str("ResizeObserverEntry")}});
  }
  const Rect root = root_rect(observer);
  const Intersection hit = intersect_root(box, root);
  // The band comes from the same `hit` the entry shows, so the next comparison starts from exactly
  // what script was told.
  if (reg) reg->reported[node_key(target)] = {box.width, box.height, band_of(thresholds_of(observer), hit)};
  return Value::object_from_pairs({{"target", target},
                                   {"isIntersecting", Value::boolean(hit.intersecting)},
                                   {"intersectionRatio", Value::number(hit.ratio)},
                                   {"boundingClientRect", rect_object(box)},
                                   {"intersectionRect", rect_object(hit.rect)},
                                   {"rootBounds", rect_object(root)},
                                   {"time", Value::number(0)},
                                   {"__class__", Value::from_str("IntersectionObserverEntry")}});
}

Completion observe(const Value& self, const Value* args, size_t argc) {
  if (!self.is_object()) return throw_error("TypeError: Illegal invocation");
  const Value& target = arg_at(args, argc, 0);
  if (!target.is_heap_kind(HeapKind::Dom)) return throw_error("TypeError: parameter 1 is not of type 'Element'");
  const size_t key = node_key(target);
  // Pushing may move the registrations, so the reference is taken by a fresh lookup afterwards.
  if (!registered(self)) registry().push_back({self, {}, {}});
  Registered& reg = *registered(self);
  std::vector<Value>& pending = list_of(self, "__pending");
  // A non-empty pending list means the observer is queued already.
  const bool queued = !pending.empty();
  if (!reg.observed.contains(key)) {
    // The limit is checked before any list changes, so a refused target leaves no trace in them.
    // The `__warned` property keeps the console line to one per observer.
    if (reg.observed.size() >= kMaxObservedTargets) {
      if (!get_member(self, "__warned").to_boolean()) {
        set_property(self, "__warned", Value::boolean(true));
        push_console_line(2, "an observer watches at most 10000 targets; the rest are ignored");
      }
      return Completion::normal(Value());
    }
    // The `__observed` Array holds the node values in order, while `reg.observed` answers
    // membership quickly. Both must change together, as they do here, in unobserve and in
    // disconnect.
    list_of(self, "__observed").push_back(target);
    reg.observed.insert(key);
    pending.push_back(target);
  } else if (!holds(pending, key)) {
    // A target observed before whose entry has already been taken is put in line for another one.
    pending.push_back(target);
  }
  if (!queued && !pending.empty()) queue_observer_due(self);
  return Completion::normal(Value());
}

Completion unobserve(const Value& self, const Value* args, size_t argc) {
  if (!self.is_object()) return throw_error("TypeError: Illegal invocation");
  const size_t key = node_key(arg_at(args, argc, 0));
  // The target leaves the pending list too, so an entry still owed is not built. Dropping its
  // report as well means that observing it again starts afresh. The observer stays registered even
  // when this was its last target.
  remove_key(list_of(self, "__observed"), key);
  remove_key(list_of(self, "__pending"), key);
  if (Registered* r = registered(self)) {
    r->reported.erase(key);
    r->observed.erase(key);
  }
  return Completion::normal(Value());
}

Completion disconnect(const Value& self, const Value*, size_t) {
  if (!self.is_object()) return throw_error("TypeError: Illegal invocation");
  list_of(self, "__observed").clear();
  list_of(self, "__pending").clear();
  // Erasing the registration drops the reports and the observed keys in one step. A later observe
  // call finds none and registers the observer anew.
  std::erase_if(registry(), [&](const Registered& r) { return r.observer.bits() == self.bits(); });
  return Completion::normal(Value());
}

Completion take_records(const Value& self, const Value*, size_t) {
  if (!self.is_object()) return throw_error("TypeError: Illegal invocation");
  // The list is moved out and then cleared, since a moved-from vector has no promised content. It
  // is thus empty before the entries are built, and each entry built also updates the target's
  // last report.
  std::vector<Value> due = std::move(list_of(self, "__pending"));
  list_of(self, "__pending").clear();
  std::vector<Value> entries;
  for (const Value& target : due) entries.push_back(entry_for(self, target));
  return Completion::normal(Value::new_array(std::move(entries)));
}

// Both constructors share this shape. The methods are set on each observer itself, and `__kind`
// alone decides later which kind of entry is made and what counts as a change.
Value observer_object(std::string_view kind, const Value* args, size_t argc) {
  return Value::object_from_pairs({{"__cb__", arg_at(args, argc, 0)},
                                   {"__kind", Value::from_str(kind)},
                                   {"observe", Value::new_native(observe)},
                                   {"unobserve", Value::new_native(unobserve)},
                                   {"disconnect", Value::new_native(disconnect)},
                                   {"takeRecords", Value::new_native(take_records)}});
}

// The margin text in four parts (top, right, bottom, left), CSS-style.
std::string normalised_margin(std::string_view text) {
  std::vector<std::string> parts;
  size_t at = 0;
  // Stopping at five parts bounds the work on a long text; the resize below then cuts the fifth.
  while (at < text.size() && parts.size() < 5) {
    while (at < text.size() && text[at] == ' ') ++at;
    const size_t end = std::min(text.find(' ', at), text.size());
    if (end > at) parts.emplace_back(text.substr(at, end - at));
    at = end;
  }
  if (parts.empty()) parts = {"0px"};
  // The CSS shorthand is spread out: "10px 20px" becomes "10px 20px 10px 20px", and with three
  // parts the left side repeats the right. root_rect relies on this, since it reads a side without
  // a part as 0.
  if (parts.size() == 1) parts = {parts[0], parts[0], parts[0], parts[0]};
  else if (parts.size() == 2) parts = {parts[0], parts[1], parts[0], parts[1]};
  else if (parts.size() == 3) parts = {parts[0], parts[1], parts[2], parts[1]};
  parts.resize(4);
  return parts[0] + " " + parts[1] + " " + parts[2] + " " + parts[3];
}

Completion intersection_observer_construct(const Value&, const Value* args, size_t argc) {
  if (!is_callable(arg_at(args, argc, 0))) return throw_error("TypeError: parameter 1 is not a function");
  Value observer = observer_object("io", args, argc);
  const Value& options = arg_at(args, argc, 1);
  Value root = options.is_object() ? get_member(options, "root") : Value();
  // An absent root is stored as null, which root_rect takes as the viewport because it is not a
  // node.
  set_property(observer, "root", root.is_undefined() ? Value::null() : root);
  Value margin = options.is_object() ? get_member(options, "rootMargin") : Value();
  set_property(observer, "rootMargin",
               Value::from_string(normalised_margin(margin.is_undefined() ? "0px" : margin.to_string())));
  std::vector<double> thresholds;
  Value t = options.is_object() ? get_member(options, "threshold") : Value();
  // The option may be one number or an Array of them; both end up in the same list.
  if (t.is_array()) {
    for (const Value& v : t.array_data()->items) thresholds.push_back(v.to_number());
  } else if (!t.is_undefined()) {
    thresholds.push_back(t.to_number());
  }
  // The negated test also refuses NaN, for which both comparisons are false, so a threshold that
  // does not convert to a number raises the RangeError too.
  for (double v : thresholds)
    if (!(v >= 0 && v <= 1)) return Completion::thrown_value(new_dom_exception("RangeError", "a threshold lies outside 0 to 1"));
  if (thresholds.empty()) thresholds.push_back(0);
  // Script sees the thresholds in ascending order. band_of only counts them and does not depend on
  // it.
  std::sort(thresholds.begin(), thresholds.end());
  std::vector<Value> items;
  for (double v : thresholds) items.push_back(Value::number(v));
  set_property(observer, "thresholds", Value::new_array(std::move(items)));
  return Completion::normal(std::move(observer));
}

Completion resize_observer_construct(const Value&, const Value* args, size_t argc) {
  if (!is_callable(arg_at(args, argc, 0))) return throw_error("TypeError: parameter 1 is not a function");
  return Completion::normal(observer_object("ro", args, argc));
}

}  // namespace

Value make_observer_entry(const Value& observer, const Value& target) { return entry_for(observer, target); }

void reset_observers() {
  reset_mutation_observers();
  std::vector<Registered> dropped;  // released after the table is empty
  std::swap(dropped, registry());
}

// Finds the targets whose state differs from their last report and puts them in the pending list.
// It neither builds entries nor updates the reports: entry_for does both on delivery, so a change
// stays measured against what script last saw.
void note_observer_snapshot() {
  for (Registered& reg : registry()) {
    const Value& observer = reg.observer;
    const bool resize = is_resize(observer);
    const std::vector<double> thresholds = resize ? std::vector<double>{} : thresholds_of(observer);
    // A non-empty pending list means the observer is queued already.
    const bool queued = !list_of(observer, "__pending").empty();
    bool fresh = false;
    // This is a copy, so the loop does not depend on the live list while boxes are measured.
    std::vector<Value> observed = list_of(observer, "__observed");
    for (const Value& target : observed) {
      const size_t key = node_key(target);
      auto last = reg.reported.find(key);
      // observe has already put such a target in the pending list, and without a report there is
      // nothing to compare with.
      if (last == reg.reported.end()) continue;  // its first entry is still owed
      bool changed = false;
      if (resize) {
        const ContentBox content = resize_box_of(target);
        changed = content.width != last->second.width || content.height != last->second.height;
      } else {
        // With thresholds 0 and 0.5, a move from ratio 0.2 to 0.4 stays in band 1 and reports
        // nothing, while 0.6 is band 2 and does.
        changed = band_of(thresholds, intersect_root(observed_box_of(key), root_rect(observer))) != last->second.band;
      }
      if (!changed) continue;
      std::vector<Value>& pending = list_of(observer, "__pending");
      // A target still waiting from an earlier snapshot is not added twice; its single entry will
      // show the state at delivery.
      if (!holds(pending, key)) pending.push_back(target);
      fresh = true;
    }
    if (fresh && !queued) queue_observer_due(observer);
  }
}

// Script gets an object whose `__construct__` makes the observer. The prototype is empty because
// the methods sit on the observers themselves.
Value make_intersection_observer_global(const GlobalBindings&) {
  return Value::object_from_pairs({{"name", Value::from_str("IntersectionObserver")},
                                   {"prototype", Value::new_object()},
                                   {"__construct__", Value::new_native(intersection_observer_construct)}});
}

Value make_resize_observer_global(const GlobalBindings&) {
  return Value::object_from_pairs({{"name", Value::from_str("ResizeObserver")},
                                   {"prototype", Value::new_object()},
                                   {"__construct__", Value::new_native(resize_observer_construct)}});
}

}  // namespace js
