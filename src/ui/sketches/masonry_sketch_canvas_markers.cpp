// The markers on the segment chain (openings, practical columns and beams, main columns):
// each kept with its look and hit entries while its row and host hold, recorded on lanes
// when many are new, and put on in their order.
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>

#include "core/common/convert.h"
#include "core/common/text.h"
#include "core/geometry/segment_chain.h"
#include "core/geometry/segment_interaction.h"
#include "core/geometry/segment_rows.h"
#include "core/geometry/segment_view.h"
#include "core/geometry/sketch_rows.h"
#include "ui/sketches/masonry_sketch_canvas.h"
#include "ui/sketches/sketch_crowding.h"

namespace kalvoro::ui {

namespace seg = geometry::segment;
namespace marker = geometry::rows::marker_keys;

namespace {

constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;
// In degrees: a main column turned by no more than this is drawn as unturned, without the axis
// arrow, and shares the look of columns at 0.
constexpr double kTurnTolerance = 1e-9;

// The sizes of OP, KP and BP bodies, which read no row of their own.
const Json& no_row() {
  // Handed out by reference, so it must outlive the call; a function-local static also starts
  // safely when several lanes ask for it first.
  static const Json row = Json::object();
  return row;
}

}  // namespace

// The text is laid out around the box's centre, so the box is passed relative to that anchor: a 68
// by 18 box at (100, 50) gives the anchor (134, 59) and a box starting at (-34, -9). The font
// sizes must match those in place_main_column_labels, which measures the same texts.
void MasonrySketchCanvas::paint_marker_label(QPainter& painter, const QRectF& box, const QString& text,
                                             const QColor& color, Qt::Alignment alignment) {
  const QPointF anchor = box.center();
  draw_text_box(painter, anchor, 0.0,
                {MarkerText, _scaled_font_size(8.2, 7.4, 12.8), box.translated(-anchor), alignment, color}, text);
}

// More than a test: a look that holds across a pan is moved to the new view here. Anything not
// painted as raster pixels is refused, so it is drawn afresh.
bool MasonrySketchCanvas::marker_is_kept(KeptMarker& kept, const Json& row, const MarkerHost& host, quint64 view,
                                         bool raster) {
  if (!raster || !(kept.host == host)) return false;
  // After a zoom step no kept look holds, whatever its row: the rows need no comparing.
  const bool follows_pan = view_shift_ && kept.view == view_shift_->first && kept.view != view;
  if (kept.view != view && !follows_pan) return false;
  if (!(kept.row == row)) return false;
  // Its look and hit entries follow a pan by whole pixels while it stays on or off the widget.
  if (view_shift_ && kept.view == view_shift_->first && kept.view != view &&
      visible(kept.shown_box.translated(view_shift_->second)) == kept.shown) {
    // Blits, hit centres and the shown box have to move together, or clicks would miss what is
    // drawn. Setting the view last keeps a second call in the same view from shifting them again.
    const QPointF delta = view_shift_->second;
    for (SketchBlit& blit : kept.blits) blit.at += delta;
    for (MarkerHit& hit : kept.hits) hit.center += delta;
    kept.shown_box.translate(delta);
    kept.view = view;
  }
  // Still false when the pan carried the marker on or off the widget: one that was off it has no
  // body among its blits to move, so it must be built.
  return kept.view == view;
}

// Adds the hit entries along with the blits, so that the hit list follows the drawing order just
// as it does for a marker built directly.
void MasonrySketchCanvas::replay_marker(QPainter& painter, const KeptMarker& kept) {
  replay_blits(painter, kept.blits);
  _marker_hits.insert(_marker_hits.end(), kept.hits.begin(), kept.hits.end());
}

// Fixes what a kind number means in the arrays indexed by it, and also the painting order:
// openings first, main columns last and so on top. The kind must be below 4.
const Json& MasonrySketchCanvas::marker_list(size_t kind) const {
  const Json* lists[] = {&_openings, &_kp, &_bp, &_k};
  return *lists[kind];
}

const Json& MasonrySketchCanvas::marker_row(size_t kind, size_t i) const { return marker_list(kind)[i]; }

// Gathers what a marker depends on besides its own row. For kinds 0 to 2 an index outside the
// chain means no host, and the marker is not painted. A main column gets a host even then, since
// it may stand on a node; row_stamp therefore has to accept such an index.
std::optional<MasonrySketchCanvas::MarkerHost> MasonrySketchCanvas::marker_host(size_t kind, const Json& row) const {
  const int count = static_cast<int>(_segments.size());
  const int segment_index = static_cast<int>(seg::_safe_index(seg::_row_value(row, marker::segment_index.key), -1));
  if (kind < 3) {
    if (segment_index < 0 || segment_index >= count) return std::nullopt;
    return MarkerHost{row_stamp(segment_index), _segments.size(), 0};
  }
  const QString key = to_qstring(trim(seg::_first_text(row, marker::node_key.key, marker::node_key.older_names[0])));
  const bool on_node = seg::_main_column_host_mode(row) == "node" && !key.isEmpty();
  // A column on a node follows the chain's nodes; one on its wall only that wall.
  return MarkerHost{row_stamp(segment_index), _segments.size(), on_node ? nodes_generation() : 0};
}

// Draws one marker and appends its hit entry; for raster painting it also fills the marker's kept
// entry. It needs the places, readings and label choices made by find_pending_markers. Lanes call
// it for different markers at once, each with its own hits vector, and of the kept markers it
// writes only entry [kind][i].
void MasonrySketchCanvas::build_marker(QPainter& painter, size_t kind, size_t i, const MarkerHost& host,
                                       quint64 view, bool raster, std::vector<MarkerHit>& hits) {
  const Json& row = marker_row(kind, i);
  KeptMarker& kept = kept_markers_[kind][i];
  // Dropped before anything is drawn, so that a recording that turns out incomplete leaves the
  // look marked as not held and paint_markers builds it again.
  kept.view = 0;
  kept.blits.clear();
  if (raster) begin_recording(kept.blits);
  // The list may already hold other markers' entries; only those from here on belong to this one
  // and are copied into its kept look.
  const size_t first_hit = hits.size();
  const int segment_index = marker_readings_[kind][i].segment_index;
  if (kind < 3) {
    const QPointF center = marker_places_[kind][i].center;
    const QPointF tangent = marker_places_[kind][i].tangent;
    const QPointF normal = seg::_screen_normal(tangent);
    // Made once: a zoom step builds a thousand markers' hit entries.
    static const QString kTypes[] = {MARKER_OPENING, MARKER_PRACTICAL_COLUMN, MARKER_PRACTICAL_BEAM};
    const QString& type = kTypes[kind];
    // Both this test and shown_box use the bare centre point, so marker_is_kept can repeat exactly
    // the same test after a pan and compare the answers.
    const bool shown = visible(QRectF(center, center));
    kept.shown_box = QRectF(center, center);
    kept.shown = shown;
    // Labels give way to each other only on screen; other output shows them all.
    const bool label_shown = !raster || marker_label_shown(kind, i);
    kept.label_shown = label_shown;
    // On screen the bodies and labels are blits, which leave the painter as it was.
    if (!raster) painter.save();
    double hit_radius = 0.0;
    if (kind == 1) {
      // The body follows the zoom only between 11 and 24: a computed 5 becomes 11, and 40 becomes
      // 24. marker_label_box repeats this formula and must change with it, or labels drift from
      // their bodies.
      const double side = std::clamp(_column_screen_size(no_row(), 150.0, 150.0).first, 11.0, 24.0);
      if (shown) {
        const QRectF body(-side / 2.0, -side / 2.0, side, side);
        static const QString kLook = QStringLiteral("KP");
        static const QColor kOutline("#8f1f1f");
        // The look is drawn around the origin and placed at the centre, so markers of equal size
        // can share one sprite. The 2 units of margin leave room for the outer half of the 1.8
        // wide outline and its soft edge.
        draw_look(painter, center, SpriteKey(kLook).add(side, 0.001).text(), body.adjusted(-2.0, -2.0, 2.0, 2.0),
                  [&](QPainter& on) {
                    on.setPen(QPen(kOutline, 1.8));
                    on.setBrush(QColor("#d93333"));
                    on.drawRect(body);
                  });
        if (label_shown)
          paint_marker_label(painter, marker_label_box(kind, center, normal), marker_label(kind, i), kOutline,
                             Qt::AlignCenter);
      }
      // Set whether or not the body is shown, because a hit entry is added for markers off the
      // widget too.
      hit_radius = side / 2.0 + _scaled_radius(8.0, 5.0, 8.0);
    } else {
      const bool opening = kind == 0;
      const auto [raw_length, raw_depth] = _column_screen_size(no_row(), opening ? 500.0 : 1000.0, 100.0);
      const double length = opening ? std::clamp(raw_length, 24.0, 64.0) : std::clamp(raw_length, 28.0, 84.0);
      const double depth = std::clamp(raw_depth, 8.0, 16.0);
      if (shown) {
        // Rounded to hundredths of a degree before drawing, so the drawn turn is the one in the
        // key: 33.3333 is both drawn and stored as 33.33, and nearly parallel walls share a look.
        const double angle = std::round(std::atan2(tangent.y(), tangent.x()) * kDegreesPerRadian * 100.0) / 100.0;
        const QRectF body(-length / 2.0, -depth / 2.0, length, depth);
        // The key has to name whatever the drawing below depends on. The type stands for the
        // colours and pen width; length, depth and angle stand for the shape.
        const QString key = SpriteKey(type).add(length, 0.001).add(depth, 0.001).add(angle, 0.01).text();
        // The area is the bounding box of the turned body plus the outline's margin: a 64 by 16
        // body at 90 degrees covers 16 by 64, so the area is 20 by 68.
        draw_look(painter, center, key, QTransform().rotate(angle).mapRect(body).adjusted(-2.0, -2.0, 2.0, 2.0),
                  [&](QPainter& on) {
                    on.rotate(angle);
                    on.setPen(QPen(QColor(opening ? "#2c77a5" : "#6f1c8c"), opening ? 1.6 : 1.8));
                    on.setBrush(QColor(opening ? "#8fd8ff" : "#8e44ad"));
                    on.drawRect(body);
                  });
        static const QColor kOpeningText("#1f4d6d");
        static const QColor kBeamText("#6f1c8c");
        if (label_shown)
          paint_marker_label(painter, marker_label_box(kind, center, normal), marker_label(kind, i),
                             opening ? kOpeningText : kBeamText, Qt::AlignCenter);
      }
      // The hit area is a circle, so it is sized by the longer side to reach the body's ends: 64
      // by 16 gives 32 plus the slack.
      hit_radius = std::max(length, depth) / 2.0 + _scaled_radius(8.0, 5.0, 8.0);
    }
    if (!raster) painter.restore();
    hits.push_back({type, static_cast<int>(i), segment_index, center, hit_radius, QStringLiteral("segment"), QString()});
  } else {
    const std::optional<ColumnPlace>& place = marker_places_[kind][i].column;
    const bool label_shown = !raster || marker_label_shown(kind, i);
    kept.label_shown = label_shown;
    // A column with neither a known node nor a valid wall draws nothing and gets no hit entry. Its
    // empty look is kept all the same, and a change of its row or host has it built again.
    if (place) {
      kept.shown_box = paint_main_column(painter, row, static_cast<int>(i), place->segment_index, place->center,
                                         label_shown, hits);
      // paint_main_column adds its hit entry before it can return early, so hits.back() is this
      // column's entry even when the column is off the widget. It is entered as on a segment and
      // corrected here.
      if (!place->node_key.isEmpty()) {
        hits.back().host_mode = "node";
        hits.back().node_key = place->node_key;
      }
    } else {
      kept.shown_box = QRectF();
    }
    kept.shown = visible(kept.shown_box);
  }
  // end_recording is reached only when begin_recording was called above. An incomplete recording
  // returns with view still 0, so the partial blits are not taken for a whole look.
  if (!raster || !end_recording()) return;
  kept.view = view;
  kept.host = host;
  // After a zoom step the row is usually the same, and comparing it avoids copying the whole JSON
  // value.
  if (!(kept.row == row)) kept.row = row;
  kept.hits.assign(hits.begin() + static_cast<std::ptrdiff_t>(first_hit), hits.end());
}

// Puts the label beside the body along the normal, at half the body plus a clearance that grows
// with the text scale but does not shrink below its base. A practical column with side 24 at (100,
// 100), normal (0, 1) and scale 1 has its label centre at (100, 126) and its box starting at (66,
// 117).
QRectF MasonrySketchCanvas::marker_label_box(size_t kind, const QPointF& center, const QPointF& normal) const {
  const double t = _text_scale();
  if (kind == 1) {
    const double side = std::clamp(_column_screen_size(no_row(), 150.0, 150.0).first, 11.0, 24.0);
    const QPointF label_center = center + normal * (side / 2.0 + std::max(14.0, 14.0 * t));
    return {label_center.x() - 34.0 * t, label_center.y() - 9.0 * t, 68.0 * t, 18.0 * t};
  }
  const bool opening = kind == 0;
  // The same depth as build_marker draws, limits included; the two have to stay alike.
  const double depth = std::clamp(_column_screen_size(no_row(), opening ? 500.0 : 1000.0, 100.0).second, 8.0, 16.0);
  // For an opening of depth 8 at text scale 2 the clearance is 24, so the label centre lies 28
  // from the wall line and the box is 136 wide.
  const double clearance = opening ? std::max(12.0, 12.0 * t) : std::max(14.0, 14.0 * t);
  const double half_width = (opening ? 68.0 : 72.0) * t / 2.0;
  const QPointF label_center = center + normal * (depth / 2.0 + clearance);
  return {label_center.x() - half_width, label_center.y() - 9.0 * t, 2.0 * half_width, 18.0 * t};
}

// Answers from the places of the last find_pending_markers run, and gives an empty box for main
// columns, indexes past the end and markers without a wall.
QRectF MasonrySketchCanvas::_marker_label_box(size_t kind, size_t index) const {
  if (kind >= 3 || index >= marker_places_[kind].size() || !marker_places_[kind][index].hosted) return {};
  const MarkerPlace& place = marker_places_[kind][index];
  return marker_label_box(kind, place.center, seg::_screen_normal(place.tangent));
}

// Entries not yet decided count as shown, so asking before place_marker_labels has run hides
// nothing.
bool MasonrySketchCanvas::marker_label_shown(size_t kind, size_t i) const {
  return kind >= marker_labels_shown_.size() || i >= marker_labels_shown_[kind].size() ||
         marker_labels_shown_[kind][i] != 0;
}

// The node wins over the wall: a column on a node that can be found stands at that node, and one
// whose node is not found falls back to its place along its wall. With neither there is no place.
std::optional<MasonrySketchCanvas::ColumnPlace> MasonrySketchCanvas::main_column_place(const Json& row) const {
  int segment_index = static_cast<int>(seg::_safe_index(seg::_row_value(row, marker::segment_index.key), -1));
  const bool valid_segment = segment_index >= 0 && segment_index < static_cast<int>(_segments.size());
  const QString key = to_qstring(trim(seg::_first_text(row, marker::node_key.key, marker::node_key.older_names[0])));
  const bool on_node = seg::_main_column_host_mode(row) == "node" && !key.isEmpty();
  std::optional<QPointF> node_center;
  if (on_node) node_center = screen_node(key);
  if (node_center) {
    // A valid index in the row is left as it is; only without one is a wall looked up at the node,
    // to give the hit entry its segment.
    if (!valid_segment) segment_index = seg::_segment_index_at_node(_segments, to_utf8(key));
    return ColumnPlace{*node_center, segment_index, key};
  }
  // Checked only after the node, since a column on a node needs no valid wall.
  if (!valid_segment) return std::nullopt;
  return ColumnPlace{
      _segment_screen_point_and_tangent(segment_index, seg::_row_value(row, marker::position_ratio.key)).first,
      segment_index, QString()};
}

// The upright box around the turned body: 40 by 20 turned by 90 degrees on screen gives 20 by 40
// around the centre. QTransform applies the operation added last first, so the body turns about
// its own centre and is then moved.
QRectF MasonrySketchCanvas::main_column_outline(const Json& row, const QPointF& center) const {
  const auto [width, depth] = _column_screen_size(row, seg::kDefaultMainColumnWidthMm, seg::kDefaultMainColumnDepthMm);
  const double rotation = seg::_main_column_rotation_deg(row);
  QTransform turn;
  turn.translate(center.x(), center.y());
  if (std::fabs(rotation) > kTurnTolerance) turn.rotate(seg::_main_column_screen_turn_deg(rotation));
  return turn.map(QPolygonF(QRectF(-width / 2.0, -depth / 2.0, width, depth))).boundingRect();
}

// Starts to the right of the outline and slightly above its top. At text scale 1 the gaps are 7
// and 2; at 0.5 they are 6 and 2, as the lower limits hold.
QRectF MasonrySketchCanvas::main_column_label_box(const QRectF& outline) const {
  const double t = _text_scale();
  return {outline.right() + std::max(6.0, 7.0 * t), outline.top() - std::max(2.0, 2.0 * t), 118.0 * t, 18.0 * t};
}

// Decides which labels show, in order of rank: selected segments' texts, main columns, then the
// other markers. It reads marker_places_, so those must be filled first, and it fills the columns'
// outlines on the way.
void MasonrySketchCanvas::place_marker_labels(bool raster) {
  for (size_t k = 0; k < marker_labels_shown_.size(); ++k) marker_labels_shown_[k].assign(marker_list(k).size(), 1);
  // The anchor is where the world origin lands on screen. It moves with a pan as the label boxes
  // do, so their positions relative to it stay the same.
  const QPointF anchor = _screen_point(QPointF(0.0, 0.0), _last_bounds, _last_rect);
  taken_labels_ = LabelCrowding(anchor);
  if (!raster) return;
  // The selected segments' texts always show; every label gives way to them.
  LabelCrowding selected(anchor);
  for (const int index : _selected_segment_indices) {
    if (index < 0 || static_cast<size_t>(index) >= segments_.size()) continue;
    const auto [dimension, label] = segment_text_boxes(segments_[static_cast<size_t>(index)]);
    selected.keep(dimension);
    selected.keep(label);
  }
  LabelCrowding columns = place_main_column_labels(std::move(selected));
  // Every marker is offered, on the widget or not, so that what shows does not hang on where
  // the view stands. The OP, KP and BP labels give way to the main columns'.
  LabelCrowding labels(anchor);
  // These already include the selected segments' texts, which were handed on to
  // place_main_column_labels, so the labels offered below give way to both.
  labels.keep_shown(std::move(columns), {});
  std::vector<std::pair<size_t, size_t>> offered;
  for (size_t k = 0; k < 3; ++k) {
    for (size_t i = 0; i < marker_list(k).size(); ++i) {
      const MarkerPlace& place = marker_places_[k][i];
      if (!place.hosted) continue;
      labels.offer(marker_label_box(k, place.center, seg::_screen_normal(place.tangent)));
      offered.emplace_back(k, i);
    }
  }
  const std::vector<char> shown = labels.shown();
  // The n-th answer belongs to the n-th offer, not to the n-th marker, because markers without a
  // wall are skipped: with the second of three openings unhosted, answer 1 is for opening index 2.
  for (size_t n = 0; n < offered.size(); ++n) marker_labels_shown_[offered[n].first][offered[n].second] = shown[n];
  taken_labels_.keep_shown(std::move(labels), shown);
}

// Reads a marker's row once and keeps the result until the row, the number of segments, its wall's
// stamp or, for a column on a node, the nodes change. The returned reference points into
// marker_readings_ and must not be held across a resize of that list.
const MasonrySketchCanvas::MarkerReading& MasonrySketchCanvas::marker_reading(size_t kind, size_t i) {
  const Json& row = marker_row(kind, i);
  MarkerReading& reading = marker_readings_[kind][i];
  // The cheap numbers are compared first and the JSON row last, so the deep comparison is made
  // only when all else still holds.
  if (reading.read && reading.rows == _segments.size() && reading.stamp == row_stamp(reading.segment_index) &&
      (!reading.on_node || reading.nodes == nodes_generation()) && reading.row == row) {
    return reading;
  }
  reading.read = true;
  reading.row = row;
  reading.rows = _segments.size();
  reading.nodes = nodes_generation();
  reading.host = marker_host(kind, row);
  reading.segment_index = static_cast<int>(seg::_safe_index(seg::_row_value(row, marker::segment_index.key), -1));
  reading.stamp = row_stamp(reading.segment_index);
  reading.on_node = false;
  if (kind == 3) {
    const QString key = to_qstring(trim(seg::_first_text(row, marker::node_key.key, marker::node_key.older_names[0])));
    // The same condition as in marker_host and main_column_place. If they came to differ, a moved
    // node could leave an old reading or look in use.
    reading.on_node = seg::_main_column_host_mode(row) == "node" && !key.isEmpty();
  }
  const bool on_wall = reading.segment_index >= 0 && reading.segment_index < static_cast<int>(_segments.size());
  reading.world.reset();
  if (on_wall) {
    const seg::PointAndTangent at = seg::_segment_world_point_and_tangent(
        _segments, reading.segment_index, seg::_row_value(row, marker::position_ratio.key));
    reading.world = std::pair{at.point, at.tangent};
  }
  return reading;
}

// Prepares paint_markers in three steps that depend on each other: places from the readings, label
// choices from the places, then the test of each kept look, which needs the label choices. Hosts
// are listed in order of kind and index, and paint_markers walks them with the same running
// counter.
void MasonrySketchCanvas::find_pending_markers(quint64 view, bool raster) {
  pending_markers_.clear();
  marker_hosts_.clear();
  std::vector<std::optional<MarkerHost>> hosts;
  // A marker's place on its wall in the world is kept while its row and its wall's reading
  // hold: after a zoom step only the screen point is taken again.
  const auto on_screen = [&](const std::pair<QPointF, QPointF>& world) {
    // Without a valid view there is nothing to map with, so markers get a fixed point and a level
    // direction instead.
    if (!view_is_valid()) return std::pair{QPointF(0.0, 0.0), QPointF(1.0, 0.0)};
    // World y runs up and screen y down, so the tangent's y changes sign: (0, 1) in the world
    // points to (0, -1) on screen.
    return std::pair{_screen_point(world.first, _last_bounds, _last_rect),
                     seg::_unit(QPointF(world.second.x(), -world.second.y()), seg::kZeroTolerance)};
  };
  for (size_t k = 0; k < 4; ++k) {
    // Places are made new on each call, while the readings are only resized, so that those still
    // matching their rows are used again.
    marker_places_[k].assign(marker_list(k).size(), MarkerPlace());
    marker_readings_[k].resize(marker_list(k).size());
    for (size_t i = 0; i < marker_list(k).size(); ++i) {
      const MarkerReading& reading = marker_reading(k, i);
      hosts.push_back(reading.host);
      MarkerPlace& place = marker_places_[k][i];
      if (k == 3) {
        if (reading.on_node) {
          place.column = main_column_place(reading.row);
        } else if (reading.world) {
          place.column = ColumnPlace{on_screen(*reading.world).first, reading.segment_index, QString()};
        }
      } else if (hosts.back()) {
        // The world point can be read without a test: for these kinds a host exists exactly when
        // the segment index is valid, which is also when marker_reading sets it.
        std::tie(place.center, place.tangent) = on_screen(*reading.world);
        place.hosted = true;
      }
    }
  }
  place_marker_labels(raster);
  size_t h = 0;
  for (size_t k = 0; k < 4; ++k) {
    kept_markers_[k].resize(marker_list(k).size());
    for (size_t i = 0; i < marker_list(k).size(); ++i, ++h) {
      const Json& row = marker_row(k, i);
      std::optional<MarkerHost> host = std::move(hosts[h]);
      KeptMarker& kept = kept_markers_[k][i];
      // A kept look holds only while its label shows or not as before.
      if (host && (!marker_is_kept(kept, row, *host, view, raster) || kept.label_shown != marker_label_shown(k, i))) {
        // marker_is_kept may just have carried this look over to the current view. If its label
        // choice changed, it must be dropped again, or paint_markers would replay it with the old
        // label.
        kept.view = 0;
        pending_markers_.push_back({k, i, *host});
      }
      // Empty hosts are listed too, so that the counter in paint_markers stays in step with the
      // markers.
      marker_hosts_.push_back(std::move(host));
    }
  }
}

LabelCrowding MasonrySketchCanvas::place_main_column_labels(LabelCrowding kept) {
  // A column's label is left aligned in a box far wider than its text: the texts crowd by
  // what they cover.
  if (!shaped_texts_) take_shaped_texts();
  // Built from the same font sizes as paint_marker_label, so that the measured text is as large as
  // the painted one.
  const double pixels = _scaled_font_size(8.2, 7.4, 12.8) * pixels_per_point_;
  const QPointF anchor = _screen_point(QPointF(0.0, 0.0), _last_bounds, _last_rect);
  LabelCrowding labels(anchor);
  labels.keep_shown(std::move(kept), {});
  std::vector<size_t> offered;
  const Json& columns = marker_list(3);
  for (size_t i = 0; i < columns.size(); ++i) {
    const std::optional<ColumnPlace>& place = marker_places_[3][i].column;
    if (!place) continue;
    // Kept with the place so that paint_main_column need not work the outline out again in the
    // same paint.
    marker_places_[3][i].outline = main_column_outline(columns[i], place->center);
    const QRectF box = main_column_label_box(*marker_places_[3][i].outline);
    while (main_column_labels_.size() <= i) main_column_labels_.push_back(main_column_label(main_column_labels_.size()));
    const QSizeF text = shaped_texts_->text(main_column_labels_[i])->size(pixels);
    // Follows the label's left and vertically centred alignment: in a box from 10 to 28, a text 12
    // high covers 13 to 25.
    labels.offer(QRectF(box.left(), box.center().y() - text.height() / 2.0, text.width(), text.height()));
    offered.push_back(i);
  }
  const std::vector<char> shown = labels.shown();
  for (size_t n = 0; n < offered.size(); ++n) marker_labels_shown_[3][offered[n]] = shown[n];
  // Passes on the texts given in together with the column labels that show, for the lower-ranking
  // labels to avoid.
  LabelCrowding taken(anchor);
  taken.keep_shown(std::move(labels), shown);
  return taken;
}

QString MasonrySketchCanvas::main_column_label(size_t i) { return QString("K-%1").arg(i + 1); }

// Covers kinds 0 to 2 only; main columns have main_column_label. Numbers start at 1, so the
// opening at index 0 reads OP-1.
QString MasonrySketchCanvas::marker_label(size_t kind, size_t i) {
  static constexpr const char* kLetters[] = {"OP", "KP", "BP"};
  return QString("%1-%2").arg(kLetters[kind]).arg(i + 1);
}

// The work refers to pending_markers_ by position, so that list must stay unchanged until the work
// is done. Each call's local hits are dropped at its end; paint_markers takes them from the
// marker's kept entry instead.
MasonrySketchCanvas::MoreLaneWork MasonrySketchCanvas::pending_marker_work(quint64 view) {
  return {pending_markers_.size(), [this, view](QPainter& on, size_t p) {
            std::vector<MarkerHit> hits;
            const PendingMarker& marker = pending_markers_[p];
            build_marker(on, marker.kind, marker.i, marker.host, view, true, hits);
          }};
}

// Needs find_pending_markers to have run for the same view. Without a gathered list the markers go
// straight to the painter; with one, their looks are added after those already in it and the whole
// is composed into an overlay image that is kept between paints.
void MasonrySketchCanvas::paint_markers(QPainter& painter, quint64 view, bool raster,
                                        std::vector<const std::vector<SketchBlit>*>* gathered, bool nodes_rebuilt) {
  const std::vector<PendingMarker>& pending = pending_markers_;
  const std::vector<std::optional<MarkerHost>>& hosts = marker_hosts_;
  // After a zoom step every marker is new: their looks are recorded on lanes first (with the
  // segments' when those were), each with its own hit entries, and put on below in order
  // like the kept ones.
  if (raster) {
    // Markers already recorded together with the segments carry the current view and are left out,
    // so none is recorded twice.
    std::vector<size_t> unrecorded;
    for (size_t p = 0; p < pending.size(); ++p) {
      if (kept_markers_[pending[p].kind][pending[p].i].view != view) unrecorded.push_back(p);
    }
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const MoreLaneWork work = pending_marker_work(view);
    // The result can be ignored: with too few markers or no lanes nothing is recorded here, and
    // the loops below build whatever still lacks the current view.
    run_on_lanes(unrecorded.size(), ratio, [&](QPainter& on, size_t u) { work.record(on, unrecorded[u]); });
  }
  if (!gathered) {
    size_t h = 0;
    for (size_t k = 0; k < 4; ++k) {
      for (size_t i = 0; i < marker_list(k).size(); ++i, ++h) {
        if (!hosts[h]) continue;
        KeptMarker& kept = kept_markers_[k][i];
        if (raster && kept.view == view) {
          replay_marker(painter, kept);
          continue;
        }
        build_marker(painter, k, i, *hosts[h], view, raster, _marker_hits);
      }
    }
    return;
  }
  // Those still new are recorded where nothing shows, then all are put together in order.
  UnseenPainter unseen(*this, 1.0);
  QPainter& on = unseen.painter;
  std::vector<const std::vector<SketchBlit>*>& looks = *gathered;
  looks.reserve(looks.size() + hosts.size());
  size_t h = 0;
  for (size_t k = 0; k < 4; ++k) {
    for (size_t i = 0; i < marker_list(k).size(); ++i, ++h) {
      if (!hosts[h]) continue;
      KeptMarker& kept = kept_markers_[k][i];
      if (kept.view == view) {
        _marker_hits.insert(_marker_hits.end(), kept.hits.begin(), kept.hits.end());
      } else {
        build_marker(on, k, i, *hosts[h], view, raster, _marker_hits);
      }
      // A pointer, not a copy: kept_markers_ must not be resized before the looks have been
      // composed.
      looks.push_back(&kept.blits);
    }
  }
  on.end();
  KeptOverlay& overlay = overlay_;
  // The overlay has one pixel for each widget unit, which matches the ratio of 1.0 given to the
  // unseen painter and the unscaled blit sizes used for the boxes below.
  const QSize pixels = size();
  // A pending marker forces a new composition even in the same view, for instance when a row was
  // edited without any pan or zoom. When nothing differs, the image is only drawn again.
  if (overlay.view != view || !pending.empty() || nodes_rebuilt || overlay.looks != looks.size() ||
      overlay.image.size() != pixels) {
    if (overlay.image.size() != pixels) {
      overlay.image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
      // A new QImage starts with undefined pixels, so all of it is cleared; one that is reused
      // needs clearing only in the bands last drawn.
      overlay.image.fill(Qt::transparent);
    } else {
      for (const QRect& band : overlay.area) clear_pixels(overlay.image, band);
    }
    std::vector<QRect> boxes;
    for (const std::vector<SketchBlit>* look : looks) {
      for (const SketchBlit& blit : *look) boxes.push_back(QRectF(blit.at, QSizeF(blit.image.size())).toAlignedRect());
    }
    overlay.area = row_bands(boxes, overlay.image.rect());
    compose_in_bands(overlay.image, looks);
    overlay.view = view;
    overlay.looks = looks.size();
  }
  for (const QRect& band : overlay.area) painter.drawImage(band.topLeft(), overlay.image, band);
}

// Draws a column around its centre and returns its outline, which the caller uses for the
// visibility test after later pans. The hit entry is added in any case, the drawing only when the
// outline is visible.
QRectF MasonrySketchCanvas::paint_main_column(QPainter& painter, const Json& row, int list_index, int segment_index,
                                              const QPointF& center, bool label_shown, std::vector<MarkerHit>& hits) {
  const double a = _annotation_scale();
  const auto [width, depth] = _column_screen_size(row, seg::kDefaultMainColumnWidthMm, seg::kDefaultMainColumnDepthMm);
  const double rotation = seg::_main_column_rotation_deg(row);
  const bool turned = std::fabs(rotation) > kTurnTolerance;
  const QRectF body(-width / 2.0, -depth / 2.0, width, depth);
  const std::optional<QRectF>& taken = list_index >= 0 && static_cast<size_t>(list_index) < marker_places_[3].size()
                                           ? marker_places_[3][static_cast<size_t>(list_index)].outline
                                           : std::nullopt;
  // The stored outline is trusted only during a paint, when it belongs to the current places;
  // otherwise it is worked out from the centre passed in.
  const QRectF outline = taken && painting_ ? *taken : main_column_outline(row, center);
  static const QString kType(MARKER_MAIN_COLUMN);
  hits.push_back({kType, list_index, segment_index, center,
                   std::max(width, depth) / 2.0 + _scaled_radius(6.0, 4.0, 6.0), QStringLiteral("segment"), QString()});
  if (!visible(outline)) return outline;
  // On screen the look and the label are blits, which leave the painter as it was.
  const bool raster = paints_raster_pixels(painter);
  if (!raster) painter.save();
  static const QString kLook = QStringLiteral("K");
  // An unturned column enters 0.0, so tiny differences in rotation do not make separate looks. The
  // annotation scale is part of the key because it sets the arrow's line width and head.
  const QString key =
      SpriteKey(kLook).add(width, 0.001).add(depth, 0.001).add(turned ? rotation : 0.0, 1e-6).add(a, 1e-4).text();
  // The shape is worked out only for a look not prepared before.
  if (!raster || !marker_images_.draw_prepared(painter, center, key)) {
    const double screen_turn = turned ? seg::_main_column_screen_turn_deg(rotation) : 0.0;
    const QPolygonF local_corners = QTransform().rotate(screen_turn).map(QPolygonF(body));
    const QPointF axis = turned ? seg::_main_column_screen_axis(rotation) : QPointF();
    // The arrow is 0.55 of the longer side, held between 18 and 30: a side of 40 gives 22, 20
    // gives 18 and 80 gives 30.
    const double arrow = std::max(18.0, std::min(30.0, 0.55 * std::max(width, depth)));
    const QPointF tip = axis * arrow;
    QRectF area = local_corners.boundingRect();
    // The arrow can stick out of the body, as 22 does beyond the half side of 20, so the area has
    // to include its tip or the sprite would cut it off.
    if (turned) area = area.united(QRectF(QPointF(0.0, 0.0), tip).normalized());
    // Room for the outline and, on a turned column, for the arrow head and its line: at annotation
    // scale 1 that is 9.1 on each side, against 3 without an arrow.
    const double reach = 2.0 + std::max(1.0, turned ? 5.5 * a + 1.6 * a : 1.0);
    area.adjust(-reach, -reach, reach, reach);
    draw_look(painter, center, key, area, [&](QPainter& on) {
      on.setPen(QPen(QColor("#385477"), 2.0));
      on.setBrush(QColor("#d7dfe9"));
      on.drawPolygon(local_corners);
      if (!turned) return;
      on.setPen(QPen(QColor("#2f8f4f"), std::max(1.2, 1.6 * a)));
      on.drawLine(QPointF(0.0, 0.0), tip);
      const double heading = std::atan2(axis.y(), axis.x());
      // The two strokes of the head run back from the tip, 24 degrees to either side of the axis.
      for (double spread : {-24.0, 24.0}) {
        const double angle = heading + spread / kDegreesPerRadian;
        on.drawLine(tip, tip - QPointF(std::cos(angle), std::sin(angle)) * (5.5 * a));
      }
    });
  }
  if (label_shown) {
    paint_marker_label(painter, main_column_label_box(outline),
                       main_column_label(static_cast<size_t>(list_index)), QColor("#385477"),
                       Qt::AlignLeft | Qt::AlignVCenter);
  }
  if (!raster) painter.restore();
  return outline;
}

}  // namespace kalvoro::ui
