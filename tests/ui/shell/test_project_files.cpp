// Project files from the window: default names and suffixes, the save prompt, opening a
// file (the linked project or an import), refusing files that are not project files,
// backups, imports and the atomic write.
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QStatusBar>

#include "core/common/errors.h"
#include "core/store/project_file.h"
#include "ui/kit/qt_printers.h"
#include "ui/shell/test_project_support.h"

namespace kalvoro::ui {
namespace {

using test::fill_setup;
using test::InteractiveSession;
using test::ProjectWindowTest;
namespace fs = std::filesystem;

// Supplies real project files to open or import, and a check that writing them leaves no temporary
// file behind.
class ProjectFilesTest : public ProjectWindowTest {
 protected:
  // A project file made by the store's own export, its project then removed from the store.
  fs::path make_project_file(const std::string& file_name, const std::string& project_name, int items = 1) {
    Database& store = get_database();
    const long long id = store.create_project(project_name, "Medan", "2025-05-06");
    // Marks count up from B-01. The draft below uses B-09, so a test can tell a restored draft
    // from an item.
    for (int i = 0; i < items; ++i) store.add_item(id, "beam", Json{{"beamMark", "B-0" + std::to_string(i + 1)}});
    store.save_project_draft(id, "beam", Json{{"beamMark", "B-09"}});
    const Json payload = *store.export_project_to_json(id);
    // The export has to come first, since it reads this project. Deleting it afterwards leaves the
    // store without it, so a test that then counts one project is counting the one made from the
    // file.
    store.delete_project(id);
    const fs::path file = folder / file_name;
    write_project_file(file, payload);
    return file;
  }

  // Looks at the direct children of the folder and matches ".tmp" anywhere in the name, so a
  // suffix added after it is still found. An empty result means the write cleaned up.
  static std::vector<fs::path> leftovers(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.path().filename().string().find(".tmp") != std::string::npos) out.push_back(entry.path());
    }
    return out;
  }
};

TEST(ProjectFileNames, DefaultFileNameIsTheSafeProjectName) {
  struct Case {
    QString name;
    QString expected;
  };
  const Case cases[] = {
      {"Gedung A/B: Tahap 2", "Gedung_A_B__Tahap_2.dvk"},
      {"*****", "Project.dvk"},
      {"", "Project.dvk"},
      {"   ", "Project.dvk"},
      {"__Rumah-Tinggal__", "Rumah-Tinggal.dvk"},
      {"Ruko Ümit Jalan №5", "Ruko_Ümit_Jalan__5.dvk"},
      {"مبنى ٣", "مبنى_٣.dvk"},
      {"Site \U0001F3D7 \U0001D49C", "Site___\U0001D49C.dvk"},  // an emoji is no letter; a script letter is
      {QString(70, 'a'), QString(60, 'a') + ".dvk"},
      {QString("..\\..\\etc/passwd"), "etc_passwd.dvk"},
  };
  // In "Gedung A/B: Tahap 2" the colon and the space after it each become an underscore, hence the
  // double one. Underscores and dots at the ends are dropped, so "..\..\etc/passwd" keeps no
  // parent step, and a name with nothing left becomes "Project". The emoji counts as one
  // character: with the spaces around it, it gives three underscores.
  for (const Case& c : cases) {
    EXPECT_EQ(MainWindow::_default_project_file_name(c.name), c.expected) << c.name.toStdString();
  }
  // Cut by characters: sixty letters outside the basic plane stay whole.
  const QString wide = QString::fromUcs4(U"\U0001D49C").repeated(61);
  // Each of these letters takes two UTF-16 units, so the 61 letters are 122 units in a QString. A
  // cut at 60 units would leave 30 letters; the expected 60 letters are 120 units.
  EXPECT_EQ(MainWindow::_safe_project_file_stem(wide), QString::fromUcs4(U"\U0001D49C").repeated(60));
}

TEST(ProjectFileNames, PathsAreExpandedAndMadeAbsolute) {
  EXPECT_EQ(MainWindow::_normalize_project_file_path("~/proj/a.dvk"), QDir::homePath() + "/proj/a.dvk");
  EXPECT_EQ(MainWindow::_normalize_project_file_path("rel/b.dvk"), QDir::current().absoluteFilePath("rel/b.dvk"));
  // The "." step disappears and "y/.." cancels out, leaving /x/z.dvk.
  EXPECT_EQ(MainWindow::_normalize_project_file_path("/x/./y/../z.dvk"), "/x/z.dvk");
  const fs::path root = ::kalvoro::test::make_temp_dir("links");
  fs::create_directories(root / "real");
  fs::create_directory_symlink(root / "real", root / "alias");
  // Only the folder is behind a link and c.dvk does not exist, yet the link is still resolved.
  // That way two spellings of one target end as one path. The expected value applies `canonical`
  // to the folder alone because it throws for a path that does not exist.
  EXPECT_EQ(MainWindow::_normalize_project_file_path(to_qstring((root / "alias" / "c.dvk").string())),
            to_qstring((fs::canonical(root / "real") / "c.dvk").string()));
}

TEST_F(ProjectFilesTest, SavePromptAddsTheSuffixOnlyWhenMissing) {
  MainWindow* window = open_window();
  // Called before the InteractiveSession below exists: the prompt gives up with an empty result
  // instead of waiting for an answer nobody can give.
  EXPECT_FALSE(window->_prompt_project_file_save_path("Headless").has_value());  // no dialog at all
  EXPECT_TRUE(dialogs.records().empty());

  InteractiveSession interactive;
  struct Case {
    const char* chosen;
    const char* expected;
  };
  // The suffix test ignores case and keeps the spelling the user typed, as with "plan.JSON". An
  // unknown suffix is extended, not replaced, so "plan.txt" becomes "plan.txt.dvk".
  const Case cases[] = {
      {"plan", "plan.dvk"},          {"plan.JSON", "plan.JSON"}, {"plan.Dvk", "plan.Dvk"},
      {"plan.txt", "plan.txt.dvk"}, {"plan.json", "plan.json"},
  };
  for (const Case& c : cases) {
    dialogs.push(ScriptedAnswer::path(path_in_folder(c.chosen)));
    EXPECT_EQ(window->_prompt_project_file_save_path("Nama"), path_in_folder(c.expected)) << c.chosen;
  }
  EXPECT_EQ(dialogs.records().front().title, "Save Project File - Kalvoro");
  dialogs.push(ScriptedAnswer::cancel_any());
  // A cancelled dialog gives the same empty result as a session without dialogs, so a caller
  // cannot tell the two apart from the return value.
  EXPECT_FALSE(window->_prompt_project_file_save_path("Nama").has_value());
}

TEST_F(ProjectFilesTest, OpeningTheSameFileTwiceGivesTheSameProject) {
  // The padded name checks that an import trims it, and the two items give a count that is easy to
  // tell from the later one.
  const fs::path file = make_project_file("gedung.dvk", "  Gedung Lama  ", 2);
  MainWindow* window = open_window();
  InteractiveSession interactive;

  const long long first = window->open_project_file_from_path(to_qstring(file.string()));
  ASSERT_EQ(all_projects().size(), 1u);
  const ProjectRecord imported = *get_database().get_project(first);
  EXPECT_EQ(imported.name, "Gedung Lama");
  EXPECT_EQ(imported.project_file_path, file.string());
  EXPECT_EQ(imported.project_file_name, "gedung.dvk");
  // The saved time comes from the file's own modification time, not from the moment of the import.
  EXPECT_EQ(imported.project_file_last_saved,
            to_utf8(QFileInfo(to_qstring(file.string())).lastModified().toString("yyyy-MM-dd HH:mm:ss")));
  EXPECT_EQ(get_database().get_item_count(first), 2);
  EXPECT_EQ(window->current_project_id(), first);
  EXPECT_EQ(status_of(window), "Project dimuat dari file: Gedung Lama");

  // The store is the truth: the second open loads the linked project, whatever the file holds.
  get_database().add_item(first, "slab", Json::object());
  const long long second = window->open_project_file_from_path(to_qstring(file.string()));
  EXPECT_EQ(second, first);
  EXPECT_EQ(all_projects().size(), 1u);
  // The file holds two items and a slab was added in the store after the import, so three shows
  // that the stored project was loaded and the file did not overwrite it.
  EXPECT_EQ(get_database().get_item_count(first), 3);
  // The two ways of opening report differently: an import names the project, a linked open names
  // the file.
  EXPECT_EQ(status_of(window), "Project dimuat dari file: gedung.dvk");

  // Without preferring the link the file is imported again.
  const long long third = window->open_project_file_from_path(to_qstring(file.string()), false, false);
  // The last argument turned off the search for a linked project, so the same path yields a second
  // project beside the first.
  EXPECT_NE(third, first);
  EXPECT_EQ(all_projects().size(), 2u);

  // Once the linked projects are archived, the file makes a new project linked to it.
  get_database().archive_project(first);
  get_database().archive_project(third);
  const long long fourth = window->open_project_file_from_path(to_qstring(file.string()));
  EXPECT_NE(fourth, first);
  EXPECT_NE(fourth, third);
  // Three projects have now been made from this one path. With the first and third archived,
  // looking the path up gives the fourth.
  EXPECT_EQ(get_database().find_project_by_file_path(file.string())->id, fourth);
}

TEST_F(ProjectFilesTest, JsonFilesAndFilesWithoutANameAreAccepted) {
  const fs::path file = folder / "tanpa-nama.json";
  // The name is present but blank, which has to be treated like a missing one. The empty item list
  // is valid content.
  write_project_file(file, Json{{"project", Json{{"name", "  "}}}, {"items", Json::array()}});
  MainWindow* window = open_window();
  InteractiveSession interactive;
  // Answers are queued before the call, because the dialog takes its answer while the window's
  // method is still running.
  dialogs.push(ScriptedAnswer::path(to_qstring(file.string())));
  window->open_project_file_dialog();
  const DialogRecord& prompt = dialogs.records().front();
  EXPECT_EQ(prompt.kind, DialogKind::OpenFile);
  EXPECT_EQ(prompt.title, "Open Project File");
  EXPECT_EQ(prompt.filter, "Bex Project File (*.dvk *.json);;All Files (*.*)");
  EXPECT_EQ(prompt.directory, to_qstring(documents_dir().string()));
  ASSERT_EQ(all_projects().size(), 1u);
  // A blank name has two fallbacks: the stored project is called "Imported Project", while the
  // status line shows the file name without its suffix.
  EXPECT_EQ(all_projects().front().name, "Imported Project");
  EXPECT_EQ(status_of(window), "Project dimuat dari file: tanpa-nama");
}

TEST_F(ProjectFilesTest, FilesThatAreNotProjectFilesChangeNothing) {
  struct Case {
    const char* label;
    std::string bytes;
    QString message;  // the error line of the box; a trailing "*" matches the rest
  };
  // A missing `items` key fails the check of the overall shape, but `items` set to null passes it
  // and is refused later with another message. The JSON library skips a UTF-8 byte-order mark by
  // itself, so that refusal has to come from the project's own reading code.
  const Case cases[] = {
      {"an array", "[{\"project\": {}, \"items\": []}]", "Format file project tidak dikenali."},
      {"no items", "{\"project\": {\"name\": \"X\"}}", "Format file project tidak dikenali."},
      {"not JSON", "{\"project\": ", "File project bukan JSON yang valid: *"},
      {"a byte-order mark", "\xEF\xBB\xBF{\"project\": {}, \"items\": []}", "File project bukan JSON yang valid: *"},
      {"items null", "{\"project\": {\"name\": \"X\"}, \"items\": null}", "Data items pada backup tidak valid."},
  };
  MainWindow* window = open_window();
  // One project is open before the bad files are tried, so each case can show that neither the
  // project count nor the open project changed.
  const long long current = make_project("Tetap Dibuka");
  window->load_project(current);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const fs::path file = folder / "rusak.dvk";
    ::kalvoro::test::write_file(file, c.bytes);
    dialogs.clear();
    dialogs.push(ScriptedAnswer::path(to_qstring(file.string())));
    window->open_project_file_dialog();
    // Record 0 is the file prompt and record 1 the error box. This is an ASSERT because record 1
    // is read right after it.
    ASSERT_EQ(dialogs.records().size(), 2u);
    const DialogRecord& box = dialogs.records()[1];
    EXPECT_EQ(box.kind, DialogKind::Critical);
    EXPECT_EQ(box.title, "Open Project File Gagal");
    const QString prefix = "Gagal membuka file project:\n";
    if (c.message.endsWith('*')) {
      // `chopped(1)` removes the star and the rest is matched as a prefix, so the parser's own
      // wording may change without breaking the test.
      EXPECT_TRUE(box.text.startsWith(prefix + c.message.chopped(1))) << box.text.toStdString();
    } else {
      EXPECT_EQ(box.text, prefix + c.message);
    }
    EXPECT_EQ(all_projects().size(), 1u);
    EXPECT_EQ(window->current_project_id(), current);
    // A refused file must also keep its exact bytes, so opening may not repair or rewrite it.
    EXPECT_EQ(::kalvoro::test::read_file(file), c.bytes);
  }

  // A file that is not there.
  const QString missing = path_in_folder("hilang.dvk");
  // The inner catch checks the message and throws again, so that EXPECT_THROW can still check the
  // type. Called with a path, opening lets the error reach the caller; the dialog version above
  // turns it into a box.
  EXPECT_THROW(
      {
        try {
          window->open_project_file_from_path(missing);
        } catch (const std::exception& error) {
          EXPECT_EQ(to_qstring(error.what()), "File project tidak ditemukan:\n" + missing);
          throw;
        }
      },
      NotFoundError);
}

TEST_F(ProjectFilesTest, ImportAlwaysMakesANewUnlinkedProject) {
  const fs::path file = make_project_file("backup.dvk", "Kantor Pusat");
  MainWindow* window = open_window();
  // The same file is imported twice and the project count must equal the round, 1 and then 2. An
  // import that looked for an earlier project from this path would stay at 1.
  for (int round = 1; round <= 2; ++round) {
    dialogs.clear();
    dialogs.push(ScriptedAnswer::path(to_qstring(file.string())));
    window->import_project_from_file();
    EXPECT_EQ(dialogs.records()[0].title, "Import Project from File");
    EXPECT_EQ(dialogs.records()[0].filter, "Bex Project Backup (*.dvk *.json);;All Files (*.*)");
    EXPECT_EQ(all_projects().size(), static_cast<size_t>(round));
    ASSERT_TRUE(window->current_project().has_value());
    EXPECT_EQ(window->current_project()->name, "Kantor Pusat");
    EXPECT_FALSE(window->current_project()->project_file_path.has_value());
    EXPECT_EQ(status_of(window), "Project diimport dari file: Kantor Pusat");
    // B-09 exists only in the file's draft, since its single item is B-01, so this shows that
    // drafts travel with an import.
    EXPECT_EQ(get_database().get_project_drafts(*window->current_project_id())["beam"]["beamMark"], "B-09");
  }
}

TEST_F(ProjectFilesTest, ImportRefusesWhatItCannotUse) {
  struct Case {
    const char* label;
    std::string bytes;
    DialogKind kind;
    QString title;
    QString text;  // a trailing "*" matches the rest
  };
  // The kind of box depends on how far the import got. A document of the wrong overall shape is a
  // warning. Text that cannot be parsed, or a `project` or `items` of the wrong type, is a
  // critical error, each stage with its own opening words.
  const Case cases[] = {
      {"an array", "[]", DialogKind::Warning, "Import Project", "Format file backup tidak dikenali."},
      {"not JSON", "{", DialogKind::Critical, "Import Project Gagal", "File backup tidak bisa dibaca:\n*"},
      {"items null", "{\"project\": {}, \"items\": null}", DialogKind::Critical, "Import Project Gagal",
       "Gagal mengimport project:\nData items pada backup tidak valid."},
      {"project not an object", "{\"project\": 5, \"items\": []}", DialogKind::Critical, "Import Project Gagal",
       "Gagal mengimport project:\nData project pada backup tidak ditemukan."},
  };
  MainWindow* window = open_window();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const fs::path file = folder / "impor.dvk";
    ::kalvoro::test::write_file(file, c.bytes);
    dialogs.clear();
    dialogs.push(ScriptedAnswer::path(to_qstring(file.string())));
    window->import_project_from_file();
    ASSERT_EQ(dialogs.records().size(), 2u);
    EXPECT_EQ(dialogs.records()[1].kind, c.kind);
    EXPECT_EQ(dialogs.records()[1].title, c.title);
    if (c.text.endsWith('*')) {
      EXPECT_TRUE(dialogs.records()[1].text.startsWith(c.text.chopped(1))) << dialogs.records()[1].text.toStdString();
    } else {
      EXPECT_EQ(dialogs.records()[1].text, c.text);
    }
    // Checked after each case: an import that fails late, as with null items, must not leave a
    // half-made project in the store.
    EXPECT_TRUE(all_projects().empty());
  }
}

TEST_F(ProjectFilesTest, BackupWritesACopyAndLeavesTheLinkAlone) {
  MainWindow* window = open_window();
  window->backup_project_to_file();
  // A single record means the message came instead of a file prompt, which is why no path was
  // queued.
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].text, "Belum ada project aktif untuk dibackup.");

  const long long id = make_project("Gedung A/B: Tahap 2");
  get_database().add_item(id, "beam", Json{{"beamMark", "B-01"}});
  const fs::path linked = folder / "linked.dvk";
  // Only the path is stored here and linked.dvk is not written. The backup goes to another name,
  // so a changed link would show.
  get_database().set_project_file_link(id, linked.string());
  window->load_project(id);
  dialogs.clear();
  dialogs.push(ScriptedAnswer::path(path_in_folder("cadangan")));
  window->backup_project_to_file();

  const DialogRecord& prompt = dialogs.records()[0];
  EXPECT_EQ(prompt.kind, DialogKind::SaveFile);
  EXPECT_EQ(prompt.title, "Backup Project to File");
  EXPECT_EQ(prompt.filter, "Bex Project Backup (*.dvk);;JSON Files (*.json)");
  // The suggestion is the cleaned project name, then "_Backup_", the day as yyyyMMdd and the
  // suffix, in the documents folder.
  EXPECT_EQ(prompt.directory,
            to_qstring((documents_dir() / ("Gedung_A_B__Tahap_2_Backup_" +
                                           to_utf8(QDate::currentDate().toString("yyyyMMdd")) + ".dvk"))
                           .string()));
  // The queued answer was "cadangan" without a suffix, so the backup has to add ".dvk" just as the
  // save prompt does.
  const fs::path backup = folder / "cadangan.dvk";
  ASSERT_TRUE(fs::is_regular_file(backup));
  const Json payload = read_project_file(backup);
  EXPECT_EQ(payload["project"]["name"], "Gedung A/B: Tahap 2");
  EXPECT_EQ(payload["items"].size(), 1u);
  EXPECT_EQ(get_database().get_project(id)->project_file_path, linked.string());
  EXPECT_EQ(status_of(window), "Project dibackup ke file: " + to_qstring(backup.string()));
  EXPECT_TRUE(leftovers(folder).empty());
}

TEST_F(ProjectFilesTest, WritesAreAtomicAndAFailedWriteKeepsTheLink) {
  MainWindow* window = open_window();
  const long long id = make_project("Atom");
  // Forty items make the first file clearly longer than the second, which is written after they
  // are deleted.
  for (int i = 0; i < 40; ++i) get_database().add_item(id, "beam", Json{{"beamMark", "B-" + std::to_string(i)}});
  window->load_project(id);
  const QString target = path_in_folder("atom.dvk");
  EXPECT_EQ(window->_write_project_file(id, target), target);
  const std::string long_text = ::kalvoro::test::read_file(folder / "atom.dvk");

  // A shorter document replaces the longer one completely, with no temporary file left.
  get_database().delete_all_items(id);
  window->_write_project_file(id, target);
  const std::string short_text = ::kalvoro::test::read_file(folder / "atom.dvk");
  EXPECT_LT(short_text.size(), long_text.size());
  // Had the shorter text been written over the start of the longer one, the old tail would remain
  // and parsing would throw here.
  EXPECT_EQ(Json::parse(short_text)["items"].size(), 0u);
  // Parsing the file and formatting it again must give the same bytes, so the file holds exactly
  // what `project_file_text` produces.
  EXPECT_EQ(short_text, project_file_text(Json::parse(short_text)));  // indented by two, as written
  EXPECT_TRUE(leftovers(folder).empty());
  const std::optional<std::string> saved_link = get_database().get_project(id)->project_file_path;

  // A folder in the way cannot be replaced: the save fails, says so, and the link stays.
  const fs::path blocked = folder / "blocked.dvk";
  // The subfolder keeps the target from being an empty folder, which some systems allow a rename
  // to replace.
  fs::create_directories(blocked / "inside");
  InteractiveSession interactive;
  dialogs.push(fill_setup({}));
  // The link is cleared before the project is loaded again, so the save has no path of its own and
  // must ask for one. That is how it reaches the blocked folder.
  get_database().clear_project_file_link(id);
  window->load_project(id);
  dialogs.push(ScriptedAnswer::path(to_qstring(blocked.string())));
  window->save_project();
  const DialogRecord* box = dialogs.last();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->kind, DialogKind::Critical);
  EXPECT_EQ(box->title, "Save Project Gagal");
  EXPECT_TRUE(box->text.startsWith("Gagal menyimpan project:\n")) << box->text.toStdString();
  EXPECT_FALSE(get_database().get_project(id)->project_file_path.has_value());
  // The failed save must not have removed the folder's content to make room, and the next check
  // shows that its temporary file is gone as well.
  EXPECT_TRUE(fs::is_directory(blocked / "inside"));
  EXPECT_TRUE(leftovers(folder).empty());
  (void)saved_link;
}

TEST_F(ProjectFilesTest, LinkInfoDescribesTheStoredLink) {
  MainWindow* window = open_window();
  // With no project loaded the answer is still a full object, with a null path and `exists` false,
  // so callers need no separate check.
  const Json none = window->_get_project_file_link_info();
  EXPECT_TRUE(none["path"].is_null());
  EXPECT_FALSE(none["exists"].get<bool>());

  const long long id = make_project("Info");
  // No name is passed, so the "info.dvk" expected below has to be taken from the path.
  get_database().set_project_file_link(id, (folder / "info.dvk").string(), std::nullopt, "2026-01-01 10:00:00");
  window->load_project(id);
  Json info = window->_get_project_file_link_info();
  EXPECT_EQ(info["path"], (folder / "info.dvk").string());
  EXPECT_EQ(info["name"], "info.dvk");
  EXPECT_EQ(info["last_saved"], "2026-01-01 10:00:00");
  EXPECT_FALSE(info["exists"].get<bool>());
  ::kalvoro::test::write_file(folder / "info.dvk", "{}");
  // Nothing was reloaded since the false above, so `exists` is looked up on disk at each call. The
  // file's content plays no part: "{}" is not a project file.
  EXPECT_TRUE(window->_get_project_file_link_info()["exists"].get<bool>());

  // Zero is refused as an id before any lookup matters, while 987654 is a valid id with no project
  // behind it. Callers can tell the two apart by the error type.
  EXPECT_THROW(window->_build_project_file_payload(0), InvalidInputError);
  EXPECT_THROW(window->_build_project_file_payload(987654), NotFoundError);
}

}  // namespace
}  // namespace kalvoro::ui
