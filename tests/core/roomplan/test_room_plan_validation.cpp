// Plan validation: the geometry texts, the assignment texts and the structured issue
// records with their targets and anchors.
#include <gtest/gtest.h>

#include <random>

#include "core/roomplan/room_plan_detection.h"
#include "core/roomplan/room_plan_openings.h"
#include "core/roomplan/room_plan_validation.h"
#include "room_plan_test_support.h"

namespace kalvoro::roomplan {
namespace {

using test::rectangle;
using test::wall;

// A 4 by 3 loop of four outer walls, with no rooms in the draft until a test runs
// detect_rooms_in_draft. Tests that skip detection therefore get no room records, which keeps
// their expected lists short.
RoomPlanDraft closed_rectangle() {
  RoomPlanDraft draft;
  test::draw_loop(draft, "outer", rectangle(0, 0, 4, 3));
  return draft;
}

// Keeps the order of the records, so comparing the result also checks the order in which the
// checks report.
std::vector<std::string> messages(const std::vector<RoomPlanIssueDetail>& details) {
  std::vector<std::string> texts;
  for (const Json& detail : details) texts.push_back(detail["message"].get<std::string>());
  return texts;
}

TEST(RoomPlanValidation, TooFewWallsStopsAtOneRecord) {
  RoomPlanDraft draft;
  draft.outer_segments = {wall(0, 0, 4, 0), wall(4, 0, 4, 3)};
  // This void lies outside any room and would earn a record of its own. Its absence from the
  // result shows that the wall count check ends the run before the later checks.
  draft.voids = {RoomPlanVoid{"rect", 9, 9, 1, 1}};
  const auto details = build_room_plan_issue_details(draft);
  ASSERT_EQ(details.size(), 1u);
  // Comparing dumped text fixes the order of the keys as well as their values, and shows that this
  // record has no anchor.
  EXPECT_EQ(details[0].dump(), Json({{"severity", "error"},
                                     {"category", "Geometry"},
                                     {"message", "SW minimal membutuhkan 3 segment dinding."},
                                     {"target_kind", "plan"}})
                                   .dump());
  EXPECT_EQ(validate_room_plan_draft(draft), std::vector<std::string>{"SW minimal membutuhkan 3 segment dinding."});
}

TEST(RoomPlanValidation, NoGeometryAndNoClosedFace) {
  RoomPlanDraft points;
  // Three walls pass the minimum count, but none has usable length. The third is 0.005 long and
  // still counts as zero, so the limit is a tolerance and not an exact comparison with 0.
  points.outer_segments = {wall(1, 1, 1, 1), wall(2, 2, 2, 2), wall(3, 3, 3, 3.005)};
  EXPECT_EQ(validate_room_plan_draft(points),
            (std::vector<std::string>{"SW segment #1 memiliki panjang nol.", "SW segment #2 memiliki panjang nol.",
                                      "SW segment #3 memiliki panjang nol.",
                                      "Belum ada geometri dinding valid untuk dideteksi."}));
  EXPECT_EQ(build_room_plan_issue_details(points).back().dump(),
            Json({{"severity", "error"},
                  {"category", "Geometry"},
                  {"message", "Belum ada geometri dinding valid untuk dideteksi."},
                  {"target_kind", "plan"}})
                .dump());
  RoomPlanDraft open;
  // Three sides of the rectangle, with loose ends at (0, 0) and (0, 3). Both are covered by a
  // single record, anchored at (0, 0), and the missing fourth side also leaves no closed room,
  // which gives the second message.
  open.outer_segments = {wall(0, 0, 4, 0), wall(4, 0, 4, 3), wall(4, 3, 0, 3)};
  EXPECT_EQ(validate_room_plan_draft(open),
            (std::vector<std::string>{"Masih ada ujung dinding SW yang menggantung dan belum tersambung.",
                                      "Belum ada room tertutup yang valid dari jaringan dinding SW saat ini."}));
  const auto details = build_room_plan_issue_details(open);
  ASSERT_EQ(details.size(), 2u);
  EXPECT_EQ(details[0]["anchor_point"], Json::array({0.0, 0.0}));
  EXPECT_FALSE(details[1].contains("anchor_point"));
}

TEST(RoomPlanValidation, LooseEndIsAnchoredAtTheFirstInNodeOrder) {
  RoomPlanDraft draft = closed_rectangle();
  // The new wall starts on a corner of the loop, so only its far end at (6, 5) is loose. The loop
  // itself stays closed, hence no message about a missing room.
  draft.outer_segments.push_back(wall(4, 3, 6, 5));
  const auto details = build_room_plan_issue_details(draft);
  ASSERT_EQ(details.size(), 1u);
  EXPECT_EQ(details[0]["message"], "Masih ada ujung dinding SW yang menggantung dan belum tersambung.");
  EXPECT_EQ(details[0]["anchor_point"], Json::array({6.0, 5.0}));
  EXPECT_EQ(validate_room_plan_draft(draft),
            std::vector<std::string>{"Masih ada ujung dinding SW yang menggantung dan belum tersambung."});
}

TEST(RoomPlanValidation, ZeroLengthRowsAreNumberedTwoWays) {
  RoomPlanDraft draft = closed_rectangle();
  // The first partition runs from wall to wall and raises nothing. The second has no length and is
  // the row under test.
  draft.partition_segments = {wall(2, 0, 2, 3, "partition"), wall(1, 1, 1, 1, "partition")};
  const auto details = build_room_plan_issue_details(draft);
  ASSERT_FALSE(details.empty());
  // The record counts within the partition list: "#2" in the text, 1 as the zero-based
  // segment_index. The dump also tells the integer index from the real anchor, since 1.0 and 1
  // would compare equal as JSON numbers.
  EXPECT_EQ(details[0].dump(), Json({{"severity", "error"},
                                     {"category", "Geometry"},
                                     {"message", "Partition segment #2 memiliki panjang nol."},
                                     {"target_kind", "segment"},
                                     {"segment_type", "partition"},
                                     {"segment_index", 1},
                                     {"anchor_point", {1.0, 1.0}}})
                                   .dump());
  // The plain text list counts outer walls first and partitions after them, so the same row is 4 +
  // 2 = #6 and carries the SW label.
  EXPECT_EQ(validate_room_plan_draft(draft), std::vector<std::string>{"SW segment #6 memiliki panjang nol."});
}

TEST(RoomPlanValidation, CollinearOverlapBeyondTheMinimumLength) {
  // The second wall starts short of the first one's end. An overlap of 0.05 is passed over and one
  // of 0.2 is reported, so the minimum length lies between them, well above the 0.01 tolerance
  // passed in.
  for (double overlap : {0.05, 0.2}) {
    RoomPlanDraft draft;
    draft.outer_segments = {wall(0, 0, 2, 0), wall(2 - overlap, 0, 4, 0), wall(4, 0, 4, 3), wall(4, 3, 0, 3),
                            wall(0, 3, 0, 0)};
    const auto overlaps = _build_segment_overlap_details(draft.outer_segments, "outer", 0.01);
    if (overlap < 0.1) {
      EXPECT_TRUE(overlaps.empty());
      continue;
    }
    ASSERT_EQ(overlaps.size(), 1u);
    // The text names the pair from one, while segment_index 1 points at the second wall of the
    // pair. The anchor is where that wall begins, 2 - 0.2 = 1.8.
    EXPECT_EQ(overlaps[0].dump(), Json({{"severity", "warning"},
                                        {"category", "Geometry"},
                                        {"message", "SW edge #1 overlap kolinear dengan edge #2."},
                                        {"target_kind", "segment"},
                                        {"segment_type", "outer"},
                                        {"segment_index", 1},
                                        {"anchor_point", {1.8, 0.0}}})
                                      .dump());
    EXPECT_EQ(messages(build_room_plan_issue_details(draft)),
              (std::vector<std::string>{"SW edge #1 overlap kolinear dengan edge #2."}));
  }
  // The second segment runs backwards, from 5 to 1, and still shares the stretch from 1 to 4, a
  // length of 3. Parallel segments one apart share nothing, even though their extents along x are
  // identical.
  EXPECT_NEAR(_segment_overlap_length_same_line({0, 0}, {4, 0}, {5, 0}, {1, 0}, 0.01), 3.0, 1e-12);
  EXPECT_EQ(_segment_overlap_length_same_line({0, 0}, {4, 0}, {0, 1}, {4, 1}, 0.01), 0.0);
  const auto partitions = _build_segment_overlap_details({wall(0, 0, 2, 0), wall(1, 0, 3, 0)}, "partition", 0.01);
  ASSERT_EQ(partitions.size(), 1u);
  EXPECT_EQ(partitions[0]["message"], "Partition edge #1 overlap kolinear dengan edge #2.");
}

TEST(RoomPlanValidation, DoorAndVoidOverlapPairs) {
  // Two doors of width 0.9 overlap when their centres are closer than half of each width together,
  // (0.9 + 0.9) / 2 = 0.9. A gap of 0.4 is inside that reach and 1.0 is beyond it.
  for (double gap : {0.4, 1.0}) {
    RoomPlanDraft draft = closed_rectangle();
    add_door_to_draft(draft, "outer", 0, 0.9, PlanPoint{1.5, 0});
    add_door_to_draft(draft, "outer", 0, 0.9, PlanPoint{1.5 + gap, 0});
    EXPECT_EQ(_overlapping_door_pairs(draft, 0.01).size(), gap < 0.9 ? 1u : 0u) << gap;
  }
  // Two doors on one wall overlap however its list is spelled: an empty type is an outer
  // wall, as every other door check reads it.
  for (const auto& [first, second] : {std::pair<const char*, const char*>{"outer", ""}, {"Outer", "outer"}}) {
    RoomPlanDraft spelled = closed_rectangle();
    add_door_to_draft(spelled, "outer", 0, 0.9, PlanPoint{1.5, 0});
    add_door_to_draft(spelled, "outer", 0, 0.9, PlanPoint{1.9, 0});
    // As a stored or imported plan may hold them: the planner itself writes the plain names.
    spelled.openings[0]["host_segment_type"] = first;
    spelled.openings[1]["host_segment_type"] = second;
    EXPECT_EQ(_overlapping_door_pairs(spelled, 0.01), (std::vector<std::pair<int, int>>{{0, 1}})) << first << "/" << second;
  }
  RoomPlanDraft draft = closed_rectangle();
  // Positions 1 and 2 put the first two unit squares edge to edge, and touching is no overlap. The
  // third is only 0.5 from the second, so the zero-based pair 1, 2 is the single result.
  draft.voids = {RoomPlanVoid{"rect", 1, 1, 1, 1}, RoomPlanVoid{"rect", 2, 1, 1, 1}, RoomPlanVoid{"rect", 2.5, 1, 1, 1}};
  EXPECT_EQ(_overlapping_void_pairs(draft, 0.01), (std::vector<std::pair<int, int>>{{1, 2}}));
}

// Door pairs against every pair compared: only doors on the same host, the same place in
// the wall list their types name, can overlap; hosts by the plain names, by other spellings, with no
// place, or a place past the list's end, in one plan and in plans of the plain names only.
TEST(RoomPlanValidation, DoorOverlapPairsAreThoseOfComparingEveryPair) {
  const char* names[] = {"partition", "outer", "Partition", " partition", "", "dinding"};
  // -1 stands for no place and 7 is past the end of both lists. 2 is a real outer wall but lies
  // past the two partitions, so the same number can be valid in one list and not in the other.
  const int places[] = {-1, 0, 1, 2, 7};
  // A fixed seed and plain remainders, with no library distribution, give the same doors on every
  // platform, so a failing round can be repeated by its number.
  std::mt19937 random(2213);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    RoomPlanDraft draft = closed_rectangle();
    draft.partition_segments = {wall(2, 0, 2, 3, "partition"), wall(0, 1.5, 4, 1.5, "partition")};
    // Even rounds draw from the first two names only, odd rounds from all six spellings.
    const bool plain_names = round % 2 == 0;
    std::vector<DoorFacts> doors;
    for (int k = static_cast<int>(random() % 16); k > 0; --k) {
      DoorFacts door;
      door.host_type = names[random() % (plain_names ? 2 : 6)];
      door.host_index = places[random() % 5];
      door.width_m = 0.6 + 0.1 * static_cast<double>(random() % 4);
      // Positions fall on 21 steps from 0 to 1, so doors at the same spot turn up as well as near
      // and distant ones.
      door.position_t = 0.05 * static_cast<double>(random() % 21);
      doors.push_back(door);
    }
    // The outer loop runs over the lower index, so pairs come out sorted by first and then second
    // door. The final comparison is on whole vectors, so the tested function must return them in
    // that order too.
    std::vector<std::pair<int, int>> expected;
    for (std::size_t a = 0; a < doors.size(); ++a) {
      for (std::size_t b = a + 1; b < doors.size(); ++b) {
        // One host: the same place in the same wall list, however the list is named.
        if (_is_partition_type(doors[a].host_type) != _is_partition_type(doors[b].host_type) ||
            doors[a].host_index != doors[b].host_index) {
          continue;
        }
        const std::vector<RoomPlanSegment>& hosts = _segment_rows_for_type(draft, doors[a].host_type);
        const int index = doors[a].host_index;
        // A wall shorter than kZeroLength is measured as kZeroLength, which keeps the divisions
        // below finite. A door whose place names no wall gets length 1, so two such doors with the
        // same list and place can still overlap.
        const double length =
            index >= 0 && index < static_cast<int>(hosts.size()) ? std::max(kZeroLength, hosts[index].length_m) : 1.0;
        // position_t is a fraction of the wall, so the reach in metres is divided by its length.
        // Widths 0.9 and 0.7 on a wall of 4 give 0.8 / 4 = 0.2: positions 0.25 and 0.40 overlap,
        // 0.25 and 0.50 do not.
        const double reach = (doors[a].width_m + doors[b].width_m) / 2.0 / length;
        if (std::abs(doors[a].position_t - doors[b].position_t) < std::max(reach, 0.01 / length)) {
          expected.emplace_back(static_cast<int>(a), static_cast<int>(b));
        }
      }
    }
    EXPECT_EQ(_overlapping_door_pairs(draft, doors, 0.01), expected);
  }
}

// One plan with one issue of every remaining kind, in the order of the checks.
// A door record read in one walk gives what each key's own reader gives, for absent
// keys, texts, unreadable values and a record that is not a map.
TEST(RoomPlanValidation, DoorFactsReadAsEachKeysReader) {
  // The records go from well-formed to unusable: numbers held as text, a width that is no number,
  // a null, wrong types for each kind of field, an empty map, and two values that are not maps at
  // all.
  const Json records[] = {
      Json::parse(R"({"opening_type": "door", "host_segment_type": "partition", "host_segment_index": 3,
                      "center_x": 1.5, "center_y": -2, "width_m": 0.9, "angle_deg": 90, "position_t": 0.25})"),
      Json::parse(R"({"position_t": " 0.5 ", "width_m": "lebar", "host_segment_index": "7", "center_y": null})"),
      Json::parse(R"({"host_segment_type": 5, "host_segment_index": 2.9, "angle_deg": true, "center_x": [1]})"),
      Json::object(), Json::array({1, 2}), Json("door")};
  for (const Json& record : records) {
    const DoorFacts facts = _door_facts(record);
    EXPECT_EQ(facts.centre, _door_center(record)) << record.dump();
    EXPECT_EQ(facts.angle_deg, _map_real(record, "angle_deg")) << record.dump();
    // An absent type reads as empty text, whereas a present one of another type, such as 5, goes
    // through to_text.
    const Json* type = find_key(record, "host_segment_type");
    EXPECT_EQ(facts.host_type, type ? to_text(*type) : std::string()) << record.dump();
    // The default is -1 because 0 would name the first wall of the list.
    EXPECT_EQ(facts.host_index, _map_int(record, "host_segment_index", -1)) << record.dump();
    EXPECT_EQ(facts.width_m, _map_real(record, "width_m")) << record.dump();
    EXPECT_EQ(facts.position_t, _map_real(record, "position_t")) << record.dump();
  }
  // Fixed values, since the loop above would still pass if both readers were wrong in the same
  // way. The text "7" must arrive as the integer 7.
  EXPECT_EQ(_door_facts(records[0]).host_type, "partition");
  EXPECT_EQ(_door_facts(records[0]).host_index, 3);
  EXPECT_EQ(_door_facts(records[1]).host_index, 7);
}

TEST(RoomPlanIssueDetails, EveryKindCarriesItsTargetAndAnchor) {
  RoomPlanDraft draft;
  test::draw_loop(draft, "outer", rectangle(0, 0, 4, 3));
  test::draw_wall(draft, "partition", {2, 0}, {2, 3});
  test::draw_wall(draft, "partition", {3, 0}, {3, 0.2});  // a loose end
  // Pushed straight into the list after the loop's four walls, which makes it #5 in the text and
  // index 4 in the record.
  draft.outer_segments.push_back(wall(1, 1, 1, 1));
  add_door_to_draft(draft, "partition", 0, 0.9, PlanPoint{2, 1.5});
  // 0.75 from the door before it on the same partition, less than the 0.9 the two widths need.
  add_door_to_draft(draft, "partition", 0, 0.9, PlanPoint{2, 2.25});
  // Names no host wall, so it is reported as detached and anchored at its own stored centre.
  draft.openings.push_back(Json{{"opening_type", "door"}, {"center_x", 9.0}, {"center_y", 9.0}});
  draft.voids = {RoomPlanVoid{"rect", 20, 20, 1, 1}, RoomPlanVoid{"rect", 20.5, 20, 1, 1}};
  // Detection has to come before the next two lines, which index the rooms it creates. A name of
  // one blank counts as missing, and the template code set on the second room leaves only R-01 to
  // be reported.
  detect_rooms_in_draft(draft);
  draft.rooms[0].room_name = " ";
  draft.rooms[1].finish_template_code = "F-01";
  const auto details = build_room_plan_issue_details(draft);
  struct Expected {
    const char* severity;
    const char* category;
    const char* message;
    Json target;
  };
  // Errors come first, then warnings, then the room notes. An overlap record targets the second of
  // its pair, in both index and anchor, while its text names the two from one. Room records carry
  // a room_code and no anchor.
  const Expected expected[] = {
      {"error", "Geometry", "SW segment #5 memiliki panjang nol.",
       {{"target_kind", "segment"}, {"segment_type", "outer"}, {"segment_index", 4}, {"anchor_point", {1.0, 1.0}}}},
      {"error", "Geometry", "Masih ada ujung dinding SW yang menggantung dan belum tersambung.",
       {{"target_kind", "plan"}, {"anchor_point", {3.0, 0.2}}}},
      {"error", "Geometry", "Void #1 berada di luar room valid.",
       {{"target_kind", "void"}, {"void_index", 0}, {"anchor_point", {20.0, 20.0}}}},
      {"error", "Geometry", "Void #2 berada di luar room valid.",
       {{"target_kind", "void"}, {"void_index", 1}, {"anchor_point", {20.5, 20.0}}}},
      {"error", "Geometry", "Door #3 tidak lagi menempel pada segment aktif.",
       {{"target_kind", "door"}, {"door_index", 2}, {"anchor_point", {9.0, 9.0}}}},
      {"warning", "Geometry", "Void #1 overlap dengan Void #2.",
       {{"target_kind", "void"}, {"void_index", 1}, {"anchor_point", {20.5, 20.0}}}},
      {"warning", "Geometry", "Door #1 overlap dengan Door #2 pada segment yang sama.",
       {{"target_kind", "door"}, {"door_index", 1}, {"anchor_point", {2.0, 2.25}}}},
      {"info", "Assignment", "R-01 belum memiliki room name.", {{"target_kind", "room"}, {"room_code", "R-01"}}},
      {"info", "Assignment", "R-01 belum memiliki finish template.", {{"target_kind", "room"}, {"room_code", "R-01"}}},
  };
  ASSERT_EQ(details.size(), std::size(expected)) << Json(details).dump(1);
  for (std::size_t i = 0; i < details.size(); ++i) {
    Json want = {{"severity", expected[i].severity},
                 {"category", expected[i].category},
                 {"message", expected[i].message}};
    // Target keys are appended after the three common ones in the order written above, because the
    // dump comparison fails on a different key order.
    for (const auto& [key, value] : expected[i].target.items()) want[key] = value;
    EXPECT_EQ(details[i].dump(), want.dump()) << i;
  }
  EXPECT_EQ(validate_room_assignment_issues(draft),
            (std::vector<std::string>{"R-01 belum memiliki room name.", "R-01 belum memiliki finish template."}));
}

TEST(RoomPlanIssueDetails, RoomChecksStandTogetherAndEditsLeaveVoidsOutside) {
  RoomPlanDraft draft = closed_rectangle();
  draft.voids = {RoomPlanVoid{"rect", 1, 1, 0.5, 0.5}};
  add_door_to_draft(draft, "outer", 0, 0.9);
  detect_rooms_in_draft(draft);
  // A strip of 0.1 by 2, so the net area set by hand is its true 0.2. It is added after detection,
  // which did not produce it.
  RoomPlanRoom sliver = test::room("R-07", {{10, 10}, {10.1, 10}, {10.1, 12}, {10, 12}});
  sliver.net_area_m2 = 0.2;
  draft.rooms.push_back(sliver);
  // Records are grouped by room and not by kind of check: R-07 gets its sliver and template
  // messages together, after those of R-01. The void inside the detected room raises nothing yet.
  EXPECT_EQ(messages(build_room_plan_issue_details(draft)),
            (std::vector<std::string>{"R-01 belum memiliki finish template.",
                                      "R-07 terdeteksi terlalu kecil / sliver dan perlu cek ulang boundary.",
                                      "R-07 belum memiliki finish template."}));
  // The new centre is still within the 4 by 3 rectangle, yet the void is now reported as outside a
  // valid room. No detection runs between the edit and the check.
  update_void_center_in_draft(draft, 0, {1.5, 1.5});
  const auto after_edit = build_room_plan_issue_details(draft);
  ASSERT_FALSE(after_edit.empty());
  EXPECT_EQ(after_edit[0]["message"], "Void #1 berada di luar room valid.");
}

TEST(RoomPlanIssueDetails, DoorOnAWallWithoutRoomsIsAWarning) {
  RoomPlanDraft draft = closed_rectangle();
  // Given no point, the door lands in the middle of the wall, which is why the anchor below is (2,
  // 0). Detection is left out, so the wall borders no room, and this is a warning where a detached
  // door is an error.
  add_door_to_draft(draft, "outer", 0, 0.9);
  const auto details = build_room_plan_issue_details(draft);
  ASSERT_EQ(details.size(), 1u);
  EXPECT_EQ(details[0]["severity"], "warning");
  EXPECT_EQ(details[0]["message"], "Door #1 belum terhubung ke room mana pun.");
  EXPECT_EQ(details[0]["anchor_point"], Json::array({2.0, 0.0}));
}

}  // namespace
}  // namespace kalvoro::roomplan
