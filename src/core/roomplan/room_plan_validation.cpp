/*
 * Checks a room plan draft and reports its problems as texts or as JSON issues, leaving the draft
 * unchanged. The detailed check goes in stages: wall count, zero lengths, then the wall network,
 * whose pieces, graph and faces answer the questions of geometry, loose ends and closed rooms. Too
 * few walls or a network without pieces ends it early with the issues found so far. Overlaps,
 * voids, doors and rooms follow, and the pair tests first narrow their candidates with a grid
 * index or by host wall. Pairs are sorted before use, so the same draft gives the same order of
 * issues.
 */
#include "core/roomplan/room_plan_validation.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "core/common/convert.h"
#include "core/common/text.h"
#include "core/roomplan/room_plan_grid_index.h"
#include "core/roomplan/room_plan_network.h"
#include "core/roomplan/room_plan_primitives.h"

namespace kalvoro::roomplan {
namespace {

// The text check and the detailed check share these four messages, so both word the same problem
// alike.
constexpr char kTooFewWalls[] = "SW minimal membutuhkan 3 segment dinding.";
constexpr char kNoWallGeometry[] = "Belum ada geometri dinding valid untuk dideteksi.";
constexpr char kDanglingEnd[] = "Masih ada ujung dinding SW yang menggantung dan belum tersambung.";
constexpr char kNoClosedRoom[] = "Belum ada room tertutup yang valid dari jaringan dinding SW saat ini.";

// Builds the four keys common to the issues; callers add the index, room code or anchor point that
// suits the target kind.
Json issue(const char* severity, const char* category, const std::string& message, const char* target_kind) {
  return Json{{"severity", severity}, {"category", category}, {"message", message}, {"target_kind", target_kind}};
}

Json anchor(const PlanPoint& point) { return Json::array({point.x, point.y}); }

// A missing key gives empty text, which _is_partition_type counts as outer.
std::string entry_host_type(const Json& entry) {
  const Json* value = find_key(entry, "host_segment_type");
  return value ? to_text(*value) : std::string();
}

// A node with one neighbour is a loose end, and a node with none counts too. The search stops at
// the first in node order, so one point is reported however many ends hang. Pass null for first
// when the answer alone is wanted.
bool any_dangling_node(const WallGraph& graph, PlanPoint* first) {
  for (std::size_t node = 0; node < graph.node_count(); ++node) {
    if (graph.neighbours(node).size() <= 1) {
      if (first) *first = graph.node_points[node];
      return true;
    }
  }
  return false;
}

// Faces with a negative or tiny signed area do not count. The tolerance in metres is used as a
// number of square metres here: at 10 mm a face must exceed 0.01 m2.
bool any_closed_face(const std::vector<WallFace>& faces, double tolerance) {
  return std::any_of(faces.begin(), faces.end(), [&](const WallFace& face) { return face.signed_area > tolerance; });
}

// Whether any stored room's outline holds a point, its edges within the tolerance
// included; each point asks only the rooms near it.
class RoomOutlineLookup {
 public:
  // Holds a reference to the rooms, so the list must outlive the lookup and stay unchanged while
  // it is in use.
  RoomOutlineLookup(const std::vector<RoomPlanRoom>& rooms, double tolerance)
      : rooms_(rooms), tolerance_(tolerance), index_(_polygon_grid_index(outlines(rooms), tolerance)) {}
  bool any_holds(const PlanPoint& point) const {
    // The index only proposes rooms; the polygon test below decides.
    const std::vector<int> near = index_.items_near(point);
    return std::any_of(near.begin(), near.end(), [&](int i) {
      return _point_in_polygon_inclusive(point, rooms_[static_cast<std::size_t>(i)].polygon_points, tolerance_);
    });
  }

 private:
  // Passes pointers to the outlines to avoid copying them; they point into the rooms' own vector.
  static std::vector<const Polygon*> outlines(const std::vector<RoomPlanRoom>& rooms) {
    std::vector<const Polygon*> polygons;
    for (const RoomPlanRoom& room : rooms) polygons.push_back(&room.polygon_points);
    return polygons;
  }
  const std::vector<RoomPlanRoom>& rooms_;
  double tolerance_;
  PlanGridIndex index_;
};

// A non-empty array is needed: a missing key, null or another kind of value counts as unconnected.
// The codes themselves are not compared with the rooms.
bool has_connections(const Json& door) {
  const Json* codes = find_key(door, "connected_room_codes");
  return codes && codes->is_array() && !codes->empty();
}

}  // namespace

PlanPoint _door_center(const RoomPlanDoorRow& door) {
  return {_map_real(door, "center_x"), _map_real(door, "center_y")};
}

// Reads a JSON door record once into plain values, so the wall and pair tests need no further key
// lookups. The fallback of -1 for the host index stands for no host.
DoorFacts _door_facts(const RoomPlanDoorRow& door) {
  return {_door_center(door),
          _map_real(door, "angle_deg"),
          entry_host_type(door),
          _map_int(door, "host_segment_index", -1),
          _map_real(door, "width_m"),
          _map_real(door, "position_t")};
}

// However fine the plan's tolerance is, the door test never gets stricter than
// kDoorOnWallToleranceM.
DoorWallLookup::DoorWallLookup(const RoomPlanDraft& draft, double tolerance)
    : draft_(draft), tolerance_(std::max(tolerance, kDoorOnWallToleranceM)) {}

// The ends are viewed, not copied, so the caller's array must outlive the lookup. An empty span
// makes index_walls read the ends from the draft instead.
DoorWallLookup::DoorWallLookup(const RoomPlanDraft& draft, double tolerance,
                               std::span<const std::pair<PlanPoint, PlanPoint>> ends)
    : draft_(draft), tolerance_(std::max(tolerance, kDoorOnWallToleranceM)), ends_(ends) {}

// Runs at the first door that is not found on its own host, and later calls reuse the index. It is
// const yet fills cached members, so one lookup is for one thread at a time.
void DoorWallLookup::index_walls() const {
  if (ends_.empty()) {
    read_ends_.reserve(draft_.outer_segments.size() + draft_.partition_segments.size());
    for (const std::vector<RoomPlanSegment>* rows : {&draft_.outer_segments, &draft_.partition_segments}) {
      for (const RoomPlanSegment& row : *rows) read_ends_.push_back(_segment_endpoints(row));
    }
    // ends_ now views the points that read_ends_ owns, so read_ends_ must not grow after this.
    ends_ = read_ends_;
  }
  std::vector<double> margins;
  margins.reserve(ends_.size());
  for (const auto& [start, end] : ends_) {
    // The distance test accepts an ellipse about the wall; this is its half width.
    const double length = _segment_length(start, end);
    // With the wall's ends as foci and a distance sum of length + tolerance, the half width
    // squared is ((length + tolerance) / 2) squared minus (length / 2) squared, which is the sum
    // under the root. For a 4 m wall and 0.05 m, the root of 0.100625 is about 0.317, and one more
    // tolerance of slack makes 0.367 m. Narrower margins could make the index miss a wall that the
    // distance test would accept.
    margins.push_back(std::sqrt(tolerance_ * length / 2.0 + tolerance_ * tolerance_ / 4.0) + tolerance_);
  }
  // Each wall is flagged 1, so short ones are kept in the index too.
  index_ = _segment_grid_index(ends_, margins, std::vector<char>(ends_.size(), 1));
}

bool DoorWallLookup::on_any_wall(const RoomPlanDoorRow& door) const { return on_any_wall(_door_facts(door)); }

bool DoorWallLookup::on_any_wall(const DoorFacts& door) const {
  const PlanPoint centre = door.centre;
  // The host is one of the walls: on it, the door is on a wall whatever the others say.
  const std::vector<RoomPlanSegment>& hosts = _segment_rows_for_type(draft_, door.host_type);
  const int host = door.host_index;
  // A host index of -1 or past the end of the list skips this shortcut. The door is then tried
  // against the walls near it, so one that names a vanished host but still lies on another wall
  // passes.
  if (host >= 0 && host < static_cast<int>(hosts.size())) {
    const auto [start, end] = _segment_endpoints(hosts[static_cast<std::size_t>(host)]);
    if (_point_on_segment(centre, start, end, tolerance_)) return true;
  }
  // Built as late as this, so a draft whose doors all lie on their hosts never pays for the index.
  if (!index_) index_walls();
  for (const int row : index_->items_near(centre)) {
    const auto& [start, end] = ends_[static_cast<std::size_t>(row)];
    if (_point_on_segment(centre, start, end, tolerance_)) return true;
  }
  return false;
}

// Openings may hold entries that are not doors. Element k of the result is the place in openings
// of the k-th door, which ties door numbers back to records.
std::vector<int> _door_record_positions(const RoomPlanDraft& draft) {
  std::vector<int> positions;
  for (std::size_t i = 0; i < draft.openings.size(); ++i) {
    if (_is_door_entry(draft.openings[i])) positions.push_back(static_cast<int>(i));
  }
  return positions;
}

// Gathers the facts in record order; the pairs number the doors by their place in that list.
std::vector<std::pair<int, int>> _overlapping_door_pairs(const RoomPlanDraft& draft, double tolerance) {
  std::vector<DoorFacts> doors;
  for (const int position : _door_record_positions(draft)) doors.push_back(_door_facts(draft.openings[position]));
  return _overlapping_door_pairs(draft, doors, tolerance);
}

std::vector<std::pair<int, int>> _overlapping_door_pairs(const RoomPlanDraft& draft, const std::vector<DoorFacts>& doors,
                                                         double tolerance) {
  // Only doors on one host can overlap: numbers among the door records by host, sorted by
  // host (stable, so each host's numbers stay ascending) rather than gathered in a map of
  // lists. A host is the wall list its type names, as every other door check reads it
  // ("Partition" and "partition" are one list, and any other name the outer walls), and
  // the place in it. The pairs are sorted at the end, so the hosts may come in any order.
  struct OnHost {
    bool partition;
    int host_index;
    int number;
  };
  std::vector<OnHost> on_hosts;
  on_hosts.reserve(doors.size());
  for (std::size_t i = 0; i < doors.size(); ++i) {
    on_hosts.push_back({_is_partition_type(doors[i].host_type), doors[i].host_index, static_cast<int>(i)});
  }
  // Doors whose place lies in their list (or is none, -1) are counted into their hosts'
  // places in door order, which keeps the numbers ascending without a sort; any other
  // place is sorted.
  const int outer_count = static_cast<int>(draft.outer_segments.size());
  const int partition_count = static_cast<int>(draft.partition_segments.size());
  // Place 0 takes outer doors without a host, 1 to outer_count the outer walls, outer_count + 1
  // partition doors without a host, and the partitions come after. With 4 outer walls, outer index
  // 2 gives place 3, partition index -1 gives 5 and partition index 0 gives 6.
  const auto place_of = [&](const OnHost& door) {
    return door.partition ? outer_count + 1 + door.host_index + 1 : door.host_index + 1;
  };
  // Counting needs each place to lie inside the table, so a single host index outside its list
  // sends the whole set to the sort.
  const bool plain = std::all_of(on_hosts.begin(), on_hosts.end(), [&](const OnHost& door) {
    return door.host_index >= -1 && door.host_index < (door.partition ? partition_count : outer_count);
  });
  if (plain) {
    // The two extra places are the ones for doors without a host, one per wall list.
    const std::size_t places = static_cast<std::size_t>(outer_count + partition_count + 2);
    const std::vector<int> starts = _counted_offsets<int>(places, on_hosts, place_of);
    // One write position per place, beginning at its first slot; the last offset only closes the
    // table and opens no place.
    std::vector<int> filled(starts.begin(), starts.end() - 1);
    std::vector<OnHost> placed(on_hosts.size());
    for (const OnHost& door : on_hosts) {
      // Moving the write position on after each door puts the doors of one place side by side in
      // ascending number.
      placed[static_cast<std::size_t>(filled[static_cast<std::size_t>(place_of(door))]++)] = door;
    }
    on_hosts = std::move(placed);
  } else {
    std::stable_sort(on_hosts.begin(), on_hosts.end(), [](const OnHost& a, const OnHost& b) {
      return std::tie(a.partition, a.host_index) < std::tie(b.partition, b.host_index);
    });
  }
  std::vector<std::pair<int, int>> pairs;
  // Both branches leave the doors of one host next to each other, so each run of equal hosts is
  // one group and doors of different groups are never compared.
  for (auto group = on_hosts.begin(); group != on_hosts.end();) {
    const auto group_end = std::find_if(group, on_hosts.end(), [&](const OnHost& door) {
      return door.host_index != group->host_index || door.partition != group->partition;
    });
    const int host_index = group->host_index;
    const std::vector<RoomPlanSegment>& hosts = group->partition ? draft.partition_segments : draft.outer_segments;
    // position_t is a fraction of the wall, so widths are divided by the host's length to compare
    // with it. The floor prevents a division by zero, and without a valid host 1.0 leaves the
    // widths as they are.
    const double host_length = host_index >= 0 && host_index < static_cast<int>(hosts.size())
                                   ? std::max(kZeroLength, hosts[host_index].length_m)
                                   : 1.0;
    for (auto a = group; a != group_end; ++a) {
      const DoorFacts& first = doors[static_cast<std::size_t>(a->number)];
      for (auto b = a + 1; b != group_end; ++b) {
        const DoorFacts& second = doors[static_cast<std::size_t>(b->number)];
        const double gap = std::abs(first.position_t - second.position_t);
        const double reach = (first.width_m + second.width_m) / 2.0 / host_length;
        // Two 0.9 m doors on a 5 m wall reach 0.9 / 5 = 0.18: at 0.40 and 0.55 the gap of 0.15 is
        // an overlap, at 0.40 and 0.60 the gap of 0.20 is not. The tolerance term catches doors of
        // no width that sit on the same spot.
        if (gap < std::max(reach, tolerance / host_length)) pairs.emplace_back(a->number, b->number);
      }
    }
    group = group_end;
  }
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

std::vector<std::pair<int, int>> _overlapping_void_pairs(const RoomPlanDraft& draft, double tolerance) {
  const double threshold = _void_overlap_threshold_m2(tolerance);
  std::vector<BoundingBox> boxes;
  for (const RoomPlanVoid& item : draft.voids) {
    // Width runs along x and length along y: a void centred at (2,3), 1 m wide and 2 m long, spans
    // 1.5 to 2.5 by 2 to 4.
    boxes.push_back({item.center_x - item.width_m / 2.0, item.center_y - item.length_m / 2.0,
                     item.center_x + item.width_m / 2.0, item.center_y + item.length_m / 2.0});
  }
  // Rectangles that share more than the threshold share a cell.
  const PlanGridIndex index = _box_grid_index(boxes, std::vector<char>(boxes.size(), 1));
  std::vector<std::pair<int, int>> pairs;
  index.for_each_pair([&](int i, int j) {
    const RoomPlanVoid& a = draft.voids[static_cast<std::size_t>(i)];
    const RoomPlanVoid& b = draft.voids[static_cast<std::size_t>(j)];
    // The grid works on boxes and cells, so a proposed pair may share little or nothing; the exact
    // common area decides.
    if (_rect_overlap_area({a.center_x, a.center_y}, a.width_m, a.length_m, {b.center_x, b.center_y}, b.width_m,
                           b.length_m) > threshold) {
      pairs.emplace_back(i, j);
    }
  });
  // Sorting makes the report order independent of the way the grid walks its cells.
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

// A blank code becomes a dash, so messages built from the label still have a visible subject.
std::string _room_code_label(const RoomPlanRoom& room) {
  std::string code = trim(room.room_code);
  return code.empty() ? "-" : code;
}

bool _is_sliver_room(const RoomPlanRoom& room) { return _is_sliver_room(room, _polygon_bbox(room.polygon_points)); }

// One failing measure is enough. The widths are those of the axis-parallel box, so a thin room
// lying diagonally can be caught by its area alone.
bool _is_sliver_room(const RoomPlanRoom& room, const BoundingBox& box) {
  return room.net_area_m2 < kSliverAreaM2 || box.max_x - box.min_x < kSliverWidthM ||
         box.max_y - box.min_y < kSliverWidthM;
}

std::string _sliver_message(const RoomPlanRoom& room) {
  return _room_code_label(room) + " terdeteksi terlalu kecil / sliver dan perlu cek ulang boundary.";
}

// Expresses both ends of b as fractions along a and measures the stretch they share. With a from
// (0,0) to (4,0) and b from (3,0) to (6,0), the fractions are 0.75 and 1.5, the common part is 1 -
// 0.75 = 0.25, and the result is 1 m.
double _segment_overlap_length_same_line(const PlanPoint& a1, const PlanPoint& a2, const PlanPoint& b1,
                                         const PlanPoint& b2, double tolerance) {
  const PlanPoint r{a2.x - a1.x, a2.y - a1.y};
  const PlanPoint s{b2.x - b1.x, b2.y - b1.y};
  const PlanPoint q{b1.x - a1.x, b1.y - a1.y};
  // The cheap tests first: most pairs that meet are not on one line.
  if (std::abs(_cross(r.x, r.y, s.x, s.y)) > tolerance || std::abs(_cross(q.x, q.y, r.x, r.y)) > tolerance) return 0.0;
  const double length_a = std::hypot(r.x, r.y);
  if (length_a <= tolerance) return 0.0;
  const double squared = std::max(r.x * r.x + r.y * r.y, kZeroSquaredLength);
  const double f1 = ((b1.x - a1.x) * r.x + (b1.y - a1.y) * r.y) / squared;
  const double f2 = ((b2.x - a1.x) * r.x + (b2.y - a1.y) * r.y) / squared;
  // Taking the smaller and larger fraction makes the direction of b irrelevant. The result is
  // negative when the walls lie apart on the line, and the next test turns that into 0.
  const double common = std::min(1.0, std::max(f1, f2)) - std::max(0.0, std::min(f1, f2));
  // The tolerance is turned into a fraction of a; the 1.0 keeps that fraction from growing beyond
  // the tolerance on walls shorter than a metre.
  if (common <= tolerance / std::max(length_a, 1.0)) return 0.0;
  return common * length_a;
}

std::vector<RoomPlanIssueDetail> _build_segment_overlap_details(const std::vector<RoomPlanSegment>& rows,
                                                                std::string_view segment_type, double tolerance) {
  std::vector<std::pair<PlanPoint, PlanPoint>> ends;
  ends.reserve(rows.size());
  for (const RoomPlanSegment& row : rows) ends.push_back(_segment_endpoints(row));
  return _build_segment_overlap_details(ends, segment_type, tolerance);
}

// Compares walls within the one list it is given. The text names both walls counting from 1, while
// segment_index and the anchor refer to the second of the pair, counting from 0.
std::vector<RoomPlanIssueDetail> _build_segment_overlap_details(std::span<const std::pair<PlanPoint, PlanPoint>> ends,
                                                                std::string_view segment_type, double tolerance) {
  const bool partition = _is_partition_type(segment_type);
  const std::string label = partition ? "Partition" : "SW";
  // At least two tolerances, so ends that merely run past each other by the usual slack are not
  // reported.
  const double minimum = std::max(kSegmentOverlapMinimumM, 2.0 * tolerance);
  std::vector<double> margins;
  std::vector<char> long_enough;
  margins.reserve(ends.size());
  long_enough.reserve(ends.size());
  for (const auto& [start, end] : ends) {
    const double length = _segment_length(start, end);
    // Two walls overlapping by more than the minimum are both longer than it, and the
    // second runs within 2 x tolerance / length of the first's line where they overlap.
    long_enough.push_back(!(length <= minimum));
    // The two cross product tests each allow a sideways offset of tolerance / length, hence the
    // factor 2. At a tolerance of 0.01 a 4 m wall gets 0.005 + 0.01 = 0.015 m, provided the
    // minimum is below 4 m. Flagged-out walls still get a margin, so the arrays stay aligned.
    margins.push_back(2.0 * tolerance / std::max(length, minimum) + tolerance);
  }
  std::vector<std::pair<int, int>> pairs;
  _segment_grid_index(ends, margins, long_enough).for_each_pair([&](int i, int j) {
    const auto& [a1, a2] = ends[static_cast<std::size_t>(i)];
    const auto& [b1, b2] = ends[static_cast<std::size_t>(j)];
    if (_segment_overlap_length_same_line(a1, a2, b1, b2, tolerance) > minimum) pairs.emplace_back(i, j);
  });
  std::sort(pairs.begin(), pairs.end());
  std::vector<RoomPlanIssueDetail> details;
  details.reserve(pairs.size());
  for (const auto& [i, j] : pairs) {
    Json detail = issue("warning", "Geometry",
                        label + " edge #" + std::to_string(i + 1) + " overlap kolinear dengan edge #" +
                            std::to_string(j + 1) + ".",
                        "segment");
    detail["segment_type"] = partition ? "partition" : "outer";
    detail["segment_index"] = j;
    detail["anchor_point"] = anchor(ends[static_cast<std::size_t>(j)].first);
    details.push_back(std::move(detail));
  }
  return details;
}

// Counts the walls first, so the network is not built for a plan that is refused anyway. The other
// overload counts again because callers may bring their own network.
std::vector<std::string> validate_room_plan_draft(const RoomPlanDraft& draft) {
  if (draft.outer_segments.size() + draft.partition_segments.size() < 3) return {kTooFewWalls};
  return validate_room_plan_draft(draft, _build_wall_network(draft));
}

std::vector<std::string> validate_room_plan_draft(const RoomPlanDraft& draft, const WallNetwork& network) {
  const double tolerance = _tolerance_m(draft);
  if (draft.outer_segments.size() + draft.partition_segments.size() < 3) return {kTooFewWalls};
  std::vector<std::string> texts;
  // Numbered over the outer walls, then the partitions.
  // The network holds each wall's ends in that order.
  std::size_t number = 0;
  for (const auto& [start, end] : network.row_ends) {
    // Counted for each wall, good or not, so the number shown is the wall's place in the combined
    // order.
    ++number;
    if (_segment_length(start, end) <= tolerance) {
      texts.push_back("SW segment #" + std::to_string(number) + " memiliki panjang nol.");
    }
  }
  // Without pieces there can be no closed face, so going on would only add further messages for
  // the same cause.
  if (network.pieces.empty()) {
    texts.push_back(kNoWallGeometry);
    return texts;
  }
  if (any_dangling_node(network.graph, nullptr)) texts.push_back(kDanglingEnd);
  if (!any_closed_face(network.faces, tolerance)) texts.push_back(kNoClosedRoom);
  return texts;
}

// Looks at the rooms stored in the draft, so after _reset_detected_state it finds nothing to
// report. A template code is tested for being blank, not for belonging to a known template.
std::vector<std::string> validate_room_assignment_issues(const RoomPlanDraft& draft) {
  std::vector<std::string> texts;
  for (const RoomPlanRoom& room : draft.rooms) {
    const std::string code = _room_code_label(room);
    if (trim_view(room.room_name).empty()) texts.push_back(code + " belum memiliki room name.");
    if (trim_view(room.finish_template_code).empty()) texts.push_back(code + " belum memiliki finish template.");
  }
  return texts;
}

// Issues come in a fixed order: zero-length walls, network, wall overlaps, voids outside rooms,
// doors off the walls, unconnected doors, overlapping voids, overlapping doors, rooms. It follows
// the kind of check and not the severity, so errors and warnings are mixed.
std::vector<RoomPlanIssueDetail> build_room_plan_issue_details(const RoomPlanDraft& draft) {
  const double tolerance = _tolerance_m(draft);
  std::vector<RoomPlanIssueDetail> details;
  if (draft.outer_segments.size() + draft.partition_segments.size() < 3) {
    details.push_back(issue("error", "Geometry", kTooFewWalls, "plan"));
    return details;
  }
  // Each list is numbered from 1 on its own here, whereas validate_room_plan_draft counts on
  // through both: with 4 outer walls, the first partition is #1 here and #5 there.
  for (const bool partition : {false, true}) {
    const std::vector<RoomPlanSegment>& rows = partition ? draft.partition_segments : draft.outer_segments;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const auto [start, end] = _segment_endpoints(rows[i]);
      if (_segment_length(start, end) > tolerance) continue;
      Json detail = issue("error", "Geometry",
                          std::string(partition ? "Partition" : "SW") + " segment #" + std::to_string(i + 1) +
                              " memiliki panjang nol.",
                          "segment");
      detail["segment_type"] = partition ? "partition" : "outer";
      detail["segment_index"] = static_cast<int>(i);
      detail["anchor_point"] = anchor(start);
      details.push_back(std::move(detail));
    }
  }
  // Built after the zero-length pass, so those walls are already reported if the network turns out
  // to have no pieces.
  const WallNetwork network = _build_wall_network(draft);
  if (network.pieces.empty()) {
    details.push_back(issue("error", "Geometry", kNoWallGeometry, "plan"));
    return details;
  }
  PlanPoint loose_end;
  if (any_dangling_node(network.graph, &loose_end)) {
    Json detail = issue("error", "Geometry", kDanglingEnd, "plan");
    detail["anchor_point"] = anchor(loose_end);
    details.push_back(std::move(detail));
  }
  if (!any_closed_face(network.faces, tolerance)) details.push_back(issue("error", "Geometry", kNoClosedRoom, "plan"));
  // The outer walls and the partitions are each compared among themselves, so a partition lying
  // along an outer wall gives no overlap issue here.
  for (const bool partition : {false, true}) {
    auto overlaps =
        _build_segment_overlap_details(_list_row_ends(network, draft, partition), partition ? "partition" : "outer", tolerance);
    std::move(overlaps.begin(), overlaps.end(), std::back_inserter(details));
  }
  // Uses the rooms stored in the draft, not the faces of the new network; while no rooms are
  // stored, each void is reported as outside.
  const RoomOutlineLookup outlines(draft.rooms, tolerance);
  for (std::size_t i = 0; i < draft.voids.size(); ++i) {
    const PlanPoint centre{draft.voids[i].center_x, draft.voids[i].center_y};
    if (outlines.any_holds(centre)) continue;
    Json detail = issue("error", "Geometry", "Void #" + std::to_string(i + 1) + " berada di luar room valid.", "void");
    detail["void_index"] = static_cast<int>(i);
    detail["anchor_point"] = anchor(centre);
    details.push_back(std::move(detail));
  }
  // Kept in two lists so that the errors for doors off the walls come before the warnings for
  // unconnected ones, each in door order.
  std::vector<Json> loose_doors;
  std::vector<Json> unconnected_doors;
  // Reuses the ends the network already holds, so the network must live as long as this lookup.
  const DoorWallLookup walls(draft, tolerance, network.row_ends);
  // Each door record is read once, for the wall test, the anchors and the overlaps.
  const std::vector<int> door_positions = _door_record_positions(draft);
  std::vector<DoorFacts> doors;
  doors.reserve(door_positions.size());
  for (int position : door_positions) doors.push_back(_door_facts(draft.openings[position]));
  for (std::size_t i = 0; i < door_positions.size(); ++i) {
    const int position = door_positions[i];
    const Json& door = draft.openings[position];
    const bool on_wall = walls.on_any_wall(doors[i]);
    // Both conditions must hold. A door off the walls is an error even when it still lists
    // connected rooms.
    if (on_wall && has_connections(door)) continue;
    Json detail = on_wall ? issue("warning", "Geometry",
                                  "Door #" + std::to_string(position + 1) + " belum terhubung ke room mana pun.", "door")
                          : issue("error", "Geometry",
                                  "Door #" + std::to_string(position + 1) + " tidak lagi menempel pada segment aktif.",
                                  "door");
    detail["door_index"] = position;
    detail["anchor_point"] = anchor(doors[i].centre);
    (on_wall ? unconnected_doors : loose_doors).push_back(std::move(detail));
  }
  details.insert(details.end(), loose_doors.begin(), loose_doors.end());
  details.insert(details.end(), unconnected_doors.begin(), unconnected_doors.end());
  // The text names both voids, while the index and the anchor point to the second one.
  for (const auto& [first, second] : _overlapping_void_pairs(draft, tolerance)) {
    Json detail = issue("warning", "Geometry",
                        "Void #" + std::to_string(first + 1) + " overlap dengan Void #" + std::to_string(second + 1) + ".",
                        "void");
    detail["void_index"] = second;
    detail["anchor_point"] = anchor({draft.voids[second].center_x, draft.voids[second].center_y});
    details.push_back(std::move(detail));
  }
  for (const auto& [first, second] : _overlapping_door_pairs(draft, doors, tolerance)) {
    Json detail = issue("warning", "Geometry",
                        "Door #" + std::to_string(first + 1) + " overlap dengan Door #" + std::to_string(second + 1) +
                            " pada segment yang sama.",
                        "door");
    detail["door_index"] = second;
    detail["anchor_point"] = anchor(doors[second].centre);
    details.push_back(std::move(detail));
  }
  for (const RoomPlanRoom& room : draft.rooms) {
    const std::string code = _room_code_label(room);
    // Stores the label and not the raw code, so a room with a blank code is listed under "-".
    const auto room_issue = [&](const char* severity, const char* category, const std::string& message) {
      Json detail = issue(severity, category, message, "room");
      detail["room_code"] = code;
      details.push_back(std::move(detail));
    };
    // The three tests are independent, so one room can raise up to three issues.
    if (_is_sliver_room(room)) room_issue("warning", "Geometry", _sliver_message(room));
    if (trim_view(room.room_name).empty()) room_issue("info", "Assignment", code + " belum memiliki room name.");
    if (trim_view(room.finish_template_code).empty()) {
      room_issue("info", "Assignment", code + " belum memiliki finish template.");
    }
  }
  return details;
}

}  // namespace kalvoro::roomplan
