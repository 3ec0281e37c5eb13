#pragma once
// The themed, non-native file dialog that the default responder runs.
#include <QFileDialog>

#include <memory>

#include "ui/kit/dialog_service.h"

namespace kalvoro::ui {

// A file dialog for an open-one, open-several, save or folder request: title, folder or
// pre-filled default path, filter, brand icon, the toolkit's own dialog and the file
// dialog style. Save asks before an existing file is replaced.
std::unique_ptr<QFileDialog> _build_file_dialog(const FileRequest& request);

// The accepted dialog's answer for the request's kind.
FileAnswer _file_dialog_answer(const QFileDialog& dialog, DialogKind kind);

}  // namespace kalvoro::ui
