// The footing sketch's rows without a window: entering the sketch, numbering, families,
// type-code moves, axis deletion and drags, the form's rows and summary, and undo.
#include <gtest/gtest.h>

#include "core/geometry/footing_sketch_rows.h"
#include "core/geometry/grid_sketch.h"

namespace kalvoro::geometry::grid_sketch {
namespace {

Json marks_of(const Json& rows) {
  Json marks = Json::array();
  for (const Json& row : rows) marks.push_back(row["mark"]);
  return marks;
}

TEST(FootingRows, NormalisingPlacesAndCodesRows) {
  const Json rows = _normalize_footings(
      Json::array({Json{{"x_index", 1}, {"y_index", "0"}, {"custom", 7}},
                   Json{{"mark", "F-02-4"}, {"node_key", "2|3"}, {"rotationDeg", 90}, {"direction", "q"}},
                   Json{{"footThick", 0.4}, {"rotation_deg", ""}, {"rotationDeg", "x"}, {"node_axes", {"1", -2, "a"}}},
                   Json{{"x_index", 5}, {"y_index", 0}, {"center_x", 1.5}}}),
      _default_template_props(), Json::array({0, 6}), Json::array({0, 4}));
  ASSERT_EQ(rows.size(), 4u);
  // Index 1 on [0, 6] is x = 6, and the text "0" counts as index 0. The key is the place itself
  // with four decimals, so equal places give equal texts.
  EXPECT_EQ(rows[0]["node_key"], "6.0000|0.0000");
  // Axis ids run through the X axes first, then the Y axes: with two X axes, Y index 0 is id 2.
  EXPECT_EQ(rows[0]["node_axes"], Json::array({1, 2}));
  EXPECT_EQ(rows[0]["center_x"], 6.0);
  EXPECT_EQ(rows[0]["center_y"], 0.0);
  // A row without a mark takes its family from its position in the list; the third row gets F-03
  // the same way.
  EXPECT_EQ(rows[0]["base_mark"], "F-01");
  EXPECT_EQ(rows[0]["custom"], 7);  // other keys stay
  EXPECT_EQ(rows[0]["footFloor"], "Lantai 1");
  EXPECT_EQ(rows[1]["base_mark"], "F-02");
  // The other spelling, `rotationDeg`, is used as `rotation_deg` is absent. The third row has
  // both, but neither holds a number, and it falls back to 0.
  EXPECT_EQ(rows[1]["rotation_deg"], 90.0);
  EXPECT_EQ(rows[1]["footDirection"], "x");  // the template's x comes first
  EXPECT_EQ(rows[1]["center_x"], 2.0);
  EXPECT_EQ(rows[2]["base_mark"], "F-03");
  EXPECT_EQ(rows[2]["rotation_deg"], 0.0);
  // The text "1" is taken as an id, while the negative one and the letter are dropped.
  EXPECT_EQ(rows[2]["node_axes"], Json::array({1}));
  EXPECT_EQ(rows[2]["x_index"], -1);
  EXPECT_FALSE(rows[3].contains("node_key"));  // index 5 lies outside [0, 6]
  EXPECT_EQ(rows[3]["center_x"], 1.5);

  Json no_direction = _default_template_props();
  // With no direction from the template, the rotation decides: -270 degrees is the same turn as
  // 90, which means y.
  no_direction.erase("footDirection");
  const Json turned = _normalize_footings(Json::array({Json{{"rotation_deg", -270}}}), no_direction);
  EXPECT_EQ(turned[0]["footDirection"], "y");
}

TEST(FootingRows, RenumberingPerFamilyInListOrder) {
  Json rows = Json::array({Json{{"base_mark", "F-01"}}, Json{{"mark", "F-02-7"}}, Json{{"base_mark", "F-01-3"}},
                           Json{{"mark", "P1"}}, Json{{"base_mark", "A-B-2"}}, Json::object()});
  // Rows are renumbered in place, counting per family: F-01 takes 1 and then 2, though F-02 stands
  // between. Old numbers are ignored, so F-01-3 becomes F-01-2, while A-B-2 is kept whole as a
  // family name.
  _renumber_footings(rows);
  EXPECT_EQ(marks_of(rows), Json::array({"F-01-1", "F-02-1", "F-01-2", "P1-1", "A-B-2-1", "F-06-1"}));
  EXPECT_EQ(rows[2]["base_mark"], "F-01");
}

TEST(FootingRows, FamiliesAndTemplates) {
  Json rows = Json::array({Json{{"base_mark", "F-01"}, {"footThick", 0.3}}, Json{{"base_mark", "F-02"}},
                           Json{{"base_mark", "F-01"}, {"footThick", 0.5}, {"node_key", "1|1"}, {"rotation_deg", 30}}});
  EXPECT_EQ(_group_indices_for_base_mark(rows, "F-01-9"), (std::vector<int>{0, 2}));
  EXPECT_EQ(_family_template_index(rows, " F-02 "), 1);
  EXPECT_EQ(_family_template_index(rows, "F-09"), -1);
  EXPECT_EQ(_family_template_index(rows, ""), -1);  // blank reads as F-04
  const Json family = _family_template_row(rows, "F-01");
  // The last member of the family is the template: row 2 with 0.5, not row 0 with 0.3.
  EXPECT_EQ(family["footThick"], 0.5);
  EXPECT_TRUE(_family_template_row(rows, "X").empty());

  const Json props = template_from_row(rows[2], 3);
  // A template carries what a type shares; place and rotation belong to the single footing and
  // must not be copied to the next.
  EXPECT_FALSE(props.contains("node_key"));
  EXPECT_FALSE(props.contains("rotation_deg"));
  EXPECT_EQ(props["base_mark"], "F-01");
  EXPECT_EQ(row_xy_direction(Json{{"rotation_deg", 270}}), "y");
  EXPECT_EQ(row_xy_direction(Json{{"rotation_deg", 270}, {"footDirection", "X"}}), "x");
}

TEST(FootingRows, MovingAFootingIntoAnotherFamily) {
  Json rows = Json::array({Json{{"base_mark", "F-01"}, {"footLength", 1.0}},
                           Json{{"base_mark", "F-02"}, {"footLength", 3.0}, {"node_key", "6|4"},
                                {"node_axes", {1, 3}}, {"rotation_deg", 12.5}, {"center_x", 6}},
                           Json{{"base_mark", "F-01"}, {"footLength", 2.0}, {"footThick", 0.6}}});
  _renumber_footings(rows);
  const auto moved = reassign_footing_base_mark(rows, 1, "F-01");
  ASSERT_TRUE(moved);
  EXPECT_TRUE(moved->moved);
  // The row leaves index 1 and goes in after the last F-01 row, which has itself moved up from 2
  // to 1. Callers must go on with the returned index, as the old one now names another row.
  EXPECT_EQ(moved->index, 2);
  const Json& row = moved->rows[2];
  EXPECT_EQ(row["mark"], "F-01-3");
  EXPECT_EQ(row["footLength"], 2.0);  // the family's values
  EXPECT_EQ(row["footThick"], 0.6);
  EXPECT_EQ(row["node_key"], "6|4");  // its own place and rotation
  EXPECT_EQ(row["node_axes"], Json::array({1, 3}));
  EXPECT_EQ(row["rotation_deg"], 12.5);
  EXPECT_TRUE(_group_indices_for_base_mark(moved->rows, "F-02").empty());

  const auto fresh = reassign_footing_base_mark(rows, 0, "F-05");
  ASSERT_TRUE(fresh);
  // F-05 has no rows to copy from, so the footing keeps its own 1.0 length and goes to the end of
  // the list.
  EXPECT_EQ(fresh->index, 2);
  EXPECT_EQ(fresh->rows[2]["mark"], "F-05-1");
  EXPECT_EQ(fresh->rows[2]["footLength"], 1.0);

  const auto same = reassign_footing_base_mark(rows, 2, "F-01-7");
  ASSERT_TRUE(same);
  // F-01-7 names the family the row is already in, so nothing moves and the number asked for is
  // not taken.
  EXPECT_FALSE(same->moved);
  EXPECT_EQ(same->rows, rows);
  EXPECT_FALSE(reassign_footing_base_mark(rows, 3, "F-01"));
}

TEST(FootingRows, DeletingAnAxisRemapsAndFreezesPlaces) {
  const Json axes = _segments_from_axes(Json::array({0, 6}), Json::array({0, 4}));  // x0, x6, y0, y4
  const Json rows = Json::array({Json{{"node_axes", {1, 3}}}, Json{{"node_axes", {2, 3}}, {"node_key", "9|9"}},
                                 Json{{"node_axes", {0}}, {"node_key", "0|3"}}});
  // Ids are positions in the axis list, so removing axis 1 shifts the higher ones down: {2, 3}
  // becomes {1, 2}, and 0 stays. A row on the removed axis loses both ids, and its place (6, 4)
  // has to come from the axes as they were before the removal.
  const Json after = remove_axis_from_footings(rows, axes, 1);
  EXPECT_EQ(after[0]["node_axes"], Json::array());
  EXPECT_EQ(after[0]["node_key"], "6.0000|4.0000");
  EXPECT_EQ(after[0]["center_x"], 6.0);
  EXPECT_EQ(after[1]["node_axes"], Json::array({1, 2}));
  EXPECT_EQ(after[2]["node_axes"], Json::array({0}));
  EXPECT_EQ(after[2]["node_key"], "0.0000|4.0000");  // the nearer end of axis 0
}

TEST(FootingRows, NodeKeysFollowDraggedAxes) {
  Json axes = _segments_from_axes(Json::array({0, 6}), Json::array({0, 4}));
  const Json rows = Json::array({Json{{"node_axes", {1, 3}}, {"node_key", "6.0000|4.0000"}}});
  // The corner at (6, 4) is the end of both axes, so both ends move to (7, 4). Keys are texts of
  // places, and without renewal the footing could no longer be found at its node.
  axes[1]["end"] = Json::array({7, 4});
  axes[3]["end"] = Json::array({7, 4});
  const Json renewed = renew_footing_node_keys(rows, axes);
  EXPECT_EQ(renewed[0]["node_key"], "7.0000|4.0000");
  EXPECT_EQ(footing_at_node(renewed, "7.0000|4.0000"), 0);
  EXPECT_EQ(footing_at_node(renewed, "6.0000|4.0000"), -1);
}

TEST(FootingRows, PayloadRowsAndSummary) {
  const Json axes = _segments_from_axes(Json::array({0, 6}), Json::array({0, 4}));
  const Json rows = Json::array({Json{{"node_axes", {1, 3}}, {"x_index", 9}, {"mark", "F-01-1"}, {"footLength", 2.0},
                                      {"footWidth", 1.5}},
                                 Json{{"center_x", 3.3}, {"center_y", 2}, {"x_index", "4"}, {"y_index", Json()}}});
  const Json payload = _build_payload_footings(rows, axes);
  // The crossing axes win over the stored index 9: ids 1 and 3 mean X index 1 and Y index 1.
  EXPECT_EQ(payload[0]["x_index"], 1);
  EXPECT_EQ(payload[0]["y_index"], 1);
  EXPECT_EQ(payload[0]["center_x"], 6.0);
  // Without axes the row's own indexes stand: the text "4" becomes a number, and a null stays
  // null.
  EXPECT_EQ(payload[1]["x_index"], 4);
  EXPECT_TRUE(payload[1]["y_index"].is_null());
  EXPECT_EQ(payload[1]["mark"], "F-02-1");

  const Json summary = footing_sketch_summary(rows, axes, 0.5);
  EXPECT_EQ(summary["x_axis_count"], 2);
  EXPECT_EQ(summary["node_count"], 4);
  EXPECT_EQ(summary["footing_count"], 2);
  EXPECT_DOUBLE_EQ(summary["gross_footing_area_m2"].get<double>(), 3.0);
  const Json empty = footing_sketch_summary(Json::array(), Json::array(), 0.5);
  EXPECT_EQ(empty["node_count"], 0);
  // A sketch without axes still gets an extent, 8 by 8 m, and the 6 m long grid below gives the
  // same length of 8.
  EXPECT_DOUBLE_EQ(empty["bounding_length_m"].get<double>(), 8.0);
  EXPECT_DOUBLE_EQ(empty["bounding_width_m"].get<double>(), 8.0);
  EXPECT_DOUBLE_EQ(footing_sketch_summary(Json::array(), axes, 0.5)["bounding_length_m"].get<double>(), 8.0);
}

TEST(FootingRows, HistoryKeepsTheLastSixty) {
  SnapshotHistory history;
  // 61 pushes are one too many for the limit of 60, so step 0, the oldest, is dropped. Popping
  // runs from the newest, 60, down to 1, and an empty result ends the loop.
  for (int i = 0; i < 61; ++i) history.push(Json{{"step", i}});
  EXPECT_EQ(history.size(), 60u);
  int undone = 0;
  int last = -1;
  while (auto snapshot = history.pop()) {
    last = (*snapshot)["step"].get<int>();
    ++undone;
  }
  EXPECT_EQ(undone, 60);
  EXPECT_EQ(last, 1);
  EXPECT_FALSE(history.pop());
}

}  // namespace
}  // namespace kalvoro::geometry::grid_sketch
