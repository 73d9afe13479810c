#pragma once
// The tree construction stage (HTML §13.2.6): the state of one parse and the
// rules that turn tokens into nodes of the document arena.
#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dom/document.h"
#include "html/tokenizer.h"
#include "tree/foreign_names.h"

namespace html {

// ASCII whitespace as tree construction sees it in character tokens.
inline constexpr bool is_whitespace(char32_t c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

inline bool name_in(std::string_view n, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), n) != names.end();
}

// The insertion modes in the standard's order.
enum class InsertionMode : uint8_t {
  Initial, BeforeHtml, BeforeHead, InHead, InHeadNoscript, AfterHead, InBody, Text, InTable,
  InTableText, InCaption, InColumnGroup, InTableBody, InRow, InCell, InSelect, InSelectInTable,
  InTemplate, AfterBody, InFrameset, AfterFrameset, AfterAfterBody, AfterAfterFrameset,
};

// An entry of the list of active formatting elements: a marker, or the element
// with the name and attributes of the start tag that made it.
struct FormattingEntry {
  bool marker = false;
  std::string name;
  std::vector<TokenAttribute> attributes;
  dom::NodeId node = 0;
};

// What tree construction processes: the tokenizer's tokens, with character
// data split into one character per token.
struct TreeToken {
  enum class Kind : uint8_t { Doctype, StartTag, EndTag, Comment, Character, Eof };
  Kind kind = Kind::Eof;
  char32_t ch = 0;
  const DoctypeToken* doctype = nullptr;
  const StartTagToken* start = nullptr;
  const EndTagToken* end = nullptr;
  const CommentToken* comment = nullptr;

  bool is_start(std::string_view n) const { return kind == Kind::StartTag && start->name == n; }
  bool is_end(std::string_view n) const { return kind == Kind::EndTag && end->name == n; }
  std::string_view name() const {
    return kind == Kind::StartTag ? std::string_view(start->name)
                                  : kind == Kind::EndTag ? std::string_view(end->name) : std::string_view();
  }
};

// Where a node goes: appended to `parent`, or inserted before `before`.
struct InsertionPlace {
  dom::NodeId parent = 0;
  std::optional<dom::NodeId> before;
};

class TreeBuilder {
 public:
  TreeBuilder() = default;
  static TreeBuilder for_fragment(std::string_view context_tag, dom::Namespace ns);

  // The driver: consumes the builder and the tokenizer's output, returns the document.
  dom::Document run(HtmlTokenizer tokenizer) &&;

  // A deep copy inside the same document (explicit stack, no recursion).
  dom::NodeId clone_subtree(dom::NodeId id);
  // Every HTML select element below `id` (itself excluded), in pre-order.
  void collect_selects(dom::NodeId id, std::vector<dom::NodeId>& out) const;

 private:
  friend struct TreeBuilderTestAccess;
  using Mode = InsertionMode;

  // Driver and dispatcher (HTML §13.2.6).
  void process_tokens(const std::vector<HtmlToken>& tokens);
  void dispatch(const TreeToken& t);
  void fill_selectedcontent();
  void process_foreign_content(const TreeToken& t);
  void breakout_popping(const TreeToken& t);

  // Insertion modes (HTML §13.2.6.4).
  void process_by_mode(const TreeToken& t);
  void process_initial(const TreeToken& t);
  void process_before_html(const TreeToken& t);
  void process_before_head(const TreeToken& t);
  void process_in_head(const TreeToken& t);
  void process_in_head_noscript(const TreeToken& t);
  void process_after_head(const TreeToken& t);
  void process_text(const TreeToken& t);
  void process_in_table(const TreeToken& t);
  void process_in_table_text(const TreeToken& t);
  void process_in_caption(const TreeToken& t);
  void process_in_column_group(const TreeToken& t);
  void process_in_table_body(const TreeToken& t);
  void process_in_row(const TreeToken& t);
  void process_in_cell(const TreeToken& t);
  void process_in_select(const TreeToken& t);
  void process_in_select_in_table(const TreeToken& t);
  void process_in_template(const TreeToken& t);
  void process_after_body(const TreeToken& t);
  void process_in_frameset(const TreeToken& t);
  void process_after_frameset(const TreeToken& t);
  void process_after_after_body(const TreeToken& t);
  void process_after_after_frameset(const TreeToken& t);
  void close_caption();
  void close_table_and_reprocess(const TreeToken& t);

  // In body and the formatting elements (HTML §13.2.6.4.7).
  void process_in_body(const TreeToken& t);
  void process_in_body_start_tag(const TreeToken& t);
  void process_in_body_end_tag(const TreeToken& t);
  void push_formatting_element(dom::NodeId node, const std::string& name, const std::vector<TokenAttribute>& attrs);
  void push_formatting_marker();
  void clear_formatting_to_marker();
  void reconstruct_formatting();
  void adoption_agency(std::string_view subject);
  void any_other_end_tag(std::string_view name);
  void close_p_if_in_button_scope();
  void insert_text_mode_element(const TreeToken& t);
  std::optional<size_t> formatting_entry_of(dom::NodeId node) const;
  dom::NodeId create_element_for(const FormattingEntry& e);

  // Foreign content (HTML §13.2.6.5).
  dom::NodeId insert_foreign_element(const std::string& name, const std::vector<TokenAttribute>& attrs,
                                     dom::Namespace ns);

  // Insertion and stack operations (HTML §13.2.6.1–3).
  dom::NodeId current_node() const { return open_elements_.empty() ? doc_.root() : open_elements_.back(); }
  dom::NodeId adjusted_current_node() const;
  InsertionPlace insertion_place();
  InsertionPlace foster_parent_place();
  dom::NodeId template_contents(dom::NodeId template_element);
  void insert_at(const InsertionPlace& place, dom::NodeId node);
  void make_room_on_stack();
  dom::NodeId insert_html_element(std::string_view name, const std::vector<TokenAttribute>& attrs);
  void insert_character(char32_t c);
  void insert_text(std::string_view text);
  size_t insert_text_run(std::string_view text, size_t pos);
  void insert_comment(const std::string& data);
  void ensure_template_contents(dom::NodeId template_element);
  bool has_in_scope(std::string_view name, std::initializer_list<std::string_view> extra = {}) const;
  bool has_in_table_scope(std::string_view name) const;
  bool has_select_in_select_scope() const;
  bool has_heading_in_scope() const;
  bool has_template_on_stack() const;
  bool is_html_element(dom::NodeId id, std::string_view name) const;
  bool is_named(dom::NodeId id, std::string_view name) const;  // tag alone, any namespace
  bool is_on_stack(dom::NodeId id) const;
  void remove_from_stack(dom::NodeId id);
  void pop() {
    if (!open_elements_.empty()) open_elements_.pop_back();
  }
  void generate_implied_end_tags(std::string_view excluded = {});
  void generate_all_implied_end_tags_thoroughly();
  void close_p_element();
  void pop_until(std::string_view name);
  void pop_until_heading();
  void clear_to_context(std::initializer_list<std::string_view> names);
  void clear_to_table_context() { clear_to_context({"table", "template", "html"}); }
  void clear_to_table_body_context() { clear_to_context({"tbody", "tfoot", "thead", "template", "html"}); }
  void clear_to_row_context() { clear_to_context({"tr", "template", "html"}); }
  void close_cell();
  void end_template();
  void reset_insertion_mode();

  dom::Document doc_;
  std::optional<dom::NodeId> head_element_;
  std::optional<dom::NodeId> form_element_;
  std::optional<dom::NodeId> context_element_;
  std::vector<dom::NodeId> open_elements_;
  std::vector<FormattingEntry> active_formatting_;
  std::u32string pending_table_text_;
  std::vector<Mode> template_modes_;
  bool frameset_ok_ = true;
  bool quirks_mode_ = false;
  bool limited_quirks_mode_ = false;
  bool foster_parenting_ = false;
  bool ignore_next_lf_ = false;
  bool stopped_ = false;
  bool saw_selectedcontent_ = false;
  bool scripting_ = true;
  Mode insertion_mode_ = Mode::Initial;
  // Rules borrowed from another mode run without switching the mode, so
  // `insertion_mode_` is always the mode in force that they record.
  Mode original_insertion_mode_ = Mode::Initial;
};

// Integration points (HTML §13.2.6.5): where foreign content takes HTML.
bool is_mathml_text_integration_point(const dom::Document& doc, dom::NodeId id);
bool is_html_integration_point(const dom::Document& doc, dom::NodeId id);
// a, b, big, code, em, font, i, nobr, s, small, strike, strong, tt, u.
bool is_formatting_element_name(std::string_view name);
// The special category (HTML §13.2.4.2) by tag and namespace.
bool is_special(std::string_view tag, dom::Namespace ns);
// A "type" attribute equal to "hidden", ignoring ASCII case.
bool has_hidden_type(const std::vector<TokenAttribute>& attrs);
// Whether a DOCTYPE puts the document in quirks mode (HTML §13.2.6.4.1).
bool doctype_is_quirks(const std::optional<std::string>& name, const std::optional<std::string>& public_id,
                       const std::optional<std::string>& system_id, bool force_quirks);
// Whether a DOCTYPE that is not a quirks one puts the document in
// limited-quirks mode (HTML §13.2.6.4.1).
bool doctype_is_limited_quirks(const std::optional<std::string>& public_id, const std::optional<std::string>& system_id);
// Foreign-content tables (HTML §13.2.6.3).
std::string_view adjust_svg_tag_name(std::string_view name);
std::string adjust_foreign_attribute_name(std::string_view name);

}  // namespace html
