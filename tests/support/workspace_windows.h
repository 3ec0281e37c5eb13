#pragma once
// Window teardown for the workspace tests: every workspace window still open, including
// those routing made, is destroyed, and deferred deletions run.
#include <QApplication>
#include <QCoreApplication>
#include <QPointer>

#include <vector>

#include "ui/shell/main_window.h"

namespace kalvoro::test {

inline void close_workspace_windows() {
  // Deleting one window may delete other top-level widgets it owns: hold them guarded.
  std::vector<QPointer<ui::MainWindow>> windows;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* window = qobject_cast<ui::MainWindow*>(widget)) windows.emplace_back(window);
  }
  for (const QPointer<ui::MainWindow>& window : windows) {
    if (window) delete window.data();
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Lets deferred deletions and zero-delay work run.
inline void settle() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

}  // namespace kalvoro::test
