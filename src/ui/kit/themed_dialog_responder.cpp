/*
 * Answers dialog requests by running real Qt dialogs and turning their results into the answer
 * types. Every public method first checks for a run without a screen, where exec() would wait for
 * a person who isn't there, and answers at once instead. In that case message boxes are written to
 * standard error, while the other requests are declined silently. With a screen, input and file
 * dialogs are built, sized and centred before they run.
 */
#include "ui/kit/themed_dialog_responder.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QDialog>
#include <QInputDialog>
#include <QMenu>

#include <iostream>

#include "core/common/text.h"
#include "ui/kit/branding.h"
#include "ui/kit/headless.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/kit/themed_file_dialog.h"

namespace kalvoro::ui {

namespace {

QMessageBox::Icon icon_for(DialogKind kind) {
  switch (kind) {
    case DialogKind::Warning: return QMessageBox::Warning;
    case DialogKind::Critical: return QMessageBox::Critical;
    case DialogKind::Question: return QMessageBox::Question;
    default: return QMessageBox::Information;
  }
}

// A headless run has no one to read a box; standard error is the only place it can go.
void write_unattended_box(const QString& kind, const QString& title, const QString& text,
                          const QString& informative_text = {}) {
  std::string line = "[UI] Dialog without a screen (" + to_utf8(kind) + "): " + to_utf8(title) + "\n" + to_utf8(text);
  if (!informative_text.isEmpty()) line += "\n" + to_utf8(informative_text);
  std::cerr << line << std::endl;
}

void run_centred(QDialog& dialog, QWidget* parent) {
  // The size is settled first; centring before it would place the dialog by a size that then
  // changes.
  dialog.adjustSize();
  _center_dialog(&dialog, parent);
}

}  // namespace

QMessageBox::StandardButton ThemedDialogResponder::message(const MessageRequest& request) {
  if (is_running_without_screen()) {
    write_unattended_box(dialog_kind_name(request.kind), request.title, request.text);
    return unattended_answer(request.buttons, request.default_button);
  }
  auto box = _build_message_box(request.parent, icon_for(request.kind), request.title, request.text,
                                request.buttons, request.default_button);
  // The box offers only standard buttons, so the result of exec() is the value of one of them.
  return static_cast<QMessageBox::StandardButton>(box->exec());
}

QAbstractButton* ThemedDialogResponder::custom_message(QMessageBox& box) {
  if (is_running_without_screen()) {
    write_unattended_box(dialog_kind_name(DialogKind::CustomMessageBox), box.windowTitle(), box.text(),
                         box.informativeText());
    QAbstractButton* button = unattended_button(box);
    // Clicking, rather than just returning the button, makes clickedButton() report it and runs
    // the slots connected to it, as a user's click would.
    if (button) button->click();
    return box.clickedButton();
  }
  // The result of exec() is ignored because it has no defined meaning for a caller's own buttons;
  // clickedButton() identifies them.
  box.exec();
  return box.clickedButton();
}

std::unique_ptr<QInputDialog> _build_input_dialog(const InputRequest& request) {
  auto dialog = std::make_unique<QInputDialog>(request.parent);
  dialog->setWindowTitle(request.title);
  dialog->setLabelText(request.label);
  dialog->setWindowIcon(create_brand_icon());
  dialog->setStyleSheet(FILE_DIALOG_STYLE);
  switch (request.kind) {
    case DialogKind::ItemInput:
      dialog->setComboBoxItems(request.items);
      dialog->setComboBoxEditable(request.editable);
      // An index outside the list, such as -1, leaves the dialog's own first choice.
      if (request.current_item >= 0 && request.current_item < request.items.size())
        dialog->setTextValue(request.items.at(request.current_item));
      break;
    case DialogKind::IntegerInput:
      dialog->setInputMode(QInputDialog::IntInput);
      // The casts drop any fraction, and the values must fit in an int. The range goes in before
      // the value because the spin box clamps the value to the range in force.
      dialog->setIntRange(static_cast<int>(request.minimum), static_cast<int>(request.maximum));
      dialog->setIntStep(static_cast<int>(request.step));
      dialog->setIntValue(static_cast<int>(request.value));
      break;
    case DialogKind::RealInput:
      dialog->setInputMode(QInputDialog::DoubleInput);
      // Decimals come first because the spin box rounds its range and value to the decimals in
      // force: with its default of two, a minimum of 0.001 would be stored as 0.
      dialog->setDoubleDecimals(request.decimals);
      dialog->setDoubleRange(request.minimum, request.maximum);
      dialog->setDoubleStep(request.step);
      dialog->setDoubleValue(request.value);
      break;
    default:
      dialog->setInputMode(QInputDialog::TextInput);
      dialog->setTextValue(request.text);
      break;
  }
  return dialog;
}

InputAnswer ThemedDialogResponder::input(const InputRequest& request) {
  if (is_running_without_screen()) return std::nullopt;
  std::unique_ptr<QInputDialog> built = _build_input_dialog(request);
  QInputDialog& dialog = *built;
  run_centred(dialog, request.parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // These cases must match the modes chosen in _build_input_dialog. The answer holds an int, a
  // double or a string accordingly.
  switch (request.kind) {
    case DialogKind::IntegerInput: return QVariant(dialog.intValue());
    case DialogKind::RealInput: return QVariant(dialog.doubleValue());
    default: return QVariant(dialog.textValue());
  }
}

FileAnswer ThemedDialogResponder::file(const FileRequest& request) {
  if (is_running_without_screen()) return {};
  std::unique_ptr<QFileDialog> dialog = _build_file_dialog(request);
  _fit_file_dialog(*dialog, request.parent);
  _center_dialog(dialog.get(), request.parent);
  if (dialog->exec() != QDialog::Accepted) return {};
  return _file_dialog_answer(*dialog, request.kind);
}

QAction* ThemedDialogResponder::context_menu(QMenu& menu, const QPoint& global_position) {
  // Null is also what exec() returns when the user dismisses the menu, so callers need one check
  // for both.
  if (is_running_without_screen()) return nullptr;
  return menu.exec(global_position);
}

int ThemedDialogResponder::modal_dialog(QDialog& dialog) {
  // The dialog is never shown, and the caller sees the same result as a cancel.
  if (is_running_without_screen()) return QDialog::Rejected;
  return dialog.exec();
}

}  // namespace kalvoro::ui
