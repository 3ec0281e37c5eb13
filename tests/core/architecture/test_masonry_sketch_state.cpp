// The options of the masonry sketch workspace as state: fallbacks, presence kept apart
// from zero, the two finish key families, the selection set and the window sizes.
#include <gtest/gtest.h>

#include <limits>

#include "core/architecture/masonry_sketch_state.h"

namespace kalvoro::architecture {
namespace {

// Two different corrections are at work. Null, text that is no number, NaN and infinity take the
// fallback (4.0 m height, 0.1 m thickness), while a finite number that is too small is raised to
// the floor (0.1 m and 0.01 m).
TEST(MasonrySketchState, ScalarOptionsTakeFallbacksAndFloors) {
  EXPECT_DOUBLE_EQ(sketch_default_wall_height_m(Json()), 4.0);
  // Zero counts as a number that was given, so it meets the floor and does not become the 4.0
  // fallback.
  EXPECT_DOUBLE_EQ(sketch_default_wall_height_m(0.0), 0.1);
  EXPECT_DOUBLE_EQ(sketch_default_wall_height_m(-3), 0.1);
  EXPECT_DOUBLE_EQ(sketch_default_wall_height_m("tinggi"), 4.0);
  EXPECT_DOUBLE_EQ(sketch_wall_thickness_m(0.005), 0.01);
  EXPECT_DOUBLE_EQ(sketch_wall_thickness_m(""), 0.1);
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_DOUBLE_EQ(sketch_default_wall_height_m(nan), 4.0);
  EXPECT_DOUBLE_EQ(sketch_wall_thickness_m(std::numeric_limits<double>::infinity()), 0.1);
  // A large height passes unchanged.
  EXPECT_DOUBLE_EQ(sketch_default_wall_height_m(25.0), 25.0);
  EXPECT_EQ(sketch_segment_prefix("  "), "MW");
  EXPECT_EQ(sketch_segment_prefix(" BW "), "BW");
  // An empty mark takes the prefix, but a mark of blanks is not empty before trimming, so it skips
  // the prefix and ends at "MW".
  EXPECT_EQ(sketch_initial_mark("", "BW"), "BW");
  EXPECT_EQ(sketch_initial_mark("   ", "BW"), "MW");
  EXPECT_EQ(sketch_initial_mark(" MW-2 ", "BW"), "MW-2");
  // A text option held as Json reads as it was stored; a mark of blanks stays a mark of
  // blanks, so it still falls to "MW" and not to the prefix.
  const struct {
    // Each row pairs a stored value with its text and with the mark that text leads to when the
    // prefix is "TB". Blanks must survive the first step, or the third row would give "TB".
    Json value;
    const char* text;
    const char* initial_mark;
  } option_texts[] = {
      {Json(), "", "TB"}, {"", "", "TB"}, {"   ", "   ", "MW"}, {" TB-2 ", " TB-2 ", "TB-2"}, {5, "5", "5"},
  };
  for (const auto& c : option_texts) {
    EXPECT_EQ(sketch_option_text(c.value), c.text) << c.value.dump();
    EXPECT_EQ(sketch_initial_mark(sketch_option_text(c.value), "TB"), c.initial_mark) << c.value.dump();
  }
}

TEST(MasonrySketchState, SelectionKeepsWholeIndexesInsideTheChain) {
  // With a chain of 3 segments the valid indexes are 0 to 2: 7 and -2 drop out, the repeated 1
  // collapses in the set, and -1 as the extra index adds nothing.
  EXPECT_EQ(sketch_selection_set({1, 7, -2, 1}, -1, 3), (std::set<int>{1}));
  EXPECT_EQ(sketch_selection_set({}, 7, 3), std::set<int>{});
  EXPECT_EQ(sketch_selection_set({0}, 2, 3), (std::set<int>{0, 2}));
  // The bound follows the chain length: with one segment, 3 is dropped and 0 is kept.
  EXPECT_EQ(sketch_selection_set({3}, 0, 1), (std::set<int>{0}));
}

TEST(MasonrySketchState, MemberMapsReplaceTheDefaultWhole) {
  const Json kp = practical_column_default_map(4.0);
  EXPECT_EQ(sketch_member_defaults(Json::object(), kp), kp);
  // A stored map is not merged with the default, so keys it lacks stay absent here; code that
  // reads the result cannot count on the default's other keys.
  EXPECT_EQ(sketch_member_defaults(Json{{"width_mm", 120}}, kp), (Json{{"width_mm", 120}}));
  EXPECT_DOUBLE_EQ(practical_beam_default_map()["length_m"].get<double>(), 1.0);
  EXPECT_EQ(main_column_default_map(), (Json{{"width_mm", 300}, {"depth_mm", 600}}));
}

TEST(MasonrySketchState, SpecificationDefaultsFollowTheWallType) {
  // The second argument is the wall thickness that stands in when the data has no usable one.
  const auto empty = normalize_sketch_spec_data(Json::object(), 0.1);
  EXPECT_EQ(empty.values["mwTypeName"], "AAC 100");
  EXPECT_EQ(empty.values["mwCoreMaterial"], "AAC Block");
  EXPECT_DOUBLE_EQ(empty.values["mwCoveragePerBag"].get<double>(), 10.0);
  EXPECT_EQ(empty.values["mwCoverageMode"], "system_default");
  // Defaults fill the values but are not recorded as given, which lets a caller tell a default
  // from a stored value.
  EXPECT_TRUE(empty.given.empty());

  const auto legacy = normalize_sketch_spec_data(
      Json{{"mwTypeName", "Clay Brick 120 + Plaster 2 Side"}, {"mwAdhesiveCoverage", "8,5 m2/sak"}}, 0.1);
  EXPECT_EQ(legacy.values["mwTypeName"], "Clay Brick 120");
  EXPECT_DOUBLE_EQ(legacy.values["mwCoveragePerBag"].get<double>(), 8.5);
  EXPECT_EQ(legacy.values["mwAdhesiveCoverage"], "8,5 m2/sak");

  const auto stored = normalize_sketch_spec_data(
      Json{{"mwTypeName", "Batako Lokal"}, {"mwWaste", 0}, {"mwCoveragePerBag", 0}, {"mwThickness", "x"}}, 0.15);
  EXPECT_EQ(stored.values["mwTypeName"], "Batako Lokal");
  EXPECT_DOUBLE_EQ(stored.values["mwCoveragePerBag"].get<double>(), 0.0);
  EXPECT_DOUBLE_EQ(stored.values["mwThickness"].get<double>(), 0.15);
  EXPECT_TRUE(stored.given.contains("mwWaste"));
  EXPECT_TRUE(stored.given.contains("mwCoveragePerBag"));
  // The key was present, but its text is no number, so it does not count as given.
  EXPECT_FALSE(stored.given.contains("mwThickness"));
}

TEST(MasonrySketchState, PlasterDefaultsKeepAStoredZero) {
  const auto empty = normalize_sketch_plaster_defaults(Json::object());
  EXPECT_EQ(empty.values["mwPlasterEnabled"], true);
  EXPECT_EQ(empty.values["mwPlasterApplySide"], "both");
  EXPECT_EQ(empty.values["mwPlasterMode"], "conventional_plaster");
  EXPECT_DOUBLE_EQ(empty.values["mwPlasterThicknessMm"].get<double>(), 15.0);
  EXPECT_EQ(empty.values["mwPlasterMixRatio"], "1:4");
  EXPECT_EQ(empty.values["mwPlasterInstantProduct"], "custom");

  // An empty string for the switch reads as false, unlike a missing key, which gives true. The
  // stored zeros must not be taken for missing values, or 15.0 would replace the thickness. The
  // ratio loses its inner blanks, and the mode is trimmed and put in lower case.
  const auto stored = normalize_sketch_plaster_defaults(Json{{"mwPlasterEnabled", ""},
                                                             {"mwPlasterThicknessMm", 0},
                                                             {"mwPlasterCoveragePerBag", 0.0},
                                                             {"mwPlasterMixRatio", " 1 : 6 "},
                                                             {"mwPlasterMode", " Instant_Plaster "}});
  EXPECT_EQ(stored.values["mwPlasterEnabled"], false);
  EXPECT_DOUBLE_EQ(stored.values["mwPlasterThicknessMm"].get<double>(), 0.0);
  EXPECT_DOUBLE_EQ(stored.values["mwPlasterCoveragePerBag"].get<double>(), 0.0);
  EXPECT_TRUE(stored.given.contains("mwPlasterThicknessMm"));
  EXPECT_EQ(stored.values["mwPlasterMixRatio"], "1:6");
  EXPECT_EQ(stored.values["mwPlasterMode"], "instant_plaster");
}

TEST(MasonrySketchState, FinishDefaultsReadEachFamilyWhereItLeads) {
  // The height passed in, 3.2, becomes the custom height for acian when none is stored.
  const auto empty = normalize_sketch_finish_editor_defaults(Json::object(), 3.2);
  EXPECT_EQ(empty.values["mwAcianEnabled"], false);
  EXPECT_EQ(empty.values["mwAcianApplySide"], "both");
  EXPECT_DOUBLE_EQ(empty.values["mwAcianCustomHeightM"].get<double>(), 3.2);
  EXPECT_EQ(empty.values["mwCeramicApplySide"], "side_a");
  EXPECT_EQ(empty.values["mwCeramicHeightMode"], "custom_height");
  EXPECT_DOUBLE_EQ(empty.values["mwWallFinishWaste"].get<double>(), 5.0);
  EXPECT_DOUBLE_EQ(empty.values["mwWallFinishCoveragePerBag"].get<double>(), 4.0);

  // The two families disagree on every shared field.
  const Json both{{"mwCeramicEnabled", false},           {"mwWallFinishEnabled", true},
                  {"mwCeramicApplySide", "side_b"},      {"mwWallFinishApplySide", "both"},
                  {"mwCeramicHeightMode", "full_wall"},  {"mwWallFinishHeightMode", "custom_height"},
                  {"mwCeramicCustomHeightM", 0.9},       {"mwWallFinishCustomHeightM", 2.1},
                  {"mwCeramicMaterial", "Keramik Lama"}, {"mwWallFinishMaterial", "Granit 60x60"},
                  {"mwCeramicSizeLabel", "30x30"},       {"mwWallFinishSizeLabel", "60x60"},
                  {"mwCeramicWaste", 9},                 {"mwWallFinishWaste", 7.5},
                  {"mwCeramicCoveragePerBag", 3},        {"mwWallFinishCoveragePerBag", 5}};
  // Ceramic keys win for the switch, side, height mode and custom height; wall finish keys win for
  // material, size, waste and coverage. The merged result is read under the winning family's name.
  const Json v = normalize_sketch_finish_editor_defaults(both, 4.0).values;
  EXPECT_EQ(v["mwCeramicEnabled"], false);
  EXPECT_EQ(v["mwCeramicApplySide"], "side_b");
  EXPECT_EQ(v["mwCeramicHeightMode"], "full_wall");
  EXPECT_DOUBLE_EQ(v["mwCeramicCustomHeightM"].get<double>(), 0.9);
  EXPECT_EQ(v["mwWallFinishMaterial"], "Granit 60x60");
  EXPECT_EQ(v["mwWallFinishSizeLabel"], "60x60");
  EXPECT_DOUBLE_EQ(v["mwWallFinishWaste"].get<double>(), 7.5);
  EXPECT_DOUBLE_EQ(v["mwWallFinishCoveragePerBag"].get<double>(), 5.0);

  const Json only_new =
      normalize_sketch_finish_editor_defaults(Json{{"mwWallFinishEnabled", true}, {"mwCeramicMaterial", "Keramik"}}, 4.0)
          .values;
  // When the leading key is missing, the other family supplies the value, in both directions.
  EXPECT_EQ(only_new["mwCeramicEnabled"], true);
  EXPECT_EQ(only_new["mwWallFinishMaterial"], "Keramik");
  const Json empty_leader = normalize_sketch_finish_editor_defaults(
                                Json{{"mwCeramicEnabled", ""}, {"mwWallFinishEnabled", true}, {"mwCeramicApplySide", ""}},
                                4.0)
                                .values;
  // An empty leading key is still present, so it wins over the other family's true and reads as
  // false.
  EXPECT_EQ(empty_leader["mwCeramicEnabled"], false);
  // An empty side gives "both", whereas a missing one gives "side_a" above.
  EXPECT_EQ(empty_leader["mwCeramicApplySide"], "both");
}

TEST(MasonrySketchState, StoringAStateWritesOrRemovesTheRowsOfTheTargets) {
  const Json on{{"mwAcianEnabled", true}, {"mwCeramicEnabled", false}, {"mwWallFinishWaste", 0}};
  // Index 9 is outside a chain of 3 and is dropped, leaving two rows. They come back ordered by
  // segment, not in the order of the targets.
  Json rows = store_finish_assignments(Json::array(), {2, 0, 9}, on, 3);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["segment_index"], 0);
  EXPECT_EQ(rows[1]["segment_index"], 2);
  EXPECT_DOUBLE_EQ(rows[0]["wall_finish_waste"].get<double>(), 0.0);
  // The state names no acian coverage, so the stored row is completed with 20.0, while the zero
  // waste above is kept as given.
  EXPECT_DOUBLE_EQ(rows[0]["acian_coverage_per_bag"].get<double>(), 20.0);

  // Turns a stored row back into editor state; the waste of zero has to survive both directions.
  const Json state = finish_state_from_assignment_row(rows[1], Json{{"mwWallFinishMaterial", "Keramik"}});
  EXPECT_EQ(state["mwAcianEnabled"], true);
  EXPECT_DOUBLE_EQ(state["mwWallFinishWaste"].get<double>(), 0.0);

  // With both finishes off, the target's row is removed rather than stored as disabled; segment 2
  // is no target and keeps its row.
  rows = store_finish_assignments(rows, {0}, Json{{"mwAcianEnabled", false}, {"mwCeramicEnabled", false}}, 3);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["segment_index"], 2);
  // A target outside the chain leaves the rows exactly as they were.
  EXPECT_EQ(store_finish_assignments(rows, {5}, on, 3), rows);
}

TEST(MasonrySketchState, WindowSizesFollowTheAvailableScreen) {
  struct Case {
    std::optional<ScreenArea> area;
    SketchWindowSizes expected;
  };
  // On 1366 x 728 the height is the screen's less 32, that is 696, while 1920 x 1040 is held at
  // 1300 x 820. Without a screen area fixed sizes apply. The last case shows lower limits winning
  // over the screen: 800 x 500 still gets 960 x 620.
  const Case cases[] = {
      {ScreenArea{1366, 728}, {1300, 696, 1120, 680, 590}},
      {ScreenArea{1920, 1040}, {1300, 820, 1120, 720, 740}},
      {std::nullopt, {1300, 736, 1120, 720, 599}},
      {ScreenArea{800, 500}, {960, 620, 912, 572, 590}},
  };
  for (const Case& c : cases) {
    const SketchWindowSizes s = sketch_window_sizes(c.area);
    EXPECT_EQ(s.width, c.expected.width);
    EXPECT_EQ(s.height, c.expected.height);
    EXPECT_EQ(s.minimum_width, c.expected.minimum_width);
    EXPECT_EQ(s.minimum_height, c.expected.minimum_height);
    EXPECT_EQ(s.canvas_height, c.expected.canvas_height);
  }
}

}  // namespace
}  // namespace kalvoro::architecture
