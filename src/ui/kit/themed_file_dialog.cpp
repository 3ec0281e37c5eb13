#include "ui/kit/themed_file_dialog.h"

#include <QDir>
#include <QFileInfo>

#include "ui/kit/branding.h"
#include "ui/kit/themed_dialogs.h"

namespace kalvoro::ui {

std::unique_ptr<QFileDialog> _build_file_dialog(const FileRequest& request) {
  auto dialog = std::make_unique<QFileDialog>(request.parent, request.title);
  dialog->setWindowIcon(create_brand_icon());
  dialog->setOption(QFileDialog::DontUseNativeDialog, true);
  dialog->setStyleSheet(FILE_DIALOG_STYLE);

  switch (request.kind) {
    case DialogKind::OpenFiles:
      dialog->setFileMode(QFileDialog::ExistingFiles);
      dialog->setAcceptMode(QFileDialog::AcceptOpen);
      break;
    case DialogKind::SaveFile:
      dialog->setFileMode(QFileDialog::AnyFile);
      dialog->setAcceptMode(QFileDialog::AcceptSave);
      break;
    case DialogKind::Folder:
      dialog->setFileMode(QFileDialog::Directory);
      dialog->setOption(QFileDialog::ShowDirsOnly, true);
      dialog->setAcceptMode(QFileDialog::AcceptOpen);
      break;
    default:
      dialog->setFileMode(QFileDialog::ExistingFile);
      dialog->setAcceptMode(QFileDialog::AcceptOpen);
      break;
  }
  if (request.kind != DialogKind::Folder) {
    const QString filter = request.filter.isEmpty() ? QString(DEFAULT_FILE_FILTER) : request.filter;
    dialog->setNameFilters(filter.split(";;", Qt::SkipEmptyParts));
  }

  const QString start = request.directory.trimmed();
  if (!start.isEmpty()) {
    const QFileInfo info(start);
    if (info.isDir()) {
      dialog->setDirectory(info.absoluteFilePath());
    } else {
      // A full default path: open in its folder with its name pre-filled.
      dialog->setDirectory(info.absolutePath());
      if (request.kind != DialogKind::Folder) dialog->selectFile(info.fileName());
    }
  }
  return dialog;
}

FileAnswer _file_dialog_answer(const QFileDialog& dialog, DialogKind kind) {
  FileAnswer answer;
  const QStringList selected = dialog.selectedFiles();
  if (kind == DialogKind::OpenFiles) {
    answer.paths = selected;
  } else if (!selected.isEmpty()) {
    answer.paths = QStringList{selected.front()};
  }
  if (kind != DialogKind::Folder) answer.selected_filter = dialog.selectedNameFilter();
  return answer;
}

}  // namespace kalvoro::ui
