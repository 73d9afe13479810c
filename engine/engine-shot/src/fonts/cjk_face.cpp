/*
 * Looks through a document's text for a character the current faces lack and, on finding one, adds
 * a further face at the end of the list. add_cjk_face runs its checks from cheap to costly: the
 * list's length, then the text walk, then the font bytes, so a page that needs nothing reads no
 * font file.
 */
#include "fonts/cjk_face.h"

#include <unordered_set>

#include "base/utf8.h"
#include "shot/font_set.h"

namespace shot {

namespace {

// The default set's generic positions: sans-serif, monospace, serif.
constexpr size_t kGenericFaces = 3;

}  // namespace

bool page_needs_cjk_face(const dom::Document& doc, const FacesList& faces) {
  std::unordered_set<char32_t> seen;
  std::vector<dom::NodeId> stack{doc.root()};
  while (!stack.empty()) {
    const dom::NodeId n = stack.back();
    stack.pop_back();
    const dom::Node& node = doc.node(n);
    if (node.is_text()) {
      const std::string& text = *node.text();
      for (size_t at = 0; at < text.size();) {
        const char32_t c = base::utf8_next(text, at);
        // A repeated character is tested against the faces once; later copies stop at `seen`.
        if (c <= 0x7F || !seen.insert(c).second) continue;
        bool mapped = false;
        for (const paint::FontFace& face : faces) mapped = mapped || face.maps(c);
        if (!mapped) return true;
      }
    }
    // Pushed in reverse, so that the stack hands the children back in document order.
    for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) stack.push_back(*it);
  }
  return false;
}

void add_cjk_face(const dom::Document& doc, FacesList& faces, paint::FontFace::SharedBytes given) {
  if (!given && faces.size() != kGenericFaces) return;
  if (!page_needs_cjk_face(doc, faces)) return;
  paint::FontFace::SharedBytes bytes = given ? std::move(given) : system_cjk_font_bytes();
  if (!bytes) return;
  if (auto face = paint::FontFace::from_shared_bytes(std::move(bytes), 0)) faces.push_back(std::move(*face));
}

}  // namespace shot
