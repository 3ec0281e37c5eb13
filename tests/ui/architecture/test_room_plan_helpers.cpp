// The planner's parsing helpers, its Finish Template Manager driven through the dialog
// seam, and the sizes of its panel dialogs.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTableWidget>

#include "core/store/store_records.h"
#include "ui/architecture/room_plan_helpers.h"
#include "ui/kit/scripted_dialog_responder.h"

namespace kalvoro::ui::room_plan {
namespace {

using roomplan::RoomFinishTemplate;

// Checks the planner's text helpers against tables of input and expected value, then works the
// finish template editor and the panel dialogs as a user would. The editor runs inside
// edit_finish_templates, so each scenario is queued beforehand as a callback that acts on the open
// dialog and returns its result. What the function hands back is checked after the call: the
// edited list on Ok, nullopt on Cancel. Small helpers find cells by header text and buttons by
// caption, so the scenarios do not depend on column numbers.
TEST(RoomPlanHelpers, NumbersAndLengthsReadFromTexts) {
  // A comma is read as the decimal sign, but a text with both a point and a comma is no number.
  // inf and nan are refused too, so callers get nullopt instead of a non-finite value.
  const std::vector<std::pair<QString, std::optional<double>>> floats{
      {"1,5", 1.5}, {" 2 ", 2.0}, {"1e3", 1000.0}, {"1.000,5", std::nullopt}, {"", std::nullopt},
      {"abc", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt}, {"-0,25", -0.25}};
  for (const auto& [text, expected] : floats) {
    SCOPED_TRACE(text.toStdString());
    EXPECT_EQ(_float_or_none(text), expected);
  }
  // The size of the number decides its unit: up to 50 it is metres, above that millimetres. So
  // "50" is 50 m while "51" is 0.051 m, and a negative length becomes 0.
  const std::vector<std::pair<QString, std::optional<double>>> lengths{
      {"-300", 0.0}, {"50", 50.0}, {"4", 4.0}, {"4000", 4.0}, {"51", 0.051}, {"50,5", 0.0505}, {"abc", std::nullopt}};
  for (const auto& [text, expected] : lengths) {
    SCOPED_TRACE(text.toStdString());
    const std::optional<double> metres = _length_text_to_m(text);
    // Asserted first so that the dereference below is reached with both values present.
    ASSERT_EQ(metres.has_value(), expected.has_value());
    if (expected) {
      EXPECT_DOUBLE_EQ(*metres, *expected);
    }
  }
  EXPECT_EQ(_format_mm(0.15), "150 mm");
  // 12.5 mm is shown as 12, so a half is not simply rounded up.
  EXPECT_EQ(_format_mm(0.0125), "12 mm");
  EXPECT_EQ(_format_mm(-0.3), "-300 mm");
}

TEST(RoomPlanHelpers, FlagsNamesAndElementTypes) {
  // Case and outer blanks do not matter, but the word must be on the accepted list: "2" is not
  // true although it is not zero.
  for (const QString text : {"YES ", "On", "1", "y", "true"}) EXPECT_TRUE(_parse_boolish(text)) << text.toStdString();
  for (const QString text : {"2", "ja", "", "no"}) EXPECT_FALSE(_parse_boolish(text)) << text.toStdString();
  EXPECT_EQ(_segment_display_name("Partition "), "Partition");
  EXPECT_EQ(_segment_display_name("outer"), "SW");
  EXPECT_EQ(_segment_display_name(""), "SW");
  // A document without the key gives an empty text instead of an error; the Json and ItemRecord
  // forms trim and lower the type alike.
  EXPECT_EQ(_item_element_type(Json::object({{"mark", "W-1"}})), "");
  EXPECT_EQ(_item_element_type(Json::object({{"element_type", " Ceiling "}})), "ceiling");
  ItemRecord record;
  record.element_type = " Masonry_Wall ";
  EXPECT_EQ(_item_element_type(record), "masonry_wall");

  QTableWidget table(1, 2);
  table.setItem(0, 0, new QTableWidgetItem("  FF-01 "));
  EXPECT_EQ(_cell_text(&table, 0, 0), "FF-01");
  // This cell has no item at all, and the helper has to read that null as an empty text.
  EXPECT_EQ(_cell_text(&table, 0, 1), "");
}

// The header must match exactly, because indexOf gives -1 for an unknown one.
QString cell(const FinishTemplateManagerDialog& dialog, int row, const QString& header) {
  return _cell_text(dialog.table(), row, static_cast<int>(FinishTemplateManagerDialog::HEADERS.indexOf(header)));
}

// Works on cells that already own an item, since item() returns null for the rest.
void set_cell(FinishTemplateManagerDialog& dialog, int row, const QString& header, const QString& text) {
  dialog.table()->item(row, static_cast<int>(FinishTemplateManagerDialog::HEADERS.indexOf(header)))->setText(text);
}

void press(QDialog& dialog, QDialogButtonBox::StandardButton which) {
  dialog.findChild<QDialogButtonBox*>()->button(which)->click();
}

// Returns the first button with this caption, or nullptr; callers click the result directly, so
// the caption must exist.
QPushButton* tool(QDialog& dialog, const QString& text) {
  for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
    if (button->text() == text) return button;
  }
  return nullptr;
}

TEST(RoomPlanHelpers, FinishTemplateManagerRefusesWhatItCannotRead) {
  const std::vector<RoomFinishTemplate> defaults = roomplan::default_room_finish_templates();
  ScriptedDialogResponder dialogs;
  std::vector<QString> refusals;
  // The callback captures by reference and runs during edit_finish_templates below, while these
  // locals are still alive.
  dialogs.push(ScriptedAnswer::dialog([&](QDialog& base) {
    auto& dialog = dynamic_cast<FinishTemplateManagerDialog&>(base);
    EXPECT_EQ(dialog.windowTitle(), "Finish Template Manager");
    EXPECT_EQ(dialog.table()->columnCount(), 17);
    EXPECT_EQ(dialog.table()->rowCount(), 4);
    const QStringList waste{"5.0", "7.0", "4.0", "3.0"};
    const QStringList skirting{"1", "1", "0", "0"};
    for (int row = 0; row < 4; ++row) {
      EXPECT_EQ(cell(dialog, row, "Waste %"), waste[row]);
      EXPECT_EQ(cell(dialog, row, "Skirting"), skirting[row]);
    }
    EXPECT_EQ(cell(dialog, 0, "Coverage"), "1.44");
    EXPECT_EQ(cell(dialog, 2, "Grout Rate"), "0.0");
    // A refused Ok shows one message box and keeps the dialog open. An open dialog still has its
    // initial result, which equals Rejected, so that value proves it was not accepted.
    const auto refused = [&](const char* step) {
      const std::size_t before = dialogs.records().size();
      press(dialog, QDialogButtonBox::Ok);
      EXPECT_EQ(dialog.result(), QDialog::Rejected) << step;
      EXPECT_EQ(dialogs.records().size(), before + 1) << step;
      if (dialogs.records().size() == before + 1) {
        EXPECT_EQ(dialogs.last()->title, "Finish Template Manager");
        refusals.push_back(dialogs.last()->text);
      }
    };

    set_cell(dialog, 1, "Code", "FF-01");
    refused("duplicate");
    set_cell(dialog, 1, "Code", "ff-01");  // letter case counts
    // The manager takes a decimal point here and not a comma, and its refusal quotes the text it
    // could not read.
    set_cell(dialog, 1, "Waste %", "7,5");
    refused("comma");
    set_cell(dialog, 1, "Waste %", "7.5");

    dialog.table()->selectRow(3);
    // The copy keeps the code of its source, so Ok is refused until one of the two is changed or
    // removed.
    tool(dialog, "Duplicate")->click();
    EXPECT_EQ(dialog.table()->rowCount(), 5);
    EXPECT_EQ(cell(dialog, 4, "Code"), "FF-04");
    refused("duplicated row");
    dialog.table()->selectRow(4);
    tool(dialog, "Remove")->click();
    tool(dialog, "Add Row")->click();  // no code or name: left out
    EXPECT_EQ(cell(dialog, 4, "Category"), "tile");
    EXPECT_EQ(cell(dialog, 4, "Purchase Unit"), "box");
    press(dialog, QDialogButtonBox::Ok);
    return dialog.result();
  }));
  const auto edited = edit_finish_templates(nullptr, defaults);
  ASSERT_EQ(refusals.size(), 3u);
  EXPECT_EQ(refusals[0], "Finish template code duplikat: FF-01");
  EXPECT_TRUE(refusals[1].contains("7,5")) << refusals[1].toStdString();
  EXPECT_EQ(refusals[2], "Finish template code duplikat: FF-04");
  ASSERT_TRUE(edited.has_value());
  ASSERT_EQ(edited->size(), 4u);
  EXPECT_EQ((*edited)[1].template_code, "ff-01");
  EXPECT_EQ((*edited)[1].waste_percent, 7.5);
  // The untouched rows must compare equal as a whole, which shows that the trip through table
  // texts loses nothing.
  EXPECT_EQ((*edited)[0], defaults[0]);
  EXPECT_EQ((*edited)[3], defaults[3]);
}

TEST(RoomPlanHelpers, FinishTemplateManagerEmptiedOrCancelled) {
  const std::vector<RoomFinishTemplate> defaults = roomplan::default_room_finish_templates();
  ScriptedDialogResponder dialogs;
  dialogs.push(ScriptedAnswer::dialog([](QDialog& dialog) {
    auto* table = dialog.findChild<QTableWidget*>();
    while (table->rowCount() > 0) {
      // Rows move up after each removal, so row 0 is selected every time.
      table->selectRow(0);
      tool(dialog, "Remove")->click();
    }
    tool(dialog, "Remove")->click();  // nothing selected: nothing happens
    press(dialog, QDialogButtonBox::Ok);
    return dialog.result();
  }));
  const auto emptied = edit_finish_templates(nullptr, defaults);
  ASSERT_TRUE(emptied.has_value());
  // An empty list is a valid answer and differs from nullopt, which means cancelled.
  EXPECT_TRUE(emptied->empty());

  dialogs.push(ScriptedAnswer::dialog([](QDialog& dialog) {
    // Clears a code that Cancel must throw away unread, without a complaint.
    dialog.findChild<QTableWidget*>()->item(0, 0)->setText("");
    press(dialog, QDialogButtonBox::Cancel);
    return dialog.result();
  }));
  EXPECT_EQ(edit_finish_templates(nullptr, defaults), std::nullopt);
  EXPECT_TRUE(dialogs.script_errors().isEmpty());
}

TEST(RoomPlanHelpers, PanelDialogsSizeThemselvesByTitle) {
  const std::vector<std::pair<QString, QSize>> panels{
      {"Plan Setup", {360, 270}}, {" Finish ", {380, 250}}, {"Warnings", {640, 380}}};
  for (const auto& [title, size] : panels) {
    auto* group = new QGroupBox("Isi");
    PlannerPanelDialog dialog(title, group);
    EXPECT_EQ(dialog.size(), size) << title.toStdString();
    EXPECT_FALSE(dialog.isModal());
    // The group was created without a parent; as a child of the dialog it is deleted with it at
    // the end of each round.
    EXPECT_EQ(group->parentWidget(), &dialog);
    EXPECT_EQ(dialog.windowTitle(), title);
  }
}

}  // namespace
}  // namespace kalvoro::ui::room_plan
