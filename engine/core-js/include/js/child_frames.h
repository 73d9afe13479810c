#pragma once
// Child frames (HTML §7.3, the iframe element's content navigable): an
// iframe connected to a page's document gets a document of its own at once
// (about:blank, with html, head and body), then its srcdoc or a same-origin
// src in a later task; that document's scripts run through the page road in
// a realm of its own (its window names and its own globals; built-ins and
// names it does not bind are the page's), then "load" fires at the iframe.
// The window of a document is its root node wrapper, as for the page.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dom/shared_document.h"
#include "js/env.h"
#include "js/value.h"

namespace js {

struct Vm;
class GlobalBindings;

// At most this many frames a page (nested ones included), and this deep.
inline constexpr size_t kMaxChildFrames = 256;
inline constexpr size_t kMaxFrameDepth = 4;

// At page start: the table emptied and `page` noted as the top-level
// document; frame tasks wait until release_page_frames, which runs them
// (the page's scripts have run; its load event comes after its frames').
void begin_page_frames(const dom::SharedDocument& page);
void release_page_frames(Vm& vm);
// Every frame, its realm's bindings and its pending tasks dropped.
void reset_page_frames();

// The insertion bookkeeping: frames for the iframes at or below each added
// node of a connected tree, none any more for those below a removed one.
void note_frame_tree_change(const dom::SharedDocument& doc, const std::vector<Value>& added,
                            const std::vector<Value>& removed);
// A changed src or srcdoc of an iframe that has a frame navigates it.
void note_frame_attribute_change(const dom::SharedDocument& doc, size_t node, std::string_view name);
// Frames for every iframe of a parsed document.
void attach_frames_in(const dom::SharedDocument& doc);

// iframe.contentWindow: the frame's window (its document is the window's
// node); null without a frame or for a cross-origin one.
Value frame_content_window(const dom::SharedDocument& doc, size_t iframe);
// Whether the document is a child frame's; whether it has a window (the
// page's or a frame's; documents script made have none).
bool is_frame_document(const dom::SharedDocument& doc);
bool has_window(const dom::SharedDocument& doc);
// The URL of a document: a frame's own (about:blank, about:srcdoc or what
// it loaded), the page's for the page and the documents script made.
std::string document_url_for(const dom::SharedDocument& doc);
// Window members that depend on where a document's window sits: parent,
// top, frameElement, length and frames[i]; undefined for other names.
Value read_frame_window_member(const dom::SharedDocument& doc, std::string_view name);

// A global name read as a member of a document's window: from that
// document's realm (running or not; a frame's falls back to the page's),
// or from the running realm for a document that has no window of its own.
std::optional<Value> read_realm_binding(Vm& vm, const dom::SharedDocument& doc, std::string_view name);
// The same with how script made it (none: the realm's own); a top-level
// let, const or class is no member of the window.
struct RealmBinding {
  Value value;
  const ScriptGlobalNote* note;
};
std::optional<RealmBinding> find_realm_binding(Vm& vm, const dom::SharedDocument& doc, std::string_view name);
// A global name as the running realm binds it: its own binding, else a
// built-in of the page's realm behind a frame's (not what the page's script
// made).
std::optional<Value> running_realm_global(const Vm& vm, std::string_view name);
// The bindings of a document's own realm (the page's, or a frame's once
// made; none for a frame without one), and the page's.
GlobalBindings* realm_bindings_of(Vm& vm, const dom::SharedDocument& doc);
GlobalBindings* page_realm_bindings(Vm& vm);

// HTML §12.2.5: a storage area changed in the running realm; every other
// window gets a "storage" event in a later task (key, oldValue, newValue,
// url, storageArea; a clear has all three null).
void queue_storage_events(bool local, std::optional<std::string> key, std::optional<std::string> old_value,
                          std::optional<std::string> new_value);
// Whether a storage change has another window to tell: without one a
// change builds no event (and copies no text for it).
bool storage_events_heard();

// The switch between realms: while a RealmSwitch lives, the Vm runs in the
// frame's realm (none: the page's), then in the one that ran before.
struct ChildFrame;
class RealmSwitch {
 public:
  RealmSwitch(Vm& vm, std::shared_ptr<ChildFrame> target);
  ~RealmSwitch();
  RealmSwitch(const RealmSwitch&) = delete;
  RealmSwitch& operator=(const RealmSwitch&) = delete;

 private:
  Vm& vm_;
  std::shared_ptr<ChildFrame> target_;
  std::shared_ptr<ChildFrame> previous_;
  bool switched_ = false;
};

// A function runs in the realm it was made in (HTML §8.1.3.4, ECMA-262
// §10.2.1.1 PrepareForOrdinaryCall): the realm numbered `realm`
// (Vm::realm_id) entered in `entry` for the call. False when that realm is
// gone (its frame navigated away or left the document): the call then runs
// in the running one.
bool enter_function_realm(Vm& vm, uint32_t realm, std::optional<RealmSwitch>& entry);

// Runs one pending frame task (a navigation, an iframe's load event, a
// storage event) in its realm; false when none was pending.
bool run_one_frame_task(Vm& vm);

}  // namespace js
