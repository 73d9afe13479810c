// The HPACK Huffman code (RFC 7541 §5.2, Appendix B): the code tree, a
// four-bits-at-a-time walk of it, and the decoder with its padding rules.
#include <algorithm>

#include "base/invariant.h"
#include "hpack/hpack_tables.h"
#include "net/hpack.h"

namespace net::hpack {
namespace {

void insert_code(std::vector<HuffmanTables::Node>& tree, uint32_t code, int length, int symbol) {
  int32_t node = 0;
  for (int bit = length - 1; bit >= 0; --bit) {
    base::check(tree[node].symbol < 0, "huffman code runs through a leaf");
    const int b = (code >> bit) & 1;
    if (tree[node].child[b] < 0) {
      tree[node].child[b] = static_cast<int32_t>(tree.size());
      tree.emplace_back();
    }
    node = tree[node].child[b];
  }
  base::check(tree[node].child[0] < 0 && tree[node].child[1] < 0, "huffman code ends on an inner node");
  tree[node].symbol = static_cast<int16_t>(symbol);
}

void build_steps(HuffmanTables& t) {
  // Inner nodes numbered in tree order: the root is 0, a complete code over
  // 257 symbols has 256 of them.
  std::vector<int> inner_number(t.tree.size(), -1);
  std::vector<int32_t> inner_nodes;
  for (size_t i = 0; i < t.tree.size(); ++i) {
    if (t.tree[i].symbol >= 0) continue;
    inner_number[i] = static_cast<int>(inner_nodes.size());
    inner_nodes.push_back(static_cast<int32_t>(i));
  }
  base::check(inner_nodes.size() == 256, "huffman code is not complete");

  // Depth and the all-ones path: the nodes reached from the root by 1 bits.
  for (int32_t node = 0; node >= 0 && t.tree[node].symbol < 0; node = t.tree[node].child[1]) {
    t.on_padding_path[inner_number[node]] = true;
  }
  std::vector<std::pair<int32_t, uint8_t>> walk = {{0, 0}};
  while (!walk.empty()) {
    auto [node, d] = walk.back();
    walk.pop_back();
    t.depth[inner_number[node]] = d;
    for (int32_t child : t.tree[node].child) {
      if (t.tree[child].symbol < 0) walk.emplace_back(child, static_cast<uint8_t>(d + 1));
    }
  }

  for (int s = 0; s < 256; ++s) {
    for (int nibble = 0; nibble < 16; ++nibble) {
      HuffmanTables::Step step{0, 0, 0};
      int32_t node = inner_nodes[s];
      for (int bit = 3; bit >= 0; --bit) {
        node = t.tree[node].child[(nibble >> bit) & 1];
        base::check(node >= 0, "huffman code is not complete");
        const int symbol = t.tree[node].symbol;
        if (symbol < 0) continue;
        if (symbol == kEosSymbol) {
          step.flags |= HuffmanTables::kEndsInEos;
          break;
        }
        step.flags |= HuffmanTables::kEmits;
        step.symbol = static_cast<uint8_t>(symbol);
        node = 0;
      }
      step.next = static_cast<uint8_t>(inner_number[node] < 0 ? 0 : inner_number[node]);
      t.steps[s][nibble] = step;
    }
  }
}

HuffmanTables* build_tables() {
  auto* t = new HuffmanTables();
  t->tree.reserve(513);
  t->tree.emplace_back();
  for (int symbol = 0; symbol <= kEosSymbol; ++symbol) {
    const HuffmanCode& c = kHuffmanCodes[symbol];
    t->encode[symbol] = {c.code, c.length};
    insert_code(t->tree, c.code, c.length, symbol);
  }
  build_steps(*t);
  return t;
}

}  // namespace

const HuffmanTables& huffman_tables() {
  static const HuffmanTables* tables = build_tables();  // one-time, thread-safe initialisation
  return *tables;
}

base::Result<void> huffman_decode(std::span<const uint8_t> coded, std::string& out) {
  const HuffmanTables& t = huffman_tables();
  const size_t start = out.size();
  // Every code is at least 5 bits long, so the output has at most 8/5 of the
  // coded length; only a string that long can reach the bound.
  const uint64_t most = coded.size() * uint64_t{8} / 5;
  const bool may_reach_bound = most >= kMaxHuffmanOutput;
  const size_t room = may_reach_bound ? kMaxHuffmanOutput : static_cast<size_t>(most) + 1;
  bool too_long = false;
  uint8_t seen = 0, state = 0;
  out.resize_and_overwrite(start + room, [&](char* buffer, size_t) {
    char* p = buffer + start;
    if (!may_reach_bound) {
      // There is room for every symbol, so no step is checked: an EOS is
      // noted and reported at the end, as nothing after it is kept.
      for (uint8_t byte : coded) {
        const HuffmanTables::Step hi = t.steps[state][byte >> 4];
        *p = static_cast<char>(hi.symbol);
        p += hi.flags & HuffmanTables::kEmits;
        const HuffmanTables::Step lo = t.steps[hi.next][byte & 15];
        *p = static_cast<char>(lo.symbol);
        p += lo.flags & HuffmanTables::kEmits;
        seen |= hi.flags | lo.flags;
        state = lo.next;
      }
      return static_cast<size_t>(p - buffer);
    }
    char* const end = buffer + start + room;
    for (uint8_t byte : coded) {
      for (uint8_t nibble : {static_cast<uint8_t>(byte >> 4), static_cast<uint8_t>(byte & 15)}) {
        const HuffmanTables::Step step = t.steps[state][nibble];
        seen |= step.flags;
        if (step.flags & HuffmanTables::kEndsInEos) return static_cast<size_t>(p - buffer);
        if (step.flags & HuffmanTables::kEmits) {
          if (p == end) {
            too_long = true;
            return static_cast<size_t>(p - buffer);
          }
          *p++ = static_cast<char>(step.symbol);
        }
        state = step.next;
      }
    }
    return static_cast<size_t>(p - buffer);
  });
  if (seen & HuffmanTables::kEndsInEos) return base::fail("huffman: EOS in string");
  if (too_long) return base::fail("huffman: output exceeds bound");
  if (state == 0) return {};
  if (t.depth[state] > 7) return base::fail("huffman: incomplete code padding too long");
  if (!t.on_padding_path[state]) return base::fail("huffman: padding is not the EOS prefix");
  return {};
}

}  // namespace net::hpack
