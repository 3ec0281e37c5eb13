// The sketch widget helpers: combo selection by data or text, popup widths, product rows
// and the tooltip sweep.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/sketches/sketch_widget_style.h"

namespace kalvoro::ui {
namespace {

// One combo is used throughout, so each expectation starts from the index the call before it left
// behind.
TEST(SketchWidgetStyle, ComboSelectionFallsBackToTheTextOnlyForAValue) {
  QComboBox combo;
  combo.addItem("Side A", "side_a");
  combo.addItem("2 Sides", "both");
  combo.addItem("Manual", QString());
  _set_combo_to_data(&combo, QString("both"));
  EXPECT_EQ(combo.currentIndex(), 1);
  // "Side A" is no item's data (that item carries "side_a"), so index 0 can only come from a match
  // on the shown text.
  _set_combo_to_data(&combo, QString("Side A"));
  EXPECT_EQ(combo.currentIndex(), 0);
  _set_combo_to_data(&combo, QString("nothing like it"));
  EXPECT_EQ(combo.currentIndex(), 0);
  // A null value must not land on "Manual" at index 2, although that item's data is an empty
  // string.
  _set_combo_to_data(&combo, QVariant());
  EXPECT_EQ(combo.currentIndex(), 0);
}

TEST(SketchWidgetStyle, PopupWidthCoversBoxAndWidestItem) {
  QComboBox combo;
  combo.setMinimumWidth(96);
  combo.addItem("X");
  // Measured with the popup view's own font, because the view draws the items and its font may
  // differ from the box's.
  const int widest = QFontMetrics(combo.view()->font()).horizontalAdvance("X");
  _sync_combo_popup_width(&combo);
  // The single "X" would need an advance above 80 pixels before widest + 44 passed 124, so with
  // ordinary fonts the fixed side decides.
  EXPECT_EQ(combo.view()->minimumWidth(), std::max(124, widest + 44));
  _sync_combo_popup_width(&combo, 220);
  EXPECT_EQ(combo.view()->minimumWidth(), 220);

  QComboBox styled;
  _configure_combo_box(&styled, 96);
  EXPECT_EQ(styled.width(), 96);
  EXPECT_EQ(styled.height(), 30);
  // Configuring a box twice must not append its style rules again; an unchanged length shows that
  // the second call added nothing.
  const int length_before = styled.styleSheet().size();
  _configure_combo_box(&styled, 96);
  EXPECT_EQ(styled.styleSheet().size(), length_before);
}

TEST(SketchWidgetStyle, ProductRowsWithoutANameAreLeftOut) {
  QComboBox combo;
  // Two of the four entries survive: a name of blanks drops its row even though it has a display
  // text, and the plain string is no row at all. With the placeholder in front that makes three
  // items.
  const Json rows = Json::array({Json{{"product_name", "Perekat A"}, {"brand", " Merek "}, {"coverage", "10 m2/sak"}},
                                 Json{{"product_name", "  "}, {"display", "Tanpa nama"}},
                                 Json{{"product_name", "Perekat B"}, {"display", "Perekat B 40 kg"}}, "not a row"});
  _set_material_product_combo_options(&combo, rows, "Belum ada material masonry wall");
  ASSERT_EQ(combo.count(), 3);
  EXPECT_EQ(combo.currentIndex(), 0);
  EXPECT_EQ(combo.itemText(1), "Perekat A");
  // A display text takes precedence over the product name; the first row has none and shows its
  // name.
  EXPECT_EQ(combo.itemText(2), "Perekat B 40 kg");
  EXPECT_EQ(combo.itemData(1, SKETCH_PRODUCT_BRAND_ROLE).toString(), "Merek");
  EXPECT_TRUE(_selected_combo_row(&combo).empty());
  combo.setCurrentIndex(1);
  EXPECT_EQ(_selected_combo_row(&combo)["coverage"], "10 m2/sak");
  EXPECT_GE(combo.view()->minimumWidth(), 220);
}

TEST(SketchWidgetStyle, TooltipSweepSkipsOnlyTheExcludedWidgets) {
  QWidget root;
  root.setToolTip("root");
  auto* group = new QGroupBox(&root);
  group->setToolTip("group");
  auto* label = new QLabel("caption", group);
  label->setToolTip("label");
  label->setStatusTip("status");
  auto* field = new QLineEdit(group);
  field->setToolTip("field");
  field->setWhatsThis("help");
  // Excluding the group spares its own tooltip but does not stop the descent: the label inside it
  // is still cleared.
  _clear_tooltips_recursive(&root, {group, field});
  EXPECT_TRUE(root.toolTip().isEmpty());
  EXPECT_EQ(group->toolTip(), "group");
  EXPECT_TRUE(label->toolTip().isEmpty());
  EXPECT_TRUE(label->statusTip().isEmpty());
  EXPECT_EQ(field->toolTip(), "field");
  EXPECT_EQ(field->whatsThis(), "help");

  // When the sweep starts at an excluded widget it ends there, so the label below keeps its text,
  // unlike in the sweep from the root.
  label->setToolTip("again");
  _clear_tooltips_recursive(group, {group});
  EXPECT_EQ(label->toolTip(), "again");
}

TEST(SketchWidgetStyle, NumberBoxesAreFixedAndAlignedLeft) {
  QDoubleSpinBox box;
  _configure_number_box(&box, 76);
  EXPECT_EQ(box.size(), QSize(76, 30));
  EXPECT_EQ(box.minimumSize(), box.maximumSize());
  EXPECT_TRUE(box.alignment() & Qt::AlignLeft);
  EXPECT_EQ(box.buttonSymbols(), QAbstractSpinBox::UpDownArrows);
  EXPECT_TRUE(_available_screen_geometry(&box).has_value());
}

}  // namespace
}  // namespace kalvoro::ui
