/*
 * Decides which choices a form's combo offers from the name it is registered under, and swaps the
 * list while keeping the user's choice where it can. normalize_standard_option_list sorts the name
 * by substring tests into concrete, stirrup diameter, main diameter or none of these. It then
 * hands the combo to a refill function, which works out the entry to keep before clear() discards
 * it.
 */
#include "ui/forms/option_lists.h"

#include <QComboBox>

#include <algorithm>

#include "core/common/form_values.h"
#include "core/common/text.h"
#include "ui/forms/form_values.h"

namespace kalvoro::ui::option_lists {

const QStringList& concrete_options() {
  static const QStringList options = {"K175", "K200", "K225", "K250", "K275", "K300", "K325",
                                      "K350", "K375", "K400", "K425", "K450", "K475", "K500"};
  return options;
}

const std::vector<int>& main_dia_options() {
  static const std::vector<int> options = {8, 10, 13, 16, 19, 22, 25, 29, 32};
  return options;
}

const std::vector<int>& stirrup_dia_options() {
  static const std::vector<int> options = {8, 10, 13, 16};
  return options;
}

int parse_dia_value(const Json& value) { return form_values::_parse_dia_value(value); }

bool is_dia_attr(const QString& name) {
  const QString lower = name.toLower();
  // These exclusions run first, so a name like b0type_d is turned away although it ends in _d.
  if (lower.contains("concrete") || lower.contains("formtype") || lower.contains("b0type")) return false;
  return lower.contains("dia") || lower.contains("_d_") || lower.startsWith("d_") || lower.endsWith("_d");
}

bool is_stirrup_attr(const QString& name) {
  const QString lower = name.toLower();
  if (lower.contains("stirrup") || lower.contains("begel") || lower.contains("_bg") || lower.contains("bg_") ||
      lower.contains("spiral")) {
    return true;
  }
  // Underscores are dropped so that support_tie_dia and supportTieDia both match supporttiedia.
  QString compact = lower;
  compact.remove('_');
  return compact.contains("supporttiedia") || compact.contains("midtiedia");
}

void set_combo_string_items(QComboBox* combo, const QStringList& items, const QString& fallback) {
  if (!combo) return;
  QString target;
  const QVariant data = combo->currentData();
  if (data.metaType().id() == QMetaType::QString && items.contains(data.toString())) {
    target = data.toString();
  } else {
    target = combo->currentText().trimmed();
  }
  if (!items.contains(target)) target = items.contains(fallback) ? fallback : (items.isEmpty() ? QString() : items[0]);
  // The former blocking state is kept and put back at the end, so a combo its caller had already
  // blocked stays blocked.
  const bool blocked = combo->blockSignals(true);
  combo->clear();
  for (const QString& item : items) {
    combo->addItem(item, item);
    combo->setItemData(combo->count() - 1, int(Qt::AlignLeft | Qt::AlignVCenter), Qt::TextAlignmentRole);
  }
  const int index = items.indexOf(target);
  combo->setCurrentIndex(index >= 0 ? index : 0);
  combo->blockSignals(blocked);
}

void set_combo_dia_items(QComboBox* combo, const std::vector<int>& values) {
  if (!combo || values.empty()) return;
  const auto contains = [&](int value) { return std::find(values.begin(), values.end(), value) != values.end(); };
  // A combo on D19 given {8, 10, 13, 16} fails on its datum 19 and again on its text, so it ends
  // on D8. A datum that cannot be read gives -1, which no standard list holds, and the text is
  // tried next.
  int target = parse_dia_value(variant_to_json(combo->currentData()));
  if (!contains(target)) target = parse_dia_value(Json(to_utf8(combo->currentText())));
  if (!contains(target)) target = values.front();
  const bool blocked = combo->blockSignals(true);
  combo->clear();
  int selected = 0;
  for (int value : values) {
    // Before the entry is added, count() equals the index it is about to get.
    if (value == target) selected = combo->count();
    combo->addItem(QString("D%1").arg(value), value);
    combo->setItemData(combo->count() - 1, int(Qt::AlignLeft | Qt::AlignVCenter), Qt::TextAlignmentRole);
  }
  combo->setCurrentIndex(selected);
  combo->blockSignals(blocked);
}

void normalize_standard_option_list(const QString& name, QComboBox* combo) {
  if (!combo) return;
  const QString lower = name.toLower();
  if (lower.contains("formtype") || lower.contains("b0type") || lower.contains("hooktype") ||
      lower.contains("stair_model") || lower.contains("steel_grade")) {
    return;
  }
  if (lower.contains("concrete")) {
    set_combo_string_items(combo, concrete_options(), "K250");
  } else if (is_dia_attr(name)) {
    // A name such as ret_h_d_bg_atas passes both tests: _d_ makes it a diameter and _bg gives it
    // the shorter stirrup list.
    set_combo_dia_items(combo, is_stirrup_attr(name) ? stirrup_dia_options() : main_dia_options());
  }
}

void populate_formwork_combo(QComboBox* combo) {
  if (!combo) return;
  // Signals are not blocked here, and the first entry added to the emptied combo becomes current,
  // so Plywood starts selected.
  combo->clear();
  combo->addItem("Plywood", "plywood");
  combo->addItem("Batako", "batako");
}

void populate_lantai_kerja_combo(QComboBox* combo) {
  if (!combo) return;
  combo->clear();
  combo->addItem("Screed (B0)", "screed_b0");
  combo->addItem("Plastik Cor", "plastik_cor");
}

}  // namespace kalvoro::ui::option_lists
