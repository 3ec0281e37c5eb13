#pragma once
// The one seam through which every modal question reaches the user: message boxes,
// input prompts, file and folder dialogs, context menus and any other modal dialog.
// The program asks through the functions of themed_dialogs.h; they hand a request to the
// current DialogResponder. The default responder shows the themed widgets; tests install
// a ScriptedDialogResponder that records each request and answers from a script, so no
// test ever waits on a modal dialog.
#include <QMessageBox>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class QAbstractButton;
class QAction;
class QDialog;
class QMenu;
class QWidget;

namespace kalvoro::ui {

enum class DialogKind {
  Information,
  Warning,
  Critical,
  Question,
  CustomMessageBox,  // a themed box with buttons of the caller's own
  TextInput,
  ItemInput,
  IntegerInput,
  RealInput,
  OpenFile,
  OpenFiles,
  SaveFile,
  Folder,
  ContextMenu,
  ModalDialog,  // any other dialog run modally (project setup, settings, ...)
};

// "information", "warning", ... for diagnostics and test messages.
QString dialog_kind_name(DialogKind kind);

// One of the four standard boxes.
struct MessageRequest {
  QWidget* parent = nullptr;
  DialogKind kind = DialogKind::Information;
  QString title;
  QString text;
  QMessageBox::StandardButtons buttons = QMessageBox::Ok;
  QMessageBox::StandardButton default_button = QMessageBox::NoButton;
};

// A text, list, whole-number or real-number prompt.
struct InputRequest {
  QWidget* parent = nullptr;
  DialogKind kind = DialogKind::TextInput;
  QString title;
  QString label;
  QString text;         // starting text of a text prompt
  QStringList items;    // choices of a list prompt
  int current_item = 0;
  bool editable = true;  // list prompt: the user may type a value of their own
  double value = 0.0;
  double minimum = -2147483647.0;
  double maximum = 2147483647.0;
  double step = 1.0;
  int decimals = 1;
};

// What an input prompt answered: absent when cancelled; a QString for text and list
// prompts, an int for whole numbers, a double for real numbers.
using InputAnswer = std::optional<QVariant>;

struct FileRequest {
  QWidget* parent = nullptr;
  DialogKind kind = DialogKind::OpenFile;
  QString title;
  QString directory;  // a folder, or a full default path whose file name is pre-filled
  QString filter;
};

// Chosen paths (empty when cancelled) and the selected name filter (empty when cancelled).
struct FileAnswer {
  QStringList paths;
  QString selected_filter;
};

class DialogResponder {
 public:
  virtual ~DialogResponder() = default;
  virtual QMessageBox::StandardButton message(const MessageRequest& request) = 0;
  // Runs a box the caller built (themed_message_box); returns the clicked button, or
  // nullptr when the box was closed without one. The box's clickedButton() agrees.
  virtual QAbstractButton* custom_message(QMessageBox& box) = 0;
  virtual InputAnswer input(const InputRequest& request) = 0;
  virtual FileAnswer file(const FileRequest& request) = 0;
  // Runs the menu at a global position; returns the triggered action or nullptr.
  virtual QAction* context_menu(QMenu& menu, const QPoint& global_position) = 0;
  // Runs a dialog modally; returns its result code (QDialog::Accepted or Rejected).
  virtual int modal_dialog(QDialog& dialog) = 0;
};

// The responder in use: the installed one, else the themed default.
DialogResponder& dialog_responder();

// Installs a responder (nullptr: the themed default) and returns the one it replaces.
// The caller keeps ownership and must restore the previous responder before it dies;
// ScopedDialogResponder does both.
DialogResponder* set_dialog_responder(DialogResponder* responder);

// Installs a responder for the life of this object and restores the previous one after.
class ScopedDialogResponder {
 public:
  explicit ScopedDialogResponder(DialogResponder& responder);
  ~ScopedDialogResponder();
  ScopedDialogResponder(const ScopedDialogResponder&) = delete;
  ScopedDialogResponder& operator=(const ScopedDialogResponder&) = delete;

 private:
  DialogResponder* previous_;
};

// The answer a box gets when no one can press a button: its default button, else the
// button that closing the box stands for (Cancel, No, Close, Abort, Ok in that order),
// else NoButton: among buttons like Save and Discard none is safe to assume.
QMessageBox::StandardButton unattended_answer(QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton default_button);

// The button that closing a caller-built box stands for: its escape button, else its only
// button, else the first with the reject role, else the first with the no role; nullptr
// when there is none.
QAbstractButton* unattended_button(QMessageBox& box);

}  // namespace kalvoro::ui
