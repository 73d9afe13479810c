// The basic URL parser (WHATWG URL §4.4), always with UTF-8, from the start
// or (for the URL interface's setters, §6.1) on a given URL with a state
// override. The input is decoded once into code points and walked by
// index, so reprocessing and restarts cost nothing.
#include <limits>

#include "base/ascii.h"
#include "base/utf8.h"
#include "url/url.h"
#include "common_shape.h"
#include "state_override.h"

namespace url {

// The path buffer keeps "%2e" undecoded, so path_state has to recognise the escaped spellings as
// well.
bool is_single_dot(std::string_view s) { return s == "." || base::equals_ignore_ascii_case(s, "%2e"); }

bool is_double_dot(std::string_view s) {
  return s == ".." || base::equals_ignore_ascii_case(s, ".%2e") ||
         base::equals_ignore_ascii_case(s, "%2e.") || base::equals_ignore_ascii_case(s, "%2e%2e");
}

namespace {

// Lies above the last Unicode code point, 0x10FFFF, so no input character can be mistaken for the
// end.
constexpr char32_t kEnd = 0xFFFFFFFF;

// Each value has one handler, chosen in Parser::step. An override run can begin only in the states
// that start_state returns.
enum class State : uint8_t {
  SchemeStart,
  Scheme,
  NoScheme,
  SpecialRelativeOrAuthority,
  PathOrAuthority,
  Relative,
  RelativeSlash,
  SpecialAuthoritySlashes,
  SpecialAuthorityIgnoreSlashes,
  Authority,
  Host,
  Port,
  File,
  FileSlash,
  FileHost,
  PathStart,
  Path,
  OpaquePath,
  Query,
  Fragment,
};

// WHATWG URL §4.2: two code points, an ASCII letter then ":" or "|".
bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && base::is_ascii_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && base::is_ascii_alpha(s[0]) && s[1] == ':';
}

// Plain ASCII outside the set is by far the common case; keep it inline.
inline void encode(std::string& out, char32_t c, EncodeSet set) {
  if (c < 0x80 && !set(c)) out.push_back(static_cast<char>(c));
  else percent_encode_code_point(out, c, set);
}

// Appends the code points of `input` without tab, line feed and carriage return.
void decode_without_tab_newline(std::string_view input, std::u32string& out) {
  const size_t start = out.size();
  out.resize(start + input.size());  // never more code points than bytes
  char32_t* write = out.data() + start;
  size_t pos = 0;
  while (pos < input.size()) {
    char32_t c;
    unsigned char b = static_cast<unsigned char>(input[pos]);
    if (b < 0x80) {
      c = b;
      ++pos;
    } else {
      c = base::utf8_next(input, pos);
    }
    *write = c;
    // Moves on only past a kept code point; a dropped one is overwritten by the next. "a\tb" is
    // written as "ab", and the final resize cuts off the unused tail.
    write += (c != '\t' && c != '\n' && c != '\r');
  }
  out.resize(static_cast<size_t>(write - out.data()));
}

// One parse of one input. walk feeds step one code point at a time; the handlers fill url_, gather
// unfinished text in buffer_ and choose the next state. A handler may move pointer_ itself, but
// walk adds one after each step, so handlers leave it one before the code point to be read next.
// An object serves a single run, since its flags are never reset.
class Parser {
 public:
  // `input` and `base` are held by reference and pointer, so both must outlive the run.
  Parser(const std::u32string& input, const Url* base, ParseError* why = nullptr)
      : in_(input), base_(base), why_(why) {}
  // A run on `url` in place, from the state an override names.
  Parser(const std::u32string& input, Url& url, StateOverride override)
      : in_(input), base_(nullptr), why_(nullptr), target_(&url), override_(override) {
    state_ = start_state(override);
    // Set directly rather than through set_scheme, because url_ is still empty until run_override
    // moves the target into it.
    special_ = is_special_scheme(url.scheme);
  }

  std::optional<Url> run() {
    if (!walk()) return std::nullopt;
    return std::move(url_);
  }

  // The override run: false when the parser returned failure (what it set
  // before that stays set, as the standard's in-place steps leave it).
  bool run_override() {
    // The target is moved out for the length of the walk and put back whatever the outcome, so its
    // contents must not be read in between.
    url_ = std::move(*target_);
    const bool ok = walk();
    *target_ = std::move(url_);
    return ok;
  }

 private:
  // The end is a step of its own: every run that is not cut short passes kEnd to its state, which
  // lets that state store what it has gathered.
  bool walk() {
    const ptrdiff_t n = static_cast<ptrdiff_t>(in_.size());
    for (;;) {
      if (!step(at(pointer_))) return false;
      // Tested after the step, because a handler that stepped back at the end leaves pointer_
      // below n and so gets another round with kEnd.
      if (done_ || pointer_ >= n) break;
      ++pointer_;
    }
    return true;
  }
  static State start_state(StateOverride s) {
    switch (s) {
      case StateOverride::SchemeStart: return State::SchemeStart;
      case StateOverride::Host:
      case StateOverride::Hostname: return State::Host;
      case StateOverride::Port: return State::Port;
      case StateOverride::PathStart: return State::PathStart;
      case StateOverride::Query: return State::Query;
      case StateOverride::Fragment: return State::Fragment;
    }
    return State::SchemeStart;
  }
  bool overridden() const { return target_ != nullptr; }
  // The standard's "return" of an override run: success, nothing more read.
  bool finish() {
    done_ = true;
    return true;
  }
  bool has_credentials_or_port() const {
    return !url_.username.empty() || !url_.password.empty() || url_.port.has_value();
  }
  char32_t at(ptrdiff_t i) const {
    return i >= 0 && i < static_cast<ptrdiff_t>(in_.size()) ? in_[static_cast<size_t>(i)] : kEnd;
  }
  char32_t next() const { return at(pointer_ + 1); }
  // Cancels the advance walk is about to make, so the same code point reaches the new state.
  void reprocess_in(State s) {
    state_ = s;
    --pointer_;
  }
  // special_ caches a property of url_.scheme, and slash handling, host parsing and query encoding
  // depend on it. Changing the scheme during a run has to go through here to keep the two in step.
  void set_scheme(std::string scheme) {
    url_.scheme = std::move(scheme);
    special_ = is_special_scheme(url_.scheme);
  }
  bool is_slash(char32_t c) const { return c == '/' || (special_ && c == '\\'); }
  void append_raw(char32_t c) {
    if (c < 0x80) buffer_.push_back(static_cast<char>(c));
    else base::utf8_append(buffer_, c);
    // Counted apart from the byte length, because authority_state rewinds by code points: "é" is
    // two bytes in the buffer but one step of the pointer.
    ++buffer_code_points_;
  }

  // Encodes c and then every following code point up to (not including) the
  // first one for which `stop` holds, leaving the pointer on the last one
  // consumed. Plain ASCII is gathered and appended in blocks.
  template <class Stop>
  void encode_run(std::string& out, char32_t c, EncodeSet set, Stop stop) {
    char block[64];
    size_t n = 0;
    for (;;) {
      if (c < 0x80 && !set(c)) {
        block[n++] = static_cast<char>(c);
        // Flushed as soon as it is full, so the next write always has room.
        if (n == sizeof block) {
          out.append(block, n);
          n = 0;
        }
      } else {
        // Gathered bytes go out before the encoded ones, or the output order would change.
        out.append(block, n);
        n = 0;
        percent_encode_code_point(out, c, set);
      }
      const char32_t d = next();
      // `stop` has to hold for kEnd, otherwise the loop would run on past the input. The stopping
      // code point is left for the next step.
      if (stop(d)) break;
      c = d;
      ++pointer_;
    }
    out.append(block, n);
  }
  void clear_buffer() {
    buffer_.clear();
    buffer_code_points_ = 0;
  }
  // WHATWG URL §4.2 "starts with a Windows drive letter", from the pointer on.
  bool rest_starts_with_windows_drive_letter() const {
    char32_t c0 = at(pointer_), c1 = at(pointer_ + 1), c2 = at(pointer_ + 2);
    if (c0 == kEnd || !base::is_ascii_alpha(c0) || (c1 != ':' && c1 != '|')) return false;
    // The letter and mark must be followed by a delimiter or the end: "C:/x" and "C|" qualify,
    // "C:x" does not.
    return c2 == kEnd || c2 == '/' || c2 == '\\' || c2 == '?' || c2 == '#';
  }
  void start_query() {
    // Creates an empty query, discarding one copied from the base. An empty query differs from
    // none: it records that "?" was present.
    url_.query.emplace();
    state_ = State::Query;
  }
  void start_fragment() {
    url_.fragment.emplace();
    state_ = State::Fragment;
  }

  // Returns false only on failure. The handlers called as statements cannot fail, so their cases
  // return true.
  bool step(char32_t c) {
    switch (state_) {
      case State::SchemeStart: return scheme_start_state(c);
      case State::Scheme: return scheme_state(c);
      case State::NoScheme: return no_scheme_state(c);
      case State::SpecialRelativeOrAuthority: special_relative_or_authority_state(c); return true;
      case State::PathOrAuthority: path_or_authority_state(c); return true;
      case State::Relative: relative_state(c); return true;
      case State::RelativeSlash: relative_slash_state(c); return true;
      case State::SpecialAuthoritySlashes: special_authority_slashes_state(c); return true;
      case State::SpecialAuthorityIgnoreSlashes: special_authority_ignore_slashes_state(c); return true;
      case State::Authority: return authority_state(c);
      case State::Host: return host_state(c);
      case State::Port: return port_state(c);
      case State::File: file_state(c); return true;
      case State::FileSlash: file_slash_state(c); return true;
      case State::FileHost: return file_host_state(c);
      case State::PathStart: path_start_state(c); return true;
      case State::Path: path_state(c); return true;
      case State::OpaquePath: opaque_path_state(c); return true;
      case State::Query: query_state(c); return true;
      case State::Fragment: fragment_state(c); return true;
    }
    return false;
  }

  bool scheme_start_state(char32_t c) {
    if (base::is_ascii_alpha(c)) {
      buffer_.push_back(base::ascii_lower(static_cast<char>(c)));
      state_ = State::Scheme;
    } else if (overridden()) {
      // A scheme setter has no relative reference to fall back on, so a value that does not begin
      // with a letter fails.
      return false;
    } else {
      reprocess_in(State::NoScheme);
    }
    return true;
  }

  bool scheme_state(char32_t c) {
    if (base::is_ascii_alnum(c) || c == '+' || c == '-' || c == '.') {
      buffer_.push_back(base::ascii_lower(static_cast<char>(c)));
      return true;
    }
    if (c != ':') {
      if (overridden()) return false;
      // What looked like a scheme was the start of a relative reference; the text is dropped here
      // and read again from the start.
      clear_buffer();
      state_ = State::NoScheme;
      pointer_ = -1;  // start over from the first code point
      return true;
    }
    if (overridden()) {
      // A scheme change may not move between special and not special, give
      // credentials or a port to "file", or take a file URL's empty host.
      if (is_special_scheme(url_.scheme) != is_special_scheme(buffer_)) return finish();
      if (has_credentials_or_port() && buffer_ == "file") return finish();
      if (url_.scheme == "file" && url_.host && url_.host->serialize().empty()) return finish();
      set_scheme(std::move(buffer_));
      clear_buffer();
      // The port was explicit under the old scheme but may be the default of the new one: with
      // port 443, going from "http" to "https" clears it.
      if (url_.port && default_port(url_.scheme) == *url_.port) url_.port.reset();
      return finish();
    }
    set_scheme(std::move(buffer_));
    clear_buffer();
    if (url_.scheme == "file") {
      // Comes before the base comparison, as file_state does its own check of the base.
      state_ = State::File;
    } else if (special_ && base_ && base_->scheme == url_.scheme) {
      state_ = State::SpecialRelativeOrAuthority;
    } else if (special_) {
      state_ = State::SpecialAuthoritySlashes;
    } else if (next() == '/') {
      state_ = State::PathOrAuthority;
      // Steps over the "/" just looked at, so the next state sees what comes after it.
      ++pointer_;
    } else {
      url_.path.opaque = true;
      state_ = State::OpaquePath;
    }
    return true;
  }

  bool no_scheme_state(char32_t c) {
    if (!base_) return fail(ParseError::RelativeUrlWithoutBase);
    if (base_->path.opaque) {
      // A base with an opaque path has no segments to resolve against, so only a fragment can be
      // applied to it.
      if (c != '#') return fail(ParseError::RelativeUrlWithoutBase);
      set_scheme(base_->scheme);
      url_.path = base_->path;
      url_.query = base_->query;
      start_fragment();
      return true;
    }
    reprocess_in(base_->scheme == "file" ? State::File : State::Relative);
    return true;
  }

  // "//" goes on past both slashes to the authority; anything else is
  // reprocessed in `otherwise`.
  void expect_two_slashes(char32_t c, State otherwise) {
    // Both slashes must be present; after a single one, `c` is handed on unconsumed.
    if (c == '/' && next() == '/') {
      state_ = State::SpecialAuthorityIgnoreSlashes;
      ++pointer_;
    } else {
      reprocess_in(otherwise);
    }
  }

  void special_relative_or_authority_state(char32_t c) { expect_two_slashes(c, State::Relative); }

  void path_or_authority_state(char32_t c) {
    if (c == '/') state_ = State::Authority;
    else reprocess_in(State::Path);
  }

  void copy_base_authority() {
    url_.username = base_->username;
    url_.password = base_->password;
    url_.host = base_->host;
    url_.port = base_->port;
  }

  void relative_state(char32_t c) {
    // Also refreshes special_, which is_slash below needs to decide whether "\" counts as a slash.
    set_scheme(base_->scheme);
    if (is_slash(c)) {
      state_ = State::RelativeSlash;
      return;
    }
    copy_base_authority();
    url_.path = base_->path;
    url_.query = base_->query;
    if (c == '?') {
      start_query();
    } else if (c == '#') {
      start_fragment();
    } else if (c != kEnd) {
      url_.query.reset();
      // Drops the base's last segment, which the new path replaces: base "/a/b" with input "c"
      // gives "/a/c".
      shorten_path(url_);
      reprocess_in(State::Path);
    }
  }

  void relative_slash_state(char32_t c) {
    if (special_ && (c == '/' || c == '\\')) {
      state_ = State::SpecialAuthorityIgnoreSlashes;
    } else if (c == '/') {
      state_ = State::Authority;
    } else {
      // Only the authority is inherited; the path begins empty, as the input starts with a slash.
      copy_base_authority();
      reprocess_in(State::Path);
    }
  }

  void special_authority_slashes_state(char32_t c) {
    expect_two_slashes(c, State::SpecialAuthorityIgnoreSlashes);
  }

  void special_authority_ignore_slashes_state(char32_t c) {
    if (c != '/' && c != '\\') reprocess_in(State::Authority);
  }

  bool ends_authority(char32_t c) const {
    return c == kEnd || c == '/' || c == '?' || c == '#' || (special_ && c == '\\');
  }

  // The last "@" of the authority ends the user information; earlier ones
  // become "%40" inside the username or password.
  bool authority_state(char32_t c) {
    if (c == '@') {
      // An earlier "@" was taken for the end of the user information; another shows that it
      // belonged to it. For "a@b@h" the username becomes "a" and then "a%40b".
      if (at_sign_seen_) buffer_.insert(0, "%40");
      at_sign_seen_ = true;
      size_t pos = 0;
      while (pos < buffer_.size()) {
        char32_t cp = base::utf8_next(buffer_, pos);
        // Only the first ":" separates username from password. The flag outlives this buffer, so
        // later colons, even after another "@", are encoded into the password.
        if (cp == ':' && !password_token_seen_) {
          password_token_seen_ = true;
          continue;
        }
        encode(password_token_seen_ ? url_.password : url_.username, cp, in_userinfo_set);
      }
      clear_buffer();
    } else if (ends_authority(c)) {
      if (at_sign_seen_ && buffer_.empty()) return fail(ParseError::EmptyHost);
      pointer_ -= static_cast<ptrdiff_t>(buffer_code_points_) + 1;
      clear_buffer();
      state_ = State::Host;
    } else {
      append_raw(c);
      // Takes a run of ordinary code points in one step. It stops where this state would act,
      // leaving pointer_ on the last one taken.
      for (char32_t d = next(); d != '@' && !ends_authority(d); d = next()) {
        append_raw(d);
        ++pointer_;
      }
    }
    return true;
  }

  bool set_host_from_buffer() {
    // parse_host replaces this with the precise reason when it fails. On failure url_.host keeps
    // its earlier value.
    ParseError why = ParseError::EmptyHost;
    std::optional<url::Host> host = parse_host(buffer_, !special_, &why);
    if (!host) return fail(why);
    url_.host = std::move(*host);
    clear_buffer();
    return true;
  }

  bool host_state(char32_t c) {
    if (overridden() && url_.scheme == "file") {
      reprocess_in(State::FileHost);
    } else if (c == ':' && !inside_brackets_) {
      if (buffer_.empty()) return fail(ParseError::EmptyHost);
      // Ends with the host unchanged when a port follows. The test needs no overridden() check,
      // since override_ is SchemeStart in an ordinary run.
      if (override_ == StateOverride::Hostname) return finish();
      if (!set_host_from_buffer()) return false;
      state_ = State::Port;
    } else if (ends_authority(c)) {
      // Stepping back before the checks is harmless to the early returns, because both failure and
      // finish() end the walk.
      reprocess_in(State::PathStart);
      if (special_ && buffer_.empty()) return fail(ParseError::EmptyHost);
      // An empty host cannot go with credentials or a port, so the setter leaves the URL as it
      // was.
      if (overridden() && buffer_.empty() && has_credentials_or_port()) return finish();
      if (!set_host_from_buffer()) return false;
      return overridden() ? finish() : true;
    } else {
      if (c == '[') inside_brackets_ = true;
      if (c == ']') inside_brackets_ = false;
      append_raw(c);
      // Brackets and ":" end the run because each needs a step of its own, where inside_brackets_
      // is updated or consulted.
      for (char32_t d = next(); d != ':' && d != '[' && d != ']' && !ends_authority(d); d = next()) {
        append_raw(d);
        ++pointer_;
      }
    }
    return true;
  }

  bool port_state(char32_t c) {
    if (base::is_ascii_digit(c)) {
      buffer_.push_back(static_cast<char>(c));
      return true;
    }
    // An ordinary run needs a delimiter after the digits; a setter takes the leading digits and
    // ignores the rest, so "80abc" sets port 80. The order matters: parse_port changes the URL and
    // runs only once the delimiter is accepted.
    if ((!ends_authority(c) && !overridden()) || !parse_port(url_, buffer_)) return fail(ParseError::InvalidPort);
    if (overridden()) return finish();
    reprocess_in(State::PathStart);
    return true;
  }

  void file_state(char32_t c) {
    set_scheme("file");
    // A file URL always has a host, possibly empty; a base that is also "file" replaces it below.
    url_.host = Host::empty();
    if (c == '/' || c == '\\') {
      state_ = State::FileSlash;
      return;
    }
    if (!base_ || base_->scheme != "file") {
      reprocess_in(State::Path);
      return;
    }
    url_.host = base_->host;
    url_.path = base_->path;
    url_.query = base_->query;
    if (c == '?') {
      start_query();
    } else if (c == '#') {
      start_fragment();
    } else if (c != kEnd) {
      url_.query.reset();
      // An input with its own drive letter replaces the base path entirely; otherwise only the
      // last segment goes.
      if (rest_starts_with_windows_drive_letter()) url_.path.segments.clear();
      else shorten_path(url_);
      reprocess_in(State::Path);
    }
  }

  void file_slash_state(char32_t c) {
    if (c == '/' || c == '\\') {
      state_ = State::FileHost;
      return;
    }
    if (base_ && base_->scheme == "file") {
      url_.host = base_->host;
      const UrlPath& base_path = base_->path;
      if (!rest_starts_with_windows_drive_letter() && !base_path.opaque && !base_path.segments.empty() &&
          is_normalized_windows_drive_letter(base_path.segments[0]))
        url_.path.segments.push_back(base_path.segments[0]);
    }
    reprocess_in(State::Path);
  }

  bool file_host_state(char32_t c) {
    if (!(c == kEnd || c == '/' || c == '\\' || c == '?' || c == '#')) {
      append_raw(c);
      return true;
    }
    // All the outcomes below hand the delimiter on to the next state, so the step back is made
    // once here.
    --pointer_;
    if (!overridden() && is_windows_drive_letter(buffer_)) {
      state_ = State::Path;  // the buffer becomes the first path segment
      return true;
    }
    state_ = State::PathStart;
    if (buffer_.empty()) {
      url_.host = Host::empty();
      return overridden() ? finish() : true;
    }
    if (!set_host_from_buffer()) return false;
    // "localhost" in a file URL means the same as no host and is stored as empty.
    if (url_.host->kind == Host::Kind::Domain && url_.host->text == "localhost") url_.host = Host::empty();
    return overridden() ? finish() : true;
  }

  void path_start_state(char32_t c) {
    if (special_) {
      state_ = State::Path;
      if (c != '/' && c != '\\') --pointer_;
    } else if (c == '?' && !overridden()) {
      start_query();
    } else if (c == '#' && !overridden()) {
      start_fragment();
    } else if (c != kEnd) {
      state_ = State::Path;
      if (c != '/') --pointer_;
    } else if (overridden() && !url_.host) {
      url_.path.segments.emplace_back();
    }
  }

  // Under an override "?" and "#" are path code points, encoded.
  bool ends_segment(char32_t c) const {
    return is_slash(c) || c == kEnd || (!overridden() && (c == '?' || c == '#'));
  }

  void path_state(char32_t c) {
    const bool slash = is_slash(c);
    if (!ends_segment(c)) {
      // The rest of the segment in one go: no code point inside it changes state.
      encode_run(buffer_, c, in_path_set, [this](char32_t d) { return ends_segment(d); });
      return;
    }
    std::vector<std::string>& segments = url_.path.segments;
    if (is_double_dot(buffer_)) {
      // shorten_path does nothing on an empty path, so surplus ".." segments cannot climb above
      // the root.
      shorten_path(url_);
      // A dot segment at the end leaves a trailing slash: "/a/b/.." first becomes the one segment
      // "a", then "a" and "", written "/a/". Before a slash the next segment follows anyway.
      if (!slash) segments.emplace_back();
    } else if (is_single_dot(buffer_)) {
      if (!slash) segments.emplace_back();
    } else {
      // Only the first segment of a file path can be a drive. Storing "C|" as "C:" lets
      // shorten_path recognise and protect it later.
      if (url_.scheme == "file" && segments.empty() && is_windows_drive_letter(buffer_)) buffer_[1] = ':';
      segments.push_back(std::move(buffer_));
    }
    // Needed in every branch: dot segments leave their text in the buffer, and a moved-from string
    // has no specified content.
    clear_buffer();
    if (c == '?') start_query();
    else if (c == '#') start_fragment();
  }

  void opaque_path_state(char32_t c) {
    if (c == '#') {
      start_fragment();
    } else if (c == '?') {
      start_query();
    } else if (c == ' ') {
      char32_t after = next();
      // Only the space directly before "?" or "#" is encoded; with two spaces there, the first
      // stays a plain space.
      url_.path.opaque_text += (after == '?' || after == '#') ? "%20" : " ";
    } else if (c != kEnd) {
      encode(url_.path.opaque_text, c, in_c0_control_set);
    }
  }

  void query_state(char32_t c) {
    if (c == '#' && !overridden()) {
      start_fragment();
    } else if (c != kEnd) {
      // An ordinary run arrives with the query already created by start_query; a setter's run
      // starts here and may find none.
      if (!url_.query) url_.query.emplace();
      // Special schemes use a different encode set, so special_ must already match the scheme.
      const EncodeSet set = special_ ? in_special_query_set : in_query_set;
      const bool fragment_ends = !overridden();
      encode_run(*url_.query, c, set, [fragment_ends](char32_t d) { return d == kEnd || (fragment_ends && d == '#'); });
    }
  }

  void fragment_state(char32_t c) {
    // An empty setter input ends here without creating a fragment.
    if (c == kEnd) return;
    if (!url_.fragment) url_.fragment.emplace();
    encode_run(*url_.fragment, c, in_fragment_set, [](char32_t d) { return d == kEnd; });
  }

  const std::u32string& in_;
  const Url* base_;
  ParseError* why_;  // where a failure's reason goes, when asked for

  // Returns false so that a handler can record the reason and fail in one statement.
  bool fail(ParseError e) {
    if (why_) *why_ = e;
    return false;
  }
  Url url_;
  State state_ = State::SchemeStart;
  // Signed, because stepping back from the first code point, or restarting after a failed scheme,
  // puts it at -1 until walk adds one.
  ptrdiff_t pointer_ = 0;
  std::string buffer_;
  size_t buffer_code_points_ = 0;
  bool special_ = false;
  bool at_sign_seen_ = false;
  bool password_token_seen_ = false;
  bool inside_brackets_ = false;
  Url* target_ = nullptr;  // the URL an override run edits
  StateOverride override_ = StateOverride::SchemeStart;
  bool done_ = false;
};

}  // namespace

// Compares as unsigned, so bytes of 0x80 and above are not taken for control characters. Input
// made up only of such characters gives an empty view.
std::string_view trim_c0_space(std::string_view input) {
  size_t start = 0, end = input.size();
  while (start < end && static_cast<unsigned char>(input[start]) <= 0x20) ++start;
  while (end > start && static_cast<unsigned char>(input[end - 1]) <= 0x20) --end;
  return input.substr(start, end - start);
}

std::u32string strip_tab_newline(std::string_view input) {
  std::u32string out;
  decode_without_tab_newline(input, out);
  return out;
}

bool is_special_scheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp" ||
         scheme == "file";
}

std::optional<uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

// An empty buffer succeeds and leaves the port as it was. On failure neither the URL nor the
// buffer is changed.
bool parse_port(Url& url, std::string& buffer) {
  if (buffer.empty()) return true;
  uint32_t value = 0;
  for (char c : buffer) {
    if (!base::is_ascii_digit(c)) return false;
    value = value * 10 + static_cast<uint32_t>(c - '0');
    // Checked after each digit, so value never exceeds 655359 and cannot overflow however long the
    // input; leading zeros do no harm.
    if (value > 65535) return false;
  }
  buffer.clear();
  // A scheme without a default gives nullopt, which equals no number, so its port is always
  // stored.
  if (default_port(url.scheme) == value) url.port.reset();
  else url.port = static_cast<uint16_t>(value);
  return true;
}

void shorten_path(Url& url) {
  if (url.path.opaque) return;
  std::vector<std::string>& segments = url.path.segments;
  // A lone drive letter acts as the root of a file path: ".." after "C:" leaves it in place.
  if (url.scheme == "file" && segments.size() == 1 && is_normalized_windows_drive_letter(segments[0])) return;
  if (!segments.empty()) segments.pop_back();
}

std::optional<Url> parse(std::string_view input, const Url* base) {
  // Parsed in place and every path returns this one record, so it is built
  // in the caller's and not moved there.
  std::optional<Url> url(std::in_place);
  // A refused fast scan may leave *url partly filled; the assignment replaces it entirely, also
  // with nullopt on failure.
  if (!parse_common_shape(input, *url)) url = parse_with_state_machine(input, base);
  return url;
}

std::string_view reason_text(ParseError error) {
  switch (error) {
    case ParseError::EmptyHost: return "empty host";
    case ParseError::IdnaError: return "invalid international domain name";
    case ParseError::InvalidPort: return "invalid port number";
    case ParseError::InvalidIpv4Address: return "invalid IPv4 address";
    case ParseError::InvalidIpv6Address: return "invalid IPv6 address";
    case ParseError::InvalidDomainCharacter: return "invalid domain character";
    case ParseError::RelativeUrlWithoutBase: return "relative URL without a base";
    case ParseError::Overflow: return "URLs more than 4 GB are not supported";
  }
  return "invalid URL";
}

std::expected<Url, ParseError> parse_with_reason(std::string_view input, const Url* base) {
  // Offsets inside a parsed URL are 32-bit in the URL Standard's reference parsers.
  if (input.size() > std::numeric_limits<uint32_t>::max()) return std::unexpected(ParseError::Overflow);
  if (std::optional<Url> url = parse(input, base)) return std::move(*url);
  // The failed parse again, through the state machine alone, recording where it stopped.
  std::u32string code_points;
  decode_without_tab_newline(trim_c0_space(input), code_points);
  // Only a starting value: a failing handler overwrites it through `why`.
  ParseError why = ParseError::RelativeUrlWithoutBase;
  if (std::optional<Url> url = Parser(code_points, base, &why).run()) return std::move(*url);
  return std::unexpected(why);
}

std::optional<Url> parse_with_state_machine(std::string_view input, const Url* base) {
  // The code-point array is kept per thread, so that parsing allocates only
  // for the record it returns.
  thread_local std::u32string scratch;
  thread_local bool scratch_in_use = false;
  std::u32string local;
  // The flag marks the thread's buffer as taken, so a parse begun on this thread while another is
  // using it works on its own local string.
  std::u32string& code_points = scratch_in_use ? local : scratch;
  code_points.clear();
  decode_without_tab_newline(trim_c0_space(input), code_points);
  const bool took_scratch = &code_points == &scratch;
  if (took_scratch) scratch_in_use = true;
  std::optional<Url> result = Parser(code_points, base).run();
  if (took_scratch) {
    scratch_in_use = false;
    // Swapping with an empty temporary really releases the memory, where clear() would keep the
    // capacity. The limit counts code points of four bytes each, so 256 KiB.
    if (scratch.capacity() > 65536) std::u32string().swap(scratch);  // keep no huge buffer around
  }
  return result;
}

// False means the parser failed, though parts set before that remain in `url`. True does not prove
// a change, since some refused edits end as a plain finish.
bool run_with_state_override(std::string_view input, Url& url, StateOverride state) {
  std::u32string code_points;
  decode_without_tab_newline(input, code_points);  // an override run trims no spaces
  return Parser(code_points, url, state).run_override();
}

}  // namespace url
