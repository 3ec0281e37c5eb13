// Every refusal of the wall, curve, door and void operations: its kind, its exact text,
// and a stored document that stays byte-equal.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "core/roomplan/room_plan_curves.h"
#include "core/roomplan/room_plan_openings.h"
#include "core/roomplan/room_plan_walls.h"
#include "room_plan_test_support.h"

namespace kalvoro::roomplan {
namespace {

using test::Refusal;
using test::wall;

// Outer walls: a 10 m wall, a zero-length one and a 10 mm one; one partition; a door on
// the first wall after an entry of another kind; one void; detected rooms.
RoomPlanDraft refusal_fixture() {
  // The partition and the detected rooms come from the helper; outer walls, openings and voids are
  // replaced here.
  RoomPlanDraft draft = test::draft_with_rooms();
  // The cases below pick these walls by index: 0 for valid geometry, 1 for a length of exactly
  // zero, 2 for a wall that is not zero but still too short to split.
  draft.outer_segments = {wall(0, 0, 10, 0), wall(10, 0, 10, 0), wall(0, 0, 0.01, 0)};
  // The window comes first so that list positions and door numbers differ: the door is entry 1 of
  // the list but door 0.
  draft.openings = {Json{{"opening_type", "window"}, {"note", "kept"}},
                    Json{{"opening_type", "door"}, {"host_segment_type", "outer"}, {"host_segment_index", 0},
                         {"center_x", 5.0}, {"center_y", 0.0}, {"width_m", 0.9}, {"position_t", 0.5}}};
  draft.voids = {RoomPlanVoid{"rect", 1.0, 1.0, 0.5, 0.5}};
  return draft;
}

// One operation that takes an index, with the text it refuses with. list_size gives the length of
// the list that the index runs over, which is the first index past its end.
struct IndexRefusal {
  const char* text;
  std::function<std::size_t(const RoomPlanDraft&)> list_size;
  std::function<void(RoomPlanDraft&, int)> operation;
};

std::size_t outer_count(const RoomPlanDraft& draft) { return draft.outer_segments.size(); }
std::size_t partition_count(const RoomPlanDraft& draft) { return draft.partition_segments.size(); }
std::size_t void_count(const RoomPlanDraft& draft) { return draft.voids.size(); }
// Counts doors, not openings. The fixture has two openings but one door, so deleting door 1 must
// be refused although an entry stands at position 1.
std::size_t door_count(const RoomPlanDraft& draft) {
  return static_cast<std::size_t>(std::count_if(draft.openings.begin(), draft.openings.end(), _is_door_entry));
}

// Each operation gets the two indices next to its valid range. -1 must not count from the end of
// the list, and the length itself must not be read as an entry.
TEST(RoomPlanRefusals, IndexBeforeTheFirstOrAtTheLengthIsRefused) {
  // The list_size of a case must match the wall type its operation names: "SW" leads to the outer
  // walls and " Partition " to the partitions. The other arguments are ordinary values, so that
  // the index is what gets refused. Preview and conflict calls, which only ask about a door,
  // refuse a bad index with the same text as the add.
  const IndexRefusal cases[] = {
      {"Selected segment for offset is invalid.", outer_count,
       [](RoomPlanDraft& d, int i) { offset_segment_in_draft(d, "outer", i, 1.0); }},
      {"Selected segment for split is invalid.", partition_count,
       [](RoomPlanDraft& d, int i) { split_segment_in_draft(d, "partition", i); }},
      {"Selected partition segment for merge is invalid.", partition_count,
       [](RoomPlanDraft& d, int i) { merge_partition_segment_in_draft(d, i); }},
      {"Selected segment for delete is invalid.", outer_count,
       [](RoomPlanDraft& d, int i) { delete_segment_from_draft(d, "SW", i); }},
      {"Selected segment for thickness update is invalid.", partition_count,
       [](RoomPlanDraft& d, int i) { update_segment_wall_thickness_in_draft(d, " Partition ", i, 100.0); }},
      {"Selected segment for alignment update is invalid.", outer_count,
       [](RoomPlanDraft& d, int i) { update_segment_wall_justify_in_draft(d, "outer", i, "left"); }},
      {"Selected segment for arc is invalid.", outer_count,
       [](RoomPlanDraft& d, int i) { apply_arc_to_segment_in_draft(d, "outer", i, 20.0); }},
      {"Selected segment for trim is invalid.", outer_count,
       [](RoomPlanDraft& d, int i) { trim_segment_to_point_in_draft(d, "outer", i, {5, 0}); }},
      {"Selected segment for extend is invalid.", partition_count,
       [](RoomPlanDraft& d, int i) { extend_segment_to_point_in_draft(d, "partition", i, {2, 9}); }},
      {"Selected void is invalid.", void_count,
       [](RoomPlanDraft& d, int i) { update_void_size_in_draft(d, i, 1.0, 1.0); }},
      {"Selected void is invalid.", void_count,
       [](RoomPlanDraft& d, int i) { update_void_center_in_draft(d, i, {2, 2}); }},
      {"Selected void is invalid.", void_count, [](RoomPlanDraft& d, int i) { delete_void_from_draft(d, i); }},
      {"Selected segment for door is invalid.", outer_count,
       [](RoomPlanDraft& d, int i) { preview_door_placement_in_draft(d, "outer", i, 0.9); }},
      {"Selected segment for door is invalid.", partition_count,
       [](RoomPlanDraft& d, int i) { door_conflicts_in_draft(d, "partition", i, 0.9); }},
      {"Selected segment for door is invalid.", outer_count,
       [](RoomPlanDraft& d, int i) { add_door_to_draft(d, "outer", i, 0.9); }},
      {"Selected door for delete is invalid.", door_count,
       [](RoomPlanDraft& d, int i) { delete_door_from_draft(d, i); }},
  };
  for (const IndexRefusal& c : cases) {
    RoomPlanDraft draft = refusal_fixture();
    // The length is cast to int because the operations take a signed index and a braced list needs
    // a single type. For the outer walls this gives -1 and 3.
    for (int index : {-1, static_cast<int>(c.list_size(draft))}) {
      SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(index));
      // The same draft serves both indices, which works because a refusal must leave it as it was.
      test::expect_refusal(draft, [&](RoomPlanDraft& d) { c.operation(d, index); }, Refusal::index, c.text);
    }
  }
}

// One call refused for its values or geometry, not its index. make_draft builds the draft anew for
// the case, so a case may use the shared fixture or walls of its own.
struct ValueRefusal {
  const char* name;
  std::function<RoomPlanDraft()> make_draft;
  std::function<void(RoomPlanDraft&)> operation;
  const char* text;
};

// Both wall lists of the helper draft are replaced, so leaving out the partitions removes the
// helper's own and no stray wall can meet at the tested node. The detected rooms stay, which gives
// a refused edit something it could wrongly clear.
RoomPlanDraft corner_draft(std::vector<RoomPlanSegment> outer, std::vector<RoomPlanSegment> partitions = {}) {
  RoomPlanDraft draft = test::draft_with_rooms();
  draft.outer_segments = std::move(outer);
  draft.partition_segments = std::move(partitions);
  return draft;
}

// Where one input could break several rules, the expected text also shows which check comes first.
// With an outer wall and a partition at one node, naming "outer" leaves a single wall and the
// count is refused; with no type named, two walls are found and their differing types are refused.
TEST(RoomPlanRefusals, GeometricRefusalsCarryTheirText) {
  // A right angle at (2, 0) with two arms of 2 m each.
  const auto corner = [] { return corner_draft({wall(0, 0, 2, 0), wall(2, 0, 2, 2)}); };
  // An arc over the 10 m chord needs a radius above 5, so 5.0 itself is refused. On the
  // right-angled corner a fillet takes radius / tan(45°) from each arm, so a radius of 2.0 would
  // use up the whole 2 m and is refused. A trim target is projected first: (0.1, 1) lands 0.1 m
  // from the start, which still counts as the end point. An extend to 4.02 on a 4 m wall is only
  // 20 mm longer and counts as no extension.
  const ValueRefusal cases[] = {
      {"offset zero length", refusal_fixture,
       [](RoomPlanDraft& d) { offset_segment_in_draft(d, "outer", 1, 1.0); }, "Cannot offset a zero-length segment."},
      {"split 10 mm wall", refusal_fixture, [](RoomPlanDraft& d) { split_segment_in_draft(d, "outer", 2); },
       "Cannot split a zero-length segment."},
      {"split zero length", refusal_fixture, [](RoomPlanDraft& d) { split_segment_in_draft(d, "outer", 1); },
       "Cannot split a zero-length segment."},
      {"split 50 mm from the start", refusal_fixture,
       [](RoomPlanDraft& d) { split_segment_in_draft(d, "outer", 0, PlanPoint{0.05, 0}); },
       "Split point must be inside the segment, not at its endpoint."},
      {"split 50 mm from the end", refusal_fixture,
       [](RoomPlanDraft& d) { split_segment_in_draft(d, "outer", 0, PlanPoint{9.95, 0.4}); },
       "Split point must be inside the segment, not at its endpoint."},
      {"arc zero chord", refusal_fixture, [](RoomPlanDraft& d) { apply_arc_to_segment_in_draft(d, "outer", 1, 2.0); },
       "Cannot arc a zero-length segment."},
      {"arc half circle", refusal_fixture,
       [](RoomPlanDraft& d) { apply_arc_to_segment_in_draft(d, "outer", 0, 5.0); },
       "Arc radius harus lebih besar dari setengah panjang chord segment."},
      {"arc negative half circle", refusal_fixture,
       [](RoomPlanDraft& d) { apply_arc_to_segment_in_draft(d, "outer", 0, -4.0); },
       "Arc radius harus lebih besar dari setengah panjang chord segment."},
      {"fillet 5 mm at 10 mm tolerance", corner,
       [](RoomPlanDraft& d) { apply_fillet_to_node_in_draft(d, {2, 0}, 0.005); },
       "Fillet radius harus lebih besar dari nol."},
      {"fillet three walls", [] { return corner_draft({wall(0, 0, 2, 0), wall(2, 0, 2, 2), wall(2, 0, 4, 0)}); },
       [](RoomPlanDraft& d) { apply_fillet_to_node_in_draft(d, {2, 0}, 0.5); },
       "Fillet membutuhkan tepat 2 segment lurus yang bertemu pada node terpilih."},
      {"fillet outer and partition, type given",
       [] { return corner_draft({wall(0, 0, 2, 0)}, {wall(2, 0, 2, 2, "partition")}); },
       [](RoomPlanDraft& d) { apply_fillet_to_node_in_draft(d, {2, 0}, 0.5, "outer"); },
       "Fillet membutuhkan tepat 2 segment lurus yang bertemu pada node terpilih."},
      {"fillet outer and partition, no type",
       [] { return corner_draft({wall(0, 0, 2, 0)}, {wall(2, 0, 2, 2, "partition")}); },
       [](RoomPlanDraft& d) { apply_fillet_to_node_in_draft(d, {2, 0}, 0.5); },
       "Fillet sementara hanya mendukung 2 segment dengan tipe yang sama."},
      {"fillet far point at the node", [] { return corner_draft({wall(0, 0, 2, 0), wall(2, 0, 2, 0.005)}); },
       [](RoomPlanDraft& d) { apply_fillet_to_node_in_draft(d, {2, 0}, 0.5); },
       "Fillet tidak bisa diterapkan pada segment nol panjang."},
      {"fillet straight line", [] { return corner_draft({wall(0, 0, 2, 0), wall(2, 0, 4, 0)}); },
       [](RoomPlanDraft& d) { apply_fillet_to_node_in_draft(d, {2, 0}, 0.5); },
       "Fillet membutuhkan sudut nyata di antara 2 segment."},
      {"fillet folded walls", [] { return corner_draft({wall(0, 0, 2, 0), wall(2, 0, 1, 0)}); },
       [](RoomPlanDraft& d) { apply_fillet_to_node_in_draft(d, {2, 0}, 0.5); },
       "Fillet membutuhkan sudut nyata di antara 2 segment."},
      {"fillet radius too large", corner, [](RoomPlanDraft& d) { apply_fillet_to_node_in_draft(d, {2, 0}, 2.0); },
       "Radius fillet terlalu besar untuk panjang segment yang tersedia."},
      {"trim at the start", refusal_fixture,
       [](RoomPlanDraft& d) { trim_segment_to_point_in_draft(d, "outer", 0, {0.1, 1}); },
       "Trim point harus berada di dalam segment, bukan di endpoint."},
      {"trim beyond the end", refusal_fixture,
       [](RoomPlanDraft& d) { trim_segment_to_point_in_draft(d, "outer", 0, {12, 0}); },
       "Trim point harus berada di dalam segment, bukan di endpoint."},
      {"trim zero length", refusal_fixture,
       [](RoomPlanDraft& d) { trim_segment_to_point_in_draft(d, "outer", 1, {10, 0}); },
       "Trim point harus berada di dalam segment, bukan di endpoint."},
      {"extend inside", refusal_fixture,
       [](RoomPlanDraft& d) { extend_segment_to_point_in_draft(d, "outer", 0, {5, 2}); },
       "Extend membutuhkan target di luar panjang segment saat ini."},
      {"extend within the tolerance past the end", [] { return corner_draft({wall(0, 0, 4, 0)}); },
       [](RoomPlanDraft& d) { extend_segment_to_point_in_draft(d, "outer", 0, {4.02, 0}); },
       "Extend membutuhkan target di luar panjang segment saat ini."},
      {"extend zero length", refusal_fixture,
       [](RoomPlanDraft& d) { extend_segment_to_point_in_draft(d, "outer", 1, {20, 0}); },
       "Extend membutuhkan target di luar panjang segment saat ini."},
      {"door preview zero length", refusal_fixture,
       [](RoomPlanDraft& d) { preview_door_placement_in_draft(d, "outer", 1, 0.9); },
       "Cannot place a door on zero-length segment."},
      {"door conflict zero length", refusal_fixture,
       [](RoomPlanDraft& d) { door_conflicts_in_draft(d, "outer", 1, 0.9, PlanPoint{10, 0}, 0); },
       "Cannot place a door on zero-length segment."},
      {"door add zero length", refusal_fixture, [](RoomPlanDraft& d) { add_door_to_draft(d, "outer", 1, 0.9); },
       "Cannot place a door on zero-length segment."},
  };
  for (const ValueRefusal& c : cases) {
    SCOPED_TRACE(c.name);
    RoomPlanDraft draft = c.make_draft();
    test::expect_refusal(draft, c.operation, Refusal::value, c.text);
  }
}

// The operation puts the given number into one argument, or one coordinate of a point, and fills
// the others with ordinary values, so the text must name that argument.
struct BadValueRefusal {
  const char* name;
  std::function<void(RoomPlanDraft&, double)> operation;
  const char* text;
};

// Each value an edit takes, given a number that is not finite or lies beyond ±1e6 m: the
// edit refuses with its own text and stores nothing, so no infinite value reaches the
// document (where it would be saved as null and reopened as 0).
TEST(RoomPlanRefusals, NumbersNotFiniteOrBeyondAMillionMetresAreRefusedAtTheEdit) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  // The list holds both infinities, not-a-number, finite values whose squares overflow, and
  // 1.000001e6, which is just 1 m past the bound. A test for finite numbers alone would let the
  // last three through.
  const double bad_values[] = {kInfinity, -kInfinity, std::nan(""), 1e308, -1e308, 1.000001e6};
  // Thickness is given in millimetres, hence the factor 1000: 1.000001e6 becomes 1.000001e9, just
  // past the 1e9 mm bound, and 1e308 overflows to infinity on the way in. The range check must
  // come before the other handling of a value. A trim point at 1.000001e6 also lies beyond the
  // wall's end, and a void size of -1e308 would otherwise be raised to 0, yet both must be refused
  // with the range text.
  const BadValueRefusal cases[] = {
      {"segment length", [](RoomPlanDraft& d, double v) { add_segment_to_draft(d, "outer", "right", v); },
       "Panjang segment harus berupa angka dalam batas ±1.000.000 m."},
      {"segment start", [](RoomPlanDraft& d, double v) { add_segment_to_draft(d, "outer", "up", 2.0, 0.0, PlanPoint{v, 0}); },
       "Titik awal segment harus berupa koordinat dalam batas ±1.000.000 m."},
      {"segment thickness",
       [](RoomPlanDraft& d, double v) { add_segment_to_draft(d, "outer", "up", 2.0, 0.0, std::nullopt, v * 1000.0); },
       "Tebal dinding harus berupa angka dalam batas 1.000.000.000 mm."},
      {"thickness update", [](RoomPlanDraft& d, double v) { update_segment_wall_thickness_in_draft(d, "outer", 0, v * 1000.0); },
       "Tebal dinding harus berupa angka dalam batas 1.000.000.000 mm."},
      {"offset", [](RoomPlanDraft& d, double v) { offset_segment_in_draft(d, "outer", 0, v); },
       "Jarak offset harus berupa angka dalam batas ±1.000.000 m."},
      {"split point", [](RoomPlanDraft& d, double v) { split_segment_in_draft(d, "outer", 0, PlanPoint{5, v}); },
       "Titik split harus berupa koordinat dalam batas ±1.000.000 m."},
      {"arc radius", [](RoomPlanDraft& d, double v) { apply_arc_to_segment_in_draft(d, "outer", 0, v); },
       "Radius arc harus berupa angka dalam batas ±1.000.000 m."},
      {"fillet radius", [](RoomPlanDraft& d, double v) { apply_fillet_to_node_in_draft(d, {10, 0}, v); },
       "Radius fillet harus berupa angka dalam batas ±1.000.000 m."},
      {"fillet node", [](RoomPlanDraft& d, double v) { apply_fillet_to_node_in_draft(d, {v, 0}, 0.5); },
       "Titik node fillet harus berupa koordinat dalam batas ±1.000.000 m."},
      {"trim point", [](RoomPlanDraft& d, double v) { trim_segment_to_point_in_draft(d, "outer", 0, {v, 0}); },
       "Titik trim harus berupa koordinat dalam batas ±1.000.000 m."},
      {"extend point", [](RoomPlanDraft& d, double v) { extend_segment_to_point_in_draft(d, "outer", 0, {v, 0}); },
       "Titik extend harus berupa koordinat dalam batas ±1.000.000 m."},
      {"void centre", [](RoomPlanDraft& d, double v) { add_void_to_draft(d, {1, v}, 0.5, 0.5); },
       "Titik pusat void harus berupa koordinat dalam batas ±1.000.000 m."},
      {"void centre update", [](RoomPlanDraft& d, double v) { update_void_center_in_draft(d, 0, {v, 1}); },
       "Titik pusat void harus berupa koordinat dalam batas ±1.000.000 m."},
      {"void size", [](RoomPlanDraft& d, double v) { add_void_to_draft(d, {1, 1}, v, 0.5); },
       "Ukuran void harus berupa angka dalam batas ±1.000.000 m."},
      {"void size update", [](RoomPlanDraft& d, double v) { update_void_size_in_draft(d, 0, 0.5, v); },
       "Ukuran void harus berupa angka dalam batas ±1.000.000 m."},
      {"door width", [](RoomPlanDraft& d, double v) { add_door_to_draft(d, "outer", 0, v); },
       "Lebar pintu harus berupa angka dalam batas ±1.000.000 m."},
      {"door centre", [](RoomPlanDraft& d, double v) { add_door_to_draft(d, "outer", 0, 0.9, PlanPoint{v, 0}); },
       "Titik pintu harus berupa koordinat dalam batas ±1.000.000 m."},
  };
  for (const BadValueRefusal& c : cases) {
    for (const double value : bad_values) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(value));
      // Built anew for each value, so that a number wrongly stored by one run cannot affect the
      // next.
      RoomPlanDraft draft = refusal_fixture();
      test::expect_refusal(draft, [&](RoomPlanDraft& d) { c.operation(d, value); }, Refusal::value, c.text);
    }
  }
  // An angle counts only for a wall drawn by angle.
  RoomPlanDraft draft = refusal_fixture();
  // The wall's length is valid here, so the refusal comes from the angle alone. Its text names no
  // bound, unlike those for lengths and points.
  test::expect_refusal(draft, [](RoomPlanDraft& d) { add_segment_to_draft(d, "outer", "By Angle", 2.0, std::nan("")); },
                       Refusal::value, "Sudut segment harus berupa angka yang valid.");
  // The same angle is accepted with a named direction, since it is not used there.
  EXPECT_NO_THROW(add_segment_to_draft(draft, "outer", "right", 2.0, std::nan("")));
}

// Inputs that each pass the range check can still lead to a wall outside it: a start at 5e5 plus a
// length of 6e5 ends at 1.1e6. The resulting end points therefore need a check of their own, with
// a separate text.
TEST(RoomPlanRefusals, AWallReachingPastAMillionMetresIsRefusedAndOneUpToItKept) {
  RoomPlanDraft draft = refusal_fixture();
  test::expect_refusal(draft, [](RoomPlanDraft& d) { add_segment_to_draft(d, "outer", "right", 6e5, 0.0, PlanPoint{5e5, 0}); },
                       Refusal::value, "Ujung segment akan berada di luar batas ±1.000.000 m.");
  // Added after the fixture's three outer walls, so it has index 3. It runs in the direction of
  // growing x, and a positive offset moves it towards growing y: 5e5 + 6e5 = 1.1e6 is past the
  // bound, while the offset of 6e5 alone is within it.
  draft.outer_segments.push_back(wall(0, 5e5, 10, 5e5));
  test::expect_refusal(draft, [](RoomPlanDraft& d) { offset_segment_in_draft(d, "outer", 3, 6e5); }, Refusal::value,
                       "Segment hasil offset akan berada di luar batas ±1.000.000 m.");
  // At the bound itself the wall is stored, and saved and reopened it stays where it was.
  const RoomPlanSegment& row = add_segment_to_draft(draft, "outer", "left", 1e6, 0.0, PlanPoint{0, -1e6});
  // The wall runs left from (0, -1e6) to (-1e6, -1e6), so its end has both coordinates exactly on
  // the bound, which must count as inside.
  test::expect_wall(row, 0, -1e6, -1e6, -1e6);
  // The document goes through its text form and back, as a saved file would, so a number that the
  // text cannot carry would show up as a difference in the wall.
  const RoomPlanDraft reopened = restore_room_plan_draft_dict(Json::parse(export_room_plan_draft_dict(draft).dump()));
  EXPECT_EQ(reopened.outer_segments.back(), draft.outer_segments.back());
}

// EXPECT_THROW also accepts types derived from the one named. Index 7 is past the three outer
// walls and stands for the index kind; the zero-length wall 1 stands for the value kind. Callers
// that catch these base types thus receive such refusals without naming the exact kind.
TEST(RoomPlanRefusals, BothKindsStandOnTheInvalidInputHierarchy) {
  RoomPlanDraft draft = refusal_fixture();
  EXPECT_THROW(delete_segment_from_draft(draft, "outer", 7), InvalidInputError);
  EXPECT_THROW(offset_segment_in_draft(draft, "outer", 1, 1.0), KalvoroError);
}

}  // namespace
}  // namespace kalvoro::roomplan
