#pragma once
// ColumnCustomProfileCanvas: the preview of a custom column cross-section in the profile
// editor. It holds the outline in metres (y up, with a closing copy once closed) and its
// unlimited undo history, paints it with a length label on each side, lets the user drag
// nodes (one undo step per drag that moved), zooms by the wheel about the shape, and in
// pick mode reports the node pressed instead of dragging it. The view, labels and hit
// rules are the pure functions of core/geometry/column_custom_profile_editor.h; each paint
// and each mouse event recomputes the view from the current outline.
#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

#include "core/common/json.h"
#include "core/geometry/column_custom_profile_editor.h"

class QPainter;

namespace kalvoro::ui {

class ColumnCustomProfileCanvas : public QWidget {
  Q_OBJECT
  Q_PROPERTY(bool _pdf_export_mode MEMBER _pdf_export_mode)
  Q_PROPERTY(double _pdf_drawing_text_scale_multiplier MEMBER _pdf_drawing_text_scale_multiplier)
  Q_PROPERTY(double _view_scale MEMBER _view_scale)
  Q_PROPERTY(QPointF _view_offset MEMBER _view_offset)

 public:
  static constexpr double BASE_WORLD_SIZE_M = custom_profile::BASE_WORLD_SIZE_M;
  static constexpr double WORLD_PADDING_M = custom_profile::WORLD_PADDING_M;

  // One side's length label: its index, text and rectangle on the screen.
  struct SegmentLabel {
    int segment = -1;
    QString text;
    QRectF rect;
  };

  explicit ColumnCustomProfileCanvas(QWidget* parent = nullptr);

  // Entries that are lists of at least two numbers; recorded as one undo step when it
  // changes the outline.
  void set_points(const Json& points, bool record = true);
  void set_points(const ProfilePoints& points, bool record = true);
  ProfilePoints points() const { return _points; }
  bool can_undo() const { return !_undo_stack.empty(); }
  void undo();
  void apply_zoom(double step);
  double zoom() const { return _zoom; }
  // Origin: a list of at least two numbers; basis: a list of two such vectors; otherwise
  // the preview is cleared.
  void set_axis_preview(const Json& origin, const Json& basis);
  long long insert_node_index() const;
  void set_insert_node_index(long long index);
  void set_insert_pick_mode(bool enabled);
  bool insert_pick_mode() const { return _insert_pick_mode; }

  // The view of the current outline at the widget's size, and what it shows.
  custom_profile::ProfileView view() const;
  QPointF screen_of(const QPointF& world) const;
  std::vector<SegmentLabel> segment_labels() const;
  int selected_index() const { return _selected_index; }

 signals:
  void pointsChanged();
  void historyChanged(bool can_undo);
  void segmentLabelClicked(int segment_index);
  void nodeClicked(int vertex_index);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void install_points(ProfilePoints points, bool record);
  static void draw_label(QPainter& painter, const QRectF& box, const QString& text);
  static void draw_node(QPainter& painter, const QPointF& at, bool dragged);
  const QPixmap& label_sprite(const QString& text, const QSizeF& size) const;
  const QPixmap& node_sprite(bool dragged) const;
  // The widget's font, scaled for print while the sketch PDF renders.
  QFont painting_font() const;
  int node_at(const QPointF& screen) const;
  int label_at(const QPointF& screen) const;

  ProfilePoints _points;
  int _selected_index = -1;
  std::vector<ProfilePoints> _undo_stack;
  std::optional<ProfilePoints> _drag_before_points;
  QPointF _drag_press_position;
  double _zoom = 1.0;
  std::optional<ProfilePoint> _axis_origin;
  std::optional<std::pair<ProfilePoint, ProfilePoint>> _axis_basis;
  long long _insert_node_index = 0;
  bool _insert_pick_mode = false;

  // Painted labels and nodes by text and by drag state, for the font and pixel ratio named.
  mutable QHash<QString, QPixmap> _label_sprites;
  mutable QHash<bool, QPixmap> _node_sprites;
  QFont _sprite_font;
  double _sprite_ratio = 1.0;

  // Print mode, set by the sketch PDF around one render; the preview has no pan, so only
  // the text scale changes what is drawn.
  bool _pdf_export_mode = false;
  double _pdf_drawing_text_scale_multiplier = 1.0;
  double _view_scale = 1.0;
  QPointF _view_offset;
};

}  // namespace kalvoro::ui
