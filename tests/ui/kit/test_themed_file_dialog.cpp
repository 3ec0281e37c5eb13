// The themed file dialog as the default responder builds it: the toolkit's own dialog,
// the mode of each request, and a default path that opens in its folder with its name.
#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>

#include "qt_printers.h"
#include "support/test_env.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/kit/themed_file_dialog.h"

namespace kalvoro::ui {
namespace {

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
    SCOPED_TRACE(dialog_kind_name(c.kind).toStdString());
    auto dialog = _build_file_dialog(request_of(c.kind, {}, "Excel Files (*.xlsx);;PDF Files (*.pdf)"));
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_FALSE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(dialog->fileMode(), c.mode);
    EXPECT_EQ(dialog->acceptMode(), c.accept);
    EXPECT_EQ(dialog->windowTitle(), "Judul");
    EXPECT_FALSE(dialog->windowIcon().isNull());
    EXPECT_EQ(dialog->styleSheet(), FILE_DIALOG_STYLE);
    if (c.kind != DialogKind::Folder) {
      EXPECT_EQ(dialog->nameFilters(), (QStringList{"Excel Files (*.xlsx)", "PDF Files (*.pdf)"}));
    }
  }
  auto plain = _build_file_dialog(request_of(DialogKind::OpenFile, {}));
  EXPECT_EQ(plain->nameFilters(), QStringList{DEFAULT_FILE_FILTER});
}

TEST(ThemedFileDialog, DefaultPathOpensInItsFolderWithItsName) {
  const std::filesystem::path folder = test::make_temp_dir("documents");
  const QString documents = QString::fromStdString(folder.string());

  auto in_folder = _build_file_dialog(request_of(DialogKind::SaveFile, documents));
  EXPECT_EQ(QDir(in_folder->directory()).canonicalPath(), QDir(documents).canonicalPath());

  const QString default_path = documents + "/Proyek A_STRUKTUR.xlsx";
  auto with_name = _build_file_dialog(request_of(DialogKind::SaveFile, default_path, "Excel Files (*.xlsx)"));
  EXPECT_EQ(QDir(with_name->directory()).canonicalPath(), QDir(documents).canonicalPath());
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

}  // namespace
}  // namespace kalvoro::ui
