#pragma once
// SketchLauncher: what a sketch workspace may ask of the form that opened it.
//
// Sketches sit below the forms and never see them. A sketch keeps its launcher as a
// QPointer<QObject> (the form may be destroyed while the sketch is open) and reaches it
// through launcher_of(), i.e. qobject_cast to this interface. BaseForm implements it; a
// form that offers one of the optional hooks overrides it.
#include <QObject>
#include <QPointer>

#include "core/common/json.h"

namespace kalvoro::engine {
class Calculator;
}

namespace kalvoro::ui {

class SketchLauncher {
 public:
  virtual ~SketchLauncher() = default;

  // Validates and hands the form's items to the project; true when the form took them.
  virtual bool on_add_clicked() = 0;

  // ---- Optional hooks (the defaults say "not offered") ----------------------------
  // Takes a fresh workspace payload after a committed mark; false when not offered.
  virtual bool _apply_tie_layout_payload(const Json& payload) {
    (void)payload;
    return false;
  }
  // The calculators a form keeps for its previews; nullptr when it keeps none.
  virtual const engine::Calculator* _tie_preview_calculator() const { return nullptr; }
  virtual const engine::Calculator* _beam_preview_calculator() const { return nullptr; }
};

}  // namespace kalvoro::ui

Q_DECLARE_INTERFACE(kalvoro::ui::SketchLauncher, "kalvoro.ui.SketchLauncher/1")

namespace kalvoro::ui {

// The launcher behind a held object, or nullptr when it is gone or is no launcher.
inline SketchLauncher* launcher_of(const QPointer<QObject>& launcher) {
  return launcher ? qobject_cast<SketchLauncher*>(launcher.data()) : nullptr;
}

// Asks the launcher to add its items: false without a launcher, else its answer.
inline bool commit_through_launcher(const QPointer<QObject>& launcher) {
  SketchLauncher* form = launcher_of(launcher);
  return form && form->on_add_clicked();
}

}  // namespace kalvoro::ui
