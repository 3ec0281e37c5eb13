// The round column form: its fields after the element defaults, its payload, the pitch
// limit through the dialog seam, standalone and embedded frames, and a draft round trip.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSpinBox>

#include <memory>

#include "ui/forms/round_column_form.h"
#include "ui/kit/qt_printers.h"
#include "ui/kit/scripted_dialog_responder.h"

namespace kalvoro::ui {
namespace {

// The caller owns the form through the unique_ptr; the null argument means that no parent widget
// owns it as well.
std::unique_ptr<RoundColumnForm> make_form(bool embedded = false) {
  return std::unique_ptr<RoundColumnForm>(BaseForm::create<RoundColumnForm>(nullptr, embedded));
}

// Collects the entries in list order, so comparing the result checks the order of the options as
// well as their presence.
QStringList item_texts(const QComboBox* combo) {
  QStringList texts;
  for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
  return texts;
}

TEST(RoundColumnForm, DefaultsWinOverTheBuildValues) {
  auto form = make_form();
  // Widgets hold millimetres while the payload holds metres: 500 here is the 0.5 expected in the
  // payload test.
  EXPECT_DOUBLE_EQ(form->roundColDiameter->value(), 500.0);
  EXPECT_DOUBLE_EQ(form->roundColHeight->value(), 3000.0);
  EXPECT_EQ(form->roundColMainBar->value(), 10);
  EXPECT_EQ(form->roundColSpiralDia->currentText(), "D10");
  EXPECT_EQ(form->roundColPitch->value(), 150);
  EXPECT_EQ(form->roundColHookDia->currentText(), "D10");
  EXPECT_EQ(form->roundColHookMidSpace->value(), 150);
  EXPECT_EQ(form->roundColConcrete->currentText(), "K250");
  // The placeholder is only a hint. The text itself is empty, and a new form's payload accordingly
  // carries an empty mark rather than CB-01.
  EXPECT_TRUE(form->roundColMark->text().isEmpty());
  EXPECT_EQ(form->roundColMark->placeholderText(), "CB-01");
  // The standard option lists replace the form's shorter ones.
  EXPECT_EQ(form->roundColConcrete->count(), 14);
  EXPECT_EQ(item_texts(form->roundColMainDia),
            QStringList({"D8", "D10", "D13", "D16", "D19", "D22", "D25", "D29", "D32"}));
  EXPECT_EQ(form->roundColMainDia->currentText(), "D16");
  EXPECT_EQ(item_texts(form->roundColSpiralDia), QStringList({"D8", "D10", "D13", "D16"}));
  EXPECT_EQ(form->roundColHookDia->count(), 9);
  // The payload of a new form has 19 keys, more than the 17 names here, so the payload also holds
  // entries that are not named fields.
  EXPECT_EQ(form->field_names().size(), 17);
}

TEST(RoundColumnForm, PayloadOfANewForm) {
  auto form = make_form();
  // The one segment repeats the column's own values under shorter names. With no floor typed, its
  // from_level falls back to GF.
  const Json segment = {{"from_level", "GF"}, {"to_level", "LT1"}, {"height", 3.0},     {"diameter", 0.5},
                        {"main_bar", 10},     {"main_dia", 16},    {"spiral_dia", 10},  {"pitch", 150},
                        {"hook_dia", 10},     {"hook_count_x", 0}, {"hook_count_y", 0}, {"hook_support_space", 100},
                        {"hook_mid_space", 150}};
  const Json expected = {{"roundColMark", ""},
                         {"roundColFloor", ""},
                         {"roundColGrid", ""},
                         {"roundColQty", 1},
                         {"roundColConcrete", "K250"},
                         {"roundColHeight", 3.0},
                         {"roundColDiameter", 0.5},
                         {"roundColEmbedDepth", 0.0},
                         {"roundColMainBar", 10},
                         {"roundColMainDia", 16},
                         {"roundColSpiralDia", 10},
                         {"roundColHookDia", 10},
                         {"roundColPitch", 150},
                         {"roundColHookSupportSpace", 100},
                         {"roundColHookMidSpace", 150},
                         {"roundColHookCountX", 0},
                         {"roundColHookCountY", 0},
                         {"roundColSpiralHook", 6},
                         {"roundColSegments", Json::array({segment})}};
  const Json data = form->get_data();
  EXPECT_EQ(data, expected);
  // The equality above treats 3 and 3.0 as equal, so the number type needs its own check: lengths
  // must be written as reals, and the pitch in whole millimetres.
  EXPECT_TRUE(data["roundColHeight"].is_number_float()) << "a length stays a real";
  EXPECT_TRUE(data["roundColPitch"].is_number_integer());

  // The floor is kept as typed; the segment starts from it trimmed.
  form->roundColFloor->setText("  Lantai 2 ");
  // The hook count is changed together with the floor to show that the segment is rebuilt from the
  // widgets on each get_data call and not kept from the first one.
  form->roundColHookCountX->setValue(2);
  const Json floored = form->get_data();
  EXPECT_EQ(floored["roundColFloor"], "  Lantai 2 ");
  EXPECT_EQ(floored["roundColSegments"][0]["from_level"], "Lantai 2");
  EXPECT_EQ(floored["roundColSegments"][0]["hook_count_x"], 2);
  // Spaces alone count as no floor: trimming leaves nothing, so the segment goes back to GF.
  form->roundColFloor->setText("   ");
  EXPECT_EQ(form->get_data()["roundColSegments"][0]["from_level"], "GF");
}

TEST(RoundColumnForm, PitchAboveTwoHundredIsRefused) {
  ScriptedDialogResponder dialogs;
  auto form = make_form();
  // The spy has to be connected before the first add, since a signal emitted earlier would not be
  // counted.
  QSignalSpy emitted(form.get(), &BaseForm::item_added);
  form->roundColPitch->setValue(225);
  EXPECT_FALSE(form->on_add_clicked());
  EXPECT_EQ(emitted.count(), 0);
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].kind, DialogKind::Warning);
  EXPECT_EQ(dialogs.records()[0].title, "Validasi Error");
  EXPECT_EQ(dialogs.records()[0].text, "Pitch spiral maksimum 200 mm.");

  // The limit itself is allowed: 225 is refused, 200 passes.
  form->roundColPitch->setValue(200);
  EXPECT_TRUE(form->on_add_clicked());
  ASSERT_EQ(emitted.count(), 1);
  // The payload travels as the signal's first argument, wrapped in a QVariant, and is unpacked
  // here as Json.
  EXPECT_EQ(emitted[0][0].value<Json>()["roundColPitch"], 200);
  // Still the one record from the refusal, so a successful add opens no further dialog.
  EXPECT_EQ(dialogs.records().size(), 1u);
}

TEST(RoundColumnForm, StandaloneAndEmbeddedFrames) {
  auto standalone = make_form();
  // A standalone form brings its own scroll area, title and add button. The ASSERT lines stop the
  // test before a null pointer is used.
  ASSERT_NE(standalone->_form_scroll_area, nullptr);
  auto* title = standalone->findChild<QLabel*>("FormTitle");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text(), "INPUT DATA KOLOM BULAT (ROUND COLUMN)");
  ASSERT_NE(standalone->btn_add, nullptr);
  EXPECT_EQ(standalone->btn_add->text(), "INPUT ROUNDCOLUMN KE PROYEK");
  EXPECT_TRUE(standalone->btn_add->styleSheet().contains("#e0c35d")) << "the gold button";
  EXPECT_TRUE(standalone->prefers_local_add_button());

  // Embedded, the form leaves out scroll area, title and button, and prefers_local_add_button
  // turns false to match. Code that works with both frames must expect btn_add to be null here.
  auto embedded = make_form(true);
  EXPECT_EQ(embedded->_form_scroll_area, nullptr);
  EXPECT_EQ(embedded->btn_add, nullptr);
  EXPECT_EQ(embedded->findChild<QLabel*>("FormTitle"), nullptr);
  EXPECT_FALSE(embedded->prefers_local_add_button());
  // The defaults do not depend on the frame: the diameter is 500 here as well.
  EXPECT_DOUBLE_EQ(embedded->roundColDiameter->value(), 500.0);

  // A look by eye when KALVORO_SCREENSHOT_DIR names a folder.
  const QString folder = qEnvironmentVariable("KALVORO_SCREENSHOT_DIR");
  if (!folder.isEmpty()) {
    standalone->resize(1600, 560);
    standalone->show();
    // Lets pending layout and paint events run before the picture is taken.
    QApplication::processEvents();
    standalone->grab().save(QDir(folder).filePath("round_column_form.png"));
  }
}

TEST(RoundColumnForm, DraftRestoresEveryField) {
  auto source = make_form();
  // These values differ from a new form's, so a field the restore skipped would show up as a
  // difference below.
  source->roundColMark->setText("CB-07");
  source->roundColFloor->setText("Lantai 3");
  source->roundColQty->setValue(4);
  source->roundColConcrete->setCurrentText("K350");
  source->roundColDiameter->setValue(650);
  source->roundColEmbedDepth->setValue(250);
  source->roundColMainDia->setCurrentText("D19");
  source->roundColSpiralDia->setCurrentText("D13");
  source->roundColPitch->setValue(125);
  source->roundColHookCountY->setValue(3);
  const Json draft = source->export_draft_data();

  auto restored = make_form();
  restored->restore_draft_data(draft);
  // The draft has the same shape as get_data, so the round trip can be checked by comparing whole
  // payloads. The next two lines check the unit change: 650 mm is stored as 0.65 and 250 mm as
  // 0.25.
  EXPECT_EQ(restored->get_data(), draft);
  EXPECT_DOUBLE_EQ(draft["roundColDiameter"].get<double>(), 0.65);
  EXPECT_DOUBLE_EQ(draft["roundColEmbedDepth"].get<double>(), 0.25);

  // A stored spiral the list does not offer comes back unchanged, in the segment too.
  restored->restore_draft_data(Json{{"roundColSpiralDia", 19}, {"roundColConcrete", "K600"}});
  // The spiral list ends at D13 and D16, so 19 is no option of it. The restore must still keep the
  // value, as falling back to a listed size would silently change stored data.
  const Json again = restored->get_data();
  EXPECT_EQ(again["roundColSpiralDia"], 19);
  EXPECT_EQ(again["roundColSegments"][0]["spiral_dia"], 19);
  EXPECT_EQ(again["roundColConcrete"], "K600");
}

}  // namespace
}  // namespace kalvoro::ui
