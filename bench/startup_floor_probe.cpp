// The floor of the start-up: a process that shows an empty main window in the program's
// identity and the workspace's theme, nothing else, and ends when it has been painted
// (see startup_probe_exit.cpp).
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QWidget>

#include "ui/kit/startup.h"
#include "ui/shell/window_texts.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  kalvoro::ui::apply_application_identity();
  QMainWindow window;
  window.setWindowTitle("Kalvoro");
  window.setMinimumSize(1400, 900);
  for (const char* menu : {"File", "Tools", "Setting", "Help"}) window.menuBar()->addMenu(menu);
  window.setCentralWidget(new QWidget);
  window.setStatusBar(new QStatusBar);
  window.setStyleSheet(kalvoro::ui::WindowTexts::workspace_style_sheet());
  window.showMaximized();
  return application.exec();
}
