#pragma once
// The workspace windows as the program registers them at start-up, for tests that route a
// project to another workspace.
#include "ui/architecture/architecture_workspace.h"

namespace kalvoro::test {

inline void register_workspaces() { ::kalvoro::ui::register_architecture_workspace(); }

}  // namespace kalvoro::test
