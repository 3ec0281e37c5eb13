#pragma once
// The structure workspace window. This is the start-up stand-in: it carries the window's
// construction contract (an optional start-up project file, shown maximised before the
// constructor returns) until the full workspace replaces it.
#include <QMainWindow>
#include <QString>

#include <memory>

namespace kalvoro::ui {

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit MainWindow(const QString& startup_project_file = {}, QWidget* parent = nullptr);

  const QString& startup_project_file() const { return startup_project_file_; }

 private:
  QString startup_project_file_;
};

// How the entry point makes its window; the one call site that later construction steps
// (a separate initialisation after the object exists) plug into.
std::unique_ptr<MainWindow> create_main_window(const QString& startup_project_file = {});

}  // namespace kalvoro::ui
