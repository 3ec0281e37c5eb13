// The section grid of BaseForm: the grid of section boxes, compact input widths, left
// alignment and uniform grid columns. The style sheets are the kit's (form_styles.h).
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

#include "core/common/runtime_paths.h"
#include "ui/forms/base_form.h"
#include "ui/forms/form_values.h"
#include "ui/kit/form_styles.h"

namespace kalvoro::ui {

namespace {

// The object name of a form's section grid host.
constexpr const char* SECTION_GRID_NAME = "FormSectionGrid";

// Decides which widgets make a grid column a field column. Other QAbstractSpinBox kinds, such as
// date edits, fail all four casts and so count as neither input nor label.
bool is_grid_input(QWidget* widget) {
  return qobject_cast<QLineEdit*>(widget) || qobject_cast<QComboBox*>(widget) || qobject_cast<QSpinBox*>(widget) ||
         qobject_cast<QDoubleSpinBox*>(widget);
}

void set_fixed_horizontal(QWidget* widget, int width) {
  widget->setFixedWidth(width);
  widget->setSizePolicy(QSizePolicy::Fixed, widget->sizePolicy().verticalPolicy());
}

}  // namespace

// Moves the section widgets out of the source layout into a two-column grid. The call takes over
// both source and grid_host: source is deleted in either case, and grid_host too when there are no
// sections, so a caller must not use source afterwards, nor grid_host without checking.
void BaseForm::_reflow_sections(QWidget* grid_host, QVBoxLayout* source, QVBoxLayout* target) {
  _section_widgets.clear();
  std::vector<QWidget*> sections;
  while (QLayoutItem* item = source->takeAt(0)) {
    if (QWidget* widget = item->widget()) sections.push_back(widget);
    // Deleting the layout item leaves its widget alive. Spacers give no widget and are dropped
    // here.
    delete item;
  }
  delete source;
  if (sections.empty()) {
    delete grid_host;
    return;
  }
  _section_grid_host = grid_host;
  _section_grid_host->setObjectName(SECTION_GRID_NAME);
  // The cast is unchecked, so grid_host must arrive with a QGridLayout already installed.
  _section_grid_layout = static_cast<QGridLayout*>(grid_host->layout());
  _section_grid_layout->setContentsMargins(0, 0, 0, 0);
  _section_grid_layout->setHorizontalSpacing(8);
  _section_grid_layout->setVerticalSpacing(6);
  _section_grid_columns = 2;
  _section_grid_max_columns = 2;
  _section_grid_layout->setColumnStretch(0, 1);
  _section_grid_layout->setColumnStretch(1, 1);
  for (QWidget* section : sections) _section_widgets.emplace_back(section);
  target->addWidget(_section_grid_host);
  // Up to here the sections are only listed; this call places them, so it has to come after the
  // layout, the column counts and the list are set.
  refresh_section_layout();
}

// Rebuilds the grid from the section list each time: it empties the layout, keeps the sections
// that are not hidden, resets the column stretches and places the sections row by row. Call it
// again after a section is shown or hidden or the column count changes.
void BaseForm::refresh_section_layout() {
  if (!_section_grid_layout || _section_widgets.empty()) return;
  while (QLayoutItem* item = _section_grid_layout->takeAt(0)) delete item;
  std::vector<QWidget*> visible;
  for (const auto& section : _section_widgets) {
    // isHidden() is tested because sections of a form that is not on screen yet are not visible
    // either, and isVisible() would leave the grid empty.
    if (section && !section->isHidden()) visible.push_back(section.data());
  }
  if (visible.empty()) return;

  const int columns = std::max(1, _section_grid_columns);
  // QGridLayout keeps the stretch of columns that hold nothing any more, so the largest count used
  // so far is remembered. Going from 2 columns to 1 then sets column 1 back to stretch 0, and the
  // remaining column gets the full width.
  const int maximum = std::max(_section_grid_max_columns, columns);
  _section_grid_max_columns = maximum;
  // Packing left needs one more column to absorb the spare width: with 2 columns in use and a
  // maximum of 2, the stretches become 0, 0, 1.
  const int column_slots = maximum + (_section_grid_pack_left ? 1 : 0);
  for (int column = 0; column < column_slots; ++column) {
    const bool in_use = column < columns;
    const int stretch = _section_grid_pack_left ? (in_use ? 0 : 1) : (in_use ? 1 : 0);
    _section_grid_layout->setColumnStretch(column, stretch);
    _section_grid_layout->setColumnMinimumWidth(column, 0);
  }

  int row = 0;
  int column = 0;
  // With 2 columns, spans of 1, 2, 1, 1 land at row 0 column 0, across row 1, then at row 2
  // columns 0 and 1.
  for (QWidget* section : visible) {
    const QVariant span_value = section->property(SECTION_SPAN_PROPERTY);
    // An unset span counts as 1, and the clamp keeps 0 or 5 within the grid: in 2 columns they
    // become 1 and 2.
    const int span = std::clamp(span_value.isValid() ? span_value.toInt() : 1, 1, columns);
    const QVariant alignment_value = section->property(SECTION_ALIGNMENT_PROPERTY);
    const Qt::Alignment alignment =
        alignment_value.isValid() ? Qt::Alignment(alignment_value.toInt()) : Qt::Alignment();
    // A full-width section ends a row that is partly filled but adds no blank row when the current
    // one is empty. In a one-column grid each section takes this branch.
    if (span >= columns) {
      if (column > 0) {
        ++row;
        column = 0;
      }
      _section_grid_layout->addWidget(section, row, 0, 1, columns, alignment);
      ++row;
      column = 0;
      continue;
    }
    // A section that does not fit in the rest of the row wraps whole: in 3 columns, a span of 2
    // after a span of 2 starts the next row.
    if (column + span > columns) {
      ++row;
      column = 0;
    }
    _section_grid_layout->addWidget(section, row, column, 1, span, alignment);
    column += span;
    if (column >= columns) {
      ++row;
      column = 0;
    }
  }
}

// The searches are recursive, so inputs nested at any depth inside the container are sized, not
// just its direct children.
void BaseForm::_apply_compact_widget_sizes(QWidget* container) {
  if (!container) return;
  for (QLineEdit* edit : container->findChildren<QLineEdit*>()) set_fixed_horizontal(edit, FIELD_WIDTH_EXTENDED);
  for (QComboBox* combo : container->findChildren<QComboBox*>()) {
    // An unset property reads as 0, which selects the standard width.
    const int compact = combo->property(COMPACT_WIDTH_PROPERTY).toInt();
    set_fixed_horizontal(combo, compact != 0 ? compact : FIELD_WIDTH_STANDARD);
  }
  for (QAbstractSpinBox* spin : container->findChildren<QAbstractSpinBox*>()) {
    if (!qobject_cast<QSpinBox*>(spin) && !qobject_cast<QDoubleSpinBox*>(spin)) continue;
    set_fixed_horizontal(spin, FIELD_WIDTH_STANDARD);
    spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    configure_spinbox_interaction(spin);
  }
}

void BaseForm::_apply_left_input_alignment(QWidget* container) {
  if (!container) return;
  const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
  for (QLineEdit* edit : container->findChildren<QLineEdit*>()) edit->setAlignment(left);
  for (QAbstractSpinBox* spin : container->findChildren<QAbstractSpinBox*>()) spin->setAlignment(left);
  for (QComboBox* combo : container->findChildren<QComboBox*>()) {
    const QString sheet = combo->styleSheet();
    // The suffix check lets this run repeatedly without adding the rule to the style sheet again.
    if (!sheet.endsWith(QLatin1String(form_styles::COMBO_LEFT_ALIGNMENT_STYLE))) {
      combo->setStyleSheet(sheet + form_styles::COMBO_LEFT_ALIGNMENT_STYLE);
    }
    // The alignment is stored per entry, so entries added later need their own; select_combo_value
    // sets it on the one it appends.
    for (int i = 0; i < combo->count(); ++i) combo->setItemData(i, int(left), Qt::TextAlignmentRole);
  }
}

// Gives the grids of the container's descendants the same spacing and minimum column widths; the
// container's own layout is not among them. A widget with KEEP_GRID_COLUMNS_PROPERTY set keeps its
// grid unchanged.
void BaseForm::_normalize_grid_layouts(QWidget* container) {
  if (!container) return;
  for (QWidget* widget : container->findChildren<QWidget*>()) {
    auto* grid = qobject_cast<QGridLayout*>(widget->layout());
    if (!grid || widget->property(KEEP_GRID_COLUMNS_PROPERTY).toBool()) continue;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    // A section grid's columns (this form's or an embedded form's) belong to
    // refresh_section_layout: they share the width.
    if (grid->count() == 0 || widget->objectName() == SECTION_GRID_NAME) continue;
    int last = 0;
    for (int i = 0; i < grid->count(); ++i) {
      int row = 0, column = 0, row_span = 0, column_span = 0;
      grid->getItemPosition(i, &row, &column, &row_span, &column_span);
      // Spans count towards the last column: an item at column 1 with a span of 3 reaches column
      // 3.
      last = std::max(last, column + column_span - 1);
    }
    for (int column = 0; column <= last; ++column) {
      const QString role = _detect_grid_column_role(grid, column);
      const int minimum = role == "field"       ? FIELD_COL_MIN
                          : role == "span_tail" ? SPAN_TAIL_COL_MIN
                          : role == "unit"      ? UNIT_COL_MIN
                                                : LABEL_COL_MIN;
      grid->setColumnMinimumWidth(column, minimum);
      grid->setColumnStretch(column, 0);
    }
  }
}

// Classifies a column by the items covering it. An input starting there outranks everything; next
// come columns whose labels are all short unit texts, then columns an input merely reaches into
// from the left. Anything else, an empty column included, is a label column.
QString BaseForm::_detect_grid_column_role(QGridLayout* grid, int column) {
  static const std::set<QString> short_labels = {"%", "m", "x", "bh", "kg", "mm", "lbr", "pcs"};
  bool field_seen = false;
  bool label_seen = false;
  bool all_short = true;
  bool spanned_from_left = false;
  if (!grid) return "label";
  for (int i = 0; i < grid->count(); ++i) {
    QWidget* widget = grid->itemAt(i)->widget();
    if (!widget) continue;
    int row = 0, first = 0, row_span = 0, column_span = 0;
    grid->getItemPosition(i, &row, &first, &row_span, &column_span);
    if (!(first <= column && first + column_span > column)) continue;
    if (is_grid_input(widget)) {
      if (first == column) field_seen = true;
      else spanned_from_left = true;
      continue;
    }
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      label_seen = true;
      // One longer label is enough to lose the unit role: "mm" and "Kg" give a unit column, "mm"
      // and "Total" do not.
      if (!short_labels.count(label->text().trimmed().toLower())) all_short = false;
      continue;
    }
    all_short = false;
  }
  if (field_seen) return "field";
  if (label_seen && all_short) return "unit";
  if (spanned_from_left) return "span_tail";
  return "label";
}

QLabel* BaseForm::_build_rebar_side_label(const QString& text) {
  auto* label = new QLabel(text);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label->setStyleSheet(form_styles::REBAR_SIDE_LABEL_STYLE);
  return label;
}

// Sets five unstretched columns; their minimum widths add up to 418, or 450 with the four gaps of
// 8.
void BaseForm::_configure_rebar_inline_layout(QGridLayout* grid) {
  if (!grid) return;
  grid->setContentsMargins(0, 10, 0, 8);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(14);
  const int widths[] = {94, 52, 116, 40, 116};
  for (int column = 0; column < 5; ++column) {
    grid->setColumnMinimumWidth(column, widths[column]);
    grid->setColumnStretch(column, 0);
  }
}

// The second argument is ignored. The box has no parent yet, so the caller has to place it in a
// layout.
QGroupBox* BaseForm::create_group_box(const QString& group_title, const QString&) {
  auto* box = new QGroupBox(group_title);
  box->setStyleSheet(form_styles::group_box_style());
  return box;
}

QString BaseForm::create_input_style(bool is_number) const { return form_styles::input_style(is_number); }

}  // namespace kalvoro::ui
