/*
 * Gives each FontKind a fixed name for debug text, with SansSerif for values outside the enum.
 */
#include "layout/font_family.h"

namespace layout {

const char* font_kind_name(FontKind kind) {
  switch (kind) {
    case FontKind::SansSerif: return "SansSerif";
    case FontKind::Serif: return "Serif";
    case FontKind::Mono: return "Mono";
    case FontKind::Custom: return "Custom";
  }
  return "SansSerif";
}

}  // namespace layout
