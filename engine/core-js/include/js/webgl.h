#pragma once
// The WebGL 1 context object scripts see, and its natives over the GL core
// (js/gl.h). The object is a plain object: "__glid" names its context,
// "__class__" is "WebGLRenderingContext", then "drawingBufferWidth" and
// "drawingBufferHeight", the GL constants and one native per method. Object
// handles are plain numbers and uniform locations their names. No method
// throws: arguments are converted by fixed rules, and a method whose
// context is missing (a wrong or absent `this`) does nothing and answers its
// default.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "dom/shared_document.h"
#include "js/value.h"

namespace js {

// A new context object over the context of a canvas node of a document
// (made on the first call for that canvas). drawingBufferWidth and
// drawingBufferHeight report the arguments as given; the drawing buffer
// itself is kept within 1..4096 on each side.
Value make_webgl_context(uint64_t width, uint64_t height, uint64_t document, uint64_t canvas);
// The key a document's contexts are filed under.
uint64_t webgl_document_key(const dom::SharedDocument& doc);
// Whether `type` names the WebGL 1 context ("webgl", "experimental-webgl").
bool is_webgl_context_type(std::string_view type);

// getContext(type) of canvas element wrappers: a context object for the
// WebGL 1 types, sized by the element's "width" and "height" attributes
// (300 and 150 when missing or not a non-negative integer); null otherwise.
Completion native_canvas_get_context(const Value& self, const Value* args, size_t argc);

// A stand-in canvas for scripts run without a document: an object with
// "width", "height" and "getContext", whose contexts are filed under
// document 0, canvas 0.
Value make_standin_canvas(uint64_t width, uint64_t height);

// A float list argument: the bytes of a typed array, ArrayBuffer or DataView
// read as little-endian 32-bit floats (a trailing part of a float dropped),
// an Array's elements by ToNumber, anything else empty.
std::vector<float> webgl_float_list(const Value& v);

// The picture an image or canvas element gives texImage2D: only elements
// the page may read are registered by the document's image registry.
struct WebglElementImage {
  uint64_t width = 0;
  uint64_t height = 0;
  std::vector<uint8_t> rgba;
};
using WebglElementImageLookup = std::optional<WebglElementImage> (*)(const Value& element);
// Installs the registry's lookup for this thread (null: no element gives a
// picture, and texImage2D from an element uploads nothing).
void set_webgl_element_image_lookup(WebglElementImageLookup lookup);

}  // namespace js
