// The compact panel fields of the axis-grid sketches: sizes, popups and button looks.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

#include "ui/sketches/grid_sketch_fields.h"

namespace kalvoro::ui::grid_sketch {
namespace {

// Checks the helpers that size and style combo boxes, number boxes and buttons, by configuring
// real widgets and reading their Qt properties back. The combo builder fills a box with K175, K200
// and so on, so 20 items end at K650 and 0 items leave it empty; the given parent owns the box.
// The second test also puts one of each field on a panel and saves a picture of it.
QComboBox* box_with(int items, QWidget* parent) {
  auto* box = new QComboBox(parent);
  for (int i = 0; i < items; ++i) box->addItem(QString("K%1").arg(175 + 25 * i));
  return box;
}

TEST(GridSketchFields, ComboBoxSizePopupRowsAndCurrentRow) {
  QWidget parent;
  QComboBox* many = box_with(20, &parent);
  // Row 3 is chosen before the configure call, so finding it in the view afterwards shows that
  // configuring takes over the current row at once, not just on later changes.
  many->setCurrentIndex(3);
  _configure_combo_box(many, 140);
  EXPECT_EQ(many->size(), QSize(140, _FIELD_HEIGHT));
  EXPECT_EQ(many->maxVisibleItems(), 12);
  auto* view = qobject_cast<QListView*>(many->view());
  ASSERT_NE(view, nullptr);
  // Owned by the box (through its popup container), so it goes with it.
  const QObject* owner = view->parent();
  while (owner != nullptr && owner != many) owner = owner->parent();
  EXPECT_EQ(owner, many);
  EXPECT_EQ(view->spacing(), 4);
  EXPECT_EQ(view->textElideMode(), Qt::ElideNone);
  EXPECT_EQ(view->currentIndex().row(), 3);
  many->setCurrentIndex(7);
  EXPECT_EQ(view->currentIndex().row(), 7);
  EXPECT_EQ(view->selectionModel()->selectedRows().size(), 1);
  many->setCurrentIndex(-1);
  EXPECT_EQ(view->currentIndex().row(), 7);  // no row: the view keeps its own
  EXPECT_TRUE(many->styleSheet().contains("font-size: 11px"));

  QComboBox* empty = box_with(0, &parent);
  _configure_combo_box(empty, 90);
  // The popup's row count is held between 1 and 12: 20 items gave 12 above, and 0 items still give
  // 1.
  EXPECT_EQ(empty->maxVisibleItems(), 1);
}

TEST(GridSketchFields, NumberBoxAndButtons) {
  QDoubleSpinBox box;
  // A red style is set first so that the empty sheet below proves an earlier style is dropped.
  box.setStyleSheet("QDoubleSpinBox { color: red; }");
  _configure_number_box(&box);
  EXPECT_EQ(box.size(), QSize(100, _FIELD_HEIGHT));
  EXPECT_TRUE(box.styleSheet().isEmpty());
  EXPECT_EQ(box.buttonSymbols(), QAbstractSpinBox::UpDownArrows);
  auto* editor = box.findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->alignment(), Qt::AlignLeft | Qt::AlignVCenter);

  const QString plain = _button_style();
  EXPECT_TRUE(plain.contains("background: #345d98"));
  EXPECT_TRUE(plain.contains("QPushButton:checked { background: #244571; }"));
  const QString input = _button_style(input_button_colors());
  EXPECT_TRUE(input.contains("background: #e1bf39; color: #20314a; border: 1px solid #b28f1b"));
  EXPECT_TRUE(_button_style(insert_toggle_colors()).contains("QPushButton:checked { background: #78bcff; }"));

  QWidget panel;
  panel.resize(360, 60);
  auto* button = new QPushButton("INPUT", &panel);
  button->setStyleSheet(input);
  button->setGeometry(10, 10, 120, 34);
  auto* number = new QDoubleSpinBox(&panel);
  number->setValue(2000);
  number->setMaximum(99999);
  _configure_number_box(number, 110);
  number->move(140, 15);
  auto* combo = box_with(5, &panel);
  _configure_combo_box(combo, 90);
  combo->move(260, 15);
  // No check depends on this picture; grab renders the panel and its children without showing a
  // window.
  panel.grab().save("/tmp/grid-sketch-fields.png");
}

}  // namespace
}  // namespace kalvoro::ui::grid_sketch
