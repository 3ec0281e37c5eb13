// The calculation settings panel and its dialog: widgets, loading the stored row with its
// odd values, saving every change at once, and a failed save reaching the user.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <SQLiteCpp/Database.h>

#include <cstdlib>
#include <memory>

#include "core/common/program_locale.h"
#include "core/store/database.h"
#include "support/test_env.h"
#include "ui/kit/scripted_dialog_responder.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/shell/bex_settings_panel.h"

namespace kalvoro::ui {
namespace {

// Gives each test its own settings database in a temporary folder and a responder that records and
// answers dialogs. The tests put values into row 1 with write_raw, build a BexSettingsPanel on the
// store, change its widgets and read the row back with stored(), so what the panel shows and what
// the database holds are checked apart. A raw write has to come before the panel is built, or be
// followed by a reload, because the widgets keep what they loaded.
class BexSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Static, so it counts on from test to test in one run: the folders are bex_settings_1,
    // bex_settings_2 and so on, and no test opens the file of another.
    static int counter = 0;
    const auto dir = test::make_temp_dir("bex_settings_" + std::to_string(++counter));
    store = std::make_unique<Database>((dir / "dvk.db").string());
  }

  // Writes raw values into the settings row, bypassing the store's own conversions.
  void write_raw(const std::string& assignments) {
    SQLite::Database connection = store->_connection();
    // The text goes into the statement as it is, so one call can set several columns, NULL, or a
    // word in a numeric column, as the wrong-type test does.
    connection.exec("UPDATE bex_settings SET " + assignments + " WHERE id = 1");
  }

  Json stored() const { return store->get_bex_settings(); }

  // The panels are given the bare pointer. They live in the test bodies and are gone before the
  // fixture releases the store.
  std::unique_ptr<Database> store;
  ScriptedDialogResponder dialogs;
};

TEST_F(BexSettingsTest, WidgetsAndDefaults) {
  BexSettingsPanel panel(store.get());
  EXPECT_EQ(panel.title(), "Bex Settings");
  const struct {
    QDoubleSpinBox* spin;
    double minimum, maximum, step, value;
    const char* suffix;
  } decimals[] = {
      {panel.loss_concrete, 0, 20, 1.0, 5.0, " %"},    {panel.loss_steel, 0, 20, 1.0, 5.0, " %"},
      {panel.loss_formwork, 0, 30, 1.0, 10.0, " %"},   {panel.cover_above_ground, 0, 20, 0.5, 2.5, " cm"},
      {panel.cover_buried, 0, 20, 0.5, 7.0, " cm"},
  };
  for (const auto& c : decimals) {
    SCOPED_TRACE(c.suffix);
    EXPECT_EQ(c.spin->minimum(), c.minimum);
    EXPECT_EQ(c.spin->maximum(), c.maximum);
    EXPECT_EQ(c.spin->singleStep(), c.step);
    // One decimal is also what turns a stored 3.26 into 3.3 in the loading test below.
    EXPECT_EQ(c.spin->decimals(), 1);
    EXPECT_EQ(c.spin->value(), c.value);
    EXPECT_EQ(c.spin->suffix(), c.suffix);
    // The mask drops the vertical alignment bits, so only the horizontal centring is compared.
    EXPECT_EQ(c.spin->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
  }
  EXPECT_EQ(panel.reuse_plywood->maximum(), 20);
  EXPECT_EQ(panel.reuse_wood->maximum(), 30);
  EXPECT_EQ(panel.reuse_plywood->minimum(), 1);
  // The order of the entries matters: later tests choose by index, where 0 means 240 in this box
  // and 1.0 in the splice box.
  EXPECT_EQ(panel.steel_grade->itemText(0), "BJTP 240 (fy=240)");
  EXPECT_EQ(panel.steel_grade->itemText(1), "BJTD 390 (fy=390)");
  EXPECT_EQ(panel.splice_overlap_combo->itemText(0), "1,0LD");
  EXPECT_EQ(panel.splice_overlap_combo->itemText(1), "1,3LD");
  EXPECT_EQ(panel.steel_grade_value(), 390);
  EXPECT_EQ(panel.get_splice_overlap_factor(), 1.3);

  QStringList labels;
  for (QLabel* label : panel.findChildren<QLabel*>()) labels << label->text();
  for (const char* text : {"Loss Factors", "Loss Beton:", "Loss Besi:", "Loss Bekisting:", "Material", "Mutu Baja:",
                           "Reuse Factors", "Reuse Plywood (x):", "Reuse Balok (x):", "Splice & Cover",
                           "Splice Overlap:", "Cover Atas Tanah:", "Cover Tertanam/Tanah:"}) {
    EXPECT_TRUE(labels.contains(text)) << text;
  }
}

TEST_F(BexSettingsTest, SpinBoxesWriteAndReadThePointOnAnIndonesianMachine) {
  // A default-constructed QLocale copies the current default, which is what the last line of the
  // test puts back.
  const QLocale previous;
  // What Qt takes from an Indonesian machine, then what the program makes of it.
  QLocale::setDefault(QLocale(QLocale::Indonesian, QLocale::Indonesia));
  // Has to run after the Indonesian default is set and before the panel is built, since widgets
  // take their locale when they are made. With the Indonesian locale left in force the cover would
  // read "2,5 cm".
  apply_program_locale();
  {
    BexSettingsPanel panel(store.get());
    EXPECT_EQ(panel.cover_above_ground->text(), "2.5 cm");
    EXPECT_EQ(panel.cover_above_ground->valueFromText("3.5 cm"), 3.5);
    panel.reuse_plywood->setValue(12);
    EXPECT_EQ(panel.reuse_plywood->text(), "12");
  }
  // The default locale belongs to the whole process, so later tests would inherit it. The inner
  // block has already destroyed the panel by now.
  QLocale::setDefault(previous);
}

// Each label stands at the middle of its field, the combo boxes' included.
TEST_F(BexSettingsTest, LabelsLineUpWithTheMiddleOfTheirFields) {
  BexSettingsPanel panel(store.get());
  panel.resize(600, 620);
  panel.show();
  // The layout gives labels and fields their final geometry only once the shown panel has handled
  // its events.
  QApplication::processEvents();
  for (QLabel* label : panel.findChildren<QLabel*>()) {
    QWidget* field = label->buddy();
    // Section headings have no buddy field and are skipped.
    if (!field) continue;
    SCOPED_TRACE(label->text().toStdString());
    // Both positions are relative to the parent widget, so they compare only where label and field
    // share one. One pixel is allowed for the rounding of odd and even heights.
    EXPECT_LE(std::abs(label->geometry().center().y() - field->geometry().center().y()), 1);
    EXPECT_TRUE(label->alignment() & Qt::AlignVCenter);
  }
  int buddies = 0;
  for (QLabel* label : panel.findChildren<QLabel*>()) buddies += label->buddy() ? 1 : 0;
  // Keeps the loop above from passing by skipping everything: five decimal boxes, two reuse boxes
  // and two combo boxes make 9.
  EXPECT_EQ(buddies, 9);
}

TEST_F(BexSettingsTest, LoadingOddStoredValues) {
  const struct {
    const char* name;
    const char* assignments;
    double loss_concrete;
    int grade;
    double splice;
    double cover_above;
    double cover_buried;
    int reuse_plywood;
  } cases[] = {
      {"grade 400 shows as 390", "steel_grade = 400", 5.0, 390, 1.3, 2.5, 7.0, 8},
      {"grade 240", "steel_grade = 240", 5.0, 240, 1.3, 2.5, 7.0, 8},
      {"splice 1.5 shows 1,3LD", "splice_overlap_factor = 1.5", 5.0, 390, 1.3, 2.5, 7.0, 8},
      {"splice 1.0", "splice_overlap_factor = 1.0", 5.0, 390, 1.0, 2.5, 7.0, 8},
      {"loss above range clamps", "loss_concrete = 25", 20.0, 390, 1.3, 2.5, 7.0, 8},
      {"zero covers read as defaults", "cover_above_ground_cm = 0, cover_buried_cm = 0", 5.0, 390, 1.3, 2.5, 7.0, 8},
      {"covers round to one decimal", "cover_above_ground_cm = 3.26, cover_buried_cm = 5.04", 5.0, 390, 1.3, 3.3, 5.0, 8},
      {"reuse above range clamps", "reuse_plywood = 99", 5.0, 390, 1.3, 2.5, 7.0, 20},
      {"nulls read as defaults", "loss_concrete = NULL, steel_grade = NULL", 5.0, 390, 1.3, 2.5, 7.0, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts back each column that the cases touch, so a case does not inherit the odd value of the
    // one before it.
    write_raw("loss_concrete = 5, steel_grade = 390, splice_overlap_factor = 1.3, cover_above_ground_cm = 2.5, "
              "cover_buried_cm = 7, reuse_plywood = 8");
    write_raw(c.assignments);
    // Taken after the raw write and before the panel loads. With loss_concrete = 25 the panel
    // answers 20, yet the row must still equal this snapshot: clamping and rounding on load stay
    // in the widgets.
    const Json before = stored();
    BexSettingsPanel panel(store.get());
    EXPECT_EQ(panel.get_loss_factors().concrete, c.loss_concrete);
    EXPECT_EQ(panel.steel_grade_value(), c.grade);
    EXPECT_EQ(panel.get_splice_overlap_factor(), c.splice);
    EXPECT_EQ(panel.get_cover_defaults_cm(), std::make_pair(c.cover_above, c.cover_buried));
    EXPECT_EQ(panel.get_reuse_factors().plywood, c.reuse_plywood);
    EXPECT_EQ(stored(), before) << "loading never writes";
  }
}

TEST_F(BexSettingsTest, WrongTypeStopsTheLoadWhereItFails) {
  // The bad value sits between two good ones to show the loading order: concrete takes 12, steel
  // fails and keeps 5, and formwork is not reached, so it keeps 10 instead of 20.
  write_raw("loss_concrete = 12, loss_steel = 'abc', loss_formwork = 20");
  BexSettingsPanel panel(store.get());
  EXPECT_EQ(panel.loss_concrete->value(), 12.0);
  EXPECT_EQ(panel.loss_steel->value(), 5.0);
  EXPECT_EQ(panel.loss_formwork->value(), 10.0);
  // The flag has to be down again even though the load broke off; the change below shows that
  // saving still works.
  EXPECT_FALSE(panel._loading_settings);
  QSignalSpy changed(&panel, &BexSettingsPanel::settings_changed);
  panel.loss_formwork->setValue(11.0);
  EXPECT_EQ(changed.count(), 1) << "saving works after a failed load";
  EXPECT_TRUE(dialogs.records().empty());
}

TEST_F(BexSettingsTest, EveryChangeSavesAllKeysOnce) {
  // Three values the panel cannot show as stored. Changing only reuse_wood must also write back
  // what the widgets made of them: 400 becomes 390, 25 becomes 20 and 1.5 becomes 1.3.
  write_raw("steel_grade = 400, loss_concrete = 25, splice_overlap_factor = 1.5");
  BexSettingsPanel panel(store.get());
  QSignalSpy changed(&panel, &BexSettingsPanel::settings_changed);
  panel.reuse_wood->setValue(12);
  ASSERT_EQ(changed.count(), 1);
  const Json emitted = changed.at(0).at(0).value<Json>();
  const Json expected = Json::parse(R"({"loss_concrete":20.0,"loss_steel":5.0,"loss_formwork":10.0,"steel_grade":390,
    "reuse_plywood":8,"reuse_wood":12,"loss_stirrup":false,"splice_overlap_factor":1.3,
    "cover_above_ground_cm":2.5,"cover_buried_cm":7.0})");
  // Comparing the printed text checks the number types too: 20.0 and 20 are equal as JSON values
  // but print differently.
  EXPECT_EQ(emitted.dump(), expected.dump());
  const Json saved = stored();
  EXPECT_EQ(saved["steel_grade"], 390);
  EXPECT_EQ(saved["loss_concrete"], 20.0);
  EXPECT_EQ(saved["splice_overlap_factor"], 1.3);
  EXPECT_EQ(saved["reuse_wood"], 12);

  // The combos save too, and a typed digit that changes the value counts as a change.
  panel.steel_grade->setCurrentIndex(0);
  panel.splice_overlap_combo->setCurrentIndex(0);
  // One signal from reuse_wood and one from each combo box.
  EXPECT_EQ(changed.count(), 3);
  EXPECT_EQ(stored()["steel_grade"], 240);
  EXPECT_EQ(stored()["splice_overlap_factor"], 1.0);
  // Selecting the number first makes the typed 7 replace it instead of joining it. No Enter
  // follows, so the save comes from the key press itself.
  panel.loss_steel->selectAll();
  QTest::keyClicks(panel.loss_steel, "7");
  EXPECT_EQ(stored()["loss_steel"], 7.0);
}

TEST_F(BexSettingsTest, ZeroCoverSavesTheDefault) {
  BexSettingsPanel panel(store.get());
  panel.cover_above_ground->setValue(0.0);
  panel.cover_buried->setValue(0.0);
  EXPECT_EQ(stored()["cover_above_ground_cm"], 2.5);
  EXPECT_EQ(stored()["cover_buried_cm"], 7.0);
  // The getter gives the same defaults as the store while the boxes still show 0, so a calculation
  // made now agrees with the saved row.
  EXPECT_EQ(panel.get_cover_defaults_cm(), std::make_pair(2.5, 7.0));
  EXPECT_EQ(panel.cover_above_ground->value(), 0.0) << "shown as typed until the next load";
  panel.load_settings();
  EXPECT_EQ(panel.cover_above_ground->value(), 2.5);
}

TEST_F(BexSettingsTest, WithoutAStoreNothingIsSaved) {
  BexSettingsPanel panel(nullptr);
  QSignalSpy changed(&panel, &BexSettingsPanel::settings_changed);
  panel.loss_concrete->setValue(9.0);
  // The signal reports a save, so without a store it stays silent, while the getters go on reading
  // the widgets.
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(panel.get_loss_factors().concrete, 9.0);
}

TEST_F(BexSettingsTest, FailedSaveIsReportedOncePerRunOfFailures) {
  BexSettingsPanel panel(store.get());
  QSignalSpy changed(&panel, &BexSettingsPanel::settings_changed);
  {
    SQLite::Database connection = store->_connection();
    // The trigger makes SQLite abort each update of the table with this message, which the error
    // box then has to carry.
    connection.exec(
        "CREATE TRIGGER refuse_settings BEFORE UPDATE ON bex_settings BEGIN SELECT RAISE(ABORT, 'disk penuh'); END");
  }
  panel.loss_concrete->setValue(8.0);
  // A second failure straight after the first: it is not saved either, but opens no second box.
  panel.loss_concrete->setValue(9.0);
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(panel.loss_concrete->value(), 9.0) << "the user's value stays";
  EXPECT_EQ(stored()["loss_concrete"], 5.0);
  auto boxes = dialogs.records_of(DialogKind::Critical);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Bex Setting Gagal");
  EXPECT_TRUE(boxes[0].text.startsWith("Gagal menyimpan Bex Setting:\n")) << boxes[0].text.toStdString();
  EXPECT_TRUE(boxes[0].text.contains("disk penuh"));

  {
    SQLite::Database connection = store->_connection();
    connection.exec("DROP TRIGGER refuse_settings");
  }
  // A save that succeeds ends the run of failures, so the next failure is reported anew.
  panel.loss_concrete->setValue(10.0);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(stored()["loss_concrete"], 10.0);
  {
    SQLite::Database connection = store->_connection();
    connection.exec(
        "CREATE TRIGGER refuse_settings BEFORE UPDATE ON bex_settings BEGIN SELECT RAISE(ABORT, 'disk penuh'); END");
  }
  panel.loss_concrete->setValue(11.0);
  // The responder keeps its earlier records, so 2 means one box for each run.
  EXPECT_EQ(dialogs.records_of(DialogKind::Critical).size(), 2u) << "a new run of failures is reported again";
}

TEST_F(BexSettingsTest, DialogReloadsOnEveryShowAndNeverWrites) {
  // The dialog becomes the panel's parent, as checked below, and deletes it; the test must not.
  auto* panel = new BexSettingsPanel(store.get());
  // Declared before the dialog, so it is destroyed after it.
  QWidget host;
  host.setGeometry(100, 100, 1400, 900);
  BexSettingsDialog dialog(panel, &host);
  EXPECT_EQ(panel->parent(), &dialog);
  EXPECT_EQ(dialog.windowTitle(), "Kalvoro Setting");
  EXPECT_EQ(dialog.hint_label->objectName(), "SettingsHint");
  EXPECT_EQ(dialog.hint_label->text(), BexSettingsDialog::HINT_TEXT);
  EXPECT_GE(dialog.minimumWidth(), 680);
  EXPECT_GE(dialog.minimumHeight(), 640);
  QSignalSpy changed(panel, &BexSettingsPanel::settings_changed);

  // Written after the panel has loaded, so 25 and 20 can reach the widgets only through the reload
  // on show.
  write_raw("loss_formwork = 25, reuse_wood = 20");
  const Json before = stored();
  dialogs.push(ScriptedAnswer::dialog([&](QDialog& shown) {
    shown.show();
    QApplication::processEvents();
    EXPECT_EQ(panel->loss_formwork->value(), 25.0);
    EXPECT_EQ(panel->reuse_wood->value(), 20);
    EXPECT_EQ(shown.frameGeometry().center(), host.geometry().center());
    QPushButton* close = nullptr;
    for (QPushButton* button : shown.findChildren<QPushButton*>()) {
      if (button->text() == "Tutup") close = button;
    }
    // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda has to return
    // the dialog's result.
    EXPECT_NE(close, nullptr);
    if (close) close->click();
    return shown.result();
  }));
  EXPECT_EQ(exec_dialog(dialog), QDialog::Accepted);
  // The reload did change widget values, yet it must neither announce nor save them.
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(stored(), before);

  if (const char* dir = std::getenv("KALVORO_SCREENSHOT_DIR")) {
    dialog.show();
    QApplication::processEvents();
    dialog.grab().save(QString::fromUtf8(dir) + "/bex_settings_dialog.png");
    const QPixmap spin = panel->loss_concrete->grab();
    spin.scaled(spin.size() * 4).save(QString::fromUtf8(dir) + "/bex_settings_spin.png");
    const QPixmap combo = panel->steel_grade->grab();
    combo.scaled(combo.size() * 3).save(QString::fromUtf8(dir) + "/bex_settings_combo.png");
    panel->steel_grade->showPopup();
    QApplication::processEvents();
    dialog.grab().save(QString::fromUtf8(dir) + "/bex_settings_dialog_popup.png");
  }
}

}  // namespace
}  // namespace kalvoro::ui
