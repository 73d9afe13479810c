#include "storage/row_check.h"

#include <string>

namespace storage {

base::Result<void> check_row_columns(const Stmt& stmt, std::string_view kinds) {
  for (size_t i = 0; i < kinds.size(); ++i) {
    const int column = static_cast<int>(i);
    bool ok = false;
    switch (kinds[i]) {
      case 't': ok = stmt.column_is_text(column); break;
      case 'T': ok = stmt.column_is_text(column) || stmt.column_is_null(column); break;
      case 'i': ok = stmt.column_is_integer(column); break;
      case 'I': ok = stmt.column_is_integer(column) || stmt.column_is_null(column); break;
      default: break;
    }
    if (!ok) return base::fail("unexpected type in result column " + std::to_string(column));
  }
  return {};
}

}  // namespace storage
