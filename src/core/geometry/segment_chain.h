#pragma once
// The plane geometry of a segment chain: directions and angles, circular arcs from a signed
// bulge, sampling and distances for drawing and hit tests, normalising a chain, editing and
// deleting a segment, and the endpoint rules that keep chain neighbours joined. Rows are the
// SegmentRow maps of segment_rows.h; every operation returns new rows, never changes its
// arguments and carries keys it does not handle. Metres, y up, degrees counter-clockwise.
#include <QPointF>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/json.h"
#include "core/geometry/polygon_ops.h"

namespace kalvoro::geometry::segment {

// Each tolerance is its own fixed test.
inline constexpr double kZeroTolerance = 1e-9;           // zero chord, sweep or translation
inline constexpr double kAxisTolerance = 1e-6;           // horizontal and vertical chords
inline constexpr double kMinimumBulge = 1e-6;            // a smaller bulge makes a line
inline constexpr double kPointMatchTolerance = 0.0001;   // two endpoints coincide, per axis
inline constexpr double kMinimumHeight = 0.1;            // the lowest segment height
inline constexpr double kMinimumEditedLength = 0.1;      // an edited segment is never shorter
inline constexpr double kDefaultHeight = 4.0;            // the masonry sketch's wall height
inline constexpr int kDefaultSampleSteps = 24;
inline constexpr int kMinimumSampleSteps = 8;

// ---- directions and angles ----------------------------------------------------------

// "right", "left", "up", "down", "by_angle" or "diagonal"; any other text gives "right".
std::string _normalize_direction(std::string_view direction);
// 0, 90, 180 or -90 for the four presets, 0 otherwise.
double _preset_angle_for_direction(std::string_view direction);
// The preset's unit vector, else (cos, sin) of the angle.
PointXY _segment_vector(std::string_view direction, double angle_deg);
std::string _segment_direction_from_points(double start_x, double start_y, double end_x,
                                           double end_y);
// atan2 of the chord in degrees, above -180 and up to 180; 0 for a zero chord.
double _segment_angle_deg_from_points(double start_x, double start_y, double end_x, double end_y);
// The row's angle_deg when given (unreadable as 0), else its chord angle.
double _segment_angle_deg(const Json& row);

// ---- arcs ---------------------------------------------------------------------------

struct ArcGeometry {
  double center_x = 0.0;
  double center_y = 0.0;
  double radius_m = 0.0;
  double start_angle_rad = 0.0;  // of the start point seen from the centre, -pi..pi
  double end_angle_rad = 0.0;
  double sweep_angle_rad = 0.0;  // signed: positive counter-clockwise
  double arc_mid_x = 0.0;
  double arc_mid_y = 0.0;
  double length_m = 0.0;
};

// arc_bulge_m, else arcBulgeM, else 0.
double _segment_arc_bulge_m(const Json& row);
// "arc" when the row says so (geometry_type, else geometryType) and its bulge is not tiny.
std::string _segment_geometry_type(const Json& row);
// (end - start) brought into [0, 2pi).
double _positive_angle_delta(double start_angle_rad, double end_angle_rad);
// The circular arc from start to end whose midpoint lies the bulge (sagitta) off the chord
// midpoint, to the left of the chord for a positive bulge. Nothing for a zero chord, a tiny
// bulge or a zero sweep.
std::optional<ArcGeometry> _arc_geometry_from_endpoints(double start_x, double start_y,
                                                        double end_x, double end_y, double bulge_m);
// A line gives its start and end; an arc max(8, steps) + 1 points along the circle.
std::vector<PointXY> _segment_sample_world_points(const Json& row, int steps = kDefaultSampleSteps);

// ---- distances ----------------------------------------------------------------------

// Distance from the point to the closed segment from start to end.
double _distance(const PointXY& point, const PointXY& start, const PointXY& end);
double _distance(const QPointF& point, const QPointF& start, const QPointF& end);
// The smallest distance to the consecutive pairs of the path; infinite below two points.
double _polyline_distance(const PointXY& point, const std::vector<PointXY>& path);

// ---- chain operations ---------------------------------------------------------------

// Every row with its coordinates, length, chord direction and angle, height and geometry
// type; rows given by direction and length continue from the last row kept; zero-length
// rows are dropped.
Json _normalize_segments(const Json& rows, double default_height_m = kDefaultHeight);
// Copies with the rows from start_index on moved by (delta_x, delta_y).
Json _translate_segment_chain(const Json& rows, int start_index, double delta_x, double delta_y);

// A chain after an edit or a deletion, with how far the rest of the chain moved.
struct ChainEdit {
  Json rows = Json::array();
  double delta_x = 0.0;
  double delta_y = 0.0;
};

struct SegmentEditValues {
  double length_m = kMinimumEditedLength;
  double height_m = kDefaultHeight;
  std::string direction = "right";
  double angle_deg = 0.0;
  double default_height_m = kDefaultHeight;
};

// The segment keeps its start and takes the new chord; every later row moves by the change
// of its end. An arc keeps its bulge on the new chord.
ChainEdit _edit_segment_rows(const Json& rows, int segment_index, const SegmentEditValues& values);
// The segment is removed and every later row moves back by its chord.
ChainEdit _delete_segment_rows(const Json& rows, int segment_index,
                               double default_height_m = kDefaultHeight);

// ---- endpoints ----------------------------------------------------------------------

// One endpoint of a segment: "start", or any other name for the end.
struct EndpointRef {
  int segment_index = 0;
  std::string endpoint;
  bool operator==(const EndpointRef&) const = default;
};

bool _points_match(double x1, double y1, double x2, double y2,
                   double epsilon = kPointMatchTolerance);
// The endpoint's point (missing coordinates read as 0); the index must be valid.
PointXY _segment_endpoint(const Json& rows, int segment_index, std::string_view endpoint);
// The list neighbour's endpoint joined to this one (the previous row's end for a start, the
// next row's start for an end, wrapping round), when the two coincide.
std::optional<EndpointRef> _paired_endpoint(const Json& rows, int segment_index,
                                            std::string_view endpoint);
Json _set_endpoint_detached(const Json& rows, int segment_index, std::string_view endpoint,
                            bool detached);
// The endpoint, and its pair unless either is detached, moved to (x, y); normalised.
Json _move_shared_endpoint(const Json& rows, int segment_index, std::string_view endpoint,
                           double x, double y, double default_height_m = kDefaultHeight);
Json _set_node_connection_state(const Json& rows, double x, double y, bool detached);
// The endpoint moved onto the node at (x, y), and no endpoint there left detached.
Json _connect_endpoint_to_node(const Json& rows, int segment_index, std::string_view endpoint,
                               double x, double y, double default_height_m = kDefaultHeight);

// ---- main-column width --------------------------------------------------------------

// How wide a width x depth mm rectangle turned by rotation_deg is across a segment at
// segment_angle_deg, in metres.
double _projected_rect_width_m(double width_mm, double depth_mm, double rotation_deg,
                               double segment_angle_deg);

}  // namespace kalvoro::geometry::segment
