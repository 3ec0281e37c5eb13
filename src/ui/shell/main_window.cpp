#include "ui/shell/main_window.h"

#include "ui/kit/branding.h"
#include "ui/kit/themed_dialogs.h"

namespace kalvoro::ui {

MainWindow::MainWindow(const QString& startup_project_file, QWidget* parent)
    : QMainWindow(parent), startup_project_file_(startup_project_file.trimmed()) {
  install_themed_messagebox();
  setWindowTitle("Kalvoro");
  setWindowIcon(create_brand_icon());
  showMaximized();
}

std::unique_ptr<MainWindow> create_main_window(const QString& startup_project_file) {
  return std::make_unique<MainWindow>(startup_project_file);
}

}  // namespace kalvoro::ui
