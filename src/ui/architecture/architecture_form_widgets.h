#pragma once
// The field widgets the architecture finish, ceiling, paint and opening forms build their
// groups from: number boxes with the architecture look, combos of (text, data) entries and
// caption-field pairs in a grid, and the general mark, floor, zone and quantity fields.
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

#include "ui/architecture/architecture_ui_helpers.h"
#include "ui/forms/form_values.h"

namespace kalvoro::ui::architecture_ui {

inline QDoubleSpinBox* _real_box(int decimals, double minimum, double maximum, const QString& suffix, double value) {
  auto* box = new QDoubleSpinBox;
  box->setDecimals(decimals);
  box->setRange(minimum, maximum);
  box->setSuffix(suffix);
  box->setValue(value);
  configure_spinbox_interaction(box);
  _configure_number_box(box);
  return box;
}

inline QSpinBox* _whole_box(int minimum, int maximum, const QString& suffix, int value) {
  auto* box = new QSpinBox;
  box->setRange(minimum, maximum);
  box->setSuffix(suffix);
  box->setValue(value);
  configure_spinbox_interaction(box);
  _configure_number_box(box);
  return box;
}

inline QComboBox* _data_combo(const std::vector<std::pair<QString, QVariant>>& entries) {
  auto* combo = new QComboBox;
  for (const auto& [text, data] : entries) combo->addItem(text, data);
  return combo;
}

// The caption in the column, its field in the next one, across `span` columns.
inline void _add_caption_pair(QGridLayout* grid, int row, int column, const QString& caption, QWidget* field,
                              int span = 1) {
  grid->addWidget(_field_label(caption), row, column);
  grid->addWidget(field, row, column + 1, 1, span);
}

// A form's general fields in its group: mark and floor on the first row, zone and
// quantity on the second where the form has them.
inline void _add_general_fields(QGroupBox* group, QLineEdit* mark, QLineEdit* floor, QLineEdit* zone = nullptr,
                                QSpinBox* quantity = nullptr) {
  auto* grid = new QGridLayout(group);
  _add_caption_pair(grid, 0, 0, "Mark/Group:", mark);
  _add_caption_pair(grid, 0, 2, "Floor:", floor);
  if (zone) _add_caption_pair(grid, 1, 0, "Zone / Room:", zone);
  if (quantity) _add_caption_pair(grid, 1, 2, "Quantity:", quantity);
}

}  // namespace kalvoro::ui::architecture_ui
