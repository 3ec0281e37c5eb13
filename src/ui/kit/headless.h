#pragma once
// Whether the program runs without a screen anyone looks at. A headless run opens no
// start-up dialogs, runs no update check and never waits on a modal box.
#include <QString>

namespace kalvoro::ui {

// True for the platform names "minimal", "offscreen" and "minimalegl" (blanks around the
// name ignored, any letter case).
bool is_headless_platform_name(const QString& name);

// True when QT_QPA_PLATFORM names a headless platform. The environment is read afresh
// at every call.
bool is_headless_platform();

// True only when QT_QPA_PLATFORM is exactly "offscreen" (blanks and case ignored), for
// the places that ask for that platform alone.
bool is_offscreen_platform();

// True when no one can answer a dialog: the environment names a headless platform, the
// running application uses one, or there is no application object at all.
bool is_running_without_screen();

}  // namespace kalvoro::ui
