#pragma once
// Start-up hook of the architecture library: routes projects of scope "architecture" to
// the architecture window. The entry point calls it once before any window is made.
namespace kalvoro::ui {

void register_architecture_workspace();

}  // namespace kalvoro::ui
