// Doors on walls and voids in the floor: placement previews, conflict tests, adding,
// changing and removing.
#include <gtest/gtest.h>

#include "core/roomplan/room_plan_openings.h"
#include "room_plan_test_support.h"

namespace kalvoro::roomplan {
namespace {

using test::wall;

// Outer wall 0 and the partition share the same end points, so a search that mixes up the two
// lists finds a door where none should count. The scale multiplies the end points: 1e-3 gives a 4
// mm wall and 1e3 a 4 km one.
RoomPlanDraft four_metre_wall_draft(double scale = 1.0) {
  RoomPlanDraft draft;
  draft.outer_segments = {wall(0, 0, 4 * scale, 0), wall(4 * scale, 0, 4 * scale, 3 * scale)};
  draft.partition_segments = {wall(0, 0, 4 * scale, 0, "partition")};
  return draft;
}

// Places are fractions t of the wall's length, and half_span_t is half the width over that length.
// A 0.9 m door on the 4 m wall takes 0.45 / 4 = 0.1125 to each side. Its target at x = 0.1 would
// be t = 0.025, so the centre moves to 0.1125 and the door begins at the wall's start.
TEST(RoomPlanDoorPreview, HeldWhollyOnTheHostAtEveryScale) {
  struct Case {
    double width;
    std::optional<PlanPoint> target;
    double width_m;
    double half_span_t;
    double position_t;
  };
  // Lengths are those at scale 1. A target is projected onto the wall and held between its ends: x
  // = 9 gives t = 1, and (3, 1) gives 3 / 4 = 0.75 whatever its distance from the wall. A negative
  // width counts as none, so the -1.0 door has no span and is not pushed.
  const Case cases[] = {
      {0.9, PlanPoint{0.1, 0.0}, 0.9, 0.1125, 0.1125},  // pushed off the start
      {5.0, PlanPoint{0.1, 0.0}, 4.0, 0.5, 0.5},        // wider than the wall: the whole wall
      {0.0, PlanPoint{0.0, 2.0}, 0.0, 0.0, 0.0},        // no width: stays where projected
      {0.0, PlanPoint{9.0, 0.0}, 0.0, 0.0, 1.0},
      {1.0, std::nullopt, 1.0, 0.125, 0.5},             // the wall's midpoint
      {-1.0, PlanPoint{3.0, 1.0}, 0.0, 0.0, 0.75},
  };
  // Width and target grow with the wall while the fractions must stay the same, so a fixed length
  // hidden in the placement would show at one of the scales.
  for (double scale : {1e-3, 1.0, 1e3}) {
    const RoomPlanDraft draft = four_metre_wall_draft(scale);
    for (const Case& c : cases) {
      std::optional<PlanPoint> target;
      if (c.target) target = PlanPoint{c.target->x * scale, c.target->y * scale};
      const Json preview = preview_door_placement_in_draft(draft, "outer", 0, c.width * scale, target);
      std::vector<std::string> keys;
      for (const auto& [key, value] : preview.items()) keys.push_back(key);
      // The keys are gathered in iteration order, so this holds their order as well as their
      // names. It asserts because the reads below need these keys.
      ASSERT_EQ(keys, (std::vector<std::string>{"opening_type", "host_segment_type", "host_segment_index", "center_x",
                                                "center_y", "width_m", "angle_deg", "position_t", "half_span_t"}));
      // Lengths are compared within 1e-12 times the scale and fractions within a plain 1e-12,
      // which keeps the check equally strict on each wall.
      EXPECT_NEAR(preview["width_m"].get<double>(), c.width_m * scale, 1e-12 * scale) << c.width << " " << scale;
      EXPECT_NEAR(preview["half_span_t"].get<double>(), c.half_span_t, 1e-12) << c.width << " " << scale;
      EXPECT_NEAR(preview["position_t"].get<double>(), c.position_t, 1e-12) << c.width << " " << scale;
      EXPECT_NEAR(preview["center_x"].get<double>(), 4 * scale * c.position_t, 1e-12 * scale);
      EXPECT_EQ(preview["center_y"].get<double>(), 0.0);
    }
  }
  const Json door = preview_door_placement_in_draft(four_metre_wall_draft(), "outer", 0, 0.9, PlanPoint{0.1, 0});
  EXPECT_EQ(door["opening_type"], "door");
  EXPECT_EQ(door["host_segment_type"], "outer");
  EXPECT_TRUE(door["host_segment_index"].is_number_integer());
  EXPECT_NEAR(door["center_x"].get<double>(), 0.45, 1e-12);
}

// A stored angle other than zero wins even against the geometry: the last wall runs along x, yet
// its preview says 12.5. A stored zero is taken as not set, so the wall from (1, 0) to (1, 3)
// gives 90 from its end points.
TEST(RoomPlanDoorPreview, AngleFromTheEndPointsWhenTheStoredOneIsZero) {
  RoomPlanDraft draft;
  RoomPlanSegment upward = wall(1, 0, 1, 3);
  upward.angle_deg = 0.0;
  RoomPlanSegment stored = wall(0, 0, 3, 0);
  stored.angle_deg = 12.5;
  draft.outer_segments = {wall(0, 0, 4, 0), upward, stored};
  EXPECT_EQ(preview_door_placement_in_draft(draft, "outer", 0, 0.8)["angle_deg"].get<double>(), 0.0);
  EXPECT_DOUBLE_EQ(preview_door_placement_in_draft(draft, "outer", 1, 0.8)["angle_deg"].get<double>(), 90.0);
  EXPECT_EQ(preview_door_placement_in_draft(draft, "outer", 2, 0.8)["angle_deg"].get<double>(), 12.5);
}

TEST(RoomPlanDoorConflicts, CentresCloserThanTheirHalfWidthsOrTheTolerance) {
  struct Case {
    const char* name;
    const char* existing_type;
    int existing_index;
    double existing_x;
    double existing_width;
    const char* type;
    double x;
    double width;
    // Position in the whole openings list, not a count of doors: the window added below holds 0
    // and the existing door 1, so ignoring 0 leaves the conflict standing.
    std::optional<int> ignore;
    bool conflicts;
  };
  const Case cases[] = {
      {"just touching", "outer", 0, 2.0, 1.0, "outer", 3.0, 1.0, std::nullopt, false},
      {"overlapping", "outer", 0, 2.0, 1.0, "outer", 2.99, 1.0, std::nullopt, true},
      {"no width, same point", "outer", 0, 1.0, 0.0, "outer", 1.0, 0.0, std::nullopt, true},
      {"no width, past the tolerance", "outer", 0, 1.0, 0.0, "outer", 1.05, 0.0, std::nullopt, false},
      {"other wall", "outer", 1, 2.0, 1.0, "outer", 2.0, 1.0, std::nullopt, false},
      {"same index of the other list", "partition", 0, 2.0, 1.0, "outer", 2.0, 1.0, std::nullopt, false},
      {"existing door ignored", "outer", 0, 2.0, 1.0, "outer", 2.0, 1.0, 1, false},
      {"ignoring another entry", "outer", 0, 2.0, 1.0, "outer", 2.0, 1.0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RoomPlanDraft draft = four_metre_wall_draft();
    // This window covers the whole of outer wall 0, so the cases that expect no conflict there
    // also show that entries other than doors are passed over.
    draft.openings.push_back(Json{{"opening_type", "window"}, {"host_segment_type", "outer"},
                                  {"host_segment_index", 0}, {"width_m", 4.0}, {"position_t", 0.5}});
    Json door = preview_door_placement_in_draft(draft, c.existing_type, 0, c.existing_width, PlanPoint{c.existing_x, 0});
    // The index is overwritten after the preview, so the entry keeps the centre it got on wall 0.
    // In the "other wall" case the host index alone tells the two doors apart.
    door["host_segment_index"] = c.existing_index;
    draft.openings.push_back(door);
    const DoorConflict result = door_conflicts_in_draft(draft, c.type, 0, c.width, PlanPoint{c.x, 0}, c.ignore);
    EXPECT_EQ(result.conflicts, c.conflicts);
    // The preview comes back with or without a conflict and equals the one a direct preview call
    // gives.
    EXPECT_EQ(result.preview, preview_door_placement_in_draft(draft, c.type, 0, c.width, PlanPoint{c.x, 0}));
  }
}

// The door number given to the delete counts doors alone: the window is entry 0 and the door entry
// 1, yet door 0 removes the door. This differs from the ignore index of the conflict test, which
// counts all entries.
TEST(RoomPlanDoors, AddStoresThePreviewAndDeleteCountsDoorsOnly) {
  RoomPlanDraft draft = test::draft_with_rooms();
  draft.openings.push_back(Json{{"opening_type", "window"}, {"vendor", "kept"}});
  Json& stored = add_door_to_draft(draft, "outer", 0, 0.9, PlanPoint{0.1, 0.5});
  // The reference is the stored entry itself, so the keys set through it below land in the draft.
  EXPECT_EQ(&stored, &draft.openings.back());
  Json expected = preview_door_placement_in_draft(draft, "outer", 0, 0.9, PlanPoint{0.1, 0.5});
  expected.erase("half_span_t");
  // The dumped texts are compared so that key order counts too. half_span_t serves the preview and
  // is not stored.
  EXPECT_EQ(stored.dump(), expected.dump());
  stored["connected_room_codes"] = Json::array({"R-01"});
  stored["custom"] = 1;
  // Copied before the delete, which removes the entry that the reference stands for. The added
  // keys must come back with the removed door.
  const Json copy = stored;

  const Json removed = delete_door_from_draft(draft, 0);
  EXPECT_EQ(removed, copy);
  ASSERT_EQ(draft.openings.size(), 1u);
  EXPECT_EQ(draft.openings[0]["opening_type"], "window");
  // After the two edits the detected rooms are gone from the list, while both of them are kept in
  // room_memory.
  EXPECT_TRUE(draft.rooms.empty());
  EXPECT_EQ(draft.room_memory.size(), 2u);
}

// Centres go to the nearest 50 mm: 1.23 / 0.05 = 24.6 becomes 25 steps, or 1.25, and 0.976 becomes
// 1.0. Sizes are kept as given, 1.234 included, except that a negative one becomes 0.
TEST(RoomPlanVoids, CentresRoundSizesDoNot) {
  RoomPlanDraft draft = test::draft_with_rooms();
  RoomPlanVoid& added = add_void_to_draft(draft, {1.23, 0.976}, 1.234, -2);
  EXPECT_EQ(&added, &draft.voids.back());
  EXPECT_EQ(added, (RoomPlanVoid{"rect", 1.25, 1.0, 1.234, 0.0}));
  EXPECT_EQ(update_void_size_in_draft(draft, 0, -0.5, 0.777), (RoomPlanVoid{"rect", 1.25, 1.0, 0.0, 0.777}));
  // 2.024 is 40.48 steps and goes down to 2.0; -0.026 is -0.52 steps and goes to -1, or -0.05.
  // Moving the centre leaves the sizes alone.
  EXPECT_EQ(update_void_center_in_draft(draft, 0, {2.024, -0.026}), (RoomPlanVoid{"rect", 2.0, -0.05, 0.0, 0.777}));
  add_void_to_draft(draft, {5, 5}, 1, 1);
  EXPECT_EQ(delete_void_from_draft(draft, 0), (RoomPlanVoid{"rect", 2.0, -0.05, 0.0, 0.777}));
  ASSERT_EQ(draft.voids.size(), 1u);
  EXPECT_EQ(draft.voids[0].center_x, 5.0);
}

// Voids conflict when their shared area is above 0.01 m², so touching edges and thin slivers pass.
TEST(RoomPlanVoidConflicts, OverlapBeyondTheAreaThreshold) {
  struct Case {
    PlanPoint centre;
    double width;
    double length;
    std::optional<int> ignore;
    bool conflicts;
  };
  // The stored void reaches from -0.5 to 0.5 on both axes. A 0.2 m square centred on its corner
  // shares 0.1 by 0.1 = 0.01 m², which is not above the limit; centred at 0.45 it shares 0.15 by
  // 0.15 = 0.0225 m² and conflicts.
  const Case cases[] = {
      {{1, 0}, 1, 1, std::nullopt, false},      // touching
      {{0.9, 0}, 1, 1, std::nullopt, true},     // 0.1 m²
      {{0.995, 0}, 1, 1, std::nullopt, false},  // 0.005 m²
      {{0.9, 0}, 1, 1, 0, false},               // the void itself ignored
      {{0.9, 0}, -1, 1, std::nullopt, false},   // no width
      {{0.5, 0.5}, 0.2, 0.2, std::nullopt, false},  // 0.01 m², not above
      {{0.45, 0.45}, 0.2, 0.2, std::nullopt, true},
  };
  RoomPlanDraft draft;
  draft.voids = {RoomPlanVoid{"rect", 0, 0, 1, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(void_conflicts_in_draft(draft, c.centre, c.width, c.length, c.ignore), c.conflicts)
        << c.centre.x << "," << c.centre.y;
  }
}

}  // namespace
}  // namespace kalvoro::roomplan
