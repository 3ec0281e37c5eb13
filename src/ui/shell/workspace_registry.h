#pragma once
// The workspace windows by project scope. The shell knows only the structure window;
// windows of other scopes (the architecture window) live in libraries above the shell and
// are registered at start-up, so routing never names them.
#include <QString>

#include <functional>

namespace kalvoro::ui {

class MainWindow;
enum class WindowStart;

// Makes and initialises a window for a start (see MainWindow::create).
using WorkspaceWindowFactory = std::function<MainWindow*(WindowStart start)>;

// Registers (or replaces) the window of a scope; the scope is normalised first.
void register_workspace_window(const QString& scope, WorkspaceWindowFactory factory);

// A new window for a scope: the registered one, the structure window for "structure"
// when none is registered. Throws OperationError when no window serves the scope.
MainWindow* create_workspace_window(const QString& scope, WindowStart start);

}  // namespace kalvoro::ui
