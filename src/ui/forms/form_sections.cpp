// Section layout and styling of BaseForm: the grid of section boxes, compact input
// widths, left alignment, uniform grid columns, and the shared style sheets.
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

namespace kalvoro::ui {

namespace {

bool is_grid_input(QWidget* widget) {
  return qobject_cast<QLineEdit*>(widget) || qobject_cast<QComboBox*>(widget) || qobject_cast<QSpinBox*>(widget) ||
         qobject_cast<QDoubleSpinBox*>(widget);
}

void set_fixed_horizontal(QWidget* widget, int width) {
  widget->setFixedWidth(width);
  widget->setSizePolicy(QSizePolicy::Fixed, widget->sizePolicy().verticalPolicy());
}

}  // namespace

void BaseForm::_reflow_sections(QVBoxLayout* source, QVBoxLayout* target) {
  _section_widgets.clear();
  std::vector<QWidget*> sections;
  while (QLayoutItem* item = source->takeAt(0)) {
    if (QWidget* widget = item->widget()) sections.push_back(widget);
    delete item;
  }
  if (sections.empty()) return;
  _section_grid_host = new QWidget;
  _section_grid_host->setObjectName("FormSectionGrid");
  _section_grid_layout = new QGridLayout(_section_grid_host);
  _section_grid_layout->setContentsMargins(0, 0, 0, 0);
  _section_grid_layout->setHorizontalSpacing(8);
  _section_grid_layout->setVerticalSpacing(6);
  _section_grid_columns = 2;
  _section_grid_max_columns = 2;
  _section_grid_layout->setColumnStretch(0, 1);
  _section_grid_layout->setColumnStretch(1, 1);
  for (QWidget* section : sections) {
    const bool hidden = section->isHidden();
    section->setParent(_section_grid_host);
    if (!hidden) section->show();
    _section_widgets.emplace_back(section);
  }
  target->addWidget(_section_grid_host);
  refresh_section_layout();
}

void BaseForm::refresh_section_layout() {
  if (!_section_grid_layout || _section_widgets.empty()) return;
  while (QLayoutItem* item = _section_grid_layout->takeAt(0)) delete item;
  std::vector<QWidget*> visible;
  for (const auto& section : _section_widgets) {
    if (section && !section->isHidden()) visible.push_back(section.data());
  }
  if (visible.empty()) return;

  const int columns = std::max(1, _section_grid_columns);
  const int maximum = std::max(_section_grid_max_columns, columns);
  _section_grid_max_columns = maximum;
  const int column_slots = maximum + (_section_grid_pack_left ? 1 : 0);
  for (int column = 0; column < column_slots; ++column) {
    const bool in_use = column < columns;
    const int stretch = _section_grid_pack_left ? (in_use ? 0 : 1) : (in_use ? 1 : 0);
    _section_grid_layout->setColumnStretch(column, stretch);
    _section_grid_layout->setColumnMinimumWidth(column, 0);
  }

  int row = 0;
  int column = 0;
  for (QWidget* section : visible) {
    const QVariant span_value = section->property(SECTION_SPAN_PROPERTY);
    const int span = std::clamp(span_value.isValid() ? span_value.toInt() : 1, 1, columns);
    const QVariant alignment_value = section->property(SECTION_ALIGNMENT_PROPERTY);
    const Qt::Alignment alignment =
        alignment_value.isValid() ? Qt::Alignment(alignment_value.toInt()) : Qt::Alignment();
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

void BaseForm::_apply_compact_widget_sizes(QWidget* container) {
  if (!container) return;
  for (QLineEdit* edit : container->findChildren<QLineEdit*>()) set_fixed_horizontal(edit, FIELD_WIDTH_EXTENDED);
  for (QComboBox* combo : container->findChildren<QComboBox*>()) {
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
    combo->setStyleSheet(combo->styleSheet() +
                         " QComboBox { padding-left: 8px; } QComboBox QAbstractItemView { text-align: left; }");
    for (int i = 0; i < combo->count(); ++i) combo->setItemData(i, int(left), Qt::TextAlignmentRole);
  }
}

void BaseForm::_normalize_grid_layouts(QWidget* container) {
  if (!container) return;
  for (QWidget* widget : container->findChildren<QWidget*>()) {
    auto* grid = qobject_cast<QGridLayout*>(widget->layout());
    if (!grid) continue;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    if (grid->count() == 0) continue;
    int last = 0;
    for (int i = 0; i < grid->count(); ++i) {
      int row = 0, column = 0, row_span = 0, column_span = 0;
      grid->getItemPosition(i, &row, &column, &row_span, &column_span);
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
  label->setStyleSheet("font-weight: bold; font-size: 11px; color: #244162; padding-right: 4px;");
  return label;
}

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

QGroupBox* BaseForm::create_group_box(const QString& group_title, const QString&) {
  auto* box = new QGroupBox(group_title);
  const QString tick = checkbox_tick_image_path();
  box->setStyleSheet(QString(
      "QGroupBox { font-weight: bold; font-size: 13px; color: #1f3558; border: 1px solid #d4ddeb;"
      " border-radius: %1px; margin-top: 7px; padding: 14px 10px 10px 10px; background: %2; }"
      "QGroupBox::title { subcontrol-origin: margin; left: 12px; padding: 3px 10px;"
      " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #eef4fb);"
      " border: 1px solid #d9e2ef; border-radius: 11px; }"
      "QGroupBox QLabel { color: #1f3558; font-weight: 600; background: transparent; }"
      "QGroupBox QCheckBox { color: #1f3558; font-weight: 600; background: transparent; }"
      "QGroupBox QCheckBox:checked { color: #244d8f; }"
      "QGroupBox QCheckBox::indicator { width: 16px; height: 16px; border: 1px solid #b7c4d8; border-radius: 4px;"
      " background: #ffffff; }"
      "QGroupBox QCheckBox::indicator:hover { border-color: #8ea5c8; background: #f5f8fd; }"
      "QGroupBox QCheckBox::indicator:checked { background: #2f5ea8; border-color: #244d8f; image: url(%3); }"
      "QGroupBox QCheckBox::indicator:checked:hover { background: #3a6bb6; }")
                         .arg(GROUP_RADIUS)
                         .arg(LIGHT_CARD_GRADIENT, tick));
  return box;
}

namespace {

// A help image beside the program, as a style sheet url: a styled drop-down or spin button
// draws no arrow of its own.
QString arrow_image(const char* name) {
  return QString::fromStdString(data_file(std::string("ui/help_assets/") + name).generic_string());
}

}  // namespace

QString BaseForm::create_input_style(bool is_number) const {
  const QString up_arrow = arrow_image("spin_arrow_up.svg");
  const QString down_arrow = arrow_image("spin_arrow_down.svg");
  const QString common =
      "padding: 3px 6px; border: 1px solid #b8c1d2; border-radius: 9px;"
      " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #f2f5fb);"
      " font-size: 13px; font-weight: 600; min-height: 18px;";
  if (!is_number) {
    return "QLineEdit, QComboBox { " + common + " color: #1e3250; }"
           "QLineEdit:focus, QComboBox:focus { border-color: #5f7eaa; background: #ffffff; }"
           "QComboBox::drop-down { width: 22px; border-left: 1px solid #c5ccdb; }"
           "QComboBox::down-arrow { image: url(" + down_arrow + "); width: 10px; height: 10px; }"
           "QComboBox { combobox-popup: 0; }"
           "QComboBox QAbstractItemView { border: 1px solid #b8c1d2; background: white; color: #1e3250;"
           " selection-background-color: #2f5ea8; selection-color: white; }"
           "QComboBox QAbstractItemView::item { min-height: 22px; padding: 4px 8px; }";
  }
  return "QLineEdit, QComboBox, QSpinBox, QDoubleSpinBox { " + common + " color: #2b4569; }"
         "QLineEdit:focus, QComboBox:focus, QSpinBox:focus, QDoubleSpinBox:focus { border-color: #5f7eaa;"
         " background: #ffffff; }"
         "QSpinBox::up-button, QDoubleSpinBox::up-button { subcontrol-origin: border; subcontrol-position: top right;"
         " width: 22px; border-left: 1px solid #d0d8e6; border-bottom: 1px solid #d7deea;"
         " border-top-right-radius: 8px; background: rgba(243, 247, 252, 0.98); }"
         "QSpinBox::down-button, QDoubleSpinBox::down-button { subcontrol-origin: border;"
         " subcontrol-position: bottom right; width: 22px; border-left: 1px solid #d0d8e6;"
         " border-bottom-right-radius: 8px; background: rgba(236, 242, 250, 0.98); }"
         "QSpinBox::up-button:hover, QDoubleSpinBox::up-button:hover { background: rgba(224, 233, 247, 1); }"
         "QSpinBox::down-button:hover, QDoubleSpinBox::down-button:hover { background: rgba(219, 229, 245, 1); }"
         "QSpinBox::up-arrow, QDoubleSpinBox::up-arrow { image: url(" + up_arrow + "); width: 9px; height: 9px; }"
         "QSpinBox::down-arrow, QDoubleSpinBox::down-arrow { image: url(" + down_arrow + "); width: 9px; height: 9px; }";
}

}  // namespace kalvoro::ui
