#pragma once
// What the cascade reads of an element once, before its candidate rules:
// its lower-cased tag, id and class words, each with its rule-bucket hash
// (so that every bucket map is probed without hashing the name again) and
// its ancestor-filter hash (for the subject pre-test and the children's
// ancestor filter).
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/hash.h"
#include "dom/document.h"

namespace css {

// A name with its bucket-map hash worked out once.
struct HashedName {
  std::string_view text;
  size_t hash = 0;
  explicit HashedName(std::string_view name) : text(name), hash(base::RandomHash{}(name)) {}
  HashedName(std::string_view name, size_t worked_out) : text(name), hash(worked_out) {}
};

struct BucketHash : base::RandomHash {
  using base::RandomHash::operator();
  size_t operator()(const HashedName& name) const { return name.hash; }
};

struct BucketEq {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return a == b; }
  bool operator()(const HashedName& a, std::string_view b) const { return a.text == b; }
  bool operator()(std::string_view a, const HashedName& b) const { return a == b.text; }
};

template <class V>
using BucketMap = std::unordered_map<std::string, std::vector<V>, BucketHash, BucketEq>;

struct ElementKeys {
  std::string lower_tag;
  // The bucket keys: the lower-cased tag, the id (when present) and the class words.
  std::vector<HashedName> tag_and_id;  // the tag first, then the id when present
  std::vector<HashedName> classes;
  // The ancestor_hash of the tag, the id and each class word.
  std::vector<uint64_t> hashes;

  void read(const dom::Document& doc, dom::NodeId node, std::string_view tag);
  bool contains(uint64_t hash) const;
  const HashedName* id() const { return tag_and_id.size() > 1 ? &tag_and_id[1] : nullptr; }

 private:
  // What a tag and a class attribute's text give, kept for the next
  // element with the same text: a page repeats a few tags and class lists
  // thousands of times. Both stores are bounded.
  struct TagKeys {
    bool filled = false;
    std::string tag, lower;
    size_t hash = 0;
    uint64_t ancestor = 0;
  };
  struct ClassWord {
    uint32_t offset, size;
    size_t hash;
    uint64_t ancestor;
  };
  struct ClassKeys {
    std::string text;
    std::vector<ClassWord> words;
  };
  const TagKeys& tag_keys(std::string_view tag);
  void read_classes(std::string_view text);
  std::vector<TagKeys> tags_;  // by the tag's length and end letters, one entry a slot
  std::vector<ClassKeys> class_lists_;  // by a hash of the text, one entry a slot
};

}  // namespace css
