/*
 * Builds the launcher form wholly from constants passed to its placeholder base class.
 */
#include "ui/architecture/architecture_placeholder_forms.h"

namespace kalvoro::ui {

SmartRoomFloorPlannerLauncherForm::SmartRoomFloorPlannerLauncherForm()
    : PlaceholderElementForm("smart_room_floor_planner", "Floor Finish", "ffMark", "FF-01", false) {}

}  // namespace kalvoro::ui
