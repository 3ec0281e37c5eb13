#pragma once
// The architecture workspace: a MainWindow for projects of scope "architecture" with its
// own tabs and forms. Made like every workspace, through MainWindow::create<T>().
#include "ui/shell/main_window.h"

namespace kalvoro::ui {

class ArchitectureMainWindow : public MainWindow {
  Q_OBJECT

 public:
  static constexpr const char* WORKSPACE_SCOPE = "architecture";
  static constexpr const char* WORKSPACE_LABEL = "Architecture";

  ArchitectureMainWindow();

  QString workspace_scope() const override { return WORKSPACE_SCOPE; }
  QString workspace_label() const override { return WORKSPACE_LABEL; }

  std::vector<TabDefinition> get_tab_definitions() const override;
  std::map<QString, FormFactory> get_form_definitions() const override;
  void setup_ui() override;
};

}  // namespace kalvoro::ui
