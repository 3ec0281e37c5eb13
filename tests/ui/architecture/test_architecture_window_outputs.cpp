// The architecture window's output commands through the real window on the temporary
// store: the refusal boxes of the six commands, and a stored masonry wall through Export
// Excel (new, then over the link with its backup), Update Excel, Export PDF and WhatsApp,
// each read back; the whole road from entered items to a revised wall in the next
// workbook; the failures of the PDF and the share link; the Floor Finish tab's own
// workbook leaves the link alone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QUrl>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "core/common/text.h"
#include "core/pdf/poppler_probe.h"
#include "core/xlsx/workbook.h"
#include "support/room_plan_documents.h"
#include "support/test_env.h"
#include "ui/architecture/architecture_calculation_bank_dialog.h"
#include "ui/architecture/architecture_main_window.h"
#include "ui/architecture/architecture_window_test_support.h"
#include "ui/architecture/ceiling_form.h"
#include "ui/architecture/masonry_wall_form.h"
#include "ui/architecture/room_plan_form.h"
#include "ui/architecture/room_plan_launcher_form.h"
#include "ui/architecture/saved_item_picker_dialogs.h"
#include "ui/shell/external_links.h"
#include "ui/shell/main_window_test_support.h"
#include "ui/shell/success_toast.h"

namespace kalvoro::ui {
namespace {

using test::kWall;
using test::toast_text;
using test::WorkspaceTest;

// Runs the window's export, update and share commands on real files in temporary folders and reads
// the results back from the workbooks, PDFs, clipboard and store. A test creates and loads a
// project, fills a form and clicks add, then queues the dialog answers and calls the command. The
// answers are used in the order queued, and the records are cleared between steps so that each
// check sees only its own dialogs. Opened links are caught by the fixture instead of reaching the
// desktop.
QString q(const std::filesystem::path& path) { return QString::fromStdU16String(path.u16string()); }

class OutputsTest : public WorkspaceTest {
 protected:
  // Each address the window tries to open, in order. Like the flag below it is declared before the
  // guard, so it outlives the callback that writes to it.
  std::vector<QUrl> urls;
  bool links_open = true;  // whether the desktop opens a share link
  // Replaces the desktop's link opener for as long as the fixture lives. The returned flag plays
  // the part of the system's answer, which lets a test simulate a desktop that cannot open the
  // link.
  ScopedDesktopUrlOpener opener_guard{[this](const QUrl& url) {
    urls.push_back(url);
    return links_open;
  }};

  // The window on a new project whose masonry form has stored the two-segment wall; null
  // (with a failure recorded) when the form is missing.
  ArchitectureMainWindow* window_with_a_stored_wall(const char* project_name) {
    stored_project = make_project(project_name, "architecture");
    auto* window = open_window<ArchitectureMainWindow>(WindowStart::for_routing);
    // The project has to be loaded before the add click, since that click stores the wall in the
    // loaded project.
    window->load_project(stored_project);
    auto* masonry = dynamic_cast<MasonryWallForm*>(window->get_form("masonry_wall"));
    // ASSERT macros return without a value and cannot be used in a function with a result. So the
    // failure is recorded here and a null returned, which the caller then asserts on.
    EXPECT_NE(masonry, nullptr);
    if (!masonry) return nullptr;
    // Puts the shared sample wall straight into the form, without going through the workspace
    // dialog.
    masonry->_apply_sketch_payload(kWall);
    masonry->btn_add->click();
    return window;
  }
  long long stored_project = 0;
};

TEST_F(OutputsTest, RefusalsWithoutProjectOrResults) {
  auto* window = open_window<ArchitectureMainWindow>(WindowStart::for_routing);
  using Command = void (ArchitectureMainWindow::*)();
  // Pointers to member functions let one table drive all six commands, first without a project and
  // then with an empty one.
  const struct {
    Command command;
    QString title;
    QString without_project;
    QString without_results;  // empty: the command needs no results
  } cases[] = {
      {&ArchitectureMainWindow::export_pdf, "Export PDF", "Belum ada proyek architecture aktif.",
       "Belum ada output architecture untuk diexport."},
      {&ArchitectureMainWindow::export_excel, "Export Excel", "Belum ada output architecture untuk diexport.",
       "Belum ada output architecture untuk diexport."},
      {&ArchitectureMainWindow::update_excel, "Update Excel", "Belum ada output architecture untuk diupdate.",
       "Belum ada output architecture untuk diupdate."},
      {&ArchitectureMainWindow::open_excel, "Open Excel", "Belum ada project aktif.",
       "Project aktif belum memiliki workbook Excel linked. Gunakan Export Excel terlebih dahulu."},
      {&ArchitectureMainWindow::change_linked_excel_file, "Change Linked Excel File", "Belum ada project aktif.", ""},
      {&ArchitectureMainWindow::export_whatsapp, "Export WhatsApp", "Belum ada proyek architecture aktif.",
       "Belum ada output architecture untuk dibagikan."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title.toStdString());
    // Cleared for each command, so the count of one proves that it stopped at its refusal and
    // opened no further dialog.
    dialogs.clear();
    (window->*c.command)();
    ASSERT_EQ(dialogs.records().size(), 1u);
    EXPECT_EQ(dialogs.records()[0].title, c.title);
    EXPECT_EQ(dialogs.records()[0].text, c.without_project);
  }
  // A loaded project without any items moves the commands past the first refusal and on to the
  // second.
  window->load_project(make_project("Rumah Kosong", "architecture"));
  for (const auto& c : cases) {
    // Changing the link has no second refusal; with a project loaded it would go on to its file
    // dialog.
    if (c.without_results.isEmpty()) continue;
    SCOPED_TRACE(c.title.toStdString());
    dialogs.clear();
    (window->*c.command)();
    ASSERT_EQ(dialogs.records().size(), 1u);
    EXPECT_EQ(dialogs.records()[0].title, c.title);
    EXPECT_EQ(dialogs.records()[0].text, c.without_results);
  }
}

TEST_F(OutputsTest, AStoredWallThroughEveryOutput) {
  auto* window = window_with_a_stored_wall("Rumah A/B");
  ASSERT_NE(window, nullptr);
  const std::vector<ItemRecord> items = get_database().get_items(stored_project);
  // Both segments of the wall belong to a single stored item.
  ASSERT_EQ(items.size(), 1u);
  // The form assigns the mark itself, so it is read back from the store and used to find the wall
  // in the outputs.
  const std::string mark = items[0].data.value("mwMark", std::string());
  ASSERT_FALSE(mark.empty());
  const auto folder = ::kalvoro::test::make_temp_dir("architecture_outputs");
  // Returns the first error box's text, or an empty one. Comparing that with "" prints the actual
  // message when an export fails.
  const auto no_failure = [&] {
    const auto failures = dialogs.records_of(DialogKind::Critical);
    return failures.empty() ? std::string() : failures[0].text.toStdString();
  };

  // A new workbook, linked to the project.
  dialogs.clear();
  // The name has no extension; the workbook is expected further down as "arsitek.xlsx".
  dialogs.push(ScriptedAnswer::path(q(folder / "arsitek")));
  window->export_excel();
  EXPECT_EQ(no_failure(), "");
  ASSERT_EQ(dialogs.records_of(DialogKind::SaveFile).size(), 1u);
  EXPECT_EQ(dialogs.records_of(DialogKind::SaveFile)[0].title, "Export Excel - Architecture");
  const auto workbook = folder / "arsitek.xlsx";
  ASSERT_TRUE(std::filesystem::exists(workbook));
  {
    // The book lives only in this block, so it is closed again before the later steps write or
    // copy workbooks.
    const xlsx::Workbook book = xlsx::Workbook::open(workbook, xlsx::OpenMode::read_only);
    // The first cell of the summary sheet holds the marker by which an update recognises its own
    // workbook.
    EXPECT_EQ(xlsx::text_of(book.sheet("SUMMARY").value(1, 1)), "DRAVIK_ARCHITECTURE_WORKBOOK_V1");
    // One row per segment: "{mark}-{n}", its floor, type and length.
    const xlsx::Worksheet& sheet = book.sheet("MASONRY WALL & WALL FINISH");
    std::vector<std::string> rows;
    for (int row = 1; row <= sheet.last_row(); ++row) {
      // Only rows labelled with the mark and a segment number are taken, which skips titles and
      // totals without relying on fixed row numbers. The wall's segments are 4.0 and 2.5 long.
      if (!xlsx::text_of(sheet.value(row, 2)).starts_with(mark + "-")) continue;
      rows.push_back(xlsx::text_of(sheet.value(row, 2)) + "|" + xlsx::text_of(sheet.value(row, 3)) + "|" +
                     xlsx::text_of(sheet.value(row, 5)));
    }
    EXPECT_EQ(rows, (std::vector<std::string>{mark + "-1|Lantai 1|4.0", mark + "-2|Lantai 1|2.5"}));
  }
  EXPECT_EQ(toast_text(window), "Workbook architecture berhasil dibuat");
  // Both sides are made absolute, so a different way of writing the same path does not matter.
  EXPECT_EQ(QFileInfo(window->_get_excel_link_info().path).absoluteFilePath(), QFileInfo(q(workbook)).absoluteFilePath());
  EXPECT_TRUE(window->update_excel_btn->isEnabled());

  // Over the present link: "Export Baru" backs the old workbook up before writing.
  dialogs.clear();
  // An existing link brings up a question box first and the file prompt second; the answers have
  // to be queued in that order.
  dialogs.push(ScriptedAnswer::click("Export Baru"));
  dialogs.push(ScriptedAnswer::path(q(folder / "arsitek_baru.xlsx")));
  window->export_excel();
  EXPECT_EQ(no_failure(), "");
  EXPECT_EQ(dialogs.records()[0].title, "Export Excel - Architecture");
  EXPECT_EQ(dialogs.records()[0].text, "Project ini sudah memiliki workbook Excel architecture linked.");
  EXPECT_TRUE(std::filesystem::exists(folder / "arsitek_baru.xlsx"));
  // The backup folder is created beside the old workbook.
  ASSERT_TRUE(std::filesystem::is_directory(folder / "excel_backups"));
  EXPECT_FALSE(std::filesystem::is_empty(folder / "excel_backups"));

  // Update rewrites the linked workbook; one without the marker is refused untouched.
  std::filesystem::remove(folder / "arsitek_baru.xlsx");
  std::filesystem::copy_file(workbook, folder / "arsitek_baru.xlsx");
  dialogs.clear();
  window->update_excel();
  EXPECT_EQ(no_failure(), "");
  EXPECT_EQ(toast_text(window), "Workbook architecture berhasil diupdate");
  {
    xlsx::Workbook book = xlsx::Workbook::open(folder / "arsitek_baru.xlsx", xlsx::OpenMode::edit);
    // Overwriting the marker makes the file look like somebody else's workbook, while its sheets
    // stay in place.
    book.sheet("SUMMARY").set_value(1, 1, std::string("lain"));
    book.save(folder / "arsitek_baru.xlsx");
  }
  dialogs.clear();
  window->update_excel();
  // The warning is the only dialog: the update stops before it writes anything and reports no
  // critical error.
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].kind, DialogKind::Warning);
  EXPECT_TRUE(dialogs.records()[0].text.startsWith("Workbook linked tidak valid untuk workspace Architecture:\n\n"));

  // The PDF report under its own default name, holding the wall's mark.
  dialogs.clear();
  // The extension is left out again and added by the export, as the file name checked below shows.
  dialogs.push(ScriptedAnswer::path(q(folder / "laporan")));
  window->export_pdf();
  EXPECT_EQ(no_failure(), "");
  const auto save = dialogs.records_of(DialogKind::SaveFile);
  ASSERT_EQ(save.size(), 1u);
  EXPECT_EQ(save[0].title, "Export PDF - Architecture");
  // The suggested name comes from the project's name, with the blank and the slash of "Rumah A/B"
  // turned into underscores, followed by today's date.
  EXPECT_TRUE(save[0].directory.endsWith("Rumah_A_B_Architecture_" + QDate::currentDate().toString("yyyyMMdd") + ".pdf"))
      << save[0].directory.toStdString();
  ASSERT_TRUE(std::filesystem::exists(folder / "laporan.pdf"));
  EXPECT_NE(::kalvoro::test::pdftotext(folder / "laporan.pdf").find(mark), std::string::npos);
  EXPECT_EQ(toast_text(window), "PDF architecture berhasil dibuat");

  // The share text on the clipboard and in the share link.
  dialogs.clear();
  // Needs no file prompt: the text goes to the clipboard and into a link, which the fixture's
  // opener records.
  window->export_whatsapp();
  EXPECT_EQ(no_failure(), "");
  const QString text = QApplication::clipboard()->text();
  EXPECT_TRUE(text.startsWith("*DRAVIK ESTIMATOR*")) << text.toStdString();
  ASSERT_FALSE(urls.empty());
  EXPECT_EQ(window->statusBar()->currentMessage(),
            "Ringkasan WhatsApp architecture siap dibagikan. Teks juga sudah disalin ke clipboard.");
}

// The rows of a sheet whose second column starts with the prefix: the given columns'
// texts joined by "|".
std::vector<std::string> rows_starting(const std::filesystem::path& workbook, const std::string& sheet_name,
                                       const std::string& prefix, const std::vector<int>& columns) {
  // Opened read-only and closed on return, so the window can rewrite the same file afterwards.
  const xlsx::Workbook book = xlsx::Workbook::open(workbook, xlsx::OpenMode::read_only);
  const xlsx::Worksheet& sheet = book.sheet(sheet_name);
  std::vector<std::string> rows;
  // Rows count from 1, and the last row is included.
  for (int row = 1; row <= sheet.last_row(); ++row) {
    if (!xlsx::text_of(sheet.value(row, 2)).starts_with(prefix)) continue;
    std::string cells;
    // The bar goes in only once there is text before it. Callers list column 2 first, which the
    // prefix test has already shown to be filled, so no bar goes missing.
    for (const int column : columns) cells += (cells.empty() ? "" : "|") + xlsx::text_of(sheet.value(row, column));
    rows.push_back(cells);
  }
  return rows;
}

// Opens the masonry form's workspace, which hands the payload back as "Simpan ke Form" does.
void draw_in_workspace(MasonryWallForm* form, ScriptedDialogResponder& dialogs, const Json& payload) {
  // The payload is copied into the callback, which runs only when the click below opens the
  // dialog. A dialog of another kind makes the reference cast throw. The result is Rejected
  // because the drawing travels by the signal alone.
  dialogs.push(ScriptedAnswer::dialog([payload](QDialog& dialog) {
    emit dynamic_cast<MasonrySketchDialog&>(dialog).applied(payload);
    return int(QDialog::Rejected);
  }));
  form->mwWorkspaceOpenBtn->click();
}

// The whole road through the window: a masonry wall and a ceiling entered, a workbook
// exported, a second wall, the workbook updated, the PDF report and the share text, then
// the first wall revised through "Edit Sketch Tersimpan" and seen revised in the
// Calculation Bank and the next workbook.
TEST_F(OutputsTest, EnterExportReviseAndExportAgain) {
  const long long project = make_project("Rumah Jalan", "architecture");
  auto* window = open_window<ArchitectureMainWindow>(WindowStart::for_routing);
  window->load_project(project);
  const auto folder = ::kalvoro::test::make_temp_dir("architecture_whole_road");
  const auto workbook = folder / "jalan.xlsx";
  const auto failures = [&] {
    const auto critical = dialogs.records_of(DialogKind::Critical);
    return critical.empty() ? std::string() : critical[0].text.toStdString();
  };

  auto* masonry = dynamic_cast<MasonryWallForm*>(window->get_form("masonry_wall"));
  ASSERT_NE(masonry, nullptr);
  // Unlike the fixture's shortcut this goes through the workspace dialog, the way a user draws a
  // wall.
  draw_in_workspace(masonry, dialogs, kWall);
  masonry->btn_add->click();
  window->element_tabs->setCurrentIndex(2);  // "Ceiling"
  auto* ceiling = dynamic_cast<CeilingForm*>(window->get_form("ceiling"));
  ASSERT_NE(ceiling, nullptr);
  // A closed rectangle of 4 by 5, each edge starting where the last one ended.
  ceiling->_apply_sketch_payload(Json::parse(R"({"segments": [
      {"start_x": 0, "start_y": 0, "end_x": 4, "end_y": 0, "length_m": 4.0},
      {"start_x": 4, "start_y": 0, "end_x": 4, "end_y": 5, "length_m": 5.0},
      {"start_x": 4, "start_y": 5, "end_x": 0, "end_y": 5, "length_m": 4.0},
      {"start_x": 0, "start_y": 5, "end_x": 0, "end_y": 0, "length_m": 5.0}]})"));
  ceiling->btn_add->click();
  ASSERT_EQ(get_database().get_items(project).size(), 2u);
  // Asserted, because the steps that follow build on these two stored items.
  ASSERT_EQ(failures(), "");

  dialogs.clear();
  dialogs.push(ScriptedAnswer::path(q(workbook)));
  window->export_excel();
  ASSERT_EQ(failures(), "");
  {
    const xlsx::Workbook book = xlsx::Workbook::open(workbook, xlsx::OpenMode::read_only);
    EXPECT_EQ(xlsx::text_of(book.sheet("SUMMARY").value(1, 1)), "DRAVIK_ARCHITECTURE_WORKBOOK_V1");
  }
  // Column 2 holds the segment's label, 3 the floor and 5 the length; the wall's two segments give
  // two rows.
  EXPECT_EQ(rows_starting(workbook, "MASONRY WALL & WALL FINISH", "MW-", {2, 3, 5}),
            (std::vector<std::string>{"MW-01-1|Lantai 1|4.0", "MW-01-2|Lantai 1|2.5"}));
  EXPECT_EQ(rows_starting(workbook, "CEILING", "CL-", {2}), (std::vector<std::string>{"CL-01"}));

  // A second wall, then the linked workbook updated in place.
  window->element_tabs->setCurrentIndex(0);
  // This payload brings its own mark along, so the wall is stored as MW-02 with one segment.
  draw_in_workspace(masonry, dialogs, Json::parse(R"({"mark": "MW-02", "segment_prefix": "MW-02",
      "segments": [{"start_x": 0, "start_y": 0, "end_x": 3, "end_y": 0, "length_m": 3.0, "height_m": 3.0}]})"));
  masonry->btn_add->click();
  ASSERT_EQ(get_database().get_items(project).size(), 3u);
  dialogs.clear();
  // No answer is queued, as the update writes to the linked workbook without asking for a path.
  window->update_excel();
  ASSERT_EQ(failures(), "");
  EXPECT_EQ(toast_text(window), "Workbook architecture berhasil diupdate");
  // The earlier rows are still there once each, followed by the new wall's one.
  EXPECT_EQ(rows_starting(workbook, "MASONRY WALL & WALL FINISH", "MW-", {2}),
            (std::vector<std::string>{"MW-01-1", "MW-01-2", "MW-02-1"}));

  dialogs.clear();
  dialogs.push(ScriptedAnswer::path(q(folder / "laporan.pdf")));
  window->export_pdf();
  ASSERT_EQ(failures(), "");
  const std::string pdf = ::kalvoro::test::pdftotext(folder / "laporan.pdf");
  for (const char* mark : {"MW-01", "MW-02", "CL-01"}) EXPECT_NE(pdf.find(mark), std::string::npos) << mark;

  dialogs.clear();
  window->export_whatsapp();
  ASSERT_EQ(failures(), "");
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith("*DRAVIK ESTIMATOR*"));
  // One share request opens exactly one link.
  EXPECT_EQ(urls.size(), 1u);

  // "Edit Sketch Tersimpan": MW-01 picked, its sketch revised to one 5 m segment, updated.
  const long long first_id = get_database().get_items(project)[0].id;
  dialogs.clear();
  dialogs.push(ScriptedAnswer::dialog([](QDialog& dialog) {
    auto& picker = dynamic_cast<MasonrySavedItemPickerDialog&>(dialog);
    for (int row = 0; row < picker.table->rowCount(); ++row) {
      // The row is found by its mark, so the test does not depend on how the picker sorts its
      // table.
      if (picker.table->item(row, 0)->text() == "MW-01") picker.table->setCurrentCell(row, 0);
    }
    picker.load_button->click();  // "Muat ke Form"
    return picker.result();
  }));
  masonry->mwSketchEditBtn->click();
  // A cast that fails inside the scripted callback would show up here instead of as a puzzling
  // failure later on.
  ASSERT_TRUE(dialogs.script_errors().empty());
  EXPECT_EQ(toast_text(window), "Sketch tersimpan berhasil dimuat");
  // The changed caption shows that the form is now editing the stored item; the next click updates
  // it and adds nothing.
  ASSERT_EQ(masonry->btn_add->text(), "UPDATE MASONRY WALL KE PROYEK");
  draw_in_workspace(masonry, dialogs, Json::parse(R"({"segments": [
      {"start_x": 0, "start_y": 0, "end_x": 5, "end_y": 0, "length_m": 5.0, "height_m": 3.0}]})"));
  // While the revision waits for its update, another pick is refused and nothing changes.
  dialogs.clear();
  masonry->mwSketchEditBtn->click();
  // One message box and no picker: the form refuses before the table of saved items even opens.
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].title, "Edit Masonry Sketch");
  EXPECT_TRUE(dialogs.records()[0].text.startsWith(
      "Perubahan sketch terbaru sudah masuk ke form, tetapi belum diupdate ke project."));
  // The single revised segment is still in the form, so the refused pick has not overwritten the
  // waiting change.
  EXPECT_EQ(masonry->_sketch_segments.size(), 1u);
  masonry->btn_add->click();
  ASSERT_EQ(failures(), "");
  const std::vector<ItemRecord> items = get_database().get_items(project);
  // Still three items, and the first keeps its id with one segment in place of two, so the
  // revision replaced the stored data and created no copy.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].id, first_id);
  EXPECT_EQ(items[0].data["mwMark"], "MW-01");
  EXPECT_EQ(items[0].data["mwSketchSegments"].size(), 1u);
  EXPECT_EQ(toast_text(window), "Masonry Wall Finish berhasil diupdate");

  window->show_summary();
  ASSERT_NE(window->_calc_bank_dialog, nullptr);
  const QTableWidget* bank = window->_calc_bank_dialog->_tabs.at("masonry_wall").table;
  std::vector<std::string> bank_rows;
  for (int row = 0; row < bank->rowCount(); ++row) {
    // Column 0 is the segment's label and column 2 its area: 5 x 3 = 15.00 for the revised wall
    // and 3 x 3 = 9.00 for the second.
    bank_rows.push_back(bank->item(row, 0)->text().toStdString() + "|" + bank->item(row, 2)->text().toStdString());
  }
  EXPECT_EQ(bank_rows, (std::vector<std::string>{"MW-01-1|15.00", "MW-02-1|9.00"}));

  // The next export, over the link: "Update Linked" rewrites it with the revision.
  dialogs.clear();
  // Choosing the linked workbook needs only this click; a file prompt would follow only for a new
  // export.
  dialogs.push(ScriptedAnswer::click("Update Linked"));
  window->export_excel();
  ASSERT_EQ(failures(), "");
  // The row for MW-01-2 is gone, so the export rewrites the rows and leaves nothing behind from
  // the longer version.
  EXPECT_EQ(rows_starting(workbook, "MASONRY WALL & WALL FINISH", "MW-", {2, 3, 5}),
            (std::vector<std::string>{"MW-01-1|Lantai 1|5.0", "MW-02-1|Lantai 1|3.0"}));
}

TEST_F(OutputsTest, FailuresOfPdfAndShareAreReportedAsFailures) {
  auto* window = window_with_a_stored_wall("Rumah Gagal");
  ASSERT_NE(window, nullptr);
  // The toast left by storing the wall. If it is unchanged after the failed export, no success
  // message was shown.
  const QString toast_before = toast_text(window);

  // A PDF path under a regular file cannot be written.
  const auto folder = ::kalvoro::test::make_temp_dir("architecture_output_failures");
  { std::ofstream(folder / "berkas") << "bukan folder"; }
  dialogs.clear();
  dialogs.push(ScriptedAnswer::path(q(folder / "berkas" / "laporan.pdf")));
  window->export_pdf();
  const auto pdf_failures = dialogs.records_of(DialogKind::Critical);
  ASSERT_EQ(pdf_failures.size(), 1u);
  EXPECT_EQ(pdf_failures[0].title, "Export PDF Gagal");
  EXPECT_TRUE(pdf_failures[0].text.startsWith("Gagal export PDF architecture:\n")) << pdf_failures[0].text.toStdString();
  // Longer than the fixed heading, which means a cause follows it. The wording of that cause is
  // left open.
  EXPECT_GT(pdf_failures[0].text.size(), QString("Gagal export PDF architecture:\n").size());
  EXPECT_EQ(toast_text(window), toast_before);

  // No share link opens: a failure, with the text left on the clipboard.
  links_open = false;
  // Emptied first, so the text found afterwards can only come from this share attempt.
  QApplication::clipboard()->clear();
  dialogs.clear();
  window->export_whatsapp();
  const auto share_failures = dialogs.records_of(DialogKind::Critical);
  ASSERT_EQ(share_failures.size(), 1u);
  EXPECT_EQ(share_failures[0].title, "Export WhatsApp Gagal");
  EXPECT_EQ(share_failures[0].text,
            "Gagal menyiapkan pesan WhatsApp architecture:\nWhatsApp tidak bisa dibuka otomatis dari sistem ini.\n\n"
            "Ringkasan architecture sudah disalin ke clipboard dan bisa Anda paste manual.");
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith("*DRAVIK ESTIMATOR*"));
  // The status bar must not claim success just because the copy to the clipboard worked.
  EXPECT_NE(window->statusBar()->currentMessage(),
            "Ringkasan WhatsApp architecture siap dibagikan. Teks juga sudah disalin ke clipboard.");
}

TEST_F(OutputsTest, FloorFinishTabWritesItsOwnWorkbookAndKeepsTheLink) {
  const long long project = make_project("Rumah Arsitek", "architecture");
  auto* window = open_window<ArchitectureMainWindow>(WindowStart::for_routing);
  window->load_project(project);
  window->element_tabs->setCurrentIndex(1);  // "Floor Finish"
  auto* launcher = dynamic_cast<SmartRoomFloorPlannerLauncherForm*>(window->get_form("smart_room_floor_planner"));
  ASSERT_NE(launcher, nullptr);
  // A planner outside the window prepares the plan; the unique_ptr owns it because no parent does.
  std::unique_ptr<SmartRoomFloorPlannerForm> planner(SmartRoomFloorPlannerForm::create());
  planner->restore_draft_data(::kalvoro::test::two_room_plan());
  // The rooms are detected before the draft is taken, so the draft handed to the launcher already
  // contains them.
  planner->_detect_rooms();
  launcher->restore_draft_data(planner->export_draft_data());
  const auto folder = ::kalvoro::test::make_temp_dir("architecture_floor_outputs");
  dialogs.push(ScriptedAnswer::path(q(folder / "ruang.xlsx")));
  // The same command as on the other tabs, but the active tab decides which workbook is written.
  window->export_excel();
  EXPECT_TRUE(dialogs.records_of(DialogKind::Critical).empty());
  EXPECT_TRUE(std::filesystem::exists(folder / "ruang.xlsx"));
  EXPECT_EQ(toast_text(window), "Workbook Deziv Adev Ozazi Rirevud berhasil dibuat");
  // The project had no link before, and this export must not create one.
  EXPECT_FALSE(window->_get_excel_link_info().linked());
}

TEST_F(OutputsTest, MissingLinkAndChangeLinked) {
  auto* window = window_with_a_stored_wall("Rumah Arsitek");
  ASSERT_NE(window, nullptr);
  const auto folder = ::kalvoro::test::make_temp_dir("architecture_relink");
  dialogs.push(ScriptedAnswer::path(q(folder / "pertama.xlsx")));
  window->export_excel();
  ASSERT_TRUE(std::filesystem::exists(folder / "pertama.xlsx"));
  // Copying the export gives a second workbook that is just as valid, so the only difference the
  // command can notice is the file itself.
  std::filesystem::copy_file(folder / "pertama.xlsx", folder / "kedua.xlsx");

  // Change Linked: the same file asks nothing, another one asks; the file's time is stored.
  dialogs.clear();
  dialogs.push(ScriptedAnswer::path(q(folder / "pertama.xlsx")));
  window->change_linked_excel_file();
  // One record, the file prompt: picking the workbook that is already linked skips the question.
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].title, "Change Linked Architecture Excel File");
  EXPECT_EQ(toast_text(window), "Linked workbook architecture diperbarui");
  dialogs.clear();
  dialogs.push(ScriptedAnswer::path(q(folder / "kedua.xlsx")));
  // The confirmation comes after the file prompt and needs its own answer, making two records in
  // all.
  dialogs.push(ScriptedAnswer::press(QMessageBox::Yes));
  window->change_linked_excel_file();
  ASSERT_EQ(dialogs.records().size(), 2u);
  EXPECT_TRUE(dialogs.records()[1].text.startsWith("Ganti linked workbook architecture project ini?\n\nWorkbook baru:\n"));
  const ExcelLinkInfo link = window->_get_excel_link_info();
  EXPECT_EQ(QFileInfo(link.path).fileName(), "kedua.xlsx");
  // The link's export time is the file's own modification time, formatted to the second, and not
  // the moment of relinking.
  EXPECT_EQ(to_qstring(link.last_export.value_or("")),
            QFileInfo(q(folder / "kedua.xlsx")).lastModified().toString("yyyy-MM-dd HH:mm:ss"));

  // A missing linked file asks Yes/No and makes no backup.
  std::filesystem::remove(folder / "kedua.xlsx");
  // The file was deleted behind the window's back, so its project data is read again before the
  // export looks at the link.
  window->_refresh_current_project_metadata();
  dialogs.clear();
  // First the warning about the missing workbook is confirmed, then the path for a new one is
  // given.
  dialogs.push(ScriptedAnswer::press(QMessageBox::Yes));
  dialogs.push(ScriptedAnswer::path(q(folder / "ketiga.xlsx")));
  window->export_excel();
  ASSERT_FALSE(dialogs.records().empty());
  EXPECT_EQ(dialogs.records()[0].kind, DialogKind::Warning);
  EXPECT_TRUE(dialogs.records()[0].text.startsWith("Workbook linked project tidak ditemukan:\n"));
  EXPECT_TRUE(std::filesystem::exists(folder / "ketiga.xlsx"));
  // There was no old file left to save. The first export had no link either, so the folder must
  // not exist at all.
  EXPECT_FALSE(std::filesystem::exists(folder / "excel_backups"));
}

}  // namespace
}  // namespace kalvoro::ui
