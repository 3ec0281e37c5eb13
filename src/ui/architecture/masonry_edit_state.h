#pragma once
// The masonry wall form's edit texts over the shared edit state. For the masonry form a
// reset of the sketch, get_data, validate and a failed add leave the state as it is.
#include <QString>

#include "ui/architecture/saved_sketch_edit.h"

namespace kalvoro::ui {

struct MasonryEditState : SketchEditState {
  QString add_button_text() const {
    return editing() ? QString("UPDATE MASONRY WALL KE PROYEK") : QString("TAMBAH MASONRY_WALL KE PROYEK");
  }
  // Empty outside edit mode.
  QString status_text() const {
    if (!editing()) return {};
    const QString mark = shown_mark();
    return _editing_dirty ? QString("Perubahan %1 sudah masuk ke form. Klik UPDATE untuk simpan.").arg(mark)
                          : QString("Mode edit aktif: %1").arg(mark);
  }
};

}  // namespace kalvoro::ui
