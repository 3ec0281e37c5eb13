/*
 * Holds one process-wide pointer to the object that answers dialogs, with the themed responder
 * standing in while the pointer is null. Separately from that state, two functions choose a button
 * when nobody is there to press one, working only from the buttons they are given.
 */
#include "ui/kit/dialog_service.h"

#include <QAbstractButton>
#include <QPushButton>

#include "ui/kit/themed_dialog_responder.h"

namespace kalvoro::ui {

namespace {

DialogResponder* g_responder = nullptr;

// Built on first use, so no responder is constructed while another one is always installed.
DialogResponder& default_responder() {
  static ThemedDialogResponder responder;
  return responder;
}

}  // namespace

QString dialog_kind_name(DialogKind kind) {
  switch (kind) {
    case DialogKind::Information: return "information";
    case DialogKind::Warning: return "warning";
    case DialogKind::Critical: return "critical";
    case DialogKind::Question: return "question";
    case DialogKind::CustomMessageBox: return "message box";
    case DialogKind::TextInput: return "text input";
    case DialogKind::ItemInput: return "item input";
    case DialogKind::IntegerInput: return "integer input";
    case DialogKind::RealInput: return "real input";
    case DialogKind::OpenFile: return "open file";
    case DialogKind::OpenFiles: return "open files";
    case DialogKind::SaveFile: return "save file";
    case DialogKind::Folder: return "folder";
    case DialogKind::ContextMenu: return "context menu";
    case DialogKind::ModalDialog: return "dialog";
  }
  return "dialog";
}

DialogResponder& dialog_responder() { return g_responder ? *g_responder : default_responder(); }

DialogResponder* set_dialog_responder(DialogResponder* responder) {
  DialogResponder* previous = g_responder;
  g_responder = responder;
  return previous;
}

// The responder is borrowed, so it must outlive this scope. Nested scopes must end in reverse
// order, since each one puts back the pointer it found.
ScopedDialogResponder::ScopedDialogResponder(DialogResponder& responder)
    : previous_(set_dialog_responder(&responder)) {}

ScopedDialogResponder::~ScopedDialogResponder() { set_dialog_responder(previous_); }

QMessageBox::StandardButton unattended_answer(QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton default_button) {
  // A stated default wins outright. Otherwise refusing buttons are tried first and Ok last: Yes
  // with No gives No, and Ok alone gives Ok.
  if (default_button != QMessageBox::NoButton) return default_button;
  for (QMessageBox::StandardButton closing :
       {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Close, QMessageBox::Abort, QMessageBox::Ok}) {
    if (buttons.testFlag(closing)) return closing;
  }
  // Save against Discard and the like: no answer is safe to assume.
  return QMessageBox::NoButton;
}

QAbstractButton* unattended_button(QMessageBox& box) {
  if (box.escapeButton()) return box.escapeButton();
  const QList<QAbstractButton*> buttons = box.buttons();
  if (buttons.size() == 1) return buttons.front();
  // Roles form the outer loop, so a reject button anywhere beats a "no" button: Yes, No and Cancel
  // gives Cancel. With neither role present the result is null, which callers must handle.
  for (QMessageBox::ButtonRole role : {QMessageBox::RejectRole, QMessageBox::NoRole}) {
    for (QAbstractButton* button : buttons) {
      if (box.buttonRole(button) == role) return button;
    }
  }
  return nullptr;
}

}  // namespace kalvoro::ui
