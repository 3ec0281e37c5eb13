#pragma once
// The default responder: shows the themed widgets and runs them modally. Without a screen
// (a headless platform, or no application object) no one could answer, so it answers at
// once as if the user closed the dialog, writing message boxes to standard error.
#include <memory>

#include "ui/kit/dialog_service.h"

class QInputDialog;

namespace kalvoro::ui {

class ThemedDialogResponder : public DialogResponder {
 public:
  QMessageBox::StandardButton message(const MessageRequest& request) override;
  QAbstractButton* custom_message(QMessageBox& box) override;
  InputAnswer input(const InputRequest& request) override;
  FileAnswer file(const FileRequest& request) override;
  QAction* context_menu(QMenu& menu, const QPoint& global_position) override;
  int modal_dialog(QDialog& dialog) override;
};

// The themed prompt for a text, list, whole-number or real-number request.
std::unique_ptr<QInputDialog> _build_input_dialog(const InputRequest& request);

}  // namespace kalvoro::ui
