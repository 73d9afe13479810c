#pragma once
// The members of audio and video elements, and attachShadow on every
// element (media_natives.cpp).
#include <optional>
#include <string_view>

#include "dom/document.h"
#include "dom/shared_document.h"
#include "js/value.h"

namespace js {

// A member read: undefined when the name is not one of them.
Value read_media_member(const dom::Document& doc, size_t node, std::string_view name);
// A member assignment: none when the name is not one of them.
std::optional<Completion> write_media_member(const dom::SharedDocument& doc, size_t node, std::string_view name,
                                             const Value& v);
// An element's "src" was written (property or setAttribute): a media
// element given a MediaSource URL opens that MediaSource.
void media_src_written(const dom::SharedDocument& doc, size_t node, std::string_view src);

}  // namespace js
