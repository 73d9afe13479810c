#pragma once
// Module scripts over a classic-script engine: the graph loader that fetches
// a module and everything it imports statically (dependencies first), the
// wrapper that runs one module's body as a classic script, and the prelude
// that keeps the page's module registry.
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "url/url.h"

namespace shot {

// Imports are followed to at most this many levels below the root, and one
// graph holds at most this many modules.
inline constexpr size_t kMaxModuleDepth = 64;
inline constexpr size_t kMaxGraphModules = 512;

// One module's source text, or none when it does not load.
using ModuleSource = std::function<std::optional<std::string>(const url::Url&)>;

// Whether an import may be fetched at all; a refusal rejects the whole graph.
using ModuleAllowed = std::function<bool(const url::Url&)>;

struct ModuleGraph {
  // (module URL, module text) in evaluation order, dependencies first.
  std::vector<std::pair<url::Url, std::string>> modules;
  // An import was refused: nothing of the graph may run.
  bool rejected = false;
};

// Visits each root (callers pass one) depth first: bare specifiers are
// skipped with a "[modules] bare specifier" line, specifiers that do not
// resolve are skipped silently, a cycle is cut at its back edge, and the
// depth and module bounds stop the walk with a "[modules] " line.
ModuleGraph load_module_graph(std::span<const url::Url> roots, const ModuleSource& source,
                              const ModuleAllowed& allowed = {});

// The module fetcher of a page: the root's text given by the caller (an
// inline module's text, or an external module's integrity-checked body) is
// served once for the root URL; every other module is fetched like a
// document with a fresh cookie jar and cache ("[modules] URL -> error" and
// "-> HTTP status" lines for failures); data: URLs decode in place and
// file: URLs load only for a local page.
ModuleSource page_module_source(url::Url root_url, std::optional<std::string> root_source, bool local_files);

// The static import and export-from specifiers of a module text, in source
// order, duplicates included; dynamic imports and import.meta are not.
std::vector<std::string> scan_module_specifiers(std::string_view text);

// A specifier that is neither a path ("/", "./", "../"), a data: URL nor an
// absolute URL with "://" needs an import map.
bool is_bare_specifier(std::string_view specifier);

// Run once before a page's first module: the registry and the functions
// that import and export syntax is lowered to.
extern const std::string_view kModulePrelude;

}  // namespace shot
