#pragma once
// Small operations shared by the workspace windows and their dialogs: display names of
// element types and project scopes, the running version, and opening a file with the
// desktop's default application.
#include <QString>

#include "core/common/json.h"

class QAbstractButton;
class QAction;
class QWidget;

namespace kalvoro::ui {

// The display name of an element type key ("roundcolumn" gives "Kolom Bulat"); a type not
// in the table is shown as given (blanks trimmed), an empty one as "-".
QString element_display_name(const QString& element_type);
// "Structure" or "Architecture"; anything else, empty included, gives "Structure".
QString scope_display_name(const QString& scope);
// The scope a project opens in: "architecture", else "structure".
QString normalize_workspace_scope(const QString& scope);

// A payload value as identity text: empty for absent, null, "", 0 and false; a number in
// its shortest form, a text trimmed, anything else as compact JSON.
QString payload_identity_text(const Json* value);

// The application's version (blanks trimmed), or "0.0.0" when it is empty or there is no
// application object.
QString runtime_app_version();

// Opens a file with its registered application. The path is handed over as one argument,
// never through a command interpreter. Throws OperationError with the user message when
// the file is missing or nothing could open it.
void open_external_file(const QString& path);

// A drawing reference opens at once when its real target is an existing regular file of
// the drawing types (pdf, dwg, jpg, jpeg, png). Anything else, such as a program a
// project file points at, is opened only when the user agrees to a question naming the
// real path, with No as the default. Returns whether to open.
bool confirm_reference_opening(QWidget* parent, const QString& title, const QString& path);

// A command's menu action and toolbar button together; either may be absent.
void set_command_enabled(QAction* action, QAbstractButton* button, bool enabled);
void set_command_tooltip(QAction* action, QWidget* button, const QString& tooltip);

// The sheet of the sidebar's status lines ("Linked aktif", "File utama tersedia", ...).
QString status_label_style(const QString& colour);

}  // namespace kalvoro::ui
