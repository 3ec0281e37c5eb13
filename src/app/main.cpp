// Entry point: the application object, the themed boxes, the project store, the workspace
// windows, the start-up project file and the structure window; then the event loop. A
// failure before the loop runs ends in the orderly stop of handle_startup_failure (log,
// box, exit code 1).
#include <QApplication>
#include <QFontDatabase>
#include <QPointer>

#include <exception>
#include <future>
#include <memory>
#include <string>

#include "core/common/program_locale.h"
#include "core/store/database.h"
#include "ui/architecture/architecture_workspace.h"
#include "ui/kit/startup.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/shell/main_window.h"

namespace {

std::string trace_of(const char* step, const std::string& type_name) {
  return "Start-up step: " + std::string(step) + "\nException type: " + type_name;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kalvoro::ui;
  std::unique_ptr<QApplication> application;
  // The window deletes itself when closed; routing may replace it with another.
  QPointer<MainWindow> window;
  std::future<void> fonts_ready;
  const char* step = "creating the application object";
  try {
    application = std::make_unique<QApplication>(argc, argv);
    kalvoro::apply_program_locale();
    // The font database reads the whole font configuration before the first text is
    // measured; it is filled aside, after the locale is settled, while the identity, the
    // store and the window are made. Its own lock makes a text measured meanwhile wait.
    fonts_ready = std::async(std::launch::async, [] { QFontDatabase::families(); });
    // Creates, migrates and seeds the store file; the window later takes the same store.
    // Its check reads the whole file, so it runs aside, after the locale is settled, while
    // the program's identity and the window's widgets are made; its failure is still
    // reported at its own step.
    std::future<void> store_opening = std::async(std::launch::async, [] { kalvoro::get_database(); });
    apply_application_identity();
    defer_standard_icons();

    step = "installing the themed message boxes";
    install_themed_messagebox();

    step = "registering the workspaces";
    register_architecture_workspace();

    step = "reading the start-up project file";
    const QString startup_file = resolve_startup_project_file(QApplication::arguments());

    step = "creating the structure window";
    window = create_main_window(startup_file, [&] {
      step = "opening the project store";
      store_opening.get();
      step = "creating the structure window";
    });
  } catch (const std::exception& error) {
    return handle_startup_failure(error.what(), trace_of(step, exception_type_name(error)));
  } catch (...) {
    return handle_startup_failure("", trace_of(step, "unknown (not a standard exception)"));
  }
  return application->exec();
}
