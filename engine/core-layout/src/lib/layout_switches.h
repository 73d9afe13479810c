#pragma once
// The process-wide layout switches (environment variables read once per
// process; set means present with any value) and the runaway guard.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace layout {

bool layout_guard_enabled();       // OMBRIX_LAYOUT_GUARD
bool font_debug_enabled();         // OMBRIX_FONT_DEBUG
bool verify_intrinsic_enabled();   // OMBRIX_VERIFY_INTRINSIC
bool verify_intrinsic_dump_enabled();  // OMBRIX_VERIFY_INTRINSIC_DUMP
bool intrinsic_memo_disabled();    // OMBRIX_NO_INTRINSIC_MEMO

// Thrown by block layout when the runaway guard trips; the driver catches it
// and ends that layout with the message as its error.
class LayoutAborted : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Counts one layout_block call against the guard (only while it is on):
// a progress line every million calls, LayoutAborted at thirty million.
void count_guarded_call(const std::optional<std::string>& tag, const std::optional<std::uint64_t>& node,
                        std::size_t children, float available_width);
// Every layout_document starts the guard's count afresh.
void reset_guard_count();

}  // namespace layout
