/*
 * Decides from a platform name whether anyone can see the program, taking the name from the
 * environment first and from the running application second.
 */
#include "ui/kit/headless.h"

#include <QGuiApplication>

namespace kalvoro::ui {

namespace {

QString platform_from_environment() {
  return qEnvironmentVariable("QT_QPA_PLATFORM").trimmed().toLower();
}

}  // namespace

bool is_headless_platform_name(const QString& name) {
  const QString value = name.trimmed().toLower();
  // "offscreen:configfile=..." still names the offscreen platform.
  const QString plugin = value.section(':', 0, 0);
  return plugin == "minimal" || plugin == "offscreen" || plugin == "minimalegl";
}

bool is_headless_platform() { return is_headless_platform_name(platform_from_environment()); }

// Options after a colon are cut off first, so "offscreen:configfile=x" counts as well.
bool is_offscreen_platform() { return platform_from_environment().section(':', 0, 0) == "offscreen"; }

bool is_running_without_screen() {
  if (is_headless_platform()) return true;
  // This check must come before platformName, which has no meaning without an application.
  if (!qGuiApp) return true;
  return is_headless_platform_name(QGuiApplication::platformName());
}

}  // namespace kalvoro::ui
