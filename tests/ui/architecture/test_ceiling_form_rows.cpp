// The ceiling form's widget-free rules: board sizes, the system fields, the summary line,
// the payload keys in order and the checks in order.
#include <gtest/gtest.h>

#include "ui/architecture/ceiling_form_rows.h"

namespace kalvoro::ui {
namespace {

// Pins the ceiling form's rules as plain functions, without a window. Sketch rows come from
// ceiling_rectangle_rows or parsed JSON, ceiling_sketch_summary reduces them to areas and a closed
// flag, and that summary feeds the status text, the payload builder and the validation.
// valid_values supplies fields that pass validation, and the tests spoil chosen ones, so the
// message returned shows which check ran first. The edit state is tested apart from the sketch, by
// its button and status texts.
TEST(CeilingFormRows, BoardSizesAndSystems) {
  const std::vector<CeilingBoardSize>& sizes = _board_size_options();
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_EQ(sizes[0].label, "1200 x 2400 mm");
  EXPECT_DOUBLE_EQ(sizes[0].length_m, 2.4);
  EXPECT_EQ(sizes[1].label, "1200 x 3000 mm");
  EXPECT_DOUBLE_EQ(sizes[1].length_m, 3.0);
  const auto systems = ceiling_system_options();
  ASSERT_EQ(systems.size(), 2u);
  EXPECT_EQ(systems[0], std::make_pair(QString("Engineered Furring System"), QString("engineered_furring_system")));
  EXPECT_EQ(systems[1], std::make_pair(QString("Conventional Hollow System"), QString("conventional_hollow_system")));

  struct Case {
    QString key;
    double thickness;
    QString main;
    QString secondary;
    QString perimeter;
    int profile_length;
    int secondary_spacing;
  };
  // Keys match after trimming and lower-casing, as the second row shows, and an empty or unknown
  // key gets the hollow system's values rather than an error. Thickness decides the secondary
  // spacing: 12 mm gives 610 mm in the furring system but 600 mm in the hollow one, while the
  // thinner boards and a thickness of 0 give 406 mm.
  const Case cases[] = {
      {"engineered_furring_system", 9.0, "Main Frame / Top Cross Rail x 3 m", "Furring / Secondary Frame x 3 m",
       "Wall Angle / Perimeter", 3000, 406},
      {" Engineered_Furring_System ", 12.0, "Main Frame / Top Cross Rail x 3 m", "Furring / Secondary Frame x 3 m",
       "Wall Angle / Perimeter", 3000, 610},
      {"conventional_hollow_system", 9.5, "Hollow 20x40 x 4 m", "Hollow 35x35 x 4 m", "Wall Angle / Hollow Perimeter",
       4000, 406},
      {"conventional_hollow_system", 12.0, "Hollow 20x40 x 4 m", "Hollow 35x35 x 4 m",
       "Wall Angle / Hollow Perimeter", 4000, 600},
      {"", 0.0, "Hollow 20x40 x 4 m", "Hollow 35x35 x 4 m", "Wall Angle / Hollow Perimeter", 4000, 406},
      {"unknown_system", 12.0, "Hollow 20x40 x 4 m", "Hollow 35x35 x 4 m", "Wall Angle / Hollow Perimeter", 4000, 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key.toStdString() + " " + std::to_string(c.thickness));
    const CeilingSystemFields fields = ceiling_system_fields(c.key, c.thickness);
    EXPECT_EQ(fields.main_profile, c.main);
    EXPECT_EQ(fields.secondary_profile, c.secondary);
    EXPECT_EQ(fields.perimeter_profile, c.perimeter);
    EXPECT_EQ(fields.profile_length_mm, c.profile_length);
    // Main spacing, hanger spacing and first hanger offset do not depend on system or thickness,
    // hence literals and no Case members.
    EXPECT_EQ(fields.main_spacing_mm, 1200);
    EXPECT_EQ(fields.secondary_spacing_mm, c.secondary_spacing);
    EXPECT_EQ(fields.hanger_spacing_mm, 1200);
    EXPECT_EQ(fields.first_hanger_offset_mm, 300);
  }
}

TEST(CeilingFormRows, SummaryLineAndRectangle) {
  const Json rectangle = ceiling_rectangle_rows(4.0, 5.0);
  // The void is 1.0 x 2.0 m, so the gross 4 x 5 = 20 m2 loses 2 m2 and the net base is 18.
  const Json voids = Json::parse(R"([{"center_x": 1, "center_y": 1, "width_m": 1.0, "length_m": 2.0}])");
  const architecture::BoundarySketchSummary summary = ceiling_sketch_summary(rectangle, voids);
  EXPECT_TRUE(summary.boundary_closed);
  EXPECT_DOUBLE_EQ(summary.gross_area_m2, 20.0);
  EXPECT_DOUBLE_EQ(summary.net_area_base_m2, 18.0);
  EXPECT_DOUBLE_EQ(summary.bounding_length_m, 4.0);
  EXPECT_DOUBLE_EQ(summary.bounding_width_m, 5.0);
  EXPECT_EQ(ceiling_sketch_summary_text(summary, true), "Boundary: 4 edge | Void: 1 | Closed: Ya");
  Json open = rectangle;
  // Dropping the fourth edge leaves a chain that does not return to its start, so the closed flag
  // turns from Ya to Belum.
  open.erase(3);
  EXPECT_EQ(ceiling_sketch_summary_text(ceiling_sketch_summary(open, Json::array()), true),
            "Boundary: 3 edge | Void: 0 | Closed: Belum");
  EXPECT_EQ(ceiling_sketch_summary_text({}, false), "Sketch kosong.");
}

// Field values that pass validation together with a closed rectangle. The stray spaces in mark,
// floor, system label and perimeter profile come back trimmed from build_ceiling_payload. Zone,
// quantity and board size stay unset, so the payload test also pins their defaults: an empty zone,
// 1 piece and a 1.2 x 2.4 m board.
CeilingFormValues valid_values() {
  CeilingFormValues v;
  architecture::CeilingPayload& f = v.fields;
  f.mark.set(" CL-02 ");
  f.floor.set("Lantai 2 ");
  f.system_type.set("engineered_furring_system");
  v.system_label = " Engineered Furring System";
  f.type.set("Gypsum Board Ceiling");
  f.board_type.set("Gypsum Board");
  f.board_thickness.set(9.0);
  f.main_profile.set("Main");
  f.secondary_profile.set("Secondary");
  f.perimeter_profile.set(" Wall Angle ");
  f.profile_length.set(3.0);
  f.drop.set(0.03);
  f.waste.set(5.0);
  f.main_spacing.set(1200);
  f.secondary_spacing.set(406);
  f.hanger_spacing.set(1200);
  f.first_hanger_offset.set(300);
  f.screw_board_factor.set(20.0);
  f.screw_frame_factor.set(12.0);
  f.joint_tape_factor.set(1.0);
  f.joint_compound_factor.set(0.35);
  return v;
}

TEST(CeilingFormRows, PayloadKeysInOrder) {
  const Json rectangle = ceiling_rectangle_rows(4.0, 5.0);
  const Json payload =
      build_ceiling_payload(valid_values(), rectangle, Json::array(), ceiling_sketch_summary(rectangle, Json::array()));
  // A vector of pairs, because the position of a key is compared as well as its value. The
  // perimeter is 2 x (4 + 5) = 18 m, and without voids net and gross area agree.
  const std::vector<std::pair<std::string, Json>> expected{
      {"ceilMark", "CL-02"},
      {"ceilFloor", "Lantai 2"},
      {"ceilZone", ""},
      {"ceilQty", 1},
      {"ceilGeometrySource", "interactive_sketch"},
      {"ceilSketchSegments", rectangle},
      {"ceilSketchVoids", Json::array()},
      {"ceilSketchGrossAreaM2", 20.0},
      {"ceilSketchVoidAreaM2", 0.0},
      {"ceilSketchNetAreaM2", 20.0},
      {"ceilSketchPerimeterM", 18.0},
      {"ceilSketchBoundaryClosed", true},
      {"ceilLength", 4.0},
      {"ceilWidth", 5.0},
      {"ceilSystemType", "engineered_furring_system"},
      {"ceilSystemLabel", "Engineered Furring System"},
      {"ceilType", "Gypsum Board Ceiling"},
      {"ceilBoardType", "Gypsum Board"},
      {"ceilBoardLengthM", 2.4},
      {"ceilBoardWidthM", 1.2},
      {"ceilBoardThicknessMm", 9.0},
      {"ceilMainProfile", "Main"},
      {"ceilSecondaryProfile", "Secondary"},
      {"ceilPerimeterProfile", "Wall Angle"},
      {"ceilProfileLengthM", 3.0},
      {"ceilDrop", 0.03},
      {"ceilWaste", 5.0},
      {"ceilMainSpacingMm", 1200},
      {"ceilSecondarySpacingMm", 406},
      {"ceilHangerSpacingMm", 1200},
      {"ceilFirstHangerOffsetMm", 300},
      {"ceilScrewBoardFactor", 20.0},
      {"ceilScrewFrameFactor", 12.0},
      {"ceilJointTapeFactor", 1.0},
      {"ceilJointCompoundFactor", 0.35},
  };
  // A size mismatch ends the test here; the loop below would not notice expected keys missing at
  // the end.
  ASSERT_EQ(payload.size(), 35u);
  size_t index = 0;
  for (const auto& [key, value] : payload.items()) {
    SCOPED_TRACE(key);
    // An ASSERT, since reading expected[index] past the end would be undefined behaviour.
    ASSERT_LT(index, expected.size());
    EXPECT_EQ(key, expected[index].first);
    EXPECT_EQ(value, expected[index].second);
    ++index;
  }
  // Json equality treats 0 and 0.0 as equal, so the kind of number needs a check of its own.
  EXPECT_TRUE(payload["ceilDrop"].is_number_float());
  // An open boundary has no bounding box; the edit id comes last, 0 included.
  Json open = rectangle;
  open.erase(3);
  CeilingFormValues zero_drop = valid_values();
  zero_drop.fields.drop.set(0.0);
  const Json edited = build_ceiling_payload(zero_drop, open, Json::array(), ceiling_sketch_summary(open, Json::array()), 0);
  EXPECT_EQ(edited["ceilLength"], 0.0);
  EXPECT_EQ(edited["ceilDrop"], 0.0);
  EXPECT_TRUE(edited["ceilDrop"].is_number_float());
  EXPECT_EQ(edited.size(), 36u);
  EXPECT_EQ(edited.items().begin().key(), "ceilMark");
  EXPECT_EQ(std::prev(edited.end()).key(), "_edit_item_id");
  EXPECT_EQ(edited["_edit_item_id"], 0);
}

TEST(CeilingFormRows, ChecksInOrder) {
  const Json rectangle = ceiling_rectangle_rows(4.0, 5.0);
  Json open = rectangle;
  open.erase(3);
  // Centred at (2, 2.5) with the ceiling's own 4 x 5 m size, so the net area is 20 - 20 = 0.
  const Json swallowing_void = Json::parse(R"([{"center_x": 2, "center_y": 2.5, "width_m": 4.0, "length_m": 5.0}])");
  // Centred at x = 6 with a half width of 0.3, it spans 5.7 to 6.3 m, past the 4 m side. It is far
  // too small to use up the area, so the net-area check lets it through.
  const Json outside_void = Json::parse(R"([{"center_x": 6, "center_y": 2.5, "width_m": 0.6, "length_m": 0.6}])");
  // (0, 0) to (2, 2) to (2, 0) to (0, 1) and back: the last edge crosses the first.
  const Json bow_tie = Json::parse(R"([{"start_x": 0, "start_y": 0, "end_x": 2, "end_y": 2},
      {"start_x": 2, "start_y": 2, "end_x": 2, "end_y": 0}, {"start_x": 2, "start_y": 0, "end_x": 0, "end_y": 1},
      {"start_x": 0, "start_y": 1, "end_x": 0, "end_y": 0}])");
  // change spoils a fresh copy of valid_values; an expected nullopt means no error.
  struct Case {
    const char* name;
    Json segments;
    Json voids;
    std::function<void(CeilingFormValues&)> change;
    std::optional<QString> expected;
  };
  // The order of the checks shows in rows that break more than one rule. The rows with a faulty
  // sketch also set main_spacing to 0, yet the sketch message is expected, so the sketch checks
  // run before the spacing ones. Likewise the secondary spacing row zeroes the hanger spacing, and
  // the hanger row zeroes the profile length. The bow-tie encloses 1 m2 by the shoelace formula,
  // (-4 + 2) / 2 without its sign, so it passes the net-area check and reaches the crossing check.
  const std::vector<Case> cases{
      {"no sketch", Json::array(), Json::array(), [](CeilingFormValues& v) { v.fields.main_spacing.set(0); },
       "Sketch ceiling masih kosong. Tambah boundary terlebih dahulu."},
      {"open", open, Json::array(), [](CeilingFormValues& v) { v.fields.main_spacing.set(0); },
       "Boundary ceiling harus tertutup sebelum disimpan."},
      {"no net area", rectangle, swallowing_void, [](CeilingFormValues& v) { v.fields.main_spacing.set(0); },
       "Luas netto ceiling harus > 0."},
      // An asymmetric bow-tie keeps an area of its own; a void dragged off the ceiling.
      {"crossing", bow_tie, Json::array(), [](CeilingFormValues& v) { v.fields.main_spacing.set(0); },
       "Boundary ceiling saling berpotongan dan tidak valid. Perbaiki sketch sebelum disimpan."},
      {"void outside", rectangle, outside_void, [](CeilingFormValues& v) { v.fields.main_spacing.set(0); },
       "Ada void yang keluar dari boundary ceiling. Pindahkan void ke dalam boundary sebelum disimpan."},
      {"a void without a place", rectangle, Json::parse(R"([{"width_m": 0.6, "length_m": 0.6}])"),
       [](CeilingFormValues&) {}, std::nullopt},
      {"secondary spacing", rectangle, Json::array(), [](CeilingFormValues& v) { v.fields.secondary_spacing.set(0); v.fields.hanger_spacing.set(0); },
       "Spacing rangka ceiling harus > 0."},
      {"hanger spacing", rectangle, Json::array(), [](CeilingFormValues& v) { v.fields.hanger_spacing.set(0); v.fields.profile_length.set(0.0); },
       "Hanger spacing ceiling harus > 0."},
      {"profile length", rectangle, Json::array(), [](CeilingFormValues& v) { v.fields.profile_length.set(0.0); },
       "Panjang profil ceiling harus > 0."},
      {"valid", rectangle, Json::array(), [](CeilingFormValues&) {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CeilingFormValues values = valid_values();
    c.change(values);
    EXPECT_EQ(ceiling_validation_error(values, c.segments, c.voids, ceiling_sketch_summary(c.segments, c.voids)),
              c.expected);
  }
}

// One pass in and out of edit mode. The mark is trimmed, a blank one shows as a dash, and entering
// again replaces the mark without leaving first.
TEST(CeilingFormRows, EditTexts) {
  CeilingEditState state;
  EXPECT_EQ(state.add_button_text(), "TAMBAH CEILING KE PROYEK");
  EXPECT_TRUE(state.status_text().isEmpty());
  state.enter_edit(4, " ");
  EXPECT_EQ(state.add_button_text(), "UPDATE CEILING KE PROYEK");
  EXPECT_EQ(state.status_text(), "Mode edit aktif: -");
  state.enter_edit(4, " CL-03 ");
  state.sketch_applied();
  EXPECT_EQ(state.status_text(), "Perubahan CL-03 siap diupdate.");
  state.leave_edit();
  EXPECT_FALSE(state.has_pending_changes());
  state.sketch_applied();  // outside edit mode nothing changes
  EXPECT_FALSE(state._editing_dirty);
}

}  // namespace
}  // namespace kalvoro::ui
