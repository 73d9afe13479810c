#pragma once
// HPACK header compression (RFC 7541): a stateless encoder for request header
// lists and a full decoder with its dynamic table for response header blocks.
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/result.h"
#include "net/header_list.h"

namespace net::hpack {

using Bytes = std::vector<uint8_t>;
using Field = std::pair<std::string, std::string>;

// Bounds on what one block may make the decoder produce.
inline constexpr uint64_t kMaxHeaderListBytes = 262144;  // names and values of one block
inline constexpr uint64_t kMaxHuffmanOutput = 262144;    // one Huffman-coded string
inline constexpr int kMaxContinuationOctets = 5;         // of one prefixed integer
inline constexpr uint64_t kDefaultTableSize = 4096;      // the HEADER_TABLE_SIZE the client announces

// One connection's decoding context. The table keeps the octets as received,
// so its sizes match the peer encoder's even for names that are not UTF-8.
struct HpackDecoder {
  std::deque<Field> entries;  // the front is the newest
  uint64_t size = 0;          // sum of name + value + 32 over entries (RFC 7541 §4.1)
  uint64_t max_size = kDefaultTableSize;
  uint64_t limit = kDefaultTableSize;  // the largest size update the peer may ask for

  // A new announced limit, applied to the table at once (as once the peer has
  // acknowledged the setting): both the limit and the maximum size become it.
  void set_table_size(uint64_t size_limit);
  void evict_to_max();
};

// Names are lower-cased; static-table matches are indexed, everything else is
// a literal without indexing. Never fails.
Bytes encode_block(const HeaderList& headers);
// Names and values that are not UTF-8 come out with U+FFFD. On error the list
// is lost but table changes made before the error stay.
base::Result<HeaderList> decode_block(HpackDecoder& decoder, std::span<const uint8_t> block);

// Building blocks of the two above (RFC 7541 §5.1, §5.2, §2.3.3, §6.2).
void encode_int(Bytes& out, int prefix_bits, uint8_t first_byte_pattern, uint64_t value);
base::Result<uint64_t> decode_int(std::span<const uint8_t> block, size_t& pos, int prefix_bits);
void encode_string(Bytes& out, std::string_view bytes);
base::Result<std::string> decode_string(std::span<const uint8_t> block, size_t& pos);
base::Result<Field> lookup_index(const HpackDecoder& decoder, uint64_t index);
// The (name, value) octets of a literal representation whose name index has
// `prefix_bits` bits (6 or 4).
base::Result<Field> decode_literal(const HpackDecoder& decoder, std::span<const uint8_t> block, size_t& pos,
                                   int prefix_bits);

// The Huffman code (RFC 7541 Appendix B) in the forms the coder walks.
struct HuffmanTables {
  struct EncodeEntry {
    uint32_t code;
    uint8_t length;
  };
  EncodeEntry encode[257];  // every byte value, then EOS
  // The code tree, node 0 the root: children for bit 0 and 1 (-1: none) and
  // the symbol of a leaf (-1 for an inner node).
  struct Node {
    int32_t child[2] = {-1, -1};
    int16_t symbol = -1;
  };
  std::vector<Node> tree;
  // The same tree walked four bits at a time: one transition per inner node
  // (numbered 0 for the root) and nibble.
  struct Step {
    uint8_t next;    // inner node reached
    uint8_t flags;   // kEmits, kEndsInEos
    uint8_t symbol;  // the byte completed, when kEmits
    uint8_t unused = 0;
  };
  static constexpr uint8_t kEmits = 1, kEndsInEos = 2;
  Step steps[256][16];
  // Per inner node: its depth (bits since the last symbol) and whether it lies
  // on the all-ones path that padding must follow.
  uint8_t depth[256];
  bool on_padding_path[256];
};
// Built once on first use (thread-safe) and shared read-only.
const HuffmanTables& huffman_tables();

// Appends the Huffman decoding of `coded` to `out`.
base::Result<void> huffman_decode(std::span<const uint8_t> coded, std::string& out);

}  // namespace net::hpack
