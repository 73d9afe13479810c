#pragma once
// The page document shared between the page pipeline and the script wrappers:
// reference counted, with a run-time borrow check on every access (one writer
// or any number of readers), all on the engine thread.
#include <memory>
#include <utility>

#include "base/thread_cell.h"
#include "dom/document.h"

namespace dom {

using SharedDocument = std::shared_ptr<base::ThreadCell<Document>>;

inline SharedDocument make_shared_document(Document doc = Document()) {
  return std::make_shared<base::ThreadCell<Document>>(std::in_place, std::move(doc));
}

}  // namespace dom
