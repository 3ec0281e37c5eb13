#pragma once
// Shared set-up of the workspace window tests: an empty store, no remembered project, a
// scripted dialog responder, and windows that are closed and destroyed after each test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QTest>

#include <vector>

#include "core/store/database.h"
#include "support/temp_store.h"
#include "support/workspace_windows.h"
#include "support/workspaces.h"
#include "ui/kit/scripted_dialog_responder.h"
#include "ui/shell/main_window.h"

namespace kalvoro::ui::test {

class WorkspaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::kalvoro::test::register_workspaces();
    QApplication::setQuitOnLastWindowClosed(false);
    ::kalvoro::test::empty_store();
  }

  void TearDown() override {
    for (const QPointer<MainWindow>& window : windows_) {
      if (window) delete window.data();
    }
    windows_.clear();
    ::kalvoro::test::close_workspace_windows();  // and the windows routing made
  }

  // Makes the window the active one, so keyboard focus lands in it.
  static void activate(QWidget* window) {
    window->activateWindow();
    QApplication::setActiveWindow(window);
    (void)QTest::qWaitForWindowActive(window, 1000);
  }

  template <class T = MainWindow>
  T* open_window(WindowStart start = WindowStart::with_startup_project, const QString& startup_file = {}) {
    T* window = nullptr;
    if constexpr (std::is_same_v<T, MainWindow>) {
      window = MainWindow::create<MainWindow>(start, startup_file);
    } else {
      window = MainWindow::create<T>(start);
    }
    windows_.emplace_back(window);
    return window;
  }

  long long make_project(const std::string& name, const std::string& scope = "structure") {
    return get_database().create_project(name, "Bandung", "2026-01-05", scope);
  }

  ScriptedDialogResponder dialogs;

 private:
  std::vector<QPointer<MainWindow>> windows_;
};

using ::kalvoro::test::settle;

}  // namespace kalvoro::ui::test
