#include "core/roomplan/room_plan_detection.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>

#include <fmt/format.h>

#include "core/common/convert.h"
#include "core/common/text.h"
#include "core/roomplan/room_plan_grid_index.h"
#include "core/roomplan/room_plan_network.h"
#include "core/roomplan/room_plan_primitives.h"
#include "core/roomplan/room_plan_validation.h"

namespace kalvoro::roomplan {
namespace {

constexpr char kNoWallGeometry[] = "Belum ada geometri dinding valid untuk dideteksi.";
constexpr char kNoClosedRoom[] = "Belum ditemukan room tertutup dari geometri saat ini.";

// Identity score terms: the old centre still inside the new face, the new centre inside
// the old outline, and the weight of the shared bounding-box area.
constexpr double kOldCentreKeptScore = 100.0;
constexpr double kNewCentreInsideScore = 80.0;
constexpr double kBoxOverlapWeight = 120.0;

// A room being detected, with what matching and the point tests need beside the record.
struct DetectedRoom {
  RoomPlanRoom room;
  const Polygon* face = nullptr;  // the centre-line face before the inset, held by the network
  BoundingBox face_box;
  double face_reach = 0.0;  // of the face's inclusive test
  BoundingBox box;
  BoundingBox near_box;  // see reach_box, taken once the room is measured
  int provisional_number = 0;
  double door_widths_m = 0.0;  // of the doors it opens into, when no other room has its code
  bool inherited_code = false;
  bool inherited_name = false;
};

// The rooms in row order, each held where detection made it.
using RowOrder = std::vector<DetectedRoom*>;

bool strictly_inside(const PlanPoint& point, const Polygon& polygon, double tolerance) {
  return _point_in_polygon(point, polygon) && !_point_on_polygon_boundary(point, polygon, tolerance);
}

bool outside_holes(const DetectedRoom& room, const PlanPoint& point, double tolerance) {
  return std::none_of(room.room.hole_polygons.begin(), room.room.hole_polygons.end(),
                      [&](const Polygon& hole) { return strictly_inside(point, hole, tolerance); });
}

// One rule for voids: the outline's boundary counts as inside, a free-standing loop's
// inside does not.
bool room_holds(const DetectedRoom& room, const PlanPoint& point, double tolerance) {
  return _point_in_polygon_inclusive(point, room.room.polygon_points, tolerance) &&
         outside_holes(room, point, tolerance);
}


// A face's node keys are those of its points, taken only for a face around a loop.
bool shares_a_node(const WallFace& a, const WallFace& b, double snap_step) {
  std::set<NodeKey> keys;
  for (const PlanPoint& point : a.points) keys.insert(_point_key(point, snap_step));
  return std::any_of(b.points.begin(), b.points.end(),
                     [&](const PlanPoint& point) { return keys.contains(_point_key(point, snap_step)); });
}

// A previous room with what its score reads of its outline, taken once.
struct PreviousOutline {
  BoundingBox box;
  BoundingBox reach;  // the box grown by its inclusive test's reach
  double area = 0.0;
  PlanPoint centre;
  bool empty = true;  // no outline: the score is the centres' distance alone
};

// The point tests ask only where the point lies within the polygon's reach: elsewhere
// their answer is no.
double identity_score(const RoomPlanRoom& previous, const PreviousOutline& outline, const DetectedRoom& found,
                      double tolerance) {
  const PlanPoint old_centre{previous.centroid_x, previous.centroid_y};
  const PlanPoint new_centre{found.room.centroid_x, found.room.centroid_y};
  double score = -_distance(old_centre, new_centre);
  if (previous.polygon_points.empty()) return score;
  if (_reach_may_hold(_grown_box(found.face_box, found.face_reach), old_centre) &&
      _point_in_polygon_inclusive(old_centre, *found.face, tolerance)) {
    score += kOldCentreKeptScore;
  }
  if (_reach_may_hold(outline.reach, new_centre) &&
      _point_in_polygon_inclusive(new_centre, previous.polygon_points, tolerance)) {
    score += kNewCentreInsideScore;
  }
  const double previous_area = outline.area;
  if (previous_area > tolerance) {
    const double gross = found.room.gross_area_m2;
    const double scale = std::max({previous_area, gross, 1.0});
    const double overlap = _bbox_intersection_area(outline.box, found.box);
    if (overlap > tolerance) score += kBoxOverlapWeight * overlap / scale;
    score -= std::abs(previous_area - gross) / scale;
  }
  return score;
}

BoundingBox with_point(BoundingBox box, const PlanPoint& point, bool empty) {
  if (empty) return {point.x, point.y, point.x, point.y};
  return {std::min(box.min_x, point.x), std::min(box.min_y, point.y), std::max(box.max_x, point.x),
          std::max(box.max_y, point.y)};
}

// The box of the room's outline and loops grown by the reach of the outline's boundary
// test: no point outside it can be in the room or on its outline.
BoundingBox reach_box(const RoomPlanRoom& room, double tolerance) {
  // The box of the outline's corners and the loops' together.
  BoundingBox box;
  bool empty = true;
  for (const PlanPoint& corner : room.polygon_points) box = with_point(box, corner, std::exchange(empty, false));
  for (const Polygon& hole : room.hole_polygons) {
    for (const PlanPoint& corner : hole) box = with_point(box, corner, std::exchange(empty, false));
  }
  return _grown_box(box, _inclusive_reach(room.polygon_points, tolerance));
}

// The rooms on a grid, each by its near_box, so that a point asks only the rooms near it.
PlanGridIndex outline_index(const RowOrder& rooms) {
  std::vector<BoundingBox> boxes;
  std::vector<char> included;
  boxes.reserve(rooms.size());
  included.reserve(rooms.size());
  for (const DetectedRoom* found : rooms) {
    boxes.push_back(found->near_box);
    included.push_back(!found->room.polygon_points.empty());
  }
  return _box_grid_index(boxes, included);
}

// Indexes into rooms of at most two rooms beside a door, in probe order.
struct BesideDoor {
  std::size_t rooms[2] = {0, 0};
  std::size_t count = 0;
};

// near is the caller's list for the grid's answers, kept from door to door.
BesideDoor rooms_beside_door(const DoorFacts& opening, const RowOrder& rooms, const PlanGridIndex& outlines,
                             const RoomPlanDraft& draft, double tolerance, std::vector<int>& near) {
  const double angle = opening.angle_deg * std::numbers::pi / 180.0;
  const PlanPoint normal{-std::sin(angle), std::cos(angle)};
  const std::vector<RoomPlanSegment>& hosts = _segment_rows_for_type(draft, opening.host_type);
  const int host_index = opening.host_index;
  // The wall body's extent on each side of its line, the door's left first. A justified
  // wall lies wholly on one side, so each probe clears the body on its own side.
  double left_extent = 0.0;
  double right_extent = 0.0;
  if (host_index >= 0 && host_index < static_cast<int>(hosts.size())) {
    const RoomPlanSegment& host = hosts[host_index];
    const double thickness = _stored_wall_thickness(host.wall_thickness_mm) / 1000.0;
    const std::string justify = _normalize_wall_justify(host.wall_justify);
    left_extent = justify == "left" ? 0.0 : justify == "right" ? thickness : thickness / 2.0;
    right_extent = thickness - left_extent;
    const double along = (host.end_x - host.start_x) * std::cos(angle) + (host.end_y - host.start_y) * std::sin(angle);
    if (along < 0.0) std::swap(left_extent, right_extent);
  }
  const PlanPoint centre = opening.centre;
  const double least = std::max(kDoorProbeMinimumM, kDoorProbeToleranceFactor * tolerance);
  const double left_reach = std::max(least, left_extent + kDoorProbeClearanceM);
  const double right_reach = std::max(least, right_extent + kDoorProbeClearanceM);
  const PlanPoint probes[] = {{centre.x + normal.x * left_reach, centre.y + normal.y * left_reach},
                              {centre.x - normal.x * right_reach, centre.y - normal.y * right_reach}};
  BesideDoor found;
  std::string_view first_code;
  for (const PlanPoint& probe : probes) {
    outlines.items_near(probe, near);
    for (const int item : near) {
      const std::size_t i = static_cast<std::size_t>(item);
      const DetectedRoom& room = *rooms[i];
      // No point outside the box of the outline and its loops, grown by the reach, is in
      // the room: the grid offers the rooms of the probe's cell, most of them apart.
      if (!_reach_may_hold(room.near_box, probe) || !_point_in_room(probe, room.room)) continue;
      const std::string_view code = trim_view(room.room.room_code);
      if (!code.empty() && (found.count == 0 || code != first_code)) {
        if (found.count == 0) first_code = code;
        found.rooms[found.count++] = i;
      }
      break;
    }
  }
  return found;
}

// Coordinates within this bound keep every term of a score finite, so that a score left
// out can only be one at or below the threshold, and their rounding far below the spare
// reach of the question's box (kCentreReach).
constexpr double kPlainLimit = 1e9;
bool plain(double value) { return std::abs(value) < kPlainLimit; }
bool plain_box(const BoundingBox& box) {
  return plain(box.min_x) && plain(box.min_y) && plain(box.max_x) && plain(box.max_y);
}
// Centres further apart than this on either axis are further apart than the threshold's
// distance, with room to spare for the rounding of the question's box.
constexpr double kCentreReach = -1.25 * kRoomMatchThreshold;

// The previous rooms that can score above the match threshold for a new room: one whose
// centroid lies within the threshold's distance of the new centroid, or whose centre or
// outline meets the new face or outline. Every other scores at most minus its distance,
// never above the threshold, so leaving it out changes no match.
class PreviousRooms {
 public:
  PreviousRooms(const std::vector<RoomPlanRoom>& previous, double tolerance) : tolerance_(tolerance), index_(0, 1.0) {
    reach_.reserve(previous.size());
    outlines_.reserve(previous.size());
    near_.reserve(previous.size());
    for (const RoomPlanRoom& room : previous) {
      const BoundingBox outline = _polygon_bbox(room.polygon_points);
      const double outline_reach = _inclusive_reach(room.polygon_points, tolerance);
      const PlanPoint centre{room.centroid_x, room.centroid_y};
      const bool empty = room.polygon_points.empty();
      const PreviousOutline& kept =
          outlines_.emplace_back(PreviousOutline{outline, _grown_box(outline, outline_reach),
                                                 std::abs(_polygon_signed_area(room.polygon_points)), centre, empty});
      const BoundingBox box = with_point(outline, centre, empty);
      reach_.push_back(_grown_box(box, -kRoomMatchThreshold + outline_reach));
      near_.push_back({with_point(empty ? box : kept.reach, centre, false), centre, 0});
      plain_ = plain_ && plain(centre.x) && plain(centre.y) && std::isfinite(kept.area) &&
               std::all_of(room.polygon_points.begin(), room.polygon_points.end(),
                           [](const PlanPoint& point) { return plain(point.x) && plain(point.y); });
    }
    // Plain rooms are asked by their outline and centre alone, the threshold's distance
    // added to the question instead: a grid of smaller boxes offers fewer rooms that the
    // finer test below must turn away.
    std::vector<BoundingBox> index_boxes;
    if (plain_) {
      index_boxes.reserve(near_.size());
      for (const NearBox& near : near_) index_boxes.push_back(near.box);
    }
    index_ = _box_grid_index(plain_ ? index_boxes : reach_, std::vector<char>(reach_.size(), 1));
  }
  // Ascending, so that of equal scores the earlier previous room still wins; into the
  // caller's list, kept from room to room.
  void candidates_for(const DetectedRoom& found, std::vector<int>& candidates) {
    BoundingBox box = found.face_box;
    const BoundingBox& outline = found.box;
    box = with_point(with_point(box, {outline.min_x, outline.min_y}, false), {outline.max_x, outline.max_y}, false);
    const PlanPoint centre{found.room.centroid_x, found.room.centroid_y};
    box = with_point(box, centre, false);
    const BoundingBox near = _grown_box(box, found.face_reach + tolerance_);
    // The grid answers by its cells; a room whose own box misses the question's cannot
    // score above the threshold either. A box that is not finite is kept, as the grid
    // keeps it.
    const auto apart = [&](int candidate) {
      return !_boxes_may_meet(reach_[static_cast<std::size_t>(candidate)], near);
    };
    if (!plain_) {
      index_.items_meeting(near, candidates);
      std::erase_if(candidates, apart);
      return;
    }
    const BoundingBox face_reach = _grown_box(found.face_box, found.face_reach);
    if (!plain(centre.x) || !plain(centre.y) || !std::isfinite(found.room.gross_area_m2) || !plain_box(face_reach) ||
        !plain_box(found.box)) {
      // Every previous room whose box meets the question's, as the grid of those boxes
      // would offer them.
      candidates.clear();
      for (std::size_t i = 0; i < reach_.size(); ++i) {
        if (!apart(static_cast<int>(i))) candidates.push_back(static_cast<int>(i));
      }
      return;
    }
    BoundingBox question = with_point(near, {centre.x - kCentreReach, centre.y - kCentreReach}, false);
    question = with_point(question, {centre.x + kCentreReach, centre.y + kCentreReach}, false);
    // A room offered by several cells is tested once, marked with the question's number;
    // the few that pass are put in order here, rather than every room of the cells.
    candidates.clear();
    ++question_number_;
    index_.for_each_item_meeting(question, [&](int candidate) {
      const std::size_t i = static_cast<std::size_t>(candidate);
      NearBox& previous = near_[i];
      if (previous.question == question_number_) return;
      previous.question = question_number_;
      // A room whose centre is not near and whose outline and centre miss the question's
      // box has no term to add: this plain test turns away most of those offered.
      if (!_boxes_meet(previous.box, near) && !(std::abs(previous.centre.x - centre.x) < kCentreReach &&
                                                std::abs(previous.centre.y - centre.y) < kCentreReach)) {
        return;
      }
      if (may_pass_threshold(outlines_[i], found, face_reach) && _boxes_meet(reach_[i], near)) {
        candidates.push_back(candidate);
      }
    });
    std::sort(candidates.begin(), candidates.end());
  }
  const PreviousOutline& outline(std::size_t index) const { return outlines_[index]; }

 private:
  // False only where identity_score, every term of it finite, adds nothing to minus the
  // centres' distance and that distance is the threshold's or more. Every box here is
  // finite, so their plain comparisons answer as the score's own tests.
  bool may_pass_threshold(const PreviousOutline& previous, const DetectedRoom& found,
                          const BoundingBox& face_reach) const {
    const PlanPoint new_centre{found.room.centroid_x, found.room.centroid_y};
    if (!previous.empty && (_box_holds(face_reach, previous.centre) || _box_holds(previous.reach, new_centre) ||
                            (previous.area > tolerance_ && _boxes_meet(previous.box, found.box)))) {
      return true;
    }
    return std::abs(previous.centre.x - new_centre.x) < kCentreReach &&
           std::abs(previous.centre.y - new_centre.y) < kCentreReach &&
           -_distance(previous.centre, new_centre) > kRoomMatchThreshold;
  }

  double tolerance_;
  bool plain_ = true;
  std::vector<PreviousOutline> outlines_;
  std::vector<BoundingBox> reach_;
  // Each room's outline reach and centre together, that a plain room is found by, and the
  // centre beside it for the first test of what the grid offers.
  struct NearBox {
    BoundingBox box;
    PlanPoint centre;
    std::size_t question = 0;  // the last question that tested the room
  };
  std::vector<NearBox> near_;
  std::size_t question_number_ = 0;
  PlanGridIndex index_;
};

void add_code(RoomPlanRoom& room, std::string_view code) {
  if (std::find(room.connected_room_codes.begin(), room.connected_room_codes.end(), code) ==
      room.connected_room_codes.end()) {
    room.connected_room_codes.emplace_back(code);
  }
}

// Rows of rooms bottom to top, left to right within a row; centroid heights within the
// tolerance of a row's first room belong to that row, so rounding noise cannot reorder
// rooms that stand side by side. The sort moves the centroids copied beside each room, so
// that it does not reach into the room records again and again.
RowOrder sort_rooms(std::vector<DetectedRoom>& rooms, double tolerance) {
  struct Placed {
    double y;
    double x;
    DetectedRoom* room;
  };
  std::vector<Placed> order;
  order.reserve(rooms.size());
  for (DetectedRoom& found : rooms) order.push_back({found.room.centroid_y, found.room.centroid_x, &found});
  std::stable_sort(order.begin(), order.end(), [](const Placed& a, const Placed& b) { return a.y < b.y; });
  for (auto row_start = order.begin(); row_start != order.end();) {
    const double row_y = row_start->y;
    auto row_end = std::find_if(row_start, order.end(), [&](const Placed& room) { return room.y - row_y > tolerance; });
    std::stable_sort(row_start, row_end, [](const Placed& a, const Placed& b) { return a.x < b.x; });
    row_start = row_end;
  }
  RowOrder rows;
  rows.reserve(order.size());
  for (const Placed& placed : order) rows.push_back(placed.room);
  return rows;
}

// Each free-standing closed loop, as the outline of its walls' outer faces, goes to the
// smallest room whose face encloses it.
void assign_holes(std::vector<DetectedRoom>& rooms, const std::vector<const WallFace*>& room_faces,
                  const std::vector<WallFace>& faces, double tolerance, double snap_step) {
  // The plan's own outside is one such loop. A few loops ask every room face in turn, more
  // ask a grid of the faces: either way each face that can hold a loop is asked, in order.
  constexpr std::size_t kLoopsAskingEveryFace = 4;
  std::vector<const WallFace*> loops;
  for (const WallFace& face : faces) {
    if (!(face.signed_area >= -tolerance)) loops.push_back(&face);
  }
  std::optional<PlanGridIndex> near_faces;
  std::vector<int> every_face;
  if (loops.size() > kLoopsAskingEveryFace) {
    std::vector<const Polygon*> face_outlines;
    for (const WallFace* face : room_faces) face_outlines.push_back(&face->points);
    near_faces = _polygon_grid_index(face_outlines, tolerance);
  } else {
    for (std::size_t i = 0; i < room_faces.size(); ++i) every_face.push_back(static_cast<int>(i));
  }
  for (const WallFace* loop_face : loops) {
    const WallFace& loop = *loop_face;
    DetectedRoom* enclosing = nullptr;
    double enclosing_area = 0.0;
    const std::vector<int> candidates = near_faces ? near_faces->items_near(loop.points.front()) : every_face;
    const PlanPoint& start = loop.points.front();
    for (const int near : candidates) {
      const std::size_t i = static_cast<std::size_t>(near);
      const WallFace& face = *room_faces[i];
      // The even-odd test holds nothing outside the face's box; the margin outgrows the
      // rounding of its crossings, so the box is asked first without reading the face.
      const BoundingBox& box = face.box;
      const double margin =
          tolerance + 1e-9 * (std::abs(box.min_x) + std::abs(box.max_x) + std::abs(box.min_y) + std::abs(box.max_y));
      if (!_reach_may_hold(_grown_box(box, margin), start)) continue;
      if (!_point_in_polygon(start, face.points) || shares_a_node(face, loop, snap_step)) continue;
      if (!enclosing || face.signed_area < enclosing_area) {
        enclosing = &rooms[i];
        enclosing_area = face.signed_area;
      }
    }
    if (!enclosing) continue;
    // The loop's outside lies on the left of its clockwise walk: move the edges that way.
    Polygon hole =
        _offset_polygon_by_wall_edges(loop.points, loop.edge_thicknesses_mm, loop.edge_justifies, tolerance, 1);
    if (std::abs(_polygon_signed_area(hole)) <= tolerance) hole = loop.points;
    enclosing->room.hole_polygons.push_back(std::move(hole));
  }
}

// Area and centroid of the outline less its holes.
void measure_room(DetectedRoom& found, double tolerance) {
  const Polygon& outline = found.room.polygon_points;
  double area = std::abs(_polygon_signed_area(outline));
  const PlanPoint centre = _polygon_centroid(outline);
  double moment_x = area * centre.x;
  double moment_y = area * centre.y;
  for (const Polygon& hole : found.room.hole_polygons) {
    const double hole_area = std::abs(_polygon_signed_area(hole));
    const PlanPoint hole_centre = _polygon_centroid(hole);
    area -= hole_area;
    moment_x -= hole_area * hole_centre.x;
    moment_y -= hole_area * hole_centre.y;
  }
  found.room.gross_area_m2 = std::max(0.0, area);
  const bool holed = !found.room.hole_polygons.empty() && area > tolerance;
  found.room.centroid_x = holed ? moment_x / area : centre.x;
  found.room.centroid_y = holed ? moment_y / area : centre.y;
  found.box = _polygon_bbox(outline);
  found.near_box = reach_box(found.room, tolerance);
  // The room runs along the outer faces of the loops inside it as well.
  found.room.perimeter_m = _polygon_perimeter(outline);
  for (const Polygon& hole : found.room.hole_polygons) found.room.perimeter_m += _polygon_perimeter(hole);
  found.room.skirting_m = found.room.perimeter_m;
}

// Each void goes to one room: the room whose inside holds its centre, else, for a centre
// on a boundary, the first room in row order whose boundary takes it, so that a void on a
// partition is not taken off both rooms. The rooms come new from their faces, with no void
// area yet; their net areas follow in the last pass over them.
void deduct_voids(const RowOrder& rooms, const PlanGridIndex& outlines, const std::vector<RoomPlanVoid>& voids,
                  double tolerance) {
  for (const RoomPlanVoid& item : voids) {
    const PlanPoint centre{item.center_x, item.center_y};
    // The rooms near the centre, in row order as the list holds them.
    const std::vector<int> near = outlines.items_near(centre);
    const auto room_at = [&](int index) -> DetectedRoom& { return *rooms[static_cast<std::size_t>(index)]; };
    auto owner = std::find_if(near.begin(), near.end(), [&](int index) { return _point_in_room(centre, room_at(index).room); });
    if (owner == near.end()) {
      owner = std::find_if(near.begin(), near.end(),
                           [&](int index) { return room_holds(room_at(index), centre, tolerance); });
    }
    if (owner != near.end()) {
      room_at(*owner).room.void_area_m2 += std::max(0.0, item.width_m) * std::max(0.0, item.length_m);
    }
  }
}

// Skirting stops at every door the room opens into: each door's width comes off each room
// it links. The widths are summed by code, each code once a door, in door order.
// When every code is one that no other room has, each room's own sum is its code's.
void deduct_doors_from_skirting(DetectedRoom& found, bool codes_distinct,
                                const std::unordered_map<std::string, double>& door_widths) {
  RoomPlanRoom& room = found.room;
  double widths = found.door_widths_m;
  if (!codes_distinct) {
    const auto doors = door_widths.find(trim(room.room_code));
    widths = doors == door_widths.end() ? 0.0 : doors->second;
  }
  room.skirting_m = std::max(0.0, room.perimeter_m - widths);
}

void finish_without_rooms(RoomPlanDraft& draft, const char* reason) {
  draft.rooms.clear();
  draft.validation_issues = {reason};
}

}  // namespace

std::string _room_code(int number) { return fmt::format("R-{:02d}", number); }

std::optional<int> _room_code_number(std::string_view code) {
  constexpr std::size_t kMostDigits = 9;
  if (!code.starts_with("R-")) return std::nullopt;
  const std::string_view digits = code.substr(2);
  // Two digits at least, and a leading zero only as the padding of a single digit.
  if (digits.size() < 2 || digits.size() > kMostDigits || (digits.size() > 2 && digits.front() == '0')) {
    return std::nullopt;
  }
  int number = 0;
  for (const char digit : digits) {
    if (digit < '0' || digit > '9') return std::nullopt;
    number = number * 10 + (digit - '0');
  }
  return number;
}

std::vector<std::string> _rooms_touching_door(const RoomPlanDoorRow& opening, const std::vector<RoomPlanRoom>& rooms,
                                              const RoomPlanDraft& draft, double tolerance) {
  std::vector<DetectedRoom> candidates;
  candidates.reserve(rooms.size());
  for (const RoomPlanRoom& room : rooms) {
    candidates.push_back({room});
    candidates.back().near_box = reach_box(room, tolerance);
  }
  RowOrder order;
  for (DetectedRoom& candidate : candidates) order.push_back(&candidate);
  std::vector<std::string> codes;
  std::vector<int> near;
  const BesideDoor beside = rooms_beside_door(_door_facts(opening), order, outline_index(order), draft, tolerance, near);
  for (std::size_t k = 0; k < beside.count; ++k) codes.push_back(trim(rooms[beside.rooms[k]].room_code));
  return codes;
}

RoomPlanDraft& detect_rooms_in_draft(RoomPlanDraft& draft) {
  const double tolerance = _tolerance_m(draft);
  const WallNetwork network = _build_wall_network(draft);
  if (network.pieces.empty()) {
    finish_without_rooms(draft, kNoWallGeometry);
    return draft;
  }
  const std::vector<WallFace>& faces = network.faces;
  if (faces.empty()) {
    finish_without_rooms(draft, kNoClosedRoom);
    return draft;
  }
  // Read in place: the draft's rooms are replaced only in the last pass, after matching.
  const std::vector<RoomPlanRoom>& previous = draft.rooms.empty() ? draft.room_memory : draft.rooms;
  std::vector<bool> taken(previous.size(), false);

  std::vector<DetectedRoom> rooms;
  std::vector<const WallFace*> room_faces;
  rooms.reserve(faces.size());
  for (const WallFace& face : faces) {
    if (face.signed_area <= tolerance) continue;
    Polygon outline =
        _inset_polygon_from_wall_edges(face.points, face.edge_thicknesses_mm, face.edge_justifies, tolerance);
    if (std::abs(_polygon_signed_area(outline)) <= tolerance) continue;
    DetectedRoom found;
    found.room.polygon_points = std::move(outline);
    found.face = &face.points;
    found.face_box = face.box;
    found.face_reach = _inclusive_reach(face.points, tolerance);
    rooms.push_back(std::move(found));
    room_faces.push_back(&face);
  }
  assign_holes(rooms, room_faces, faces, tolerance, _snap_step_m(draft));

  PreviousRooms previous_rooms(previous, tolerance);
  // The numbers whose codes were taken over, which new codes skip. A new code's number
  // never passes twice the room count, so a code of a larger number is never met.
  std::vector<char> inherited_numbers(2 * rooms.size() + 2, 0);
  // New codes are new numbers spelt alike: only a taken-over code that spells no number,
  // or one already taken over, can make two rooms share a code.
  bool codes_distinct = true;
  int counter = 1;
  std::vector<int> candidates;
  for (DetectedRoom& found : rooms) {
    measure_room(found, tolerance);
    found.provisional_number = counter++;
    std::optional<std::size_t> best;
    double best_score = 0.0;
    previous_rooms.candidates_for(found, candidates);
    for (const int candidate : candidates) {
      const std::size_t i = static_cast<std::size_t>(candidate);
      if (taken[i]) continue;
      const double score = identity_score(previous[i], previous_rooms.outline(i), found, tolerance);
      if (!best || score > best_score) {
        best = i;
        best_score = score;
      }
    }
    if (best && best_score > kRoomMatchThreshold) {
      taken[*best] = true;
      const RoomPlanRoom& match = previous[*best];
      if (!trim_view(match.room_code).empty()) {
        found.room.room_code = match.room_code;
        found.inherited_code = true;
        const std::optional<int> number = _room_code_number(found.room.room_code);
        const std::size_t at = number ? static_cast<std::size_t>(*number) : inherited_numbers.size();
        if (at < inherited_numbers.size() && !inherited_numbers[at]) {
          inherited_numbers[at] = 1;
        } else {
          codes_distinct = false;
        }
      }
      if (!trim_view(match.room_name).empty()) {
        found.room.room_name = match.room_name;
        found.inherited_name = true;
      }
      found.room.finish_template_code = match.finish_template_code;
      found.room.layer_stack_code = match.layer_stack_code;
    }
  }
  // A new code is held when it was taken over or another new code has its number: the
  // numbers spell their codes one to one, so those are marked by number, not kept as text.
  std::vector<char> numbered(rooms.size() + 2, 0);
  const auto held = [&](int number) {
    const std::size_t at = static_cast<std::size_t>(number);
    return (at < numbered.size() && numbered[at]) || (at < inherited_numbers.size() && inherited_numbers[at]);
  };
  for (DetectedRoom& found : rooms) {
    if (!found.inherited_code) {
      int number = found.provisional_number;
      while (held(number)) ++number;
      found.room.room_code = _room_code(number);
      const std::size_t at = static_cast<std::size_t>(number);
      if (at >= numbered.size()) numbered.resize(at + 1, 0);
      numbered[at] = 1;
    }
    if (!found.inherited_name) found.room.room_name = found.room.room_code;
  }
  const RowOrder ordered = sort_rooms(rooms, tolerance);
  const PlanGridIndex outlines = outline_index(ordered);
  deduct_voids(ordered, outlines, draft.voids, tolerance);

  std::vector<std::string> texts = validate_room_plan_draft(draft, network);
  for (const bool partition : {false, true}) {
    const auto ends = _list_row_ends(network, draft, partition);
    for (const Json& detail : _build_segment_overlap_details(ends, partition ? "partition" : "outer", tolerance)) {
      texts.push_back(detail["message"].get<std::string>());
    }
  }
  for (std::size_t i = 0; i < draft.voids.size(); ++i) {
    const PlanPoint centre{draft.voids[i].center_x, draft.voids[i].center_y};
    const std::vector<int> near = outlines.items_near(centre);
    if (std::none_of(near.begin(), near.end(),
                     [&](int room) { return room_holds(*ordered[static_cast<std::size_t>(room)], centre, tolerance); })) {
      texts.push_back("Void #" + std::to_string(i + 1) + " berada di luar room valid.");
    }
  }
  for (const auto& [first, second] : _overlapping_void_pairs(draft, tolerance)) {
    texts.push_back("Void #" + std::to_string(first + 1) + " overlap dengan Void #" + std::to_string(second + 1) + ".");
  }
  const DoorWallLookup walls(draft, tolerance, network.row_ends);
  std::unordered_map<std::string, double> door_widths;
  std::vector<int> near_door;
  // Each door record read once, for the links and then for the overlaps.
  const std::vector<int> door_positions = _door_record_positions(draft);
  std::vector<DoorFacts> doors;
  doors.reserve(door_positions.size());
  for (const int position : door_positions) {
    Json& door = draft.openings[position];
    const DoorFacts& facts = doors.emplace_back(_door_facts(door));
    if (!walls.on_any_wall(facts)) {
      texts.push_back("Door #" + std::to_string(position + 1) + " tidak lagi menempel pada segment aktif.");
      door["connected_room_codes"] = Json::array();
      continue;
    }
    const BesideDoor beside = rooms_beside_door(facts, ordered, outlines, draft, tolerance, near_door);
    // The list is written over the one the door held, where it holds one, rather than
    // made anew: a plan detected again reuses the texts it holds.
    Json& linked = door["connected_room_codes"];
    if (!linked.is_array()) linked = Json::array();
    Json::array_t& listed = linked.get_ref<Json::array_t&>();
    const double width = std::max(0.0, facts.width_m);
    // The codes beside a door differ from each other.
    for (std::size_t k = 0; k < beside.count; ++k) {
      DetectedRoom& room = *ordered[beside.rooms[k]];
      const std::string_view code = trim_view(room.room.room_code);
      if (codes_distinct) {
        room.door_widths_m += width;
      } else {
        door_widths[std::string(code)] += width;
      }
      if (k < listed.size() && listed[k].is_string()) {
        listed[k].get_ref<std::string&>().assign(code);
      } else if (k < listed.size()) {
        listed[k] = std::string(code);
      } else {
        listed.emplace_back(std::string(code));
      }
    }
    if (listed.size() > beside.count) {
      listed.erase(listed.begin() + static_cast<std::ptrdiff_t>(beside.count), listed.end());
    }
    if (beside.count >= 2) {
      RoomPlanRoom& left = ordered[beside.rooms[0]]->room;
      RoomPlanRoom& right = ordered[beside.rooms[1]]->room;
      add_code(left, trim_view(right.room_code));
      add_code(right, trim_view(left.room_code));
    } else if (beside.count == 0) {
      texts.push_back("Door #" + std::to_string(position + 1) + " belum terhubung ke room mana pun.");
    }
  }
  for (const auto& [first, second] : _overlapping_door_pairs(draft, doors, tolerance)) {
    texts.push_back("Door #" + std::to_string(first + 1) + " overlap dengan Door #" + std::to_string(second + 1) +
                    " pada segment yang sama.");
  }
  // One last pass over the rooms, in row order: net area, skirting, linked codes, the
  // sliver check, then each room into the draft and its copy into the room memory.
  // The rooms are moved over the rows of before where they stand, in the one pass; the
  // memory's rows are written over in place, each list into the room its row holds
  // already, rather than freed and made again.
  draft.rooms.resize(std::min(draft.rooms.size(), ordered.size()));
  draft.rooms.reserve(ordered.size());
  draft.room_memory.resize(std::min(draft.room_memory.size(), ordered.size()));
  draft.room_memory.reserve(ordered.size());
  std::size_t remembered = 0;
  for (DetectedRoom* found : ordered) {
    RoomPlanRoom& room = found->room;
    room.net_area_m2 = std::max(0.0, room.gross_area_m2 - room.void_area_m2);
    deduct_doors_from_skirting(*found, codes_distinct, door_widths);
    // The linked codes sorted, each once, blanks left out.
    std::vector<std::string>& codes = room.connected_room_codes;
    std::erase_if(codes, [](const std::string& code) { return trim_view(code).empty(); });
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    if (_is_sliver_room(room, found->box)) texts.push_back(_sliver_message(room));
    if (remembered < draft.rooms.size()) {
      draft.rooms[remembered] = std::move(room);
    } else {
      draft.rooms.push_back(std::move(room));
    }
    const RoomPlanRoom& kept = draft.rooms[remembered];
    if (remembered < draft.room_memory.size()) {
      _copy_room_row(kept, draft.room_memory[remembered]);
    } else {
      draft.room_memory.push_back(_clone_room_row(kept));
    }
    ++remembered;
  }
  draft.validation_issues = draft.rooms.empty() ? std::vector<std::string>{kNoClosedRoom} : std::move(texts);
  return draft;
}

}  // namespace kalvoro::roomplan
