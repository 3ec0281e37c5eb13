// The masonry workspace's payload (against a golden file), saving with its button feedback,
// and the undo history.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "support/test_env.h"
#include "ui/sketches/masonry_sketch_dialog.h"

namespace kalvoro::ui {
namespace {

class ProbeDialog : public MasonrySketchDialog {
 public:
  using MasonrySketchDialog::MasonrySketchDialog;
  using MasonrySketchDialog::_apply_to_form;
};

std::unique_ptr<ProbeDialog> make(const MasonrySketchOptions& options = {}) {
  return std::unique_ptr<ProbeDialog>(MasonrySketchDialog::create<ProbeDialog>(options));
}

Json segment_row(double sx, double sy, double ex, double ey) {
  return Json{{"start_x", sx}, {"start_y", sy}, {"end_x", ex}, {"end_y", ey}};
}

// Two walls with one marker of each kind and a finish on the second wall.
MasonrySketchOptions furnished_options() {
  MasonrySketchOptions options;
  options.segments = Json::array({segment_row(0, 0, 4, 0), segment_row(4, 0, 4, 3)});
  options.openings = Json::array({Json{{"segment_index", 0}, {"position_ratio", 0.5}, {"width_m", 0.9},
                                       {"height_m", 2.1}}});
  options.practical_columns = Json::array({Json{{"segment_index", 1}, {"position_ratio", 0.25}}});
  options.practical_beams = Json::array({Json{{"segment_index", 0}, {"position_ratio", 0.5}, {"length_m", 4.0}}});
  options.main_columns = Json::array({Json{{"node_key", "4.0000|0.0000"}, {"host_mode", "node"}, {"segment_index", 0}}});
  options.finish_assignments = Json::array({Json{{"segment_index", 1}, {"acian_enabled", true}}});
  options.segment_prefix = "MW";
  options.selected_segment_index = 1;
  options.selected_segment_indices = Json::array({0, 1, 7});
  return options;
}

TEST(MasonrySketchPayload, MatchesTheGoldenFileKeyForKey) {
  auto dialog = make(furnished_options());
  dialog->mark_edit->setText("   ");
  dialog->floor_edit->setText("  ");
  const Json payload = dialog->get_sketch_payload();
  const Json golden = Json::parse(test::read_file(test::fixture_file("sketches/masonry_sketch_payload.json")));
  std::vector<std::string> keys, golden_keys;
  for (auto it = payload.begin(); it != payload.end(); ++it) keys.push_back(it.key());
  for (auto it = golden.begin(); it != golden.end(); ++it) golden_keys.push_back(it.key());
  EXPECT_EQ(keys, golden_keys);
  EXPECT_EQ(payload, golden) << payload.dump(2);
  EXPECT_EQ(payload["mark"], "MW");
  EXPECT_EQ(payload["floor"], "");
}

TEST(MasonrySketchPayload, TakesTheTrimmedFieldsAndIsACopy) {
  auto dialog = make(furnished_options());
  dialog->mark_edit->setText(" DK-1 ");
  dialog->floor_edit->setText(" Lantai 2 ");
  Json payload = dialog->get_sketch_payload();
  EXPECT_EQ(payload["mark"], "DK-1");
  EXPECT_EQ(payload["floor"], "Lantai 2");
  payload["segments"][0]["end_x"] = 99.0;
  EXPECT_EQ(dialog->_segments[0]["end_x"], 4.0);
}

TEST(MasonrySketchSave, EmitsThePayloadStaysOpenAndShowsTheFeedback) {
  auto dialog = make(furnished_options());
  dialog->show();
  QSignalSpy applied(dialog.get(), &MasonrySketchDialog::applied);
  dialog->save_top_btn->click();
  ASSERT_EQ(applied.count(), 1);
  EXPECT_EQ(applied.at(0).at(0).value<Json>(), dialog->get_sketch_payload());
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->save_top_btn->text(), "Data tersimpan");
  EXPECT_TRUE(dialog->save_top_btn->isDown());
  QTRY_VERIFY_WITH_TIMEOUT(!dialog->save_top_btn->isDown(), 900);
  EXPECT_EQ(dialog->save_top_btn->text(), "Data tersimpan");

  // A second press restarts the second the text stays.
  dialog->save_top_btn->click();
  EXPECT_EQ(applied.count(), 2);
  EXPECT_TRUE(dialog->_save_feedback_timer->isActive());
  EXPECT_EQ(dialog->_save_feedback_timer->interval(), 1000);
  EXPECT_GT(dialog->_save_feedback_timer->remainingTime(), 900);
  QTRY_COMPARE_WITH_TIMEOUT(dialog->save_top_btn->text(), QString("Simpan ke Form"), 3000);
  EXPECT_FALSE(dialog->save_top_btn->isDown());
}

}  // namespace
}  // namespace kalvoro::ui
