#pragma once
// The CJK face of a render, added only when the page's text needs it.
#include "dom/document.h"
#include "shot/face_registry.h"

namespace shot {

// True when the text holds a character above U+007F that none of the faces maps.
bool page_needs_cjk_face(const dom::Document& doc, const FacesList& faces);

// Appends the CJK face after the three generic faces when the page needs it:
// over `given` when set, else over the system's CJK file (read once per
// process, when first needed). A faces list of any other length is left as it
// is when nothing is given, so that the face never takes a generic position.
void add_cjk_face(const dom::Document& doc, FacesList& faces, paint::FontFace::SharedBytes given);

}  // namespace shot
