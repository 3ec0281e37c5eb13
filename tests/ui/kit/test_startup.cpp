// Start-up pieces: the project file argument, the error summary, where the error log
// lands, and the error box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QProxyStyle>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include <cstdlib>
#include <memory>

#include "qt_printers.h"
#include "core/common/errors.h"
#include "support/test_env.h"
#include "ui/kit/scripted_dialog_responder.h"
#include "ui/kit/startup.h"

namespace kalvoro::ui {
namespace {

namespace fs = std::filesystem;

// Sets (or, with nullptr, unsets) an environment variable for one scope.
class EnvironmentValue {
 public:
  // The old value is read before the new one is set, so the destructor can put it back. A null
  // value means the variable must be absent for the scope, which is not the same as being set to
  // an empty text.
  EnvironmentValue(const char* name, const char* value) : name_(name) {
    // The text is copied into a string because the pointer from getenv may no longer hold the old
    // value once setenv or unsetenv has run.
    if (const char* old = std::getenv(name)) saved_ = std::string(old);
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  // A variable that was absent before is removed again, not left behind as an empty one. Objects
  // for the same name may be nested, as they are destroyed in reverse order and each restores what
  // it found.
  ~EnvironmentValue() {
    if (saved_) ::setenv(name_, saved_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object. The tests pass string literals.
  const char* name_;
  // Empty when the variable was not set at all; an empty string inside means it was set to
  // nothing.
  std::optional<std::string> saved_;
};

// Changes the working folder for one scope. The working folder belongs to the whole process, so
// leaving it changed would affect relative paths in later tests.
class WorkingFolder {
 public:
  // The initialiser list runs before the body, so saved_ holds the folder from before the change.
  explicit WorkingFolder(const fs::path& folder) : saved_(fs::current_path()) { fs::current_path(folder); }
  ~WorkingFolder() { fs::current_path(saved_); }

 private:
  fs::path saved_;
};

// Each case is a whole argument list with the program name first, and an empty result means that
// no project file was given.
TEST(StartupProjectFile, OnlyExistingProjectFilesAreTaken) {
  const fs::path home = test::make_temp_dir("home");
  // HOME points at the temporary folder so that the "~/Proyek A.DVK" case expands to a file the
  // test has made.
  EnvironmentValue home_value("HOME", home.c_str());
  // The upper-case extension shows that letter case does not matter, and the space that a path is
  // taken as one argument.
  test::write_file(home / "Proyek A.DVK", "{}");
  test::write_file(home / "backup.json", "{}");
  test::write_file(home / "catatan.txt", "x");
  const QString folder = QString::fromStdString(home.string());

  // An accepted file wins even with an unsuitable one after it: backup.json followed by
  // catatan.txt gives backup.json. A missing .dvk, an existing .txt, a bare "~" (a folder) and an
  // empty argument each give an empty result.
  const struct {
    QStringList arguments;
    QString expected;
  } cases[] = {
      {{"kalvoro"}, ""},
      {{"kalvoro", folder + "/Proyek A.DVK"}, folder + "/Proyek A.DVK"},
      {{"kalvoro", folder + "/backup.json", folder + "/catatan.txt"}, folder + "/backup.json"},
      {{"kalvoro", folder + "/hilang.dvk"}, ""},
      {{"kalvoro", folder + "/catatan.txt"}, ""},
      {{"kalvoro", "~/Proyek A.DVK"}, folder + "/Proyek A.DVK"},
      {{"kalvoro", "~"}, ""},
      {{"kalvoro", ""}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(resolve_startup_project_file(c.arguments), c.expected) << c.arguments.join(" ").toStdString();
  }
}

// The summary is the first line with text after the header, trimmed. With an empty message the
// step line moves up to take its place, with nothing but the header the header itself is used, and
// blank text gives a fixed sentence.
TEST(StartupErrorText, SummaryLine) {
  const QString header = "Application failed to start:";
  const struct {
    const char* name;
    QString error_text;
    QString summary;
  } cases[] = {
      {"message", QString::fromStdString(build_startup_error_text("database is locked", "Start-up step: x")),
       "database is locked"},
      {"empty message", QString::fromStdString(build_startup_error_text("", "Start-up step: opening")),
       "Start-up step: opening"},
      {"only the header", header + "\n\n  \n", header},
      {"nothing", "  \n\n", "Unknown startup error"},
      {"blanks trimmed", header + "\n\n   disk penuh   \n", "disk penuh"},
  };
  for (const auto& c : cases) EXPECT_EQ(startup_error_summary(c.error_text), c.summary) << c.name;

  // One line of 500 letters is cut to 300.
  const QString long_line(500, QChar('x'));
  EXPECT_EQ(startup_error_summary(header + "\n\n" + long_line).size(), 300);
  // Characters, not UTF-16 units: a letter outside the basic plane is never cut in half.
  const QString wide = QString::fromUtf8("\xF0\x9F\x8F\x97").repeated(400);
  // Each character here takes two UTF-16 units, so 400 of them make 800 units and the limit of 300
  // characters falls at unit 600. The text has no header, and its first line is still taken.
  EXPECT_EQ(startup_error_summary(wide), wide.left(600));
}

TEST(StartupErrorText, BoxText) {
  EXPECT_EQ(startup_error_box_text("disk penuh", "/home/u/Kalvoro/startup_error.log"),
            "Aplikasi gagal dibuka.\n\nRingkasan error:\ndisk penuh\n\nDetail lengkap tersimpan di:\n"
            "/home/u/Kalvoro/startup_error.log");
}

// Two writes with different messages go to the same path, and the file must then hold the second
// entry alone.
TEST(StartupErrorLog, ContentIsStampedAndWrittenAnew) {
  const fs::path appdata = test::make_temp_dir("appdata");
  EnvironmentValue appdata_value("APPDATA", appdata.c_str());
  const fs::path first = _write_startup_error_log("Application failed to start:\n\nsatu\n\njejak");
  EXPECT_EQ(first, appdata / "Kalvoro" / "startup_error.log");
  const fs::path second = _write_startup_error_log("Application failed to start:\n\ndua\n\njejak");
  EXPECT_EQ(second, first);
  const std::string content = test::read_file(second);
  // The pattern is anchored at both ends and names only "dua", so a leftover "satu" entry from an
  // appending write would not match. Only the shape of the time stamp is checked, since its value
  // changes with each run.
  const QRegularExpression stamped(R"(^\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\]\nApplication failed to start:\n\ndua\n\njejak\n$)");
  EXPECT_TRUE(stamped.match(QString::fromStdString(content)).hasMatch()) << content;
}

// The candidates are APPDATA's "Kalvoro", the home folder's "Kalvoro" and the working folder, in
// that order. The test first checks the list, then blocks the candidates one after another to see
// where the log goes.
TEST(StartupErrorLog, FoldersAreTriedInOrderAndOnlyOnce) {
  const fs::path root = test::make_temp_dir("folders");
  const fs::path home = root / "home";
  fs::create_directories(home);
  // The working folder is the last candidate, so it is moved into the temporary tree to keep the
  // log out of the folder the tests were started from.
  WorkingFolder working(root);
  EnvironmentValue home_value("HOME", home.c_str());
  {
    // This object lives only in the inner block, so APPDATA is back to its earlier value before
    // the second one below records it.
    EnvironmentValue appdata_value("APPDATA", nullptr);
    const std::vector<fs::path> folders = startup_error_log_folders();
    ASSERT_EQ(folders.size(), 2u);  // the runtime folder is the home folder's "Kalvoro"
    EXPECT_EQ(folders[0], home / "Kalvoro");
    EXPECT_EQ(folders[1], root);
  }
  // APPDATA naming a file: its "Kalvoro" folder cannot exist, the home folder takes the log.
  test::write_file(root / "appdata-file", "x");
  const std::string appdata_file = (root / "appdata-file").string();
  EnvironmentValue appdata_value("APPDATA", appdata_file.c_str());
  // The list still has three entries although the first cannot be used: candidates are not tested
  // when listed, and the failure shows only on writing.
  EXPECT_EQ(startup_error_log_folders().size(), 3u);
  EXPECT_EQ(_write_startup_error_log("e"), home / "Kalvoro" / "startup_error.log");

  // Nowhere to write: the home folder's "Kalvoro" is a file and so is the log's name in the
  // working folder.
  fs::remove_all(home / "Kalvoro");
  // The write above created this folder, so it has to be removed before a plain file can take its
  // name.
  test::write_file(home / "Kalvoro", "x");
  // A folder with the log's own name stops the file from being opened, which closes the last
  // candidate.
  fs::create_directories(root / "startup_error.log");
  // The exception is caught by hand because its message is checked too, not just the fact that
  // something was thrown.
  try {
    _write_startup_error_log("e");
    FAIL() << "expected a failure";
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "Unable to write startup error log");
  }
}

TEST(StartupErrorBox, ShowsSummaryAndLogPath) {
  // The responder is not passed to the call below; it only has to exist before it for the box to
  // end up in its records.
  ScriptedDialogResponder dialogs;
  std::string long_message(450, 'm');
  _show_startup_error_dialog(build_startup_error_text(long_message, "Start-up step: x"), "/tmp/k/startup_error.log");
  // An assertion and not an expectation, because the first record is read right after it.
  ASSERT_EQ(dialogs.records().size(), 1u);
  const DialogRecord& box = dialogs.records()[0];
  EXPECT_EQ(box.kind, DialogKind::CustomMessageBox);
  EXPECT_EQ(box.title, "Kalvoro - Error");
  // The message of 450 letters reaches the box as 300, so the box shows the shortened summary and
  // not the full error text.
  EXPECT_EQ(box.text, startup_error_box_text(QString(300, QChar('m')), "/tmp/k/startup_error.log"));
  EXPECT_EQ(box.options, QStringList{"OK"});
}

TEST(StartupIdentity, ApplicationCarriesTheProgramsIdentity) {
  // This changes the application object shared by the tests in this process, and nothing here sets
  // it back.
  apply_application_identity();
  EXPECT_EQ(QApplication::applicationName(), "Kalvoro");
  EXPECT_EQ(QApplication::organizationName(), "Kalvoro");
  EXPECT_EQ(QApplication::applicationVersion(), "3.0.1");
  EXPECT_EQ(QApplication::style()->name().toLower(), "fusion");
  EXPECT_FALSE(QApplication::windowIcon().isNull());
  // The name includes its namespace, for the program's own exceptions and for the standard
  // library's alike.
  EXPECT_EQ(exception_type_name(OperationError("x")), "kalvoro::OperationError");
  EXPECT_EQ(exception_type_name(std::runtime_error("x")), "std::runtime_error");
}

// Fusion, counting the standard icons it is asked to make.
class CountingStyle : public QProxyStyle {
 public:
  // QProxyStyle takes ownership of the style it is given, so the Fusion style needs no owner here.
  CountingStyle() : QProxyStyle(QStyleFactory::create("Fusion")) {}
  QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override {
    ++made;
    return QProxyStyle::standardIcon(which, option, widget);
  }
  // Mutable because standardIcon is const in QStyle and still has to count.
  mutable int made = 0;
};

TEST(StartupStyle, StandardIconsAreMadeWhenFirstUsedAndLookAsTheBaseStylesOwn) {
  // The raw pointer is kept to read the counter and is used only while the deferred style is
  // alive.
  auto* counting = new CountingStyle;
  std::unique_ptr<QStyle> style(deferred_icons_style(counting));
  // The reference picture is taken from the base style directly. Going through the counting style
  // would raise the counter before the test begins.
  const QImage expected = counting->baseStyle()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).pixmap(16, 16).toImage();
  ASSERT_FALSE(expected.isNull());

  const QIcon icon = style->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
  const QIcon copy = icon;  // widgets keep copies
  EXPECT_EQ(counting->made, 0);
  // Asking whether the copy is null is the first real use, and it moves the counter from 0 to 1.
  EXPECT_FALSE(copy.isNull());
  EXPECT_EQ(counting->made, 1);
  EXPECT_EQ(copy.pixmap(16, 16).toImage(), expected);
  EXPECT_FALSE(icon.availableSizes().isEmpty());
  // The original was queried after its copy had already made the icon, and the count stays at 1:
  // copies share one made icon.
  EXPECT_EQ(counting->made, 1);

  // Asked for with options, an icon may depend on them: it is made at once.
  QStyleOption option;
  option.direction = Qt::RightToLeft;
  // The result is thrown away unused, yet the counter goes to 2, so this icon was not deferred.
  style->standardIcon(QStyle::SP_ArrowBack, &option);
  EXPECT_EQ(counting->made, 2);
}

// Follows one failure through its outputs: the full text on the error stream, the log file, the
// box, and the return value 1.
TEST(StartupFailure, LogsShowsAndReturnsOne) {
  const fs::path appdata = test::make_temp_dir("failure-appdata");
  EnvironmentValue appdata_value("APPDATA", appdata.c_str());
  ScriptedDialogResponder dialogs;
  // Capturing has to start before the call, and GetCapturedStderr below ends it.
  testing::internal::CaptureStderr();
  EXPECT_EQ(handle_startup_failure("Failed to initialize database", "Start-up step: opening the project store"), 1);
  const std::string written = testing::internal::GetCapturedStderr();
  EXPECT_NE(written.find("Application failed to start:\n\nFailed to initialize database\n\nStart-up step"),
            std::string::npos);
  const fs::path log = appdata / "Kalvoro" / "startup_error.log";
  ASSERT_TRUE(fs::exists(log));
  ASSERT_EQ(dialogs.records().size(), 1u);
  // The line break right after the message shows that the box leaves out the start-up step, which
  // only the full text carries.
  EXPECT_TRUE(dialogs.records()[0].text.contains("Ringkasan error:\nFailed to initialize database\n"));
  EXPECT_TRUE(dialogs.records()[0].text.endsWith(QString::fromStdString(log.string())));
}

}  // namespace
}  // namespace kalvoro::ui
