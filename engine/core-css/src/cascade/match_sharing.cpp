// Which selectors read more than an element's match inputs, and the key of
// those inputs (see match_sharing.h).
#include "cascade/match_sharing.h"

#include <algorithm>
#include <cstring>

#include "base/ascii.h"
#include "css/pseudo_class.h"

namespace css {

namespace {

void append_text(std::string& key, std::string_view text) {
  const auto size = static_cast<uint32_t>(text.size());
  key.append(reinterpret_cast<const char*>(&size), sizeof size);
  key.append(text);
}

}  // namespace

MatchSharing::MatchSharing(const RuleIndex& index) : reads_tree_(index.compiled.size(), true) {
  for (size_t i = 0; i < index.compiled.size(); ++i) {
    if (!index.compiled[i]) continue;
    bool reads = false;
    read_selector(*index.compiled[i], 0, reads);
    reads_tree_[i] = reads;
  }
  // Entries bucketed by an attribute name are candidates of the elements
  // that carry it: the name decides the candidate set.
  for (const auto& [name, entries] : index.attributes) note_attribute(base::to_ascii_lower(name));
}

namespace {

// Past this many names a look-up goes by hash.
constexpr size_t kNamesSearchedInOrder = 32;

}  // namespace

void MatchSharing::note_attribute(std::string name) {
  if (!attribute_set_.insert(name).second) return;
  attribute_lengths_ |= uint64_t{1} << std::min<size_t>(name.size(), 63);
  attributes_.push_back(std::move(name));
}

bool MatchSharing::names_attribute(std::string_view name) const {
  if (!(attribute_lengths_ >> std::min<size_t>(name.size(), 63) & 1)) return false;
  if (attributes_.size() > kNamesSearchedInOrder) return attribute_set_.contains(std::string(name));
  return std::find(attributes_.begin(), attributes_.end(), name) != attributes_.end();
}

// Notes the attributes the selector names and whether it reads more than the
// match inputs. Only the pseudo-classes decided by the element's own tag and
// attributes and its ancestors' are taken as reading the inputs alone.
void MatchSharing::read_selector(const CompiledSelector& selector, int depth, bool& reads_tree) {
  using K = PseudoClassKind;
  for (char combinator : selector.combinators)
    if (combinator == '+' || combinator == '~') reads_tree = true;
  for (const std::vector<SimpleTest>& compound : selector.tests) {
    for (const SimpleTest& test : compound) {
      if (test.kind == SimpleTest::Kind::Attribute) note_attribute(base::to_ascii_lower(test.text));
      if (test.kind != SimpleTest::Kind::PseudoClass) continue;
      switch (test.pseudo) {
        case K::Is:
        case K::Not:
          // Past the nesting depth the matcher reads the argument's text.
          if (test.items == nullptr || depth >= kMaxSelectorNesting) {
            reads_tree = true;
            break;
          }
          for (const auto& item : *test.items)
            if (item) read_selector(*item, depth + 1, reads_tree);
          break;
        case K::Root:
        case K::Scope:
        case K::Defined:
        case K::Unknown: break;
        case K::Link:
        case K::AnyLink: note_attribute("href"); break;
        case K::Dir: note_attribute("dir"); break;
        case K::Required:
        case K::Optional: note_attribute("required"); break;
        case K::Valid:
        case K::Invalid:
          note_attribute("required");
          note_attribute("value");
          break;
        default: reads_tree = true; break;
      }
    }
  }
}

void MatchSharing::write_key(const dom::ElementData& element, const ElementKeys& keys, uint32_t parent_class,
                             std::string& key) const {
  key.clear();
  key.append(reinterpret_cast<const char*>(&parent_class), sizeof parent_class);
  key.push_back(static_cast<char>(element.ns));
  append_text(key, element.tag);
  const HashedName* id = keys.id();
  append_text(key, id != nullptr ? id->text : std::string_view());
  key.push_back(id != nullptr ? '#' : '-');
  const auto classes = static_cast<uint32_t>(keys.classes.size());
  key.append(reinterpret_cast<const char*>(&classes), sizeof classes);
  for (const HashedName& word : keys.classes) append_text(key, word.text);
  for (const dom::Attribute& attribute : element.attrs) {
    if (!names_attribute(attribute.name)) continue;
    append_text(key, attribute.name);
    append_text(key, attribute.value);
  }
}

}  // namespace css
