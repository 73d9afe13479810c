// The global table: every global name of a fresh realm in install order,
// with its kind and what makes its value. A row whose native has not been
// written yet binds `noop_native` (callable, answers undefined) under its
// placeholder name below.
#include <array>

#include "builtins/regex_methods.h"
#include "dom/dom_exception.h"
#include "dom/document_factories.h"
#include "dom/form_data.h"
#include "js/canvas2d.h"
#include "dom/markup_members.h"
#include "js/buffers.h"
#include "js/debugger_engine.h"
#include "js/event_loop.h"
#include "js/wasm_api.h"
#include "js/event_objects.h"
#include "js/intl.h"
#include "js/media_source.h"
#include "js/observers.h"
#include "js/page_fetch.h"
#include "js/page_location.h"
#include "js/range_globals.h"
#include "js/script_threads.h"
#include "js/streams.h"
#include "js/web_audio.h"
#include "js/web_data.h"
#include "js/webcodecs.h"
#include "js/webvtt.h"
#include "realm/global_natives.h"
#include "realm/global_table.h"

namespace js {

namespace {

// Keeps the realm's globals as a readable list and turns it, during compilation, into a compact
// table that is read back one row at a time. written_rows() pairs each name with its kind and its
// native, maker or installer. Constant evaluation then joins the texts in kRowText, gathers the
// functions in kNatives, kMakers and kInstallers, and stores offsets and indices in kPackedRows.
// At run time global_row() rebuilds a GlobalRow from those constants, so a caller walks the
// indices upward to install in order. The brand names and constructor lengths are separate lists,
// meant for use after the rows are installed.
Value make_dom_exception_global(const GlobalBindings&) { return make_dom_exception_constructor(); }
// The bindings parameter is there to fit GlobalMaker and stays unnamed because this maker is used
// by a lazy_row. Such a maker runs when the name is first read, so it must not depend on which
// globals were already built.
Value make_event_global(const GlobalBindings&) { return make_event_constructor("Event", event_construct); }
// A lazy maker like the one for Event. Only the name and the construct native differ, so both
// constructors come from make_event_constructor, whereas UIEvent and its like are plain
// constructor rows.
Value make_custom_event_global(const GlobalBindings&) {
  return make_event_constructor("CustomEvent", custom_event_construct);
}
// WebSockets §4: CloseEvent has a prototype of its own (no initCloseEvent).
Value make_close_event_global(const GlobalBindings&) {
  // The construct native is the same template that the constructor rows for UIEvent or MouseEvent
  // instantiate. What differs is the route: going through make_event_constructor yields a finished
  // constructor value, so the table lists CloseEvent as a lazy row and not as a constructor row.
  return make_event_constructor("CloseEvent", event_interface_construct_of<EventInterface::CloseEvent>);
}

// Read only while compiling (a function, so no copy of it is kept in the
// program): the program carries the packed form below.
constexpr auto written_rows() {
  // std::to_array deduces the row count, so adding a row needs no number changed elsewhere.
  // Position matters, because a Made row may read bindings built by earlier rows: parseInt stands
  // before Number for that reason. LazyMade rows do not depend on their neighbours in this way.
  // For an installer row the first string names the installer and the last one lists the globals
  // it adds, separated by spaces.
  return std::to_array<GlobalRow>({
    intrinsic_row("eval", IntrinsicId::Eval),
    constructor_row("AbortController", abort_controller_construct),
    lazy_row("AbortSignal", make_abort_signal_object),
    made_row("indexedDB", make_indexed_db_object),
    installer_row("install_web_audio", install_web_audio,
                  "OfflineAudioContext webkitOfflineAudioContext AudioContext webkitAudioContext"),
    installer_row("install_webcodecs", install_webcodecs,
                  "EncodedAudioChunk EncodedVideoChunk AudioData VideoFrame AudioDecoder AudioEncoder VideoDecoder "
                  "VideoEncoder ImageDecoder"),
    installer_row("install_vtt_cue", install_vtt_cue, "VTTCue TextTrackCue WebVTT"),
    debugger_installer_row("install_debugger_natives", install_debugger_natives,
                           "__debug_enable __debug_disable __debug_paused __debug_hits __debug_resume "
                           "__debug_pause_exceptions __debug_frame_scope __debug_eval_frame __debug_set_breakpoint "
                           "__debug_clear_breakpoint __debug_clear_breakpoints __debug_set_interactive __debug_step "
                           "__debug_script_source __debug_possible_lines __debug_promise_state"),
    lazy_row("WebSocket", make_websocket_constructor),
    constructor_row("Worker", worker_construct, headers_call),
    made_row("customElements", make_custom_elements_object),
    native_row("fetch", page_fetch_native),
    lazy_row("DOMException", make_dom_exception_global),
    lazy_row("Event", make_event_global),
    lazy_row("CustomEvent", make_custom_event_global),
    constructor_row("UIEvent", event_interface_construct_of<EventInterface::UIEvent>, nullptr, 1),
    constructor_row("MouseEvent", event_interface_construct_of<EventInterface::MouseEvent>, nullptr, 1),
    constructor_row("PointerEvent", event_interface_construct_of<EventInterface::PointerEvent>, nullptr, 1),
    constructor_row("KeyboardEvent", event_interface_construct_of<EventInterface::KeyboardEvent>, nullptr, 1),
    constructor_row("FocusEvent", event_interface_construct_of<EventInterface::FocusEvent>, nullptr, 1),
    constructor_row("InputEvent", event_interface_construct_of<EventInterface::InputEvent>, nullptr, 1),
    constructor_row("WheelEvent", event_interface_construct_of<EventInterface::WheelEvent>, nullptr, 1),
    constructor_row("TouchEvent", event_interface_construct_of<EventInterface::TouchEvent>, nullptr, 1),
    constructor_row("DragEvent", event_interface_construct_of<EventInterface::DragEvent>, nullptr, 1),
    constructor_row("ClipboardEvent", event_interface_construct_of<EventInterface::ClipboardEvent>, nullptr, 1),
    constructor_row("CompositionEvent", event_interface_construct_of<EventInterface::CompositionEvent>, nullptr, 1),
    constructor_row("ProgressEvent", event_interface_construct_of<EventInterface::ProgressEvent>, nullptr, 1),
    constructor_row("MessageEvent", event_interface_construct_of<EventInterface::MessageEvent>, nullptr, 1),
    constructor_row("PopStateEvent", event_interface_construct_of<EventInterface::PopStateEvent>, nullptr, 1),
    constructor_row("HashChangeEvent", event_interface_construct_of<EventInterface::HashChangeEvent>, nullptr, 1),
    constructor_row("AnimationEvent", event_interface_construct_of<EventInterface::AnimationEvent>, nullptr, 1),
    constructor_row("TransitionEvent", event_interface_construct_of<EventInterface::TransitionEvent>, nullptr, 1),
    constructor_row("ErrorEvent", event_interface_construct_of<EventInterface::ErrorEvent>, nullptr, 1),
    constructor_row("StorageEvent", event_interface_construct_of<EventInterface::StorageEvent>, nullptr, 1),
    lazy_row("CloseEvent", make_close_event_global),
    constructor_row("SubmitEvent", event_interface_construct_of<EventInterface::SubmitEvent>, nullptr, 1),
    constructor_row("FormDataEvent", event_interface_construct_of<EventInterface::FormDataEvent>, nullptr, 1),
    constructor_row("ToggleEvent", event_interface_construct_of<EventInterface::ToggleEvent>, nullptr, 1),
    constructor_row("PromiseRejectionEvent", event_interface_construct_of<EventInterface::PromiseRejectionEvent>,
                    nullptr, 1),
    native_row("setTimeout", native_set_timeout),
    native_row("setInterval", native_set_interval),
    native_row("requestAnimationFrame", native_animation_frame),
    native_row("cancelAnimationFrame", native_clear_timer),
    native_row("requestIdleCallback", native_animation_frame),
    native_row("cancelIdleCallback", native_clear_timer),
    made_row("crypto", make_crypto_object),
    native_row("clearTimeout", native_clear_timer),
    native_row("clearInterval", native_clear_timer),
    native_row("__dynamic_import__", dynamic_import_native),
    made_row("__import_meta__", make_import_meta_object),
    native_row("queueMicrotask", native_queue_microtask),
    native_row("reportError", native_report_error),
    lazy_row("Promise", make_promise_constructor),
    constructor_row("XMLHttpRequest", xhr_construct, xhr_construct),
    error_row("Error"),
    error_row("TypeError"),
    error_row("RangeError"),
    error_row("SyntaxError"),
    error_row("ReferenceError"),
    error_row("EvalError"),
    error_row("URIError"),
    error_row("AggregateError"),
    lazy_row("Math", make_math_object),
    made_row("globalThis", make_global_object),
    native_row("getSelection", get_selection_native),
    constructor_row("ReadableStream", readable_stream_construct, headers_call),
    native_row("getComputedStyle", get_computed_style_native),
    lazy_row("CSS", make_css_object),
    native_row("matchMedia", match_media_native),
    made_row("localStorage", make_local_storage_object),
    made_row("sessionStorage", make_session_storage_object),
    native_row("__ystar", ystar_native),
    native_row("__accessor_key", accessor_key_native),
    native_row("__iterarr", iterarr_native),
    native_row("__make_generator", make_generator_native),
    native_row("__object_rest", object_rest_native),
    native_row("__for_in_keys", for_in_keys_native),
    native_row("__async_iter_open", async_iter_open_native),
    native_row("__async_iter_done", async_iter_done_native),
    native_row("__template_object", template_object_native),
    native_row("__super_construct", super_construct_native),
    native_row("__derived_result", derived_result_native),
    native_row("__derived_bind", derived_bind_native),
    native_row("__class_define", class_define_native),
    native_row("__class_heritage", class_heritage_native),
    native_row("__class_name", class_name_native),
    native_row("__class_call_error", class_call_error_native),
    native_row("__define_fields", define_fields_native),
    native_row("__super_get", super_get_native),
    native_row("__super_set", super_set_native),
    native_row("__private_get", private_get_native),
    native_row("__private_set", private_set_native),
    native_row("__private_call", private_call_native),
    native_row("__private_update", private_update_native),
    native_row("__private_define", private_define_native),
    native_row("__private_in", private_in_native),
    native_row("__private_brand", private_brand_native),
    made_row("Map", make_map_constructor),
    lazy_row("Set", make_set_constructor),
    lazy_row("URL", make_url_global),
    constructor_row("URLSearchParams", search_params_construct, noop_native),
    constructor_row("FormData", form_data_construct),
    made_row("Headers", make_headers_global),
    constructor_row("Request", request_construct, headers_call),
    made_row("Response", make_response_global),
    lazy_row("DOMMatrix", make_dom_matrix_global),
    lazy_row("WebKitCSSMatrix", make_dom_matrix_alias),
    constructor_row("Image", image_construct),
    constructor_row("Option", option_construct),
    constructor_row("Audio", audio_construct),
    constructor_row("Path2D", path2d_construct),
    constructor_row("BroadcastChannel", broadcast_channel_construct, headers_call),
    constructor_row("XMLSerializer", xml_serializer_construct),
    lazy_row("IntersectionObserver", make_intersection_observer_global),
    made_row("IntersectionObserverEntry", make_intersection_observer_entry),
    lazy_row("ResizeObserver", make_resize_observer_global),
    constructor_row("MutationObserver", mutation_observer_construct),
    made_row("location", make_location_global),
    made_row("origin", make_origin_global),
    made_row("isSecureContext", make_secure_context_global),
    native_row("alert", alert_native),
    native_row("confirm", confirm_native),
    native_row("prompt", prompt_native),
    native_row("open", null_native),
    native_row("close", noop_native),
    made_row("closed", make_false_global),
    native_row("print", noop_native),
    native_row("stop", noop_native),
    lazy_row("navigator", make_navigator_global),
    made_row("history", make_history_global),
    made_row("this", make_this_global),
    made_row("Iterator", make_iterator_global),
    native_row("__wasm_validate", wasm_validate_native),
    native_row("__wasm_instantiate", wasm_instantiate_native),
    native_row("__wasm_export_names", wasm_export_names_native),
    native_row("__wasm_has_memory", wasm_has_memory_native),
    native_row("__wasm_memory", wasm_memory_native),
    intrinsic_row("__wasm_call", IntrinsicId::WasmCall),
    native_row("__wasm_export_function", wasm_export_function_native),
    native_row("__wasm_import_names", wasm_import_names_native),
    native_row("__wasm_bind_imports", wasm_bind_imports_native),
    native_row("__wasm_global_imports", wasm_global_imports_native),
    native_row("__wasm_set_import_globals", wasm_set_import_globals_native),
    native_row("__wasm_memory_import", wasm_memory_import_native),
    native_row("__wasm_seed_memory", wasm_seed_memory_native),
    native_row("__wasm_grow", wasm_grow_native),
    native_row("__wasm_table_new", wasm_table_new_native),
    native_row("__wasm_table_length", wasm_table_length_native),
    native_row("__wasm_table_get", wasm_table_get_native),
    native_row("__wasm_table_set", wasm_table_set_native),
    native_row("__wasm_table_grow", wasm_table_grow_native),
    native_row("__wasm_export_tables", wasm_export_tables_native),
    native_row("__wasm_table_imports", wasm_table_imports_native),
    native_row("__wasm_module_global_imports", wasm_module_global_imports_native),
    native_row("__wasm_link", wasm_link_native),
    native_row("__wasm_start", wasm_start_native),
    native_row("__wasm_memory_new", wasm_memory_new_native),
    native_row("__wasm_export_memory", wasm_export_memory_native),
    native_row("__wasm_memory_buffer", wasm_memory_buffer_native),
    native_row("__wasm_memory_grow", wasm_memory_grow_native),
    native_row("__wasm_module_imports", wasm_module_imports_native),
    native_row("__wasm_module_exports", wasm_module_exports_native),
    native_row("__wasm_custom_sections", wasm_custom_sections_native),
    native_row("__wasm_error_prototypes", wasm_error_prototypes_native),
    native_row("__wasm_global_new", wasm_global_new_native),
    native_row("__wasm_global_get", wasm_global_get_native),
    native_row("__wasm_global_set", wasm_global_set_native),
    native_row("__wasm_export_globals", wasm_export_globals_native),
    native_row("__wasm_share_import_global", wasm_share_import_global_native),
    lazy_row("Reflect", make_reflect_object),
    lazy_row("Proxy", make_proxy_constructor),
    lazy_row("BigInt", make_bigint_constructor),
    lazy_row("Date", make_date_constructor),
    made_row("performance", make_performance_object),
    made_row("PerformanceObserver", make_performance_observer_constructor),
    lazy_row("Function", make_function_constructor),
    lazy_row("RegExp", make_regexp_constructor),

    lazy_row("Symbol", make_symbol_object),
    made_row("console", make_console_global),
    native_row("parseInt", parse_int_native, 2),
    native_row("parseFloat", parse_float_native, 1),
    native_row("isNaN", global_is_nan_native, 1),
    native_row("isFinite", global_is_finite_native, 1),
    native_row("encodeURIComponent", encode_uri_component_native, 1),
    native_row("encodeURI", encode_uri_native, 1),
    native_row("decodeURIComponent", decode_uri_component_native, 1),
    native_row("escape", escape_native, 1),
    native_row("unescape", unescape_native, 1),
    native_row("decodeURI", decode_uri_native, 1),
    lazy_row("String", make_string_constructor),
    made_row("Number", make_number_constructor),
    lazy_row("Boolean", make_boolean_constructor),
    interface_row("EventTarget"),
    interface_row("Node"),
    interface_row("Element"),
    interface_row("CharacterData"),
    interface_row("Text"),
    interface_row("CDATASection"),
    interface_row("Comment"),
    interface_row("ProcessingInstruction"),
    interface_row("Document"),
    interface_row("HTMLDocument"),
    interface_row("XMLDocument"),
    interface_row("DocumentType"),
    interface_row("DocumentFragment"),
    interface_row("ShadowRoot"),
    interface_row("HTMLElement"),
    interface_row("SVGElement"),
    interface_row("HTMLUnknownElement"),
    interface_row("HTMLMediaElement"),
    interface_row("HTMLAnchorElement"),
    interface_row("HTMLAreaElement"),
    interface_row("HTMLAudioElement"),
    interface_row("HTMLBRElement"),
    interface_row("HTMLBaseElement"),
    interface_row("HTMLDetailsElement"),
    interface_row("HTMLDirectoryElement"),
    interface_row("HTMLFontElement"),
    interface_row("HTMLFrameElement"),
    interface_row("HTMLFrameSetElement"),
    interface_row("HTMLMarqueeElement"),
    interface_row("HTMLMenuElement"),
    interface_row("HTMLModElement"),
    interface_row("HTMLParamElement"),
    interface_row("HTMLBodyElement"),
    interface_row("HTMLButtonElement"),
    interface_row("HTMLCanvasElement"),
    interface_row("HTMLDListElement"),
    interface_row("HTMLDataElement"),
    interface_row("HTMLDataListElement"),
    interface_row("HTMLDialogElement"),
    interface_row("HTMLDivElement"),
    interface_row("HTMLEmbedElement"),
    interface_row("HTMLFieldSetElement"),
    interface_row("HTMLFormElement"),
    interface_row("HTMLHRElement"),
    interface_row("HTMLHeadElement"),
    interface_row("HTMLHeadingElement"),
    interface_row("HTMLHtmlElement"),
    interface_row("HTMLIFrameElement"),
    interface_row("HTMLImageElement"),
    interface_row("HTMLInputElement"),
    interface_row("HTMLLIElement"),
    interface_row("HTMLLabelElement"),
    interface_row("HTMLLegendElement"),
    interface_row("HTMLLinkElement"),
    interface_row("HTMLMapElement"),
    interface_row("HTMLMetaElement"),
    interface_row("HTMLMeterElement"),
    interface_row("HTMLOListElement"),
    interface_row("HTMLObjectElement"),
    interface_row("HTMLOptGroupElement"),
    interface_row("HTMLOptionElement"),
    interface_row("HTMLOutputElement"),
    interface_row("HTMLParagraphElement"),
    interface_row("HTMLPictureElement"),
    interface_row("HTMLPreElement"),
    interface_row("HTMLProgressElement"),
    interface_row("HTMLQuoteElement"),
    interface_row("HTMLScriptElement"),
    interface_row("HTMLSelectElement"),
    interface_row("HTMLSlotElement"),
    interface_row("HTMLSourceElement"),
    interface_row("HTMLSpanElement"),
    interface_row("HTMLStyleElement"),
    interface_row("HTMLTableCaptionElement"),
    interface_row("HTMLTableCellElement"),
    interface_row("HTMLTableColElement"),
    interface_row("HTMLTableElement"),
    interface_row("HTMLTableRowElement"),
    interface_row("HTMLTableSectionElement"),
    interface_row("HTMLTemplateElement"),
    interface_row("HTMLTextAreaElement"),
    interface_row("HTMLTimeElement"),
    interface_row("HTMLTitleElement"),
    interface_row("HTMLTrackElement"),
    interface_row("HTMLUListElement"),
    interface_row("HTMLVideoElement"),
    interface_row("HTMLCollection"),
    interface_row("NodeList"),
    interface_row("DOMTokenList"),
    interface_row("NamedNodeMap"),
    interface_row("Attr"),
    interface_row("Window"),
    interface_row("CSSStyleDeclaration"),
    interface_row("DOMStringMap"),
    interface_row("DOMRect"),
    interface_row("DOMRectReadOnly"),
    interface_row("StyleSheet"),
    interface_row("CSSStyleSheet"),
    interface_row("StyleSheetList"),
    interface_row("CSSRule"),
    interface_row("CSSStyleRule"),
    interface_row("CSSMediaRule"),
    interface_row("CSSSupportsRule"),
    interface_row("CSSKeyframesRule"),
    interface_row("CSSKeyframeRule"),
    interface_row("CSSFontFaceRule"),
    interface_row("CSSImportRule"),
    interface_row("CSSRuleList"),
    interface_row("MediaList"),
    interface_row("MediaQueryList"),
    interface_row("MediaQueryListEvent"),
    interface_row("DOMMatrixReadOnly"),
    interface_row("DOMPoint"),
    interface_row("DOMPointReadOnly"),
    interface_row("DOMQuad"),
    lazy_row("Range", make_range_global),
    interface_row("StaticRange"),
    interface_row("AbstractRange"),
    lazy_row("Selection", make_selection_global),
    interface_row("NodeIterator"),
    interface_row("TreeWalker"),
    interface_row("PerformanceEntry"),
    interface_row("PerformanceNavigationTiming"),
    interface_row("PerformanceResourceTiming"),
    interface_row("PerformanceMark"),
    interface_row("PerformanceMeasure"),
    interface_row("PerformanceObserverEntryList"),
    interface_row("PageTransitionEvent"),
    // "AnimationEvent" and "TransitionEvent" keep their event constructors: pages construct them.
    interface_row("BeforeUnloadEvent"),
    interface_row("HTMLFormControlsCollection"),
    interface_row("RadioNodeList"),
    interface_row("ValidityState"),
    interface_row("FileList"),
    interface_row("CanvasRenderingContext2D"),
    interface_row("CanvasGradient"),
    interface_row("CanvasPattern"),
    interface_row("ImageData"),
    interface_row("SVGSVGElement"),
    interface_row("SVGGraphicsElement"),
    interface_row("MutationRecord"),
    interface_row("CustomElementRegistry"),
    interface_row("IdleDeadline"),
    made_row("NodeFilter", make_node_filter_object),
    made_row("DOMParser", make_dom_parser_constructor),
    lazy_row("Array", make_array_constructor),
    lazy_row("Object", make_object_constructor),
    lazy_row("JSON", make_json_object),
    made_row("NaN", make_nan_global),
    made_row("Infinity", make_infinity_global),
    // The engine resolves `undefined` as a global name like any other.
    made_row("undefined", make_undefined_global),

    installer_row("install_media_source", install_media_source, "MediaSource"),
    installer_row("install_typed_arrays", install_typed_arrays,
                  "ArrayBuffer DataView Uint8Array Int8Array Uint8ClampedArray Uint16Array Int16Array Uint32Array "
                  "Int32Array Float32Array Float64Array BigInt64Array BigUint64Array"),
    installer_row("install_text_codecs", install_text_codecs, "TextEncoder TextDecoder atob btoa"),
    installer_row("install_file_api", install_file_api, "Blob File FileReader"),
    installer_row("install_weak_collections", install_weak_collections, "WeakMap WeakSet WeakRef FinalizationRegistry"),
    installer_row("install_structured_clone", install_structured_clone, "structuredClone"),
    installer_row("install_intl", install_intl, "Intl"),
    installer_row("install_message_channel", install_message_channel, "MessageChannel"),
  });
}

// Sizes the packed table and the scratch tables of functions. It counts rows, not globals:
// install_web_audio is one row but adds four names, and a debugger-only row is counted too.
constexpr size_t kRowCount = written_rows().size();

// Names that get a brand, looked up after installation, so they may come from installer rows as
// well: WeakMap and ArrayBuffer have no row of their own. The list is not derived from the rows,
// so a new constructor stays unbranded until its name is added here, and a renamed one must be
// renamed here too.
constexpr auto kBranded = std::to_array<std::string_view>({
    "Array", "Object", "Function", "Date", "RegExp", "Promise", "Map", "Set", "String", "Number", "Boolean",
    "Symbol", "BigInt", "WeakMap", "WeakSet", "ArrayBuffer", "Uint8Array", "Int8Array", "Uint8ClampedArray", "Uint16Array",
    "Int16Array", "Uint32Array", "Int32Array", "Float32Array", "Float64Array", "URL", "URLSearchParams",
    "Headers", "Request", "Response", "FormData", "XMLHttpRequest", "Event", "CustomEvent", "UIEvent", "MouseEvent",
    "PointerEvent", "WheelEvent", "DragEvent", "KeyboardEvent", "FocusEvent", "InputEvent", "TouchEvent",
    "CompositionEvent", "ClipboardEvent", "ProgressEvent", "MessageEvent", "PopStateEvent", "HashChangeEvent",
    "AnimationEvent", "TransitionEvent", "ErrorEvent", "StorageEvent", "CloseEvent", "SubmitEvent", "FormDataEvent",
    "ToggleEvent", "PromiseRejectionEvent",
});

// The "length" ECMA-262 gives each constructor of the language (§20 to §28).
constexpr auto kConstructorLengths = std::to_array<ConstructorLength>({
    {"Object", 1},        {"Function", 1},        {"Array", 1},         {"String", 1},
    {"Number", 1},        {"Boolean", 1},         {"Symbol", 0},        {"BigInt", 1},
    {"Date", 7},          {"RegExp", 2},          {"Promise", 1},       {"Proxy", 2},
    {"Map", 0},           {"Set", 0},             {"WeakMap", 0},       {"WeakSet", 0},
    {"WeakRef", 1},       {"FinalizationRegistry", 1}, {"ArrayBuffer", 1}, {"SharedArrayBuffer", 1},
    {"DataView", 1},      {"Int8Array", 3},       {"Uint8Array", 3},    {"Uint8ClampedArray", 3},
    {"Int16Array", 3},    {"Uint16Array", 3},     {"Int32Array", 3},    {"Uint32Array", 3},
    {"Float32Array", 3},  {"Float64Array", 3},    {"BigInt64Array", 3}, {"BigUint64Array", 3},
    {"Iterator", 0},      {"AggregateError", 2},  {"Error", 1},         {"EvalError", 1},
    {"RangeError", 1},    {"ReferenceError", 1},  {"SyntaxError", 1},   {"TypeError", 1},
    {"URIError", 1},
});

// The rows packed at compile time: names and installer lists as offsets
// into one text, functions as indices into tables that hold each function
// once. A table of pointers would need a load-time relocation per pointer
// in every process, on pages the loader must copy.
constexpr size_t kRowTextSize = [] {
  // Adds up the characters of both texts in every row. The row install_web_audio gives 17 for its
  // name and 77 for its four listed globals, 94 in all; a row without a list gives just its name.
  // The sum has to be known first because it is the array size of kRowText.
  size_t n = 0;
  for (const GlobalRow& row : written_rows()) n += row.name.size() + row.adds.size();
  return n;
}();

// All names and lists run together with no separator or terminator, so a piece can be read only
// with its stored offset and length. The text begins with "eval" followed directly by
// "AbortController".
constexpr auto kRowText = [] {
  std::array<char, kRowTextSize> text{};
  size_t at = 0;
  for (const GlobalRow& row : written_rows()) {
    // Name first, then the list, row by row. The packing loop in kPackedRows advances its offset
    // in this same order without looking at the text, so the two loops must be changed together.
    for (char c : row.name) text[at++] = c;
    for (char c : row.adds) text[at++] = c;
  }
  return text;
}();

// Each distinct non-null pointer of `field` over the rows, in first-use order.
template <class Fn, size_t N>
struct DistinctFns {
  // Filled from the front; slots from `count` onward stay null. N is a capacity that must cover
  // the worst case, since add() does not compare `count` with it.
  std::array<Fn, N> fns{};
  size_t count = 0;
  // A linear search over the filled part, with 0xFFFF meaning not found. It runs during constant
  // evaluation, so its cost falls on the build and not on starting a realm.
  constexpr uint16_t index_of(Fn fn) const {
    for (size_t i = 0; i < count; ++i)
      if (fns[i] == fn) return static_cast<uint16_t>(i);
    return 0xFFFF;
  }
  // Skips null, so rows without such a function leave no entry, and skips a pointer already held.
  // native_clear_timer, for example, is named by four rows (cancelAnimationFrame,
  // cancelIdleCallback, clearTimeout, clearInterval) but takes one slot. Because entries are only
  // appended, an index once given does not change.
  constexpr void add(Fn fn) {
    if (fn != nullptr && index_of(fn) == 0xFFFF) fns[count++] = fn;
  }
};

// Runs `pick` on every row to collect one type of function. Fn is named by the caller because it
// cannot be deduced, while Pick is deduced from the argument. The result is oversized, and
// exact_fns() trims it.
template <class Fn, class Pick>
constexpr auto distinct_fns(Pick pick) {
  // Twice the row count, because pick_natives offers two pointers per row, `native` and `call`.
  // With makers or installers at most one is offered, so the same capacity is more than enough.
  DistinctFns<Fn, kRowCount * 2> all;
  for (const GlobalRow& row : written_rows()) pick(row, all);
  return all;
}

// Construct and call natives share one table, so a function used in both roles is stored once:
// XMLHttpRequest passes xhr_construct for both and gets the same index twice. In row order the
// table starts with abort_controller_construct at 0, worker_construct at 1 and headers_call at 2,
// and the later rows that pass headers_call reuse 2.
constexpr auto pick_natives = [](const GlobalRow& row, auto& out) {
  out.add(row.native);
  out.add(row.call);
};
// Covers Made and LazyMade rows alike, since both keep their function in `make`; the kind, not the
// table, tells them apart later. Rows of other kinds hold null there and add nothing.
constexpr auto pick_makers = [](const GlobalRow& row, auto& out) { out.add(row.make); };
constexpr auto pick_installers = [](const GlobalRow& row, auto& out) { out.add(row.install); };

// Copies the distinct functions into an array with no spare slots. Count must be the `count` that
// distinct_fns() gives for the same Fn and pick. A smaller value would drop functions from the
// end, and a larger one would leave null entries in the final table.
template <class Fn, size_t Count, class Pick>
constexpr std::array<Fn, Count> exact_fns(Pick pick) {
  const auto all = distinct_fns<Fn>(pick);
  std::array<Fn, Count> fns{};
  for (size_t i = 0; i < Count; ++i) fns[i] = all.fns[i];
  return fns;
}

// The counts are separate constants because an array's size must be a template argument before the
// array can be filled. The collection is therefore evaluated once for the count and again inside
// exact_fns() for the contents; both walk the same rows, so they agree.
constexpr size_t kNativeCount = distinct_fns<NativeFn>(pick_natives).count;
constexpr size_t kMakerCount = distinct_fns<GlobalMaker>(pick_makers).count;
constexpr size_t kInstallerCount = distinct_fns<GlobalInstaller>(pick_installers).count;

// The tables that remain for run time, one pointer for each distinct function. Their order follows
// the first use in the rows, so inserting or moving a row can renumber entries. Indices have
// meaning only within one build and should not be stored or written down elsewhere.
constexpr auto kNatives = exact_fns<NativeFn, kNativeCount>(pick_natives);
constexpr auto kMakers = exact_fns<GlobalMaker, kMakerCount>(pick_makers);
constexpr auto kInstallers = exact_fns<GlobalInstaller, kInstallerCount>(pick_installers);

// Stands for a null function in the packed indices. A real index must stay below it, which limits
// a table reached through a uint16_t to 65535 entries, numbered 0 to 65534.
constexpr uint16_t kNone = 0xFFFF;

// A GlobalRow without pointers: its texts are offsets into kRowText and its functions are indices.
// A field added to GlobalRow needs a place here, a line in the packing loop, a line in unpack()
// and a comparison in packed_rows_match(), or its value is lost on the way.
struct PackedRow {
  uint16_t name_at;
  // Equals name_at plus name_length, since the list follows its name in the text. It is set even
  // when the list is empty, and adds_length of 0 then yields an empty view.
  uint16_t adds_at;
  uint16_t adds_length;
  uint16_t native;  // kNatives, or kNone
  uint16_t call;    // kNatives, or kNone
  // One index serves two tables, so it must be read together with `kind`: index 0 is
  // install_web_audio in an installer row but make_abort_signal_object in a made or lazy one.
  uint16_t fn;      // kMakers for made rows, kInstallers for installer rows, else kNone
  // One byte, so a name may have at most 255 characters. The cast that fills it would cut a longer
  // length silently, and the round-trip check is what would then stop the build.
  uint8_t name_length;
  GlobalKind kind;
  // Has no value for "none". Rows of other kinds carry the default, IntrinsicId::Eval, so this
  // field means something only when `kind` is Intrinsic.
  IntrinsicId intrinsic;
  uint8_t length;
  bool debugger_only;
};

// Finds a function's position in a finished table. Null gives kNone, and so does a function the
// table lacks. Packing alone cannot tell these two apart, but a lost function comes back as null
// from unpack() and fails the comparison with the written row.
template <class Fn, size_t N>
constexpr uint16_t index_in(const std::array<Fn, N>& fns, Fn fn) {
  if (fn == nullptr) return kNone;
  for (size_t i = 0; i < N; ++i)
    if (fns[i] == fn) return static_cast<uint16_t>(i);
  return kNone;
}

constexpr auto kPackedRows = [] {
  // Keeps text offsets, native indices and maker indices within uint16_t and clear of kNone. The
  // build stops here when the table outgrows these fields, before any cast could wrap a value.
  static_assert(kRowTextSize < kNone && kNativeCount < kNone && kMakerCount < kNone);
  // Held in a local so that the `row` references taken in the loop stay valid and the list is
  // built once for this pass.
  const auto rows = written_rows();
  std::array<PackedRow, kRowCount> packed{};
  // The running offset into kRowText. "eval" sits at 0 with length 4, so its empty list is at 4
  // and AbortController starts at 4 too. That name has 15 characters, which puts AbortSignal at
  // 19, indexedDB at 30 and install_web_audio at 39, whose list begins at 56 and ends just before
  // 133.
  size_t at = 0;
  for (size_t i = 0; i < kRowCount; ++i) {
    const GlobalRow& row = rows[i];
    PackedRow& p = packed[i];
    p.name_at = static_cast<uint16_t>(at);
    p.name_length = static_cast<uint8_t>(row.name.size());
    // Must come before adds_at is taken, because the list starts where the name ends.
    at += row.name.size();
    p.adds_at = static_cast<uint16_t>(at);
    p.adds_length = static_cast<uint16_t>(row.adds.size());
    at += row.adds.size();
    p.native = index_in(kNatives, row.native);
    p.call = index_in(kNatives, row.call);
    // The kind picks the table to search. Constructor, native, error and interface rows have a
    // null `make`, so they end with kNone. Error and interface rows have no function index at all;
    // their name and kind are all that installing them needs.
    p.fn = row.kind == GlobalKind::Installer ? index_in(kInstallers, row.install) : index_in(kMakers, row.make);
    p.kind = row.kind;
    p.intrinsic = row.intrinsic;
    p.length = row.length;
    p.debugger_only = row.debugger_only;
  }
  return packed;
}();

// The reverse of the packing loop. It returns a row by value, but its two string views point into
// kRowText, which lives as long as the program, so they may be kept after the row is gone. The
// views are not null-terminated and must be used with their size.
constexpr GlobalRow unpack(const PackedRow& p) {
  GlobalRow row{.name = std::string_view(kRowText.data() + p.name_at, p.name_length), .kind = p.kind};
  // Tests for kNone before indexing, since 0xFFFF lies outside the table. When the test fails the
  // member keeps its default of nullptr, which is how a constructor row with no call native comes
  // back.
  if (p.native != kNone) row.native = kNatives[p.native];
  if (p.call != kNone) row.call = kNatives[p.call];
  row.intrinsic = p.intrinsic;
  if (p.fn != kNone) {
    // Uses the same choice by kind as the packing step. If the two differed, an index would be
    // looked up in the wrong table.
    if (p.kind == GlobalKind::Installer) row.install = kInstallers[p.fn];
    else row.make = kMakers[p.fn];
  }
  row.adds = std::string_view(kRowText.data() + p.adds_at, p.adds_length);
  row.debugger_only = p.debugger_only;
  row.length = p.length;
  return row;
}

// Each row unpacks to what it was written as.
constexpr bool packed_rows_match() {
  const auto rows = written_rows();
  for (size_t i = 0; i < kRowCount; ++i) {
    const GlobalRow& row = rows[i];
    const GlobalRow back = unpack(kPackedRows[i]);
    if (back.name != row.name || back.kind != row.kind || back.native != row.native || back.call != row.call ||
        back.intrinsic != row.intrinsic || back.make != row.make || back.install != row.install ||
        back.adds != row.adds || back.debugger_only != row.debugger_only || back.length != row.length)
      return false;
  }
  return true;
}
// Makes any mismatch a build error: a truncated length, a wrong offset, a function missing from
// its table or a field that unpack() forgets. It costs nothing at run time.
static_assert(packed_rows_match());

}  // namespace

// Includes the debugger-only rows, because this table does no filtering. Whoever walks it must
// test debugger_only against the realm being built.
size_t global_row_count() { return kPackedRows.size(); }

// Requires i to be less than global_row_count(); the index is not checked. The row is rebuilt on
// each call, so a caller needing several fields should keep the result instead of calling again
// for each one.
GlobalRow global_row(size_t i) { return unpack(kPackedRows[i]); }

// The span refers to constant data that lasts for the whole program, so it can be kept without
// copying. Its order carries no link to the row order, so entries are matched by name.
std::span<const ConstructorLength> constructor_lengths() { return kConstructorLengths; }

// Like constructor_lengths(), a view of program-long constants to be matched by name. It is to be
// used after the rows are installed, since some of its names come from installer rows near the end
// of the table.
std::span<const std::string_view> branded_constructor_names() { return kBranded; }

}  // namespace js
