#pragma once
// What the room plan canvas derives from a draft without painting: wall bands and nodes,
// the content that decides the view, the fit of that content into a widget, the mapping
// between plan metres (y up) and widget pixels (y down), zoom about a point, the grid step,
// the hit tests with their pick radii, the anchor grid and the room label texts. The canvas
// computes these at every paint and press; keeping them here lets them be tested as tables.
#include <QPointF>
#include <QRectF>

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/roomplan/room_plan_draft.h"
#include "core/roomplan/room_plan_templates.h"

namespace kalvoro::roomplan {

inline constexpr double kMinViewScale = 0.2;
inline constexpr double kMaxViewScale = 18.0;
inline constexpr double kZoomFactor = 1.15;

using WallBand = std::array<PlanPoint, 4>;

// wall_thickness_mm / 1000, an absent or zero thickness counting as 150 mm; at least 0.05 m.
double _segment_wall_thickness_m(const RoomPlanSegment& row);
// "as", "left", "right" or "centre" ("center" read as "centre", anything else "as").
std::string _segment_wall_justify(const RoomPlanSegment& row);
// The body's corners: start and end on the left face, then end and start on the right
// face; absent for a wall of zero length.
std::optional<WallBand> _wall_polygon_world(const RoomPlanSegment& row);

// Whether the point lies in the wall's body (its edges included).
bool _point_in_wall_band(const RoomPlanSegment& row, const PlanPoint& point);

struct PlanNode {
  PlanPoint point;
  double thickness_m = 0.0;  // of the thickest wall ending there
};
// The distinct wall endpoints by exact coordinates, outer walls before partitions, start
// before end, in first-seen order.
std::vector<PlanNode> _node_points_with_thickness(const RoomPlanDraft& draft);

// The void's rectangle as (min corner, max corner); negative sizes count as 0.
std::pair<PlanPoint, PlanPoint> _void_rect_world(const RoomPlanVoid& row);
// The door line: centre plus and minus half the width (0.9 m when absent or zero, at
// least 0.2 m) along angle_deg.
std::pair<PlanPoint, PlanPoint> _door_line_world(const RoomPlanDoorRow& row);

// Band corners (or both ends of a wall without a band), room outlines, void corners and,
// except in print, the anchor. Fewer than two points give (0, 0) and (12, 8).
std::vector<PlanPoint> _geometry_points(const RoomPlanDraft& draft, const std::optional<PlanPoint>& anchor,
                                        bool pdf_mode);
// 0.5, 1, 2 or 5 m by the larger span of the points (at least 1 m).
double _grid_step(const std::vector<PlanPoint>& points);

// Grid lines never stand closer than this on screen, nor more than this many along one
// axis: zoomed out, or over a plan that reaches far, the step grows instead.
inline constexpr double kMinGridSpacingPx = 8.0;
inline constexpr std::size_t kMaxGridLinesPerAxis = 1000;

// A rectangle of the plan, in metres.
struct PlanBox {
  PlanPoint min;
  PlanPoint max;
};

// The grid over the content widened by one step on every side: the whole multiples of
// the step from the widened minimum (rounded to a whole step, halves to even) up to the
// widened maximum, each line running across the widened extent. Only the part inside the
// visible box is given, so the work follows the screen and not the plan; where the step
// would put lines closer than kMinGridSpacingPx at that many pixels per metre, the step
// taken (`step`) is the first of 2, 5, 10, 20, 50, ... times it that does not.
struct GridLines {
  std::vector<double> xs;
  std::vector<double> ys;
  PlanPoint min;
  PlanPoint max;
  double step = 0.0;
};
GridLines _grid_lines(const std::vector<PlanPoint>& points, double step, const PlanBox& visible,
                      double pixels_per_metre);

double _clamp_view_scale(double view_scale);

// One fit of the content into a widget: plan bounds with the margin, the viewport in
// pixels, and pixels per metre with the zoom included.
struct ViewFit {
  QRectF bounds;
  QRectF viewport;
  double scale = 1.0;
  bool valid() const { return bounds.isValid() && viewport.isValid(); }
};
ViewFit _metrics(const std::vector<PlanPoint>& points, const QRectF& widget_rect, double view_scale, bool pdf_mode);
// The same bounds and viewport at another zoom.
ViewFit _refit_at_zoom(const ViewFit& fit, double view_scale);

QPointF _world_to_screen(const ViewFit& fit, const QPointF& offset, const PlanPoint& world);
PlanPoint _screen_to_world(const ViewFit& fit, const QPointF& offset, const QPointF& screen);

struct ViewZoom {
  double view_scale = 1.0;
  QPointF view_offset;
};
// One zoom step about the widget point: the plan point under it stays under it.
ViewZoom _zoom_about(const ViewFit& fit, double view_scale, const QPointF& view_offset, const QPointF& screen,
                     bool zoom_in);

// ---- hit tests: the nearest candidate within its limit, the earlier on a tie ----------
struct SegmentHit {
  std::string segment_type;  // "outer" or "partition"
  int segment_index = -1;
  PlanPoint point;  // foot on the drawn line
};
struct DoorHit {
  int door_index = -1;  // among the door rows
  PlanPoint point;      // foot on the door line
};
struct VoidHit {
  int void_index = -1;
  PlanPoint point;  // the void's centre
};
std::optional<PlanPoint> _nearest_node(const RoomPlanDraft& draft, const PlanPoint& point, double radius);
std::optional<SegmentHit> _nearest_segment(const RoomPlanDraft& draft, const PlanPoint& point, double radius);
std::optional<DoorHit> _nearest_door(const RoomPlanDraft& draft, const PlanPoint& point, double radius);
std::optional<VoidHit> _nearest_void(const RoomPlanDraft& draft, const PlanPoint& point, double radius);
// The code of the last room that holds the point, a loop inside a room being a hole in
// it; "" when none.
std::string _room_code_at_world_point(const RoomPlanDraft& draft, const PlanPoint& point);

struct PickRadii {
  double node = 0.2;
  double void_ = 0.18;
  double door = 0.16;
  double wall = 0.18;
};
// Radii of a press in metres for a fit of that many pixels per metre.
PickRadii _pick_radii(double scale);

// Each coordinate to the nearest multiple of max(0.05, snap_mm / 1000) m (0 counting as
// 50 mm), halves to even: never finer than 50 mm.
PlanPoint _snap_to_anchor_grid(const RoomPlanDraft& draft, const PlanPoint& point);

// "SW", "Partition", else the key with underscores as blanks, each word capitalised.
std::string _tool_display_name(const std::string& tool);

// The lines of a room's label for its label rectangle (already inset) of that size in
// pixels; absent when the room gets no label. Empty name or finish: that line is left out.
struct RoomLabelTexts {
  std::string code;
  std::string name;
  std::string finish;
};
std::optional<RoomLabelTexts> _room_label_texts(const RoomPlanRoom& room,
                                                const std::map<std::string, RoomFinishTemplate>& templates,
                                                double width, double height, bool pdf_mode);

}  // namespace kalvoro::roomplan
