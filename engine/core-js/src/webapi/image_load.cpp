// Image element loads: a source written by script is fetched through the
// page's fetch host (no CORS read check: an image is not given to script,
// only its size), and its natural size is read from the file's first bytes
// without decoding it. "complete", "naturalWidth" and "naturalHeight" live
// in the node's expandos; "load" or "error" reaches the node's listeners
// through the event loop's element-event queue.
#include "js/builtins.h"
#include "js/dom_bindings.h"
#include "js/document_state.h"
#include "js/event_loop.h"
#include "js/page_fetch.h"
#include "url/url.h"

namespace js {

namespace {

// The image element's record of the node, its host target.
void image_done(const Value& record, ScriptFetchResult& result) {
  const size_t node = static_cast<size_t>(get_member(record, "node").to_number());
  std::optional<std::pair<uint32_t, uint32_t>> size;
  if (result.error.empty() && result.status < 400) size = sniff_image_size(result.body);
  if (size) {
    set_node_expando(node, "naturalWidth", Value::number(size->first));
    set_node_expando(node, "naturalHeight", Value::number(size->second));
  }
  set_node_expando(node, "complete", Value::boolean(true));
  queue_media_event(node, size ? "load" : "error");
}

}  // namespace

void start_image_load(size_t node, std::string_view source) {
  if (source.find_first_not_of(" \t\r\n\f") == std::string_view::npos) return;
  set_node_expando(node, "complete", Value::boolean(false));
  std::optional<url::Url> page = url::parse(document_url());
  std::optional<url::Url> target = url::parse(source, page ? &*page : nullptr);
  ScriptFetchRequest request;
  request.url = target ? target->serialize() : std::string(source);
  request.method = "GET";
  request.no_cors = true;
  fetch_host_start(std::move(request), Value::object_from_pairs({{"node", Value::number(double(node))}}), image_done);
}

}  // namespace js
