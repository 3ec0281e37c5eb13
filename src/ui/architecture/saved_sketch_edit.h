#pragma once
// The edit protocol between the architecture window and a form whose stored items can be
// loaded back for revision: the window refuses another load while changes are pending,
// loads the picked item, and ends the edit after a commit. The window reaches a form
// through this interface with dynamic_cast.
#include <QString>

#include <optional>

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

// A draft is read through the form's stored-item reader and never restores an edit, also
// when the reading stops on a value: a form left editing item 0 would commit the next add
// as an update of an item that does not exist.
inline void restore_draft_through_item_reader(SavedSketchEditForm& form, const Json& data) {
  if (!data.is_object()) return;
  try {
    form.load_saved_item_for_edit(0, data);
  } catch (...) {
    form.clear_edit_mode();
    throw;
  }
  form.clear_edit_mode();
}

// The edit state of such a form: outside edit mode, or editing a stored item, clean or
// dirty (a sketch change reached the form since the load). A load enters edit mode clean
// from any state, a sketch change makes an edit dirty and changes nothing outside one,
// and leaving (cancel, clear, a draft restore) ends it from any state.
struct SketchEditState {
  std::optional<long long> _editing_item_id;  // present in edit mode, 0 included
  QString _editing_item_mark;
  bool _editing_dirty = false;

  bool editing() const { return _editing_item_id.has_value(); }
  bool has_pending_changes() const { return editing() && _editing_dirty; }

  void enter_edit(long long item_id, const QString& mark) {
    _editing_item_id = item_id;
    _editing_item_mark = mark.trimmed();
    _editing_dirty = false;
  }
  void sketch_applied() {
    if (editing()) _editing_dirty = true;
  }
  void leave_edit() {
    _editing_item_id.reset();
    _editing_item_mark.clear();
    _editing_dirty = false;
  }
  // The loaded mark, "-" when it is blank.
  QString shown_mark() const { return _editing_item_mark.isEmpty() ? QString("-") : _editing_item_mark; }
};

}  // namespace kalvoro::ui
