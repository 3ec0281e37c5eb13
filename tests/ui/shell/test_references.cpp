// Project references: the sidebar group "Referensi Gambar", opening the primary file with
// the desktop's default application, and the dialog that adds, promotes and unlinks files.
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QUrl>

#include "ui/kit/button_looks.h"
#include "ui/kit/qt_printers.h"
#include "ui/shell/external_links.h"
#include "ui/shell/project_references_dialog.h"
#include "ui/shell/test_project_support.h"

namespace kalvoro::ui {
namespace {

using test::ProjectWindowTest;
namespace fs = std::filesystem;

// Catches the files handed to the desktop's default application, so nothing is launched.
struct OpenedFiles {
  // Declared ahead of opener, whose function appends to it: members are destroyed in reverse
  // order, so the list outlives the function that writes to it.
  QStringList paths;
  // The function holds a pointer to this object, so an OpenedFiles must stay where it was built.
  // Returning true tells the caller that the file was opened, which leads it on to its success
  // message.
  ScopedDesktopUrlOpener opener{[this](const QUrl& url) {
    paths << url.toLocalFile();
    return true;
  }};
};

// Adds real files on disk and a catcher for opened files to the window fixture. References are
// written to the store directly or through the dialog; the tests then read the sidebar labels, the
// dialog's table, the recorded dialogs and the opened paths.
class ReferencesTest : public ProjectWindowTest {
 protected:
  // Every file gets the same PDF header whatever its name, so a type such as DWG or PNG shown
  // later can only come from the file name.
  QString drawing(const std::string& name) {
    const fs::path file = folder / name;
    ::kalvoro::test::write_file(file, "%PDF-1.4\n");
    return to_qstring(file.string());
  }

  static QStringList column(const ProjectReferencesDialog& dialog, int index) {
    QStringList out;
    for (int row = 0; row < dialog.reference_table->rowCount(); ++row) out << dialog.reference_table->item(row, index)->text();
    return out;
  }

  struct Sidebar {
    QString count, primary, type, status, tooltip;
    bool open_enabled = false, manage_enabled = false;
  };
  // A copy of the labels at one moment, to be taken again after each change. The values are
  // matched to the fields by position, and five of them are strings, so swapping two would still
  // compile.
  static Sidebar sidebar(MainWindow* window) {
    return {window->reference_count_label->text(),        window->reference_primary_label->text(),
            window->reference_primary_type_label->text(), window->reference_status_label->text(),
            window->reference_primary_label->toolTip(),   window->reference_open_btn->isEnabled(),
            window->reference_manage_btn->isEnabled()};
  }

  OpenedFiles opened;
};

TEST_F(ReferencesTest, SidebarFollowsTheProjectAndItsPrimaryFile) {
  MainWindow* window = open_window();
  window->_sync_reference_sidebar_state();
  Sidebar state = sidebar(window);
  EXPECT_EQ(state.count, "0 file");
  EXPECT_EQ(state.status, "Belum ada project aktif");
  EXPECT_TRUE(window->reference_status_label->styleSheet().contains("#9a6f12"));
  EXPECT_FALSE(state.open_enabled);
  EXPECT_FALSE(state.manage_enabled);

  const long long id = make_project("Dengan Gambar");
  window->load_project(id);
  state = sidebar(window);
  EXPECT_EQ(state.count, "0 file");
  EXPECT_EQ(state.primary, "-");
  EXPECT_EQ(state.type, "-");
  EXPECT_EQ(state.status, "Belum ada file referensi");
  EXPECT_FALSE(state.open_enabled);
  EXPECT_TRUE(state.manage_enabled);

  const QString plan = drawing("denah.pdf");
  // The name and type are given here and left out for the second file. The first one added becomes
  // the primary, so the sidebar shows denah.pdf and not potongan.dwg.
  get_database().add_project_reference(id, to_utf8(plan), {.file_name = "denah.pdf", .file_type = "PDF"});
  get_database().add_project_reference(id, to_utf8(drawing("potongan.dwg")));
  window->_refresh_project_references();
  state = sidebar(window);
  EXPECT_EQ(state.count, "2 file");
  EXPECT_EQ(state.primary, "denah.pdf");
  EXPECT_EQ(state.type, "PDF");
  EXPECT_EQ(state.tooltip, MainWindow::_format_tooltip_text(plan));  // long paths wrapped
  // The line above takes its expected text from the formatter itself. Removing the line breaks and
  // comparing with the plain path shows that wrapping adds breaks and loses nothing.
  EXPECT_EQ(QString(state.tooltip).remove(QChar('\n')), plan);
  EXPECT_EQ(state.status, "File utama tersedia");
  EXPECT_TRUE(window->reference_status_label->styleSheet().contains("#1e7b46"));
  EXPECT_TRUE(state.open_enabled);

  // A primary file moved away turns the status red.
  fs::rename(to_utf8(plan), folder / "pindah.pdf");
  // The stored row still names the old path; only the disk changed, so the refresh has to look for
  // the file again.
  window->_refresh_project_references();
  EXPECT_EQ(sidebar(window).status, "File utama tidak ditemukan");
  EXPECT_TRUE(window->reference_status_label->styleSheet().contains("#b64a4a"));

  // Leaving the project resets the group.
  window->_clear_active_project_context();
  state = sidebar(window);
  EXPECT_EQ(state.count, "0 file");
  EXPECT_EQ(state.primary, "-");
  EXPECT_TRUE(state.tooltip.isEmpty());
  EXPECT_EQ(state.status, "Belum ada project aktif");
  EXPECT_FALSE(state.manage_enabled);
}

TEST_F(ReferencesTest, PrimaryReferenceOpensWithTheDefaultApplication) {
  MainWindow* window = open_window();
  const long long id = make_project("Buka");
  window->load_project(id);
  window->open_primary_reference();
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].kind, DialogKind::Information);
  EXPECT_EQ(dialogs.records()[0].title, "Referensi Gambar");
  EXPECT_EQ(dialogs.records()[0].text, "Belum ada file referensi utama.");

  // The blank in the name matters: the path travels as a URL and has to come back from it
  // unchanged.
  const QString plan = drawing("denah utama.pdf");
  get_database().add_project_reference(id, to_utf8(plan));
  window->_refresh_project_references();
  dialogs.clear();
  window->reference_open_btn->click();
  EXPECT_TRUE(dialogs.records().empty());
  EXPECT_EQ(opened.paths, QStringList({plan}));  // the path as one piece, blanks and all
  EXPECT_EQ(status_of(window), "Opened reference file: " + plan);

  // The file goes away without a refresh, so the sidebar's last state is outdated. Opening must
  // check the disk at that moment, warn, and hand nothing over: the count of opened paths stays at
  // 1.
  fs::remove(to_utf8(plan));
  window->open_primary_reference();
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].kind, DialogKind::Warning);
  EXPECT_EQ(dialogs.records()[0].text, "File referensi utama tidak ditemukan:\n" + plan);
  EXPECT_EQ(opened.paths.size(), 1);
}

TEST_F(ReferencesTest, AReferenceThatIsNoDrawingOpensOnlyWhenTheUserAgrees) {
  MainWindow* window = open_window();
  const long long id = make_project("Jebakan");
  window->load_project(id);
  // A drawing's name on a link to a program.
  const fs::path program = folder / "alat";
  ::kalvoro::test::write_file(program, "#!/bin/sh\n");
  // The name ends in .pdf, but the link leads to a shell script. The name alone would pass for a
  // drawing, so the decision has to rest on what the link resolves to.
  const fs::path disguised = folder / "Denah Lantai 1.pdf";
  fs::create_symlink(program, disguised);
  get_database().add_project_reference(id, disguised.string());
  window->_refresh_project_references();
  dialogs.clear();

  // No answer is queued, so the question is closed without a choice, and that must count as a
  // refusal.
  window->open_primary_reference();  // closed without an answer
  ASSERT_EQ(dialogs.records().size(), 1u);
  const DialogRecord& asked = dialogs.records()[0];
  EXPECT_EQ(asked.kind, DialogKind::Question);
  EXPECT_EQ(asked.default_button, QMessageBox::No);
  // The question has to name the resolved target, because the link's own name is the very thing
  // that misleads.
  EXPECT_TRUE(asked.text.contains(to_qstring(fs::canonical(program).string()))) << asked.text.toStdString();
  EXPECT_TRUE(opened.paths.isEmpty());

  dialogs.push(ScriptedAnswer::press(QMessageBox::No));
  window->open_primary_reference();
  EXPECT_TRUE(opened.paths.isEmpty());
  // The earlier refusal is not remembered: the question comes again, and only this Yes lets one
  // file through.
  dialogs.push(ScriptedAnswer::press(QMessageBox::Yes));
  window->open_primary_reference();
  EXPECT_EQ(opened.paths.size(), 1);
}

TEST_F(ReferencesTest, ManagingNeedsAProjectAndRefreshesTheSidebarAfterwards) {
  MainWindow* window = open_window();
  window->manage_project_references();
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].text, "Belum ada project aktif.");

  const long long id = make_project("Kelola");
  window->load_project(id);
  const QString plan = drawing("denah.png");
  dialogs.clear();
  // Answers are used in the order they are pushed. The first drives the dialog, and its click on
  // add opens the file picker, which takes the second while the first is still running. Records
  // follow the order of opening: the dialog, the picker, then the message about the added file.
  dialogs.push(ScriptedAnswer::dialog([](QDialog& dialog) {
    auto& references = dynamic_cast<ProjectReferencesDialog&>(dialog);
    references.add_btn->click();
    references.close_btn->click();
    return references.result();
  }));
  dialogs.push(ScriptedAnswer::paths_of({plan}));
  window->manage_project_references();
  EXPECT_EQ(dialogs.records()[0].title, "Kelola Referensi Gambar - Kalvoro");
  EXPECT_EQ(dialogs.records()[1].kind, DialogKind::OpenFiles);
  EXPECT_EQ(dialogs.records()[1].title, "Pilih File Referensi");
  EXPECT_EQ(dialogs.records()[1].filter, ProjectReferencesDialog::SUPPORTED_FILTER);
  EXPECT_EQ(dialogs.records()[2].text, "1 file referensi berhasil ditambahkan.");
  // The test asks for no refresh itself, so the list and the labels below are right only if
  // managing the references reads them again once the dialog has closed.
  EXPECT_EQ(window->current_references().size(), 1u);
  EXPECT_EQ(sidebar(window).primary, "denah.png");
  EXPECT_EQ(sidebar(window).type, "PNG");
  EXPECT_EQ(sidebar(window).count, "1 file");
}

TEST_F(ReferencesTest, DialogAddsEachFileOnceAndTheFirstBecomesPrimary) {
  const long long id = make_project("Daftar");
  const QString a = drawing("a.pdf");
  const QString b = drawing("b.DWG");
  const QString c = drawing("tanpa_akhiran");
  // The dialog is used without being run: its methods are called directly, and only the boxes it
  // opens itself go to the responder.
  ProjectReferencesDialog dialog(get_database(), id, "Daftar");
  EXPECT_EQ(dialog.reference_table->rowCount(), 0);
  EXPECT_FALSE(dialog.open_btn->isEnabled());
  EXPECT_FALSE(dialog.remove_btn->isEnabled());
  EXPECT_EQ(dialog.remove_btn->objectName(), DANGER_BUTTON_NAME);  // red, as every deleting button
  EXPECT_FALSE(dialog.primary_btn->isEnabled());

  // The same file twice in one pick, once more written another way.
  dialogs.push(ScriptedAnswer::paths_of({a, a, to_qstring((folder / "." / "a.pdf").string())}));
  // Three paths, one file: the repeat and the spelling with "." in the middle are both recognised,
  // so one row is added and the message counts 1, not 3.
  dialog.add_references();
  EXPECT_EQ(dialogs.last()->text, "1 file referensi berhasil ditambahkan.");
  ASSERT_EQ(dialog.reference_table->rowCount(), 1);
  EXPECT_EQ(column(dialog, 0), QStringList({"YA"}));
  EXPECT_FALSE(dialog.primary_btn->isEnabled());  // already the primary
  EXPECT_TRUE(dialog.open_btn->isEnabled());

  dialogs.clear();
  dialogs.push(ScriptedAnswer::paths_of({a, b, c}));
  // The pick holds a.pdf again, which is skipped, and two new files, so the message says 2 and the
  // table grows from 1 row to 3.
  dialog.add_references();
  EXPECT_EQ(dialogs.last()->text, "2 file referensi berhasil ditambahkan.");
  ASSERT_EQ(dialog.reference_table->rowCount(), 3);
  // Sorted because the order of the rows is not the point here. The ending gives the type, "b.DWG"
  // as DWG, and a name without an ending is shown as FILE.
  QStringList types = column(dialog, 2);
  types.sort();
  EXPECT_EQ(types, QStringList({"DWG", "FILE", "PDF"}));
  EXPECT_EQ(column(dialog, 0).count("YA"), 1);
  EXPECT_EQ(column(dialog, 3), QStringList({"Tersedia", "Tersedia", "Tersedia"}));

  // Nothing chosen: nothing added, no box.
  dialogs.clear();
  dialogs.push(ScriptedAnswer::cancel_any());
  dialog.add_references();
  // The one record is the file picker itself; a message about 0 added files would make it two.
  EXPECT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(get_database().list_project_references(id).size(), 3u);
}

TEST_F(ReferencesTest, DialogPromotesUnlinksAndShowsMissingFiles) {
  const long long id = make_project("Ubah");
  const QString a = drawing("a.pdf");
  const QString b = drawing("b.jpg");
  const QString gone = drawing("hilang.png");
  for (const QString& path : {a, b, gone}) get_database().add_project_reference(id, to_utf8(path));
  // Removed after it was linked but before the dialog is built, so the table meets a stored path
  // with no file behind it.
  fs::remove(to_utf8(gone));
  ProjectReferencesDialog dialog(get_database(), id, "Ubah");
  ASSERT_EQ(dialog.reference_table->rowCount(), 3);
  // The row is looked up by its path, as the order of the table is not taken for granted. indexOf
  // gives -1 when nothing matches, which the check below stops before it is used as a row.
  const int gone_row = static_cast<int>(column(dialog, 4).indexOf(gone));
  ASSERT_GE(gone_row, 0);
  EXPECT_EQ(dialog.reference_table->item(gone_row, 3)->text(), "Tidak ditemukan");
  EXPECT_EQ(dialog.reference_table->item(gone_row, 3)->foreground().color(), QColor("#b64a4a"));

  // Opening a missing file warns; a present one goes to the default application.
  dialog.reference_table->selectRow(gone_row);
  dialog.open_selected_reference();
  EXPECT_EQ(dialogs.last()->text, "File referensi tidak ditemukan:\n" + gone);
  EXPECT_TRUE(opened.paths.isEmpty());
  const int b_row = static_cast<int>(column(dialog, 4).indexOf(b));
  // The table has to be shown and laid out before the position of a cell means anything to the
  // mouse events below.
  dialog.show();
  QApplication::processEvents();
  const QRect cell = dialog.reference_table->visualItemRect(dialog.reference_table->item(b_row, 1));
  // The item view acts on a double click only for the item that was pressed before it, so a single
  // click goes first. The cell's rectangle is in viewport coordinates, hence the events go to the
  // viewport and not to the table.
  QTest::mouseClick(dialog.reference_table->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(dialog.reference_table->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(opened.paths, QStringList({b}));

  // Promote b.
  dialog.reference_table->selectRow(static_cast<int>(column(dialog, 4).indexOf(b)));
  EXPECT_TRUE(dialog.primary_btn->isEnabled());
  dialog.primary_btn->click();
  EXPECT_EQ(dialog.reference_table->item(0, 4)->text(), b);  // the primary lists first
  EXPECT_EQ(dialog.reference_table->item(0, 0)->text(), "YA");
  EXPECT_EQ(get_database().get_primary_project_reference(id)->file_path, to_utf8(b));

  // Unlinking asks first; No keeps it.
  dialog.reference_table->selectRow(0);
  // Runs only when the variable names a folder, so an ordinary run writes no picture. Inside this
  // block folder is that setting and hides the fixture's temporary folder.
  if (const QString folder = qEnvironmentVariable("KALVORO_SCREENSHOT_DIR"); !folder.isEmpty()) {
    dialog.grab().save(QDir(folder).filePath("references_dialog.png"));  // for a look by eye
  }
  dialogs.clear();
  dialogs.push(ScriptedAnswer::press(QMessageBox::No));
  dialog.remove_btn->click();
  EXPECT_EQ(dialogs.records()[0].title, "Hapus Link Referensi");
  EXPECT_EQ(dialogs.records()[0].text, "Hapus link referensi ini?\n\nb.jpg");
  EXPECT_EQ(dialog.reference_table->rowCount(), 3);

  // Yes unlinks the primary; another becomes primary and the file stays on disk.
  dialogs.push(ScriptedAnswer::press(QMessageBox::Yes));
  // Row 0 is still selected and is the primary, b.jpg. Removing it takes the list from 3 rows to
  // 2, and one of those must take over, or the project would have references but no primary.
  dialog.remove_btn->click();
  EXPECT_EQ(dialog.reference_table->rowCount(), 2);
  EXPECT_EQ(column(dialog, 0).count("YA"), 1);
  EXPECT_TRUE(fs::exists(to_utf8(b)));

  // Unlinking everything leaves the sidebar empty once the dialog closes.
  for (int i = 0; i < 2; ++i) {
    // The rows move up after each removal, so row 0 is the next one to go. The Yes has to be
    // queued before the call, which does not return until its question is answered.
    dialog.reference_table->selectRow(0);
    dialogs.push(ScriptedAnswer::press(QMessageBox::Yes));
    dialog.delete_selected_reference();
  }
  EXPECT_EQ(dialog.reference_table->rowCount(), 0);
  EXPECT_FALSE(dialog.open_btn->isEnabled());

  // The dialog above stood alone, so the window is opened only now and must find the empty list in
  // the store when it loads the project.
  MainWindow* window = open_window();
  window->load_project(id);
  EXPECT_EQ(sidebar(window).count, "0 file");
  EXPECT_EQ(sidebar(window).status, "Belum ada file referensi");
  EXPECT_FALSE(sidebar(window).open_enabled);
}

}  // namespace
}  // namespace kalvoro::ui

