#pragma once
// The removal trace: with OMBRIX_TRACE_REMOVE set to a filter text, every
// attached element that is detached and whose tag, id or class contains the
// filter is reported as a "[remove] <tag> id=\"..\" class=\"..\"" line.
#include "dom/document.h"

namespace dom {

void trace_removal(const Document& doc, NodeId element);

}  // namespace dom
