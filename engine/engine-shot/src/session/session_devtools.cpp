// A live session's developer-tools data: the engine thread's console and
// network logs, and the inspector's nodes after a layout of their own.
#include "session/session_state.h"
#include "shot/devtools_json.h"
#include "shot/box_tree_json.h"

namespace shot {

// The logs are the engine thread's, whatever page wrote them: the session
// only marks that a page is open.
std::string Session::devtools_json() const { return shot::devtools_json(); }

// Style and layout run again over the document as scripts left it; the
// session's paint state stays as it is.
std::string Session::inspect_json() {
  return shot::inspect_json(s_->document, s_->author_css, s_->faces, s_->face_registry, s_->width);
}

}  // namespace shot
