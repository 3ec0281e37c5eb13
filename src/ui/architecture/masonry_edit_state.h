#pragma once
// The edit state of the masonry wall form: outside edit mode, or editing a stored item,
// clean or dirty (a sketch was applied since the load). A load enters edit mode clean from
// any state, a sketch application makes an edit dirty and changes nothing outside one,
// and leaving (cancel, clear, a draft restore) ends it from any state. Everything else
// (a reset of the sketch, get_data, validate, a failed add) leaves the state as it is.
#include <QString>

#include <optional>

namespace kalvoro::ui {

struct MasonryEditState {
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

  QString add_button_text() const {
    return editing() ? QString("UPDATE MASONRY WALL KE PROYEK") : QString("TAMBAH MASONRY_WALL KE PROYEK");
  }
  // Empty outside edit mode.
  QString status_text() const {
    if (!editing()) return {};
    const QString mark = _editing_item_mark.isEmpty() ? QString("-") : _editing_item_mark;
    return _editing_dirty ? QString("Perubahan %1 sudah masuk ke form. Klik UPDATE untuk simpan.").arg(mark)
                          : QString("Mode edit aktif: %1").arg(mark);
  }
};

}  // namespace kalvoro::ui
