// The dialog seam: every kind of request reaches the installed responder, the scripted
// responder records and answers in order, and the default responder never waits when
// there is no screen.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>

#include "qt_printers.h"
#include "ui/kit/headless.h"
#include "ui/kit/scripted_dialog_responder.h"
#include "ui/kit/themed_dialog_responder.h"
#include "ui/kit/themed_dialogs.h"

namespace kalvoro::ui {
namespace {

// Answers leave the queue in the order they were pushed, one for each box. The last one is Yes
// although the question's default is No, which shows that the reply came from the script and not
// from the fallback.
TEST(DialogSeam, StandardBoxesAreRecordedAndAnsweredInOrder) {
  ScriptedDialogResponder dialogs;
  dialogs.push(ScriptedAnswer::press(QMessageBox::Ok))
      .push(ScriptedAnswer::press(QMessageBox::Ok))
      .push(ScriptedAnswer::press(QMessageBox::Ok))
      .push(ScriptedAnswer::press(QMessageBox::Yes));

  EXPECT_EQ(themed_information(nullptr, "Export Excel", "Belum ada data."), QMessageBox::Ok);
  EXPECT_EQ(themed_warning(nullptr, "Validasi Error", "Mark wajib diisi."), QMessageBox::Ok);
  EXPECT_EQ(themed_critical(nullptr, "Export PDF Gagal", "Gagal export PDF:\ndisk penuh"), QMessageBox::Ok);
  EXPECT_EQ(themed_question(nullptr, "Hapus", "Hapus item?"), QMessageBox::Yes);

  const struct {
    DialogKind kind;
    const char* title;
    const char* text;
  } expected[] = {
      {DialogKind::Information, "Export Excel", "Belum ada data."},
      {DialogKind::Warning, "Validasi Error", "Mark wajib diisi."},
      {DialogKind::Critical, "Export PDF Gagal", "Gagal export PDF:\ndisk penuh"},
      {DialogKind::Question, "Hapus", "Hapus item?"},
  };
  // Stops here on a wrong count, because the loop below indexes the records by the length of the
  // expected table.
  ASSERT_EQ(dialogs.records().size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].title);
    EXPECT_EQ(dialogs.records()[i].kind, expected[i].kind);
    EXPECT_EQ(dialogs.records()[i].title, expected[i].title);
    EXPECT_EQ(dialogs.records()[i].text, expected[i].text);
    EXPECT_TRUE(dialogs.records()[i].answered_by_script);
  }
  // The question was asked without naming buttons, so this reads the default argument of
  // themed_question as it reached the responder.
  EXPECT_EQ(dialogs.records()[3].default_button, QMessageBox::No);
  EXPECT_TRUE(dialogs.script_errors().isEmpty());
  EXPECT_EQ(dialogs.pending_answers(), 0u);
}

// With nothing pushed, the reply is worked out from the box itself. A given default button wins,
// so Yes|No with default Yes gives Yes. Without a default, a lone Ok gives Ok and Ok|Cancel gives
// Cancel. Save|Discard has neither a default, a Cancel nor a single button, so the result is
// NoButton.
TEST(DialogSeam, UnscriptedBoxesGetTheAnswerOfClosingThem) {
  ScriptedDialogResponder dialogs;
  const struct {
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton default_button;
    QMessageBox::StandardButton expected;
  } cases[] = {
      {QMessageBox::Yes | QMessageBox::No, QMessageBox::No, QMessageBox::No},
      {QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, QMessageBox::Yes},
      {QMessageBox::Ok, QMessageBox::NoButton, QMessageBox::Ok},
      {QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoButton, QMessageBox::Cancel},
      {QMessageBox::Save | QMessageBox::Discard, QMessageBox::NoButton, QMessageBox::NoButton},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(themed_question(nullptr, "Q", "T", c.buttons, c.default_button), c.expected);
  }
  EXPECT_EQ(themed_question(nullptr, "Q", "T"), QMessageBox::No);
  for (const DialogRecord& record : dialogs.records()) EXPECT_FALSE(record.answered_by_script);
}

// A wrong answer is used up by the box that meets it and does not wait for a better match: the
// path goes to Q1 and Retry goes to I1. Each box then replies as if unscripted, No and Ok, and
// each mistake leaves one error in the order of the calls.
TEST(DialogSeam, ScriptMistakesAreReportedNotObeyed) {
  ScriptedDialogResponder dialogs;
  dialogs.push(ScriptedAnswer::path("/tmp/a.xlsx"));        // a path for a box
  dialogs.push(ScriptedAnswer::press(QMessageBox::Retry));  // a button the box lacks
  EXPECT_EQ(themed_question(nullptr, "Q1", "T"), QMessageBox::No);
  EXPECT_EQ(themed_information(nullptr, "I1", "T"), QMessageBox::Ok);
  ASSERT_EQ(dialogs.script_errors().size(), 2);
  EXPECT_TRUE(dialogs.script_errors()[0].contains("Q1"));
  EXPECT_TRUE(dialogs.script_errors()[1].contains("not offered"));
}

// Constructing a scripted responder installs it and destroying it brings back the one before, so
// nested scripts must end in reverse order, as block scopes ensure. The addresses are compared to
// show that the very same object returns, not an equal one.
TEST(DialogSeam, ResponderIsRestoredWhenTheScriptEnds) {
  DialogResponder* outer_before = &dialog_responder();
  {
    ScriptedDialogResponder outer;
    EXPECT_EQ(&dialog_responder(), &outer);
    {
      ScriptedDialogResponder inner;
      EXPECT_EQ(&dialog_responder(), &inner);
      themed_information(nullptr, "inner", "x");
      EXPECT_EQ(inner.records().size(), 1u);
    }
    EXPECT_EQ(&dialog_responder(), &outer);
    // The inner responder answers alone and passes nothing on to the one it covers.
    EXPECT_TRUE(outer.records().empty());
  }
  EXPECT_EQ(&dialog_responder(), outer_before);
  // The cast is made on a pointer, so a responder of another type gives null and a failed
  // expectation instead of an exception.
  EXPECT_NE(dynamic_cast<ThemedDialogResponder*>(&dialog_responder()), nullptr);
}

// One box is run three times, so each run must settle its own clicked button without keeping the
// one before. Custom buttons are picked by their label, and the result is the button object
// itself, not a standard button code.
TEST(DialogSeam, CustomBoxClicksTheScriptedButton) {
  ScriptedDialogResponder dialogs;
  auto box = themed_message_box(nullptr);
  box->setWindowTitle("Export Excel");
  box->setText("Project ini sudah memiliki workbook Excel linked.");
  box->setInformativeText("Workbook aktif:\nC:/x.xlsx");
  QPushButton* update = box->addButton("Update Linked", QMessageBox::AcceptRole);
  QPushButton* fresh = box->addButton("Export Baru", QMessageBox::ActionRole);
  QPushButton* cancel = box->addButton("Batal", QMessageBox::RejectRole);

  dialogs.push(ScriptedAnswer::click("Export Baru"));
  EXPECT_EQ(run_message_box(*box), fresh);
  EXPECT_EQ(box->clickedButton(), fresh);

  dialogs.push(ScriptedAnswer::click("Tidak Ada"));
  EXPECT_EQ(run_message_box(*box), cancel);  // a missing button closes the box instead
  EXPECT_EQ(run_message_box(*box), cancel);  // unscripted: the reject button

  ASSERT_EQ(dialogs.records().size(), 3u);
  // Taken after the last run, so no further record is added while the reference is in use.
  const DialogRecord& record = dialogs.records()[0];
  EXPECT_EQ(record.kind, DialogKind::CustomMessageBox);
  EXPECT_EQ(record.title, "Export Excel");
  EXPECT_EQ(record.informative_text, "Workbook aktif:\nC:/x.xlsx");
  // Sorted so that the check does not depend on the order in which the box lists its buttons.
  QStringList offered = record.options;
  offered.sort();
  EXPECT_EQ(offered, (QStringList{"Batal", "Export Baru", "Update Linked"}));
  // Only the unknown label counts as a mistake; the third run, which had no answer waiting, adds
  // no error.
  EXPECT_EQ(dialogs.script_errors().size(), 1);
  (void)update;
}

// Seven answers meet seven prompts of four kinds. A cancelled prompt gives nullopt, which a caller
// can tell apart from an empty text or a zero that was really entered.
TEST(DialogSeam, InputPromptsAnswerTypedValues) {
  ScriptedDialogResponder dialogs;
  dialogs.push(ScriptedAnswer::type("C-02"))
      .push(ScriptedAnswer::choose("Segmen terpilih"))
      .push(ScriptedAnswer::choose("Bukan pilihan"))
      .push(ScriptedAnswer::number(750))
      .push(ScriptedAnswer::number(250000))
      .push(ScriptedAnswer::number(1.25))
      .push(ScriptedAnswer::cancel_any());

  EXPECT_EQ(themed_get_text(nullptr, "Ganti Type Code", "Type Code baru:", "C-01"), QString("C-02"));
  const QStringList scopes{"Semua segmen", "Segmen terpilih"};
  EXPECT_EQ(themed_get_item(nullptr, "Tambah OP", "Terapkan ke:", scopes, 0, false), QString("Segmen terpilih"));
  // The scripted choice is not among the scopes and the list is not editable, so the prompt counts
  // as cancelled. This is the single script error expected at the end.
  EXPECT_EQ(themed_get_item(nullptr, "Tambah OP", "Terapkan ke:", scopes, 0, false), std::nullopt);
  // The numbers after the label are the start value 500, the range 50 to 100000 and the step 10.
  // 750 lies inside the range and comes back unchanged, while the next answer, 250000, is cut to
  // 100000 without being reported as an error.
  EXPECT_EQ(themed_get_int(nullptr, "FILLET", "Radius fillet (mm):", 500, 50, 100000, 10), 750);
  // A spin box cannot go past its range; neither can a scripted answer.
  EXPECT_EQ(themed_get_int(nullptr, "FILLET", "Radius fillet (mm):", 500, 50, 100000, 10), 100000);
  // The last argument allows two decimals, which 1.25 fits. That value is also exact in binary, so
  // comparing with plain equality is sound.
  EXPECT_EQ(themed_get_double(nullptr, "ARC", "Bulge / offset (m, + kiri / - kanan):", 0.0, -100.0, 100.0, 2),
            1.25);
  EXPECT_EQ(themed_get_text(nullptr, "Sketch MW", "Panjang:"), std::nullopt);

  ASSERT_EQ(dialogs.records().size(), 7u);
  EXPECT_EQ(dialogs.records()[0].kind, DialogKind::TextInput);
  EXPECT_EQ(dialogs.records()[0].text, "Type Code baru:");
  EXPECT_EQ(dialogs.records()[1].options, scopes);
  EXPECT_EQ(dialogs.records()[3].kind, DialogKind::IntegerInput);
  EXPECT_EQ(dialogs.records()[5].kind, DialogKind::RealInput);
  EXPECT_EQ(dialogs.script_errors().size(), 1);
}

// Save and open prompts return the chosen path or paths together with the filter in force, and
// cancelling leaves both empty. The folder prompt takes the same kind of path answer but returns
// the path alone.
TEST(DialogSeam, FileDialogsAnswerPathsAndFilters) {
  ScriptedDialogResponder dialogs;
  dialogs.push(ScriptedAnswer::path("/data/proyek.xlsx"))
      .push(ScriptedAnswer::cancel_any())
      .push(ScriptedAnswer::paths_of({"/a.dwg", "/b.pdf"}, "Semua (*.*)"))
      .push(ScriptedAnswer::cancel_any())
      .push(ScriptedAnswer::cancel_any())
      .push(ScriptedAnswer::path("/data/backup"));

  const auto saved = themed_get_save_file_name(nullptr, "Export Excel (Compact)", "/home/u/Documents/P.xlsx",
                                               "Excel Files (*.xlsx)");
  EXPECT_EQ(saved.first, "/data/proyek.xlsx");
  // The answer named no filter, so the one passed to the call comes back. The answer for several
  // files further down names its own, and that one is returned instead.
  EXPECT_EQ(saved.second, "Excel Files (*.xlsx)");
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // template type.
  EXPECT_EQ(themed_get_open_file_name(nullptr, "Open Project File"), (std::pair<QString, QString>{}));
  const auto several = themed_get_open_file_names(nullptr, "Tambah Referensi");
  EXPECT_EQ(several.first, (QStringList{"/a.dwg", "/b.pdf"}));
  EXPECT_EQ(several.second, "Semua (*.*)");
  const auto none = themed_get_open_file_names(nullptr, "Tambah Referensi");
  EXPECT_TRUE(none.first.isEmpty());
  EXPECT_TRUE(none.second.isEmpty());
  EXPECT_EQ(themed_get_save_file_name(nullptr, "Export PDF"), (std::pair<QString, QString>{}));
  EXPECT_EQ(themed_get_existing_directory(nullptr, "Pilih Folder"), "/data/backup");

  ASSERT_EQ(dialogs.records().size(), 6u);
  const DialogRecord& first = dialogs.records()[0];
  EXPECT_EQ(first.kind, DialogKind::SaveFile);
  EXPECT_EQ(first.title, "Export Excel (Compact)");
  EXPECT_EQ(first.directory, "/home/u/Documents/P.xlsx");
  EXPECT_EQ(first.filter, "Excel Files (*.xlsx)");
  // This call gave no filter, so the record shows the default one that was filled in.
  EXPECT_EQ(dialogs.records()[1].filter, DEFAULT_FILE_FILTER);
  EXPECT_EQ(dialogs.records()[5].kind, DialogKind::Folder);
}

// Entries are matched by their shown text without the mnemonic mark, so "Edit Segmen..." finds
// "&Edit Segmen...", and the search goes down into submenus. The recorded options are one flat
// list: the separator and the submenu's own title are left out, while the disabled entry stays in.
TEST(DialogSeam, ContextMenuTriggersTheChosenEntry) {
  ScriptedDialogResponder dialogs;
  QMenu menu("Segmen");
  QAction* edit = menu.addAction("&Edit Segmen...");
  menu.addSeparator();
  QMenu* finish = menu.addMenu("Finish");
  QAction* add_finish = finish->addAction("Tambah Material Finish...");
  QAction* locked = menu.addAction("Hapus Segmen");
  locked->setEnabled(false);
  // Returning the action is not enough: code connected to it relies on the signal, so the spy
  // checks that it is sent exactly once.
  QSignalSpy edit_spy(edit, &QAction::triggered);

  dialogs.push(ScriptedAnswer::menu("Edit Segmen..."))
      .push(ScriptedAnswer::menu("Tambah Material Finish..."))
      .push(ScriptedAnswer::menu("Hapus Segmen"))
      .push(ScriptedAnswer::menu("Tidak Ada"));
  EXPECT_EQ(exec_context_menu(menu, QPoint(10, 10)), edit);
  EXPECT_EQ(edit_spy.count(), 1);
  EXPECT_EQ(exec_context_menu(menu, QPoint(10, 10)), add_finish);
  EXPECT_EQ(exec_context_menu(menu, QPoint(10, 10)), nullptr);  // disabled entries cannot be picked
  EXPECT_EQ(exec_context_menu(menu, QPoint(10, 10)), nullptr);
  EXPECT_EQ(exec_context_menu(menu, QPoint(10, 10)), nullptr);  // unscripted: closed
  // The disabled entry and the unknown one are the two mistakes; closing an unscripted menu is
  // none.
  EXPECT_EQ(dialogs.script_errors().size(), 2);
  EXPECT_EQ(dialogs.records()[0].options,
            (QStringList{"Edit Segmen...", "Tambah Material Finish...", "Hapus Segmen"}));
}

// The handler receives the live dialog in place of a user, and the number it returns becomes the
// result of exec_dialog. It serves one run only: the second run finds no answer and is rejected,
// yet is still recorded.
TEST(DialogSeam, ModalDialogsRunTheScriptedHandler) {
  ScriptedDialogResponder dialogs;
  QDialog dialog;
  dialog.setWindowTitle("Setup Proyek Baru - Kalvoro");
  QString seen_title;
  dialogs.push(ScriptedAnswer::dialog([&](QDialog& shown) {
    seen_title = shown.windowTitle();
    return static_cast<int>(QDialog::Accepted);
  }));
  EXPECT_EQ(exec_dialog(dialog), QDialog::Accepted);
  EXPECT_EQ(seen_title, "Setup Proyek Baru - Kalvoro");
  EXPECT_EQ(exec_dialog(dialog), QDialog::Rejected);
  EXPECT_EQ(dialogs.records()[0].kind, DialogKind::ModalDialog);
  EXPECT_EQ(dialogs.records()[1].title, "Setup Proyek Baru - Kalvoro");
}

// Without a screen nobody can click: the themed default answers at once, as a user who
// closes the dialog, and writes message boxes to standard error.
TEST(DialogSeam, DefaultResponderNeverWaitsWithoutAScreen) {
  // Both preconditions stop the test at once, since with a screen or another responder the calls
  // below would not exercise the path that answers without waiting.
  ASSERT_TRUE(is_running_without_screen());
  ASSERT_NE(dynamic_cast<ThemedDialogResponder*>(&dialog_responder()), nullptr);

  // Capturing covers just the three message boxes. The prompts, the menu and the dialog further
  // down are checked by their return values alone.
  testing::internal::CaptureStderr();
  EXPECT_EQ(themed_question(nullptr, "Hapus Project", "Yakin <hapus>?"), QMessageBox::No);
  EXPECT_EQ(themed_critical(nullptr, "Kalvoro - Error", "Aplikasi gagal dibuka."), QMessageBox::Ok);
  auto box = themed_message_box(nullptr);
  box->setWindowTitle("Update Kalvoro Tersedia");
  box->addButton("Download Update", QMessageBox::AcceptRole);
  QPushButton* later = box->addButton("Nanti", QMessageBox::RejectRole);
  EXPECT_EQ(run_message_box(*box), later);
  const std::string written = testing::internal::GetCapturedStderr();
  // The title and the text are written on separate lines, and the angle brackets must come out as
  // typed instead of being taken for markup.
  EXPECT_NE(written.find("Hapus Project\nYakin <hapus>?"), std::string::npos);
  EXPECT_NE(written.find("Kalvoro - Error\nAplikasi gagal dibuka."), std::string::npos);
  EXPECT_NE(written.find("Update Kalvoro Tersedia"), std::string::npos);

  EXPECT_EQ(themed_get_text(nullptr, "T", "L"), std::nullopt);
  EXPECT_EQ(themed_get_save_file_name(nullptr, "Export PDF"), (std::pair<QString, QString>{}));
  QMenu menu;
  menu.addAction("Edit");
  EXPECT_EQ(exec_context_menu(menu, QPoint()), nullptr);
  QDialog dialog;
  EXPECT_EQ(exec_dialog(dialog), QDialog::Rejected);
}

// The pointer is read after the first installation, so the comparison covers the second call
// alone: it must keep the same responder object and not put a new one in its place.
TEST(DialogSeam, InstallingTheThemedBoxesTwiceChangesNothing) {
  install_themed_messagebox();
  EXPECT_TRUE(is_themed_messagebox_installed());
  DialogResponder* before = &dialog_responder();
  install_themed_messagebox();
  EXPECT_TRUE(is_themed_messagebox_installed());
  EXPECT_EQ(&dialog_responder(), before);
}

// Spaces around the name, letter case and options after a colon are ignored, but the remaining
// name must match as a whole: "offscreen:configfile=/x.json" counts, "offscreen2" does not. An
// empty name means a screen is assumed.
TEST(HeadlessPlatform, NamesThatMeanNoScreen) {
  const struct {
    const char* name;
    bool headless;
  } cases[] = {
      {"offscreen", true}, {" Minimal ", true}, {"MINIMALEGL", true}, {"offscreen:configfile=/x.json", true},
      {"xcb", false},      {"windows", false},  {"", false},          {"offscreen2", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_headless_platform_name(c.name), c.headless) << c.name;
}

// The variable changes between calls within one process, so a value cached at the first call would
// fail from the third row on. The two functions part at "minimal", which is headless without being
// offscreen.
TEST(HeadlessPlatform, EnvironmentIsReadAtEveryCall) {
  // The environment belongs to the whole process, so the value is kept here and put back at the
  // end for the tests that run later.
  const QByteArray saved = qgetenv("QT_QPA_PLATFORM");
  const struct {
    const char* value;
    bool headless;
    bool offscreen;
  } cases[] = {
      {"offscreen", true, true},
      {" OffScreen ", true, true},
      {"minimal", true, false},
      {"minimalegl", true, false},
      {"xcb", false, false},
  };
  for (const auto& c : cases) {
    qputenv("QT_QPA_PLATFORM", c.value);
    EXPECT_EQ(is_headless_platform(), c.headless) << c.value;
    EXPECT_EQ(is_offscreen_platform(), c.offscreen) << c.value;
  }
  qunsetenv("QT_QPA_PLATFORM");
  EXPECT_FALSE(is_headless_platform());
  EXPECT_FALSE(is_offscreen_platform());
  // The running application still has no screen, whatever the variable says now.
  EXPECT_TRUE(is_running_without_screen());
  qputenv("QT_QPA_PLATFORM", saved);
}

}  // namespace
}  // namespace kalvoro::ui
