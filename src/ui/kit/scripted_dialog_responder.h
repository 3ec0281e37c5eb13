#pragma once
// A responder that answers from a script and records every request, for tests and any
// run that must not wait on a person. Constructing one installs it; destroying it puts
// the previous responder back.
//
//   ScriptedDialogResponder dialogs;
//   dialogs.push(ScriptedAnswer::press(QMessageBox::Yes));
//   window.delete_project();               // asks themed_question(...)
//   ASSERT_EQ(dialogs.records().size(), 1u);
//   EXPECT_EQ(dialogs.records()[0].title, "Hapus Project");
//
// Answers are used in order, one per request. A request with no answer left gets the
// answer of a user who closes the dialog (see unattended_answer). An answer that does not
// fit its request (a button for a file dialog, a button the box does not offer, a menu
// entry that is missing or disabled) is not used: the request gets the closing answer and
// the mismatch is listed in script_errors().
#include <QDialog>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "ui/kit/dialog_service.h"

namespace kalvoro::ui {

struct ScriptedAnswer {
  std::set<DialogKind> kinds;  // the requests this answer fits; empty fits all
  bool cancel = false;
  QMessageBox::StandardButton button = QMessageBox::NoButton;
  QString choice;  // button text, menu entry, list item or typed text
  QVariant value;  // number prompts
  QStringList paths;
  QString selected_filter;
  std::function<int(QDialog&)> on_dialog;

  // A standard box answered with a button.
  static ScriptedAnswer press(QMessageBox::StandardButton button);
  // A caller-built box answered by clicking the button with this text.
  static ScriptedAnswer click(const QString& button_text);
  // A text prompt, or an editable list prompt, answered with typed text.
  static ScriptedAnswer type(const QString& text);
  // A list prompt answered with one of its items.
  static ScriptedAnswer choose(const QString& item);
  static ScriptedAnswer number(double value);
  // An open-one, save or folder dialog (or open-several with one file).
  static ScriptedAnswer path(const QString& chosen, const QString& selected_filter = {});
  static ScriptedAnswer paths_of(const QStringList& chosen, const QString& selected_filter = {});
  // A context menu answered with the entry of this text ("&" marks ignored).
  static ScriptedAnswer menu(const QString& entry_text);
  // A modal dialog handed to a function that fills it and returns its result code.
  static ScriptedAnswer dialog(std::function<int(QDialog&)> handler);
  static ScriptedAnswer accept_dialog();
  // Any request, answered as a user who closes it.
  static ScriptedAnswer cancel_any();
};

// What one request asked.
struct DialogRecord {
  DialogKind kind = DialogKind::Information;
  QString title;
  QString text;  // box text, or the prompt's label
  QString informative_text;
  QStringList options;  // offered buttons, list items or menu entries
  QMessageBox::StandardButtons buttons = QMessageBox::NoButton;
  QMessageBox::StandardButton default_button = QMessageBox::NoButton;
  QString directory;
  QString filter;
  bool answered_by_script = false;
};

class ScriptedDialogResponder : public DialogResponder {
 public:
  ScriptedDialogResponder();
  ~ScriptedDialogResponder() override;
  ScriptedDialogResponder(const ScriptedDialogResponder&) = delete;
  ScriptedDialogResponder& operator=(const ScriptedDialogResponder&) = delete;

  ScriptedDialogResponder& push(ScriptedAnswer answer);
  const std::vector<DialogRecord>& records() const { return records_; }
  std::vector<DialogRecord> records_of(DialogKind kind) const;
  // The last request, or nullptr when nothing was asked.
  const DialogRecord* last() const { return records_.empty() ? nullptr : &records_.back(); }
  std::size_t pending_answers() const { return answers_.size(); }
  const QStringList& script_errors() const { return errors_; }
  void clear();

  QMessageBox::StandardButton message(const MessageRequest& request) override;
  QAbstractButton* custom_message(QMessageBox& box) override;
  InputAnswer input(const InputRequest& request) override;
  FileAnswer file(const FileRequest& request) override;
  QAction* context_menu(QMenu& menu, const QPoint& global_position) override;
  int modal_dialog(QDialog& dialog) override;

 private:
  // The next answer when it fits the request's kind; a misfit is consumed and reported.
  std::optional<ScriptedAnswer> take(DialogRecord& record);
  void report(const DialogRecord& record, const QString& problem);

  std::deque<ScriptedAnswer> answers_;
  std::vector<DialogRecord> records_;
  QStringList errors_;
  DialogResponder* previous_ = nullptr;
};

}  // namespace kalvoro::ui
