#pragma once
// The text a function was written as: a slice of its script's source, which
// Function.prototype.toString answers exactly (ECMA-262 §20.2.3.5). The
// script's text is shared by every function sliced from it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace js {

struct SourceSpan {
  std::shared_ptr<const std::string> text;  // none: the front end made the function
  uint32_t begin = 0, end = 0;

  explicit operator bool() const { return text && begin < end && end <= text->size(); }
  std::string_view view() const {
    return *this ? std::string_view(*text).substr(begin, end - begin) : std::string_view();
  }
  // Where a function was written is no part of a tree's shape.
  bool operator==(const SourceSpan&) const { return true; }
};

// A line and column in a source text, both from 1 (0: unknown); the column
// counts UTF-16 units, as script positions do.
struct SourcePlace {
  uint32_t line = 0, column = 0;
  // Where an expression was written is no part of a tree's shape either.
  bool operator==(const SourcePlace&) const { return true; }
};

// One frame of an error's stack: the function running (empty at a script's
// top level), its script's URL and where it stood.
struct StackFrameSite {
  std::string function_name, url;
  SourcePlace place;
};

}  // namespace js
