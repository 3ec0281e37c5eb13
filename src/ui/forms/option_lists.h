#pragma once
// The option lists of the element forms: concrete grades and bar diameters, and the combos
// that show them. A combo registered under a concrete key or a diameter key is given the
// standard list, keeping its current choice where the list has it.
#include <QString>
#include <QStringList>

#include <vector>

#include "core/common/json.h"

class QComboBox;

namespace kalvoro::ui::option_lists {

const QStringList& concrete_options();
const std::vector<int>& main_dia_options();
const std::vector<int>& stirrup_dia_options();

// Whole numbers as they are; texts like "D16" or " d16 " as the digits after dropping
// every D; anything else (16.0, "16mm", "") gives -1.
int parse_dia_value(const Json& value);
// Whether a payload key names a bar diameter, and whether a stirrup's.
bool is_dia_attr(const QString& name);
bool is_stirrup_attr(const QString& name);
// Refills a combo with texts (each its own datum), keeping the current choice when listed,
// else the fallback, else the first; emits nothing.
void set_combo_string_items(QComboBox* combo, const QStringList& items, const QString& fallback);
// Refills a combo with "D{n}" entries (datum n), keeping the current diameter when listed.
void set_combo_dia_items(QComboBox* combo, const std::vector<int>& values);
// The standard list for a combo registered under this key; keys of formwork, B0, hook,
// stair model and steel grade combos keep their own lists.
void normalize_standard_option_list(const QString& name, QComboBox* combo);
void populate_formwork_combo(QComboBox* combo);
void populate_lantai_kerja_combo(QComboBox* combo);

}  // namespace kalvoro::ui::option_lists
