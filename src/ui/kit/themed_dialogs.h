#pragma once
// The program's only way to ask the user anything modal. Every function hands its request
// to the current DialogResponder (dialog_service.h): the themed widgets in a normal run, a
// script in tests. Code anywhere in the program uses these in place of the toolkit's
// static QMessageBox, QInputDialog and QFileDialog operations and of QMenu::exec and
// QDialog::exec.
#include <QMessageBox>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>

#include "ui/kit/dialog_service.h"
#include "ui/kit/themed_message_box.h"

class QDialog;
class QMenu;
class QWidget;

namespace kalvoro::ui {

extern const QString FILE_DIALOG_STYLE;
inline constexpr const char* DEFAULT_FILE_FILTER = "All Files (*.*)";

// The four ready-made boxes, with the arguments and results of QMessageBox's static
// operations.
QMessageBox::StandardButton themed_information(QWidget* parent, const QString& title, const QString& text,
                                               QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                               QMessageBox::StandardButton default_button = QMessageBox::NoButton);
QMessageBox::StandardButton themed_warning(QWidget* parent, const QString& title, const QString& text,
                                           QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                           QMessageBox::StandardButton default_button = QMessageBox::NoButton);
QMessageBox::StandardButton themed_critical(QWidget* parent, const QString& title, const QString& text,
                                            QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                            QMessageBox::StandardButton default_button = QMessageBox::NoButton);
// Enter answers No unless the caller names another default button.
QMessageBox::StandardButton themed_question(
    QWidget* parent, const QString& title, const QString& text,
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No,
    QMessageBox::StandardButton default_button = QMessageBox::No);

// The box the four above show, built but not run: icon, title, text, standard buttons and,
// only when one is named, the default button.
std::unique_ptr<ThemedMessageBox> _build_message_box(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                                     const QString& text, QMessageBox::StandardButtons buttons,
                                                     QMessageBox::StandardButton default_button);
QMessageBox::StandardButton _exec_message_box(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                              const QString& text, QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton default_button);

// A bare themed box for callers with buttons of their own. Set title, icon, text,
// informative text and buttons, then run it with run_message_box and compare the
// returned button with the ones you added.
std::unique_ptr<ThemedMessageBox> themed_message_box(QWidget* parent = nullptr);
QAbstractButton* run_message_box(QMessageBox& box);

// What to do with changes not yet saved when their window closes: the question box with
// "Simpan", "Buang" and "Batal"; Escape or closing the box answers "Batal".
enum class UnsavedChangesChoice { save, discard, cancel };
UnsavedChangesChoice ask_unsaved_changes(QWidget* parent, const QString& title, const QString& text);

// Marks the program-wide routing of standard boxes to the themed ones as done; acts once
// per process (the routing itself is that all code asks through this header).
void install_themed_messagebox();
bool is_themed_messagebox_installed();

// Themed, non-native file dialogs. The directory is a folder or a full default path
// (its file name pre-filled). Results: (path, selected filter), both empty when cancelled.
// Callers add a missing suffix to a save path themselves.
std::pair<QString, QString> themed_get_open_file_name(QWidget* parent, const QString& title,
                                                      const QString& directory = {},
                                                      const QString& filter = DEFAULT_FILE_FILTER);
std::pair<QStringList, QString> themed_get_open_file_names(QWidget* parent, const QString& title,
                                                           const QString& directory = {},
                                                           const QString& filter = DEFAULT_FILE_FILTER);
std::pair<QString, QString> themed_get_save_file_name(QWidget* parent, const QString& title,
                                                      const QString& directory = {},
                                                      const QString& filter = DEFAULT_FILE_FILTER);
// An existing folder, or empty when cancelled.
QString themed_get_existing_directory(QWidget* parent, const QString& title, const QString& directory = {});

// Input prompts; absent when cancelled.
std::optional<QString> themed_get_text(QWidget* parent, const QString& title, const QString& label,
                                       const QString& text = {});
std::optional<QString> themed_get_item(QWidget* parent, const QString& title, const QString& label,
                                       const QStringList& items, int current = 0, bool editable = true);
std::optional<int> themed_get_int(QWidget* parent, const QString& title, const QString& label, int value = 0,
                                  int minimum = -2147483647, int maximum = 2147483647, int step = 1);
std::optional<double> themed_get_double(QWidget* parent, const QString& title, const QString& label,
                                        double value = 0.0, double minimum = -2147483647.0,
                                        double maximum = 2147483647.0, int decimals = 1, double step = 1.0);

// Runs a context menu at a global position; the triggered action or nullptr.
QAction* exec_context_menu(QMenu& menu, const QPoint& global_position);
// Runs any other dialog modally; its result code.
int exec_dialog(QDialog& dialog);

}  // namespace kalvoro::ui
