#pragma once
// One line of the receipt chain file "seal-chain.jsonl", and the link a new
// capture continues from.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"
#include "shot/capsule_capture.h"

namespace capsule_cmds {

struct ChainRow {
  uint64_t seq = 0;
  std::string receipt_id;  // 64 lower-case hex digits when written by this shell
  uint64_t sealed_at = 0;  // Unix seconds

  // A strict read of one line: an object (other keys skipped, repeats and
  // missing keys refused) or an array of exactly the three values; only
  // white space may follow; nesting deeper than 128 is refused.
  static base::Result<ChainRow> from_line(std::string_view line);
  // {"seq":N,"receipt_id":"…","sealed_at":N} without the line feed.
  std::string to_line() const;
};

// The link the next capture takes from the chain file's text: the last line
// (CR LF or LF ended) that reads as a row decides; a row whose id is not 64
// hex digits, or no such line at all, gives the start values.
shot::ChainLink chain_link_from_text(std::string_view text);

}  // namespace capsule_cmds
