#pragma once
// What the architecture window hands to a form that offers wall finishes: the masonry
// adhesive products of the material library, the wall-finish templates of the project and
// the wall-finish materials those templates name. The window reaches a form through this
// interface with dynamic_cast; a form that does not offer it gets nothing.
#include <vector>

#include "core/common/json.h"
#include "core/store/store_records.h"

namespace kalvoro::ui {

class MasonryMasterDataReceiver {
 public:
  virtual ~MasonryMasterDataReceiver() = default;

  // Material library rows of usage scope "masonry_wall".
  virtual void set_material_product_rows(const std::vector<MaterialLibraryRecord>& rows) = 0;
  // Wall-finish template rows (template_mark, display, enabled, apply_side, ...).
  virtual void set_wall_finish_template_rows(const Json& rows) = 0;
  // The window's wall-finish material rows (material, size_label, waste, ...).
  virtual void set_wall_finish_material_rows(const Json& rows) = 0;
};

}  // namespace kalvoro::ui
