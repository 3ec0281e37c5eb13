/*
 * Turns modal questions into plain request records, passes them to whatever dialog_responder()
 * returns at that moment, and reduces the answers to simple values. Message, file and input calls
 * share small helpers that fill the common fields; the public functions add what is special to
 * their kind and interpret the result. Because nothing here opens a window itself, a responder
 * that never shows one can stand in for the widgets. Cancelling comes back as empty strings from
 * the file functions and as an absent value from the input functions. The only state kept between
 * calls is the installed flag.
 */
#include "ui/kit/themed_dialogs.h"

#include <QDialog>
#include <QMenu>
#include <QPushButton>

#include <algorithm>

#include "ui/kit/button_looks.h"

namespace kalvoro::ui {

// Serves input prompts as well as file dialogs, so a change to a shared rule affects both. The
// 14px text size is also the basis on which _fit_file_dialog measures column widths
// (FILE_DIALOG_TEXT_PX), so change the two together or the detail columns no longer fit their
// text. The selectors handed to disabled_button_rules repeat those of the button rule; a dialog
// type added to one belongs in the other too.
const QString FILE_DIALOG_STYLE = QString(R"(
QFileDialog, QInputDialog {
  background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #eff4fb, stop:1 #dde7f3);
  font-size: 14px;
}
QFileDialog QLabel, QInputDialog QLabel {
  color: #203b63;
  font-size: 14px;
  font-weight: 600;
}
QFileDialog QLineEdit, QFileDialog QComboBox, QFileDialog QListView, QFileDialog QTreeView,
QInputDialog QLineEdit, QInputDialog QComboBox, QInputDialog QSpinBox, QInputDialog QDoubleSpinBox {
  background: #ffffff;
  color: #203b63;
  border: 1px solid #c1cddd;
  border-radius: 10px;
  padding: 7px 9px;
  font-size: 14px;
}
QFileDialog QHeaderView::section {
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f7f9fd, stop:1 #e6edf7);
  color: #203b63;
  border: none;
  border-bottom: 1px solid #c7d1e0;
  padding: 6px;
  font-size: 14px;
  font-weight: 700;
}
QFileDialog QPushButton, QInputDialog QPushButton {
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #355884, stop:1 #27456d);
  color: #ffffff;
  border: 1px solid #244263;
  border-radius: 10px;
  padding: 8px 16px;
  font-size: 14px;
  font-weight: 700;
  min-width: 112px;
}
QFileDialog QPushButton:hover, QInputDialog QPushButton:hover {
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #426998, stop:1 #30527e);
}
)") + disabled_button_rules("QFileDialog QPushButton, QInputDialog QPushButton");

namespace {

// Set once routing to the themed boxes is in place; a second install does nothing.
bool _dravik_themed_installed = false;

// Common path of the four ready-made boxes and _exec_message_box. The default button is passed on
// even when it is NoButton, leaving that case to the responder.
QMessageBox::StandardButton ask(QWidget* parent, DialogKind kind, const QString& title, const QString& text,
                                QMessageBox::StandardButtons buttons, QMessageBox::StandardButton default_button) {
  MessageRequest request;
  request.parent = parent;
  request.kind = kind;
  request.title = title;
  request.text = text;
  request.buttons = buttons;
  request.default_button = default_button;
  return dialog_responder().message(request);
}

FileAnswer ask_file(QWidget* parent, DialogKind kind, const QString& title, const QString& directory,
                    const QString& filter) {
  FileRequest request;
  request.parent = parent;
  request.kind = kind;
  request.title = title;
  request.directory = directory;
  request.filter = filter;
  return dialog_responder().file(request);
}

// Fills only the fields that all input kinds share. The caller must still set those of its own
// kind, such as text, items or the number range, before sending the request.
InputRequest input_request(QWidget* parent, DialogKind kind, const QString& title, const QString& label) {
  InputRequest request;
  request.parent = parent;
  request.kind = kind;
  request.title = title;
  request.label = label;
  return request;
}

}  // namespace

// This function and the three after it differ only in the DialogKind they send; the default
// buttons are set in the header.
QMessageBox::StandardButton themed_information(QWidget* parent, const QString& title, const QString& text,
                                               QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton default_button) {
  return ask(parent, DialogKind::Information, title, text, buttons, default_button);
}

QMessageBox::StandardButton themed_warning(QWidget* parent, const QString& title, const QString& text,
                                           QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton default_button) {
  return ask(parent, DialogKind::Warning, title, text, buttons, default_button);
}

QMessageBox::StandardButton themed_critical(QWidget* parent, const QString& title, const QString& text,
                                            QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton default_button) {
  return ask(parent, DialogKind::Critical, title, text, buttons, default_button);
}

QMessageBox::StandardButton themed_question(QWidget* parent, const QString& title, const QString& text,
                                            QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton default_button) {
  return ask(parent, DialogKind::Question, title, text, buttons, default_button);
}

std::unique_ptr<ThemedMessageBox> _build_message_box(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                                     const QString& text, QMessageBox::StandardButtons buttons,
                                                     QMessageBox::StandardButton default_button) {
  // The box has two possible owners, the returned unique_ptr and its Qt parent, so release it
  // before the parent is destroyed. Destroying it first is fine, since a QObject then removes
  // itself from its parent.
  auto box = std::make_unique<ThemedMessageBox>(parent);
  box->setIcon(icon);
  box->setWindowTitle(title);
  box->setText(text);
  box->setStandardButtons(buttons);
  // Without a named button no default is set here, and QMessageBox picks one itself when shown.
  if (default_button != QMessageBox::NoButton) box->setDefaultButton(default_button);
  return box;
}

// Translates the icon back into a DialogKind and goes through ask, not through _build_message_box,
// so the current responder answers this box like the others.
QMessageBox::StandardButton _exec_message_box(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                              const QString& text, QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton default_button) {
  // Information is the fallback: QMessageBox::NoIcon matches none of the tests below and is asked
  // as Information.
  DialogKind kind = DialogKind::Information;
  if (icon == QMessageBox::Warning) kind = DialogKind::Warning;
  if (icon == QMessageBox::Critical) kind = DialogKind::Critical;
  if (icon == QMessageBox::Question) kind = DialogKind::Question;
  return ask(parent, kind, title, text, buttons, default_button);
}

std::unique_ptr<ThemedMessageBox> themed_message_box(QWidget* parent) {
  return std::make_unique<ThemedMessageBox>(parent);
}

QAbstractButton* run_message_box(QMessageBox& box) { return dialog_responder().custom_message(box); }

// Uses buttons of its own in place of standard ones, so the choice is found by comparing the
// returned pointer with the buttons added here. The box must therefore outlive the comparison.
UnsavedChangesChoice ask_unsaved_changes(QWidget* parent, const QString& title, const QString& text) {
  auto box = themed_message_box(parent);
  box->setWindowTitle(title);
  box->setIcon(QMessageBox::Question);
  box->setText(text);
  QPushButton* save = box->addButton("Simpan", QMessageBox::AcceptRole);
  QPushButton* discard = box->addButton("Buang", QMessageBox::DestructiveRole);
  QPushButton* cancel = box->addButton("Batal", QMessageBox::RejectRole);
  // Enter saves, the choice that loses no work.
  box->setDefaultButton(save);
  box->setEscapeButton(cancel);
  QAbstractButton* clicked = run_message_box(*box);
  if (clicked == save) return UnsavedChangesChoice::save;
  // Everything other than the two explicit buttons counts as cancel, including a null pointer when
  // no button was clicked. Changes are thus discarded only on a click on that very button.
  return clicked == discard ? UnsavedChangesChoice::discard : UnsavedChangesChoice::cancel;
}

void install_themed_messagebox() {
  if (_dravik_themed_installed) return;
  _dravik_themed_installed = true;
}

bool is_themed_messagebox_installed() { return _dravik_themed_installed; }

std::pair<QString, QString> themed_get_open_file_name(QWidget* parent, const QString& title,
                                                      const QString& directory, const QString& filter) {
  const FileAnswer answer = ask_file(parent, DialogKind::OpenFile, title, directory, filter);
  if (answer.paths.isEmpty() && answer.selected_filter.isEmpty()) return {};
  // value(0) gives an empty string when the list is empty, where indexing would be invalid. An
  // answer with a filter but no path yields an empty path beside that filter, so callers should
  // test the path.
  return {answer.paths.value(0), answer.selected_filter};
}

std::pair<QStringList, QString> themed_get_open_file_names(QWidget* parent, const QString& title,
                                                           const QString& directory, const QString& filter) {
  FileAnswer answer = ask_file(parent, DialogKind::OpenFiles, title, directory, filter);
  // Needs no check for cancelling: an empty answer already gives an empty list and an empty
  // filter.
  return {answer.paths, answer.selected_filter};
}

std::pair<QString, QString> themed_get_save_file_name(QWidget* parent, const QString& title,
                                                      const QString& directory, const QString& filter) {
  const FileAnswer answer = ask_file(parent, DialogKind::SaveFile, title, directory, filter);
  if (answer.paths.isEmpty() && answer.selected_filter.isEmpty()) return {};
  return {answer.paths.value(0), answer.selected_filter};
}

QString themed_get_existing_directory(QWidget* parent, const QString& title, const QString& directory) {
  // The empty filter has no effect, because _build_file_dialog sets name filters only for kinds
  // other than Folder.
  return ask_file(parent, DialogKind::Folder, title, directory, {}).paths.value(0);
}

std::optional<QString> themed_get_text(QWidget* parent, const QString& title, const QString& label,
                                       const QString& text) {
  InputRequest request = input_request(parent, DialogKind::TextInput, title, label);
  request.text = text;
  const InputAnswer answer = dialog_responder().input(request);
  if (!answer) return std::nullopt;
  // An answer holding empty text is returned as an empty string, not as absent, so callers can
  // tell an accepted blank from a cancelled prompt.
  return answer->toString();
}

std::optional<QString> themed_get_item(QWidget* parent, const QString& title, const QString& label,
                                       const QStringList& items, int current, bool editable) {
  InputRequest request = input_request(parent, DialogKind::ItemInput, title, label);
  request.items = items;
  // A position in items, not the text of an entry.
  request.current_item = current;
  request.editable = editable;
  const InputAnswer answer = dialog_responder().input(request);
  if (!answer) return std::nullopt;
  // Returns the text, not its index, and does not compare it with items. With editable set,
  // callers should be ready for text that is not in the list.
  return answer->toString();
}

std::optional<int> themed_get_int(QWidget* parent, const QString& title, const QString& label, int value,
                                  int minimum, int maximum, int step) {
  InputRequest request = input_request(parent, DialogKind::IntegerInput, title, label);
  request.value = value;
  request.minimum = minimum;
  request.maximum = maximum;
  request.step = step;
  const InputAnswer answer = dialog_responder().input(request);
  if (!answer) return std::nullopt;
  bool ok = false;
  const int chosen = answer->toInt(&ok);
  // An answer that does not convert to a whole number is treated like a cancelled prompt, so
  // callers never receive a made-up 0.
  if (!ok) return std::nullopt;
  // Holds the range whatever the responder answers: with 0 to 100, an answer of 150 returns 100
  // and -5 returns 0. std::clamp requires minimum not to exceed maximum, so callers must pass them
  // in order.
  return std::clamp(chosen, minimum, maximum);
}

std::optional<double> themed_get_double(QWidget* parent, const QString& title, const QString& label, double value,
                                        double minimum, double maximum, int decimals, double step) {
  InputRequest request = input_request(parent, DialogKind::RealInput, title, label);
  request.value = value;
  request.minimum = minimum;
  request.maximum = maximum;
  request.decimals = decimals;
  request.step = step;
  const InputAnswer answer = dialog_responder().input(request);
  if (!answer) return std::nullopt;
  bool ok = false;
  const double chosen = answer->toDouble(&ok);
  if (!ok) return std::nullopt;
  return std::clamp(chosen, minimum, maximum);
}

QAction* exec_context_menu(QMenu& menu, const QPoint& global_position) {
  return dialog_responder().context_menu(menu, global_position);
}

// The dialog is passed by reference and stays the caller's, so its fields can still be read after
// the result code returns.
int exec_dialog(QDialog& dialog) { return dialog_responder().modal_dialog(dialog); }

}  // namespace kalvoro::ui
