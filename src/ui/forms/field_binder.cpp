/*
 * Translates between JSON payload values and the input widgets registered under their keys.
 * Defaults and drafts are written in through apply_defaults and restore; value and collect read
 * the widgets back, each choosing its conversion by the widget's actual class. All of them go
 * through one ordered list of guarded pointers, so a destroyed widget is treated like an unbound
 * key. Lengths are metres in the payload and may be millimetres on screen, and that factor of 1000
 * has to be applied in both directions.
 */
#include "ui/forms/field_binder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>

#include <cmath>
#include <exception>

#include "core/common/convert.h"
#include "core/common/errors.h"
#include "core/common/numbers.h"
#include "core/common/text.h"
#include "ui/forms/form_values.h"
#include "ui/forms/option_lists.h"

namespace kalvoro::ui {

namespace {

// The value as a line edit or combo text shows it.
QString value_text(const Json& value) {
  // Strings are taken out directly because dump would wrap them in quotes; dump serves below as
  // the fallback text.
  if (value.is_string()) return to_qstring(value.get<std::string>());
  if (value.is_null()) return {};
  return to_qstring(to_text(value, value.dump()));
}

// A number for a spin box; a value that is not one fails (the caller decides).
double strict_number(const Json& value) {
  if (value.is_boolean()) return value.get<bool>() ? 1.0 : 0.0;
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) {
    if (auto number = parse_number(value.get<std::string>())) return *number;
  }
  throw InvalidInputError("Nilai bukan angka: " + value.dump());
}

bool truth(const Json& value) { return value.is_boolean() ? value.get<bool>() : to_bool(value, false); }

}  // namespace

void FieldBinder::bind(const QString& name, QWidget* widget) {
  for (auto& [key, held] : fields_) {
    if (key == name) {
      // Replacing just the pointer keeps the order: binding a, b and then a again still lists a,
      // b.
      held = widget;
      return;
    }
  }
  fields_.emplace_back(name, widget);
}

QWidget* FieldBinder::field(const QString& name) const {
  for (const auto& [key, held] : fields_) {
    // The guarded pointer turns null when its widget is destroyed, so callers see the same result
    // as for an unknown name.
    if (key == name) return held.data();
  }
  return nullptr;
}

QStringList FieldBinder::names() const {
  QStringList names;
  for (const auto& entry : fields_) names << entry.first;
  return names;
}

// A number that cannot be read throws out of the loop, and fields already written keep their new
// values. Restore, in contrast, catches failures key by key.
void FieldBinder::apply_defaults(const Json& defaults) const {
  if (!defaults.is_object()) return;
  for (const auto& [key, value] : defaults.items()) {
    QWidget* widget = field(to_qstring(key));
    if (!widget) continue;
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
      edit->setText(value_text(value));
    } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
      check->setChecked(truth(value));
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      const int index = find_combo_data(combo, value);
      if (index >= 0) {
        combo->setCurrentIndex(index);
      } else {
        // On a combo that is not editable, setCurrentText changes nothing unless an item has that
        // text, so an unknown default leaves the current choice standing.
        combo->setCurrentText(value_text(value));
      }
    } else if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
      // Defaults drop the fraction while restore rounds half to even: 3.5 becomes 3 here and 4
      // there. The box then clamps the result to its range.
      spin->setValue(static_cast<int>(std::trunc(strict_number(value))));
    } else if (auto* spin_real = qobject_cast<QDoubleSpinBox*>(widget)) {
      double number = strict_number(value);
      // A default of 0.3 m shows as 300 in a millimetre box.
      if (_widget_uses_mm(spin_real)) number *= 1000.0;
      spin_real->setValue(number);
    }
  }
}

void FieldBinder::restore(const Json& data) const {
  if (!data.is_object()) return;
  for (const auto& [key, value] : data.items()) {
    QWidget* widget = field(to_qstring(key));
    if (!widget) continue;
    try {
      if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        // setText emits no editingFinished, so the mark recall does not fire here.
        edit->setText(value.is_null() ? QString() : value_text(value));
      } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
        check->setChecked(truth(value));
      } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        // Diameter keys ask for a different text on the entry that is added when the list lacks
        // the stored value.
        select_combo_value(combo, value,
                           option_lists::is_dia_attr(to_qstring(key)) ? ExtraEntryText::diameter : ExtraEntryText::value);
      } else if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
        spin->setValue(static_cast<int>(round_half_even(strict_number(value), 0)));
      } else if (auto* spin_real = qobject_cast<QDoubleSpinBox*>(widget)) {
        spin_real->setValue(_spinbox_display_value(spin_real, value));
      }
    } catch (const std::exception&) {
      // A value its widget cannot take is skipped; the rest still restore.
      continue;
    }
  }
}

// Casting a null widget gives null for each class, so an unbound name falls through to the empty
// result.
std::optional<Json> FieldBinder::value(const QString& name) const {
  QWidget* widget = field(name);
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) return Json(to_utf8(edit->text()));
  if (auto* check = qobject_cast<QCheckBox*>(widget)) return Json(check->isChecked());
  if (auto* combo = qobject_cast<QComboBox*>(widget)) return variant_to_json(combo->currentData());
  if (auto* spin = qobject_cast<QSpinBox*>(widget)) return Json(spin->value());
  if (auto* spin_real = qobject_cast<QDoubleSpinBox*>(widget)) {
    // Undoes the display scaling: 300 in a millimetre box is returned as 0.3.
    return Json(_widget_uses_mm(spin_real) ? spin_real->value() / 1000.0 : spin_real->value());
  }
  return std::nullopt;
}

// The pointers must not be null, as they are used unchecked.
void FieldBinder::collect(std::span<engine::KeyValue* const> values) const {
  for (engine::KeyValue* value : values) {
    // The explicit this is needed because the loop variable hides the method of the same name.
    if (auto held = this->value(to_qstring(value->key()))) value->set(std::move(*held));
  }
}

}  // namespace kalvoro::ui
