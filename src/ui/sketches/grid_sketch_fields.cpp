#include "ui/sketches/grid_sketch_fields.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QPalette>

#include <algorithm>

namespace kalvoro::ui::grid_sketch {
namespace {

constexpr int kMaxVisibleRows = 12;
const char* const kFieldText = "#203d67";
const char* const kFieldBorder = "#cfd9e8";
const char* const kSelection = "#2f6fd6";

// The row becomes the view's current index and its only selected row.
void make_current_row(QListView* view, int row, int column) {
  if (view == nullptr || view->model() == nullptr || row < 0) return;
  const QModelIndex index = view->model()->index(row, column);
  if (!index.isValid()) return;
  view->setCurrentIndex(index);
  if (QItemSelectionModel* selection = view->selectionModel()) {
    selection->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
}

QString popup_style() {
  return QString(
             "QListView { background: #ffffff; color: %1; border: 1px solid %2; outline: 0; padding: 2px;"
             " font-size: 12px; font-weight: 600; }\n"
             "QListView::item { padding: 5px 8px; min-height: 22px; }\n"
             "QListView::item:selected, QListView::item:selected:!focus { background: %3; color: #ffffff; }\n"
             "QListView::item:hover { background: #edf4ff; color: %1; }")
      .arg(kFieldText, kFieldBorder, kSelection);
}

QString combo_style() {
  return QString(
             "QComboBox { background: #ffffff; color: %1; border: 1px solid %2; border-radius: 8px;"
             " padding: 1px 6px; font-size: %4px; font-weight: 600; }\n"
             "QComboBox:disabled { background: #eef1f5; color: #8a97ab; }\n"
             "QComboBox QAbstractItemView { background: #ffffff; color: %1; border: 1px solid %2;"
             " selection-background-color: %3; selection-color: #ffffff; }\n"
             "QComboBox::drop-down { width: 14px; border: none; }\n"
             "QComboBox::down-arrow { width: 7px; height: 7px; }")
      .arg(kFieldText, kFieldBorder, kSelection)
      .arg(_FIELD_FONT_PX);
}

}  // namespace

ButtonColors input_button_colors() {
  ButtonColors colors;
  colors.background = "#e1bf39";
  colors.border = "#b28f1b";
  colors.text_color = "#20314a";
  return colors;
}

ButtonColors insert_toggle_colors() {
  return ButtonColors{"#345d98", "#4f91d8", "#ffffff", "#4e8ed6", "#2f6fb6", "#78bcff"};
}

QString _button_style(const ButtonColors& colors) {
  return QString(
             "QPushButton { background: %1; color: %3; border: 1px solid %2; border-radius: 10px;"
             " font-weight: 700; font-size: 11px; padding: 6px 10px; min-height: 16px; }\n"
             "QPushButton:hover { background: %4; }\n"
             "QPushButton:pressed { background: %5; }\n"
             "QPushButton:checked { background: %6; }")
      .arg(colors.background, colors.border, colors.text_color, colors.hover_background, colors.pressed_background,
           colors.checked_background);
}

void _configure_combo_box(QComboBox* box, int width) {
  if (box == nullptr) return;
  box->setFixedSize(width, _FIELD_HEIGHT);

  auto* view = new QListView(box);
  view->setMouseTracking(true);
  view->setSpacing(4);
  view->setUniformItemSizes(true);
  view->setFixedWidth(width);
  view->setTextElideMode(Qt::ElideNone);
  view->setStyleSheet(popup_style());
  QPalette palette = view->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Highlight, QColor(kSelection));
    palette.setColor(group, QPalette::HighlightedText, QColor("#ffffff"));
  }
  view->setPalette(palette);
  box->setView(view);
  box->setMaxVisibleItems(std::max(1, std::min(box->count(), kMaxVisibleRows)));

  QObject::connect(view, &QListView::entered, view, [view](const QModelIndex& index) {
    if (index.isValid()) make_current_row(view, index.row(), index.column());
  });
  QObject::connect(box, &QComboBox::currentIndexChanged, view,
                   [box, view](int row) { make_current_row(view, row, box->modelColumn()); });
  make_current_row(view, box->currentIndex(), box->modelColumn());

  box->setStyleSheet(combo_style());
}

void _configure_number_box(QAbstractSpinBox* box, int width) {
  if (box == nullptr) return;
  box->setFixedSize(width, _FIELD_HEIGHT);
  box->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  box->setStyleSheet(QString());
  if (auto* editor = box->findChild<QLineEdit*>()) {
    editor->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    editor->setStyleSheet(QString("QLineEdit { border: none; background: transparent; color: %1; padding: 0 2px;"
                                  " font-size: %2px; font-weight: 600; }")
                              .arg(kFieldText)
                              .arg(_FIELD_FONT_PX));
  }
}

}  // namespace kalvoro::ui::grid_sketch
