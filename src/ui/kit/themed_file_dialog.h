#pragma once
// The themed, non-native file dialog that the default responder runs.
#include <QFileDialog>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

#include "ui/kit/dialog_service.h"

namespace kalvoro::ui {

// A file dialog for an open-one, open-several, save or folder request: title, folder or
// pre-filled default path, filter, brand icon, the toolkit's own dialog and the file
// dialog style. Save asks before an existing file is replaced.
std::unique_ptr<QFileDialog> _build_file_dialog(const FileRequest& request);

// The folder a dialog starts in: the given folder when it exists, else the home folder, so
// that a missing "Documents" never leaves the dialog in the folder the program started from.
QString _file_dialog_start_folder(const QString& folder);

// The size a file dialog opens at on an available screen area: room for its folder list and
// its four detail columns whole (1180 x 700 px), at most nine tenths of the area.
QSize _file_dialog_size(const std::optional<QRect>& area);

// Sizes the dialog for the parent's screen and gives the detail columns the widths their
// texts need in the dialog's own font; the name column takes the rest.
void _fit_file_dialog(QFileDialog& dialog, const QWidget* parent);

// The accepted dialog's answer for the request's kind.
FileAnswer _file_dialog_answer(const QFileDialog& dialog, DialogKind kind);

}  // namespace kalvoro::ui
