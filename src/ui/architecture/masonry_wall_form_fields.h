#pragma once
// How the masonry wall form writes a payload value into a holder: a value that is missing
// or blank leaves the holder as it is, and a 0 is applied wherever the holder allows it
// (a stored or sketched 0 is the user's 0). Shared by the sketch reader and the stored-item
// reader.
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>

#include <limits>
#include <set>
#include <string>
#include <string_view>

#include "core/common/convert.h"
#include "core/common/json.h"
#include "core/common/text.h"
#include "core/geometry/segment_rows.h"
#include "ui/architecture/architecture_ui_helpers.h"

namespace kalvoro::ui::masonry_fields {

namespace segment = geometry::segment;

inline double metres(const QDoubleSpinBox* box) { return segment::_length_input_to_m(Json(box->value())); }

inline QString trimmed(const Json& value) { return to_qstring(to_text(value)).trimmed(); }

// Present and, as text, not blank.
inline bool given(const Json& value) {
  if (value.is_null()) return false;
  return !(value.is_string() && trimmed(value).isEmpty());
}

inline void set_number(QDoubleSpinBox* box, const Json& value) {
  // A 0 the workspace hands back is the user's 0: applied wherever the box allows it.
  if (given(value)) box->setValue(segment::_safe_float(value, box->value()));
}

inline void set_length(QDoubleSpinBox* box, const Json& value, long long minimum_mm) {
  if (given(value)) box->setValue(static_cast<double>(segment::_mm_value_from_m(value, minimum_mm)));
}

inline void set_flag(QCheckBox* check, const Json& value) {
  if (!value.is_null()) check->setChecked(to_bool(value, check->isChecked()));
}

inline void set_text(QLineEdit* edit, const Json& value) {
  if (given(value)) edit->setText(trimmed(value));
}

inline void set_choice(QComboBox* combo, const Json& value) {
  if (given(value)) architecture_ui::_set_combo_to_data(combo, trimmed(value));
}

// The selection a payload names: the members that read as whole numbers of 0 or more, plus
// the primary index when it lies within the segments.
inline std::set<int> held_selection(const Json& indices, int primary, long long segment_count) {
  std::set<int> selection;
  if (indices.is_array()) {
    for (const Json& entry : indices) {
      const long long index = segment::_safe_index(entry, -1);
      if (index >= 0 && index <= std::numeric_limits<int>::max()) selection.insert(static_cast<int>(index));
    }
  }
  if (primary >= 0 && primary < segment_count) selection.insert(primary);
  return selection;
}

}  // namespace kalvoro::ui::masonry_fields
