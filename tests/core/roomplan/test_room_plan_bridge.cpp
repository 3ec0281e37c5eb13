/*
 * Checks how a room plan draft becomes schedule, finish, layer, adjacency and procurement rows, a
 * status and an export package. Most cases fill draft.rooms by hand with round net areas, so the
 * expected quantities can be worked out on paper. The status and package cases draw walls and a
 * door and run detection first, since they need rooms and door links that belong to a real
 * geometry. Procurement rows are partly compared by position, which relies on their order by
 * category, item and spec.
 */
#include "core/roomplan/room_plan_bridge.h"

#include <gtest/gtest.h>

#include "core/common/convert.h"
#include "core/roomplan/room_plan_detection.h"
#include "core/roomplan/room_plan_openings.h"
#include "room_plan_test_support.h"

namespace kalvoro::roomplan {
namespace {

using test::draw_loop;
using test::draw_wall;
using test::rectangle;

// Net stays gross less the 0.5 void, so 10.0 net comes with 10.5 gross. Skirting is 1.0 below the
// perimeter, so a row that took the perimeter by mistake would show. The polygon left by
// test::room is a small triangle unrelated to these areas; expected quantities therefore hold only
// if the rows read the stored measures.
RoomPlanRoom measured_room(const std::string& code, double net_area, double skirting, const std::string& finish,
                           const std::string& stack = "") {
  RoomPlanRoom room = test::room(code);
  room.gross_area_m2 = net_area + 0.5;
  room.void_area_m2 = 0.5;
  room.net_area_m2 = net_area;
  room.perimeter_m = skirting + 1.0;
  room.skirting_m = skirting;
  room.finish_template_code = finish;
  room.layer_stack_code = stack;
  return room;
}

// Carries only the type and the room codes, with no width or position, which is enough for the
// adjacency rows because they read these lists without running detection.
RoomPlanDoorRow door(std::vector<std::string> codes) {
  RoomPlanDoorRow entry = Json::object();
  entry["opening_type"] = "door";
  entry["connected_room_codes"] = codes;
  return entry;
}

// Two 4 x 4 m rooms side by side, a door in the partition between them.
RoomPlanDraft two_room_plan() {
  // The order of calls matters: the door refers to partition 0, which must exist by then, and
  // detection runs last so that it can create both rooms and write their codes into the door.
  RoomPlanDraft draft;
  draw_loop(draft, "outer", rectangle(0, 0, 8, 4));
  draw_wall(draft, "partition", {4, 0}, {4, 4});
  add_door_to_draft(draft, "partition", 0, 0.9);
  detect_rooms_in_draft(draft);
  return draft;
}

TEST(RoomPlanBridge, OneTiledRoomGivesTheWorkedQuantities) {
  RoomPlanDraft draft;
  draft.floor_name = "Lantai 1";
  draft.rooms = {measured_room("R-01", 10.0, 12.6, "FF-01")};

  const std::vector<RoomFinishRow> finish = build_room_finish_rows(draft);
  ASSERT_EQ(finish.size(), 1u);
  EXPECT_EQ(finish[0].material, "Homogeneous Tile");
  EXPECT_EQ(finish[0].size_spec, "600x600");
  EXPECT_DOUBLE_EQ(finish[0].waste_percent, 5.0);
  // 10.0 m2 net plus 5 percent waste gives 10.5 m2. Adhesive and grout follow from that increased
  // area, not from the net one: 10.5 x 0.2 = 2.1 bags and 10.5 x 0.25 = 2.625 kg.
  EXPECT_DOUBLE_EQ(finish[0].final_area_m2, 10.5);
  EXPECT_DOUBLE_EQ(finish[0].adhesive_qty, 2.1);
  EXPECT_EQ(finish[0].adhesive_unit, "bag");
  EXPECT_DOUBLE_EQ(finish[0].grout_qty, 2.625);
  EXPECT_EQ(finish[0].grout_unit, "kg");
  EXPECT_DOUBLE_EQ(finish[0].skirting_m, 12.6);
  EXPECT_EQ(finish[0].unit, "m2");

  struct Line {
    const char* category;
    const char* item;
    const char* spec;
    double total;
    const char* unit;
    const char* purchase_unit;
    double conversion;
    double order;
  };
  // Tile is bought by the box: 10.5 / 1.44 = 7.29, rounded up to 8. Rows whose purchase unit is
  // their own unit order the exact total, even a fraction of a bag. Screed is figured on the net
  // 10.0 m2 without the finish waste, 10.0 x 0.38304 = 3.8304 bags and 10.0 x 0.0532 = 0.532 m3.
  const std::vector<Line> expected{
      {"Accessory", "Adhesive", "FF-01", 2.1, "bag", "bag", 1.0, 2.1},
      {"Accessory", "Grout", "FF-01", 2.625, "kg", "kg", 1.0, 2.625},
      {"Accessory", "Tile Skirting", "FF-01", 12.6, "m", "m", 1.0, 12.6},
      {"Finish", "Homogeneous Tile", "600x600", 10.5, "m2", "box", 1.44, 8.0},
      {"Layer", "Screed Cement", "Screed", 3.8304, "bag", "bag", 1.0, 3.8304},
      {"Layer", "Screed Sand", "Screed", 0.532, "m3", "m3", 1.0, 0.532},
  };
  const std::vector<RoomProcurementRow> lines = build_room_procurement_rows(draft);
  // Must stop the test on a mismatch, since the loop indexes both lists by the same position.
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(expected[i].item);
    EXPECT_EQ(lines[i].no, static_cast<int>(i) + 1);
    EXPECT_EQ(lines[i].category, expected[i].category);
    EXPECT_EQ(lines[i].item, expected[i].item);
    EXPECT_EQ(lines[i].spec, expected[i].spec);
    EXPECT_NEAR(lines[i].total_qty, expected[i].total, 1e-12);
    EXPECT_EQ(lines[i].unit, expected[i].unit);
    EXPECT_EQ(lines[i].purchase_unit, expected[i].purchase_unit);
    EXPECT_DOUBLE_EQ(lines[i].conversion, expected[i].conversion);
    EXPECT_NEAR(lines[i].order_qty, expected[i].order, 1e-12);
  }

  const std::vector<RoomScheduleRow> schedule = build_room_schedule_rows(draft);
  ASSERT_EQ(schedule.size(), 1u);
  EXPECT_EQ(schedule[0].floor, "Lantai 1");
  EXPECT_EQ(schedule[0].finish_material, "Homogeneous Tile");
  // The room has no stack code of its own, so the schedule shows the code of the default stack
  // that was used in its place.
  EXPECT_EQ(schedule[0].layer_stack, "LS-01");

  const std::vector<RoomLayerRow> layers = build_room_layer_rows(draft);
  ASSERT_EQ(layers.size(), 2u);
  EXPECT_EQ(layers[1].no, 2);
  EXPECT_EQ(layers[1].layer_order, 2);
  EXPECT_EQ(layers[1].material, "Screed Sand");
  EXPECT_DOUBLE_EQ(layers[1].thickness_mm, 50.0);
  EXPECT_NEAR(layers[1].qty, 0.532, 1e-12);
}

TEST(RoomPlanBridge, ProcurementBucketsAddUpByIdentity) {
  RoomPlanDraft draft;
  // Two rooms share a template, one has another and one has none, so the buckets must both merge
  // and stay apart.
  draft.rooms = {measured_room("R-01", 10.0, 12.0, "FF-02"), measured_room("R-02", 5.0, 9.0, "FF-02"),
                 measured_room("R-03", 4.0, 8.0, "FF-01"), measured_room("R-04", 2.0, 6.0, "")};
  const std::vector<RoomProcurementRow> lines = build_room_procurement_rows(draft);
  const auto count = [&](const std::string& category, const std::string& item) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const RoomProcurementRow& row) { return row.category == category && row.item == item; });
  };
  EXPECT_EQ(count("Finish", "Granite"), 1);
  EXPECT_EQ(count("Accessory", "Adhesive"), 2);  // one per template code
  const auto granite = std::find_if(lines.begin(), lines.end(), [](const RoomProcurementRow& row) {
    return row.category == "Finish" && row.item == "Granite";
  });
  ASSERT_NE(granite, lines.end());
  EXPECT_NEAR(granite->total_qty, 15.0 * 1.07, 1e-12);
  // Rounding up happens once, on the summed bucket: 15.0 x 1.07 = 16.05 m2, and 16.05 / 1.28 =
  // 12.54 gives 13 boxes. Rounding each room first would give 9 + 5 = 14.
  EXPECT_EQ(granite->order_qty, std::ceil(15.0 * 1.07 / 1.28));
  // The room without a template still buys its screed, over all four rooms' net area.
  const auto cement = std::find_if(lines.begin(), lines.end(),
                                   [](const RoomProcurementRow& row) { return row.item == "Screed Cement"; });
  ASSERT_NE(cement, lines.end());
  // The four net areas, 10 + 5 + 4 + 2, make 21 m2.
  EXPECT_NEAR(cement->total_qty, 21.0 * 0.38304, 1e-12);
  EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end(), [](const RoomProcurementRow& a, const RoomProcurementRow& b) {
    return std::tie(a.category, a.item, a.spec) < std::tie(b.category, b.item, b.spec);
  }));

  const std::vector<RoomFinishRow> finish = build_room_finish_rows(draft);
  ASSERT_EQ(finish.size(), 4u);
  // Without a template the row is still present, so finish rows stay parallel to the rooms. Its
  // final area is the bare net area, and its skirting is 0 although the room itself stores 6.0.
  EXPECT_EQ(finish[3].material, "");
  EXPECT_EQ(finish[3].waste_percent, 0.0);
  EXPECT_EQ(finish[3].final_area_m2, 2.0);
  EXPECT_EQ(finish[3].adhesive_qty, 0.0);
  EXPECT_EQ(finish[3].skirting_m, 0.0);
  // Four rooms with two screed layers each; unlike procurement, layer rows are not merged across
  // rooms.
  EXPECT_EQ(build_room_layer_rows(draft).size(), 8u);
}

TEST(RoomPlanBridge, CallerTemplatesAndStacksReplaceTheDefaults) {
  RoomFinishTemplate own = default_room_finish_templates()[0];
  own.template_code = "X-1";
  own.adhesive_material = "";  // finish rows still count it, procurement does not list it
  own.purchase_unit = "m2";    // bought in its own unit: no rounding up
  // The empty purchase unit and the zero conversion are deliberate: procurement must fall back to
  // the layer's own unit and to 1.0, as checked at the end of this test.
  RoomLayerStack thin{"LS-07", "Thin", "Screed 20 mm", {{1, "Screed", "Thin Screed", 0.5, "bag", "", 0.0, 20.0}}};
  RoomPlanDraft draft;
  // The padded " LS-07 " must still find its stack, so codes are compared without surrounding
  // blanks.
  draft.rooms = {measured_room(" R-01", 3.0, 7.0, "X-1", " LS-07 "), measured_room("R-02", 2.0, 6.0, "FF-01", "LS-99")};

  const std::vector<RoomFinishRow> finish = build_room_finish_rows(draft, {own});
  // 3.0 m2 with 5 percent waste is 3.15 m2, times 0.2 gives 0.63.
  EXPECT_NEAR(finish[0].adhesive_qty, 3.15 * 0.2, 1e-12);
  EXPECT_EQ(finish[1].material, "");  // FF-01 is no template of the caller's list

  // The order of this list matters: the thin stack comes first and so becomes the fallback for
  // LS-99.
  const std::vector<RoomLayerStack> stacks{thin, default_room_layer_stacks()[0]};
  const std::vector<RoomScheduleRow> schedule = build_room_schedule_rows(draft, {own}, stacks);
  EXPECT_EQ(schedule[0].layer_stack, "LS-07");
  EXPECT_EQ(schedule[1].layer_stack, "LS-07");  // unknown code: the list's first stack

  const std::vector<RoomProcurementRow> lines = build_room_procurement_rows(draft, {own}, stacks);
  // Only the first room adds finish and accessory lines, less the unnamed adhesive; both rooms
  // merge into the one screed line.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].item, "Grout");
  EXPECT_EQ(lines[1].item, "Tile Skirting");
  EXPECT_EQ(lines[2].category, "Finish");
  EXPECT_NEAR(lines[2].order_qty, 3.15, 1e-12);
  EXPECT_EQ(lines[3].item, "Thin Screed");
  EXPECT_EQ(lines[3].purchase_unit, "bag");
  EXPECT_EQ(lines[3].conversion, 1.0);
  // Both rooms use the thin stack, so (3.0 + 2.0) x 0.5 = 2.5 bags.
  EXPECT_NEAR(lines[3].total_qty, 2.5, 1e-12);
}

TEST(RoomPlanBridge, DoorsBetweenOnePairGiveOneAdjacencyRow) {
  RoomPlanDraft draft;
  draft.rooms = {measured_room("R-01", 4.0, 8.0, ""), measured_room("R-02", 4.0, 8.0, "")};
  draft.rooms[0].room_name = "Dapur";
  draft.rooms[1].room_name = "  ";
  Json void_entry = Json::object({{"opening_type", "void"}, {"connected_room_codes", {"R-01", "R-03"}}});
  // Door references count positions among all openings, so the void takes number 4 and the next
  // door is D-5. Codes are trimmed, blanks dropped and repeats collapsed before pairing: the third
  // entry joins the first one's pair in reverse order, the fifth leaves R-03 and R-04, and the
  // second and sixth leave a single room and give no row.
  draft.openings = {door({"R-01", "R-02"}), door({"R-02"}), door({"R-02", " R-01 ", ""}), void_entry,
                    door({"R-04", "R-03", "R-03"}), door({"R-03", "R-03"})};

  const std::vector<RoomAdjacencyRow> rows = build_room_adjacency_rows(draft);
  ASSERT_EQ(rows.size(), 2u);
  // The blank name of R-02 is replaced by its code; in the next row R-03 and R-04, which are not
  // among the rooms, are named by their codes too.
  EXPECT_EQ(rows[0], (RoomAdjacencyRow{1, "R-01", "Dapur", "R-02", "R-02", "Door", 2, "D-1, D-3"}));
  EXPECT_EQ(rows[1], (RoomAdjacencyRow{2, "R-03", "R-03", "R-04", "R-04", "Door", 1, "D-5"}));

  draft.rooms.clear();
  EXPECT_EQ(build_room_adjacency_rows(draft).size(), 2u);  // read from the doors alone
  EXPECT_TRUE(build_room_schedule_rows(draft).empty());
  EXPECT_TRUE(build_room_finish_rows(draft).empty());
  EXPECT_TRUE(build_room_layer_rows(draft).empty());
  EXPECT_TRUE(build_room_procurement_rows(draft).empty());
}

TEST(RoomPlanBridge, ExportWaitsForEveryRoomsFinishButNotForWarnings) {
  RoomPlanDraft draft = two_room_plan();
  ASSERT_EQ(draft.rooms.size(), 2u);
  RoomPlanStatus status = build_room_plan_status(draft);
  EXPECT_TRUE(status.ready_for_room_detection);
  EXPECT_TRUE(status.ready_for_assignment);
  EXPECT_FALSE(status.ready_for_export);
  // Both rooms lack a finish. That counts as an assignment issue and not as an error, yet it alone
  // holds the export back.
  EXPECT_EQ(status.assignment_issue_count, 2);
  EXPECT_EQ(status.error_count, 0);
  EXPECT_EQ(status.info_count, 2);
  EXPECT_EQ(value_int(status.summary, "room_count"), 2);

  draft.rooms[0].finish_template_code = "FF-01";
  status = build_room_plan_status(draft);
  EXPECT_FALSE(status.ready_for_export);
  EXPECT_EQ(status.assignment_issue_count, 1);

  draft.rooms[1].finish_template_code = "NO-SUCH";  // any code counts as assigned
  // A doubled wall is only a warning.
  draft.outer_segments.push_back(draft.outer_segments[0]);
  status = build_room_plan_status(draft);
  EXPECT_EQ(status.assignment_issue_count, 0);
  EXPECT_EQ(status.error_count, 0);
  EXPECT_GE(status.warning_count, 1);
  EXPECT_TRUE(status.ready_for_export);

  const std::vector<RoomAdjacencyRow> adjacency = build_room_adjacency_rows(draft);
  ASSERT_EQ(adjacency.size(), 1u);
  EXPECT_EQ(adjacency[0].door_refs, "D-1");

  // A draft without walls fails at the first stage, so no later stage may report ready, and at
  // least one error says so.
  const RoomPlanStatus empty = build_room_plan_status(RoomPlanDraft{});
  EXPECT_FALSE(empty.ready_for_room_detection);
  EXPECT_FALSE(empty.ready_for_assignment);
  EXPECT_FALSE(empty.ready_for_export);
  EXPECT_GE(empty.error_count, 1);
}

TEST(RoomPlanBridge, PackageHoldsEveryRowSet) {
  RoomPlanDraft draft = two_room_plan();
  draft.rooms[1].finish_template_code = "FF-02";
  // Empty lists stand for the built-in templates and stacks, which is why FF-02 still resolves to
  // Granite below and the rows equal those built with default arguments.
  const RoomPlanExportPackage package = build_room_plan_export_package(draft, {}, {});
  EXPECT_EQ(package.room_schedule, build_room_schedule_rows(draft));
  EXPECT_EQ(package.room_adjacency, build_room_adjacency_rows(draft));
  EXPECT_EQ(package.room_finish, build_room_finish_rows(draft));
  EXPECT_EQ(package.room_layer, build_room_layer_rows(draft));
  EXPECT_EQ(package.procurement, build_room_procurement_rows(draft));
  EXPECT_EQ(package.room_finish[1].material, "Granite");
  EXPECT_EQ(package.room_finish[1].waste_percent, 7.0);
  // The first room still has no finish, so the package is built in full even though its status is
  // not ready.
  EXPECT_FALSE(package.status.ready_for_export);
}

}  // namespace
}  // namespace kalvoro::roomplan
