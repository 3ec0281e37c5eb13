// Painting of the room plan canvas, on screen and in print (the sketch page sets
// _pdf_export_mode while it draws the widget).
#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <array>
#include <cmath>

#include "core/common/text.h"
#include "core/roomplan/room_plan_primitives.h"
#include "ui/architecture/room_plan_canvas.h"
#include "ui/sketches/sketch_crowding.h"
#include "ui/sketches/sketch_sprites.h"

namespace kalvoro::ui {

using roomplan::PlanPoint;

namespace {

const QColor kBackground("#fbfdff");
const QColor kGrid("#edf2f8");
// Rooms take these fills by position modulo five, so the sixth room in the list is filled like the
// first.
const std::array<QColor, 5> kRoomPalette{QColor("#e9f3ff"), QColor("#eef9f0"), QColor("#fff4e8"), QColor("#f7ebff"),
                                         QColor("#edf8fb")};
const QColor kSelection("#ffb02e");
const QColor kWarning("#d7374a");
const QColor kDoor("#cf7a22");
const QColor kDoorText("#9d5613");
const QColor kNode("#111111");

QColor with_alpha(QColor color, int alpha) {
  color.setAlpha(alpha);
  return color;
}

QString text_of(const std::string& text) { return QString::fromStdString(text); }

// Point sizes for fit_font. The maximum may be at or below the minimum, in which case nothing is
// searched and the minimum is used.
struct FontLimits {
  double minimum;
  double maximum;
};

// The largest size from the maximum down in 0.35 pt steps whose width fits; the minimum
// when none above it does.
QFont fit_font(const QFont& base, bool bold, const FontLimits& limits, const QString& text, double max_width,
               RoomPlanLabelLooks& looks) {
  QFont font = base;
  font.setBold(bold);
  double size = limits.maximum;
  // With limits 7.6 to 8.8 the sizes tried are 8.8, 8.45, 8.1 and 7.75; the next step would be
  // 7.4, so the loop ends and 7.6 is taken.
  while (size > limits.minimum) {
    font.setPointSizeF(size);
    if (looks.advance(text, font) <= max_width) return font;
    size -= 0.35;
  }
  // The minimum is returned without measuring it, so the text may still be too wide.
  // room_label_lines therefore measures again and shortens the text if needed.
  font.setPointSizeF(limits.minimum);
  return font;
}

// Fills whose edges are covered afterwards (a room's outline lies on the walls' faces, a
// band's edge under its 2 px outline) are filled without antialiasing: the result looks the
// same, and antialiased fills of hundreds of rooms and bands cost several frames.
// Whether the four corners make a rectangle upright on screen.
bool upright_rectangle(const QPolygonF& outline) {
  if (outline.size() != 4) return false;
  for (qsizetype i = 0; i < 4; ++i) {
    const QPointF& a = outline[i];
    const QPointF& b = outline[(i + 1) % 4];
    // Each side must be exactly horizontal or vertical, with no tolerance. A corner off by a
    // fraction of a pixel sends the outline to the ordinary polygon fill.
    if (a.x() != b.x() && a.y() != b.y()) return false;
  }
  return true;
}

// Fills with the brush already set on the painter and expects the caller to have set Qt::NoPen,
// since drawPolygon would otherwise stroke the outline too. The slower path switches antialiasing
// back on at the end whatever it was before, so callers must be painting with it on.
void paint_hidden_edge_fill(QPainter& painter, const QPolygonF& outline) {
  // On screen an upright rectangle is filled as a pixel rectangle, the pixels whose centres
  // lie inside as the polygon fill takes them, at a fraction of its cost.
  if (upright_rectangle(outline) && painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster &&
      painter.transform().isIdentity()) {
    constexpr double kFarthest = 1 << 24;  // px, far past any screen
    const QRectF box = outline.boundingRect();
    // Pixel n has its centre at n + 0.5, so an edge at 10.5 gives 10 and one at 10.6 gives 11. The
    // right and bottom edges use the same rounding but are exclusive, so two rectangles sharing an
    // edge neither overlap nor leave a gap. The clamp keeps the later casts to int in range.
    auto pixel = [&](double at) { return std::clamp(std::ceil(at - 0.5), -kFarthest, kFarthest); };
    const double left = pixel(box.left()), right = pixel(box.right());
    const double top = pixel(box.top()), bottom = pixel(box.bottom());
    // The clamp would turn an infinite edge into a plausible number and lets NaN through, so the
    // box itself is tested before anything is cast.
    if (std::isfinite(box.left()) && std::isfinite(box.right()) && std::isfinite(box.top()) &&
        std::isfinite(box.bottom())) {
      // A box that covers no pixel centre, for example from 10.6 to 11.4, rounds to 11 on both
      // sides and draws nothing.
      if (right > left && bottom > top) {
        painter.fillRect(QRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                               static_cast<int>(bottom - top)),
                         painter.brush());
      }
      return;
    }
  }
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.drawPolygon(outline);
  painter.setRenderHint(QPainter::Antialiasing, true);
}

}  // namespace

void RoomPlanCanvas::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  // The export draws straight into the painter it is given. The kept image is used only on screen,
  // and only when paints_raster_pixels accepts the painter.
  if (!_pdf_export_mode && paints_raster_pixels(painter)) {
    paint_through_kept_plan(painter);
    return;
  }
  paint_plan(painter);
}

void RoomPlanCanvas::paint_plan(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing, true);
  // Qt reports a point size of -1 for a font set in pixels, so 9 pt stands in as the base for the
  // label sizes.
  const double base_point_size = painter.font().pointSizeF() > 0.0 ? painter.font().pointSizeF() : 9.0;
  // The view must be computed before anything is placed or drawn: the grid, the node sizes and the
  // wall hatching all read _last_fit or _last_grid.
  prepare_view();
  if (!_pdf_export_mode) place_labels(base_point_size);
  // in_view tests against this area, so a direct paint has to set it to the whole widget.
  paint_area_ = QRectF(rect());
  paint_plan_content(painter, base_point_size);
  if (!_pdf_export_mode) paint_caption(painter);
}

// Recomputes the fit and grid from the draft, the anchor, the zoom and the pan, and writes the
// clamped zoom back to _view_scale. Since the content includes the draft and the anchor, editing
// either can change the fit even when the zoom is untouched. In export mode the grid stays empty.
void RoomPlanCanvas::prepare_view() {
  const std::vector<PlanPoint> content = roomplan::_geometry_points(*_draft, _selected_anchor, _pdf_export_mode);
  _view_scale = roomplan::_clamp_view_scale(_view_scale);
  _last_fit = roomplan::_metrics(content, QRectF(rect()), _view_scale, _pdf_export_mode);
  _last_grid = {};
  if (_pdf_export_mode) return;
  // Only what the widget shows: screen y runs down, so the corners swap in the plan.
  const QRectF area(rect());
  const PlanPoint top_left = roomplan::_screen_to_world(_last_fit, _view_offset, area.topLeft());
  const PlanPoint bottom_right = roomplan::_screen_to_world(_last_fit, _view_offset, area.bottomRight());
  const roomplan::PlanBox visible{{std::min(top_left.x, bottom_right.x), std::min(top_left.y, bottom_right.y)},
                                  {std::max(top_left.x, bottom_right.x), std::max(top_left.y, bottom_right.y)}};
  _last_grid = roomplan::_grid_lines(content, roomplan::_grid_step(content), visible, _last_fit.scale);
}

namespace {

// Exact comparison is intended for a cache: any difference, however small, merely leads to a
// larger redraw.
bool same_grid(const roomplan::GridLines& a, const roomplan::GridLines& b) {
  return a.xs == b.xs && a.ys == b.ys && a.min == b.min && a.max == b.max && a.step == b.step;
}

bool same_fit(const roomplan::ViewFit& a, const roomplan::ViewFit& b) {
  return a.bounds == b.bounds && a.viewport == b.viewport && a.scale == b.scale;
}

}  // namespace

// Brings the kept image up to date with the least drawing, then copies it to the widget. There are
// four cases: a whole-pixel pan scrolls it and fills the strips, a moved void or anchor repaints
// one damaged rectangle, any other change redraws everything, and no change draws nothing into it.
// Anything new that affects the plan's looks must be added both to the comparisons and to the
// copies at the end, or the image goes stale.
void RoomPlanCanvas::paint_through_kept_plan(QPainter& painter) {
  const double base_point_size = painter.font().pointSizeF() > 0.0 ? painter.font().pointSizeF() : 9.0;
  prepare_view();
  const roomplan::RoomPlanDraft& draft = *_draft;
  KeptPlan& kept = kept_;
  // All that the plan's looks are drawn from but the voids, the anchor and the pan: the view,
  // the selection and the rows (kept apart, so that a zoom copies no rows).
  const bool same_rows = kept.rooms == draft.rooms && kept.outer_segments == draft.outer_segments &&
                         kept.partition_segments == draft.partition_segments && kept.openings == draft.openings;
  // The fit is compared as well as the zoom, because dragging a void or the anchor can change the
  // content's bounds and so move everything on screen.
  const bool same_plan = same_rows && !kept.image.isNull() && kept.size == size() && kept.view_scale == _view_scale &&
                         same_fit(kept.fit, _last_fit) && kept.font == painter.font() &&
                         kept.selected_segment_type == _selected_segment_type &&
                         kept.selected_segment_index == _selected_segment_index &&
                         kept.selected_room_code == _selected_room_code && kept.warning_focus == _warning_focus &&
                         kept.templates == _finish_templates;
  // Voids and the anchor are compared apart from the rest so that dragging one can use the small
  // repaint below.
  const bool same_marks = kept.voids == draft.voids && kept.anchor == _selected_anchor;
  // The pan since the image was last updated, not since the last mouse event.
  const QPointF pan = _view_offset - kept.offset;
  const QPoint whole_pan(qRound(pan.x()), qRound(pan.y()));
  // Scrolling can only move pixels by whole steps: a pan of 12.4 rounds to 12, fails the
  // comparison and causes a full redraw. A pan as wide or as high as the widget leaves no kept
  // pixel to reuse.
  const bool whole_pixels = QPointF(whole_pan) == pan && std::abs(whole_pan.x()) < width() &&
                            std::abs(whole_pan.y()) < height();
  // Labels are not placed again here; their stored positions are shifted instead, so the same
  // captions stay visible during a pan and agree with the scrolled pixels.
  if (same_plan && same_marks && whole_pixels && !whole_pan.isNull()) {
    // A pan: the kept pixels move with the plan, and only the strips they uncover are drawn.
    scroll_in_place(kept.image, whole_pan);
    const QRectF all(rect());
    const double dx = whole_pan.x();
    const double dy = whole_pan.y();
    // A pan of 30 px to the right uncovers x from 0 to 30, a pan to the left the same width at the
    // right edge. On a diagonal pan the two strips share a corner that is painted twice, which
    // does no harm because each paint starts with an opaque background.
    if (dx > 0) paint_kept_area(QRectF(all.left(), all.top(), dx, all.height()), base_point_size);
    if (dx < 0) paint_kept_area(QRectF(all.right() + dx, all.top(), -dx, all.height()), base_point_size);
    if (dy > 0) paint_kept_area(QRectF(all.left(), all.top(), all.width(), dy), base_point_size);
    // The partial repaint needs everything else to be in place: no pan, the same grid, and one
    // stored reach for each void. Adding or removing a void breaks the index by index pairing and
    // falls through to the full redraw.
    if (dy < 0) paint_kept_area(QRectF(all.left(), all.bottom() + dy, all.width(), -dy), base_point_size);
  } else if (same_plan && !same_marks && pan.isNull() && same_grid(kept.grid, _last_grid) &&
             kept.void_reaches.size() == draft.voids.size()) {
    // A void dragged or the anchor moved: drawn again where they were and where they are,
    // and where a void's caption now shows or not as it did.
    const std::vector<char> shown = void_labels_shown_;
    place_void_labels();
    QRectF damage;
    for (size_t i = 0; i < draft.voids.size(); ++i) {
      if (draft.voids[i] == kept.voids[i] && i < shown.size() && shown[i] == void_labels_shown_[i]) continue;
      // The old reach wipes the void from where it was and the new one draws it where it is;
      // leaving out the first would leave a ghost behind.
      damage |= kept.void_reaches[i];
      damage |= void_reach(draft.voids[i]);
    }
    if (kept.anchor != _selected_anchor) {
      if (kept.anchor_reach) damage |= *kept.anchor_reach;
      if (_selected_anchor) damage |= anchor_reach(*_selected_anchor);
    }
    // Rounded outward to whole pixels so that the clip does not cut through a pixel. An empty
    // rectangle makes the call return at once.
    paint_kept_area(damage.toAlignedRect(), base_point_size);
  } else if (!same_plan || !same_marks || !pan.isNull()) {
    // The new image starts with undefined pixels; the full repaint below covers all of them.
    if (kept.image.size() != size()) kept.image = QImage(size(), QImage::Format_RGB32);
    // Point sizes are turned into pixels through the image's resolution, so it must match the
    // widget's or the text would come out at another size. Qt wants dots per metre: 96 dpi gives
    // 96 * 100 / 2.54, rounded to 3780.
    kept.image.setDotsPerMeterX(qRound(logicalDpiX() * 100.0 / 2.54));
    kept.image.setDotsPerMeterY(qRound(logicalDpiY() * 100.0 / 2.54));
    place_labels(base_point_size);
    paint_kept_area(QRectF(rect()), base_point_size);
  }
  // What the kept image now shows.
  kept.offset = _view_offset;
  kept.grid = _last_grid;
  if (!same_plan) {
    kept.size = size();
    kept.view_scale = _view_scale;
    kept.fit = _last_fit;
    kept.font = painter.font();
    kept.selected_segment_type = _selected_segment_type;
    kept.selected_segment_index = _selected_segment_index;
    kept.selected_room_code = _selected_room_code;
    kept.warning_focus = _warning_focus;
    kept.templates = _finish_templates;
  }
  // Copying the rows is the costly part, so a change of zoom or selection alone skips it.
  if (!same_rows) {
    kept.outer_segments = draft.outer_segments;
    kept.partition_segments = draft.partition_segments;
    kept.openings = draft.openings;
    kept.rooms = draft.rooms;
  }
  if (!same_marks) kept.voids = draft.voids;
  kept.anchor = _selected_anchor;
  // Recomputed at every paint, even when no void changed, because a pan or zoom moves them on
  // screen and the next repaint needs the positions the image shows now.
  kept.void_reaches.clear();
  for (const roomplan::RoomPlanVoid& row : draft.voids) kept.void_reaches.push_back(void_reach(row));
  kept.anchor_reach = _selected_anchor ? std::optional<QRectF>(anchor_reach(*_selected_anchor)) : std::nullopt;
  painter.drawImage(QPointF(0.0, 0.0), kept.image);
  // Drawn on the widget and not into the kept image, so it stays in its corner during a pan and a
  // change of tool needs no redraw of the plan.
  paint_caption(painter);
}

// Repaints one rectangle of the kept image with the ordinary plan painting. The clip keeps the
// pixels outside it untouched, while paint_area_ lets in_view skip items that cannot reach it; the
// area is then set back to the whole widget.
void RoomPlanCanvas::paint_kept_area(const QRectF& area, double base_point_size) {
  if (area.isEmpty()) return;
  QPainter on(&kept_.image);
  // A painter on an image does not take over the widget's font and text colour as one on the
  // widget does, so both are set by hand.
  on.setFont(font());
  on.setPen(QPen(palette().color(foregroundRole())));
  on.setRenderHint(QPainter::Antialiasing, true);
  on.setClipRect(area);
  paint_area_ = area;
  paint_plan_content(on, base_point_size);
  paint_area_ = QRectF(rect());
}

// The screen area a void can touch: its box, its caption rectangle, and 4 px around them for the
// pen. A box of 20 by 10 px centred on (100, 100) is narrower than the caption, so the reach runs
// from (64, 86) to (136, 114). It must grow with anything more that is drawn for a void, or
// partial repaints will leave traces.
QRectF RoomPlanCanvas::void_reach(const roomplan::RoomPlanVoid& row) const {
  const auto [low, high] = roomplan::_void_rect_world(row);
  const QPointF centre = screen({row.center_x, row.center_y});
  return QRectF(screen(low), screen(high))
      .normalized()
      .united(QRectF(centre.x() - 32.0, centre.y() - 10.0, 64.0, 20.0))
      .adjusted(-4.0, -4.0, 4.0, 4.0);
}

// Covers the circle of radius 6 with its pen and the caption, which spans x + 8 to x + 80 and y -
// 16 to y + 4. Change it together with the anchor drawing in paint_plan_content.
QRectF RoomPlanCanvas::anchor_reach(const PlanPoint& anchor) const {
  const QPointF at = screen(anchor);
  return QRectF(at.x() - 10.0, at.y() - 18.0, 92.0, 28.0);
}

void RoomPlanCanvas::paint_caption(QPainter& painter) {
  painter.setPen(QColor("#647c9b"));
  painter.drawText(_last_fit.viewport.adjusted(8.0, 8.0, -8.0, -8.0), Qt::AlignLeft | Qt::AlignTop,
                   QStringLiteral("Tool: ") + text_of(roomplan::_tool_display_name(_selected_tool.toStdString())));
}

// Draws the whole plan from back to front, so the order of the blocks decides what covers what:
// room fills, voids, walls, selection and warning, doors, nodes, room labels, anchor. It serves
// the direct paint, the export and the partial repaints alike, and relies on in_view to skip what
// lies outside the current area.
void RoomPlanCanvas::paint_plan_content(QPainter& painter, double base_point_size) {
  // The opaque fill is what makes repainting an area repeatable. Room, void and wall fills are
  // translucent and would grow darker if drawn over their earlier selves.
  painter.fillRect(rect(), kBackground);
  const roomplan::RoomPlanDraft& draft = *_draft;
  if (!_pdf_export_mode) paint_grid(painter);

  // Rooms: the fill follows the position in the list; a skipped room still uses its colour.
  for (std::size_t i = 0; i < draft.rooms.size(); ++i) {
    const roomplan::RoomPlanRoom& room = draft.rooms[i];
    if (room.polygon_points.size() < 3) continue;
    QPolygonF outline;
    outline.reserve(static_cast<qsizetype>(room.polygon_points.size()));
    for (const PlanPoint& point : room.polygon_points) outline << screen(point);
    if (!in_view(outline.boundingRect())) continue;
    painter.setPen(Qt::NoPen);
    painter.setBrush(with_alpha(kRoomPalette[i % kRoomPalette.size()], 180));
    paint_hidden_edge_fill(painter, outline);
    if (!_pdf_export_mode && !_selected_room_code.isEmpty() && text_of(room.room_code) == _selected_room_code) {
      painter.setPen(QPen(kSelection, 3));
      painter.setBrush(Qt::NoBrush);
      painter.drawPolygon(outline);
    }
  }

  for (const roomplan::RoomPlanVoid& row : draft.voids) {
    if (!in_view(void_reach(row))) continue;
    const auto [low, high] = roomplan::_void_rect_world(row);
    const QRectF box = QRectF(screen(low), screen(high)).normalized();
    QPen pen(QColor("#7b3fb5"), 2);
    pen.setStyle(Qt::DashLine);
    painter.setPen(pen);
    painter.setBrush(with_alpha(QColor("#efe0ff"), 170));
    painter.drawRect(box);
    // The index comes from the address of the row, so the loop variable must stay a reference into
    // draft.voids; a copy would give a meaningless number.
    if (!void_label_shown(static_cast<size_t>(&row - draft.voids.data()))) continue;
    const QPointF centre = screen({row.center_x, row.center_y});
    painter.setPen(QColor("#6a2f9e"));
    painter.drawText(QRectF(centre.x() - 32.0, centre.y() - 10.0, 64.0, 20.0), Qt::AlignCenter, QStringLiteral("VOID"));
  }

  for (const auto& row : draft.outer_segments) {
    paint_wall_band(painter, row, QColor("#264a74"), QColor("#fbfdff"), QColor("#c9b08a"));
  }
  for (const auto& row : draft.partition_segments) {
    paint_wall_band(painter, row, QColor("#2f8b83"), QColor("#f8fcfb"), QColor("#c0ad8f"));
  }

  if (!_pdf_export_mode && !_selected_segment_type.isEmpty()) {
    const auto& rows = roomplan::_segment_rows_for_type(draft, _selected_segment_type.toStdString());
    // The selection can outlive the row it pointed to, so an index out of range simply draws
    // nothing.
    if (_selected_segment_index >= 0 && _selected_segment_index < static_cast<int>(rows.size())) {
      paint_band_outline(painter, rows[static_cast<std::size_t>(_selected_segment_index)], QPen(kSelection, 4));
    }
  }

  if (!_pdf_export_mode) paint_warning_focus(painter);

  // The index counts all openings, not just doors: with a door, another opening and a door the
  // captions read D-1 and D-3. door_label_box and door_labels_shown_ use the same numbering.
  for (std::size_t i = 0; i < draft.openings.size(); ++i) {
    const roomplan::RoomPlanDoorRow& row = draft.openings[i];
    if (!roomplan::_is_door_entry(row)) continue;
    const auto [start, end] = roomplan::_door_line_world(row);
    const QPointF a = screen(start);
    const QPointF b = screen(end);
    const QPointF mid = (a + b) / 2.0;
    // The margin does more than cover the pen: the rectangle of a level or upright door has no
    // height or width, and QRectF::intersects is false for such a rectangle.
    if (!in_view(QRectF(a, b).normalized().adjusted(-4.0, -4.0, 4.0, 4.0).united(
            QRectF(mid.x() - 20.0, mid.y() - 18.0, 40.0, 14.0))))
      continue;
    painter.setPen(QPen(kDoor, 6));
    painter.drawLine(a, b);
    if (!door_label_shown(i)) continue;
    painter.setPen(kDoorText);
    painter.drawText(QRectF(mid.x() - 20.0, mid.y() - 18.0, 40.0, 14.0), Qt::AlignCenter,
                     QStringLiteral("D-%1").arg(i + 1));
  }

  // Every node in one call: a plan holds hundreds of them.
  std::vector<QRectF> nodes;
  for (const roomplan::PlanNode& node : roomplan::_node_points_with_thickness(draft)) {
    // A node is as large as its wall is thick: 0.2 m at 50 px per metre gives a 10 px square. Far
    // zoomed out it stays at 4 px so that it can still be seen.
    const double side = std::max(4.0, node.thickness_m * _last_fit.scale);
    const QPointF centre = screen(node.point);
    const QRectF square(centre.x() - side / 2.0, centre.y() - side / 2.0, side, side);
    if (in_view(square)) nodes.push_back(square);
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(kNode);
  painter.drawRects(nodes.data(), static_cast<int>(nodes.size()));

  paint_room_labels(painter, base_point_size);

  if (_pdf_export_mode) return;
  if (_selected_anchor && in_view(anchor_reach(*_selected_anchor))) {
    const QPointF anchor = screen(*_selected_anchor);
    painter.setPen(QPen(QColor("#f49d1a"), 2));
    painter.setBrush(QColor("#ffd18a"));
    painter.drawEllipse(anchor, 6.0, 6.0);
    painter.setPen(QColor("#9a6500"));
    painter.drawText(QRectF(anchor.x() + 8.0, anchor.y() - 16.0, 72.0, 20.0), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Anchor"));
  }
}

// Tests against paint_area_, which is the whole widget or just the part being repainted. Callers
// must pass the full reach of what they draw, captions included, or items near the edge of a
// repainted area lose parts.
bool RoomPlanCanvas::in_view(const QRectF& area) const {
  // A few pixels of slack for pens and antialiasing at the edges.
  return paint_area_.adjusted(-8.0, -8.0, 8.0, 8.0).intersects(area);
}

void RoomPlanCanvas::paint_grid(QPainter& painter) {
  const roomplan::GridLines& grid = _last_grid;
  std::vector<QLineF> lines;
  lines.reserve(grid.xs.size() + grid.ys.size());
  for (const double x : grid.xs) lines.emplace_back(screen({x, grid.min.y}), screen({x, grid.max.y}));
  for (const double y : grid.ys) lines.emplace_back(screen({grid.min.x, y}), screen({grid.max.x, y}));
  // Only the lines that cross the area painted.
  std::erase_if(lines, [&](const QLineF& line) {
    // A grid line's rectangle has no width or no height, and would never count as intersecting
    // without this margin.
    return !in_view(QRectF(line.p1(), line.p2()).normalized().adjusted(-1.0, -1.0, 1.0, 1.0));
  });
  painter.setPen(QPen(kGrid, 1));
  painter.drawLines(lines.data(), static_cast<int>(lines.size()));
}

// Draws one wall in three layers: a translucent fill, a brick hatch of course lines and staggered
// joints, and the outline. The outline comes last because it hides the rough edge of the fill and
// the ends of the hatch lines. A segment without a polygon draws nothing.
void RoomPlanCanvas::paint_wall_band(QPainter& painter, const roomplan::RoomPlanSegment& row, const QColor& edge,
                                     const QColor& fill, const QColor& hatch) {
  const auto band = roomplan::_wall_polygon_world(row);
  if (!band) return;
  QPolygonF outline;
  for (const PlanPoint& corner : *band) outline << screen(corner);
  if (!in_view(outline.boundingRect())) return;
  painter.setPen(Qt::NoPen);
  painter.setBrush(with_alpha(fill, 236));
  paint_hidden_edge_fill(painter, outline);

  const auto [start_world, end_world] = roomplan::_segment_endpoints(row);
  const QPointF start = screen(start_world);
  const QPointF end = screen(end_world);
  const double length = std::hypot(end.x() - start.x(), end.y() - start.y());
  // A wall of a pixel or less gets no hatch, which also keeps the division by the length below
  // away from zero.
  if (length > 1.0) {
    const QPointF u = (end - start) / length;
    const QPointF v(-u.y(), u.x());  // toward the plan's right-hand side of the wall
    const double thickness_px = roomplan::_segment_wall_thickness_m(row) * _last_fit.scale;
    // The pattern grows with the wall but has lower limits, so thin walls do not fill up with
    // lines. A 20 px wall gets courses of 8.8 px and bricks of 62 px; a 3 px wall gets 5 px and 16
    // px.
    const double width = std::max(2.5, thickness_px);
    const double course = std::max(5.0, 0.44 * width);
    const double brick = std::max(16.0, 3.1 * width);
    const std::string justify = roomplan::_segment_wall_justify(row);
    // Offsets are measured across the wall from its reference line: "left" covers 0 to width,
    // "right" covers -width to 0, and any other value is centred.
    const double f0 = justify == "left" ? 0.0 : (justify == "right" ? -width : -width / 2.0);
    const double f1 = f0 + width;
    // The band itself, in the same offsets: the hatch is clipped to it by computation, so
    // a wall costs no clip path. Course lines running past the ends are cut at them.
    const double band_low = justify == "left" ? 0.0 : (justify == "right" ? -thickness_px : -thickness_px / 2.0);
    const double band_high = band_low + thickness_px;
    auto at = [&](double along, double across) { return start + u * along + v * across; };
    std::vector<QLineF> lines;
    // For a centred 20 px wall the lines fall at -1.2 and 7.6; the next, 16.4, is past the end.
    // Stopping 1 px short of the far face avoids a line right beside the outline.
    for (double offset = f0 + course; offset < f1 - 1.0; offset += course) {
      if (offset >= band_low && offset <= band_high) lines.emplace_back(at(0.0, offset), at(length, offset));
    }
    for (int k = 0;; ++k) {
      const double row_start = f0 + k * course;
      if (!(row_start < f1 - 1.0)) break;
      const double low = std::max(row_start, band_low);
      // The last course is cut at the far face: in the same 20 px wall the third one runs from 7.6
      // to 10 instead of 16.4.
      const double high = std::min({f1, f0 + (k + 1) * course, band_high});
      if (high <= low) continue;
      // Every other course starts half a brick in, so with 62 px bricks the joints fall at 0, 62,
      // 124 and then at 31, 93, 155.
      for (double d = (k % 2 == 0) ? 0.0 : brick / 2.0; d < length; d += brick) {
        lines.emplace_back(at(d, low), at(d, high));
      }
    }
    if (!lines.empty()) {
      painter.setPen(QPen(hatch, 1));
      painter.drawLines(lines.data(), static_cast<int>(lines.size()));
    }
  }
  painter.setPen(QPen(edge, 2));
  painter.setBrush(Qt::NoBrush);
  painter.drawPolygon(outline);
}

void RoomPlanCanvas::paint_band_outline(QPainter& painter, const roomplan::RoomPlanSegment& row, const QPen& pen) {
  const auto band = roomplan::_wall_polygon_world(row);
  if (!band) return;
  QPolygonF outline;
  for (const PlanPoint& corner : *band) outline << screen(corner);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawPolygon(outline);
}

// Marks the target of the current warning with a dashed red shape, chosen by target_kind. The
// focus is loose JSON, so each branch checks its fields first; an unknown kind, a missing field or
// an index out of range draws nothing. Most branches rely on the pen and empty brush set at the
// start.
void RoomPlanCanvas::paint_warning_focus(QPainter& painter) {
  if (!_warning_focus) return;
  const Json& focus = *_warning_focus;
  const roomplan::RoomPlanDraft& draft = *_draft;
  auto text = [&](const char* key) {
    const auto found = focus.find(key);
    // A missing or non-string field gives an empty text, which matches no target kind.
    return found != focus.end() && found->is_string() ? ascii_lower(trim_view(found->get<std::string>())) : std::string();
  };
  QPen pen(kWarning, 4);
  pen.setStyle(Qt::DashLine);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  const std::string kind = text("target_kind");
  if (kind == "segment") {
    // Anything but "partition", including a missing type, selects the outer walls.
    const auto& rows = text("segment_type") == "partition" ? draft.partition_segments : draft.outer_segments;
    const int index = roomplan::_map_int(focus, "segment_index", -1);
    if (index >= 0 && index < static_cast<int>(rows.size())) {
      paint_band_outline(painter, rows[static_cast<std::size_t>(index)], pen);
    }
  } else if (kind == "room") {
    const auto code = focus.find("room_code");
    if (code == focus.end() || !code->is_string()) return;
    for (const auto& room : draft.rooms) {
      // Unlike the kinds, the room code is compared exactly as written. Only the first room with
      // that code is considered, even if it has too few points to be drawn.
      if (room.room_code != code->get<std::string>()) continue;
      if (room.polygon_points.size() >= 3) {
        QPolygonF outline;
        for (const PlanPoint& point : room.polygon_points) outline << screen(point);
        painter.drawPolygon(outline);
      }
      break;
    }
  } else if (kind == "void") {
    const int index = roomplan::_map_int(focus, "void_index", -1);
    if (index >= 0 && index < static_cast<int>(draft.voids.size())) {
      const auto [low, high] = roomplan::_void_rect_world(draft.voids[static_cast<std::size_t>(index)]);
      painter.drawRect(QRectF(screen(low), screen(high)).normalized());
    }
  } else if (kind == "door") {
    const int index = roomplan::_map_int(focus, "door_index", -1);
    // door_index counts all openings, so it is one less than the number in the door's caption, and
    // the row must really be a door.
    if (index >= 0 && index < static_cast<int>(draft.openings.size()) &&
        roomplan::_is_door_entry(draft.openings[static_cast<std::size_t>(index)])) {
      const auto [start, end] = roomplan::_door_line_world(draft.openings[static_cast<std::size_t>(index)]);
      painter.drawLine(screen(start), screen(end));
    }
  } else if (kind == "plan") {
    const auto anchor = focus.find("anchor_point");
    if (anchor == focus.end() || !anchor->is_array() || anchor->size() != 2) return;
    const QPointF centre = screen({roomplan::_safe_float((*anchor)[0]), roomplan::_safe_float((*anchor)[1])});
    // A crosshair of fixed pixel size: the lines reach 14 px, 4 px past the circle, at any zoom.
    painter.drawEllipse(centre, 10.0, 10.0);
    painter.drawLine(centre - QPointF(14.0, 0.0), centre + QPointF(14.0, 0.0));
    painter.drawLine(centre - QPointF(0.0, 14.0), centre + QPointF(0.0, 14.0));
  }
}

// Chooses the texts, fonts and heights of a room's label and puts the y of its first line in top.
// When there is nothing to show the list is empty and top is left as it was. Both place_labels and
// the export path of paint_room_labels use it, and they must step down by the same gap as the one
// counted here.
std::vector<RoomPlanCanvas::RoomLabelLine> RoomPlanCanvas::room_label_lines(const roomplan::RoomPlanRoom& room,
                                                                           const QRectF& r, const QFont& base_font,
                                                                           double base, double& top) {
  const bool pdf = _pdf_export_mode;
  // The sizes follow the base font up to a fixed ceiling. With a base of 9 pt the code starts from
  // 8.8 pt on screen, as 1.04 * 9 is 9.36, and from 8.1 pt in print.
  const FontLimits code_limits = pdf ? FontLimits{6.4, std::min(8.8, 0.9 * base)} : FontLimits{7.6, std::min(8.8, 1.04 * base)};
  const FontLimits name_limits = pdf ? FontLimits{5.8, std::min(7.4, 0.76 * base)} : FontLimits{7.0, std::min(7.4, 0.92 * base)};
  const FontLimits finish_limits =
      pdf ? FontLimits{5.2, std::min(6.4, 0.66 * base)} : FontLimits{6.4, std::min(6.4, 0.8 * base)};
  const double gap = pdf ? 1.0 : 2.0;
  std::vector<RoomLabelLine> lines;
  const auto texts = roomplan::_room_label_texts(room, _finish_templates, r.width(), r.height(), pdf);
  if (!texts) return lines;
  // A room 30 px wide still allows 42 px of text, so a label can stick out at its sides.
  // paint_room_labels widens its visibility test for that reason.
  const double max_width = std::max(42.0, r.width() - 6.0);
  auto add = [&](const std::string& text, bool bold, const FontLimits& limits, const char* color) {
    // Empty texts add no line, so they take up neither height nor a gap.
    if (text.empty()) return;
    const QString value = text_of(text);
    const QFont font = fit_font(base_font, bold, limits, value, max_width, _label_looks);
    // Only a text wider than the room is cut: the rest stand as they are.
    const QString shown = _label_looks.advance(value, font) <= max_width
                              ? value
                              : QFontMetricsF(font).elidedText(value, Qt::ElideRight, max_width);
    lines.push_back({shown, font, QColor(color), _label_looks.height(font)});
  };
  add(texts->code, true, code_limits, "#203a63");
  add(texts->name, false, name_limits, "#4d6788");
  add(texts->finish, false, finish_limits, "#6d7f97");
  double block = 0.0;
  for (const RoomLabelLine& line : lines) block += line.height;
  // The size is unsigned, so subtracting one from an empty list would wrap to a huge number.
  block += gap * static_cast<double>(lines.size() > 0 ? lines.size() - 1 : 0);
  // Lines of 12, 10 and 9 px with two gaps of 2 px make a block of 35 px, which starts 17.5 px
  // above the centroid.
  top = screen({room.centroid_x, room.centroid_y}).y() - block / 2.0;
  return lines;
}

// Draws the label lines of each room. On screen it reuses what place_labels worked out and only
// shifts it; in export mode, or when the stored list does not match the rooms, it lays the lines
// out on the spot.
void RoomPlanCanvas::paint_room_labels(QPainter& painter, double base) {
  const bool pdf = _pdf_export_mode;
  const double gap = pdf ? 1.0 : 2.0;
  const QFont base_font = painter.font();
  // On screen the lines placed before the plan was drawn, moved with a pan since.
  const bool placed = !pdf && placed_room_labels_.size() == _draft->rooms.size();
  // How far the plan's origin has moved on screen since the labels were placed. A shift is enough
  // only while the zoom is unchanged; a change of zoom goes through place_labels again.
  const QPointF moved = placed ? screen({0.0, 0.0}) - taken_anchor_ : QPointF();
  for (size_t i = 0; i < _draft->rooms.size(); ++i) {
    const roomplan::RoomPlanRoom& room = _draft->rooms[i];
    if (room.polygon_points.size() < 3) continue;
    QPolygonF outline;
    for (const PlanPoint& point : room.polygon_points) outline << screen(point);
    // A label of a narrow room may reach past its sides.
    if (!in_view(outline.boundingRect().adjusted(-24.0, -4.0, 24.0, 4.0))) continue;
    QRectF r = outline.boundingRect().adjusted(8.0, 10.0, -8.0, -10.0);
    double top = 0.0;
    std::vector<RoomLabelLine> laid_out;
    const std::vector<RoomLabelLine>* lines = &laid_out;
    if (placed) {
      const PlacedRoomLabel& label = placed_room_labels_[i];
      lines = &label.lines;
      r = label.area.translated(moved);
      top = label.top + moved.y();
    } else {
      laid_out = room_label_lines(room, r, base_font, base, top);
    }
    for (const RoomLabelLine& line : *lines) {
      painter.setFont(line.font);
      painter.setPen(line.color);
      if (pdf) {
        painter.drawText(QRectF(r.left(), top, r.width(), line.height), Qt::AlignCenter, line.text);
      } else {
        // On screen the text laid out at an earlier paint, centred as the rectangle would.
        const QStaticText& text = _label_looks.laid_out(line.text, line.font);
        const QSizeF size = text.size();
        painter.drawStaticText(QPointF(r.left() + (r.width() - size.width()) / 2.0, top + (line.height - size.height()) / 2.0),
                               text);
      }
      top += line.height + gap;
    }
    // Without this the last label's font would carry over to what is drawn next, such as the
    // anchor's caption.
    painter.setFont(base_font);
  }
}

// The tight box of a door's caption, used to find collisions. The caption is drawn centred in a
// rectangle from 18 to 4 px above the door's middle, hence the centre 11 px above it; the two must
// change together.
QRectF RoomPlanCanvas::door_label_box(const roomplan::RoomPlanDoorRow& row, size_t index,
                                      const QFontMetricsF& metrics) const {
  const auto [start, end] = roomplan::_door_line_world(row);
  const QPointF mid = (screen(start) + screen(end)) / 2.0;
  const double width = metrics.horizontalAdvance(QStringLiteral("D-%1").arg(index + 1));
  return QRectF(mid.x() - width / 2.0, mid.y() - 11.0 - metrics.height() / 2.0, width, metrics.height());
}

// The tight box of the word itself, not the 64 by 20 px rectangle it is centred in, so that
// neighbours are not hidden for touching empty space.
QRectF RoomPlanCanvas::void_label_box(const roomplan::RoomPlanVoid& row, const QFontMetricsF& metrics) const {
  const QPointF centre = screen({row.center_x, row.center_y});
  const double width = metrics.horizontalAdvance(QStringLiteral("VOID"));
  return QRectF(centre.x() - width / 2.0, centre.y() - metrics.height() / 2.0, width, metrics.height());
}

// Export mode shows every caption, and so does an index that the placement has not covered yet.
bool RoomPlanCanvas::door_label_shown(size_t index) const {
  return _pdf_export_mode || index >= door_labels_shown_.size() || door_labels_shown_[index] != 0;
}

bool RoomPlanCanvas::void_label_shown(size_t index) const {
  return _pdf_export_mode || index >= void_labels_shown_.size() || void_labels_shown_[index] != 0;
}

// Decides which captions appear, in order of precedence: room labels are taken as given, doors are
// weighed against them, and voids against both. The results are stored in screen positions
// together with taken_anchor_, so that later paints can shift them with a pan. The view must be up
// to date before the call.
void RoomPlanCanvas::place_labels(double base) {
  const roomplan::RoomPlanDraft& draft = *_draft;
  const double gap = 2.0;
  const QFont base_font = font();
  taken_anchor_ = screen({0.0, 0.0});
  taken_label_boxes_.clear();
  // One entry for each room, including those skipped below, so that paint_room_labels can look
  // them up by room index.
  placed_room_labels_.assign(draft.rooms.size(), PlacedRoomLabel());
  for (size_t i = 0; i < draft.rooms.size(); ++i) {
    const roomplan::RoomPlanRoom& room = draft.rooms[i];
    if (room.polygon_points.size() < 3) continue;
    QPolygonF outline;
    for (const PlanPoint& point : room.polygon_points) outline << screen(point);
    PlacedRoomLabel& label = placed_room_labels_[i];
    label.area = outline.boundingRect().adjusted(8.0, 10.0, -8.0, -10.0);
    label.lines = room_label_lines(room, label.area, base_font, base, label.top);
    double top = label.top;
    for (const RoomLabelLine& line : label.lines) {
      const double width = _label_looks.advance(line.text, line.font);
      taken_label_boxes_.emplace_back(label.area.center().x() - width / 2.0, top, width, line.height);
      top += line.height + gap;
    }
  }
  const QFontMetricsF metrics(base_font);
  LabelCrowding doors(taken_anchor_);
  // Room labels go in as space already taken and are not themselves up for hiding.
  for (const QRectF& box : taken_label_boxes_) doors.keep(box);
  std::vector<size_t> offered;
  std::vector<QRectF> boxes;
  for (size_t i = 0; i < draft.openings.size(); ++i) {
    if (!roomplan::_is_door_entry(draft.openings[i])) continue;
    boxes.push_back(door_label_box(draft.openings[i], i, metrics));
    doors.offer(boxes.back());
    offered.push_back(i);
  }
  const std::vector<char> shown = doors.shown();
  // Doors are offered without the other openings between them, so the answers are mapped back
  // through offered. With doors at openings 0 and 2, the second answer belongs to opening 2;
  // openings that are no doors keep the value 1.
  door_labels_shown_.assign(draft.openings.size(), 1);
  for (size_t n = 0; n < offered.size(); ++n) {
    door_labels_shown_[offered[n]] = shown[n];
    // Only captions that are shown take up space, so a void may use the place of a hidden door
    // caption.
    if (shown[n]) taken_label_boxes_.push_back(boxes[n]);
  }
  place_void_labels();
}

// Weighs the void captions anew against the room and door boxes from the last place_labels. It is
// separate so that dragging a void repeats only this step. Void boxes are not added to
// taken_label_boxes_, so it can be called any number of times without old positions getting in the
// way.
void RoomPlanCanvas::place_void_labels() {
  const QPointF anchor = screen({0.0, 0.0});
  const QPointF moved = anchor - taken_anchor_;
  const QFontMetricsF metrics(font());
  LabelCrowding voids(anchor);
  // The stored boxes date from the last full placement, so they are moved by the pan since then to
  // line up with the void boxes, which use the current view.
  for (const QRectF& box : taken_label_boxes_) voids.keep(box.translated(moved));
  for (const roomplan::RoomPlanVoid& row : _draft->voids) voids.offer(void_label_box(row, metrics));
  void_labels_shown_ = voids.shown();
}

}  // namespace kalvoro::ui
