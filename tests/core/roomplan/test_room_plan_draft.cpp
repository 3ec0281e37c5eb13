// The room plan document: its tolerant reader, the writer, round trips and the summary.
#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "core/roomplan/room_plan_draft.h"
#include "room_plan_test_support.h"

namespace kalvoro::roomplan {
namespace {

// Both converters get -1 as their fallback, so a -1 in a row means the value was refused. Numbers
// are cut toward zero for the int (25.9 gives 25, -25.9 gives -25), while text must spell a whole
// integer: "25.0" is refused as an int but read as 25.0 by the float converter.
TEST(RoomPlanSafeConverters, FollowTheirOwnRules) {
  struct Case {
    Json value;
    int as_int;
    double as_float;
  };
  // Spaces around the text and one leading sign are accepted, a unit or a second sign is not.
  // Booleans are refused although they could pass as 0 or 1. Values outside the int range, such as
  // 1e300 or "99999999999", give the fallback instead of wrapping, while the smallest int itself
  // is still read.
  const Case cases[] = {
      {25, 25, 25.0},
      {25.9, 25, 25.9},
      {-25.9, -25, -25.9},
      {"25", 25, 25.0},
      {" -7 ", -7, -7.0},
      {"+3", 3, 3.0},
      {"25.0", -1, 25.0},
      {"25 mm", -1, -1.0},
      {"", -1, -1.0},
      {"-", -1, -1.0},
      {"+-5", -1, -1.0},
      {"-2147483648", -2147483648, -2147483648.0},
      {nullptr, -1, -1.0},
      {true, -1, -1.0},
      {Json::array({1}), -1, -1.0},
      {1e300, -1, 1e300},
      {"99999999999", -1, 99999999999.0},
      {"nan", -1, -1.0},
      {" 1e3 ", -1, 1000.0},
      {"+2.5", -1, 2.5},
      {"2.5x", -1, -1.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(_safe_int(c.value, -1), c.as_int) << c.value.dump();
    // Compared exactly; a NaN equals nothing, so the "nan" row passes only if the converter really
    // falls back.
    EXPECT_EQ(_safe_float(c.value, -1.0), c.as_float) << c.value.dump();
  }
}

// A null, an array or a bare text in place of the document is treated like an empty map: the
// reader returns the default draft and does not throw.
TEST(RoomPlanDocumentReader, EmptyOrAbsentGivesTheEmptyDraft) {
  for (const Json& document : {Json(), Json::object(), Json::array({1, 2}), Json("text")}) {
    const RoomPlanDraft draft = restore_room_plan_draft_dict(document);
    EXPECT_EQ(draft, build_empty_room_plan_draft()) << document.dump();
    // The defaults are spelled out because the comparison above would still hold if the reader and
    // the empty draft changed together.
    EXPECT_EQ(draft.selected_tool, "select");
    EXPECT_EQ(draft.snap_mm, 50);
    EXPECT_EQ(draft.tolerance_mm, 10);
  }
}

// The same stored value goes into both settings, so a refused one shows each setting's own
// fallback: "25 mm" gives 50 for the snap and 10 for the tolerance.
TEST(RoomPlanDocumentReader, SettingsReadByTheirRules) {
  struct Case {
    Json stored;
    int snap_mm;
    int tolerance_mm;
  };
  // Zero and negative numbers come through unchanged; the reader replaces only what it cannot read
  // as an integer and sets no lower limit.
  const Case cases[] = {{"25", 25, 25},   {25.9, 25, 25},     {"25 mm", 50, 10}, {"25.0", 50, 10},
                        {nullptr, 50, 10}, {Json::object(), 50, 10}, {0, 0, 0},  {-5, -5, -5}};
  for (const Case& c : cases) {
    const RoomPlanDraft draft = restore_room_plan_draft_dict(Json{{"snap_mm", c.stored}, {"tolerance_mm", c.stored}});
    EXPECT_EQ(draft.snap_mm, c.snap_mm) << c.stored.dump();
    EXPECT_EQ(draft.tolerance_mm, c.tolerance_mm) << c.stored.dump();
  }
  // An empty tool name falls back to "select", whereas a null plan code becomes empty text.
  const RoomPlanDraft texts =
      restore_room_plan_draft_dict(Json{{"plan_code", nullptr}, {"floor_name", "Lantai 1"}, {"selected_tool", ""}});
  EXPECT_EQ(texts.plan_code, "");
  EXPECT_EQ(texts.floor_name, "Lantai 1");
  EXPECT_EQ(texts.selected_tool, "select");
}

// One document mixes good entries with texts, numbers and arrays where maps belong. The wrong ones
// are dropped singly, so the good entries of the same list still arrive.
TEST(RoomPlanDocumentReader, EntriesKeepTheirFieldsAndDropWhatIsNotAMap) {
  const Json document = {
      {"outer_segments", Json::array({Json{{"start_x", 1.5}, {"end_x", 4}, {"colour", "red"}, {"segment_type", "partition"}},
                                      "wall", 7})},
      {"partition_segments", nullptr},
      {"voids", Json::array({Json{{"center_x", 2}, {"width_m", "0.5"}}, Json::array()})},
      {"openings", Json::array({Json{{"opening_type", "door"}, {"custom", Json{{"a", 1}}}}, "x"})},
      {"rooms", Json::array({Json{{"room_code", "R-01"},
                                  {"polygon_points", Json::array({Json::array({1.5}), Json::array({1.5, "x", 7}),
                                                                  Json{{"x", 1}}, Json::array({"2", 3})})},
                                  {"connected_room_codes", Json::array({"  ", " R-02 ", nullptr, "R-03"})}}})},
      {"validation_issues", Json::array({"Void #1 berada di luar room valid."})},
      {"finish_templates", Json::array({Json{{"code", "F-01"}}})},
      {"layer_stacks", Json::array({Json{{"code", "L-01"}}})},
  };
  const RoomPlanDraft draft = restore_room_plan_draft_dict(document);
  ASSERT_EQ(draft.outer_segments.size(), 1u);
  const RoomPlanSegment& row = draft.outer_segments[0];
  EXPECT_EQ(row.segment_type, "partition");  // kept, whichever list it came from
  EXPECT_EQ(row.start_x, 1.5);
  EXPECT_EQ(row.end_x, 4.0);
  // The stored row has neither of these two keys, so they show the row's defaults.
  EXPECT_EQ(row.wall_justify, "as");
  EXPECT_EQ(row.wall_thickness_mm, 150.0);
  EXPECT_TRUE(draft.partition_segments.empty());
  ASSERT_EQ(draft.voids.size(), 1u);
  EXPECT_EQ(draft.voids[0].center_x, 2.0);
  EXPECT_EQ(draft.voids[0].width_m, 0.5);
  EXPECT_EQ(draft.voids[0].shape_type, "rect");
  ASSERT_EQ(draft.openings.size(), 1u);
  // Openings are held as raw JSON, so a key the program does not know, such as "custom", survives
  // with its nested content.
  EXPECT_EQ(draft.openings[0], document["openings"][0]);
  ASSERT_EQ(draft.rooms.size(), 1u);
  // Four stored entries give two points: the map is dropped, one of the two entries starting with
  // 1.5 is too, and the text "2" is read as a number.
  EXPECT_EQ(draft.rooms[0].polygon_points, (std::vector<PlanPoint>{{1.5, 0.0}, {2.0, 3.0}}));
  // Blank and null codes are dropped and the others trimmed, so " R-02 " becomes "R-02".
  EXPECT_EQ(draft.rooms[0].connected_room_codes, (std::vector<std::string>{"R-02", "R-03"}));
  EXPECT_EQ(draft.validation_issues, std::vector<std::string>{"Void #1 berada di luar room valid."});
  // Templates found in a stored document are not carried by the draft, so writing it again leaves
  // them out.
  EXPECT_FALSE(export_room_plan_draft_dict(draft).contains("finish_templates"));
}

TEST(RoomPlanDocumentWriter, KeysInOrderAndNothingShared) {
  RoomPlanDraft draft = test::draft_with_rooms();
  // The nested array is there for the sharing check at the end of this test.
  draft.openings.push_back(Json{{"opening_type", " Door "}, {"extra", Json::array({1, 2})}});
  draft.voids.push_back({"rect", 1, 2, 3, 4});
  Json document = export_room_plan_draft_dict(draft);
  std::vector<std::string> keys;
  for (const auto& [key, value] : document.items()) keys.push_back(key);
  // The order is part of the format. It is not alphabetical, so it holds only as long as the JSON
  // type keeps keys as they were inserted.
  EXPECT_EQ(keys, (std::vector<std::string>{"plan_code", "floor_name", "selected_tool", "snap_mm", "tolerance_mm",
                                            "outer_segments", "partition_segments", "openings", "voids", "rooms",
                                            "room_memory", "validation_issues"}));
  EXPECT_TRUE(document["snap_mm"].is_number_integer());
  std::vector<std::string> segment_keys;
  for (const auto& [key, value] : document["outer_segments"][0].items()) segment_keys.push_back(key);
  EXPECT_EQ(segment_keys, (std::vector<std::string>{"segment_type", "start_x", "start_y", "end_x", "end_y", "length_m",
                                                    "angle_deg", "radius_m", "wall_thickness_mm", "wall_justify"}));
  // The sizes fail as soon as a field is added to or lost from the written void or room.
  EXPECT_EQ(document["voids"][0].size(), 5u);
  EXPECT_EQ(document["rooms"][0].size(), 13u);
  EXPECT_EQ(document["rooms"][0]["polygon_points"][1], Json::array({1.0, 0.0}));
  // Changes the exported document only; the draft's own array must still have two items, which
  // shows that the writer made a deep copy.
  document["openings"][0]["extra"].push_back(3);
  EXPECT_EQ(draft.openings[0]["extra"].size(), 2u);
}

// A draft of every kind of content, drawn from a seeded generator.
RoomPlanDraft random_draft(std::mt19937& random) {
  std::uniform_real_distribution<double> coordinate(-50.0, 50.0);
  // Zero is included, so some drafts have empty lists.
  std::uniform_int_distribution<int> count(0, 6);
  const auto text = [&](const char* prefix) { return std::string(prefix) + std::to_string(random() % 1000); };
  RoomPlanDraft draft;
  draft.plan_code = text("P-");
  draft.floor_name = text("Lantai ");
  // Never empty, because the reader would turn an empty tool into "select" and the round trip
  // would no longer be equal.
  draft.selected_tool = random() % 2 ? "trim" : "select";
  draft.snap_mm = static_cast<int>(random() % 101);
  draft.tolerance_mm = static_cast<int>(random() % 21);
  for (auto* rows : {&draft.outer_segments, &draft.partition_segments}) {
    for (int i = count(random); i > 0; --i) {
      // Adding 100 to a coordinate between -50 and 50 keeps the thickness between 50 and 150. The
      // order in which the arguments are drawn is left to the compiler, so one seed need not give
      // the same walls everywhere; the test does not depend on it.
      RoomPlanSegment row = test::wall(coordinate(random), coordinate(random), coordinate(random), coordinate(random),
                                       random() % 2 ? "outer" : "partition", coordinate(random) + 100.0,
                                       random() % 2 ? "left" : "centre");
      row.radius_m = coordinate(random);
      rows->push_back(row);
    }
  }
  for (int i = count(random); i > 0; --i) {
    draft.voids.push_back({"rect", coordinate(random), coordinate(random), coordinate(random), coordinate(random)});
  }
  for (int i = count(random); i > 0; --i) {
    Json entry = {{"opening_type", random() % 3 ? "door" : "window"},
                  {"host_segment_type", "outer"},
                  {"host_segment_index", static_cast<int>(random() % 5)},
                  {"center_x", coordinate(random)},
                  {"position_t", coordinate(random) / 100.0}};
    // Half of the openings carry an unknown key with nested text, number, null and boolean, which
    // must all survive.
    if (random() % 2) entry["vendor_note"] = Json{{"nested", Json::array({text("n"), 2, nullptr, true})}};
    draft.openings.push_back(entry);
  }
  for (auto* rooms : {&draft.rooms, &draft.room_memory}) {
    for (int i = count(random); i > 0; --i) {
      RoomPlanRoom room = test::room(text("R-"), {{coordinate(random), coordinate(random)},
                                                  {coordinate(random), coordinate(random)}});
      room.centroid_x = coordinate(random);
      room.void_area_m2 = coordinate(random);
      room.perimeter_m = coordinate(random);
      room.finish_template_code = random() % 2 ? text("F-") : "";
      // Codes always have a number after the prefix; blank ones would be dropped on reading and
      // break the equality.
      room.connected_room_codes = {text("R-"), text("R-")};
      rooms->push_back(room);
    }
  }
  for (int i = count(random); i > 0; --i) draft.validation_issues.push_back(text("Issue "));
  return draft;
}

TEST(RoomPlanDocumentRoundTrip, SeededRandomDraftsComeBackEqual) {
  // One generator runs through all 200 rounds, so repeating a failed round needs the earlier ones
  // to be drawn first.
  std::mt19937 random(20261226);
  for (int round = 0; round < 200; ++round) {
    const RoomPlanDraft draft = random_draft(random);
    const Json document = export_room_plan_draft_dict(draft);
    // Through the text form too, as the project draft stores it.
    const RoomPlanDraft restored = restore_room_plan_draft_dict(Json::parse(document.dump()));
    ASSERT_EQ(restored, draft) << "round " << round;
    // The text comparison also covers key order and number form, such as an integer coming back as
    // 50.0.
    ASSERT_EQ(export_room_plan_draft_dict(restored).dump(), document.dump()) << "round " << round;
  }
}

// Five walls are the four outer ones plus one partition. A finish code of spaces does not count as
// assigned, while the room with an empty layer stack code is still counted, hence 1 and 2.
TEST(RoomPlanSummary, SeventeenKeysInOrder) {
  RoomPlanDraft draft = test::draft_with_rooms();
  draft.plan_code = "PL-1";
  draft.rooms[0].gross_area_m2 = 12.0;
  draft.rooms[0].net_area_m2 = -3.0;
  draft.rooms[0].skirting_m = 14.0;
  draft.rooms[0].finish_template_code = " F-01 ";
  draft.rooms[1].finish_template_code = "  ";
  draft.rooms[1].layer_stack_code = "";
  draft.voids.push_back({});
  // Types are matched trimmed and without regard to case, so " Door " counts and there are two
  // doors. The first links two rooms and is connected, the second names one and is isolated; the
  // window counts as neither, although it names two.
  draft.openings = {Json{{"opening_type", " Door "}, {"connected_room_codes", Json::array({"R-01", "R-02"})}},
                    Json{{"opening_type", "door"}, {"connected_room_codes", Json::array({"R-01"})}},
                    Json{{"opening_type", "window"}, {"connected_room_codes", Json::array({"R-01", "R-02"})}}};
  const Json summary = summarize_room_plan_draft(draft);
  const Json expected = {{"plan_code", "PL-1"},       {"floor_name", ""},
                         {"selected_tool", "select"}, {"sw_count", 5},
                         {"outer_count", 4},          {"partition_count", 1},
                         {"void_count", 1},           {"door_count", 2},
                         {"connected_door_count", 1}, {"isolated_door_count", 1},
                         {"room_count", 2},           {"gross_area_m2", 13.0},
                         {"net_area_m2", 1.0},        {"skirting_m", 14.0},
                         {"issue_count", 1},          {"assigned_finish_count", 1},
                         {"assigned_layer_count", 2}};
  // Comparing the dumped text checks the order of the keys and integer against decimal form as
  // well as the values.
  EXPECT_EQ(summary.dump(), expected.dump());
}

TEST(RoomPlanRoomCopy, LeavesBlankCodesOutUntrimmed) {
  RoomPlanRoom source = test::room("R-01");
  // Unlike the document reader, the copy does not trim: " R-02 " keeps its spaces, and only codes
  // that are empty or all spaces are left out.
  source.connected_room_codes = {" R-02 ", "", "   ", "R-03"};
  const RoomPlanRoom copy = _clone_room_row(source);
  EXPECT_EQ(copy.connected_room_codes, (std::vector<std::string>{" R-02 ", "R-03"}));
  EXPECT_EQ(copy.polygon_points, source.polygon_points);
  EXPECT_EQ(copy.room_name, "R-01");
}

}  // namespace
}  // namespace kalvoro::roomplan
