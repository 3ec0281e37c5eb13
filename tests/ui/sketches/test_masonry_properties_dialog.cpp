// The segment properties summary: its header in capitals and one row per pair.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include "ui/sketches/masonry_properties_dialog.h"

namespace kalvoro::ui {
namespace {

// Builds the summary dialog from a title and a list of name and value pairs, then reads its window
// title, header label and grid back. Each pair becomes one grid row, with the name in column 0 and
// the value in column 1, and the Close button is followed to the dialog's rejected signal.
TEST(MasonryPropertiesDialog, ShowsTheTitleInCapitalsAndTheRowsInOrder) {
  MasonryPropertiesDialog dialog("Masonry Properties - MW-2", {{"Panjang", "3.00 m"}, {"Tinggi", "3.20 m"}});
  EXPECT_EQ(dialog.windowTitle(), "MASONRY PROPERTIES - MW-2");
  EXPECT_TRUE(dialog.header_label->text().contains("MASONRY PROPERTIES - MW-2"));
  EXPECT_EQ(dialog.summary_group->title(), "Ringkasan Segmen");
  auto* grid = qobject_cast<QGridLayout*>(dialog.summary_group->layout());
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->rowCount(), 2);
  EXPECT_EQ(qobject_cast<QLabel*>(grid->itemAtPosition(1, 0)->widget())->text(), "Tinggi");
  auto* value = qobject_cast<QLabel*>(grid->itemAtPosition(0, 1)->widget());
  EXPECT_EQ(value->text(), "3.00 m");
  EXPECT_EQ(value->objectName(), "valueLabel");
  EXPECT_GE(dialog.minimumWidth(), 430);

  QSignalSpy rejected(&dialog, &QDialog::rejected);
  // Close has the reject role in Qt, so the click must end in rejected, once.
  dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Close)->click();
  EXPECT_EQ(rejected.count(), 1);
}

TEST(MasonryPropertiesDialog, AnEmptyRowListShowsTheGroupAlone) {
  MasonryPropertiesDialog dialog("", {});
  EXPECT_TRUE(dialog.windowTitle().isEmpty());
  // findChildren searches the whole subtree, so 0 rules out a label nested deeper too.
  EXPECT_EQ(dialog.summary_group->findChildren<QLabel*>().size(), 0);
}

}  // namespace
}  // namespace kalvoro::ui
