// The profile editor's rules: drawing sides in global and local axes, closing, side edits,
// templates, the record of an outline, the status texts, the zoom, the view and hit tests.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/geometry/column_custom_profile_editor.h"

namespace kalvoro::custom_profile {
namespace {

// The slack is absolute and serves metres and pixels alike: it absorbs rounding in sums of sides
// but stays far below one millimetre.
constexpr double kTolerance = 1e-9;

// Lengths go in as millimetres while outlines come back in metres, so 400 becomes 0.4. The angle
// is handed over with each side, but the expectations depend on it only for ByAngle.
struct Step {
  SideDirection direction;
  double length_mm;
  double angle_deg = 45.0;
};

// Each call returns a whole new outline that replaces the one before, so the steps must run in
// order. Starting from an empty outline, the first side yields two points, the origin and its end,
// so n sides give n + 1 points.
ProfilePoints draw(const std::vector<Step>& steps, bool local = false) {
  ProfilePoints points;
  for (const Step& step : steps) points = _add_boundary_segment(points, step.direction, step.length_mm, step.angle_deg, local);
  return points;
}

void expect_point(const ProfilePoint& actual, double x, double y) {
  EXPECT_NEAR(actual[0], x, kTolerance);
  EXPECT_NEAR(actual[1], y, kTolerance);
}

TEST(CustomProfileEditor, DrawnOutlinesAndTheirStats) {
  using enum SideDirection;
  // The field close asks for closing after the drawing, while closed is the expected result. They
  // differ when the last drawn side returns to node 1 by itself. The last point of a closed
  // outline is the copy of node 1.
  struct Case {
    const char* name;
    std::vector<Step> steps;
    bool local;
    bool close;
    bool closed;
    ProfilePoint last;
    std::string stats;
  };
  // Sizes below 200 mm are shown as 200, but perimeter and area use the drawn outline: the narrow
  // rectangle reads 200 x 400 while its area is 0.15 * 0.4 = 0.060. The flat ring has 400 + 400 +
  // 800 = 1600 mm of sides and no area. In the local case Up goes to (0.4, 0.2), and Right then
  // continues along that side to (0.4, 0.5).
  const std::vector<Case> cases = {
      {"rectangle closed by the button",
       {{Right, 400}, {Up, 300}, {Left, 400}},
       false,
       true,
       true,
       {0.0, 0.0},
       "Vertex: 4 | Sisi: 4 | Ukuran: 400 x 300 mm | Perimeter: 1400 mm | Sumbu: Global | Boundary: Tertutup | "
       "Insert: node 1 | Luas aktual: 0.120 m2"},
      {"rectangle closed by its last side",
       {{Right, 400}, {Up, 300}, {Left, 400}, {Down, 300}},
       false,
       false,
       true,
       {0.0, 0.0},
       "Vertex: 4 | Sisi: 4 | Ukuran: 400 x 300 mm | Perimeter: 1400 mm | Sumbu: Global | Boundary: Tertutup | "
       "Insert: node 1 | Luas aktual: 0.120 m2"},
      {"flat ring", {{Right, 400}, {Right, 400}, {Left, 800}}, false, false, true, {0.0, 0.0},
       "Vertex: 3 | Sisi: 3 | Ukuran: 800 x 200 mm | Perimeter: 1600 mm | Sumbu: Global | Boundary: Tertutup | "
       "Insert: node 1 | Luas aktual: 0.000 m2"},
      {"local axes turn with the last side", {{Right, 400}, {Up, 200}, {Right, 300}}, true, false, false, {0.4, 0.5},
       "Vertex: 4 | Sisi: 3 | Ukuran: 400 x 500 mm | Perimeter: 900 mm | Sumbu: Lokal | Boundary: Terbuka | "
       "Insert: node 1 | Luas aktual: 0.000 m2"},
      {"narrow rectangle is shown at the least size",
       {{Right, 150}, {Up, 400}, {Left, 150}, {Down, 400}},
       false,
       false,
       true,
       {0.0, 0.0},
       "Vertex: 4 | Sisi: 4 | Ukuran: 200 x 400 mm | Perimeter: 1100 mm | Sumbu: Global | Boundary: Tertutup | "
       "Insert: node 1 | Luas aktual: 0.060 m2"},
      {"short sides are 50 mm", {{Right, 10}}, false, false, false, {0.05, 0.0},
       "Vertex: 2 | Sisi: 1 | Ukuran: 200 x 200 mm | Perimeter: 50 mm | Sumbu: Global | Boundary: Terbuka | "
       "Insert: node 1 | Luas aktual: 0.000 m2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProfilePoints points = draw(c.steps, c.local);
    // Closing supplies the missing side: 400 + 300 + 400 = 1100 mm drawn plus 300 back to node 1
    // gives the expected 1400. The copy of node 1 is stored as a point but not counted as a
    // vertex.
    if (c.close) points = closed_outline(points);
    EXPECT_EQ(is_closed_outline(points), c.closed);
    expect_point(points.back(), c.last[0], c.last[1]);
    // The insert index counts from 0 and the text from 1, hence "node 1". A missing library name
    // leaves the Library part out.
    EXPECT_EQ(stats_text(points, c.local, 0, std::nullopt), c.stats);
  }
}

TEST(CustomProfileEditor, ByAngleAndNodeLabel) {
  // 200 mm at 45 degrees moves 0.2 * 0.7071 = 0.1414 m along both axes, which the label rounds to
  // 0.14.
  const ProfilePoints points = draw({{SideDirection::ByAngle, 200, 45.0}});
  expect_point(points.back(), 0.2 * std::sqrt(0.5), 0.2 * std::sqrt(0.5));
  EXPECT_EQ(node_label_text(points), "Titik awal sisi berikutnya: (0.14, 0.14)");
  EXPECT_EQ(node_label_text({}), "Titik awal sisi berikutnya: origin (0.00, 0.00).");
  EXPECT_EQ(node_label_text(template_outline('L', 0.4, 0.4)),
            "Boundary tertutup. Gunakan Undo atau Reset jika ingin revisi.");
  // Without points the text stops after the counts and a hint; the insert index 3 and the axes do
  // not appear.
  EXPECT_EQ(stats_text({}, false, 3, std::nullopt), "Vertex: 0 | Sisi: 0 | Tambahkan sisi dengan Direction dan Length.");
  // The arguments are index, vertex count and pick mode. Without vertices the label says node 1
  // and leaves out the pick mode even when it is on. Otherwise the index is held to the last
  // vertex: 9 of 6 becomes index 5, shown as node 6.
  EXPECT_EQ(insert_node_label_text(4, 0, true), "Titik insert: node 1");
  EXPECT_EQ(insert_node_label_text(9, 6, false), "Titik insert: node 6");
  EXPECT_EQ(insert_node_label_text(2, 6, true), "Titik insert: node 3 | mode pilih aktif");
}

TEST(CustomProfileEditor, LocalAxesFallBackToGlobal) {
  // Local axes need a last side to follow; an empty outline has none, so the global axes at the
  // origin are used.
  const DrawingAxes empty = drawing_axes({}, true);
  expect_point(empty.origin, 0.0, 0.0);
  expect_point(empty.x, 1.0, 0.0);
  // Global axes still move their origin to the last point, where the next side starts; only their
  // directions stay fixed.
  const DrawingAxes global = drawing_axes({{0.0, 0.0}, {0.0, 0.3}}, false);
  expect_point(global.origin, 0.0, 0.3);
  expect_point(global.y, 0.0, 1.0);
  // The last side runs upwards, so local x is (0, 1), and local y is that vector turned 90 degrees
  // counter-clockwise, (-1, 0).
  const DrawingAxes local = drawing_axes({{0.0, 0.0}, {0.0, 0.3}}, true);
  expect_point(local.x, 0.0, 1.0);
  expect_point(local.y, -1.0, 0.0);
  // A closed outline's last drawn side is the one before the closing copy.
  const DrawingAxes ring = drawing_axes(template_outline('L', 0.4, 0.4), true);
  // The sixth vertex is (0, 0.4), reached by a side running left. Taking the closing side instead
  // would put the origin at node 1 and point x downwards.
  expect_point(ring.origin, 0.0, 0.4);
  expect_point(ring.x, -1.0, 0.0);
}

TEST(CustomProfileEditor, LTemplateAtColumnSize) {
  const ProfilePoints outline = template_outline('L', 0.3, 0.5);
  // Six vertices and the closing copy of node 1.
  ASSERT_EQ(outline.size(), 7u);
  ASSERT_TRUE(is_closed_outline(outline));
  std::vector<std::string> labels;
  for (int side = 0; side < side_count(outline); ++side) {
    // The loop stays below side_count, so the optional pair of ends is present for each side read
    // here.
    const auto ends = side_ends(outline, side);
    labels.push_back(_mm_text_from_m(std::hypot(ends->second[0] - ends->first[0], ends->second[1] - ends->first[1])));
  }
  // The parts of the L add up to the column size: 107 + 193 = 300 and 179 + 321 = 500. The last
  // side is the full left edge back to node 1.
  EXPECT_EQ(labels, (std::vector<std::string>{"300", "179", "193", "321", "107", "500"}));
  // Cutting a corner out of a rectangle leaves its perimeter at 2 * (300 + 500) = 1600 mm. The
  // area is 0.3 * 0.5 less the notch of about 0.193 * 0.321, so 0.088 m2.
  EXPECT_EQ(stats_text(outline, false, 0, std::string("A")),
            "Vertex: 6 | Sisi: 6 | Ukuran: 300 x 500 mm | Perimeter: 1600 mm | Sumbu: Global | Boundary: Tertutup | "
            "Insert: node 1 | Luas aktual: 0.088 m2 | Library: A");
  // A library name that is present but empty shows a dash, unlike std::nullopt, which drops the
  // whole Library part.
  EXPECT_TRUE(stats_text(outline, false, 0, std::string()).ends_with("0.088 m2 | Library: -"));
  const ProfilePoints tee = template_outline('T', 0.4, 0.4);
  EXPECT_EQ(tee.size(), 9u);
  expect_point(tee[3], 0.26, 0.125);
}

TEST(CustomProfileEditor, SideLengthEdits) {
  const ProfilePoints ring = draw({{SideDirection::Right, 400}, {SideDirection::Up, 300}, {SideDirection::Left, 400},
                                   {SideDirection::Down, 300}});
  // The last side of a closed outline ends on node 1: it moves, with the closing copy.
  const auto last = with_side_length(ring, 3, 0.2);
  // Side 3 starts at (0, 0.3) and runs down, so a length of 0.2 ends it at (0, 0.1). Both stored
  // copies of node 1 must move there, or the outline would no longer be closed.
  ASSERT_TRUE(last);
  ASSERT_TRUE(is_closed_outline(*last));
  expect_point(last->front(), 0.0, 0.1);
  expect_point(last->back(), 0.0, 0.1);
  // An open outline: only the side's end moves, so the next side changes with it.
  const auto first = with_side_length(draw({{SideDirection::Right, 400}, {SideDirection::Up, 300}}), 0, 0.5);
  ASSERT_TRUE(first);
  // The end of side 0 slides along its own direction to 0.5, while node 3 stays at (0.4, 0.3).
  // Side 1 therefore becomes slanted instead of being carried along.
  expect_point((*first)[1], 0.5, 0.0);
  expect_point((*first)[2], 0.4, 0.3);
  // Sides count from 0, so a ring of four has 3 as its last index. A side of zero length is
  // refused too, because it has no direction to stretch along.
  EXPECT_FALSE(with_side_length(ring, 4, 0.2));
  EXPECT_FALSE(with_side_length(ring, -1, 0.2));
  EXPECT_FALSE(with_side_length({{0.0, 0.0}, {0.0, 0.0}}, 0, 0.2));
}

TEST(CustomProfileEditor, RecordOfAnOutline) {
  const ProfilePoints narrow = draw({{SideDirection::Right, 150}, {SideDirection::Up, 400}, {SideDirection::Left, 150},
                                     {SideDirection::Down, 400}});
  // The name is trimmed and the insert index 9 is held to the last of the four vertices, 3.
  const auto record = _current_profile_payload("  Narrow ", narrow, 9);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->id, 0);
  EXPECT_EQ(record->profile_name, "Narrow");
  EXPECT_EQ(record->shape_type, "polygon");
  // The width is raised from the drawn 0.15 m to the least size 0.2, while the depth 0.4 is kept.
  EXPECT_DOUBLE_EQ(record->width_m, 0.2);
  EXPECT_DOUBLE_EQ(record->depth_m, 0.4);
  EXPECT_EQ(record->insert_node_index, 3);
  // The record leaves the closing copy out and stores points as shares of the drawn extents: x =
  // 0.15 m of 0.15 becomes 1.0. Size and shape are thus kept apart.
  ASSERT_EQ(record->points.size(), 4u);
  expect_point(record->points[1], 1.0, 0.0);
  // Back to metres: stretched to the least size.
  const ProfilePoints back = _profile_points_to_actual(record->to_json());
  // Reading back adds the closing copy again, so four stored points become five. The share (1, 1)
  // times the recorded 0.2 x 0.4 gives (0.2, 0.4), not the drawn 0.15.
  ASSERT_EQ(back.size(), 5u);
  expect_point(back[2], 0.2, 0.4);

  // Three sides of a rectangle are not closed on the caller's behalf; an open outline gives no
  // record.
  EXPECT_FALSE(_current_profile_payload("open", draw({{SideDirection::Right, 400}, {SideDirection::Up, 300},
                                                      {SideDirection::Left, 400}}), 0));
  // This outline does close, but all its points lie on one line, so there is no surface to record.
  EXPECT_FALSE(_current_profile_payload(
      "flat", draw({{SideDirection::Right, 400}, {SideDirection::Right, 400}, {SideDirection::Left, 800}}), 0));
  // Stored points on one line are rejected on reading as well, and both this and a null record
  // give an empty outline rather than an error.
  EXPECT_TRUE(_profile_points_to_actual(Json{{"points", {{0, 0}, {1, 0}, {2, 0}}}}).empty());
  EXPECT_TRUE(_profile_points_to_actual(Json(nullptr)).empty());
}

TEST(CustomProfileEditor, ZoomSteps) {
  double zoom = 1.0;
  // A wheel step of 120 multiplies by 1.12. Fifteen steps give about 5.47, still under the limit;
  // a sixteenth would give 6.13 and is held at 6.
  for (int step = 1; step <= 15; ++step) zoom = zoomed(zoom, 120);
  EXPECT_NEAR(zoom, std::pow(1.12, 15), 1e-9);
  zoom = zoomed(zoom, 120);
  EXPECT_DOUBLE_EQ(zoom, 6.0);
  EXPECT_DOUBLE_EQ(zoomed(zoom, 120), 6.0);
  zoom = 1.0;
  // Six steps down must stay above the lower limit and the seventh must land on it exactly, so the
  // limit is reached by clamping and not by a step that happens to fit.
  for (int step = 1; step <= 6; ++step) zoom = zoomed(zoom, -120);
  EXPECT_GT(zoom, 0.5);
  EXPECT_DOUBLE_EQ(zoomed(zoom, -120), 0.5);
  // A wheel movement of 0 must not count as a step in either direction.
  EXPECT_DOUBLE_EQ(zoomed(2.0, 0), 2.0);
}

TEST(CustomProfileEditor, ViewStretchesEachAxisAndClampsTheInverse) {
  // Empty: the 1.5 m square centred on the origin; the origin in the middle of the frame.
  const ProfileView empty = profile_view({}, 452, 352, 1.0);
  // The frame is 26 px in from each edge: 452 - 52 = 400 wide and 352 - 52 = 300 high. Its middle
  // is 26 + 200 = 226 and 26 + 150 = 176.
  const ProfilePoint origin = empty.to_screen({0.0, 0.0});
  EXPECT_NEAR(origin[0], 226.0, kTolerance);
  EXPECT_NEAR(origin[1], 176.0, kTolerance);
  // Each axis on its own: 1.5 m over 400 px wide and over 300 px high.
  const ProfilePoint corner = empty.to_screen({0.75, 0.75});
  // Screen y grows downwards, so the top right corner of the world has the small y of 26.
  EXPECT_NEAR(corner[0], 426.0, kTolerance);
  EXPECT_NEAR(corner[1], 26.0, kTolerance);
  // A point left of and below the frame is held to the nearest corner of the view, so a drag
  // outside the frame cannot leave the displayed square.
  const ProfilePoint outside = empty.to_world({-100.0, 1000.0});
  EXPECT_NEAR(outside[0], -0.75, kTolerance);
  EXPECT_NEAR(outside[1], -0.75, kTolerance);
  // A large shape is padded and centred; the zoom shrinks the displayed rectangle.
  const ProfileView large = profile_view({{0.0, 0.0}, {2.0, 0.0}, {2.0, 1.0}}, 452, 352, 2.0);
  // The 2 m width becomes 2.16 m with padding, and zoom 2 halves it to 1.08. The height of 1 m
  // stays below the least 1.5 m even when padded, so it shows 1.5 / 2 = 0.75.
  EXPECT_NEAR(large.width, 1.08, kTolerance);
  EXPECT_NEAR(large.height, 0.75, kTolerance);
  EXPECT_NEAR(large.left, 1.0 - 0.54, kTolerance);
  // A tiny widget keeps a 10 px frame.
  EXPECT_DOUBLE_EQ(profile_view({}, 20, 20, 1.0).frame_width, 10.0);
}

TEST(CustomProfileEditor, LabelsAndNodeHits) {
  const ProfilePoints square = template_outline('L', 0.4, 0.4);
  const ProfileView view = profile_view(square, 452, 452, 1.0);
  // The bottom side's label sits below it, away from the vertices' mean.
  const auto bottom = label_centre(view, square, 0);
  ASSERT_TRUE(bottom);
  // A larger screen y means lower on the screen, so this is "below the side".
  EXPECT_GT((*bottom)[1], view.to_screen({0.2, 0.0})[1]);
  // The L has sides 0 to 5, so 6 is refused. A side of zero length has no normal to place a label
  // along.
  EXPECT_FALSE(label_centre(view, square, 6));
  EXPECT_FALSE(label_centre(view, {{0.0, 0.0}, {0.0, 0.0}}, 0));
  // Two vertices whose mean is the side's midpoint: the label goes along the normal.
  const auto lone = label_centre(view, {{0.0, 0.0}, {0.4, 0.0}}, 0);
  ASSERT_TRUE(lone);
  const ProfilePoint mid = view.to_screen({0.2, 0.0});
  // Only the distance of 12 px is checked, because neither side of the line is the outer one here.
  EXPECT_NEAR(std::hypot((*lone)[0] - mid[0], (*lone)[1] - mid[1]), 12.0, 1e-6);

  const std::vector<ProfilePoint> nodes = {{100.0, 100.0}, {108.0, 100.0}, {200.0, 200.0}};
  // The first node within reach wins, not the nearest. At x = 110 node 1 is 2 px away and node 0
  // is 10, yet 0 is returned. At 118 node 0 is 18 px away and out of reach, so node 1 is hit.
  EXPECT_EQ(hit_node(nodes, {104.0, 100.0}), 0);
  EXPECT_EQ(hit_node(nodes, {110.0, 100.0}), 0);
  EXPECT_EQ(hit_node(nodes, {118.0, 100.0}), 1);
  EXPECT_EQ(hit_node(nodes, {150.0, 150.0}), -1);
  EXPECT_EQ(clamped_insert_index(7, 6), 5);
  EXPECT_EQ(clamped_insert_index(-2, 6), 0);
  // With no vertices there is no range to clamp to, so the index passes through unchanged; the
  // node label handles that case itself.
  EXPECT_EQ(clamped_insert_index(4, 0), 4);
}

}  // namespace
}  // namespace kalvoro::custom_profile
