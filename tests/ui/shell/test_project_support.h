#pragma once
// Shared set-up of the project command, file and reference tests: an empty store, no
// remembered project, a scripted dialog responder, windows destroyed after each test, and
// a way to run a command as in an interactive session (the save prompts are skipped in a
// headless run).
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QPointer>
#include <QStatusBar>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/common/runtime_paths.h"
#include "core/common/text.h"
#include "core/store/database.h"
#include "support/test_env.h"
#include "support/temp_store.h"
#include "support/workspace_windows.h"
#include "support/workspaces.h"
#include "ui/kit/scripted_dialog_responder.h"
#include "ui/shell/main_window.h"
#include "ui/shell/open_project_dialog.h"
#include "ui/shell/project_setup_dialog.h"

namespace kalvoro::ui::test {

namespace fs = std::filesystem;

// While it lives, QT_QPA_PLATFORM names a platform with a screen, so the program behaves
// as in an interactive session (the running application stays offscreen).
class InteractiveSession {
 public:
  InteractiveSession() : saved_(qgetenv("QT_QPA_PLATFORM")) { qputenv("QT_QPA_PLATFORM", "xcb"); }
  ~InteractiveSession() { qputenv("QT_QPA_PLATFORM", saved_); }
  InteractiveSession(const InteractiveSession&) = delete;
  InteractiveSession& operator=(const InteractiveSession&) = delete;

 private:
  QByteArray saved_;
};

// A setup dialog answer: fills the given fields and presses the confirm button.
struct SetupAnswer {
  std::optional<QString> name;
  std::optional<QString> location;
  std::optional<QString> scope;
  // Filled with what the dialog showed before the answer changed it.
  Json* shown = nullptr;
  bool* scope_editable = nullptr;
};

inline ScriptedAnswer fill_setup(SetupAnswer answer) {
  return ScriptedAnswer::dialog([answer](QDialog& dialog) {
    auto* setup = dynamic_cast<ProjectSetupDialog*>(&dialog);
    if (!setup) return static_cast<int>(QDialog::Rejected);
    if (answer.shown) *answer.shown = setup->get_data();
    if (answer.scope_editable) *answer.scope_editable = setup->scope_input->isEnabled();
    if (answer.name) setup->name_input->setText(*answer.name);
    if (answer.location) setup->location_input->setText(*answer.location);
    if (answer.scope) setup->scope_input->setCurrentIndex(setup->scope_input->findData(*answer.scope));
    setup->ok_btn->click();
    return setup->result();
  });
}

// An open-project dialog answer: chooses the row of the project with this id.
inline ScriptedAnswer choose_project(long long project_id, QStringList* listed = nullptr) {
  return ScriptedAnswer::dialog([project_id, listed](QDialog& dialog) {
    auto* chooser = dynamic_cast<OpenProjectDialog*>(&dialog);
    if (!chooser) return static_cast<int>(QDialog::Rejected);
    for (int row = 0; row < chooser->project_table->rowCount(); ++row) {
      if (listed) *listed << chooser->project_table->item(row, 0)->text();
      if (chooser->project_table->item(row, 0)->data(Qt::UserRole).toLongLong() == project_id) {
        chooser->project_table->selectRow(row);
      }
    }
    chooser->open_btn->click();
    return chooser->result();
  });
}

class ProjectWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::kalvoro::test::register_workspaces();
    QApplication::setQuitOnLastWindowClosed(false);
    ::kalvoro::test::empty_store();
    folder = ::kalvoro::test::make_temp_dir("projects");
  }

  void TearDown() override { ::kalvoro::test::close_workspace_windows(); }

  // A structure window built headless for routing: no start-up project, no update check.
  MainWindow* open_window() { return MainWindow::create<MainWindow>(WindowStart::for_routing); }

  long long make_project(const std::string& name, const std::string& scope = "structure") {
    return get_database().create_project(name, "Bandung", "2026-01-05", scope);
  }

  QString path_in_folder(const std::string& name) const { return to_qstring((folder / name).string()); }

  static std::vector<ProjectRecord> active_projects() { return get_database().list_projects(); }
  static std::vector<ProjectRecord> all_projects() { return get_database().list_projects(true); }

  static QString status_of(MainWindow* window) { return window->status_bar->currentMessage(); }

  static std::vector<QString> titles(const ScriptedDialogResponder& responder) {
    std::vector<QString> out;
    for (const DialogRecord& record : responder.records()) out.push_back(record.title);
    return out;
  }

  fs::path folder;
  ScriptedDialogResponder dialogs;
};

using ::kalvoro::test::settle;

}  // namespace kalvoro::ui::test
