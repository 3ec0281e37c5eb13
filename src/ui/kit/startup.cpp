/*
 * Gives the program its identity and style, picks a project file from the command line, and takes
 * a failed start through to exit code 1. On failure, handle_startup_failure joins message and
 * trace into one text, prints it, logs it and shows a box with a one-line summary and a log path.
 * Printing, logging and showing each catch their own exceptions, so one that fails doesn't stop
 * the next. The icon part puts a proxy over a base style; the icons it hands out ask that base
 * style for the real icon on first use and keep it.
 */
#include "ui/kit/startup.h"

#include <cxxabi.h>

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QIconEngine>
#include <QMessageBox>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <typeinfo>

#include "core/common/atomic_file.h"
#include "core/common/errors.h"
#include "core/common/runtime_paths.h"
#include "core/common/text.h"
#include "ui/kit/branding.h"
#include "ui/kit/themed_dialogs.h"

namespace kalvoro::ui {

namespace fs = std::filesystem;

namespace {

// Written as the first line by build_startup_error_text and skipped by startup_error_summary, so
// both must use this one constant.
const QString kErrorHeader = "Application failed to start:";

// The first `limit` characters (code points, so a letter is never cut in half).
QString first_characters(const QString& text, int limit) {
  int count = 0;
  qsizetype end = 0;
  while (end < text.size() && count < limit) {
    // A surrogate pair moves two units but counts once: with limit 2, a letter followed by an
    // emoji ends at unit 3. A lone surrogate counts as one unit, so the loop still advances.
    end += (text.at(end).isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate()) ? 2 : 1;
    ++count;
  }
  return text.left(end);
}

// A standard icon of `style`, made on first use.
class DeferredStandardIcon final : public QIconEngine {
 public:
  DeferredStandardIcon(QStyle* style, QStyle::StandardPixmap which, const QWidget* widget)
      : style_(style), which_(which), widget_(const_cast<QWidget*>(widget)) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    made().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return made().pixmap(size, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    return made().pixmap(size, scale, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return made().actualSize(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return made().availableSizes(mode, state);
  }
  QString iconName() override { return made().name(); }
  bool isNull() override { return made().isNull(); }
  QString key() const override { return "DeferredStandardIcon"; }
  // The copy carries the real icon if it is already made; otherwise the copy makes its own later.
  QIconEngine* clone() const override { return new DeferredStandardIcon(*this); }

 private:
  // Every call that needs the real icon comes through here, so the cost is paid once per engine.
  const QIcon& made() {
    if (!icon_) {
      // The style outlives its icons unless the application's style is replaced.
      QStyle* style = style_ ? style_.data() : QApplication::style();
      icon_ = style->standardIcon(which_, nullptr, widget_);
    }
    return *icon_;
  }

  // An icon can outlive the style and the widget it was asked for. These pointers turn null when
  // their object is destroyed, so made() can fall back instead of using a dead one.
  QPointer<QStyle> style_;
  QStyle::StandardPixmap which_;
  QPointer<QWidget> widget_;
  std::optional<QIcon> icon_;
};

class DeferredIconsStyle final : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;

  QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override {
    // A style option is only good for the duration of the call and can't be kept for later, so
    // such a request is answered at once.
    if (option) return QProxyStyle::standardIcon(which, option, widget);
    // The engine gets the base style, not this proxy: asking the proxy again without an option
    // would only return another deferred icon, without end. The QIcon owns the engine.
    return QIcon(new DeferredStandardIcon(baseStyle(), which, widget));
  }
};

}  // namespace

QStyle* deferred_icons_style(QStyle* base) { return new DeferredIconsStyle(base); }

// Call this after apply_application_identity, which sets the plain style by name and would replace
// the proxy.
void defer_standard_icons() { QApplication::setStyle(deferred_icons_style(QStyleFactory::create(APP_STYLE))); }

void apply_application_identity() {
  QApplication::setApplicationName(APP_NAME);
  QApplication::setApplicationVersion(APP_VERSION);
  QApplication::setOrganizationName(APP_ORGANIZATION);
  QApplication::setStyle(APP_STYLE);
  QApplication::setWindowIcon(create_brand_icon());
}

QString resolve_startup_project_file(const QStringList& arguments) {
  if (arguments.size() < 2) return {};
  QString candidate = arguments.at(1);
  // With home "/home/u", "~/a.dvk" becomes "/home/u/a.dvk", because mid(1) keeps the slash.
  // "~name/a.dvk" is another user's form and stays as typed.
  if (candidate == "~" || candidate.startsWith("~/")) {
    candidate = QString::fromStdString(home_dir().string()) + candidate.mid(1);
  }
  const QFileInfo info(candidate);
  const QString suffix = info.suffix().toLower();
  if (suffix != "dvk" && suffix != "json") return {};
  if (!info.exists()) return {};
  return candidate;
}

std::string build_startup_error_text(const std::string& message, const std::string& trace) {
  return to_utf8(kErrorHeader) + "\n\n" + message + "\n\n" + trace;
}

QString startup_error_summary(const QString& error_text) {
  QStringList lines;
  for (const QString& line : error_text.split('\n')) {
    const QString trimmed = line.trimmed();
    if (!trimmed.isEmpty()) lines.append(trimmed);
  }
  if (lines.isEmpty()) return "Unknown startup error";
  // Starting from the first line means a text that holds only the header still gives the header.
  // With an empty message the loop goes on to the first line of the trace.
  QString summary = lines.front();
  for (const QString& line : lines) {
    if (line != kErrorHeader) {
      summary = line;
      break;
    }
  }
  return first_characters(summary, STARTUP_SUMMARY_LIMIT);
}

QString startup_error_box_text(const QString& summary, const QString& log_path) {
  // Passing both values in one arg() call fills the places in a single pass, so a "%2" inside the
  // error summary stays as it is.
  return QString("Aplikasi gagal dibuka.\n\nRingkasan error:\n%1\n\nDetail lengkap tersimpan di:\n%2")
      .arg(summary, log_path);
}

std::vector<fs::path> startup_error_log_folders() {
  std::vector<fs::path> folders;
  std::error_code ec;
  // With an error code, current_path gives an empty path instead of throwing when the working
  // folder can't be read; the check below drops it.
  for (const fs::path& folder : {runtime_data_dir(), home_dir() / "Kalvoro", fs::current_path(ec)}) {
    if (folder.empty()) continue;
    // The comparison is on the path's text: "/a/./b" and "/a/b" count as one folder, but links
    // aren't followed.
    const fs::path normal = folder.lexically_normal();
    bool seen = false;
    for (const fs::path& earlier : folders) seen = seen || earlier == normal;
    if (!seen) folders.push_back(normal);
  }
  return folders;
}

std::string startup_error_log_content(const std::string& error_text) {
  const QString stamp = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss");
  return "[" + to_utf8(stamp) + "]\n" + error_text + "\n";
}

fs::path _write_startup_error_log(const std::string& error_text) {
  const std::string content = startup_error_log_content(error_text);
  for (const fs::path& folder : startup_error_log_folders()) {
    try {
      fs::create_directories(folder);
      const fs::path target = folder / ERROR_LOG_NAME;
      atomic_write_file(target, content);
      return target;
    } catch (const std::exception&) {
      // Not writable here; the next folder may be.
    }
  }
  throw OperationError("Unable to write startup error log");
}

void _show_startup_error_dialog(const std::string& error_text, const fs::path& log_path) {
  try {
    // A failure before the application object existed still gets its box.
    std::unique_ptr<QApplication> own_application;
    if (!qApp) {
      // QApplication keeps a reference to argc and the argv pointer for its whole life, so these
      // must outlast this block.
      static int argc = 1;
      static char name[] = "kalvoro";
      static char* argv[] = {name, nullptr};
      own_application = std::make_unique<QApplication>(argc, argv);
    }
    const QString text =
        startup_error_box_text(startup_error_summary(to_qstring(error_text)), QString::fromStdString(log_path.string()));
    // Declared after own_application so that it is destroyed first: a widget must not outlive the
    // application object.
    std::unique_ptr<QMessageBox> box;
    try {
      box = themed_message_box(nullptr);
    } catch (...) {
      box = std::make_unique<QMessageBox>();
    }
    box->setIcon(QMessageBox::Critical);
    box->setWindowTitle(QString(APP_NAME) + " - Error");
    box->setText(text);
    box->setStandardButtons(QMessageBox::Ok);
    run_message_box(*box);
  } catch (...) {
    // The exit code still tells the failure; nothing more can be shown.
  }
}

// The box comes last because it needs the log path and blocks until it is closed.
int handle_startup_failure(const std::string& message, const std::string& trace) {
  const std::string error_text = build_startup_error_text(message, trace);
  try {
    std::cerr << error_text << std::endl;
  } catch (...) {
  }
  fs::path log_path;
  try {
    log_path = _write_startup_error_log(error_text);
  } catch (...) {
    std::error_code ec;
    log_path = fs::current_path(ec) / ERROR_LOG_NAME;
  }
  _show_startup_error_dialog(error_text, log_path);
  return 1;
}

std::string exception_type_name(const std::exception& error) {
  const char* raw = typeid(error).name();
  int status = 0;
  // The demangler allocates its result with malloc, hence std::free. It turns
  // "N7kalvoro14OperationErrorE" into "kalvoro::OperationError"; on failure the raw name is
  // returned.
  std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(raw, nullptr, nullptr, &status), std::free);
  return status == 0 && readable ? std::string(readable.get()) : std::string(raw);
}

}  // namespace kalvoro::ui
