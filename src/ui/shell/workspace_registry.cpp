/*
 * Keeps one window factory per normalised scope for the life of the process and makes windows
 * through it, with MainWindow as the fallback for its own scope.
 */
#include "ui/shell/workspace_registry.h"

#include <map>

#include "core/common/errors.h"
#include "ui/shell/main_window.h"
#include "ui/shell/workspace_helpers.h"

namespace kalvoro::ui {

namespace {

// Built on the first call, so a registration made during static initialisation already finds a
// constructed map.
std::map<QString, WorkspaceWindowFactory>& registry() {
  static std::map<QString, WorkspaceWindowFactory> factories;
  return factories;
}

}  // namespace

void register_workspace_window(const QString& scope, WorkspaceWindowFactory factory) {
  registry()[normalize_workspace_scope(scope)] = std::move(factory);
}

MainWindow* create_workspace_window(const QString& scope, WindowStart start) {
  const QString key = normalize_workspace_scope(scope);
  // An empty std::function counts as not registered, since calling it would throw.
  if (const auto found = registry().find(key); found != registry().end() && found->second) {
    return found->second(start);
  }
  if (key == MainWindow::WORKSPACE_SCOPE) return MainWindow::create<MainWindow>(start);
  throw OperationError("Workspace " + scope_display_name(key).toStdString() + " belum tersedia.");
}

}  // namespace kalvoro::ui
