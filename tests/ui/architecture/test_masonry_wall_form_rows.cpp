// Wall-finish material rows (normalised, sanitised, merged) and the base finish targets.
#include <gtest/gtest.h>

#include "core/geometry/segment_rows.h"
#include "ui/architecture/masonry_wall_form_rows.h"

namespace kalvoro::ui {
namespace {

// One table drives the row maker that the sanitising and merging tests below also build on. Texts
// come back trimmed, the waste comes back as a non-negative number, and the display joins the
// non-empty parts with " | ". A missing "material" falls back to "product_name" and a missing
// "size_label" to "size".
TEST(MasonryWallFormRows, SourceRowsNormalise) {
  struct Case {
    Json source;
    // Lets an object without material, size or waste through as an empty row. It doesn't help a
    // source that isn't an object: the bare string and the array give no row even when it is true.
    bool keep_blank;
    // When this is false, the expected fields after it are placeholders that the loop never
    // compares.
    bool gives_row;
    QString material, size_label;
    double waste;
    QString display;
  };
  // The waste cells cover the readings of text: "7,5 %" becomes 7.5 with a decimal comma and a
  // percent sign, "-3" and -3 both lose their sign, and the word "tanpa" counts as 0.
  const std::vector<Case> cases{
      {Json{{"material", " Granit "}, {"size_label", "600x600 "}, {"waste", 5}}, false, true, "Granit", "600x600", 5.0,
       "Granit | 600x600"},
      {Json{{"product_name", "Keramik"}, {"size", "300x600"}}, false, true, "Keramik", "300x600", 0.0,
       "Keramik | 300x600"},
      // An empty material key is the material: no borrowing of the product name.
      {Json{{"material", ""}, {"product_name", "Keramik"}, {"size_label", "40x40"}}, false, true, "", "40x40", 0.0,
       "40x40"},
      {Json{{"material", "Homogenous"}, {"waste", "7,5 %"}}, false, true, "Homogenous", "", 7.5, "Homogenous"},
      {Json{{"material", "Homogenous"}, {"waste", "-3"}}, false, true, "Homogenous", "", 3.0, "Homogenous"},
      {Json{{"material", "Homogenous"}, {"waste", -3}}, false, true, "Homogenous", "", 3.0, "Homogenous"},
      {Json{{"material", "Cat"}, {"waste", "tanpa"}}, false, true, "Cat", "", 0.0, "Cat"},
      {Json{{"material", " "}, {"size_label", ""}, {"waste", 0}}, false, false, "", "", 0.0, ""},
      {Json{{"material", " "}, {"size_label", ""}, {"waste", 0}}, true, true, "", "", 0.0, ""},
      {Json::object(), true, true, "", "", 0.0, ""},
      {Json("Granit"), true, false, "", "", 0.0, ""},
      {Json::array({1, 2}), true, false, "", "", 0.0, ""},
  };
  for (const Case& c : cases) {
    const auto row = _workspace_material_database_row(c.source, c.keep_blank);
    // A mismatch ends the whole test here, so the dereferences below run only on a row that
    // exists. The dumped source names the failing case.
    ASSERT_EQ(row.has_value(), c.gives_row) << c.source.dump();
    if (!row) continue;
    EXPECT_EQ(row->material, c.material) << c.source.dump();
    EXPECT_EQ(row->size_label, c.size_label) << c.source.dump();
    EXPECT_DOUBLE_EQ(row->waste, c.waste) << c.source.dump();
    EXPECT_EQ(row->display, c.display) << c.source.dump();
  }
}

// Six entries go in: two equal rows, a string, a blank row, a null and a row with a size only.
// Equal rows both stay, because folding repeats together is the work of the merge, not of this
// step.
TEST(MasonryWallFormRows, SanitisingKeepsOrderAndRepeatsAndDropsWhatDoesNotNormalise) {
  const Json rows = Json::array({Json{{"material", "A"}}, "not a row", Json{{"material", ""}, {"waste", 0}},
                                 Json{{"material", "A"}}, nullptr, Json{{"size", "10x10"}}});
  const auto kept = _sanitize_workspace_material_database_rows(rows);
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0].material, "A");
  EXPECT_EQ(kept[1].material, "A");
  EXPECT_EQ(kept[2].size_label, "10x10");
  // Keeping blanks adds only the empty-material row to the three; the string and the null are
  // still dropped.
  EXPECT_EQ(_sanitize_workspace_material_database_rows(rows, true).size(), 4u);
  // A single row object outside an array isn't taken as a list of one.
  EXPECT_TRUE(_sanitize_workspace_material_database_rows(Json{{"material", "A"}}).empty());
  EXPECT_TRUE(_sanitize_workspace_material_database_rows(nullptr).empty());
}

// Rows are the same when material and size agree after trimming and without regard to case, so
// "granit" with "600X600 " folds into "Granit" with "600x600". The first spelling stays, while the
// waste moves through 5, 0 and 7 to end at 7.
TEST(MasonryWallFormRows, MergingListsEachMaterialAndSizeOnceWithTheLaterPositiveWaste) {
  // Blank rows are kept on purpose here, so that it is the merge itself that has to drop them.
  const auto rows = [](const Json& list) { return _sanitize_workspace_material_database_rows(list, true); };
  const auto granit = rows(Json::array({Json{{"material", "Granit"}, {"size_label", "600x600"}, {"waste", 5}}}));
  const auto same_key_no_waste =
      rows(Json::array({Json{{"material", "granit"}, {"size_label", "600X600 "}, {"waste", 0}}}));
  const auto granit_seven = rows(Json::array({Json{{"material", "Granit"}, {"size_label", "600x600"}, {"waste", 7}}}));
  auto merged = _merge_workspace_material_database_rows({granit, same_key_no_waste, granit_seven});
  ASSERT_EQ(merged.size(), 1u);
  EXPECT_EQ(merged[0].material, "Granit");
  EXPECT_EQ(merged[0].size_label, "600x600");
  EXPECT_EQ(merged[0].display, "Granit | 600x600");
  EXPECT_DOUBLE_EQ(merged[0].waste, 7.0);

  // First appearance keeps its place; blank rows never reach the result.
  const auto mixed = rows(Json::array({Json{{"material", "B"}}, Json::object(), Json{{"material", "A"}}}));
  // The lists are walked in order: B, a blank and A from the first, Granit from the second, and a
  // "b" that folds into the B already placed. Three rows remain.
  merged = _merge_workspace_material_database_rows({mixed, granit, rows(Json::array({Json{{"material", "b"}}}))});
  ASSERT_EQ(merged.size(), 3u);
  EXPECT_EQ(merged[0].material, "B");
  EXPECT_EQ(merged[1].material, "A");
  EXPECT_EQ(merged[2].material, "Granit");
  EXPECT_TRUE(_merge_workspace_material_database_rows({}).empty());

  const Json back = _workspace_material_rows_json(granit);
  EXPECT_EQ(back, Json::array({Json{{"material", "Granit"}, {"size_label", "600x600"}, {"waste", 5.0},
                                    {"display", "Granit | 600x600"}}}));
}

// The mark falls back from the first text to the second and then to "MW", with blanks counting as
// empty.
TEST(MasonryWallFormRows, CurrentMarkAndActiveSegments) {
  EXPECT_EQ(_masonry_current_mark(" MW-02 ", "MW-09"), "MW-02");
  EXPECT_EQ(_masonry_current_mark("  ", " MW-09 "), "MW-09");
  EXPECT_EQ(_masonry_current_mark("", ""), "MW");

  const Json segments = Json::array({Json{{"base_mark", "MW-01"}}, Json{{"base_mark", "MW-02"}},
                                     Json{{"base_mark", ""}, {"segment_prefix", " MW-01 "}},
                                     Json::object(), Json{{"base_mark", "mw-01"}}});
  // Index 2 matches through its trimmed prefix because its base mark is empty. Index 3 names no
  // family and so belongs to whichever mark is asked for, which is why it also appears for MW-02.
  // Index 4 is left out: marks compare with case.
  EXPECT_EQ(_masonry_active_segment_indexes(segments, "MW-01"), (std::vector<int>{0, 2, 3}));
  EXPECT_EQ(_masonry_active_segment_indexes(segments, "MW-02"), (std::vector<int>{1, 3}));
  EXPECT_TRUE(_masonry_active_segment_indexes(Json::object(), "MW-01").empty());

  // With five segments the valid indexes are 0 to 4, so -1 and 9 fall away. The primary index 2
  // joins the selection, and the result is ascending.
  EXPECT_EQ(_masonry_selected_segment_indexes({4, 1, -1, 9}, 2, 5), (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(_masonry_selected_segment_indexes({1}, 1, 5), (std::vector<int>{1}));
  EXPECT_TRUE(_masonry_selected_segment_indexes({}, -1, 5).empty());
  // With a count of 0 no index is in range, not even the primary one.
  EXPECT_TRUE(_masonry_selected_segment_indexes({0, 1}, 0, 0).empty());
}

TEST(MasonryWallFormRows, FinishTargetsFollowTheScope) {
  // Segments 0, 2 and 3 carry the current mark; 1 and 4 another one.
  const std::vector<int> active{0, 2, 3};
  struct Case {
    QString scope;
    std::vector<int> selected;
    // A value of -1 means that there is no primary selection.
    int primary;
    std::vector<int> targets;
  };
  // The scope is read trimmed and without regard to case. An empty or unknown scope covers all
  // active segments, whereas a selection scope whose segments lie on another mark gives an empty
  // list rather than falling back to all.
  const std::vector<Case> cases{
      {"", {1, 2}, 1, {0, 2, 3}},
      {" ALL_SEGMENTS ", {}, -1, {0, 2, 3}},
      {"selected_segment", {2, 3}, 3, {3}},
      // The primary selection lies on another mark: the first selected active segment.
      {"selected_segment", {1, 2, 3}, 1, {2}},
      {"selected_segment", {1, 4}, 1, {}},
      {"Selected_Segments", {1, 2, 3, 4}, 4, {2, 3}},
      {"selected_segments", {1, 4}, 4, {}},
      {"selected_segments", {}, -1, {}},
      {"no_such_scope", {2}, 2, {0, 2, 3}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(_masonry_finish_target_indexes(c.scope, active, c.selected, c.primary), c.targets)
        << c.scope.toStdString();
  }
}

// Metres become whole millimetres, so 2.5 mm gives 2. Negative lengths stop at 0, and unreadable
// text gives the fallback passed as the second argument.
TEST(MasonryWallFormRows, MillimetreBoxesAndMetres) {
  // The form converts through the shared segment converters.
  EXPECT_EQ(geometry::segment::_mm_value_from_m(Json(0.0025)), 2);
  EXPECT_EQ(geometry::segment::_mm_value_from_m(Json(-1)), 0);
  EXPECT_EQ(geometry::segment::_mm_value_from_m(Json("lebar"), 50), 50);
  EXPECT_EQ(geometry::segment::_mm_value_from_m(Json(1.2)), 1200);
  EXPECT_DOUBLE_EQ(geometry::segment::_length_input_to_m(Json(50)), 0.05);
  EXPECT_DOUBLE_EQ(geometry::segment::_length_input_to_m(Json(20000)), 20.0);
}

}  // namespace
}  // namespace kalvoro::ui
