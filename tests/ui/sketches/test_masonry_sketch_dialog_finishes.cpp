// The masonry workspace's per-segment finishes as a user draws them: a finish assigned to
// one segment stays on it, and neither the other segments, a new wall nor the next session
// take it over.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

#include "support/sketch_canvas_driver.h"
#include "ui/sketches/masonry_sketch_canvas.h"
#include "ui/sketches/masonry_sketch_dialog.h"

namespace kalvoro::ui {
namespace {

using architecture::MasonryWallPayload;

std::unique_ptr<MasonrySketchDialog> make(const MasonrySketchOptions& options = {}) {
  return std::unique_ptr<MasonrySketchDialog>(MasonrySketchDialog::create<MasonrySketchDialog>(options));
}

void add_segment(MasonrySketchDialog& dialog, const char* direction, double length_mm) {
  dialog.segment_direction->setCurrentIndex(dialog.segment_direction->findData(direction));
  dialog.segment_length->setValue(length_mm);
  dialog.segment_height->setValue(3000);
  dialog.add_segment_btn->click();
}

// Clicks the canvas at a world point, as the user picks a segment.
void click(MasonrySketchDialog& dialog, QPointF world) {
  MasonrySketchCanvas& canvas = *dialog.canvas;
  test::SketchCanvasDriver driver(canvas, [&](const QPointF& w) { return canvas._screen_point_of_last_paint(w); });
  driver.paint();
  driver.click(world);
}

std::vector<long long> assigned_segments(const MasonrySketchDialog& dialog) {
  std::vector<long long> indexes;
  for (const Json& row : dialog._finish_assignments) indexes.push_back(row["segment_index"].get<long long>());
  return indexes;
}

TEST(MasonrySketchFinishes, CeramicOnOneSegmentStaysOnIt) {
  // The form hands over the wall finish of its last save, ticked.
  MasonrySketchOptions options;
  options.finish_editor_defaults = MasonryWallPayload::from_json(Json{{"mwCeramicEnabled", true}, {"mwCeramicApplySide", "side_a"},
                                        {"mwCeramicHeightMode", "custom_height"}, {"mwCeramicCustomHeightM", 1.2},
                                        {"mwAcianEnabled", true}, {"mwWallFinishMaterial", "Keramik"}});
  auto dialog = make(options);
  // A session starts without a finish, with the settings kept for the first assignment.
  EXPECT_FALSE(dialog->wall_finish_enabled->isChecked());
  EXPECT_FALSE(dialog->acian_enabled->isChecked());
  EXPECT_EQ(dialog->wall_finish_custom_height->value(), 1200);

  add_segment(*dialog, "right", 4000);
  add_segment(*dialog, "up", 3000);
  add_segment(*dialog, "left", 4000);
  add_segment(*dialog, "down", 3000);
  ASSERT_EQ(dialog->_segments.size(), 4u);
  EXPECT_TRUE(dialog->_finish_assignments.empty());

  click(*dialog, {2.0, 0.0});
  ASSERT_EQ(dialog->_selected_segment_index, 0);
  dialog->wall_finish_enabled->setChecked(true);
  EXPECT_EQ(assigned_segments(*dialog), std::vector<long long>{0});
  EXPECT_EQ(dialog->_finish_assignments[0]["wall_finish_side"], "side_a");
  EXPECT_DOUBLE_EQ(dialog->_finish_assignments[0]["wall_finish_custom_height_m"].get<double>(), 1.2);

  // Another segment shows no finish, and a segment drawn on from it gets none.
  click(*dialog, {0.0, 1.5});
  ASSERT_EQ(dialog->_selected_segment_index, 3);
  EXPECT_FALSE(dialog->wall_finish_enabled->isChecked());
  EXPECT_EQ(dialog->segment_finish_summary->text(), "Segmen ini belum punya assignment acian / wall finish.");
  add_segment(*dialog, "right", 1000);
  EXPECT_EQ(assigned_segments(*dialog), std::vector<long long>{0});

  // Drawing on from the tiled segment within its own wall continues its finish...
  click(*dialog, {2.0, 0.0});
  add_segment(*dialog, "down", 1000);
  EXPECT_EQ(assigned_segments(*dialog), (std::vector<long long>{0, 5}));

  // ...but a new wall starts bare, even from a tiled segment.
  click(*dialog, {2.0, 0.0});
  dialog->mark_edit->setText("MW-02");
  emit dialog->mark_edit->editingFinished();
  add_segment(*dialog, "down", 2000);
  EXPECT_EQ(dialog->_segments.back()["base_mark"], "MW-02");
  EXPECT_EQ(assigned_segments(*dialog), (std::vector<long long>{0, 5}));
  EXPECT_FALSE(dialog->wall_finish_enabled->isChecked());

  // The next session, seeded with what this one handed the form, starts bare again.
  click(*dialog, {2.0, 0.0});
  const Json payload = dialog->get_sketch_payload();
  EXPECT_EQ(payload["mwCeramicEnabled"], true);  // the selected segment's finish
  MasonrySketchOptions next;
  next.finish_editor_defaults = MasonryWallPayload::from_json(payload);
  next.segments = payload["segments"];
  next.finish_assignments = payload["finish_assignments"];
  auto reopened = make(next);
  EXPECT_FALSE(reopened->wall_finish_enabled->isChecked());
  add_segment(*reopened, "right", 1000);
  EXPECT_EQ(assigned_segments(*reopened), (std::vector<long long>{0, 5}));
}

}  // namespace
}  // namespace kalvoro::ui
