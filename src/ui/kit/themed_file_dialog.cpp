#include "ui/kit/themed_file_dialog.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QListView>
#include <QSplitter>
#include <QTreeView>

#include <algorithm>

#include "ui/kit/branding.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/kit/themed_message_box.h"

namespace kalvoro::ui {

namespace {

constexpr QSize FILE_DIALOG_SIZE{1180, 700};
// The text size of the file dialog style, which the toolkit's own column widths ignore.
constexpr int FILE_DIALOG_TEXT_PX = 14;

}  // namespace

QString _file_dialog_start_folder(const QString& folder) {
  if (!folder.isEmpty() && QFileInfo(folder).isDir()) return QFileInfo(folder).absoluteFilePath();
  return QDir::homePath();
}

QSize _file_dialog_size(const std::optional<QRect>& area) {
  if (!area) return FILE_DIALOG_SIZE;
  return QSize(std::min(FILE_DIALOG_SIZE.width(), area->width() * 9 / 10),
               std::min(FILE_DIALOG_SIZE.height(), area->height() * 9 / 10));
}

void _fit_file_dialog(QFileDialog& dialog, const QWidget* parent) {
  const QSize size = _file_dialog_size(_available_dialog_area(&dialog, parent));
  dialog.resize(size);
  // The places list shows its entries whole ("Computer", the home folder's name).
  auto* places = dialog.findChild<QListView*>("sidebar");
  auto* splitter = dialog.findChild<QSplitter*>("splitter");
  if (places && splitter && splitter->count() == 2) {
    const int list_width = std::max(170, places->sizeHintForColumn(0) + 48);
    splitter->setSizes({list_width, std::max(1, size.width() - list_width)});
  }
  auto* details = dialog.findChild<QTreeView*>("treeView");
  if (!details) return;
  QFont text_font = dialog.font();
  text_font.setPixelSize(FILE_DIALOG_TEXT_PX);
  QFont header_font = text_font;
  header_font.setBold(true);
  const QFontMetrics text(text_font);
  const QFontMetrics heading(header_font);
  QHeaderView* header = details->header();
  // The widest text each column shows: its heading, or a long value of its kind.
  const QString samples[] = {QString(), "888.88 KiB", "Excel 2007 spreadsheet", "88/88/8888 88:88 PM"};
  for (int column = 1; column < header->count() && column < 4; ++column) {
    const QString title = details->model() ? details->model()->headerData(column, Qt::Horizontal).toString() : QString();
    const int width = std::max(heading.horizontalAdvance(title) + 28, text.horizontalAdvance(samples[column]) + 20);
    header->setSectionResizeMode(column, QHeaderView::Interactive);
    header->resizeSection(column, width);
  }
  header->setStretchLastSection(false);
  header->setSectionResizeMode(0, QHeaderView::Stretch);
  // The samples cannot know every machine's texts (a type described as "Microsoft Excel
  // Worksheet" once an office suite is installed): once a folder is listed, a column
  // widens to the widest text it holds.
  auto* files = dialog.findChild<QFileSystemModel*>();
  if (!files) return;
  QObject::connect(files, &QFileSystemModel::directoryLoaded, details, [details, text_font] {
    const QFontMetrics text(text_font);
    QAbstractItemModel* model = details->model();
    QHeaderView* header = details->header();
    if (!model) return;
    const QModelIndex root = details->rootIndex();
    for (int column = 1; column < header->count() && column < 4; ++column) {
      int width = std::max(header->sectionSize(column), static_cast<QAbstractItemView*>(details)->sizeHintForColumn(column));
      for (int row = 0; row < model->rowCount(root); ++row) {
        width = std::max(width, text.horizontalAdvance(model->index(row, column, root).data().toString()) + 20);
      }
      if (width > header->sectionSize(column)) header->resizeSection(column, width);
    }
  });
}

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
  const QFileInfo info(start);
  // A missing path without a suffix is a folder that is not there (a default path always
  // names a file with its suffix).
  const bool is_folder = start.isEmpty() || info.isDir() || (!info.exists() && info.suffix().isEmpty());
  if (is_folder) {
    dialog->setDirectory(_file_dialog_start_folder(start));
  } else {
    // A full default path: open in its folder (or home, when that is missing) with its
    // name pre-filled.
    dialog->setDirectory(_file_dialog_start_folder(info.absolutePath()));
    if (request.kind != DialogKind::Folder) dialog->selectFile(info.fileName());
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
