// The quirks-mode and limited-quirks-mode tests of a DOCTYPE (HTML §13.2.6.4.1).
#include <algorithm>

#include "base/ascii.h"
#include "tree_builder.h"

namespace html {

namespace {

// Entries must be lower case, because the public identifier is lowered before the comparison. They
// match as prefixes, so whatever follows the last slashes is ignored: "-//W3C//DTD HTML 3.2//EN"
// matches the entry for html 3.2.
constexpr std::string_view kQuirksPublicPrefixes[] = {
    "+//silmaril//dtd html pro v0r11 19970101//",
    "-//as//dtd html 3.0 aswedit + extensions//",
    "-//advasoft ltd//dtd html 3.0 aswedit + extensions//",
    "-//ietf//dtd html 2.0 level 1//",
    "-//ietf//dtd html 2.0 level 2//",
    "-//ietf//dtd html 2.0 strict level 1//",
    "-//ietf//dtd html 2.0 strict level 2//",
    "-//ietf//dtd html 2.0 strict//",
    "-//ietf//dtd html 2.0//",
    "-//ietf//dtd html 2.1e//",
    "-//ietf//dtd html 3.0//",
    "-//ietf//dtd html 3.2 final//",
    "-//ietf//dtd html 3.2//",
    "-//ietf//dtd html 3//",
    "-//ietf//dtd html level 0//",
    "-//ietf//dtd html level 1//",
    "-//ietf//dtd html level 2//",
    "-//ietf//dtd html level 3//",
    "-//ietf//dtd html strict level 0//",
    "-//ietf//dtd html strict level 1//",
    "-//ietf//dtd html strict level 2//",
    "-//ietf//dtd html strict level 3//",
    "-//ietf//dtd html strict//",
    "-//ietf//dtd html//",
    "-//metrius//dtd metrius presentational//",
    "-//microsoft//dtd internet explorer 2.0 html strict//",
    "-//microsoft//dtd internet explorer 2.0 html//",
    "-//microsoft//dtd internet explorer 2.0 tables//",
    "-//microsoft//dtd internet explorer 3.0 html strict//",
    "-//microsoft//dtd internet explorer 3.0 html//",
    "-//microsoft//dtd internet explorer 3.0 tables//",
    "-//netscape comm. corp.//dtd html//",
    "-//netscape comm. corp.//dtd strict html//",
    "-//o'reilly and associates//dtd html 2.0//",
    "-//o'reilly and associates//dtd html extended 1.0//",
    "-//o'reilly and associates//dtd html extended relaxed 1.0//",
    "-//sq//dtd html 2.0 hotmetal + extensions//",
    "-//softquad software//dtd hotmetal pro 6.0::19990601::extensions to html 4.0//",
    "-//softquad//dtd hotmetal pro 4.0::19971010::extensions to html 4.0//",
    "-//spyglass//dtd html 2.0 extended//",
    "-//sun microsystems corp.//dtd hotjava html//",
    "-//sun microsystems corp.//dtd hotjava strict html//",
    "-//w3c//dtd html 3 1995-03-24//",
    "-//w3c//dtd html 3.2 draft//",
    "-//w3c//dtd html 3.2 final//",
    "-//w3c//dtd html 3.2//",
    "-//w3c//dtd html 3.2s draft//",
    "-//w3c//dtd html 4.0 frameset//",
    "-//w3c//dtd html 4.0 transitional//",
    "-//w3c//dtd html experimental 19960712//",
    "-//w3c//dtd html experimental 970421//",
    "-//w3c//dtd w3 html//",
    "-//w3o//dtd w3 html 3.0//",
    "-//webtechs//dtd mozilla html 2.0//",
    "-//webtechs//dtd mozilla html//",
};
// Catches a dropped entry and also a missing comma, which would silently join two neighbouring
// literals into one prefix that matches neither.
static_assert(std::size(kQuirksPublicPrefixes) == 55);

// These are compared as whole strings after lowering. As a prefix, "html" would catch every
// identifier that merely begins with it.
constexpr std::string_view kQuirksPublicWhole[] = {"-//w3o//dtd w3 html strict 3.0//en//",
                                                   "-/w3c/dtd html 4.0 transitional/en", "html"};

}  // namespace

bool doctype_is_quirks(const std::optional<std::string>& name, const std::optional<std::string>& public_id,
                       const std::optional<std::string>& system_id, bool force_quirks) {
  // The name is compared exactly, without lowering, so a doctype with no name or with any name
  // other than "html" is quirks whatever its identifiers say.
  if (force_quirks || !name || *name != "html") return true;
  // The optionals keep a missing identifier apart from an empty one. The test on sys below depends
  // on this: an empty system identifier still counts as present.
  std::optional<std::string> pub, sys;
  if (public_id) pub = base::to_ascii_lower(*public_id);
  if (system_id) sys = base::to_ascii_lower(*system_id);
  if (pub) {
    if (std::find(std::begin(kQuirksPublicWhole), std::end(kQuirksPublicWhole), *pub) != std::end(kQuirksPublicWhole))
      return true;
    for (std::string_view prefix : kQuirksPublicPrefixes)
      if (pub->starts_with(prefix)) return true;
    // The HTML 4.01 frameset and transitional identifiers mean quirks only when the system
    // identifier is missing. With one present, this test fails and doctype_is_limited_quirks
    // accepts the same two prefixes instead.
    if (!sys && (pub->starts_with("-//w3c//dtd html 4.01 frameset//") ||
                 pub->starts_with("-//w3c//dtd html 4.01 transitional//")))
      return true;
  }
  // Applies with or without a public identifier, and needs the whole system identifier to match,
  // ignoring ASCII case. A missing one gives false.
  return sys && *sys == "http://www.ibm.com/data/dtd/v11/ibmxhtml1-transitional.dtd";
}

// Judges the identifiers alone and knows nothing of the name or the force flag, so true here does
// not rule out quirks: a doctype named "foo" with an XHTML 1.0 transitional identifier satisfies
// both functions.
bool doctype_is_limited_quirks(const std::optional<std::string>& public_id, const std::optional<std::string>& system_id) {
  if (!public_id) return false;
  const std::string pub = base::to_ascii_lower(*public_id);
  if (pub.starts_with("-//w3c//dtd xhtml 1.0 frameset//") || pub.starts_with("-//w3c//dtd xhtml 1.0 transitional//"))
    return true;
  // The mirror of the HTML 4.01 test in doctype_is_quirks: here the system identifier must be
  // present. The XHTML 1.0 prefixes above need no such condition.
  return system_id && (pub.starts_with("-//w3c//dtd html 4.01 frameset//") ||
                       pub.starts_with("-//w3c//dtd html 4.01 transitional//"));
}

}  // namespace html
