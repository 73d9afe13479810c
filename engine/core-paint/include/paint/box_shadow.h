#pragma once
// The records of a box-shadow value (CSS Backgrounds 3 §7.1), read with the
// painter's own small tokenizer.
#include <string_view>
#include <vector>

#include "paint/display_item.h"

namespace paint {

struct ShadowValue {
  float off_x = 0;
  float off_y = 0;
  float blur = 0;
  float spread = 0;
  Color color{0, 0, 0, 128};
  bool inset = false;
};

// One record per comma-separated shadow with at least one length or a
// colour, in the value's order. Lengths are px, em (times `em`), "0" and
// percentages, which have no reference here and give 0; a bare number other
// than 0 and any other unit are skipped; the last colour wins; lengths after
// the fourth are ignored.
std::vector<ShadowValue> parse_box_shadows(std::string_view value, float em);

}  // namespace paint
