// The project commands of the workspace window: new, save, save as, open, restore and the
// archiving "Delete Project", with every dialog answered by a script.
#include <QLabel>
#include <QStatusBar>

#include "core/store/project_file.h"
#include "ui/architecture/architecture_main_window.h"
#include "ui/kit/qt_printers.h"
#include "ui/shell/test_project_support.h"

namespace kalvoro::ui {
namespace {

using test::choose_project;
using test::fill_setup;
using test::InteractiveSession;
using test::ProjectWindowTest;
using test::SetupAnswer;
using test::settle;
namespace fs = std::filesystem;

// Each test opens a window, queues the answers in the order its dialogs will appear, runs a
// command and then compares the dialog records, the stored projects, the files and the status bar.
// A test that has to get past a save prompt also holds an InteractiveSession while the command
// runs; without one the command ends as if no file had been chosen.
class ProjectCommandsTest : public ProjectWindowTest {};

// ---- New project ------------------------------------------------------------------------------

TEST_F(ProjectCommandsTest, HeadlessNewProjectStopsAtTheSavePromptAndCreatesNothing) {
  MainWindow* window = open_window();
  dialogs.push(ScriptedAnswer::press(QMessageBox::Yes));
  // The queue holds one answer for the question and one for the setup dialog, but none for a save
  // prompt, because no InteractiveSession exists here and the command has to end before asking for
  // a path.
  dialogs.push(fill_setup({.name = QString("Gedung Headless")}));
  window->new_project();

  EXPECT_TRUE(all_projects().empty());
  EXPECT_FALSE(window->current_project_id().has_value());
  // This tells the headless stop apart from a cancelled prompt: both end with the same status
  // text, but here no save prompt was ever raised.
  EXPECT_TRUE(dialogs.records_of(DialogKind::SaveFile).empty());
  EXPECT_EQ(status_of(window), "Pembuatan project dibatalkan karena file project belum dipilih.");
  EXPECT_TRUE(dialogs.script_errors().isEmpty()) << dialogs.script_errors().join("\n").toStdString();
}

TEST_F(ProjectCommandsTest, NewProjectIsCreatedLoadedAndWrittenToItsFile) {
  MainWindow* window = open_window();
  // Has to live until new_project() returns, or the save prompt is skipped and the third answer
  // stays unused.
  InteractiveSession interactive;
  dialogs.push(ScriptedAnswer::press(QMessageBox::Yes));
  dialogs.push(fill_setup({.name = QString("Gedung A/B: Tahap 2"), .location = QString("Depok")}));
  dialogs.push(ScriptedAnswer::path(path_in_folder("tahap2")));  // no suffix: ".dvk" is added
  window->new_project();

  // An ASSERT, because the checks below index up to records()[2] and would read past the end of a
  // shorter list.
  ASSERT_EQ(dialogs.records().size(), 3u);
  EXPECT_EQ(dialogs.records()[0].title, "Proyek Baru");
  EXPECT_EQ(dialogs.records()[0].text, "Buat proyek baru? Data akan disimpan.");
  EXPECT_EQ(dialogs.records()[1].title, "Setup Proyek Baru - Kalvoro");
  const DialogRecord& prompt = dialogs.records()[2];
  EXPECT_EQ(prompt.kind, DialogKind::SaveFile);
  EXPECT_EQ(prompt.title, "Save Project Baru - Kalvoro");
  EXPECT_EQ(prompt.filter, "Bex Project File (*.dvk);;JSON Files (*.json)");
  // The suggested file name is the project name with each space, slash and colon turned into one
  // underscore. "Gedung A/B: Tahap 2" becomes "Gedung_A_B__Tahap_2", with two underscores where
  // the colon and the space stood.
  EXPECT_EQ(prompt.directory, to_qstring((documents_dir() / "Gedung_A_B__Tahap_2.dvk").string()));

  const std::vector<ProjectRecord> projects = all_projects();
  ASSERT_EQ(projects.size(), 1u);
  const ProjectRecord& created = projects.front();
  EXPECT_EQ(created.name, "Gedung A/B: Tahap 2");
  EXPECT_EQ(created.location, "Depok");
  // The script gives no scope, so this is the one the dialog starts with.
  EXPECT_EQ(created.scope, "structure");
  const fs::path file = folder / "tahap2.dvk";
  ASSERT_TRUE(fs::is_regular_file(file));
  EXPECT_EQ(created.project_file_path, file.string());
  EXPECT_EQ(created.project_file_name, "tahap2.dvk");
  EXPECT_TRUE(created.project_file_last_saved.has_value());

  // Comparing the optional with a plain id also fails when the window holds no project, so no
  // separate has_value() check is needed.
  ASSERT_EQ(window->current_project_id(), created.id);
  ASSERT_TRUE(window->current_project().has_value());
  EXPECT_EQ(window->current_project()->project_file_path, file.string());  // the window holds the link too
  EXPECT_EQ(window->project_name_label->text(), "Gedung A/B: Tahap 2");
  EXPECT_EQ(get_database().get_setting("last_project_id"), created.id);
  EXPECT_EQ(status_of(window), "Project baru dibuat: Gedung A/B: Tahap 2 | File: " + to_qstring(file.string()));

  // Reads the file back from disk, which shows that it holds the project and was not merely
  // created and linked.
  const Json payload = read_project_file(file);
  EXPECT_EQ(payload["format"], "dvk_project_backup");
  EXPECT_EQ(payload["version"], 2);
  EXPECT_EQ(payload["project"]["name"], "Gedung A/B: Tahap 2");
}

TEST_F(ProjectCommandsTest, NewArchitectureProjectIsWrittenAndReportedByTheArchitectureWindow) {
  // A QPointer, because the command replaces this window with an architecture window. It turns
  // null when the window is destroyed, where a plain pointer would dangle at the last check.
  QPointer<MainWindow> window = open_window();
  InteractiveSession interactive;
  // No Yes is queued first: show_project_setup() starts at the setup dialog, while new_project()
  // asks its question before that.
  dialogs.push(fill_setup({.name = QString("Rumah Arsitek"), .scope = QString("architecture")}));
  // The path already ends in ".json", so it is kept as typed and no ".dvk" is added.
  dialogs.push(ScriptedAnswer::path(path_in_folder("rumah.json")));
  EXPECT_TRUE(window->show_project_setup());

  const std::vector<ProjectRecord> projects = all_projects();
  ASSERT_EQ(projects.size(), 1u);
  EXPECT_EQ(projects.front().scope, "architecture");
  EXPECT_EQ(projects.front().project_file_path, (folder / "rumah.json").string());
  // The cast gives null when the active window is of another class, so the ASSERT below also
  // proves that the switch of windows took place.
  auto* architecture = qobject_cast<ArchitectureMainWindow*>(_dravik_active_window());
  ASSERT_NE(architecture, nullptr);
  EXPECT_EQ(architecture->current_project_id(), projects.front().id);
  ASSERT_TRUE(architecture->current_project().has_value());
  EXPECT_EQ(architecture->current_project()->project_file_name, "rumah.json");
  EXPECT_TRUE(status_of(architecture).startsWith("Project baru dibuat: Rumah Arsitek | File: "));
  // The structure window never held the project, so none of its forms' drafts went to it.
  EXPECT_NE(window->current_project_id(), projects.front().id);
  // Drafts are stored under the tab keys of the structure window. That window still exists at this
  // point, and the loop has to read its tab_names before settle() lets it go.
  const Json drafts = get_database().get_project_drafts(projects.front().id);
  for (const TabDefinition& tab : window->tab_names) EXPECT_FALSE(drafts.contains(to_utf8(tab.key))) << to_utf8(tab.key);
  // The old window goes away only once pending events have run, so the null check has to come
  // after this.
  settle();
  EXPECT_TRUE(window.isNull());
}

TEST_F(ProjectCommandsTest, CancellingTheNewProjectStepsCreatesNothing) {
  struct Case {
    const char* label;
    // In dialog order; each case answers one dialog more than the one before and stops at the
    // last.
    std::vector<ScriptedAnswer> answers;
    QString status;  // empty: the status bar is not touched
  };
  std::vector<Case> cases;
  // A No ends the command before the setup starts, so not even the status text changes.
  cases.push_back({"No to the question", {ScriptedAnswer::press(QMessageBox::No)}, ""});
  // With no project open, cancelling the setup brings up the hint about having no active project.
  // With one open, the status stays as it was, as the next test shows.
  cases.push_back({"setup dialog cancelled",
                   {ScriptedAnswer::press(QMessageBox::Yes), ScriptedAnswer::cancel_any()},
                   "Belum ada project aktif. Gunakan menu Baru atau Open Project untuk memulai."});
  cases.push_back({"save prompt cancelled",
                   {ScriptedAnswer::press(QMessageBox::Yes), fill_setup({.name = QString("X")}),
                    ScriptedAnswer::cancel_any()},
                   "Pembuatan project dibatalkan karena file project belum dipilih."});
  // Not const, because the answers are moved out into the queue; a case can be run only once.
  for (Case& c : cases) {
    SCOPED_TRACE(c.label);
    MainWindow* window = open_window();
    // Removes whatever opening the window wrote, so that the empty status expected by the first
    // case really means untouched.
    window->status_bar->clearMessage();
    InteractiveSession interactive;
    dialogs.clear();
    for (ScriptedAnswer& answer : c.answers) dialogs.push(std::move(answer));
    window->new_project();
    EXPECT_TRUE(all_projects().empty());
    EXPECT_EQ(status_of(window), c.status);
    // Proves that the command got as far as the intended dialog. One that gave up earlier would
    // also create nothing, but would leave answers in the queue.
    EXPECT_EQ(dialogs.pending_answers(), 0u);
    delete window;
  }
}

TEST_F(ProjectCommandsTest, CancelledSetupKeepsAnActiveProjectAsItWas) {
  MainWindow* window = open_window();
  const long long id = make_project("Tetap");
  window->load_project(id);
  // Taken after load_project(), which writes a status text of its own.
  const QString status = status_of(window);
  dialogs.push(ScriptedAnswer::cancel_any());
  EXPECT_FALSE(window->show_project_setup());
  EXPECT_EQ(window->current_project_id(), id);
  EXPECT_EQ(status_of(window), status);
}

// ---- Save and save as -------------------------------------------------------------------------

TEST_F(ProjectCommandsTest, SaveProjectAsksForALocationOnceThenWritesTheLinkedFile) {
  MainWindow* window = open_window();
  const long long id = make_project("Gudang");
  window->load_project(id);
  InteractiveSession interactive;

  // The script fills both variables when the setup dialog opens, so they have to outlive
  // save_project(). The flag starts as true so that the later EXPECT_FALSE can only pass if the
  // dialog was really looked at.
  Json shown;
  bool scope_editable = true;
  dialogs.push(fill_setup({.name = QString("Gudang Baru"), .shown = &shown, .scope_editable = &scope_editable}));
  dialogs.push(ScriptedAnswer::path(path_in_folder("gudang.DVK")));
  window->save_project();
  EXPECT_EQ(dialogs.records()[0].title, "Save Project - Kalvoro");
  // These are the values the dialog opened with, before the script typed "Gudang Baru" over the
  // name.
  EXPECT_EQ(shown["name"], "Gudang");
  EXPECT_EQ(shown["location"], "Bandung");
  EXPECT_FALSE(scope_editable);
  ASSERT_EQ(dialogs.records_of(DialogKind::SaveFile).size(), 1u);
  EXPECT_EQ(dialogs.records_of(DialogKind::SaveFile)[0].title, "Save Project - Pilih Lokasi File");
  const fs::path file = folder / "gudang.DVK";  // a suffix in capitals gets nothing appended
  ASSERT_TRUE(fs::is_regular_file(file));
  EXPECT_EQ(get_database().get_project(id)->name, "Gudang Baru");
  EXPECT_EQ(window->project_name_label->text(), "Gudang Baru");
  EXPECT_EQ(status_of(window), "Project tersimpan: Gudang Baru | File: " + to_qstring(file.string()));
  // The edited name in the file shows that the file is written from the project as changed in the
  // dialog, not as it was loaded.
  EXPECT_EQ(read_project_file(file)["project"]["name"], "Gudang Baru");

  // Later saves go to the linked file, also when it was deleted meanwhile.
  fs::remove(file);
  // Drops the records of the first save, so that the empty SaveFile list below speaks for the
  // second save alone.
  dialogs.clear();
  // With no fields given the dialog is accepted as it was prefilled.
  dialogs.push(fill_setup({}));
  window->save_project();
  EXPECT_TRUE(dialogs.records_of(DialogKind::SaveFile).empty());
  EXPECT_TRUE(fs::is_regular_file(file));
  EXPECT_EQ(get_database().get_project(id)->project_file_path, file.string());
}

TEST_F(ProjectCommandsTest, SaveProjectWithoutAProjectRunsTheNewProjectSetup) {
  MainWindow* window = open_window();
  dialogs.push(ScriptedAnswer::cancel_any());
  window->save_project();
  // A single record: unlike new_project(), saving without a project goes straight to the setup and
  // skips the "Proyek Baru" question.
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].title, "Setup Proyek Baru - Kalvoro");
}

TEST_F(ProjectCommandsTest, SaveProjectAsMakesACopyWithItsOwnFile) {
  MainWindow* window = open_window();
  const long long source = make_project("Gedung A");
  get_database().add_item(source, "beam", Json{{"beamMark", "B-01"}});
  const fs::path source_file = folder / "source.dvk";
  // Linked before loading so that the window knows the source's own file. Only the path is stored;
  // the test never creates source.dvk.
  get_database().set_project_file_link(source, source_file.string());
  window->load_project(source);
  InteractiveSession interactive;

  Json shown;
  bool scope_editable = true;
  // No name is typed, so the suggested copy name is the one that gets saved.
  dialogs.push(fill_setup({.shown = &shown, .scope_editable = &scope_editable}));
  dialogs.push(ScriptedAnswer::path(path_in_folder("copy.dvk")));
  window->save_project_as();
  EXPECT_EQ(dialogs.records()[0].title, "Save Project As - Kalvoro");
  // The suggestion is the old name plus " Copy". The file name is built from it in turn, "Gedung A
  // Copy" giving "Gedung_A_Copy.dvk".
  EXPECT_EQ(shown["name"], "Gedung A Copy");
  EXPECT_FALSE(scope_editable);
  EXPECT_EQ(dialogs.records_of(DialogKind::SaveFile)[0].title, "Save Project As - Pilih Lokasi File");
  EXPECT_EQ(dialogs.records_of(DialogKind::SaveFile)[0].directory,
            to_qstring((documents_dir() / "Gedung_A_Copy.dvk").string()));

  ASSERT_TRUE(window->current_project_id().has_value());
  // The window moves on to the copy, so its current id is the new project and no longer the
  // source.
  const long long copy = *window->current_project_id();
  EXPECT_NE(copy, source);
  EXPECT_EQ(window->current_project()->name, "Gedung A Copy");
  EXPECT_EQ(get_database().get_item_count(copy), 1);
  EXPECT_EQ(get_database().get_project(copy)->project_file_path, (folder / "copy.dvk").string());
  // The source has to keep its own link. Saves go to the linked file without asking, so a shared
  // link would let one project overwrite the other's file.
  EXPECT_EQ(get_database().get_project(source)->project_file_path, source_file.string());
  EXPECT_TRUE(status_of(window).startsWith("Project baru dibuat: Gedung A Copy | File: "));
}

TEST_F(ProjectCommandsTest, SaveProjectAsWithoutAProjectSaysSo) {
  MainWindow* window = open_window();
  window->save_project_as();
  // The notice is the only dialog: neither the setup nor a save prompt follows when there is
  // nothing to copy.
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].title, "Save Project As");
  EXPECT_EQ(dialogs.records()[0].text, "Belum ada project aktif untuk diduplikasi.");
}

// ---- Open, restore, archive ------------------------------------------------------------------------

TEST_F(ProjectCommandsTest, OpenProjectLoadsTheChosenActiveProject) {
  MainWindow* window = open_window();
  const long long first = make_project("Satu");
  const long long second = make_project("Dua");
  const long long archived = make_project("Arsip");
  get_database().archive_project(archived);
  window->load_project(first);

  QStringList listed;
  // Notes the names on offer in "listed" and then picks the project by its id.
  dialogs.push(choose_project(second, &listed));
  window->open_project();
  EXPECT_EQ(dialogs.records()[0].title, "Open Project - Kalvoro");
  // Three projects were made and one archived, which leaves two. The project already open is still
  // listed.
  EXPECT_EQ(listed.size(), 2);
  EXPECT_FALSE(listed.contains("Arsip"));
  EXPECT_EQ(window->current_project_id(), second);
  EXPECT_TRUE(status_of(window).startsWith("Project: Dua | Scope: Structure | Items: 0"));

  dialogs.push(ScriptedAnswer::cancel_any());
  window->open_project();
  EXPECT_EQ(window->current_project_id(), second);
}

TEST_F(ProjectCommandsTest, RestoredProjectBecomesCurrentAndMostRecent) {
  MainWindow* window = open_window();
  const long long archived = make_project("Dipulihkan");
  get_database().archive_project(archived);
  // Created after the archived one, so that without a fresh time stamp on restoring, this project
  // could count as the more recent.
  make_project("Baru Dibuat");

  QStringList listed;
  dialogs.push(choose_project(archived, &listed));
  window->restore_archived_project();
  EXPECT_EQ(dialogs.records()[0].title, "Restore Archived Project - Kalvoro");
  EXPECT_EQ(listed, QStringList({"Dipulihkan"}));
  EXPECT_EQ(window->current_project_id(), archived);
  EXPECT_FALSE(get_database().get_project(archived)->is_archived);
  // The store stamps whole seconds, so "most recent" shows as an update time not older than any other.
  const std::string restored_at = get_database().get_project(archived)->updated_at;
  // The stamps are text of fixed width, year first, so comparing them as strings compares them as
  // times.
  for (const ProjectRecord& project : active_projects()) EXPECT_GE(restored_at, project.updated_at);
  EXPECT_EQ(status_of(window), "Project dipulihkan dari arsip: Dipulihkan");
}

TEST_F(ProjectCommandsTest, ArchivingWithOtherProjectsLoadsTheMostRecentOne) {
  MainWindow* window = open_window();
  const long long older = make_project("Lama");
  const long long newer = make_project("Baru");
  const long long current = make_project("Sekarang");
  get_database().add_item(current, "beam", Json::object());
  // Changing the location also renews the update time, which puts "Baru" ahead of "Lama" as the
  // project to load next.
  get_database().update_project(newer, ProjectChanges{.location = std::string("Medan")});
  window->load_project(current);
  (void)older;
  // Taken from the window before archiving, because the question quotes the window's own list.
  // That can be shorter than the stored one when items fail to load.
  const int shown_items = static_cast<int>(window->current_items().size());

  dialogs.push(ScriptedAnswer::press(QMessageBox::Yes));
  window->delete_project();
  ASSERT_GE(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].kind, DialogKind::Warning);
  EXPECT_EQ(dialogs.records()[0].text,
            QString("Arsipkan project 'Sekarang'?\n\nProject tidak akan dihapus permanen. Semua %1 item tetap aman "
                    "dan bisa dipulihkan dari menu arsip.")
                .arg(shown_items));
  const std::optional<ProjectRecord> archived = get_database().get_project(current, true);
  ASSERT_TRUE(archived.has_value());
  EXPECT_TRUE(archived->is_archived);
  EXPECT_EQ(get_database().get_item_count(current), 1);  // archived, not deleted
  EXPECT_EQ(window->current_project_id(), newer);
  // Loading the next project writes a "Project: ..." line, so the archive message has to be set
  // after that load to be the one left standing.
  EXPECT_EQ(status_of(window), "Project diarsipkan: Sekarang");
}

TEST_F(ProjectCommandsTest, ArchivingTheLastActiveProjectOpensTheSetupDialog) {
  MainWindow* window = open_window();
  const long long only = make_project("Satu-satunya");
  window->load_project(only);
  dialogs.push(ScriptedAnswer::press(QMessageBox::Yes));
  // Answers the setup dialog that opens by itself once no active project is left to load.
  dialogs.push(ScriptedAnswer::cancel_any());
  window->delete_project();

  ASSERT_EQ(dialogs.records().size(), 2u);
  EXPECT_EQ(dialogs.records()[1].kind, DialogKind::ModalDialog);
  EXPECT_EQ(dialogs.records()[1].title, "Setup Proyek Baru - Kalvoro");
  EXPECT_TRUE(active_projects().empty());
  EXPECT_TRUE(get_database().get_project(only, true)->is_archived);
  // The fallback "unset" would come back if the setting were missing, so a null here means that
  // the old id was overwritten with null.
  EXPECT_TRUE(get_database().get_setting("last_project_id", "unset").is_null());
  EXPECT_FALSE(window->current_project_id().has_value());
  EXPECT_EQ(window->project_name_label->text(), "-");
  EXPECT_EQ(status_of(window), "Belum ada project aktif. Gunakan menu Baru atau Open Project untuk memulai.");
}

TEST_F(ProjectCommandsTest, ArchivingNeedsAProjectAndAYes) {
  MainWindow* window = open_window();
  window->delete_project();
  // Without a project there is only this notice and no question, hence no queued answer.
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].text, "Belum ada project aktif untuk dihapus.");

  const long long id = make_project("Aman");
  window->load_project(id);
  dialogs.clear();
  dialogs.push(ScriptedAnswer::press(QMessageBox::No));
  window->delete_project();
  EXPECT_FALSE(get_database().get_project(id)->is_archived);
  EXPECT_EQ(window->current_project_id(), id);
}

// ---- Loading ----------------------------------------------------------------------------------------

TEST_F(ProjectCommandsTest, LoadingRecordsTheProjectAndCountsItemsThatFailed) {
  MainWindow* window = open_window();
  const long long id = make_project("Muat");
  // Neither type name is known to the window, so both items fail to load: the status line counts 0
  // loaded items and 2 failed ones.
  get_database().add_item(id, "tipe_tak_dikenal", Json::object());
  get_database().add_item(id, "tipe_lain", Json::object());
  window->load_project(id);
  EXPECT_EQ(window->current_project_id(), id);
  // The project is remembered as the last one even though none of its items could be shown.
  EXPECT_EQ(get_database().get_setting("last_project_id"), id);
  EXPECT_EQ(window->project_loc_label->text(), "Bandung");
  EXPECT_EQ(window->project_date_label->text(), "2026-01-05");
  EXPECT_EQ(window->project_scope_label->text(), "Structure");
  EXPECT_EQ(status_of(window), "Project: Muat | Scope: Structure | Items: 0 | Warning: 2 item gagal dimuat");
}

TEST_F(ProjectCommandsTest, LoadingAnArchivedProjectShowsNothingOfIt) {
  MainWindow* window = open_window();
  const long long id = make_project("Arsip");
  get_database().archive_project(id);
  // Cleared so that any text written by the refused load would show up in the last check.
  window->status_bar->clearMessage();
  window->load_project(id);
  EXPECT_FALSE(window->current_project().has_value());
  EXPECT_EQ(status_of(window), "");
}

}  // namespace
}  // namespace kalvoro::ui
