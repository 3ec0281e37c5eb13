#pragma once
// The one way a user action runs: a failure never passes back into the event loop. It is
// written to the debug log and shown in the themed critical box, titled as the action's
// caller chooses, with the lead line and the error's own message. No window, dialog, form
// or sketch catches an action's failure any other way.
#include <QString>

#include <functional>

class QAbstractButton;
class QAction;
class QWidget;

namespace kalvoro::ui {

// Runs the action; true when it ran through, false when it failed (and the box was shown).
// The box reads lead + the error's message ("Error" and no lead by default); a failure that
// is no standard exception reads "Terjadi kesalahan yang tidak dikenal.".
bool run_user_action(QWidget* parent, const std::function<void()>& action, const QString& title = "Error",
                     const QString& lead = {});

// Connects a button's click or an action's trigger to a guarded user action of `parent`.
void connect_user_action(QAbstractButton* button, QWidget* parent, std::function<void()> action);
void connect_user_action(QAction* trigger, QWidget* parent, std::function<void()> action);

}  // namespace kalvoro::ui
