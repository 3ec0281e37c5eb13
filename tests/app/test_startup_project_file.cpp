// The program itself, started with a project file on its command line (headless): the file
// is opened as the start-up project, the same file opened again gives the same project, and
// a file that is not a project file stops the start-up with its message and creates nothing.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <filesystem>
#include <optional>

#include "core/store/database.h"
#include "support/test_env.h"

namespace {

namespace fs = std::filesystem;
using kalvoro::Database;
using kalvoro::Json;
using kalvoro::ProjectRecord;

const QString kProgram = QString(KALVORO_BIN_DIR) + "/kalvoro";
// The line the window writes once it is built and shown; by then the start-up project is in.
const QString kWindowShown = "[UI] Window shown";

struct ProgramRun {
  bool window_shown = false;
  int exit_code = -1;  // when the program ended by itself
  QString standard_error;
};

class StartupProjectFile : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "app_test_startup_project_file";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) application_ = new QCoreApplication(argc, argv);
  }

  void SetUp() override {
    root_ = kalvoro::test::make_temp_dir("startup-file");
    fs::create_directories(root_ / "appdata");
    fs::create_directories(root_ / "home");
  }

  // Starts the program headless with the arguments; returns when its window is shown (the
  // program is then stopped) or when it ended by itself.
  ProgramRun run_program(const QStringList& args) const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("APPDATA", QString::fromStdString((root_ / "appdata").string()));
    environment.insert("HOME", QString::fromStdString((root_ / "home").string()));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("DRAVIK_DEBUG", "1");
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(QString::fromStdString(root_.string()));
    process.start(kProgram, args);
    ProgramRun run;
    if (!process.waitForStarted(30000)) return run;
    QElapsedTimer limit;
    limit.start();
    // The deadline only guards against a hang; nothing here depends on how fast it starts.
    while (process.state() == QProcess::Running && limit.elapsed() < 120000) {
      process.waitForReadyRead(500);
      run.standard_error += QString::fromUtf8(process.readAllStandardError());
      if (run.standard_error.contains(kWindowShown)) {
        run.window_shown = true;
        break;
      }
    }
    if (process.state() == QProcess::Running) {
      process.kill();
      process.waitForFinished(30000);
    } else {
      run.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    }
    run.standard_error += QString::fromUtf8(process.readAllStandardError());
    return run;
  }

  Database store() const { return Database((root_ / "appdata" / "Kalvoro" / "dvk.db").string()); }

  fs::path write_payload(const std::string& name, const std::string& text) const {
    const fs::path file = root_ / "files" / name;
    kalvoro::test::write_file(file, text);
    return file;
  }

  static std::string project_text() {
    const Json payload = {
        {"format", "dvk_project_backup"},
        {"version", 2},
        {"project", {{"name", "Gedung Startup"}, {"location", "Bogor"}, {"date", "2025-01-02"}, {"scope", "structure"}}},
        {"items", Json::array({Json{{"element_type", "beam"}, {"data", Json{{"beamMark", "B-01"}}}}})},
    };
    return payload.dump(2);
  }

  fs::path root_;
  static inline QCoreApplication* application_ = nullptr;
};

TEST_F(StartupProjectFile, OpensTheFileAndTheSameProjectOnTheNextStart) {
  ASSERT_TRUE(fs::exists(kProgram.toStdString())) << kProgram.toStdString();
  const fs::path file = write_payload("gedung startup.dvk", project_text());

  const ProgramRun first = run_program({QString::fromStdString(file.string())});
  ASSERT_TRUE(first.window_shown) << first.standard_error.toStdString();
  {
    const Database db = store();
    const std::vector<ProjectRecord> projects = db.list_projects(true);
    ASSERT_EQ(projects.size(), 1u);
    EXPECT_EQ(projects[0].name, "Gedung Startup");
    EXPECT_EQ(projects[0].location, "Bogor");
    EXPECT_EQ(projects[0].project_file_path, fs::canonical(file).string());
    EXPECT_EQ(projects[0].project_file_name, "gedung startup.dvk");
    EXPECT_EQ(db.get_item_count(projects[0].id), 1);
    EXPECT_EQ(db.get_setting("last_project_id"), projects[0].id);  // it was loaded, not only imported
  }

  const ProgramRun second = run_program({QString::fromStdString(file.string())});
  ASSERT_TRUE(second.window_shown) << second.standard_error.toStdString();
  const Database db = store();
  const std::vector<ProjectRecord> projects = db.list_projects(true);
  ASSERT_EQ(projects.size(), 1u);
  EXPECT_EQ(db.get_setting("last_project_id"), projects[0].id);
}

TEST_F(StartupProjectFile, JsonSuffixInAnyCaseIsAccepted) {
  const fs::path file = write_payload("PROYEK.JSON", project_text());
  const ProgramRun run = run_program({QString::fromStdString(file.string())});
  ASSERT_TRUE(run.window_shown) << run.standard_error.toStdString();
  const std::vector<ProjectRecord> projects = store().list_projects(true);
  ASSERT_EQ(projects.size(), 1u);
  EXPECT_EQ(projects[0].project_file_name, "PROYEK.JSON");
}

TEST_F(StartupProjectFile, AFileThatIsNotAProjectFileStopsTheHeadlessStartAndCreatesNothing) {
  const fs::path file = write_payload("bukan.dvk", "[1, 2, 3]");
  const ProgramRun run = run_program({QString::fromStdString(file.string())});
  EXPECT_FALSE(run.window_shown);
  EXPECT_EQ(run.exit_code, 1) << run.standard_error.toStdString();
  const fs::path log = root_ / "appdata" / "Kalvoro" / "startup_error.log";
  ASSERT_TRUE(fs::is_regular_file(log)) << run.standard_error.toStdString();
  EXPECT_NE(kalvoro::test::read_file(log).find("Format file project tidak dikenali."), std::string::npos);
  EXPECT_TRUE(store().list_projects(true).empty());
  EXPECT_EQ(kalvoro::test::read_file(file), "[1, 2, 3]");
}

}  // namespace
