#pragma once
// The architecture forms as the architecture workspace hosts them until each full form
// lands; each class is replaced by its full form under the same name.
#include "ui/forms/placeholder_forms.h"

namespace kalvoro::ui {

class SmartRoomFloorPlannerLauncherForm : public PlaceholderElementForm {
  Q_OBJECT
 public:
  SmartRoomFloorPlannerLauncherForm();
};

}  // namespace kalvoro::ui
