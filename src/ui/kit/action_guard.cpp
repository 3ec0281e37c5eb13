/*
 * Runs a callable inside a try block, turns what it throws into a debug log line and a critical
 * box, and answers with a bool. Both connect overloads wrap their action in a lambda that goes
 * through this same function and drops the bool.
 */
#include "ui/kit/action_guard.h"

#include <QAbstractButton>
#include <QAction>
#include <QPointer>
#include <QWidget>

#include <exception>

#include "core/common/debug_log.h"
#include "ui/kit/themed_dialogs.h"

namespace kalvoro::ui {

bool run_user_action(QWidget* parent, const std::function<void()>& action, const QString& title,
                     const QString& lead) {
  try {
    action();
    return true;
  } catch (const std::exception& error) {
    // Logged before the box goes up, so the record does not depend on the box being shown or
    // closed.
    debug_log("[UI ERROR] " + title.toStdString() + ": " + error.what());
    themed_critical(parent, title, lead + QString::fromUtf8(error.what()));
  } catch (...) {
    debug_log("[UI ERROR] " + title.toStdString() + ": unknown failure");
    themed_critical(parent, title, "Terjadi kesalahan yang tidak dikenal.");
  }
  return false;
}

void connect_user_action(QAbstractButton* button, QWidget* parent, std::function<void()> action) {
  // The parent is also the context object: Qt drops the connection when it is destroyed, so the
  // lambda cannot run with a dangling parent.
  QObject::connect(button, &QAbstractButton::clicked, parent,
                   [parent, action = std::move(action)] { run_user_action(parent, action); });
}

void connect_user_action(QAction* trigger, QWidget* parent, std::function<void()> action) {
  QObject::connect(trigger, &QAction::triggered, parent,
                   [parent, action = std::move(action)] { run_user_action(parent, action); });
}

}  // namespace kalvoro::ui
