// The finish forms' widget-free rules: the floor finish quantities, both forms' checks in
// their order, the finish-type word groups and the rectangle of an older floor finish item.
#include <gtest/gtest.h>

#include "core/common/errors.h"
#include "core/common/numbers.h"
#include "ui/architecture/architecture_forms_rows.h"

namespace kalvoro::ui {
namespace {

TEST(ArchitectureFormsRows, FloorFinishQuantities) {
  // The expected results are texts with fixed decimals, so they are compared as a user would see
  // them and rounding noise in the doubles does not matter.
  struct Case {
    double net, waste, coverage, thickness;
    const char* mix;
    const char* bags;
    const char* sand;
    const char* cement_kg;
    const char* cement_bags;
  };
  // In the first row, 20 m2 with 7 percent waste is 21.4 m2, and at 4 m2 a bag that makes 5.35
  // bags. The 383.04 kg of cement fits 7.66 bags of 50 kg. With no net area, everything is zero
  // whatever the mix.
  const Case cases[] = {
      {20.0, 7.0, 4.0, 5.0, "1:4", "5.35", "1.064", "383.04", "7.66"},
      // No coverage gives no bags; a blank mix reads as 1:4.
      {20.0, 7.0, 0.0, 5.0, "", "0.00", "1.064", "383.04", "7.66"},
      {0.0, 7.0, 4.0, 5.0, "1:3", "0.00", "0.000", "0.00", "0.00"},
  };
  for (const Case& c : cases) {
    const FloorFinishQuantities q = floor_finish_quantities(c.net, c.waste, c.coverage, c.thickness, c.mix);
    // Adds the mix to each failure message below, since the four comparisons alone do not say
    // which case they belong to.
    SCOPED_TRACE(c.mix);
    EXPECT_EQ(format_fixed(q.adhesive_bags, 2), c.bags);
    EXPECT_EQ(format_fixed(q.screed.sand_m3, 3), c.sand);
    EXPECT_EQ(format_fixed(q.screed.cement_kg, 2), c.cement_kg);
    EXPECT_EQ(format_fixed(q.screed.cement_bags, 2), c.cement_bags);
  }
}

TEST(ArchitectureFormsRows, FloorFinishChecksInOrder) {
  // Each summary copies the one before and meets one more condition: segments, then a closed
  // boundary, then a net area. So each has one first fault, and its message shows which check
  // comes first.
  architecture::BoundarySketchSummary empty;
  architecture::BoundarySketchSummary open = empty;
  open.segment_count = 3;
  architecture::BoundarySketchSummary voided = open;
  voided.boundary_closed = true;
  architecture::BoundarySketchSummary good = voided;
  good.net_area_base_m2 = 20.0;
  EXPECT_EQ(floor_finish_validation_problem("", good),
            "Floor Finish Type belum tersedia. Isi dulu di Architecture Master Data.");
  // The type and the sketch are both missing here, and the type is reported, so it is checked
  // first.
  EXPECT_EQ(floor_finish_validation_problem("", empty),
            "Floor Finish Type belum tersedia. Isi dulu di Architecture Master Data.");
  EXPECT_EQ(floor_finish_validation_problem("Granit", empty),
            "Sketch floor finish masih kosong. Tambah boundary terlebih dahulu.");
  EXPECT_EQ(floor_finish_validation_problem("Granit", open), "Boundary floor finish harus tertutup sebelum disimpan.");
  EXPECT_EQ(floor_finish_validation_problem("Granit", voided), "Luas netto floor finish harus > 0.");
  EXPECT_EQ(floor_finish_validation_problem("Granit", good), std::nullopt);
}

TEST(ArchitectureFormsRows, RectangleOfAnOlderItemIsClosed) {
  const Json rows = floor_finish_rectangle_segments(4.0, 5.0);
  ASSERT_EQ(rows.size(), 4u);
  // The rectangle starts at the origin, and its second side ends at y = 5, the second argument.
  EXPECT_DOUBLE_EQ(rows[0]["start_x"].get<double>(), 0.0);
  EXPECT_DOUBLE_EQ(rows[1]["end_y"].get<double>(), 5.0);
  // Feeds the rows to the same summary a drawn sketch goes through, so the generated sides must
  // join up: 4 by 5 m gives a closed boundary, 20 m2 and a bounding length of 4.
  const architecture::BoundarySketchSummary summary =
      architecture::floor_finish_sketch_summary(Json{{"ffSketchSegments", rows}});
  EXPECT_TRUE(summary.boundary_closed);
  EXPECT_DOUBLE_EQ(summary.gross_area_m2, 20.0);
  EXPECT_DOUBLE_EQ(summary.bounding_length_m, 4.0);
  // A zero side gives no rows at all, not a flat outline, so the sketch counts as empty.
  EXPECT_TRUE(floor_finish_rectangle_segments(4.0, 0.0).empty());
}

TEST(ArchitectureFormsRows, StoredNumbersAndLists) {
  const Json payload = Json::parse(R"({"a": 4, "b": " 2,5 ", "c": "", "d": null, "e": "x", "f": [1],
      "rows": [{"x": 1}, 3, "no", {"y": 2}], "idx": [0, "2", -1, "x", 3.0]})");
  EXPECT_EQ(stored_finish_number(payload, "a"), 4.0);
  // An empty text, a null and a missing key all mean that no value was stored, and none of them is
  // an error.
  EXPECT_EQ(stored_finish_number(payload, "c"), std::nullopt);
  EXPECT_EQ(stored_finish_number(payload, "d"), std::nullopt);
  EXPECT_EQ(stored_finish_number(payload, "missing"), std::nullopt);
  // Text that is present but not accepted as a number throws, even " 2,5 " with its decimal comma,
  // so a caller must be ready for both nullopt and an exception.
  EXPECT_THROW(stored_finish_number(payload, "b"), InvalidInputError);
  EXPECT_THROW(stored_finish_number(payload, "e"), InvalidInputError);
  EXPECT_THROW(stored_finish_number(payload, "f"), InvalidInputError);
  // Only the entries that are objects are kept, so the 3 and the "no" are skipped and two rows
  // remain.
  EXPECT_EQ(stored_map_rows(payload, "rows").size(), 2u);
  // The text "2" and the 3.0 are read as whole indexes, while the -1 and the "x" are dropped
  // without an error. The order is kept.
  EXPECT_EQ(stored_index_list(payload["idx"]), (std::vector<int>{0, 2, 3}));
}

TEST(ArchitectureFormsRows, WallFinishTypeWordGroups) {
  // Words are matched anywhere in the name and in either case, and a name with none of the known
  // words gives no group.
  const std::pair<const char*, std::optional<QString>> cases[] = {
      {"Keramik 30x60", QString("ht_adhesive")},
      {"Granit 60x60", QString("granite_adhesive")},
      {"Batu Alam Andesit", QString("stone_adhesive")},
      {"MARMER Carrara", QString("stone_adhesive")},
      // Substrings: the tile group comes first.
      {"Granite Tile", QString("ht_adhesive")},
      {"Cat Tembok", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [name, group] : cases) EXPECT_EQ(wall_finish_type_material_group(name), group) << name;
}

TEST(ArchitectureFormsRows, WallFinishChecksInOrder) {
  WallFinishCheckValues v;
  // Captures v by reference, so each call judges the values as they stand after the latest change.
  // "ok" stands for no problem.
  const auto problem = [&v] { return wall_finish_validation_problem(v).value_or("ok"); };
  // All three layers are switched on from the start, so each one's coverage check can be reached
  // once the type and sketch checks pass.
  v.plaster_mode = "instant_plaster";
  v.acian_enabled = true;
  v.finish_enabled = true;
  EXPECT_EQ(problem(), "Wall Finish Type belum tersedia. Isi dulu di Architecture Master Data.");
  v.finish_type = "Keramik";
  EXPECT_EQ(problem(), "Sketch wall finish masih kosong. Tambah boundary terlebih dahulu.");
  v.segment_count = 4;
  EXPECT_EQ(problem(), "Boundary wall finish harus tertutup sebelum disimpan.");
  v.boundary_closed = true;
  EXPECT_EQ(problem(), "Luas netto wall finish harus > 0.");
  v.net_area_m2 = 6.51;
  // Switches to the conventional mode for a moment, because the plaster thickness is checked
  // there; back in instant mode the coverage is checked in its place.
  v.plaster_mode = "conventional_plaster";
  EXPECT_EQ(problem(), "Thickness plaster harus > 0 cm.");
  v.plaster_thickness_cm = 2.5;
  v.plaster_mode = "instant_plaster";
  EXPECT_EQ(problem(), "Coverage plaster mortar harus > 0 m2/sak.");
  v.plaster_coverage_per_bag = 2.0;
  EXPECT_EQ(problem(), "Coverage acian harus > 0 m2/sak.");
  v.acian_coverage_per_bag = 12.5;
  EXPECT_EQ(problem(), "Coverage perekat finish harus > 0 m2/sak.");
  v.finish_coverage_per_bag = 4.0;
  EXPECT_EQ(problem(), "ok");
  // The mortar's thickness is not checked.
  v.plaster_thickness_cm = 0.0;
  EXPECT_EQ(problem(), "ok");
}

}  // namespace
}  // namespace kalvoro::ui
