// The architecture window: its shell and workbook sidebar, the commit cases of its item
// road, the load warnings, and the road of a masonry wall and a ceiling from their forms
// to the store, the Calculation Bank and the saved-sketch edit.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>

#include <functional>
#include <memory>

#include "core/architecture/calculation_road.h"
#include "core/common/text.h"
#include "support/architecture_results.h"
#include "support/room_plan_documents.h"
#include "support/store_rows.h"
#include "support/test_env.h"
#include "ui/architecture/architecture_calculation_bank_dialog.h"
#include "ui/architecture/architecture_main_window.h"
#include "ui/architecture/architecture_window_test_support.h"
#include "ui/architecture/ceiling_form.h"
#include "ui/architecture/masonry_wall_form.h"
#include "ui/architecture/room_plan_form.h"
#include "ui/architecture/room_plan_launcher_form.h"
#include "ui/architecture/saved_item_picker_dialogs.h"
#include "ui/kit/qt_printers.h"
#include "ui/shell/family_template_manager.h"
#include "ui/shell/main_window_test_support.h"
#include "ui/shell/success_toast.h"

namespace kalvoro::ui {
namespace {

using test::kWall;
using test::toast_text;
using test::WorkspaceTest;

// Drives the architecture window the way a user would, through forms, buttons and tabs, then
// checks the store, the window's own items and the messages it showed. A click on a form's add
// button goes through the window into the store, and on success ends in a toast, refilled results
// and a form out of edit mode. Case tables run top to bottom against one window and one project,
// so a case starts from what the previous one left, and reordering them changes the expected
// values. Scripted dialog answers are queued before the click that opens the dialog, because that
// click waits for the answer.
Json rectangle(double length, double width) {
  return Json{{"segments", Json::array({Json{{"direction", "right"}, {"length_m", length}},
                                        Json{{"direction", "up"}, {"length_m", width}},
                                        Json{{"direction", "left"}, {"length_m", length}},
                                        Json{{"direction", "down"}, {"length_m", width}}})}};
}

TEST_F(WorkspaceTest, ShellAndWorkbookSidebarStates) {
  auto* window = open_window<ArchitectureMainWindow>(WindowStart::for_routing);
  EXPECT_EQ(window->windowTitle(), "Kalvoro - Architecture Workspace");
  ASSERT_EQ(window->element_tabs->count(), 3);
  EXPECT_EQ(window->element_tabs->tabText(0), "Masonry Wall Finish");
  EXPECT_EQ(window->element_tabs->tabText(1), "Floor Finish");
  EXPECT_EQ(window->element_tabs->tabText(2), "Ceiling");
  for (QAction* action : {window->rules_action, window->bex_setting_action}) {
    ASSERT_NE(action, nullptr);
    EXPECT_FALSE(action->isEnabled());
    EXPECT_EQ(action->toolTip(), ArchitectureMainWindow::STRUCTURE_ONLY_TOOLTIP);
  }
  EXPECT_EQ(window->excel_link_display->title(), "Architecture Workbook");
  EXPECT_EQ(window->change_excel_link_btn->text(), "Ganti Link Workbook");
  EXPECT_EQ(window->excel_link_name_label->height(), 18);

  // The sidebar tells a link whose file exists from one whose file is gone, so one path is really
  // created on disk and the other is only named. An empty file is enough for the linked state.
  const auto folder = ::kalvoro::test::make_temp_dir("architecture_links");
  const QString present = QString::fromStdString((folder / "Rumah.xlsx").string());
  QFile file(present);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  const QString missing = QString::fromStdString((folder / "Hilang.xlsx").string());

  // An empty location_prefix skips the check of the path label, as in the two linked cases, where
  // the text depends on the temporary folder. A filled one is compared with the whole label text.
  struct Case {
    const char* name;
    std::function<void()> arrange;
    QString status;
    QString colour;
    QString file;
    QString location_prefix;
    bool open_enabled;
    bool change_enabled;
  };
  long long project = 0;
  // The order carries the state: a link can only be stored once the second case has made and
  // loaded a project, and the last case replaces the working link with the missing one. The
  // lambdas run in the loop below, not while the table is built.
  const std::vector<Case> cases{
      {"no project", [] {}, "-", "#9a6f12", "-", "Belum ada project architecture aktif.", false, false},
      {"not linked",
       [&] {
         project = make_project("Rumah Arsitek", "architecture");
         window->load_project(project);
       },
       "Belum linked", "#9a6f12", "-", "Gunakan Export Excel atau Ganti Link Workbook.", false, true},
      {"linked", [&] { window->_store_excel_link(present, QString("2026-01-05 10:11:12")); }, "Linked aktif",
       "#1f5f3d", "Rumah.xlsx", "", true, true},
      {"linked, missing", [&] { window->_store_excel_link(missing, std::nullopt); }, "Linked tidak ditemukan",
       "#a25018", "Hilang.xlsx", "", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    ::kalvoro::test::settle();
    EXPECT_EQ(window->excel_link_status_label->text(), c.status);
    EXPECT_TRUE(window->excel_link_status_label->styleSheet().contains(c.colour));
    EXPECT_EQ(window->_architecture_excel_link_full_name, c.file);
    if (!c.location_prefix.isEmpty()) {
      EXPECT_EQ(window->excel_link_path_label->text(), c.location_prefix);
    }
    EXPECT_EQ(window->open_excel_btn->isEnabled(), c.open_enabled);
    EXPECT_EQ(window->change_excel_link_btn->isEnabled(), c.change_enabled);
    EXPECT_FALSE(window->update_excel_btn->isEnabled());  // no results yet
    EXPECT_FALSE(window->export_excel_btn->isEnabled());
    EXPECT_FALSE(window->export_pdf_btn->isEnabled());
    EXPECT_EQ(window->export_pdf_btn->toolTip(), "Belum ada output architecture untuk diexport ke PDF.");
  }
  // Reads the state the last case left, a link to a missing file, so these checks have to stay
  // behind the loop.
  EXPECT_TRUE(window->open_excel_btn->toolTip().endsWith("Catatan: file linked saat ini tidak ditemukan."));
  EXPECT_TRUE(window->update_excel_btn->toolTip().endsWith("Catatan: file linked saat ini tidak ditemukan."));
  // The stored last export stays one line, date and time together.
  EXPECT_TRUE(QRegularExpression(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$)")
                  .match(window->excel_link_last_export_label->text())
                  .hasMatch())
      << window->excel_link_last_export_label->text().toStdString();

  // A long file name: one elided 18 px line, the whole name as its tooltip, re-elided on resize.
  const QString long_name = QString("Rekap_Volume_Pekerjaan_Arsitektur_Rumah_Tinggal_Dua_Lantai_Revisi_Ketiga_Final.xlsx");
  // This file does not exist either; the name label is filled from the path alone.
  window->_store_excel_link(QString::fromStdString((folder / long_name.toStdString()).string()), std::nullopt);
  // The label gets its real width only from a laid-out window, so size, show and settle come
  // before the text is measured.
  window->resize(1400, 900);
  window->show();
  ::kalvoro::test::settle();
  QLabel* label = window->excel_link_name_label;
  // Four checks together pin the elision: the text was changed, it ends in the single ellipsis
  // character U+2026, it fits the label's width in the label's own font, and the tooltip still
  // gives the whole name.
  EXPECT_NE(label->text(), long_name);
  EXPECT_TRUE(label->text().endsWith(QChar(0x2026)));
  EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
  EXPECT_EQ(label->toolTip(), long_name);
  EXPECT_FALSE(label->wordWrap());
  EXPECT_EQ(label->height(), 18);
  if (const QString shots = qEnvironmentVariable("KALVORO_SCREENSHOT_DIR"); !shots.isEmpty()) {
    window->grab().save(shots + "/architecture_window_sidebar.png");
  }
}

// Follows one wall through its commits and checks that an edit keeps its row. The mark of the
// first item goes MW-01, MW-01, MW-09, MW-09, MW-09, while the item count stays at 1 until the
// last case adds MW-10.
TEST_F(WorkspaceTest, CommitCases) {
  const long long project = make_project("Rumah Arsitek", "architecture");
  auto* window = open_window<ArchitectureMainWindow>(WindowStart::for_routing);
  window->load_project(project);
  auto* form = dynamic_cast<MasonryWallForm*>(window->get_form("masonry_wall"));
  ASSERT_NE(form, nullptr);
  // Reads the database again at each call, so the checks see what was stored and not a copy held
  // by the window.
  const auto stored = [&] { return get_database().get_items(project); };

  form->_apply_sketch_payload(kWall);
  form->btn_add->click();
  ASSERT_EQ(stored().size(), 1u);
  const long long id = stored()[0].id;
  EXPECT_EQ(stored()[0].element_type, "masonry_wall");
  EXPECT_EQ(toast_text(window), "Masonry Wall Finish berhasil ditambahkan");
  EXPECT_EQ(window->architecture_items().size(), 1u);
  EXPECT_EQ(window->statusBar()->currentMessage(), "Project: Rumah Arsitek | Items: 1");

  struct Case {
    const char* name;
    std::function<void()> arrange;
    size_t items;
    QString toast;
    QString mark_of_first;
  };
  // What decides between update and insert is first the edited id, then the business key. Only the
  // last case has neither a live id nor a known mark, and so it alone adds an item.
  const std::vector<Case> cases{
      {"edit, unchanged", [&] { form->load_saved_item_for_edit(id, form->get_data()); }, 1,
       "Masonry Wall Finish tidak berubah, sistem tidak input ulang", "MW-01"},
      {"edit, new mark",
       [&] {
         // Loading puts the form in edit mode with the item's own data; changing the mark
         // afterwards keeps the id, so the commit renames the stored item and does not add a
         // second one.
         form->load_saved_item_for_edit(id, form->get_data());
         form->mwMark->setText("MW-09");
       },
       1, "Masonry Wall Finish berhasil diupdate", "MW-09"},
      {"edit of a removed item: the business key",
       [&] {
         // No item has the id + 100, so the commit has to find its target by the mark MW-09 still
         // in the data. The waste is changed to 7.0 because an unchanged payload would end in the
         // message that nothing was entered again.
         form->load_saved_item_for_edit(id + 100, form->get_data());
         form->mwWaste->setValue(7.0);
       },
       1, "Masonry Wall Finish berhasil diupdate", "MW-09"},
      {"masonry sent while the Ceiling tab is current",
       [&] {
         // Index 2 is the Ceiling tab. The type has to come from the form that sent the data, not
         // from the current tab, or this wall would be stored as a ceiling.
         window->element_tabs->setCurrentIndex(2);
         form->mwMark->setText("MW-10");
       },
       2, "Masonry Wall Finish berhasil ditambahkan", "MW-09"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    form->btn_add->click();
    ASSERT_EQ(stored().size(), c.items);
    // The first row keeps its id in each case: an update that deleted and inserted again would
    // give a new one.
    EXPECT_EQ(stored()[0].id, id);
    EXPECT_EQ(stored()[0].data["mwMark"], to_utf8(c.mark_of_first));
    EXPECT_EQ(toast_text(window), c.toast);
    EXPECT_FALSE(form->editing());  // every commit leaves edit mode
    for (const ItemRecord& item : stored()) EXPECT_EQ(item.element_type, "masonry_wall");
  }
  // The 7.0 came from the edit that fell back to the business key; it shows that the later MW-10
  // commit did not touch the first item.
  EXPECT_DOUBLE_EQ(stored()[0].data["mwWaste"].get<double>(), 7.0);
  // Sends the first item back exactly as stored. The status line has its own wording for this
  // case, apart from the toast checked in the table.
  form->load_saved_item_for_edit(id, stored()[0].data);
  form->btn_add->click();
  EXPECT_EQ(window->statusBar()->currentMessage(), "Tidak ada perubahan pada Masonry Wall Finish. Input tidak diulang.");
  EXPECT_FALSE(form->editing());

  // Without a project nothing is stored.
  auto* other = open_window<ArchitectureMainWindow>(WindowStart::for_routing);
  // Calls the window's entry point directly, with valid form data, so the missing project is the
  // only reason left for a refusal.
  other->on_item_added(form->get_data());
  EXPECT_EQ(dialogs.records().back().text, "Tidak ada proyek aktif!");
}

// A commit writes the item and its family template in one transaction. The test breaks it at two
// points, once between the writes and once at the very end, and expects the store, the window and
// the form each to keep the state that allows another try.
TEST_F(WorkspaceTest, AFailedCommitLeavesTheStoreAsItWasAndTheWindowShowsIt) {
  const long long project = make_project("Rumah Arsitek", "architecture");
  auto* window = open_window<ArchitectureMainWindow>(WindowStart::for_routing);
  window->load_project(project);
  auto* form = dynamic_cast<MasonryWallForm*>(window->get_form("masonry_wall"));
  ASSERT_NE(form, nullptr);
  Database& db = get_database();
  form->_apply_sketch_payload(kWall);
  form->btn_add->click();
  ASSERT_EQ(db.get_items(project).size(), 1u);
  const long long id = db.get_items(project)[0].id;
  // Runs on the store's own connection, so the table and triggers are in force for the very
  // transaction the window opens.
  const auto exec = [&](const std::string& sql) { db._connection().exec(sql); };
  // A deferred foreign key is checked at COMMIT and not at the INSERT. A row that names no project
  // therefore passes as a statement and makes only the final commit fail.
  exec("CREATE TABLE commit_check (project_id INTEGER REFERENCES projects(id) DEFERRABLE INITIALLY DEFERRED)");
  // The failures go with the test, however it ends: the next test gets a store that works.
  const std::shared_ptr<void> mend(nullptr, [&](void*) {
    // A shared_ptr runs its deleter even when it holds a null pointer, which makes this a scope
    // guard. The trigger is dropped with IF EXISTS because a case that ran to its end has already
    // dropped it, while a failed ASSERT returns early and leaves it in place.
    exec("DROP TRIGGER IF EXISTS break_commit");
    exec("DROP TABLE commit_check");
  });

  struct Case {
    const char* name;
    const char* failure;  // the trigger that makes the commit fail
    const char* mark;     // the revision's: a business key that matches no stored item
  };
  // RAISE(ABORT) undoes just the statement that hit the trigger and leaves the transaction open,
  // so the item written before it stays unless the commit is rolled back. In the second case
  // 999999 is a project id that does not exist.
  const std::vector<Case> cases{
      // The item is written, then the family template write is refused.
      {"a write after the item's fails",
       "CREATE TRIGGER break_commit BEFORE UPDATE ON app_settings WHEN NEW.key = 'family_templates_v1' "
       "BEGIN SELECT RAISE(ABORT, 'disk penuh'); END",
       "MW-08"},
      // Every write goes through; the row it leaves dangling fails the final commit.
      {"the final commit fails",
       "CREATE TRIGGER break_commit AFTER UPDATE ON items BEGIN INSERT INTO commit_check VALUES (999999); END",
       "MW-09"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken anew for each case, since the previous case ends with a successful update: the second
    // one starts from MW-08, not from the mark of the first add.
    const Json stored_mark = db.get_items(project)[0].data["mwMark"];
    form->load_saved_item_for_edit(id, db.get_items(project)[0].data);
    form->mwMark->setText(c.mark);
    // The trigger goes in after the item is loaded and before the snapshot, so the snapshot and
    // the later comparison differ by nothing but the commit itself.
    exec(c.failure);
    const std::string before = ::kalvoro::test::store_rows(db);
    // Records pile up over the whole test, so the check is for one more than before and not for a
    // fixed number.
    const std::size_t failures = dialogs.records_of(DialogKind::Critical).size();
    // The add before the loop, or the retry of the previous case, has left a success toast
    // showing; it is hidden here so that the check after the click speaks of this commit alone.
    window->success_toast_widget()->hide();
    form->btn_add->click();
    ASSERT_EQ(dialogs.records_of(DialogKind::Critical).size(), failures + 1);
    EXPECT_EQ(dialogs.records_of(DialogKind::Critical).back().title, "Error");
    EXPECT_TRUE(dialogs.records_of(DialogKind::Critical).back().text.startsWith("Failed to save item: "));
    EXPECT_EQ(::kalvoro::test::store_rows(db), before);
    // The window shows what the store holds, not the revision that was undone, and tells
    // of no success; the form still edits the item with the revision in it.
    ASSERT_EQ(window->architecture_items().size(), 1u);
    EXPECT_EQ(window->architecture_items()[0].data()["mwMark"], stored_mark);
    EXPECT_TRUE(window->success_toast->isHidden()) << toast_text(window).toStdString();
    EXPECT_TRUE(form->editing());
    EXPECT_EQ(form->mwMark->text(), c.mark);
    // Sent again once the store works, it updates that item.
    exec("DROP TRIGGER break_commit");
    // Nothing is loaded or typed again before this click: the form has to have kept both the id
    // and the revised mark through the failure. An item count still at 1 shows that it updated and
    // did not add.
    form->btn_add->click();
    ASSERT_EQ(db.get_items(project).size(), 1u);
    EXPECT_EQ(db.get_items(project)[0].data["mwMark"], c.mark);
    EXPECT_EQ(toast_text(window), "Masonry Wall Finish berhasil diupdate");
    EXPECT_FALSE(form->editing());
  }
}

// The template of a family holds the values of its last commit. Each case checks it in three
// places: the stored templates, the last used family of the type, and the form, which is refilled
// from the template.
TEST_F(WorkspaceTest, ACommitSavesItsFamilysTemplateAndPutsItBackIntoTheForm) {
  // Templates belong to the installation: those of earlier tests are cleared.
  Database& db = get_database();
  db.set_setting(FAMILY_TEMPLATES_KEY, Json::object());
  db.set_setting(LAST_USED_FAMILY_KEY, Json::object());
  const long long project = make_project("Rumah Arsitek", "architecture");
  auto* window = open_window<ArchitectureMainWindow>(WindowStart::for_routing);
  window->load_project(project);
  auto* form = dynamic_cast<MasonryWallForm*>(window->get_form("masonry_wall"));
  ASSERT_NE(form, nullptr);
  // Returns a fresh copy from the store, so an edit case loads the item as the previous commit
  // left it.
  const auto first = [&] { return db.get_items(project)[0]; };
  form->_apply_sketch_payload(kWall);

  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* family;  // the committed one: its template, the type's last used, the form's mark
    double waste;        // in that template
    std::vector<std::string> families;  // the masonry templates, in stored order
  };
  // The waste values differ from case to case (5.0, 7.0, 4.0, 9.0), so a template left over from
  // an earlier commit cannot pass for the right one.
  const std::vector<Case> cases{
      {"added", [&] { form->mwMark->setText("MW-01"); }, "MW-01", 5.0, {"MW-01"}},
      {"edited",
       [&] {
         form->load_saved_item_for_edit(first().id, first().data);
         form->mwWaste->setValue(7.0);
       },
       "MW-01", 7.0, {"MW-01"}},
      {"a second family",
       [&] {
         form->mwMark->setText("MW-02");
         form->mwWaste->setValue(4.0);
       },
       "MW-02", 4.0, {"MW-01", "MW-02"}},
      // The family's later item leaves its template to the reload; the commit's own wins.
      {"an earlier item moved into that family",
       [&] {
         // The first item joins a family whose other item, stored after it, has waste 4.0.
         // Rebuilding the template from the items in order would end at 4.0; the expected 9.0 is
         // the value just committed. MW-01 keeps its template although no item uses it any more.
         form->load_saved_item_for_edit(first().id, first().data);
         // MW-02-3 belongs to the family MW-02: the trailing number is left out of the template's
         // key, and the form shows MW-02 after the commit.
         form->mwMark->setText("MW-02-3");
         form->mwWaste->setValue(9.0);
       },
       "MW-02", 9.0, {"MW-01", "MW-02"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    form->btn_add->click();
    const Json all = get_all_family_templates(&db);
    std::vector<std::string> families;
    for (const auto& [family, value] : all["masonry_wall"].items()) families.push_back(family);
    EXPECT_EQ(families, c.families);
    EXPECT_DOUBLE_EQ(get_family_template(&db, "masonry_wall", c.family).value("mwWaste", 0.0), c.waste);
    EXPECT_EQ(get_last_used_family(&db, "masonry_wall"), c.family);
    EXPECT_EQ(form->mwMark->text(), c.family);
    EXPECT_DOUBLE_EQ(form->mwWaste->value(), c.waste);
  }
}

// A load returns its warnings each time but opens the dialog only the first time; a repeat goes to
// the status line. A load without warnings in between makes the next one count as new.
TEST_F(WorkspaceTest, LoadWarningsOnceThenOnTheStatusLine) {
  const long long project = make_project("Rumah Arsitek", "architecture");
  auto* window = open_window<ArchitectureMainWindow>(WindowStart::for_routing);
  window->load_project(project);
  // Two element types the window does not know, so each load gives one warning per item, 2 in all.
  // They are written straight to the store, since no form could send them.
  const auto add_unreadable = [&] {
    get_database().add_item(project, "mystery", Json::object());
    get_database().add_item(project, "puzzle", Json::object());
  };
  const auto warnings = [&] { return dialogs.records_of(DialogKind::Warning).size(); };
  add_unreadable();
  EXPECT_EQ(window->load_items().size(), 2);
  EXPECT_EQ(warnings(), 1u);
  EXPECT_EQ(dialogs.records().back().title, "Peringatan Project");
  // The same two warnings come back to the caller, while the dialog count stays at 1.
  EXPECT_EQ(window->load_items().size(), 2);
  EXPECT_EQ(warnings(), 1u);
  EXPECT_EQ(window->statusBar()->currentMessage(), "Peringatan: 2 item architecture gagal dimuat.");

  get_database().delete_all_items(project);
  // This load is the step that matters: without it the second pair would be taken for a repeat and
  // the dialog count would stay at 1.
  EXPECT_TRUE(window->load_items().isEmpty());
  add_unreadable();
  window->load_items();
  EXPECT_EQ(warnings(), 2u);  // a clean load in between: warned in full again
}

TEST_F(WorkspaceTest, MasonryAndCeilingFromTheFormsToTheCalculationBank) {
  const long long project = make_project("Rumah Arsitek", "architecture");
  auto* window = open_window<ArchitectureMainWindow>(WindowStart::for_routing);
  window->load_project(project);
  // The bank is opened while the project is still empty, so the later counts can only come from
  // the window refilling an open dialog. The doubled ampersand in its tab title is Qt's way of
  // writing a plain one, since a single one marks a shortcut key.
  window->show_summary();
  ArchitectureCalculationBankDialog* bank = window->_calc_bank_dialog;
  ASSERT_NE(bank, nullptr);
  EXPECT_EQ(bank->tabs->tabText(0), "Masonry Wall && Wall Finish (0)");

  auto* masonry = dynamic_cast<MasonryWallForm*>(window->get_form("masonry_wall"));
  ASSERT_NE(masonry, nullptr);
  masonry->_apply_sketch_payload(kWall);
  masonry->btn_add->click();
  std::vector<ItemRecord> items = get_database().get_items(project);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].element_type, "masonry_wall");
  EXPECT_EQ(bank->tabs->tabText(0), "Masonry Wall && Wall Finish (2)");  // refilled while open
  const ArchitectureCalculationBankDialog::Tab& masonry_tab = bank->_tabs.at("masonry_wall");
  EXPECT_EQ(masonry_tab.table->item(0, 1)->text(), "Lantai 1");
  EXPECT_FALSE(masonry_tab.card.first_line->text().isEmpty());
  EXPECT_TRUE(window->export_excel_btn->isEnabled());
  EXPECT_TRUE(window->export_pdf_btn->isEnabled());

  window->element_tabs->setCurrentIndex(2);
  auto* ceiling = dynamic_cast<CeilingForm*>(window->get_form("ceiling"));
  ASSERT_NE(ceiling, nullptr);
  // A rectangle of 4.0 by 5.0 gives 20.00 m² in the bank; with the waste included it would read
  // 21.00.
  ceiling->_apply_sketch_payload(rectangle(4.0, 5.0));
  ceiling->btn_add->click();
  items = get_database().get_items(project);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1].element_type, "ceiling");
  EXPECT_EQ(toast_text(window), "Ceiling berhasil ditambahkan");
  const ArchitectureCalculationBankDialog::Tab& ceiling_tab = bank->_tabs.at("ceiling");
  EXPECT_EQ(bank->tabs->tabText(ceiling_tab.index), "Ceiling (1)");
  EXPECT_EQ(ceiling_tab.table->item(0, 0)->text(), "CL-01");
  EXPECT_EQ(ceiling_tab.table->item(0, 2)->text(), "20.00");  // the 5 % waste goes into the boards

  // The saved ceiling back in its form through the picker, revised and updated in place.
  dialogs.push(ScriptedAnswer::dialog([](QDialog& dialog) {
    // The cast to a reference throws if another dialog opens, so the script cannot answer the
    // wrong one. The "4 edge" text matches the four segments of the rectangle.
    auto& picker = dynamic_cast<CeilingSavedItemPickerDialog&>(dialog);
    EXPECT_EQ(picker.table->item(0, 2)->text(), "4 edge");
    picker.load_button->click();
    return picker.result();
  }));
  ceiling->ceilSketchEditBtn->click();
  ASSERT_TRUE(ceiling->editing());
  EXPECT_EQ(*ceiling->_editing_item_id, items[1].id);
  EXPECT_EQ(window->statusBar()->currentMessage(), "Item Ceiling dimuat ke form untuk direvisi.");
  // Changes the area from 20 to 25 m² without committing it, which makes the form hold a pending
  // revision for the next click.
  ceiling->_apply_sketch_payload(rectangle(5.0, 5.0));
  ceiling->ceilSketchEditBtn->click();  // a pending revision is never overwritten
  EXPECT_EQ(dialogs.records().back().title, "Edit Ceiling Sketch");
  EXPECT_TRUE(dialogs.records().back().text.startsWith("Perubahan sketch terbaru sudah masuk ke form"));
  // The sketch section's own commit button takes the same road as the add button: the item is
  // updated in place, the open bank is refilled and edit mode ends.
  ceiling->ceilSketchCommitBtn->click();
  items = get_database().get_items(project);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1].data["ceilSketchNetAreaM2"], 25.0);
  EXPECT_EQ(ceiling_tab.table->item(0, 2)->text(), "25.00");
  EXPECT_EQ(toast_text(window), "Ceiling berhasil diupdate");
  EXPECT_FALSE(ceiling->editing());
  if (const QString shots = qEnvironmentVariable("KALVORO_SCREENSHOT_DIR"); !shots.isEmpty()) {
    window->showNormal();
    window->resize(1400, 900);
    ::kalvoro::test::settle();
    window->grab().save(shots + "/architecture_window_ceiling.png");
  }
}

TEST_F(WorkspaceTest, HapusAndRecalculateCountTheWindowsResults) {
  const long long project = make_project("Rumah Arsitek", "architecture");
  auto* window = open_window<ArchitectureMainWindow>(WindowStart::for_routing);
  window->load_project(project);
  auto* form = dynamic_cast<MasonryWallForm*>(window->get_form("masonry_wall"));
  ASSERT_NE(form, nullptr);
  form->_apply_sketch_payload(kWall);
  form->btn_add->click();
  // Counts items with results, so one wall is 1 here, although the bank lists two rows for such a
  // wall.
  ASSERT_EQ(window->item_result_count(), 1u);
  window->recalculate_all_existing_items();
  EXPECT_EQ(window->statusBar()->currentMessage(), "Project: Rumah Arsitek | Items: 1");

  // Hapus asks for the stored items and empties the store and the results.
  dialogs.push(ScriptedAnswer::press(QMessageBox::Yes));
  // The question names the number of items, and the queued Yes lets it go on. Export is off
  // afterwards because no result is left to write.
  window->clear_all_items();
  EXPECT_EQ(dialogs.records().back().text, "Hapus semua 1 items?");
  EXPECT_TRUE(get_database().get_items(project).empty());
  EXPECT_EQ(window->item_result_count(), 0u);
  EXPECT_FALSE(window->export_excel_btn->isEnabled());
}

TEST_F(WorkspaceTest, ExportExcelFollowsTheCurrentTabsOwnWorkbook) {
  const long long project = make_project("Rumah Arsitek", "architecture");
  auto* window = open_window<ArchitectureMainWindow>(WindowStart::for_routing);
  window->load_project(project);
  window->element_tabs->setCurrentIndex(1);  // "Floor Finish"
  auto* launcher = dynamic_cast<SmartRoomFloorPlannerLauncherForm*>(window->get_form("smart_room_floor_planner"));
  ASSERT_NE(launcher, nullptr);
  EXPECT_FALSE(window->export_excel_btn->isEnabled());
  // This planner stands alone, outside the window, and serves only to make a draft with detected
  // rooms. The plan has to be restored before the detection, and the draft exported after it, for
  // the launcher to receive the rooms.
  std::unique_ptr<SmartRoomFloorPlannerForm> planner(SmartRoomFloorPlannerForm::create());
  planner->restore_draft_data(::kalvoro::test::two_room_plan());
  planner->_detect_rooms();
  launcher->restore_draft_data(planner->export_draft_data());
  ASSERT_TRUE(launcher->supports_custom_excel_export());

  // Without items: the tab with detected rooms exports, the others do not, at each change.
  window->element_tabs->setCurrentIndex(0);
  EXPECT_FALSE(window->export_excel_btn->isEnabled());
  // The project still has no items, so the launcher's rooms alone turn on the exports. They do not
  // turn on the workbook update, which stays off.
  window->element_tabs->setCurrentIndex(1);
  EXPECT_TRUE(window->export_excel_btn->isEnabled());
  EXPECT_TRUE(window->export_pdf_btn->isEnabled());
  EXPECT_TRUE(window->export_whatsapp_btn->isEnabled());
  EXPECT_FALSE(window->update_excel_btn->isEnabled());
}

// The window reuses the last load's results where a commit left them valid; what it shows
// is always what computing the whole project afresh gives.
TEST_F(WorkspaceTest, ACommitShowsWhatAFreshCalculationOfTheProjectGives) {
  const long long project = make_project("Rumah Arsitek", "architecture");
  Database& db = get_database();
  const auto wall = [](const std::string& mark, double length) {
    return Json{{"mwMark", mark}, {"mwTypeName", "Clay Brick 120"}, {"mwLength", length}, {"mwHeight", 3.0}};
  };
  // The fixture links items by mark: this opening and one paint name MW-A, one paint names MW-C,
  // which no wall has yet, and one names the ceiling. MW-B and the ceiling never change, so their
  // results can be reused throughout.
  db.add_item(project, "opening",
              {{"opHostCategory", "masonry_wall"}, {"opHostMark", "MW-A"}, {"opWidth", 0.9}, {"opHeight", 2.1},
               {"opDeductWall", true}, {"opDeductPaint", true}});
  const long long wall_id = db.add_item(project, "masonry_wall", wall("MW-A", 5.0));
  db.add_item(project, "masonry_wall", wall("MW-B", 4.0));
  db.add_item(project, "ceiling", {{"ceilMark", "CL-1"}, {"ceilLength", 4.0}, {"ceilWidth", 3.0}});
  db.add_item(project, "paint", {{"paintHostSource", "masonry_wall"}, {"paintHostMark", "MW-A"}, {"paintCoats", 2}});
  db.add_item(project, "paint", {{"paintHostSource", "masonry_wall"}, {"paintHostMark", "MW-C"}});
  db.add_item(project, "paint", {{"paintHostSource", "ceiling"}, {"paintHostMark", "CL-1"}});
  auto* window = open_window<ArchitectureMainWindow>(WindowStart::for_routing);
  window->load_project(project);
  ASSERT_EQ(window->element_tabs->currentIndex(), 0);  // the masonry tab commits

  // Computes the whole project from the stored rows without the window, which gives the reference
  // that the window's partly reused results have to equal.
  const auto fresh = [&] {
    Json items = Json::array();
    for (const ItemRecord& item : db.get_items(project)) {
      items.push_back({{"id", item.id}, {"element_type", item.element_type}, {"data", item.data}});
    }
    return architecture::calculate_architecture_items(items);
  };
  struct Commit {
    const char* what;
    Json payload;
    std::size_t computed;  // the wall and the paints that name its old or new mark
  };
  // The first commit keeps the mark, so it computes the wall and the MW-A paint, 2 in all. The
  // move to MW-C computes the wall, the MW-A paint that loses its host and the MW-C paint that
  // gains one, 3 in all; the way back touches the same three.
  const std::vector<Commit> commits{
      {"a longer wall", wall("MW-A", 6.5), 2},
      {"the wall takes the mark a paint names", wall("MW-C", 6.5), 3},
      {"and back", wall("MW-A", 6.5), 3},
  };
  for (const auto& [what, payload, computed] : commits) {
    Json data = payload;
    // This key makes the payload an edit of the stored wall. It carries the id, so the commit
    // finds its item even when the mark changes.
    data["_edit_item_id"] = wall_id;
    window->on_item_added(data);
    ASSERT_EQ(db.get_item(wall_id)->data["mwMark"], payload["mwMark"]) << what;
    const architecture::ArchitectureCalculation expected = fresh();
    // One opening, two walls, one ceiling and three paints make 7 results; the check keeps the
    // comparison below from passing on two short lists.
    ASSERT_EQ(expected.results.size(), 7u);
    EXPECT_EQ(kalvoro::test::serialised_results(window->architecture_items()), kalvoro::test::serialised_results(expected.results))
        << what;
    // Equal results alone would also come from computing everything again, so the count pins that
    // only the affected items were computed.
    EXPECT_EQ(window->_architecture_calculation.computed_count, computed) << what;
  }
}

}  // namespace
}  // namespace kalvoro::ui
