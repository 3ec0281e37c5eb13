// The program itself, started as a process: a start-up that cannot open its store ends
// with the error log, the error box and exit code 1.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>

#include <filesystem>
#include <functional>
#include <string>

#include <SQLiteCpp/Database.h>

#include "support/test_env.h"

namespace {

namespace fs = std::filesystem;

const QString kProgram = QString(KALVORO_BIN_DIR) + "/kalvoro";

struct ProgramRun {
  int exit_code = -1;
  QString standard_error;
};

ProgramRun run_program(const fs::path& appdata, const fs::path& home, const fs::path& working, const QStringList& args = {}) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("APPDATA", QString::fromStdString(appdata.string()));
  environment.insert("HOME", QString::fromStdString(home.string()));
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  environment.remove("DRAVIK_DEBUG");
  QProcess process;
  process.setProcessEnvironment(environment);
  process.setWorkingDirectory(QString::fromStdString(working.string()));
  process.start(kProgram, args);
  ProgramRun run;
  if (!process.waitForStarted(30000)) return run;
  // A start-up failure never waits on its box; the process ends by itself.
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished();
    return run;
  }
  run.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
  run.standard_error = QString::fromUtf8(process.readAllStandardError());
  return run;
}

class StartupFailure : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "app_test_startup_failure";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) application_ = new QCoreApplication(argc, argv);
  }
  static inline QCoreApplication* application_ = nullptr;
};

// APPDATA names a file, so neither the store nor the log can live under it; the home
// folder's store file is a folder, so the store cannot open there either.
TEST_F(StartupFailure, UnopenableStoreEndsWithLogBoxAndExitCodeOne) {
  ASSERT_TRUE(fs::exists(kProgram.toStdString())) << kProgram.toStdString();
  const fs::path root = kalvoro::test::make_temp_dir("startup-failure");
  const fs::path appdata_file = root / "appdata-is-a-file";
  const fs::path home = root / "home";
  kalvoro::test::write_file(appdata_file, "x");
  fs::create_directories(home / "Kalvoro" / "dvk.db");

  const ProgramRun run = run_program(appdata_file, home, root);
  EXPECT_EQ(run.exit_code, 1) << run.standard_error.toStdString();

  const fs::path log = home / "Kalvoro" / "startup_error.log";
  ASSERT_TRUE(fs::is_regular_file(log)) << run.standard_error.toStdString();
  const QString content = QString::fromStdString(kalvoro::test::read_file(log));
  const QRegularExpression layout(
      R"(^\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\]\nApplication failed to start:\n\n.+\n\nStart-up step: opening the project store\n)");
  EXPECT_TRUE(layout.match(content).hasMatch()) << content.toStdString();
  EXPECT_FALSE(fs::exists(root / "startup_error.log"));  // the first writable folder took it

  // The failure goes to standard error, and so does the box no one can see.
  EXPECT_TRUE(run.standard_error.contains("Application failed to start:")) << run.standard_error.toStdString();
  EXPECT_TRUE(run.standard_error.contains("Kalvoro - Error\nAplikasi gagal dibuka.\n\nRingkasan error:\n"));
  EXPECT_TRUE(run.standard_error.contains("Detail lengkap tersimpan di:\n" + QString::fromStdString(log.string())))
      << run.standard_error.toStdString();

  // A second failed start writes the log anew.
  kalvoro::test::write_file(log, "earlier log\n");
  const ProgramRun again = run_program(appdata_file, home, root, {"--unused"});
  EXPECT_EQ(again.exit_code, 1);
  const std::string rewritten = kalvoro::test::read_file(log);
  EXPECT_EQ(rewritten.find("earlier log"), std::string::npos);
  EXPECT_EQ(rewritten.front(), '[');
}

// A store file that is there but cannot be taken: the file is left as it was, and the start
// ends with the store's own reason under the store's step, as any failure to open it does.
TEST_F(StartupFailure, DamagedOrForeignStoreEndsAtTheStoreStepAndIsLeftAlone) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* reason;
  };
  const Case cases[] = {
      {"damaged", [](const fs::path& store) { kalvoro::test::write_file(store, std::string(4096, 'x')); },
       "file is not a database"},
      {"foreign",
       [](const fs::path& store) {
         SQLite::Database other(store.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
         other.exec("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)");
         other.exec("PRAGMA application_id = 12345");
       },
       "milik aplikasi lain"},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.name);
    const fs::path root = kalvoro::test::make_temp_dir(std::string("startup-store-") + entry.name);
    const fs::path store = root / "appdata" / "Kalvoro" / "dvk.db";
    fs::create_directories(store.parent_path());
    entry.make(store);
    const std::string before = kalvoro::test::read_file(store);

    const ProgramRun run = run_program(root / "appdata", root / "home", root);
    EXPECT_EQ(run.exit_code, 1) << run.standard_error.toStdString();
    EXPECT_EQ(kalvoro::test::read_file(store), before);

    const fs::path log = root / "appdata" / "Kalvoro" / "startup_error.log";
    ASSERT_TRUE(fs::is_regular_file(log)) << run.standard_error.toStdString();
    const std::string content = kalvoro::test::read_file(log);
    EXPECT_NE(content.find("Database tidak bisa dibuka (" + store.string() + "): "), std::string::npos) << content;
    EXPECT_NE(content.find(entry.reason), std::string::npos) << content;
    EXPECT_NE(content.find("Start-up step: opening the project store\nException type: kalvoro::OperationError"),
              std::string::npos)
        << content;
    EXPECT_TRUE(run.standard_error.contains("Kalvoro - Error\nAplikasi gagal dibuka.\n\nRingkasan error:\n"))
        << run.standard_error.toStdString();
  }
}

// The first argument names a project file (any case of ".dvk", "~" meaning the home
// folder); a headless start that cannot open it stops rather than carrying on.
TEST_F(StartupFailure, UnreadableStartupProjectFileStopsAHeadlessStart) {
  const fs::path root = kalvoro::test::make_temp_dir("startup-file");
  const fs::path home = root / "home";
  kalvoro::test::write_file(home / "Proyek Rusak.DVK", "bukan json");

  const ProgramRun run = run_program(root / "appdata", home, root, {"~/Proyek Rusak.DVK"});
  EXPECT_EQ(run.exit_code, 1) << run.standard_error.toStdString();
  const fs::path log = root / "appdata" / "Kalvoro" / "startup_error.log";
  ASSERT_TRUE(fs::is_regular_file(log)) << run.standard_error.toStdString();
  EXPECT_NE(kalvoro::test::read_file(log).find("Start-up step: creating the structure window"), std::string::npos);
}

// With no folder writable, the box names the working folder's log all the same.
TEST_F(StartupFailure, NoWritableLogFolderStillShowsTheBox) {
  const fs::path root = kalvoro::test::make_temp_dir("startup-nowhere");
  const fs::path appdata_file = root / "appdata-is-a-file";
  const fs::path home = root / "home";
  const fs::path working = root / "work";
  kalvoro::test::write_file(appdata_file, "x");
  fs::create_directories(home);
  kalvoro::test::write_file(home / "Kalvoro", "x");  // the store and the log both want this folder
  fs::create_directories(working / "startup_error.log");
  fs::create_directories(working / "dvk.db");         // the store's last resort cannot open either

  const ProgramRun run = run_program(appdata_file, home, working);
  EXPECT_EQ(run.exit_code, 1) << run.standard_error.toStdString();
  EXPECT_TRUE(run.standard_error.contains("Detail lengkap tersimpan di:\n" +
                                          QString::fromStdString((working / "startup_error.log").string())))
      << run.standard_error.toStdString();
}

}  // namespace
