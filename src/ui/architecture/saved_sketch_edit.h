#pragma once
// The edit protocol between the architecture window and a form whose stored items can be
// loaded back for revision: the window refuses another load while changes are pending,
// loads the picked item, and ends the edit after a commit. The window reaches a form
// through this interface with dynamic_cast.
#include "core/common/json.h"

namespace kalvoro::ui {

class SavedSketchEditForm {
 public:
  virtual ~SavedSketchEditForm() = default;

  // In edit mode with a sketch applied since the load.
  virtual bool has_pending_edit_changes() const = 0;
  // Enters edit mode for the stored item and fills the form from its payload.
  virtual void load_saved_item_for_edit(long long item_id, const Json& data) = 0;
  virtual void clear_edit_mode() = 0;
};

}  // namespace kalvoro::ui
