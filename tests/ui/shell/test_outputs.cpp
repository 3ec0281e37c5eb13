// The output commands of the structure window and the project's linked workbook: the
// refusals, Export/Update/Open Excel, Change Linked Excel File, Export PDF, Export
// WhatsApp, Export Sketch PDF, the sidebar group "Excel Linked", the enabling of the
// output controls and the text helpers they show paths with.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QUrlQuery>

#include <filesystem>

#include "core/pdf/poppler_probe.h"
#include "core/xlsx/workbook.h"
#include "ui/forms/base_form.h"
#include "ui/sketches/structure_sketch_pdf.h"
#include "ui/shell/test_outputs_support.h"

namespace kalvoro::ui {
namespace {

using test_outputs::WindowFixture;
using test_outputs::payload;

// Drives a window through its output commands and checks what the user, the store and the disk see
// afterwards. A test queues scripted answers in the order the command will ask for them, calls the
// command, then reads the recorded dialogs, the toast, the status text, the project row and the
// written files. Recorded dialogs pile up until they are cleared, so a step that counts them
// clears first. Links go to a recorder instead of the desktop. Files land in a temporary folder
// made by the test, and the linked workbook's path is kept in the project row, which ties one
// command's result to the next one's behaviour.
QString q(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// ---- Text helpers ------------------------------------------------------------------------

TEST(OutputTexts, PathLabel) {
  // The parts add up to 12 + 58 + 10 = 80 characters. Shortening keeps 26 from each end around
  // three dots, which gives the 55 checked below; the file name stays readable because it sits in
  // the right-hand piece.
  const QString eighty = QString("C:/Projects/") + QString(58, 'x') + "/book.xlsx";
  ASSERT_EQ(eighty.size(), 80);
  const QString label = MainWindow::_format_excel_path_label(eighty);
  EXPECT_EQ(label, eighty.left(26) + "..." + eighty.right(26));
  EXPECT_EQ(label.size(), 55);
  EXPECT_EQ(MainWindow::_format_excel_path_label("  "), "-");
  EXPECT_EQ(MainWindow::_format_excel_path_label(" C:/a.xlsx "), "C:/a.xlsx");
  // The boundary case: 56 characters still pass uncut under the default limit.
  EXPECT_EQ(MainWindow::_format_excel_path_label(QString(56, 'p')), QString(56, 'p'));
  // A limit of 10 would leave about 3 characters per end, but each end keeps at least 12. The
  // label is then 12 + 3 + 12 = 27 characters, longer than the 20 that went in, so a very small
  // limit does not bound the result.
  EXPECT_EQ(MainWindow::_format_excel_path_label(QString(20, 'p'), 10), QString(12, 'p') + "..." + QString(12, 'p'));
}

TEST(OutputTexts, LastExportLabel) {
  // Rows cover three outcomes. Absent or blank gives a dash. A readable time is split into a date
  // line and a time line, with missing seconds filled as 00 and fractions dropped; a zone suffix
  // is cut off without converting, so 05:06:07+07:00 stays 05:06:07. Text that is no time is split
  // at its space and the second part cut to 8 characters, as in "sore-har", or shown whole when it
  // has no space.
  const struct {
    std::optional<std::string> stored;
    const char* shown;
  } cases[] = {
      {std::nullopt, "-"},
      {"  ", "-"},
      {"2026-03-04 05:06:07", "2026-03-04\n05:06:07"},
      {"2026-03-04T05:06:07.123456", "2026-03-04\n05:06:07"},
      {"2026-03-04 05:06", "2026-03-04\n05:06:00"},
      {"2026-03-04T05:06:07Z", "2026-03-04\n05:06:07"},
      {"2026-03-04T05:06:07+07:00", "2026-03-04\n05:06:07"},
      {"kemarin sore-hari-ini", "kemarin\nsore-har"},
      {"unreadable", "unreadable"},
  };
  for (const auto& c : cases) {
    // The placeholder tells the absent value apart from the blank one when a row fails.
    SCOPED_TRACE(c.stored.value_or("<absent>"));
    EXPECT_EQ(MainWindow::_format_excel_last_export_label(c.stored), c.shown);
  }
}

TEST(OutputTexts, WrappedLinesAndTooltips) {
  EXPECT_EQ(MainWindow::_wrap_long_display_line(" short "), "short");
  const QString path = "C:/Users/estimator/Documents/Proyek_Gedung_Utama/Output_20260102.xlsx";
  // Breaks prefer the separators inside a path. The first line ends after "Proyek_" at 36
  // characters, because adding "Gedung_" would make 43 and pass the limit of 38.
  const QString wrapped = MainWindow::_wrap_long_display_line(path, 38);
  for (const QString& line : wrapped.split('\n')) EXPECT_LE(line.size(), 38) << line.toStdString();
  // Joining the lines again must give the path back exactly, so no character may be dropped or
  // replaced at a break.
  EXPECT_EQ(QString(wrapped).remove('\n'), path) << "wrapping only adds line breaks";
  EXPECT_EQ(wrapped.split('\n').first(), "C:/Users/estimator/Documents/Proyek_");
  // A token longer than the limit is cut into pieces of the limit's length.
  EXPECT_EQ(MainWindow::_wrap_long_display_line(QString(25, 'a'), 10),
            QString(10, 'a') + "\n" + QString(10, 'a') + "\n" + QString(5, 'a'));

  EXPECT_EQ(MainWindow::_format_tooltip_text(""), "");
  // The line break already in the text must survive, with the wrapping applied to the path after
  // it. Tooltip lines are held to 44 characters, wider than the 38 used above.
  const QString tooltip = MainWindow::_format_tooltip_text("Workbook linked:\n" + path);
  EXPECT_TRUE(tooltip.startsWith("Workbook linked:\nC:/Users/"));
  for (const QString& line : tooltip.split('\n')) EXPECT_LE(line.size(), 44);
  // Twelve repeats, trimmed, make 59 characters, well over 44, yet the text comes back unchanged:
  // length alone does not trigger wrapping.
  const QString words = QString("kata ").repeated(12).trimmed();  // long, but no path
  EXPECT_EQ(MainWindow::_format_tooltip_text(words), words);
}

// ---- Refusals -----------------------------------------------------------------------------

TEST_F(WindowFixture, CommandsWithoutAProjectRefuse) {
  // The title doubles as the trace label, so a failing row names its command. The texts differ on
  // purpose between commands, including "proyek" against "project", and are compared in full.
  const struct {
    std::function<void()> command;
    const char* title;
    const char* text;
  } cases[] = {
      {[&] { window->export_pdf(); }, "Export PDF", "Belum ada proyek aktif."},
      {[&] { window->export_excel(); }, "Export Excel", "Belum ada output untuk diexport."},
      {[&] { window->update_excel(); }, "Update Excel", "Belum ada output untuk diupdate ke Excel."},
      {[&] { window->open_excel(); }, "Open Excel", "Belum ada project aktif."},
      {[&] { window->change_linked_excel_file(); }, "Change Linked Excel File", "Belum ada project aktif."},
      {[&] { window->export_whatsapp(); }, "Export WhatsApp", "Belum ada proyek aktif."},
      {[&] { window->show_summary(); }, "Summary", "Belum ada proyek aktif."},
      {[&] { window->export_sketch_pdf(); }, "Export Sketch PDF",
       "Form aktif tidak memiliki gambar sketch yang bisa diexport."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    // Clearing inside the loop makes the count of one below apply to a single command; a refusal
    // that also opened a file prompt would show up as a second record.
    dialogs.clear();
    c.command();
    ASSERT_EQ(dialogs.records().size(), 1u);
    EXPECT_EQ(dialogs.records()[0].kind, DialogKind::Information);
    EXPECT_EQ(dialogs.records()[0].title, c.title);
    EXPECT_EQ(dialogs.records()[0].text, c.text);
  }
  // Covers Open Excel and Export WhatsApp together: both must stop before handing anything to the
  // desktop.
  EXPECT_TRUE(links.urls.empty());
  EXPECT_EQ(window->excel_link_status_label->text(), "Belum ada project aktif");
  EXPECT_FALSE(window->export_excel_btn->isEnabled());
  EXPECT_FALSE(window->change_excel_link_action->isEnabled());
}

TEST_F(WindowFixture, ProjectWhoseItemsAllFailHasNothingToOutput) {
  const long long id = db->create_project("Rusak");
  // The width holds a word where a number is needed, so the item is stored but yields no
  // calculated result. The project is active all the same, which is why the expected texts differ
  // from those for no project.
  db->add_item(id, "beam", payload("beam", {{"beamMark", "B-X"}, {"beamWidth", "lebar"}}));
  window->load_project(id);
  // Drops whatever loading the broken item may have reported, leaving just the command's own
  // dialogs to count.
  dialogs.clear();
  window->export_pdf();
  const auto infos = dialogs.records_of(DialogKind::Information);
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_EQ(infos[0].title, "Export PDF");
  EXPECT_EQ(infos[0].text, "Belum ada output untuk diexport.");
  // The refusal has to come before the path prompt, so the user is not asked to name a file that
  // will never be written.
  EXPECT_TRUE(dialogs.records_of(DialogKind::SaveFile).empty());
  dialogs.clear();
  window->show_summary();
  // Other information boxes may precede the refusal here, so the test looks at the last one rather
  // than at the count.
  ASSERT_FALSE(dialogs.records_of(DialogKind::Information).empty());
  EXPECT_EQ(dialogs.records_of(DialogKind::Information).back().text, "Belum ada item dalam proyek.");
  EXPECT_TRUE(dialogs.records_of(DialogKind::ModalDialog).empty());
}

// ---- The linked workbook ----------------------------------------------------------------

TEST_F(WindowFixture, ExportExcelLinksTheWorkbookAndEnablesItsControls) {
  // Loaded but not yet exported is a state of its own: exporting is allowed, while updating and
  // opening stay disabled until a workbook is linked.
  const long long id = open_project();
  EXPECT_EQ(window->excel_link_status_label->text(), "Belum linked");
  EXPECT_EQ(window->excel_link_path_label->text(), "Gunakan Export Excel atau Ganti Link Workbook.");
  EXPECT_TRUE(window->export_excel_btn->isEnabled());
  EXPECT_TRUE(window->export_whatsapp_action->isEnabled());
  EXPECT_FALSE(window->update_excel_btn->isEnabled());
  EXPECT_FALSE(window->open_excel_action->isEnabled());
  EXPECT_EQ(window->change_excel_link_btn->toolTip(),
            "Pilih workbook Excel existing untuk dijadikan file linked project ini.");

  const auto folder = test::make_temp_dir("excel_export");
  // Answers with the old suffix to show that it is replaced, not extended: the result is
  // Laporan.xlsx, and no file appears under the typed name.
  dialogs.push(ScriptedAnswer::path(q(folder / "Laporan.xls")));
  window->export_excel();
  const auto save = dialogs.records_of(DialogKind::SaveFile);
  ASSERT_EQ(save.size(), 1u);
  EXPECT_EQ(save[0].title, "Export Excel (Compact)");
  EXPECT_EQ(save[0].filter, "Excel Files (*.xlsx)");
  // The suggested name turns the space in "Gedung Uji" into an underscore and adds the current
  // date, under Documents in the home folder.
  EXPECT_EQ(save[0].directory,
            QDir(QDir::homePath()).filePath("Documents/Gedung_Uji_Output_" + QDate::currentDate().toString("yyyyMMdd") + ".xlsx"));
  EXPECT_TRUE(dialogs.records_of(DialogKind::Critical).empty()) << dialogs.last()->text.toStdString();

  const auto workbook = folder / "Laporan.xlsx";
  ASSERT_TRUE(std::filesystem::exists(workbook)) << ".xls becomes .xlsx";
  EXPECT_FALSE(std::filesystem::exists(folder / "Laporan.xls"));
  const auto project = db->get_project(id);
  EXPECT_TRUE(project->excel_export_initialized);
  // Both sides go through QFileInfo so that a difference in separators between the stored string
  // and the test's path does not count as a mismatch.
  EXPECT_EQ(QFileInfo(QString::fromStdString(project->excel_file_path.value_or(""))).absoluteFilePath(),
            QFileInfo(q(workbook)).absoluteFilePath());
  EXPECT_EQ(toast(), "Workbook Excel berhasil dibuat");
  EXPECT_TRUE(status().startsWith("Excel linked workbook saved: ")) << status().toStdString();

  EXPECT_EQ(window->excel_link_status_label->text(), "Linked aktif");
  // The colour is part of the state: a linked file that has disappeared gets a different one,
  // checked in the test for deleted workbooks.
  EXPECT_TRUE(window->excel_link_status_label->styleSheet().contains("#1e7b46"));
  EXPECT_EQ(window->excel_link_name_label->text(), "Laporan.xlsx");
  // A line break means a real export time was stored, since the label for an absent time is a
  // single dash.
  EXPECT_TRUE(window->excel_link_last_export_label->text().contains('\n'));
  EXPECT_TRUE(window->update_excel_btn->isEnabled());
  EXPECT_TRUE(window->open_excel_btn->isEnabled());
  EXPECT_TRUE(window->update_excel_action->toolTip().startsWith("Workbook linked:\n"));
  EXPECT_TRUE(window->change_excel_link_action->toolTip().startsWith("Ganti linked workbook.\nSaat ini: "));

  // Open Excel hands the file to the desktop (the recording opener here).
  window->open_excel();
  ASSERT_EQ(links.urls.size(), 1u);
  EXPECT_EQ(links.urls[0].toLocalFile(), QFileInfo(q(workbook)).absoluteFilePath());
  EXPECT_TRUE(status().startsWith("Opened Excel workbook: "));

  // Update Excel refreshes the same file in place.
  dialogs.clear();
  window->update_excel();
  // The streamed text is evaluated just when the check fails, and then at least one record exists,
  // so reading the last dialog does not run on an empty list.
  EXPECT_TRUE(dialogs.records().empty()) << dialogs.last()->text.toStdString();
  EXPECT_EQ(toast(), "Workbook Excel berhasil diupdate");
  EXPECT_TRUE(status().startsWith("Excel linked workbook updated: "));
}

TEST_F(WindowFixture, ExportBaruBacksUpTheLinkedWorkbookFirst) {
  open_project();
  const auto folder = test::make_temp_dir("excel_relink");
  const auto workbook = folder / "Linked.xlsx";
  // The first export creates the link that the rest of the test depends on; without it the command
  // would go straight to the file prompt and not show the three-way choice.
  dialogs.push(ScriptedAnswer::path(q(workbook)));
  window->export_excel();
  ASSERT_TRUE(std::filesystem::exists(workbook));

  // "Batal" and a closed box change nothing.
  dialogs.clear();
  dialogs.push(ScriptedAnswer::click("Batal"));
  window->export_excel();
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].kind, DialogKind::CustomMessageBox);
  EXPECT_EQ(dialogs.records()[0].title, "Export Excel");
  EXPECT_EQ(dialogs.records()[0].text, "Project ini sudah memiliki workbook Excel linked.");
  EXPECT_TRUE(dialogs.records()[0].informative_text.startsWith("Workbook aktif:\n"));
  QStringList offered = dialogs.records()[0].options;
  // Sorting makes the check independent of the order in which the buttons were added.
  offered.sort();
  EXPECT_EQ(offered, QStringList({"Batal", "Export Baru", "Update Linked"}));
  // The backup folder must not appear yet, which shows that it is created on the way to a new
  // export and not when the question is shown.
  EXPECT_FALSE(std::filesystem::exists(folder / "excel_backups"));

  // "Export Baru" to the same path: the old file goes to excel_backups first.
  dialogs.clear();
  // Two answers are queued because the command asks twice: first which action, then which path.
  // Swapping them would hand a path to the button box.
  dialogs.push(ScriptedAnswer::click("Export Baru"));
  dialogs.push(ScriptedAnswer::path(q(workbook)));
  window->export_excel();
  EXPECT_TRUE(dialogs.records_of(DialogKind::Critical).empty());
  ASSERT_TRUE(std::filesystem::is_directory(folder / "excel_backups"));
  int backups = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder / "excel_backups")) {
    ++backups;
    // The name is built from the old file's stem plus a fixed marker. Just that part is matched,
    // because the rest of the name is not fixed by the test.
    EXPECT_NE(entry.path().filename().string().find("Linked__backup_before_relink_"), std::string::npos);
  }
  EXPECT_EQ(backups, 1);
  EXPECT_TRUE(status().contains(" | Backup workbook lama: | ")) << status().toStdString();

  // "Update Linked" runs Update Excel instead.
  dialogs.clear();
  dialogs.push(ScriptedAnswer::click("Update Linked"));
  window->export_excel();
  // Updating already knows its target from the link, so a file prompt here would mean the choice
  // had fallen through to a new export.
  EXPECT_TRUE(dialogs.records_of(DialogKind::SaveFile).empty());
  EXPECT_EQ(toast(), "Workbook Excel berhasil diupdate");
}

TEST_F(WindowFixture, DeletedLinkedWorkbook) {
  open_project();
  const auto folder = test::make_temp_dir("excel_missing");
  const auto workbook = folder / "Gone.xlsx";
  dialogs.push(ScriptedAnswer::path(q(workbook)));
  window->export_excel();
  // The file vanishes without the window taking part, so the sync is called directly to have the
  // labels and buttons follow the disk again.
  std::filesystem::remove(workbook);
  window->_sync_excel_ui_state();

  EXPECT_EQ(window->excel_link_status_label->text(), "Linked tidak ditemukan");
  EXPECT_TRUE(window->excel_link_status_label->styleSheet().contains("#b64a4a"));
  // Disabled buttons are not the sole guard: the loop below calls the same two commands directly,
  // and they must still refuse by themselves.
  EXPECT_FALSE(window->update_excel_btn->isEnabled());
  EXPECT_FALSE(window->open_excel_btn->isEnabled());
  EXPECT_TRUE(window->open_excel_btn->toolTip().contains("Catatan: file linked saat ini tidak ditemukan."));

  // Update and Open refuse with a warning.
  for (auto command : {&MainWindow::update_excel, &MainWindow::open_excel}) {
    dialogs.clear();
    (window->*command)();
    ASSERT_EQ(dialogs.records().size(), 1u);
    // A broken link is a warning, whereas having no link at all is plain information, as the table
    // of unusable links shows.
    EXPECT_EQ(dialogs.records()[0].kind, DialogKind::Warning);
    EXPECT_TRUE(dialogs.records()[0].text.startsWith("Workbook linked tidak ditemukan:\n"));
  }
  EXPECT_TRUE(links.urls.empty());

  // Export Excel asks Yes/No; No ends, Yes exports anew without a backup.
  dialogs.clear();
  // After No, the single record proves that no file prompt followed.
  dialogs.push(ScriptedAnswer::press(QMessageBox::No));
  window->export_excel();
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].kind, DialogKind::Warning);
  EXPECT_TRUE(dialogs.records()[0].text.startsWith("Workbook linked project tidak ditemukan:\n"));
  EXPECT_EQ(dialogs.records()[0].buttons, QMessageBox::Yes | QMessageBox::No);
  // Yes leads on to the file prompt, so its path is queued right behind it.
  dialogs.push(ScriptedAnswer::press(QMessageBox::Yes));
  dialogs.push(ScriptedAnswer::path(q(workbook)));
  window->export_excel();
  EXPECT_TRUE(std::filesystem::exists(workbook));
  // The linked file no longer exists, so there is nothing to copy, and an empty backup folder must
  // not be left behind either.
  EXPECT_FALSE(std::filesystem::exists(folder / "excel_backups"));
  EXPECT_EQ(window->excel_link_status_label->text(), "Linked aktif");
}

TEST_F(WindowFixture, ChangeLinkedExcelFile) {
  const long long id = open_project();
  const auto folder = test::make_temp_dir("excel_change");
  const auto first = folder / "First.xlsx";
  const auto second = folder / "Second.xlsx";
  dialogs.push(ScriptedAnswer::path(q(first)));
  window->export_excel();
  // Copying a freshly exported workbook gives a second one with the required sheets, without a
  // second export that would itself move the link.
  std::filesystem::copy_file(first, second);

  // A workbook without the required sheets is refused and the old link stays.
  const auto bare = folder / "Bare.xlsx";
  xlsx::Workbook("Lain").save(bare);
  dialogs.clear();
  dialogs.push(ScriptedAnswer::path(q(bare)));
  window->change_linked_excel_file();
  const auto opened = dialogs.records_of(DialogKind::OpenFile);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].title, "Change Linked Excel File");
  // The prompt starts in the folder of the workbook linked at that moment. QDir evens out the
  // spelling of both paths before they are compared.
  EXPECT_EQ(QDir(opened[0].directory).absolutePath(), QDir(q(folder)).absolutePath());
  const auto critical = dialogs.records_of(DialogKind::Critical);
  ASSERT_EQ(critical.size(), 1u);
  EXPECT_EQ(critical[0].title, "Change Linked Excel File Gagal");
  EXPECT_TRUE(critical[0].text.startsWith("Gagal mengganti linked workbook:\n"));
  // Reads the project row and not the label, because the link must survive in the store and not
  // merely on screen.
  EXPECT_EQ(db->get_project(id)->excel_file_name.value_or(""), "First.xlsx");

  // Another valid workbook: asked first (No is the default), then linked with its own time.
  dialogs.clear();
  dialogs.push(ScriptedAnswer::path(q(second)));
  dialogs.push(ScriptedAnswer::press(QMessageBox::No));
  window->change_linked_excel_file();
  ASSERT_EQ(dialogs.records_of(DialogKind::Question).size(), 1u);
  EXPECT_EQ(dialogs.records_of(DialogKind::Question)[0].default_button, QMessageBox::No);
  EXPECT_TRUE(dialogs.records_of(DialogKind::Question)[0].text.startsWith("Ganti linked workbook project ini?\n\nWorkbook baru:\n"));
  // Picking a file is not enough to relink; until the question is confirmed the row keeps the
  // first name.
  EXPECT_EQ(db->get_project(id)->excel_file_name.value_or(""), "First.xlsx");

  dialogs.push(ScriptedAnswer::path(q(second)));
  dialogs.push(ScriptedAnswer::press(QMessageBox::Yes));
  window->change_linked_excel_file();
  const auto project = db->get_project(id);
  EXPECT_EQ(project->excel_file_name.value_or(""), "Second.xlsx");
  // The last export time becomes the chosen file's modification time, in whole seconds, and not
  // the moment of relinking. Otherwise the sidebar would claim an export that never happened.
  EXPECT_EQ(project->excel_last_export.value_or(""),
            QFileInfo(q(second)).lastModified().toString("yyyy-MM-dd HH:mm:ss").toStdString());
  EXPECT_EQ(toast(), "Linked workbook diperbarui");
  EXPECT_TRUE(status().startsWith("Linked workbook diganti: "));
  EXPECT_FALSE(std::filesystem::exists(folder / "excel_backups")) << "relinking makes no backup";

  // The same file again: no question.
  dialogs.clear();
  dialogs.push(ScriptedAnswer::path(q(second)));
  window->change_linked_excel_file();
  // Relinking to the file already linked would change nothing, so the confirmation is skipped.
  EXPECT_TRUE(dialogs.records_of(DialogKind::Question).empty());
}

TEST_F(WindowFixture, UnusableLinksAreRefusedBeforeAnythingIsWritten) {
  const long long id = open_project();
  const auto folder = test::make_temp_dir("excel_unusable");
  const auto bare = folder / "Bare.xlsx";
  xlsx::Workbook("Lain").save(bare);
  const auto old_format = folder / "Lama.xls";
  // The content is a known word so that the last check can tell whether the file was converted or
  // overwritten.
  test::write_file(old_format, "old");
  const struct {
    const char* name;
    // An empty value stands for a project whose link is cleared, as opposed to one that points at
    // a file.
    std::optional<std::filesystem::path> link;
    DialogKind kind;
    QString starts;
  } cases[] = {
      {"not linked", std::nullopt, DialogKind::Information,
       "Project aktif belum memiliki workbook Excel linked. Gunakan Export Excel terlebih dahulu."},
      {"old suffix", old_format, DialogKind::Warning, "Path workbook linked tidak valid:\n" + q(old_format)},
      {"missing sheets", bare, DialogKind::Warning, "Workbook linked tidak valid untuk proses ini:\n\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Writes the link straight into the store, past the checks that Change Linked Excel File
    // makes, to produce links that command would refuse.
    if (c.link) db->set_project_excel_link(id, c.link->string());
    else db->clear_project_excel_link(id);
    // The window works from its own copy of the project data; without this call it would still act
    // on the previous row's link.
    window->_refresh_current_project_metadata();
    const auto before = std::filesystem::last_write_time(bare);
    dialogs.clear();
    window->update_excel();
    ASSERT_EQ(dialogs.records().size(), 1u);
    EXPECT_EQ(dialogs.records()[0].title, "Update Excel");
    EXPECT_EQ(dialogs.records()[0].kind, c.kind);
    EXPECT_TRUE(dialogs.records()[0].text.startsWith(c.starts)) << dialogs.records()[0].text.toStdString();
    // An unchanged modification time shows that the sheet check runs before any save. For the
    // other two rows it confirms that an unrelated file in the folder is left alone.
    EXPECT_EQ(std::filesystem::last_write_time(bare), before);
  }
  EXPECT_EQ(test::read_file(old_format), "old");
}

// ---- PDF report ---------------------------------------------------------------------------

TEST_F(WindowFixture, ExportPdfAddsTheSuffixAndReadsBack) {
  open_project();
  const auto folder = test::make_temp_dir("pdf_export");
  // Unlike the Excel export, which swaps .xls for .xlsx, the PDF suffix is appended to a foreign
  // one: "ringkas.txt" becomes "ringkas.txt.pdf".
  dialogs.push(ScriptedAnswer::path(q(folder / "ringkas.txt")));
  window->export_pdf();
  const auto save = dialogs.records_of(DialogKind::SaveFile);
  ASSERT_EQ(save.size(), 1u);
  EXPECT_EQ(save[0].title, "Export PDF (Compact)");
  EXPECT_EQ(save[0].filter, "PDF Files (*.pdf)");
  EXPECT_TRUE(save[0].directory.endsWith("Gedung_Uji_Output_" + QDate::currentDate().toString("yyyyMMdd") + ".pdf"));
  const auto pdf = folder / "ringkas.txt.pdf";
  ASSERT_TRUE(std::filesystem::exists(pdf));
  EXPECT_GE(test::pdf_page_count(pdf), 1);
  // F-01 is the mark of the project's footing, so finding it in the extracted text proves that
  // item data reached the page, beyond the file merely having pages.
  EXPECT_NE(test::pdftotext(pdf).find("F-01"), std::string::npos);
  EXPECT_EQ(toast(), "PDF berhasil dibuat");
  EXPECT_TRUE(status().startsWith("PDF exported: "));

  // Cancelled: nothing, silently.
  dialogs.clear();
  // No answer is queued, which the prompt treats as cancelled. One record means that neither an
  // error nor a notice follows.
  window->export_pdf();
  EXPECT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].kind, DialogKind::SaveFile);

  // An unwritable target fails in the command's own box.
  const auto blocked = folder / "blocked.pdf";
  // A directory already holding the target's name makes writing fail without depending on file
  // permissions.
  std::filesystem::create_directory(blocked);
  dialogs.clear();
  dialogs.push(ScriptedAnswer::path(q(blocked)));
  window->export_pdf();
  const auto critical = dialogs.records_of(DialogKind::Critical);
  ASSERT_EQ(critical.size(), 1u);
  EXPECT_EQ(critical[0].title, "Export PDF Gagal");
  EXPECT_TRUE(critical[0].text.startsWith("Gagal export PDF:\n"));
}

// ---- Share text ----------------------------------------------------------------------------

TEST_F(WindowFixture, WhatsAppShareTriesTheLinksInOrder) {
  open_project();
  // The first link is turned down and the second taken, so exactly two are recorded and the third
  // address is not tried.
  links.accept = {false, true};
  window->export_whatsapp();
  EXPECT_TRUE(dialogs.records().empty());
  const QString text = QApplication::clipboard()->text();
  EXPECT_TRUE(text.startsWith("*DRAVIK ESTIMATOR*")) << text.toStdString();
  ASSERT_EQ(links.urls.size(), 2u);
  EXPECT_EQ(links.urls[0].scheme(), "whatsapp");
  EXPECT_EQ(links.urls[1].toString(QUrl::RemoveQuery), "https://wa.me/");
  const QString encoded = links.urls[1].toString(QUrl::FullyEncoded);
  // Compares the fully encoded form, since a displayed link may show characters decoded and would
  // hide an encoding mistake.
  EXPECT_TRUE(encoded.contains("?text=" + percent_encode_share_text(text))) << encoded.toStdString();
  EXPECT_FALSE(encoded.contains(' '));
  // The way back: decoding the parameter must give the clipboard text again, including its line
  // breaks.
  EXPECT_EQ(QUrlQuery(links.urls[1]).queryItemValue("text", QUrl::FullyDecoded), text);
  EXPECT_EQ(status(), "Ringkasan WhatsApp siap dibagikan. Teks juga sudah disalin ke clipboard.");
}

TEST_F(WindowFixture, WhatsAppWithoutAnyHandlerKeepsTheClipboard) {
  open_project();
  // Emptied first, so the text found at the end can come from this command alone and not from an
  // earlier test.
  QApplication::clipboard()->clear();
  // With no listed answers the recorder falls back to this value for each link, so all three
  // addresses are tried and refused.
  links.fallback_answer = false;
  window->export_whatsapp();
  EXPECT_EQ(links.urls.size(), 3u);
  const auto critical = dialogs.records_of(DialogKind::Critical);
  ASSERT_EQ(critical.size(), 1u);
  EXPECT_EQ(critical[0].title, "Export WhatsApp Gagal");
  EXPECT_EQ(critical[0].text,
            "Gagal menyiapkan pesan WhatsApp:\nWhatsApp tidak bisa dibuka otomatis dari sistem ini.\n\nRingkasan "
            "proyek sudah disalin ke clipboard dan bisa Anda paste manual.");
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith("*DRAVIK ESTIMATOR*"));
}

TEST_F(WindowFixture, ShareAddressesAreSettings) {
  EXPECT_EQ(whatsapp_share_base_urls(), QStringList({"whatsapp://send", "https://wa.me/", "https://web.whatsapp.com/send"}));
  // The replacement address already has a query of its own, which tests how the text gets joined
  // on.
  db->set_setting(WHATSAPP_SHORT_SHARE_URL_SETTING, "https://share.example.test/kirim?src=kalvoro");
  const QStringList urls = whatsapp_share_base_urls();
  // The fixture does not reset the store's settings, so the default is restored before the checks
  // run. The list was read beforehand and keeps the replaced address.
  db->set_setting(WHATSAPP_SHORT_SHARE_URL_SETTING, nullptr);
  EXPECT_EQ(urls[1], "https://share.example.test/kirim?src=kalvoro");
  // The text joins with "&" because the address already contains "?". The space becomes %20, the
  // slash %2F, the line break %0A, and é its two UTF-8 bytes %C3%A9, while ~ stays.
  EXPECT_EQ(build_share_link(urls[1], "a b/c\nD~é"),
            "https://share.example.test/kirim?src=kalvoro&text=a%20b%2Fc%0AD~%C3%A9");
  // Letters, digits and -._~ pass through; the space and !*'() are encoded. A space must be %20,
  // not a plus sign.
  EXPECT_EQ(percent_encode_share_text("Az09-._~ !*'()"), "Az09-._~%20%21%2A%27%28%29");
}

// ---- Output refresh and the live column sketch ----------------------------------------------

Json sketch_column(const char* id, const char* mark, double width) {
  // Starting from the engine's default segments keeps the fields not set here at their defaults.
  // The width goes into both the column and its first segment, in both directions, so the column
  // is square and the two places agree.
  Json segments = engine::ELEMENT_DEFAULTS.at("column").at("colSegments");
  segments[0]["width"] = width;
  segments[0]["depth"] = width;
  return Json{{"column_id", id}, {"colBaseMark", mark}, {"colMark", mark}, {"colFloor", "GF"}, {"colQty", 1},
              {"width", width},  {"depth", width},      {"total_height", 3.0}, {"segments", segments}};
}

TEST_F(WindowFixture, LiveColumnSketchReachesTheOutputs) {
  const long long id = db->create_project("Kolom Hidup");
  Json stored = payload("column", {{"colMark", "C-01"}, {"column_id", "col-a"}});
  // The stored width is 0.4 against 0.6 in the sketch, so the volume below tells which of the two
  // was used.
  stored["colSegments"][0]["width"] = 0.4;
  const long long stored_id = db->add_item(id, "column", stored);
  db->add_item(id, "footing", payload("footing", {{"footMark", "F-01"}}));
  window->load_project(id);

  // The unsaved sketch changes the committed column and adds a new one.
  window->drafts().set("column", Json{{"colSketchColumns", Json::array({sketch_column("col-a", "C-01", 0.6),
                                                                          sketch_column("col-b", "C-02", 0.5)})}});
  ASSERT_TRUE(window->_refresh_items_before_output());
  ASSERT_EQ(window->current_items().size(), 3u);
  // The sketch column shares the id "col-a" with the stored one, so it takes that item's place:
  // same position, same source id, new size. The volume is 0.6 × 0.6 × 3.0 = 1.08.
  const auto& replaced = window->current_items()[0];
  EXPECT_EQ(replaced.element_key, "column");
  EXPECT_EQ(replaced.source_item_id, stored_id);
  EXPECT_NEAR(replaced.volume, 0.6 * 0.6 * 3.0, 1e-6);
  EXPECT_EQ(window->current_items()[1].element_key, "footing");
  // "col-b" matches no stored column, so it is appended after the footing, without a source id
  // because no row stands behind it.
  const auto& added = window->current_items()[2];
  EXPECT_EQ(added.code, "C-02");
  EXPECT_FALSE(added.source_item_id.has_value());
  EXPECT_TRUE(status().startsWith("Project: Kolom Hidup | Items: 3"));
  // Refreshing for output must leave the store alone: the row still holds 0.4.
  EXPECT_TRUE(db->get_items(id)[0].data["colSegments"][0]["width"] == 0.4) << "nothing is committed";

  // The share text's raw items run in step: the live column carries its own payload.
  const Json raw = window->_build_raw_items_for_output();
  // Raw items must match the calculated ones index by index. Item 0 keeps its stored id, and item
  // 2 has null for both id and creation time.
  ASSERT_EQ(raw.size(), 3u);
  EXPECT_EQ(raw[0]["id"], stored_id);
  EXPECT_EQ(raw[0]["element_type"], "column");
  EXPECT_EQ(raw[0]["data"]["column_id"], "col-a");
  EXPECT_TRUE(raw[2]["id"].is_null());
  EXPECT_TRUE(raw[2]["created_at"].is_null());
  EXPECT_EQ(raw[2]["data"]["colMark"], "C-02");

  // The default fills of the live items.
  window->drafts().set("column", Json{{"colSketchColumns", Json::array({Json{{"colQty", 2.5}}, 7})}});
  const std::vector<Json> live = window->_build_live_column_draft_items_for_output();
  // The sketch list held two entries; the bare number 7 is no object and is skipped, while the
  // nearly empty object is kept and filled with defaults.
  ASSERT_EQ(live.size(), 1u);
  EXPECT_EQ(live[0]["colFloor"], "GF");
  EXPECT_EQ(live[0]["colConcrete"], "K250");
  EXPECT_EQ(live[0]["colQty"], 2) << "half to even";
  EXPECT_EQ(live[0]["colSketchXAxes"], Json::array({0.0, 6.0}));
}

TEST_F(WindowFixture, UnsavedSketchAloneIsNoOutput) {
  const long long id = db->create_project("Hanya Sketsa");
  window->load_project(id);
  window->drafts().set("column", Json{{"colSketchColumns", Json::array({sketch_column("c", "C-01", 0.4)})}});
  // Sketch columns can add to stored items but cannot replace them altogether: with no stored item
  // the refresh reports nothing to output, even though the draft holds a column.
  EXPECT_FALSE(window->_refresh_items_before_output());
  window->_clear_active_project_context();
  // The same answer holds once no project is active.
  EXPECT_FALSE(window->_refresh_items_before_output());
}

// ---- Sketch PDF of the active form ------------------------------------------------------------

class CanvasWidget : public QWidget {
 protected:
  // A known word as the drawing lets the test find it in the page. It also requires the sketch to
  // reach the PDF as text, since pdftotext would find nothing in a bitmap.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawText(rect(), Qt::AlignCenter, "BEAM-SKETCH");
  }
};

// A beam form with a drawable sketch: it asks for the path and draws the page.
class SketchedBeamForm : public BaseForm {
 public:
  SketchedBeamForm() : BaseForm("beam", "Beam") {}
  bool supports_sketch_pdf_export() override { return true; }
  std::optional<QString> export_sketch_pdf(QWidget* parent) override {
    const auto path = prompt_structure_sketch_pdf_path(parent, "B-01", "Beam");
    // An empty result tells the window that the user cancelled, which it has to keep apart from a
    // failed write.
    if (!path) return std::nullopt;
    // The canvas ends with this call, so the export has to finish painting it before returning.
    CanvasWidget canvas;
    return export_structure_sketch_pdf(&canvas, *path, "Sketch Beam | B-01",
                                       compose_structure_drawing_note_rows("B-01", "300x500", "1 pcs"));
  }
};

class SketchWindow : public MainWindow {
 public:
  std::map<QString, FormFactory> get_form_definitions() const override {
    // Starts from the regular definitions and replaces the beam entry alone, so the other tabs
    // keep their real forms.
    auto definitions = MainWindow::get_form_definitions();
    definitions["beam"] = [](QWidget*) { return static_cast<BaseForm*>(BaseForm::create<SketchedBeamForm>()); };
    return definitions;
  }
};

TEST_F(WindowFixture, SketchPdfOfTheActiveForm) {
  // The fixture has already built a plain window. It is deleted and the same pointer reused, so
  // that the fixture's helpers and its teardown work on the replacement.
  delete window;
  window = MainWindow::create<SketchWindow>(WindowStart::for_routing);
  open_project();
  window->element_tabs->setCurrentIndex(0);
  window->load_tab_form(0);
  // The form must exist before the export, which works on the active form; without one the command
  // would refuse and the later checks would mislead.
  ASSERT_NE(window->_get_current_form(), nullptr);

  const auto folder = test::make_temp_dir("sketch_window");
  // No suffix is given, and the file checked next is beam.pdf, so the path prompt adds it.
  dialogs.push(ScriptedAnswer::path(q(folder / "beam")));
  window->export_sketch_pdf();
  ASSERT_TRUE(std::filesystem::exists(folder / "beam.pdf"));
  EXPECT_NE(test::pdftotext(folder / "beam.pdf").find("BEAM-SKETCH"), std::string::npos);
  EXPECT_EQ(toast(), "Sketch PDF berhasil dibuat");
  EXPECT_TRUE(status().startsWith("Sketch PDF exported: "));

  // A page that cannot be written is a failure, and no success toast follows it.
  window->success_toast->message_label->clear();
  window->status_bar->clearMessage();
  const auto blocked = folder / "blocked.pdf";
  std::filesystem::create_directory(blocked);
  dialogs.clear();
  dialogs.push(ScriptedAnswer::path(q(blocked)));
  window->export_sketch_pdf();
  const auto critical = dialogs.records_of(DialogKind::Critical);
  ASSERT_EQ(critical.size(), 1u);
  EXPECT_EQ(critical[0].title, "Export Sketch PDF Gagal");
  EXPECT_TRUE(critical[0].text.startsWith("Gagal export sketch PDF:\nFile PDF sketch tidak dapat ditulis:"));
  EXPECT_TRUE(toast().isEmpty());
  EXPECT_FALSE(status().startsWith("Sketch PDF exported"));

  // Cancelled: silent.
  dialogs.clear();
  window->export_sketch_pdf();
  EXPECT_EQ(dialogs.records().size(), 1u);
  // The toast was emptied before the failed export, so it stays empty unless the cancelled run
  // wrote to it.
  EXPECT_TRUE(toast().isEmpty());
}

}  // namespace
}  // namespace kalvoro::ui
