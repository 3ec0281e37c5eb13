// A void of an L-shaped slab may never leave the boundary, however it gets there: dragged
// by its body into the notch, resized by "Edit Void", added by "Void", or opened from a
// stored sketch and sent with INPUT. Each is refused with the corner drag's warning and
// leaves the void (and the slab's net area) as it was.
#include <gtest/gtest.h>

#include <QPushButton>

#include <memory>

#include "support/fake_sketch_launcher.h"
#include "support/sketch_canvas_driver.h"
#include "ui/kit/scripted_dialog_responder.h"
#include "ui/sketches/slab_sketch_canvas.h"
#include "ui/sketches/slab_sketch_dialog.h"

namespace kalvoro::ui {
namespace {

using FakeLauncher = test::FakeSketchLauncher;
using test::SketchCanvasDriver;

constexpr const char* kOutside = "Ada void yang keluar dari boundary setelah operasi ini.";

class ProbeSlab : public SlabSketchDialog {
 public:
  using SlabSketchDialog::SlabSketchDialog;
  using SlabSketchDialog::_show_void_context_menu;
};

std::unique_ptr<ProbeSlab> open(const SlabSketchOptions& options) {
  return std::unique_ptr<ProbeSlab>(FloorFinishSketchDialog::create<ProbeSlab>(options));
}

// 6 x 2 m with 3 x 2 m on its left half: 18 m2, the notch at x 3..6, y 2..4.
Json l_shape() {
  return Json::array({Json{{"direction", "right"}, {"length_m", 6.0}}, Json{{"direction", "up"}, {"length_m", 2.0}},
                      Json{{"direction", "left"}, {"length_m", 3.0}}, Json{{"direction", "up"}, {"length_m", 2.0}},
                      Json{{"direction", "left"}, {"length_m", 3.0}}, Json{{"direction", "down"}, {"length_m", 4.0}}});
}

// 1.0 x 1.5 m = 1.50 m2 about (cx, cy).
Json rect_void(double cx, double cy) {
  return Json{{"shape", "rect"}, {"center_x", cx}, {"center_y", cy}, {"width_m", 1.0}, {"length_m", 1.5}};
}

int warnings_of(const ScriptedDialogResponder& dialogs, const char* text) {
  int count = 0;
  for (const DialogRecord& record : dialogs.records()) {
    if (record.kind == DialogKind::Warning && record.title == "Sketch Slab" && record.text == text) ++count;
  }
  return count;
}

TEST(SlabSketchVoids, EveryRoadOutOfTheBoundaryIsRefused) {
  ScriptedDialogResponder dialogs;
  FakeLauncher form;
  auto dialog = open({.segments = l_shape(), .voids = Json::array({rect_void(1.5, 1.0)}), .launcher_form = &form});
  QObject::connect(dialog.get(), &FloorFinishSketchDialog::applied, &form, &FakeLauncher::record);
  SlabSketchCanvas& canvas = *dialog->slab_canvas;
  SketchCanvasDriver driver(canvas, [&](const QPointF& w) { return canvas.screen_of(w); });
  driver.paint();

  // The body dragged into the notch: refused, back where it was.
  driver.drag({1.5, 1.0}, {4.5, 3.0}, 6);
  EXPECT_EQ(warnings_of(dialogs, kOutside), 1);
  EXPECT_DOUBLE_EQ(dialog->_voids[0]["center_x"].get<double>(), 1.5);
  EXPECT_DOUBLE_EQ(dialog->_voids[0]["center_y"].get<double>(), 1.0);
  // The canvas has it back in place: a drag from there that stays inside is taken.
  driver.paint();
  driver.drag({1.5, 1.0}, {1.5, 2.5}, 6);
  EXPECT_NEAR(dialog->_voids[0]["center_y"].get<double>(), 2.5, 0.05);
  EXPECT_EQ(warnings_of(dialogs, kOutside), 1);

  // "Edit Void" to 4000 mm wide would reach x = -0.5 m: refused, the sizes kept.
  dialogs.push(ScriptedAnswer::menu("Edit Void")).push(ScriptedAnswer::number(4000)).push(ScriptedAnswer::number(1500));
  const size_t steps = dialog->_history.size();
  dialog->_show_void_context_menu(0, {});
  EXPECT_EQ(warnings_of(dialogs, kOutside), 2);
  EXPECT_DOUBLE_EQ(dialog->_voids[0]["width_m"].get<double>(), 1.0);
  EXPECT_EQ(dialog->_history.size(), steps) << "a refused edit records nothing";

  // "Void" puts a new one at the middle of the bounds, (3, 2), the notch's corner.
  dialog->void_btn->click();
  EXPECT_EQ(warnings_of(dialogs, kOutside), 3);
  EXPECT_EQ(dialog->_voids.size(), 1u);

  // INPUT with what is inside: 18.00 - 1.50 = 16.50 m2 net.
  dialog->input_btn->click();
  ASSERT_EQ(form.payloads.size(), 1u);
  EXPECT_NEAR(form.payloads[0]["summary"]["net_area_base_m2"].get<double>(), 16.5, 1e-9);
  EXPECT_TRUE(dialogs.script_errors().isEmpty()) << dialogs.script_errors().join("; ").toStdString();
}

TEST(SlabSketchVoids, AStoredVoidOutsideTheBoundaryIsRefusedAtInput) {
  ScriptedDialogResponder dialogs;
  FakeLauncher form;
  auto dialog = open({.segments = l_shape(), .voids = Json::array({rect_void(4.5, 3.0)}), .launcher_form = &form});
  QObject::connect(dialog.get(), &FloorFinishSketchDialog::applied, &form, &FakeLauncher::record);
  dialog->input_btn->click();
  EXPECT_EQ(warnings_of(dialogs, kOutside), 1);
  EXPECT_TRUE(form.payloads.empty());
  EXPECT_EQ(form.calls, 0);
}

}  // namespace
}  // namespace kalvoro::ui
