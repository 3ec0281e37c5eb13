#pragma once
// The field makers of the two wall field forms (wall and retaining wall): count boxes, label and field pairs two to a row, and reinforcement rows of a side
// label, a diameter combo and a spacing box.
#include <QString>

#include <utility>
#include <vector>

class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QSpinBox;
class QWidget;

namespace kalvoro::ui {

class BaseForm;

namespace wall_fields {

// A whole-number box over the given range.
QSpinBox* count_box(int minimum, int maximum);
// Pairs of label text and field, two pairs to a row, from the first row on.
void add_pairs(QGridLayout* grid, const std::vector<std::pair<QString, QWidget*>>& pairs);
// "{label}" | "Diameter:" | combo | "Jarak:" | box on the given row of a rebar grid.
void add_rebar_row(BaseForm& form, QGridLayout* grid, int row, const QString& label, QComboBox* dia, QSpinBox* spacing);
// A rebar grid on the group, set up as the forms' rebar rows are.
QGridLayout* rebar_grid(BaseForm& form, QWidget* owner);

}  // namespace wall_fields
}  // namespace kalvoro::ui
