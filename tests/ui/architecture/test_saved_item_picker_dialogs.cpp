// The saved-sketch pickers: their rows, the first row selected, the accept and its
// refusals, and a double click.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTableWidget>

#include "ui/architecture/saved_item_picker_dialogs.h"
#include "ui/kit/scripted_dialog_responder.h"

namespace kalvoro::ui {
namespace {

// Builds a record with a fixed default time so that row texts are predictable; passing an empty
// time exercises the "-" placeholder.
ItemRecord item(long long id, const std::string& type, const Json& data, const std::string& created = "2026-01-05 10:00:00") {
  ItemRecord record;
  record.id = id;
  record.element_type = type;
  record.data = data;
  record.created_at = created;
  return record;
}

// Joins no cells and skips none: every column of the row must hold an item, since a null one would
// be dereferenced.
QStringList row_texts(const QTableWidget* table, int row) {
  QStringList texts;
  for (int column = 0; column < table->columnCount(); ++column) texts << table->item(row, column)->text();
  return texts;
}

// Does nothing unless the variable names a folder. The widget is shown and its events processed
// first, so that the picture has the final layout.
void maybe_grab(QWidget* widget, const QString& name) {
  if (const QString folder = qEnvironmentVariable("KALVORO_SCREENSHOT_DIR"); !folder.isEmpty()) {
    widget->show();
    QApplication::processEvents();
    widget->grab().save(folder + "/" + name + ".png");
  }
}

TEST(SavedItemPickerDialogs, MasonryRows) {
  // The three records cover a padded mark, a record with almost no data, and a sketch without a
  // mark whose source has stray spaces and capitals.
  const std::vector<ItemRecord> items{
      item(4, "masonry_wall", Json::parse(R"({"mwMark": " MW-02 ", "mwFloor": "Lantai 1", "mwZone": "Dapur",
          "mwGeometrySource": "interactive_sketch", "mwSketchSegments": [{}, {}]})")),
      item(5, "masonry_wall", Json::parse(R"({"mwFloor": ""})"), ""),
      item(6, "masonry_wall", Json::parse(R"({"mwGeometrySource": " Interactive_Sketch ",
          "mwSketchSegments": [{}, {}, {}]})")),
  };
  MasonrySavedItemPickerDialog picker(items);
  EXPECT_EQ(picker.windowTitle(), "Pilih Masonry Wall & Wall Finish Tersimpan");
  ASSERT_EQ(picker.table->rowCount(), 3);
  EXPECT_EQ(row_texts(picker.table, 0),
            (QStringList{"MW-02", "Lantai 1", "Dapur", "Sketch", "2 seg", "2026-01-05 10:00:00"}));
  // An unmarked item is named by its position, not its id: id 5 in the second row gives "-02". An
  // empty floor, a missing zone and an empty time all show "-", and missing segments count as 0.
  EXPECT_EQ(row_texts(picker.table, 1),
            (QStringList{"Masonry Wall & Wall Finish-02", "-", "-", "Manual", "0 seg", "-"}));
  // The source is matched after trimming and without regard to case, so " Interactive_Sketch "
  // still gives "Sketch" and the sketch form of the fallback name.
  EXPECT_EQ(row_texts(picker.table, 2),
            (QStringList{"Input by Sketch-03", "-", "-", "Sketch", "3 seg", "2026-01-05 10:00:00"}));
  EXPECT_EQ(picker.table->currentRow(), 0);
  picker.resize(760, 420);
  maybe_grab(&picker, "masonry_saved_item_picker");

  // The unmarked third row with another source.
  std::vector<ItemRecord> manual = items;
  // Only the copy is changed. The row argument is zero-based, so 2 yields "-03", and the source
  // alone switches the fallback from the sketch name to the manual one.
  manual[2].data["mwGeometrySource"] = "manual";
  EXPECT_EQ(picker._item_display_name(manual[2], 2), "Masonry Wall & Wall Finish-03");
}

TEST(SavedItemPickerDialogs, CeilingRowsAcceptAndRefusals) {
  ScriptedDialogResponder dialogs;
  std::vector<ItemRecord> items;
  // Twelve records take the numbering to two digits: the last has an empty mark and sits at index
  // 11, giving "Ceiling Sketch-12". Four array entries give "4 edge".
  for (long long id = 1; id <= 12; ++id) {
    items.push_back(item(id, "ceiling", Json{{"ceilMark", id == 12 ? "" : "CL-" + std::to_string(id)},
                                             {"ceilSketchSegments", Json::array({1, 2, 3, 4})}}));
  }
  CeilingSavedItemPickerDialog picker(items);
  ASSERT_EQ(picker.table->rowCount(), 12);
  EXPECT_EQ(row_texts(picker.table, 11), (QStringList{"Ceiling Sketch-12", "-", "4 edge", "2026-01-05 10:00:00"}));
  // Having rows to pick from is not yet a choice; the selected item stays empty until the dialog
  // is accepted.
  EXPECT_FALSE(picker.get_selected_item().has_value());

  // A double click accepts that row.
  picker.table->setCurrentCell(11, 2);
  // Emitting the signal replaces a real mouse double click, which would also have made the cell
  // current, hence the call before it.
  emit picker.table->cellDoubleClicked(11, 2);
  EXPECT_EQ(picker.result(), QDialog::Accepted);
  ASSERT_TRUE(picker.get_selected_item().has_value());
  EXPECT_EQ(picker.get_selected_item()->id, 12);
  // The whole record comes back, including the segment data that the table shows only as a count.
  EXPECT_EQ(picker.get_selected_item()->data["ceilSketchSegments"].size(), 4u);

  // An empty list: "Muat ke Form" asks for a choice and the dialog stays open.
  CeilingSavedItemPickerDialog empty({});
  EXPECT_EQ(empty.table->rowCount(), 0);
  empty.load_button->click();
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].title, "Ceiling");
  EXPECT_EQ(dialogs.records()[0].text, "Pilih item yang ingin dimuat ke form terlebih dahulu.");
  // Rejected is also the initial result, so this shows that the click did not accept.
  EXPECT_EQ(empty.result(), QDialog::Rejected);
  EXPECT_FALSE(empty.get_selected_item().has_value());

  // A row whose first cell carries no record.
  CeilingSavedItemPickerDialog broken({items[0]});
  // The first cell carries the record under Qt::UserRole. An invalid QVariant there leaves a row
  // that looks normal and can be selected but has nothing to load.
  broken.table->item(0, 0)->setData(Qt::UserRole, QVariant());
  broken.load_button->click();
  // Uses back() because the message from the empty list is still the first record.
  EXPECT_EQ(dialogs.records().back().kind, DialogKind::Warning);
  EXPECT_EQ(dialogs.records().back().text, "Data item yang dipilih tidak valid.");
  EXPECT_FALSE(broken.get_selected_item().has_value());
}

}  // namespace
}  // namespace kalvoro::ui
