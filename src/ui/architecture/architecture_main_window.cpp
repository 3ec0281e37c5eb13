#include "ui/architecture/architecture_main_window.h"

#include "ui/architecture/architecture_workspace.h"
#include "ui/architecture/ceiling_form.h"
#include "ui/architecture/masonry_wall_form.h"
#include "ui/architecture/room_plan_launcher_form.h"
#include "ui/forms/base_form.h"
#include "ui/shell/workspace_registry.h"

namespace kalvoro::ui {

void register_architecture_workspace() {
  register_workspace_window(ArchitectureMainWindow::WORKSPACE_SCOPE, [](WindowStart start) -> MainWindow* {
    return MainWindow::create<ArchitectureMainWindow>(start);
  });
}

ArchitectureMainWindow::ArchitectureMainWindow() : MainWindow() {}

std::vector<TabDefinition> ArchitectureMainWindow::get_tab_definitions() const {
  return {
      {"masonry_wall", "Masonry Wall Finish"},
      {"smart_room_floor_planner", "Floor Finish"},
      {"ceiling", "Ceiling"},
  };
}

std::map<QString, FormFactory> ArchitectureMainWindow::get_form_definitions() const {
  return {
      {"masonry_wall", form_factory<MasonryWallForm>()},
      {"smart_room_floor_planner", form_factory<SmartRoomFloorPlannerLauncherForm>()},
      {"ceiling", form_factory<CeilingForm>()},
  };
}

void ArchitectureMainWindow::setup_ui() {
  MainWindow::setup_ui();
  setWindowTitle("Kalvoro - Architecture Workspace");
}

}  // namespace kalvoro::ui
