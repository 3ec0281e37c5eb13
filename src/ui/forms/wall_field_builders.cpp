/*
 * Builds the small pieces the wall field forms lay out: bounded count boxes, label and field
 * pairs, and reinforcement rows. A rebar grid is made first and configured by the form, then
 * filled row by row. Qt layouts installed on a widget take over the fields added to them.
 */
#include "ui/forms/wall_field_builders.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>

#include "ui/forms/base_form.h"

namespace kalvoro::ui::wall_fields {

QSpinBox* count_box(int minimum, int maximum) {
  auto* box = new QSpinBox;
  box->setRange(minimum, maximum);
  return box;
}

void add_pairs(QGridLayout* grid, const std::vector<std::pair<QString, QWidget*>>& pairs) {
  // The index maps to two pairs per row: pair 3 lands in row 1 with its label in column 2 and
  // field in column 3.
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const int row = static_cast<int>(i / 2);
    const int column = static_cast<int>(i % 2) * 2;
    grid->addWidget(new QLabel(pairs[i].first), row, column);
    grid->addWidget(pairs[i].second, row, column + 1);
  }
}

QGridLayout* rebar_grid(BaseForm& form, QWidget* owner) {
  auto* grid = new QGridLayout(owner);
  form._configure_rebar_inline_layout(grid);
  return grid;
}

void add_rebar_row(BaseForm& form, QGridLayout* grid, int row, const QString& label, QComboBox* dia,
                   QSpinBox* spacing) {
  grid->addWidget(form._build_rebar_side_label(label), row, 0);
  grid->addWidget(new QLabel("Diameter:"), row, 1);
  grid->addWidget(dia, row, 2);
  grid->addWidget(new QLabel("Jarak:"), row, 3);
  grid->addWidget(spacing, row, 4);
}

}  // namespace kalvoro::ui::wall_fields
