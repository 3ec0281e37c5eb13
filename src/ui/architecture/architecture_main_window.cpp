#include "ui/architecture/architecture_main_window.h"

#include "ui/architecture/architecture_placeholder_forms.h"
#include "ui/forms/base_form.h"

namespace kalvoro::ui {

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
