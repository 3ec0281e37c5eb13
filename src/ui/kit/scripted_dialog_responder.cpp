/*
 * Answers dialogs from a queue of scripted answers and keeps a record of each request. While an
 * instance lives it is the installed responder, and the one before it returns when it is
 * destroyed. Each request method stores a record, takes the next answer from the front of the
 * queue and checks that it fits what was offered. Without a usable answer it falls back to what
 * closing or cancelling the dialog would give. Answers that do not fit are also written to the
 * error list, so a test can check both lists afterwards.
 */
#include "ui/kit/scripted_dialog_responder.h"

#include <QAbstractButton>
#include <QAction>
#include <QPushButton>
#include <QMenu>

namespace kalvoro::ui {

namespace {

const std::set<DialogKind> kStandardBoxes = {DialogKind::Information, DialogKind::Warning, DialogKind::Critical,
                                             DialogKind::Question};

// Reduces a label to what the user reads, without shortcut and mnemonic marks. "Save &&
// &Close\tCtrl+S" loses the part from the tab on, "&&" is parked as a control character, the
// single "&" is removed and the parked one returns, giving "Save & Close". Scripted texts pass
// through here too, so a script must write a real ampersand as "&&".
QString plain_entry_text(QString text) {
  text = text.section('\t', 0, 0);
  text.replace("&&", QString(QChar(0x1)));
  text.remove('&');
  text.replace(QChar(0x1), "&");
  return text.trimmed();
}

// Flattens the menu depth first. An entry that opens a submenu is replaced by that submenu's
// entries, so a script names only the final entry and not the path to it.
void collect_entries(const QMenu& menu, QList<QAction*>& entries) {
  for (QAction* action : menu.actions()) {
    if (action->isSeparator()) continue;
    if (QMenu* sub = action->menu()) {
      collect_entries(*sub, entries);
      continue;
    }
    entries.append(action);
  }
}

}  // namespace

// Fits any of the four standard boxes, so the script does not check whether a warning or a
// question was shown; a test reads that from the record.
ScriptedAnswer ScriptedAnswer::press(QMessageBox::StandardButton button) {
  ScriptedAnswer answer;
  answer.kinds = kStandardBoxes;
  answer.button = button;
  return answer;
}

ScriptedAnswer ScriptedAnswer::click(const QString& button_text) {
  ScriptedAnswer answer;
  answer.kinds = {DialogKind::CustomMessageBox};
  answer.choice = button_text;
  return answer;
}

// Also fits a list prompt, where it acts just as choose does; choose is stricter in that it does
// not fit a text prompt.
ScriptedAnswer ScriptedAnswer::type(const QString& text) {
  ScriptedAnswer answer;
  answer.kinds = {DialogKind::TextInput, DialogKind::ItemInput};
  answer.choice = text;
  return answer;
}

ScriptedAnswer ScriptedAnswer::choose(const QString& item) {
  ScriptedAnswer answer;
  answer.kinds = {DialogKind::ItemInput};
  answer.choice = item;
  return answer;
}

// One double serves both number prompts; input converts it to int when a whole number is asked
// for.
ScriptedAnswer ScriptedAnswer::number(double value) {
  ScriptedAnswer answer;
  answer.kinds = {DialogKind::IntegerInput, DialogKind::RealInput};
  answer.value = value;
  return answer;
}

// Fits all four file kinds, whereas paths_of fits only the prompt for several files.
ScriptedAnswer ScriptedAnswer::path(const QString& chosen, const QString& selected_filter) {
  ScriptedAnswer answer;
  answer.kinds = {DialogKind::OpenFile, DialogKind::OpenFiles, DialogKind::SaveFile, DialogKind::Folder};
  answer.paths = QStringList{chosen};
  answer.selected_filter = selected_filter;
  return answer;
}

ScriptedAnswer ScriptedAnswer::paths_of(const QStringList& chosen, const QString& selected_filter) {
  ScriptedAnswer answer;
  answer.kinds = {DialogKind::OpenFiles};
  answer.paths = chosen;
  answer.selected_filter = selected_filter;
  return answer;
}

ScriptedAnswer ScriptedAnswer::menu(const QString& entry_text) {
  ScriptedAnswer answer;
  answer.kinds = {DialogKind::ContextMenu};
  answer.choice = entry_text;
  return answer;
}

ScriptedAnswer ScriptedAnswer::dialog(std::function<int(QDialog&)> handler) {
  ScriptedAnswer answer;
  answer.kinds = {DialogKind::ModalDialog};
  answer.on_dialog = std::move(handler);
  return answer;
}

// The handler only returns the code: the dialog is not run and its accept() is not called, so
// anything tied to that does not happen. Use dialog with a handler of your own when it must.
ScriptedAnswer ScriptedAnswer::accept_dialog() {
  return dialog([](QDialog&) { return static_cast<int>(QDialog::Accepted); });
}

// No kinds are set, and take skips the kind check for a cancel, so this fits whatever dialog comes
// next.
ScriptedAnswer ScriptedAnswer::cancel_any() {
  ScriptedAnswer answer;
  answer.cancel = true;
  return answer;
}

// Installing returns the responder that was active, which the destructor puts back. Nested
// instances must therefore be destroyed in reverse order of creation.
ScriptedDialogResponder::ScriptedDialogResponder() : previous_(set_dialog_responder(this)) {}

ScriptedDialogResponder::~ScriptedDialogResponder() { set_dialog_responder(previous_); }

ScriptedDialogResponder& ScriptedDialogResponder::push(ScriptedAnswer answer) {
  answers_.push_back(std::move(answer));
  return *this;
}

// Returns copies, which stay valid after clear or further requests.
std::vector<DialogRecord> ScriptedDialogResponder::records_of(DialogKind kind) const {
  std::vector<DialogRecord> found;
  for (const DialogRecord& record : records_) {
    if (record.kind == kind) found.push_back(record);
  }
  return found;
}

void ScriptedDialogResponder::clear() {
  answers_.clear();
  records_.clear();
  errors_.clear();
}

void ScriptedDialogResponder::report(const DialogRecord& record, const QString& problem) {
  // Gives a line such as: warning "Disk": the scripted button is not offered.
  errors_.append(QString("%1 \"%2\": %3").arg(dialog_kind_name(record.kind), record.title, problem));
}

// Callers pass the record already stored in the list, not their local copy, because the mark set
// here must show up in what the test reads. An empty queue is not an error: the request simply
// counts as unanswered.
std::optional<ScriptedAnswer> ScriptedDialogResponder::take(DialogRecord& record) {
  if (answers_.empty()) return std::nullopt;
  ScriptedAnswer answer = std::move(answers_.front());
  // The answer is removed before its kind is checked, so one that does not fit is used up and the
  // next request gets the one after it.
  answers_.pop_front();
  if (!answer.cancel && !answer.kinds.empty() && !answer.kinds.count(record.kind)) {
    report(record, "the next scripted answer is for another kind of dialog");
    return std::nullopt;
  }
  record.answered_by_script = true;
  return answer;
}

QMessageBox::StandardButton ScriptedDialogResponder::message(const MessageRequest& request) {
  DialogRecord record;
  record.kind = request.kind;
  record.title = request.title;
  record.text = request.text;
  record.buttons = request.buttons;
  record.default_button = request.default_button;
  records_.push_back(record);
  const std::optional<ScriptedAnswer> answer = take(records_.back());
  // Worked out in advance because three cases end in it: no answer, a scripted cancel, and a
  // button the box does not offer.
  const QMessageBox::StandardButton closing = unattended_answer(request.buttons, request.default_button);
  if (!answer || answer->cancel) return closing;
  if (!request.buttons.testFlag(answer->button)) {
    report(records_.back(), "the scripted button is not offered");
    return closing;
  }
  return answer->button;
}

QAbstractButton* ScriptedDialogResponder::custom_message(QMessageBox& box) {
  DialogRecord record;
  record.kind = DialogKind::CustomMessageBox;
  record.title = box.windowTitle();
  record.text = box.text();
  record.informative_text = box.informativeText();
  for (QAbstractButton* button : box.buttons()) record.options.append(button->text());
  record.default_button = box.standardButton(box.defaultButton());
  records_.push_back(record);

  QAbstractButton* chosen = nullptr;
  const std::optional<ScriptedAnswer> answer = take(records_.back());
  if (answer && !answer->cancel) {
    for (QAbstractButton* button : box.buttons()) {
      // Compared without mnemonics, so "Delete" finds a button labelled "&Delete". The loop runs
      // on, so of two buttons with the same text the last is taken.
      if (plain_entry_text(button->text()) == plain_entry_text(answer->choice)) chosen = button;
    }
    if (!chosen) report(records_.back(), QString("no button \"%1\"").arg(answer->choice));
  }
  // Reached for an empty queue, a cancel and an unknown button text alike.
  if (!chosen) chosen = unattended_button(box);
  // Clicking lets the box itself record the clicked button and finish, as a real run does.
  if (chosen) chosen->click();
  return box.clickedButton();
}

InputAnswer ScriptedDialogResponder::input(const InputRequest& request) {
  DialogRecord record;
  record.kind = request.kind;
  record.title = request.title;
  record.text = request.label;
  record.options = request.items;
  records_.push_back(record);
  const std::optional<ScriptedAnswer> answer = take(records_.back());
  if (!answer || answer->cancel) return std::nullopt;
  switch (request.kind) {
    case DialogKind::ItemInput:
      // Only a fixed list is checked; an editable one accepts any text, as a user could type it.
      if (!request.editable && !request.items.contains(answer->choice)) {
        report(records_.back(), QString("\"%1\" is not one of the items").arg(answer->choice));
        return std::nullopt;
      }
      return QVariant(answer->choice);
    // The cast drops the fraction, so 2.7 becomes 2. The result must be an int here and a double
    // below, as InputAnswer promises its readers.
    case DialogKind::IntegerInput: return QVariant(static_cast<int>(answer->value.toDouble()));
    case DialogKind::RealInput: return QVariant(answer->value.toDouble());
    default: return QVariant(answer->choice);
  }
}

FileAnswer ScriptedDialogResponder::file(const FileRequest& request) {
  DialogRecord record;
  record.kind = request.kind;
  record.title = request.title;
  record.directory = request.directory;
  record.filter = request.filter;
  records_.push_back(record);
  const std::optional<ScriptedAnswer> answer = take(records_.back());
  if (!answer || answer->cancel) return {};
  FileAnswer chosen;
  // Every kind but OpenFiles returns at most one path, even if the script holds several.
  chosen.paths = request.kind == DialogKind::OpenFiles ? answer->paths : answer->paths.mid(0, 1);
  chosen.selected_filter = answer->selected_filter;
  // Without a scripted filter the first one offered counts as selected: "Images (*.png);;All (*)"
  // gives "Images (*.png)". A folder prompt has no filter to report.
  if (chosen.selected_filter.isEmpty() && request.kind != DialogKind::Folder)
    chosen.selected_filter = request.filter.section(";;", 0, 0);
  return chosen;
}

QAction* ScriptedDialogResponder::context_menu(QMenu& menu, const QPoint&) {
  DialogRecord record;
  record.kind = DialogKind::ContextMenu;
  record.title = menu.title();
  QList<QAction*> entries;
  collect_entries(menu, entries);
  // Disabled and hidden entries are recorded too, so a test can see that they exist.
  for (QAction* action : entries) record.options.append(plain_entry_text(action->text()));
  records_.push_back(record);
  const std::optional<ScriptedAnswer> answer = take(records_.back());
  if (!answer || answer->cancel) return nullptr;
  for (QAction* action : entries) {
    if (plain_entry_text(action->text()) != plain_entry_text(answer->choice)) continue;
    // The first entry with the text decides. If it is disabled or hidden the answer is nullptr,
    // and later entries of the same name are not tried.
    if (!action->isEnabled() || !action->isVisible()) {
      report(records_.back(), QString("entry \"%1\" cannot be chosen").arg(answer->choice));
      return nullptr;
    }
    // A chosen entry triggers, as it does when picked in a running menu.
    action->trigger();
    return action;
  }
  report(records_.back(), QString("no entry \"%1\"").arg(answer->choice));
  return nullptr;
}

int ScriptedDialogResponder::modal_dialog(QDialog& dialog) {
  DialogRecord record;
  record.kind = DialogKind::ModalDialog;
  record.title = dialog.windowTitle();
  records_.push_back(record);
  const std::optional<ScriptedAnswer> answer = take(records_.back());
  // An answer without a handler, such as one whose kinds are empty, also counts as a rejection.
  if (!answer || answer->cancel || !answer->on_dialog) return QDialog::Rejected;
  // The dialog is not executed here. The handler gets it as the caller built it, may fill in
  // fields or press buttons, and its return value becomes the dialog's result.
  return answer->on_dialog(dialog);
}

}  // namespace kalvoro::ui
