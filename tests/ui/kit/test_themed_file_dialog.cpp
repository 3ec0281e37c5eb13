// The themed file dialog as the default responder builds it: the toolkit's own dialog,
// the mode of each request, and a default path that opens in its folder with its name.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QTreeView>

#include "qt_printers.h"
#include "support/test_env.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/kit/themed_file_dialog.h"

namespace kalvoro::ui {
namespace {

// An empty filter, the default, makes the dialog fall back to DEFAULT_FILE_FILTER, as the end of
// the first test shows.
FileRequest request_of(DialogKind kind, const QString& directory, const QString& filter = {}) {
  FileRequest request;
  request.kind = kind;
  request.title = "Judul";
  request.directory = directory;
  request.filter = filter;
  return request;
}

TEST(ThemedFileDialog, ModesOfEachRequest) {
  const struct {
    DialogKind kind;
    QFileDialog::FileMode mode;
    QFileDialog::AcceptMode accept;
  } cases[] = {
      {DialogKind::OpenFile, QFileDialog::ExistingFile, QFileDialog::AcceptOpen},
      {DialogKind::OpenFiles, QFileDialog::ExistingFiles, QFileDialog::AcceptOpen},
      {DialogKind::SaveFile, QFileDialog::AnyFile, QFileDialog::AcceptSave},
      {DialogKind::Folder, QFileDialog::Directory, QFileDialog::AcceptOpen},
  };
  for (const auto& c : cases) {
    // Names the request kind in the message of any check that fails inside the loop.
    SCOPED_TRACE(dialog_kind_name(c.kind).toStdString());
    auto dialog = _build_file_dialog(request_of(c.kind, {}, "Excel Files (*.xlsx);;PDF Files (*.pdf)"));
    // The tests below look up child widgets by name, and those exist only in Qt's own dialog, not
    // in the platform's.
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    // The option is a negative one: false means that the dialog still asks before replacing a
    // file.
    EXPECT_FALSE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(dialog->fileMode(), c.mode);
    EXPECT_EQ(dialog->acceptMode(), c.accept);
    EXPECT_EQ(dialog->windowTitle(), "Judul");
    EXPECT_FALSE(dialog->windowIcon().isNull());
    EXPECT_EQ(dialog->styleSheet(), FILE_DIALOG_STYLE);
    // A folder request gets the same filter text, but its name filters are not checked.
    if (c.kind != DialogKind::Folder) {
      // One filter text is split at ";;" into two entries.
      EXPECT_EQ(dialog->nameFilters(), (QStringList{"Excel Files (*.xlsx)", "PDF Files (*.pdf)"}));
    }
  }
  auto plain = _build_file_dialog(request_of(DialogKind::OpenFile, {}));
  EXPECT_EQ(plain->nameFilters(), QStringList{DEFAULT_FILE_FILTER});
}

// A path to an existing folder opens that folder. A path whose last part is no folder is split:
// the folder is opened and the rest goes into the name field.
TEST(ThemedFileDialog, DefaultPathOpensInItsFolderWithItsName) {
  const std::filesystem::path folder = test::make_temp_dir("documents");
  const QString documents = QString::fromStdString(folder.string());

  auto in_folder = _build_file_dialog(request_of(DialogKind::SaveFile, documents));
  // Both sides are made canonical, because a temporary folder reached through a symbolic link
  // would otherwise compare as different.
  EXPECT_EQ(QDir(in_folder->directory()).canonicalPath(), QDir(documents).canonicalPath());

  const QString default_path = documents + "/Proyek A_STRUKTUR.xlsx";
  auto with_name = _build_file_dialog(request_of(DialogKind::SaveFile, default_path, "Excel Files (*.xlsx)"));
  EXPECT_EQ(QDir(with_name->directory()).canonicalPath(), QDir(documents).canonicalPath());
  // "fileNameEdit" is the object name inside Qt's dialog. The lookup gives null when no such child
  // exists, hence the assertion before it is used.
  auto* name_edit = with_name->findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(name_edit, nullptr);
  EXPECT_EQ(name_edit->text(), "Proyek A_STRUKTUR.xlsx");

  with_name->resize(760, 480);
  with_name->show();
  with_name->grab().save("/tmp/uikit-file-dialog.png");

  // Accepting the pre-filled save dialog answers the default path and its filter.
  QMetaObject::invokeMethod(with_name.get(), "accept");
  const FileAnswer answer = _file_dialog_answer(*with_name, DialogKind::SaveFile);
  ASSERT_EQ(answer.paths.size(), 1);
  EXPECT_EQ(QFileInfo(answer.paths.front()).fileName(), "Proyek A_STRUKTUR.xlsx");
  EXPECT_EQ(answer.selected_filter, "Excel Files (*.xlsx)");
}

// The program asks for "Documents" under the home folder; without it the dialogs start in
// the home folder, never in the folder the program was started from.
TEST(ThemedFileDialog, StartsInDocumentsElseInTheHomeFolder) {
  const QString home = QDir::homePath();
  const QString documents = QDir(home).filePath("Documents");
  QDir(documents).removeRecursively();
  // If the program ran in the home folder, a fallback to the working folder would look the same as
  // one to the home folder, and the checks below would prove nothing.
  ASSERT_NE(QDir::currentPath(), home);
  // Builds a dialog, reads its starting folder and drops it again without showing it.
  const auto start_of = [](DialogKind kind, const QString& directory) {
    return QDir(_build_file_dialog(request_of(kind, directory))->directory()).canonicalPath();
  };
  const QString home_path = QDir(home).canonicalPath();
  EXPECT_EQ(start_of(DialogKind::OpenFile, documents), home_path);
  EXPECT_EQ(start_of(DialogKind::OpenFile, QString()), home_path);
  // The missing folder is replaced by the home folder, but the file name from the path is kept.
  auto save = _build_file_dialog(request_of(DialogKind::SaveFile, documents + "/Gedung_A.dvk"));
  EXPECT_EQ(QDir(save->directory()).canonicalPath(), home_path);
  EXPECT_EQ(save->findChild<QLineEdit*>("fileNameEdit")->text(), "Gedung_A.dvk");

  ASSERT_TRUE(QDir(home).mkpath("Documents"));
  // Taken only after the folder has been made, as canonicalPath gives an empty text for a path
  // that does not exist.
  const QString documents_path = QDir(documents).canonicalPath();
  EXPECT_EQ(start_of(DialogKind::OpenFile, documents), documents_path);
  EXPECT_EQ(start_of(DialogKind::SaveFile, documents + "/Gedung_A.dvk"), documents_path);
  QDir(documents).removeRecursively();
}

// The size is 1180 x 700, held to nine tenths of the screen area. An area of 1000 x 700 gives 900
// x 630, while 1600 x 960 would allow 1440 x 864 and so leaves the full size. Without a screen the
// full size is used.
TEST(ThemedFileDialog, OpensLargeEnoughForItsColumnsWhole) {
  EXPECT_EQ(_file_dialog_size(QRect(0, 0, 1600, 960)), QSize(1180, 700));
  EXPECT_EQ(_file_dialog_size(QRect(0, 0, 1000, 700)), QSize(900, 630));
  EXPECT_EQ(_file_dialog_size(std::nullopt), QSize(1180, 700));

  const std::filesystem::path folder = test::make_temp_dir("file-dialog-rows");
  // The long name makes the name column compete for space. With the folder below there are two
  // rows; "Proyek.xlsx" is only a suggested name and is not on disk.
  test::write_file(folder / "Gedung Serbaguna Tahap 2_Output_20261226.xlsx", "x");
  std::filesystem::create_directories(folder / "Arsip");
  auto dialog = _build_file_dialog(request_of(
      DialogKind::SaveFile, QString::fromStdString((folder / "Proyek.xlsx").string()), "Excel Files (*.xlsx)"));
  _fit_file_dialog(*dialog, nullptr);
  dialog->resize(_file_dialog_size(QRect(0, 0, 1600, 960)));  // a 1600 x 1000 screen
  dialog->show();
  // Qt's file model reads the folder in the background, so several rounds of events are run, each
  // for up to 20 milliseconds, to let the rows arrive and the columns settle.
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  auto* details = dialog->findChild<QTreeView*>("treeView");
  ASSERT_NE(details, nullptr);
  QHeaderView* header = details->header();
  ASSERT_EQ(header->count(), 4);
  int used = 0;
  for (int column = 0; column < 4; ++column) {
    // No column may be narrower than its own header text needs.
    EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column)) << column;
    used += header->sectionSize(column);
  }
  // The columns together must fit the view, so that no sideways scrolling is needed.
  EXPECT_LE(used, details->viewport()->width());
  ASSERT_EQ(details->model()->rowCount(details->rootIndex()), 2) << "the folder is listed";
  // Starts at 1 because the name column may be cut short; the other three must show their contents
  // whole.
  for (int column = 1; column < 4; ++column) {
    // sizeHintForColumn is protected in QTreeView but public in QAbstractItemView. The cast makes
    // it callable, and being virtual it still runs the tree's version.
    EXPECT_GE(header->sectionSize(column), static_cast<QAbstractItemView*>(details)->sizeHintForColumn(column)) << column;
  }
  EXPECT_GT(header->sectionSize(0), 300) << "the name column takes the rest";
  auto* places = dialog->findChild<QListView*>("sidebar");
  ASSERT_NE(places, nullptr);
  // The list of places must be wide enough for its longest entry.
  EXPECT_GE(places->viewport()->width(), places->sizeHintForColumn(0));
  // The picture is saved only when the variable names a folder; no check depends on it.
  if (const QString folder = qEnvironmentVariable("KALVORO_SCREENSHOT_DIR"); !folder.isEmpty()) {
    dialog->grab().save(QDir(folder).filePath("file_dialog_1600.png"));
  }
}

}  // namespace
}  // namespace kalvoro::ui
