#pragma once
// SmartRoomFloorPlannerWorkspaceDialog: the large modal window in which the Floor Finish
// tab runs the room floor planner on a copy of its draft. "Simpan ke Form" keeps the
// planner's draft as saved_data and accepts; every other way out rejects and keeps nothing,
// so "Cancel" and the window's close button ask first while the plan holds changes not yet
// saved. Escape only puts an armed tool back to Select. Run it through exec_dialog.
#include <QDialog>

#include "core/common/json.h"
#include "ui/architecture/room_plan_form.h"

class QPushButton;
class QKeyEvent;
class QShowEvent;
class QToolButton;

namespace kalvoro::ui {

class SmartRoomFloorPlannerWorkspaceDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr const char* WINDOW_TITLE = "Deziv Adev Ozazi Rirevud Workspace";
  static constexpr int DEFAULT_WIDTH = 1580;
  static constexpr int DEFAULT_HEIGHT = 920;

  // An absent or empty draft leaves the planner as new. Throws what the planner's restore
  // throws for a draft it cannot read.
  explicit SmartRoomFloorPlannerWorkspaceDialog(const Json& draft = Json(), QWidget* parent = nullptr);

  // The planner's draft as "Simpan ke Form" took it; an empty map before that.
  Json saved_data() const { return saved_data_; }

  // "Simpan", "Buang" or "Batal" first when the plan changed since it was opened.
  void reject() override;

  SmartRoomFloorPlannerWorkspaceForm* planner_form = nullptr;
  QToolButton* panels_btn = nullptr;
  QToolButton* managers_btn = nullptr;
  QPushButton* save_to_form_btn = nullptr;
  QPushButton* cancel_btn = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void save_to_form();
  // The plan as it would be saved, without the tool that happens to be active.
  Json plan_state();

  Json saved_data_ = Json::object();
  Json opened_state_;
  bool shown_before_ = false;
};

}  // namespace kalvoro::ui
