#pragma once
// SlabSketchCanvas: the boundary canvas of the slab workspace. It keeps the base's model,
// view, signals, right-click, double-click and wheel handling, and adds arc edges drawn as
// curves with a draggable control point, circle and polygon voids, corner handles that
// resize the selected rectangular void, a click on an edge's dimension label that asks
// for a typed length, snapping of drags to chord middles, arc control points and void
// centres, a dashed preview of the void polygon being drafted and its own print layout.
//
// The dialog pushes its rows in (set_slab_aux_state, then set_sketch_data) on every
// refresh; drags are reported through the base signals. The geometry is
// core/geometry/boundary_slab.h.
#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

#include "ui/sketches/floor_finish_sketch_canvas.h"

namespace kalvoro::ui {

class SlabSketchCanvas : public FloorFinishSketchCanvas {
  Q_OBJECT

 public:
  struct ArcHandleHit {
    int index = -1;
    QPointF center;
    double radius = 12.0;
  };
  struct DimensionHit {
    int index = -1;
    QRectF rect;
  };
  struct SnapHelper {
    QString kind;  // "segment_mid", "arc_control" or "void_center"
    int index = -1;
    double world_x = 0.0;
    double world_y = 0.0;
    QPointF screen;
  };
  using SnapIdentity = std::pair<QString, int>;
  struct VoidHandleHit {
    int index = -1;
    QString corner;
    QPointF center;
    double radius = 12.0;
  };

  explicit SlabSketchCanvas(QWidget* parent = nullptr);

  // The draft void polygon and the drafting flag; the following set_sketch_data repaints.
  void set_slab_aux_state(const Json& draft_void_segments = Json::array(), bool void_poly_mode = false);

  Json _draft_void_segments = Json::array();
  bool _void_poly_mode = false;

 signals:
  void segment_dimension_requested(int index);

 protected:
  QRectF _line_dimension_rect(const QPointF& start, const QPointF& end, double width = 72.0,
                              double height = 18.0) const;
  void _build_snap_helpers(const QRectF& bounds, const QRectF& rect);
  std::optional<SnapHelper> _nearest_snap_helper(const QPointF& point, double threshold_px = 14.0,
                                                 const std::vector<SnapIdentity>& exclude = {}) const;
  std::vector<QPointF> _world_points() const override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

  std::vector<ArcHandleHit> _arc_handle_hits;
  int _drag_arc_index = -1;
  Json _drag_arc_snapshot = Json::array();
  std::vector<DimensionHit> _dimension_hits;
  std::vector<SnapHelper> _snap_helper_hits;
  std::optional<QPointF> _active_snap_screen;
  std::vector<VoidHandleHit> _void_handle_hits;
  int _drag_void_handle_index = -1;
  QString _drag_void_handle_corner;
  Json _drag_void_handle_snapshot = Json::array();

 private:
  void paint_edges(QPainter& painter);
  void paint_slab_voids(QPainter& painter);
  void paint_draft(QPainter& painter);
  bool move_arc_control(const QPointF& point);
  bool move_void_corner(const QPointF& point);
  bool move_void_body(const QPointF& point);
  void move_slab_endpoint(const QPointF& point);

  // The rows read into world figures once per change of the rows (see _rows_changed).
  struct SlabEdge {
    std::vector<QPointF> polyline;
    bool arc = false;
    QPointF control;
    QPointF chord_middle;
    QString length_text;
  };
  struct SlabVoid {
    QString shape;
    QPointF center;
    double radius = 0.0;             // of a circle
    std::vector<QPointF> polygon;  // of any other shape
  };
  const std::vector<SlabEdge>& slab_edges();
  const std::vector<SlabVoid>& slab_voids();
  std::vector<SlabEdge> slab_edges_;
  quint64 slab_edges_revision_ = ~quint64(0);
  std::vector<SlabVoid> slab_voids_;
  quint64 slab_voids_revision_ = ~quint64(0);
};

}  // namespace kalvoro::ui
