#pragma once
// What the entry point needs around the window: the program's identity, the start-up
// project file from the command line, and the orderly stop after a failed start (error
// text, "startup_error.log", the error box, exit code 1). Kept here rather than in
// main.cpp so that it can be tested without starting the program.
#include <QString>
#include <QStyle>
#include <QStringList>

#include <filesystem>
#include <string>
#include <vector>

namespace kalvoro::ui {

inline constexpr const char* APP_NAME = "Kalvoro";
inline constexpr const char* APP_ORGANIZATION = "Kalvoro";
inline constexpr const char* APP_VERSION = "3.0.1";
inline constexpr const char* APP_STYLE = "Fusion";
inline constexpr const char* ERROR_LOG_NAME = "startup_error.log";
inline constexpr int STARTUP_SUMMARY_LIMIT = 300;

// Sets name, version, organisation, style and the brand window icon of the running
// application object.
void apply_application_identity();

// `base` (taken over) with its standard icons asked for without style options made when
// first drawn or measured: a menu bar asks for its overflow icon when it is made, which
// reads every image format plugin before the first window is painted, and shows it only
// when the bar overflows.
QStyle* deferred_icons_style(QStyle* base);
// The program's style made so, as the application's style.
void defer_standard_icons();

// The start-up project file: the first argument after the program name, a leading "~"
// expanded to the home folder, taken when its suffix is ".dvk" or ".json" (any case) and
// it exists; empty otherwise. Further arguments are ignored.
QString resolve_startup_project_file(const QStringList& arguments);

// "Application failed to start:\n\n{message}\n\n{trace}".
std::string build_startup_error_text(const std::string& message, const std::string& trace);

// The line the error box shows: the first non-empty line (blanks trimmed) that is not the
// header "Application failed to start:", else the first line, else "Unknown startup
// error"; at most 300 characters of it.
QString startup_error_summary(const QString& error_text);
QString startup_error_box_text(const QString& summary, const QString& log_path);

// The log's folders in the order tried: the runtime data folder, "Kalvoro" in the home
// folder, the working folder; each only once.
std::vector<std::filesystem::path> startup_error_log_folders();
// The log's content: "[YYYY-MM-DD HH:MM:SS]", the error text, a line end.
std::string startup_error_log_content(const std::string& error_text);
// Writes the log into the first folder that takes it and returns its path; fails with
// "Unable to write startup error log" when none does.
std::filesystem::path _write_startup_error_log(const std::string& error_text);
// Shows the start-up error box ("Kalvoro - Error"); never fails its caller.
void _show_startup_error_dialog(const std::string& error_text, const std::filesystem::path& log_path);

// The whole failure path: standard error, log, box. Returns the exit code 1.
int handle_startup_failure(const std::string& message, const std::string& trace);

// A readable name of an exception's dynamic type ("kalvoro::OperationError").
std::string exception_type_name(const std::exception& error);

}  // namespace kalvoro::ui
