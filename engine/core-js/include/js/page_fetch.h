#pragma once
// fetch() for what a page may read of its own origin: a GET through the
// embedder's fetcher (the one external scripts use), answered with a
// settled promise of a small Response object (ok, status, url, text(),
// json()). Other origins are refused, since no CORS check is made here.
#include <cstddef>

#include "js/value.h"

namespace js {

Completion page_fetch_native(const Value& self, const Value* args, size_t argc);

}  // namespace js
