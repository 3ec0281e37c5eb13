// Read-only tables: which cells count as numbers, how they are aligned, and the table's
// fixed behaviour.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHeaderView>
#include <QTableWidget>

#include <algorithm>
#include <memory>

#include "ui/kit/table_ui_helpers.h"

namespace kalvoro::ui {
namespace {

// Blanks around the number are trimmed and commas are dropped wherever they stand, so "1,,0"
// counts as a number. Exponents, a missing digit on one side of the point, and the words for
// infinity and not-a-number are accepted; hexadecimal, units and a lone sign are not.
TEST(ReadonlyTable, NumericCellTexts) {
  const struct {
    const char* text;
    bool numeric;
  } cases[] = {
      {"1,234.50", true}, {"-5", true},     {"2e3", true},      {" 12 ", true},   {"+0.5", true},
      {".5", true},       {"5.", true},     {"1.5E-3", true},   {"inf", true},    {"Infinity", true},
      {"NaN", true},      {"12 mm", false}, {"-", false},       {"", false},      {"   ", false},
      {"1.2.3", false},   {"e3", false},    {"K250", false},    {"0x10", false},  {"1,,0", true},
  };
  // The quotes in the message keep the empty and all-blank cases visible when one fails.
  for (const auto& c : cases) EXPECT_EQ(is_numeric_cell_text(c.text), c.numeric) << '"' << c.text << '"';
}

// Alignment is chosen cell by cell from the content, not by column. A real number and the text
// "1,234.50" both go right, while "-" stays left because a lone sign is no number.
TEST(ReadonlyTable, PopulateAlignsNumbersRight) {
  std::unique_ptr<QTableWidget> table(create_readonly_table({"Mark", "Volume", "Catatan"}));
  // The list type is written out because the table is filled from lists of variants here and from
  // lists of strings further down.
  populate_readonly_table(*table, QList<QVariantList>{{"B-01", 1.25, "OK"}, {"B-02", "1,234.50", "-"}});
  ASSERT_EQ(table->rowCount(), 2);
  EXPECT_EQ(table->item(0, 1)->text(), "1.25");
  EXPECT_EQ(table->item(0, 1)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
  EXPECT_EQ(table->item(1, 1)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
  EXPECT_EQ(table->item(0, 0)->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));
  EXPECT_EQ(table->item(1, 2)->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));

  // Refilling with fewer rows drops the old ones; cells past the last column are ignored.
  populate_readonly_table(*table, QList<QStringList>{{"C-01", "2", "x", "extra"}});
  EXPECT_EQ(table->rowCount(), 1);
  EXPECT_EQ(table->item(0, 0)->text(), "C-01");
}

// The row height is given when the table is made, but must still apply to rows added later, which
// the last check covers.
TEST(ReadonlyTable, BehavesAsAReadOnlyRowList) {
  ReadonlyTableStyle style;
  style.row_height = 32;
  // There is no parent widget, so the unique pointer is the table's only owner.
  std::unique_ptr<QTableWidget> table(create_readonly_table({"A", "B"}, nullptr, style));
  EXPECT_EQ(table->columnCount(), 2);
  EXPECT_EQ(table->rowCount(), 0);
  EXPECT_EQ(table->horizontalHeaderItem(1)->text(), "B");
  EXPECT_EQ(table->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_EQ(table->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(table->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_TRUE(table->verticalHeader()->isHidden());
  EXPECT_TRUE(table->alternatingRowColors());
  populate_readonly_table(*table, QList<QStringList>{{"1", "2"}});
  EXPECT_EQ(table->rowHeight(0), 32);
}

// A column named in the map takes that mode, other columns take the default if one is given, and
// without a default they keep what they had.
TEST(ReadonlyTable, ResizeModesFromMapThenDefault) {
  std::unique_ptr<QTableWidget> table(create_readonly_table({"A", "B", "C"}));
  QHeaderView* header = table->horizontalHeader();
  header->setSectionResizeMode(2, QHeaderView::Fixed);
  set_table_resize_modes(*table, {{0, QHeaderView::Stretch}});
  EXPECT_EQ(header->sectionResizeMode(0), QHeaderView::Stretch);
  EXPECT_EQ(header->sectionResizeMode(2), QHeaderView::Fixed);  // neither: unchanged
  // Column 0 was set to Stretch by the first call and is now ResizeToContents: each call stands
  // alone, and earlier maps are not remembered.
  set_table_resize_modes(*table, {{1, QHeaderView::Interactive}}, QHeaderView::ResizeToContents);
  EXPECT_EQ(header->sectionResizeMode(0), QHeaderView::ResizeToContents);
  EXPECT_EQ(header->sectionResizeMode(1), QHeaderView::Interactive);
  EXPECT_EQ(header->sectionResizeMode(2), QHeaderView::ResizeToContents);
}

// The last column takes what the others leave as the view grows, and the table goes
// without its viewports' last events reaching into the half-destroyed table.
TEST(RemainingWidthColumn, FollowsTheViewWidthAndGoesWithTheTable) {
  auto table = std::make_unique<QTableWidget>(0, 3);
  table->horizontalHeader()->resizeSection(0, 60);
  table->horizontalHeader()->resizeSection(1, 40);
  // The first two columns take 60 + 40 = 100 pixels. Column 2 gets the rest, but never less than
  // 30.
  fill_remaining_width_until_resized(*table, 2, 30);
  table->resize(400, 200);
  table->show();
  // The resize reaches the viewport through events, so they must be handled before the column is
  // measured.
  QCoreApplication::processEvents();
  const int viewport_width = table->viewport()->width();
  // The viewport is measured because frame and scroll bars may take part of the 400 pixels. With a
  // viewport of 380 the column would be 280.
  EXPECT_EQ(table->horizontalHeader()->sectionSize(2), std::max(30, viewport_width - 100));
  // Destroying the table while the width-following is still attached is itself the check; the test
  // passes if this ends normally.
  table.reset();
}

}  // namespace
}  // namespace kalvoro::ui
