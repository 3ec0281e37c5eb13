#pragma once
// RoomPlanCanvas: the room floor planner's plan view. It shows the planner form's draft
// (held by reference, never copied) with walls as hatched bands of their real thickness,
// rooms, voids, doors and nodes, and reports every press through its signals; the form
// runs the edit and hands the draft back through the setters. The one write into the draft
// is a dragged void's centre, reported when the drag ends.
//
// The view follows the content: every paint fits the plan into the widget, zoom and pan
// apply on top and survive edits until reset_view. Picks between paints use the fit of the
// last paint (computed first when there was none). The view maths and hit tests live in
// core/roomplan/room_plan_view.h.
//
// Signal values are Json: points are [x, y] in metres, global_pos is [x, y] in global
// screen pixels; "absent" is null.
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QWidget>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/common/json.h"
#include "core/roomplan/room_plan_draft.h"
#include "core/roomplan/room_plan_templates.h"
#include "core/roomplan/room_plan_view.h"
#include "ui/architecture/room_plan_label_looks.h"

class QPainter;

namespace kalvoro::ui {

class RoomPlanCanvas : public QWidget {
  Q_OBJECT
  Q_PROPERTY(bool _pdf_export_mode MEMBER _pdf_export_mode)
  Q_PROPERTY(double _pdf_drawing_text_scale_multiplier MEMBER _pdf_drawing_text_scale_multiplier)
  Q_PROPERTY(double _view_scale MEMBER _view_scale)
  Q_PROPERTY(QPointF _view_offset MEMBER _view_offset)

 public:
  using TemplateMap = std::map<std::string, roomplan::RoomFinishTemplate>;

  explicit RoomPlanCanvas(QWidget* parent = nullptr);

  // Keeps the draft by reference: the caller keeps it alive while the canvas shows it.
  void set_draft(roomplan::RoomPlanDraft& draft);
  roomplan::RoomPlanDraft& draft() const { return *_draft; }
  // Empty becomes "select".
  void set_selected_tool(const QString& tool);
  void set_finish_templates(const std::optional<TemplateMap>& templates);
  // Zoom 1, no pan, a running pan ended.
  void reset_view();
  std::optional<roomplan::PlanPoint> selected_anchor_point() const { return _selected_anchor; }
  void set_selected_anchor_point(const std::optional<roomplan::PlanPoint>& point, bool emit_signal = true);
  // Emits room_selected("").
  void clear_room_selection();
  void set_selected_room_code(const QString& code);
  void set_selected_segment(const QString& segment_type, int segment_index);
  // A map becomes the focus (a copy); anything else clears it.
  void set_warning_focus(const Json& detail);
  void clear_warning_focus();

  // The mapping of the last fit, computed first when no paint has fitted yet.
  QPointF _world_to_screen(const roomplan::PlanPoint& world);
  roomplan::PlanPoint _screen_to_world(const QPointF& screen);
  // One wheel step about a widget point.
  void _zoom_at(const QPointF& screen, bool zoom_in);
  const roomplan::ViewFit& last_fit() const { return _last_fit; }
  // The grid lines of the last paint (none in print), clipped to the widget.
  const roomplan::GridLines& last_grid() const { return _last_grid; }

  // ---- print mode and view: set by the sketch page while it draws ---------------------
  bool _pdf_export_mode = false;
  double _pdf_drawing_text_scale_multiplier = 1.0;  // not used by this canvas
  double _view_scale = 1.0;
  QPointF _view_offset{0.0, 0.0};

  // ---- selection, read by the form after a signal ------------------------------------
  QString _selected_tool = "select";
  QString _selected_segment_type;
  int _selected_segment_index = -1;
  QString _selected_room_code;
  std::optional<Json> _warning_focus;
  TemplateMap _finish_templates;

  // ---- gesture state -------------------------------------------------------------------
  bool _pan_active = false;
  Qt::MouseButton _pan_button = Qt::NoButton;
  QPointF _pan_last_pos;
  bool _void_drag_active = false;
  int _void_drag_index = -1;
  std::optional<roomplan::PlanPoint> _void_drag_origin;

 signals:
  void anchor_selected(const kalvoro::Json& point);
  void segment_selected(const kalvoro::Json& hit);
  void segment_context_requested(const kalvoro::Json& hit);
  void door_context_requested(const kalvoro::Json& hit);
  void void_context_requested(const kalvoro::Json& hit);
  void void_move_requested(const kalvoro::Json& move);
  void room_selected(const QString& room_code);
  void void_requested(const kalvoro::Json& request);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  // Fits the content into the widget and keeps it as the last fit.
  const roomplan::ViewFit& fit_view();
  const roomplan::ViewFit& valid_fit();
  QPointF screen(const roomplan::PlanPoint& world) const;
  void update_idle_cursor();
  void emit_anchor(const roomplan::PlanPoint& point);
  void press_right(const QMouseEvent& event, const roomplan::PlanPoint& world);
  void press_left(const roomplan::PlanPoint& world);

  // Whether a widget area meets the area being painted: the rest is not drawn.
  bool in_view(const QRectF& area) const;
  // A whole paint: the view worked out, the plan, and on screen the tool's caption.
  void paint_plan(QPainter& painter);
  // Works out the fit and the grid of the whole widget for this paint.
  void prepare_view();
  // Draws what lies in paint_area_ (the background and all that moves with the plan).
  void paint_plan_content(QPainter& painter, double base_point_size);
  void paint_caption(QPainter& painter);
  // A screen paint through the kept plan image: put back as it is while nothing changed,
  // scrolled with a pan of whole pixels and drawn again only in the strips it uncovers,
  // drawn again only around the voids and the anchor while a void is dragged.
  void paint_through_kept_plan(QPainter& painter);
  // Draws the plan into the kept image within `area` only.
  void paint_kept_area(const QRectF& area, double base_point_size);
  // Where a void and its label, and the anchor and its caption, reach on screen.
  QRectF void_reach(const roomplan::RoomPlanVoid& row) const;
  QRectF anchor_reach(const roomplan::PlanPoint& anchor) const;
  void paint_grid(QPainter& painter);
  void paint_wall_band(QPainter& painter, const roomplan::RoomPlanSegment& row, const QColor& edge,
                       const QColor& fill, const QColor& hatch);
  void paint_band_outline(QPainter& painter, const roomplan::RoomPlanSegment& row, const QPen& pen);
  void paint_warning_focus(QPainter& painter);
  void paint_room_labels(QPainter& painter, double base_point_size);
  // A room's label lines as drawn inside `area` (its outline's box less a margin) from
  // `base_font`, and the top of the first; no lines when the room shows none.
  struct RoomLabelLine {
    QString text;
    QFont font;
    QColor color;
    double height = 0.0;
  };
  std::vector<RoomLabelLine> room_label_lines(const roomplan::RoomPlanRoom& room, const QRectF& area,
                                              const QFont& base_font, double base_point_size, double& top);
  // On screen, labels of different kinds that would lie over one another leave out the less
  // important: a room's label always shows, a door's code gives way to the rooms' labels and
  // to other door codes, a void's caption to both and to other captions. Worked out over
  // every row before the plan is drawn, so that a pan or a strip drawn again changes
  // nothing; print draws every label.
  void place_labels(double base_point_size);
  // The voids' captions again, under the view of the last place_labels.
  void place_void_labels();
  // The screen boxes of a door's code and of a void's caption, as drawn in `metrics`.
  QRectF door_label_box(const roomplan::RoomPlanDoorRow& row, size_t index, const QFontMetricsF& metrics) const;
  QRectF void_label_box(const roomplan::RoomPlanVoid& row, const QFontMetricsF& metrics) const;
  bool door_label_shown(size_t index) const;
  bool void_label_shown(size_t index) const;
  std::vector<char> door_labels_shown_;
  std::vector<char> void_labels_shown_;
  // The rooms' labels and the door codes that show, as placed where the drawing's origin lay
  // at taken_anchor_ on screen; and by room its label's lines, the area they are centred in
  // and the top of the first, drawn from there until the next placing (a pan moves them).
  std::vector<QRectF> taken_label_boxes_;
  QPointF taken_anchor_;
  struct PlacedRoomLabel {
    std::vector<RoomLabelLine> lines;
    QRectF area;
    double top = 0.0;
  };
  std::vector<PlacedRoomLabel> placed_room_labels_;

  roomplan::RoomPlanDraft _own_draft;
  roomplan::RoomPlanDraft* _draft = &_own_draft;
  std::optional<roomplan::PlanPoint> _selected_anchor;
  // The last fit: plan bounds with the margin, viewport and scale (zoom included).
  roomplan::ViewFit _last_fit;
  roomplan::GridLines _last_grid;
  RoomPlanLabelLooks _label_looks;
  // The area a paint draws in: the widget, or the part of the kept image drawn again.
  QRectF paint_area_;

  // What the kept image shows, and what it was drawn from.
  struct KeptPlan {
    QImage image;
    QPointF offset;
    double view_scale = 0.0;
    roomplan::ViewFit fit;
    roomplan::GridLines grid;
    QSize size;
    QFont font;
    // The rows of the draft that the plan is drawn from.
    std::vector<roomplan::RoomPlanSegment> outer_segments;
    std::vector<roomplan::RoomPlanSegment> partition_segments;
    std::vector<roomplan::RoomPlanDoorRow> openings;
    std::vector<roomplan::RoomPlanRoom> rooms;
    std::vector<roomplan::RoomPlanVoid> voids;
    std::optional<roomplan::PlanPoint> anchor;
    QString selected_segment_type;
    int selected_segment_index = -1;
    QString selected_room_code;
    std::optional<Json> warning_focus;
    TemplateMap templates;
    // Where each void and the anchor reached when it was drawn.
    std::vector<QRectF> void_reaches;
    std::optional<QRectF> anchor_reach;
  };
  KeptPlan kept_;
};

}  // namespace kalvoro::ui
