#pragma once
// MasonrySketchCanvas: the painted plan of a segment chain with its dimensions, codes,
// endpoint handles, finish overlays, nodes and markers (OP, KP, BP, K), and the pointer and
// keyboard handling on it. It draws copies of its owner's model, pushed in with
// set_sketch_data, and never changes the owner's model: each gesture is reported by its
// signals when it ends, the owner applies it and pushes the result back in.
//
// The canvas is the base of the beam canvas and is used unchanged by the wall sketch. Its
// constructor calls nothing overridable, so a subclass sets its own members after it. Every
// paint brings the hit caches up to what it drew (refilling only the entries of what
// changed); the pointer handling reads screen positions only from them, through grids over
// them, so hit tests are valid after one paint. The rules that need no widget
// (view fit, scales, selection, snapping, re-hosting) live in core/geometry.
//
// Painting and the view are in masonry_sketch_canvas_paint.cpp, the kept layer and the
// recording of looks in masonry_sketch_canvas_layer.cpp, the markers in
// masonry_sketch_canvas_markers.cpp, the rows read in masonry_sketch_canvas_rows.cpp, the
// pointer and keyboard handling in masonry_sketch_canvas_input.cpp.
#include "ui/sketches/sketch_crowding.h"
#include "ui/sketches/sketch_sprites.h"
#include "ui/sketches/sketch_texts.h"
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QStaticText>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "core/common/json.h"
#include "core/geometry/box_grid.h"

class QPainter;

namespace kalvoro::ui {

inline constexpr const char* MARKER_OPENING = "opening";
inline constexpr const char* MARKER_PRACTICAL_COLUMN = "practical_column";
inline constexpr const char* MARKER_PRACTICAL_BEAM = "practical_beam";
inline constexpr const char* MARKER_MAIN_COLUMN = "main_column";

class MasonrySketchCanvas : public QWidget {
  Q_OBJECT
  Q_PROPERTY(bool _pdf_export_mode MEMBER _pdf_export_mode)
  Q_PROPERTY(double _pdf_drawing_text_scale_multiplier MEMBER _pdf_drawing_text_scale_multiplier)
  Q_PROPERTY(double _view_scale MEMBER _view_scale)
  Q_PROPERTY(QPointF _view_offset MEMBER _view_offset)

 public:
  // (segment index, copy of its row) to the label text; blank or failing gives the code.
  using SegmentLabelResolver = std::function<QString(int, const Json&)>;

  struct ScreenSegment {
    QPointF start;
    QPointF end;
  };
  struct ScreenNode {
    QString key;
    QPointF point;
  };
  struct NodeHit {
    QString key;
    QPointF center;
    double radius = 10.0;
  };
  struct MarkerHit {
    QString type;
    int index = -1;
    int segment_index = -1;
    QPointF center;
    double radius = 16.0;
    QString host_mode = QStringLiteral("segment");
    QString node_key;
  };
  struct HandleHit {
    int index = -1;
    QString endpoint;
    QPointF center;
    double radius = 12.0;
  };
  struct ArmedHandle {
    int index = -1;
    QString endpoint;
  };

  explicit MasonrySketchCanvas(QWidget* parent = nullptr, const QString& segment_prefix = "MW",
                               const QString& empty_hint_text = "Tambah MW pertama.");
  ~MasonrySketchCanvas() override;

  // The owner's only way in: copies of its lists and its selection. Leaves the view, an
  // armed endpoint and a drag in progress alone.
  void set_sketch_data(const Json& segments, const Json& openings, const Json& practical_columns,
                       const Json& main_columns = Json::array(), const Json& practical_beams = Json::array(),
                       const Json& finish_assignments = Json::array(), int selected_segment_index = -1,
                       const std::set<int>& selected_segment_indices = {},
                       const QString& selected_node_key = {});
  // The selected indices within the segment list, ascending.
  QList<int> _selected_segment_indices_sorted() const;

  // The screen point of a world point under the view of the last paint.
  QPointF _screen_point_of_last_paint(const QPointF& world) const {
    return _screen_point(world, _last_bounds, _last_rect);
  }
  // The next left click moves this endpoint ("start", else "end").
  void arm_stretch_handle(int segment_index, const QString& endpoint);
  void clear_stretch_handle();
  bool stretch_handle_armed() const { return _armed_stretch_handle.has_value(); }

  // ---- configuration, set by owners and subclasses ---------------------------------
  QString _segment_prefix;
  SegmentLabelResolver _segment_label_resolver;
  QString _empty_hint_text;
  QString _empty_hint_color = "#7a8ea8";
  int _empty_hint_bg_alpha = 0;
  double _empty_hint_font_scale = 1.0;
  bool _prefer_node_core_selection = false;
  double _node_selection_priority_radius = 8.0;
  std::map<QString, QString> _node_status_map;
  std::map<QString, QString> _node_support_type_map;
  bool _missing_node_blink_on = true;

  // ---- print mode and view, read only while painting --------------------------------
  bool _pdf_export_mode = false;
  double _pdf_drawing_text_scale_multiplier = 1.0;
  double _view_scale = 1.0;
  QPointF _view_offset{0.0, 0.0};

  // ---- selection, read by owners after a signal --------------------------------------
  int _selected_segment_index = -1;
  std::set<int> _selected_segment_indices;
  std::optional<QString> _selected_node_key;

 signals:
  void segment_selected(int index);
  void segment_context_requested(int index, const QPoint& global_position);
  void segment_handle_context_requested(int index, const QString& endpoint, const QPoint& global_position);
  void marker_context_requested(const QString& marker_type, int index, const QPoint& global_position);
  void node_selected(const QString& node_key);
  void drag_started();
  void marker_moved(const kalvoro::Json& openings, const kalvoro::Json& practical_columns,
                    const kalvoro::Json& main_columns, const kalvoro::Json& practical_beams);
  void segments_changed(const kalvoro::Json& segments);
  void delete_segments_requested(const QList<int>& indices);

 protected:
  // ---- overridable -------------------------------------------------------------------
  virtual std::vector<QPointF> _world_points() const;
  virtual std::vector<std::pair<QString, QPointF>> _world_nodes() const;
  virtual void _draw_segment_dimension(QPainter& painter, const QPointF& start, const QPointF& end,
                                       const QString& length_text, const std::optional<QPointF>& mid = std::nullopt,
                                       const std::optional<QPointF>& tangent = std::nullopt);
  void paintEvent(QPaintEvent* event) override;
  virtual int _segment_hit_index(const QPointF& point, double tolerance = 12.0) const;
  virtual bool _apply_armed_stretch(const QPointF& point);
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  // Called by the painting through the object.
  virtual QString _segment_label_text(int index) const;
  virtual void _draw_segment_label(QPainter& painter, const QPointF& start, const QPointF& end, const QString& text,
                                   bool selected, const std::optional<QPointF>& mid = std::nullopt,
                                   const std::optional<QPointF>& tangent = std::nullopt);

  // ---- view transform and scales -----------------------------------------------------
  QPointF _screen_point(const QPointF& world, const QRectF& bounds, const QRectF& rect) const;
  QPointF _world_point(const QPointF& screen, const QRectF& bounds, const QRectF& rect) const;
  double _annotation_scale() const;
  double _drawing_text_multiplier() const;
  double _text_scale() const;
  double _scaled_font_size(double base, double minimum, double maximum) const;
  QRectF _scaled_text_rect(double half_width, double half_height) const;
  double _scaled_radius(double base, double minimum, std::optional<double> maximum = std::nullopt) const;
  int _annotation_side(const QPointF& start, const QPointF& end) const;
  double _dimension_line_offset() const;
  double _dimension_text_offset() const;
  double _segment_label_offset() const;

  // ---- points along a segment and drawing helpers ------------------------------------
  std::pair<QPointF, QPointF> _segment_world_point_and_tangent(int index, const Json& ratio) const;
  std::pair<QPointF, QPointF> _segment_screen_point_and_tangent(int index, const Json& ratio) const;
  QString _node_shape_kind(const QString& node_key) const;
  void _draw_node_shape(QPainter& painter, const QPointF& center, double radius, const QString& shape_kind) const;
  std::pair<double, double> _column_screen_size(const Json& row, double default_width_mm,
                                                double default_depth_mm) const;
  std::vector<double> _overlay_side_offsets(const Json& side_mode, double base_offset) const;
  void _draw_segment_finish_overlay(QPainter& painter, int index, const QColor& color, double width, bool dashed,
                                    const Json& side_mode, double offset_px);

  // ---- hit tests and pointer helpers -------------------------------------------------
  double _segment_hit_distance(int index, const QPointF& point) const;
  bool _point_hits_empty_space(const QPointF& point) const;
  double _segment_ratio_from_screen_point(int index, const QPointF& point) const;
  void _apply_segment_selection(int index, bool ctrl_toggle = false);
  bool _main_column_node_occupied(const QString& node_key, std::optional<int> ignore_index = std::nullopt) const;
  void _update_drag(const QPointF& point);

  // ---- model copies ------------------------------------------------------------------
  // The rows change only through set_sketch_data and this canvas's own gestures, which call
  // rows_changed(): a paint compares them with what it read before only after that. Code
  // that changes _segments in any other way calls rows_changed() too.
  Json _segments = Json::array();
  Json _openings = Json::array();
  Json _kp = Json::array();
  Json _bp = Json::array();
  Json _k = Json::array();
  std::map<long long, Json> _finish_assignment_map;

  // ---- view of the last paint --------------------------------------------------------
  QRectF _last_bounds;
  QRectF _last_rect;
  mutable double _last_scale = 1.0;

  // ---- hit caches, brought up to date by every paint ----------------------------------
  std::vector<ScreenSegment> _screen_segments;
  std::vector<std::vector<QPointF>> _screen_segment_paths;
  std::vector<ScreenNode> _screen_nodes;
  std::vector<NodeHit> _node_hits;
  std::vector<MarkerHit> _marker_hits;
  std::vector<HandleHit> _segment_handle_hits;

  // ---- interaction state -------------------------------------------------------------
  std::optional<MarkerHit> _drag_target;
  int _drag_segment_index = -1;
  QString _drag_segment_endpoint = "end";
  Json _drag_segments_snapshot = Json::array();
  std::optional<QString> _snap_target_key;
  bool _pan_active = false;
  Qt::MouseButton _pan_button = Qt::NoButton;
  QPointF _pan_last_pos;
  std::optional<QString> _blocked_main_column_node_key;
  std::optional<ArmedHandle> _armed_stretch_handle;

 protected:
  // The screen-paint helpers shared with the canvases built on this one.
  // The texts of a paint come in three fonts. In print (and for a text whose face cannot be
  // had by name on screen) each keeps its laid-out texts while its size holds, so a repaint
  // lays out only texts it has not drawn before; on screen the texts are shaped once.
  enum TextRole { DimensionText, LabelText, MarkerText, TextRoleCount };
  struct TextCache {
    double point_size = -1.0;
    LaidOutTexts texts;
  };
  const QStaticText& laid_out_text(TextRole role, double point_size, const QString& text);
  void draw_box_text(QPainter& painter, TextRole role, double point_size, const QRectF& box, Qt::Alignment alignment,
                     const QString& text);
  std::array<TextCache, TextRoleCount> text_caches_;
  // What a lane recording looks keeps of its own (see sketch_lanes.h): its laid-out texts and
  // text faces in fonts of its own, and whether the look it records drew anything but blits.
  struct PaintLane {
    std::array<TextCache, TextRoleCount> text_caches;
    SizedTextFaces faces;
    bool recording_complete = true;
  };
  static thread_local PaintLane* paint_lane_;
  TextCache& text_cache(TextRole role) { return paint_lane_ ? paint_lane_->text_caches[role] : text_caches_[role]; }
  bool& recording_complete() { return paint_lane_ ? paint_lane_->recording_complete : recording_complete_; }
  // A text in its box (a half-transparent rounded white box behind it when `box_alpha` is
  // above 0), turned by `angle` degrees around `anchor`, the box given around the anchor. On
  // screen each text, look and angle is prepared once and blitted, in print drawn as is.
  struct TextBox {
    TextRole role;
    double point_size;
    QRectF box;
    Qt::Alignment alignment;
    QColor colour;
    int box_alpha = 0;
    double box_radius = 0.0;
  };
  void draw_text_box(QPainter& painter, const QPointF& anchor, double angle, const TextBox& look, const QString& text);
  // On screen the texts are shaped once in the widget's font and drawn at each size from
  // then on, taken up when a paint starts; a text's points become pixels at the widget's
  // logical resolution.
  std::shared_ptr<ShapedTexts> shaped_texts_;
  QFont shaped_texts_font_;
  double pixels_per_point_ = 96.0 / 72.0;
  SizedTextFaces text_faces_;
  SizedTextFaces& text_faces() { return paint_lane_ ? paint_lane_->faces : text_faces_; }
  void take_shaped_texts();
  // A marker body on screen from a prepared image of its look, keyed by `key` (which holds
  // every size, angle and colour `draw` uses); drawn around the origin within `area`.
  void draw_look(QPainter& painter, const QPointF& anchor, const QString& key, const QRectF& area,
                 const std::function<void(QPainter&)>& draw);
  // Short segments and dimensions, each a small figure of lines.
  SketchSpriteCache figure_images_{32 * 1024 * 1024};
  // Thousands of labels on a long chain, each a few kilobytes.
  SketchSpriteCache text_images_{48 * 1024 * 1024};
  SketchSpriteCache marker_images_;
  // The canvas colour with its grid, as the last screen paint drew it.
  SketchBackdrop backdrop_;
  void paint_backdrop(QPainter& painter, const QRectF& drawing);
  // Whether a screen box comes near enough to the widget to be drawn.
  bool visible(const QRectF& box) const;

  // ---- looks kept between paints -----------------------------------------------------
  // The generation of what every screen look depends on besides its own item: the view fit
  // and transform, the widget's size and font, the pixel ratio and print mode. It changes
  // with any of them; a look kept under another generation is drawn afresh.
  quint64 take_paint_view(const QPainter& painter, const QRectF& bounds, const QRectF& drawing);
  // Between the two every image the sprite caches blit is also kept in `blits`.
  // end_recording is false when the item drew anything else straight on the painter, which
  // such drawing reports with note_unrecorded_drawing().
  void begin_recording(std::vector<SketchBlit>& blits);
  bool end_recording();
  void note_unrecorded_drawing() { recording_complete() = false; }
  // Marks the rows of the paint in progress as compared with the last paint's until it goes
  // out of scope; a change counts up rows_generation_. Meanwhile the chain's world points
  // and nodes come from what each row gave when it was read (see take_row_facts).
  class CheckedRows {
   public:
    CheckedRows(MasonrySketchCanvas& canvas, bool changed);
    ~CheckedRows();
    CheckedRows(const CheckedRows&) = delete;
    CheckedRows& operator=(const CheckedRows&) = delete;

   private:
    MasonrySketchCanvas& canvas_;
  };
  quint64 rows_generation_ = 1;
  // One item's look on screen in a kept layer: the view it was drawn under (0: draw it
  // afresh), its blits when they hold all of it, and the screen area its drawing covers.
  struct KeptLook {
    quint64 view = 0;
    bool recorded = false;
    std::vector<SketchBlit> blits;
    QRect bounds;
  };
  struct KeptLayer {
    QImage image;
    quint64 view = 0;
    size_t items = 0;
    std::vector<QRect> drawn;  // the bands of device pixels its looks lay in, the rest being clear
  };
  // Brings `layer` up to every item's look in order on a clear image, then draws the ground
  // and the layer over it onto `painter`. An item whose look is not of `view` is drawn afresh
  // by draw(on, i) and its blits kept; only the screen area of such items is painted again,
  // unless the view, the size or the count of items changed. `reach(i)` bounds what item i
  // draws besides blits. When the view only moved by whole pixels since the layer was drawn,
  // the layer is scrolled in place and only the uncovered strips are painted again: a look
  // whose own inputs held (its annotation side, whether it shows) moves with it instead of
  // being drawn afresh, and shifted(i, delta) moves item i's kept hit entries.
  // When the whole layer is new and many items are, those for which on_lane(i) holds are
  // recorded on lanes at once: draw(on, i) must then read the canvas only, and leave what it
  // adds to the canvas to the items on_lane refuses. Other looks to record on the same lanes
  // (the markers that go on after the layer) come in `more`; whether they were recorded
  // shows in their own kept views.
  struct MoreLaneWork {
    size_t count = 0;
    std::function<void(QPainter&, size_t)> record;
  };
  void paint_kept_layer(QPainter& painter, KeptLayer& layer, const std::vector<KeptLook*>& looks, quint64 view,
                        const std::function<void(QPainter&)>& ground,
                        const std::function<void(QPainter&, size_t)>& draw,
                        const std::function<QRectF(size_t)>& reach,
                        const std::function<void(size_t, const QPointF&)>& shifted,
                        const std::function<bool(size_t)>& on_lane = {}, const MoreLaneWork* more = nullptr);
  // Runs record(on, k) for every k below `count` on lanes at once, each lane with texts and a
  // scratch for new looks of its own and a painter `on` whose drawing shows nowhere; false,
  // running nothing, when there are too few to be worth the lanes.
  bool run_on_lanes(size_t count, double ratio, const std::function<void(QPainter&, size_t)>& record);
  // Records on lanes the items of `looks` that on_lane takes and that are not kept under
  // `view`; false, recording nothing, when there are too few.
  bool record_on_lanes(const std::vector<KeptLook*>& looks, quint64 view, double ratio,
                       const std::function<bool(size_t)>& on_lane, const std::function<void(QPainter&, size_t)>& record,
                       const MoreLaneWork* more = nullptr);
  // A painter on an image set up as the widget's own painter starts.
  void begin_like_widget(QPainter& on) const;
  // A painter set up like the widget's on an image where nothing shows: what it records of
  // the looks it draws is what counts.
  struct UnseenPainter {
    UnseenPainter(const MasonrySketchCanvas& canvas, double ratio);
    QImage image;
    QPainter painter;
  };
  // A kept look drawn under the view just before a pan of whole pixels moves with the pan:
  // its blits and its point are moved and its view becomes `view`.
  void follow_pan(quint64& kept_view, std::vector<SketchBlit>& blits, QPointF& point, quint64 view) const;
  // Lines the kept node looks up with the nodes of this paint by key, so that a node added
  // or gone does not shift the looks of the nodes after it.
  template <class Kept>
  static void align_by_key(std::vector<Kept>& kept, const std::vector<std::pair<QString, QPointF>>& nodes) {
    bool aligned = kept.size() == nodes.size();
    for (size_t i = 0; aligned && i < nodes.size(); ++i) aligned = kept[i].key == nodes[i].first;
    if (aligned) return;
    QHash<QString, Kept*> by_key;
    for (Kept& look : kept) by_key.insert(look.key, &look);
    std::vector<Kept> next(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
      const auto found = by_key.find(nodes[i].first);
      if (found == by_key.end()) continue;
      next[i] = std::move(**found);
      by_key.erase(found);
    }
    kept = std::move(next);
  }

  // ---- what each row gives the chain ------------------------------------------------
  // The paints keep, for each row read afresh, its family mark, its end nodes and its
  // sampled world path: the chain's nodes, codes and world points are then taken from these
  // instead of from every row, and only when what they depend on changed. A paint calls
  // resize_row_facts with the count of rows, then take_row_facts for each row it read anew.
  void rows_changed() {
    rows_dirty_ = true;
    given_rows_.reset();
  }
  // The rows that may differ from what the paints read, given the count read: all of them,
  // or only those set_sketch_data found changed. They then count as read.
  struct ChangedRows {
    bool all = false;
    std::vector<size_t> rows;
  };
  ChangedRows take_changed_rows(size_t read_count);
  void resize_row_facts(size_t count);
  // Whether a paint has compared the rows and the facts follow them.
  bool painting_rows() const { return rows_checked_; }
  void take_row_facts(size_t index, const Json& row);
  // Reads anew every row that may have changed and differs from what its look (`read`,
  // `row`) was made of: the row's facts first, then read(i, row) makes its look. Answers
  // whether any row was read or the count of rows changed.
  template <typename Look, typename Read>
  bool read_changed_rows(std::vector<Look>& looks, Read&& read) {
    const ChangedRows which = take_changed_rows(looks.size());
    bool changed = looks.size() != _segments.size();
    looks.resize(_segments.size());
    resize_row_facts(_segments.size());
    const size_t count = which.all ? looks.size() : which.rows.size();
    for (size_t k = 0; k < count; ++k) {
      const size_t i = which.all ? k : which.rows[k];
      if (i >= looks.size()) continue;
      const Json& row = _segments[i];
      if (looks[i].read && looks[i].row == row) continue;
      take_row_facts(i, row);
      read(i, row);
      changed = true;
    }
    return changed;
  }
  // A number new with every reading of the row (0 outside the rows).
  quint64 row_stamp(int index) const;
  // Counts up when a row's end nodes or the count of rows change.
  quint64 nodes_generation() const { return nodes_generation_; }
  // The codes of the rows ("MW-1", ...) for the prefix, counted again only when a row's
  // mark, the count of rows or the prefix changed. Only while painting.
  const std::vector<QString>& chain_codes(const QString& prefix);

  // ---- hit lists near a point --------------------------------------------------------
  // A grid over the centres of a hit list (entries with `center` and `radius`), built on the
  // first query after a paint refilled the lists: a query answers, ascending, the entries
  // that may hold the point, so a caller walks them as it walked the whole list.
  struct HitGrid {
    geometry::BoxGrid grid;
    double reach = 0.0;  // the largest radius in the list
    quint64 generation = 0;
    std::vector<int> found;
  };
  // Sizes the segment hit caches and the caller's boxes of their paths to `count`; true when
  // any size changed, so that every entry is to be refilled.
  template <class Box>
  bool fit_segment_hit_caches(size_t count, std::vector<Box>& boxes) {
    if (_screen_segments.size() == count && _screen_segment_paths.size() == count && boxes.size() == count) {
      return false;
    }
    _screen_segments.resize(count);
    _screen_segment_paths.resize(count);
    boxes.resize(count);
    return true;
  }
  // Counts up whenever a paint refills the hit lists.
  void hit_lists_refilled() { ++hit_lists_generation_; }
  // Over _node_hits.
  mutable HitGrid node_grid_;
  template <class Hit>
  const std::vector<int>& hits_near(HitGrid& index, const std::vector<Hit>& hits, const QPointF& point,
                                    double least_reach = 0.0) const {
    if (index.generation != hit_lists_generation_ || index.grid.size() != hits.size()) {
      std::vector<QRectF> boxes;
      boxes.reserve(hits.size());
      index.reach = 0.0;
      for (const Hit& hit : hits) {
        boxes.emplace_back(hit.center, hit.center);
        const double radius = std::fabs(hit.radius);
        if (!(radius <= index.reach)) index.reach = radius;  // a radius off the number line wins
      }
      index.grid.build(boxes);
      index.generation = hit_lists_generation_;
    }
    index.grid.candidates(point, std::max(index.reach, least_reach), index.found);
    return index.found;
  }

  // Whether the last screen paint showed the segment's dimension and its label.
  std::pair<bool, bool> _segment_texts_shown(int index) const;
  // Whether the last paint showed the label of marker `index` of its kind (openings,
  // practical columns, practical beams, main columns).
  bool _marker_label_shown(size_t kind, size_t index) const { return marker_label_shown(kind, index); }
  // The screen boxes the last screen paint crowded: a segment's dimension and label, and the
  // label of an OP, KP or BP marker on its wall.
  std::pair<QRectF, QRectF> _segment_text_boxes(int index) const;
  QRectF _marker_label_box(size_t kind, size_t index) const;
  // Where a segment's label lies on screen, as the bounds of its turned box.
  QRectF _segment_label_box(const QPointF& start, const QPointF& end, const std::optional<QPointF>& mid = std::nullopt,
                            const std::optional<QPointF>& tangent = std::nullopt) const;

 private:
  // A node drawn with an outline and a fill: on screen from a prepared image of its look
  // (a thousand nodes are a thousand blits), in print as vector shapes.
  void draw_node(QPainter& painter, const QPointF& center, double radius, const QString& shape,
                 const QColor& outline, const QColor& fill);
  SketchSpriteCache node_images_;
  // The screen bounding boxes of the cached segment paths, with the endpoints they were
  // taken from: a hit test skips a path whose box lies beyond the tolerance and measures
  // only the few near the pointer. Set by the paint; a path refilled otherwise since is
  // measured in full, and a changed count takes them again.
  struct PathBox {
    QRectF box;
    QPointF start;
    QPointF end;
    size_t points = 0;
    bool finite = true;
  };
  mutable std::vector<PathBox> path_boxes_;
  static PathBox path_box(const std::vector<QPointF>& path);
  void take_path_boxes() const;
  const std::vector<PathBox>& path_boxes() const;
  // A path that may lie within the tolerance of the point (never false for a hit).
  bool path_may_hit(size_t index, const QPointF& point, double tolerance) const;
  bool painting_ = false;
  // The annotation and text scales of the view, taken when a paint starts: a busy paint asks
  // for them thousands of times, each a power. Asked under another view they are worked out.
  struct ViewScales {
    double view_scale = std::numeric_limits<double>::quiet_NaN();
    double multiplier = 1.0;
    double annotation = 1.0;
    double text = 1.0;
    double last_scale = std::numeric_limits<double>::quiet_NaN();
    double marker_pixels_per_metre = 1.0;
  };
  ViewScales view_scales_;
  void take_view_scales();
  struct PaintView {
    QRectF bounds;
    QRectF drawing;
    double view_scale = 0.0;
    QPointF view_offset;
    QSize size;
    QFont font;
    double ratio = 0.0;
    bool pdf = false;
    double pdf_multiplier = 0.0;
    bool operator==(const PaintView&) const = default;
  };
  PaintView paint_view_;
  quint64 paint_view_generation_ = 0;
  // The generation the current view follows when it differs from it only by a pan of whole
  // device pixels, and that pan.
  std::optional<std::pair<quint64, QPointF>> view_shift_;
  bool recording_complete_ = true;
  // Asked twice for every look a zoom step records: no list is made for it.
  std::array<SketchSpriteCache*, 4> sprite_caches() {
    return {&node_images_, &text_images_, &marker_images_, &figure_images_};
  }
  bool rows_checked_ = false;
  mutable quint64 chain_nodes_generation_ = 0;
  mutable std::vector<std::pair<QString, QPointF>> chain_nodes_;
  struct RowFacts {
    quint64 stamp = 0;
    QString mark;
    QString start_key;
    QString end_key;
    QPointF start;
    QPointF end;
    std::vector<QPointF> world_path;
  };
  std::vector<RowFacts> row_facts_;
  bool rows_dirty_ = true;
  // The rows as the owner last handed them in, while _segments holds them with their marks
  // written (none after the canvas changed _segments itself), the prefix they were marked
  // with, and the rows found changed since the last paint.
  std::optional<Json> given_rows_;
  QString given_prefix_;
  std::vector<size_t> changed_rows_;
  quint64 row_stamps_ = 0;
  quint64 nodes_generation_ = 1;
  quint64 marks_generation_ = 1;
  QString facts_prefix_;
  quint64 chain_codes_generation_ = 0;
  std::vector<QString> chain_codes_;
  quint64 hit_lists_generation_ = 1;
  mutable HitGrid marker_grid_;
  // The grid over the segments' path boxes, built again when a path changed.
  mutable geometry::BoxGrid segment_grid_;
  mutable bool segment_grid_stale_ = true;
  mutable std::vector<int> segment_found_;
  // The segments whose paths may come within the reach of the point, ascending.
  const std::vector<int>& segments_near(const QPointF& point, double reach) const;

  // Painting steps.
  void paint_sketch(QPainter& painter);
  void paint_empty_hint(QPainter& painter, const QRectF& rect);
  // The primary segment's handle hit entries, and its handles when drawn.
  void paint_handles(QPainter& painter, int index, bool draw);
  // The nodes' screen points, taken before anything is drawn: the columns on nodes stand on
  // them, and are recorded with the segments.
  void place_nodes();
  std::vector<std::pair<QString, QPointF>> placed_nodes_;
  // With `gathered`, the nodes' looks are recorded only and their lists added there in order,
  // to be put on with the markers'; `rebuilt` tells whether any was recorded anew.
  void paint_nodes(QPainter& painter, quint64 view, bool raster,
                   std::vector<const std::vector<SketchBlit>*>* gathered = nullptr, bool* rebuilt = nullptr);
  void draw_node_ring(QPainter& painter, const QPointF& center, double radius, const QString& shape,
                      const QColor& colour);
  // With `gathered` (the nodes' looks), the markers' looks join them on the overlay.
  void paint_markers(QPainter& painter, quint64 view, bool raster,
                     std::vector<const std::vector<SketchBlit>*>* gathered = nullptr, bool nodes_rebuilt = false);
  // A segment read once from its row, its screen path under one view, and the state its look
  // on screen was last drawn from, with the blits and hit entries of that drawing.
  struct PreparedSegment {
    bool read = false;
    Json row;
    std::vector<QPointF> world_path;
    bool arc = false;
    QPointF world_mid;
    QPointF world_tangent;
    QString length_text;

    quint64 view = 0;  // the view the screen path is taken under, 0 for none
    quint64 hit_view = 0;  // the view of its entries in the hit caches, 0 for none
    std::vector<QPointF> path;
    QRectF box;
    QPointF mid;
    QPointF tangent;
    bool shown = true;
    // On screen, whether its dimension and its label show (crowded ones do not).
    bool dimension_shown = true;
    bool label_shown = true;

    KeptLook look;
    int look_side = 0;
    bool look_shown = true;
    bool look_dimension_shown = true;
    bool look_label_shown = true;
    QString look_label;
    bool look_selected = false;
    bool look_primary = false;
    QString look_armed;
    std::optional<Json> look_finish;
    std::vector<HandleHit> handle_hits;
  };
  std::vector<PreparedSegment> segments_;
  // Level of detail on screen: sets each segment's dimension_shown and label_shown, leaving
  // out what crowds texts shown already (the selected segments' always show): the codes give
  // way to the markers' labels, the lengths to both.
  void place_segment_texts();
  // A segment's dimension text box and its code's box on screen.
  std::pair<QRectF, QRectF> segment_text_boxes(const PreparedSegment& segment) const;
  // Reads the rows that differ from the last paint's; true when any did.
  bool take_rows();
  quint64 bounds_generation_ = 0;
  bool bounds_pdf_ = false;
  QRectF bounds_;
  // On screen the backdrop and every segment as the last paint drew them, in one image: a
  // paint in which no segment's look changed copies it; otherwise it is drawn again,
  // unchanged segments from their kept blits.
  KeptLayer segments_layer_;
  void paint_segments_layer(QPainter& painter, const QRectF& drawing, quint64 view);
  void paint_segment(QPainter& painter, size_t index, bool raster);
  // A node's or a marker's look on screen as its last paint drew it, with what it was drawn
  // from.
  struct KeptNode {
    quint64 view = 0;  // 0 for none
    QString key;
    QPointF center;
    QString status;
    std::optional<QString> type;
    bool blink = true;
    bool selected = false;
    bool snapped = false;
    std::vector<SketchBlit> blits;
  };
  std::vector<KeptNode> kept_nodes_;
  // What a marker's look and hit entries depend on besides its own row and the view: the
  // reading of its host row, the count of rows and, for a column on a node, the chain's nodes.
  struct MarkerHost {
    quint64 stamp = 0;
    size_t rows = 0;
    quint64 nodes = 0;
    bool operator==(const MarkerHost&) const = default;
  };
  struct KeptMarker {
    quint64 view = 0;  // 0 for none
    MarkerHost host;
    Json row;
    // The screen box whose nearness to the widget decided whether the marker was drawn.
    QRectF shown_box;
    bool shown = false;
    bool label_shown = true;
    std::vector<SketchBlit> blits;
    std::vector<MarkerHit> hits;
  };
  // Level of detail on screen: per marker (by kind, then index) whether its label shows;
  // labels piled on one another are left out as the segments' are, the OP, KP and BP labels
  // the main columns' first, then the OP, KP and BP labels giving way to them, all giving way
  // to the selected segments' texts. Print shows every label.
  std::array<std::vector<char>, 4> marker_labels_shown_;
  void place_marker_labels(bool raster);
  // Crowds the main columns' labels, giving way to what `kept` keeps; gives what it keeps
  // and the labels that show.
  LabelCrowding place_main_column_labels(LabelCrowding kept);
  // The marker labels that show on screen and the selected segments' texts, to which the
  // segments' codes and lengths give way: placed by each paint for its segment texts, which
  // take them.
  LabelCrowding taken_labels_;
  // Where a main column stands on screen (none when it has no host), the wall it counts on,
  // and the node it stands on ("" on a wall).
  struct ColumnPlace {
    QPointF center;
    int segment_index = -1;
    QString node_key;
  };
  std::optional<ColumnPlace> main_column_place(const Json& row) const;
  // Where each marker stands on screen under the paint's view, taken once a paint before
  // anything is drawn (by kind, then index): an OP, KP or BP on its wall's point and
  // tangent when its wall is there, a main column where main_column_place puts it.
  struct MarkerPlace {
    bool hosted = false;
    QPointF center;
    QPointF tangent;
    std::optional<ColumnPlace> column;
    // A main column's outline on screen, when the label crowding took it.
    std::optional<QRectF> outline;
  };
  std::array<std::vector<MarkerPlace>, 4> marker_places_;
  // What a marker's row gives its place, read again only when the row, its wall's reading,
  // the count of walls or (on a node) the chain's nodes changed: its host, the wall it counts
  // on, whether it stands on a node, and its point and tangent on that wall in the world.
  struct MarkerReading {
    bool read = false;
    Json row;
    size_t rows = 0;
    quint64 stamp = 0;
    quint64 nodes = 0;
    std::optional<MarkerHost> host;
    int segment_index = -1;
    bool on_node = false;
    std::optional<std::pair<QPointF, QPointF>> world;
  };
  std::array<std::vector<MarkerReading>, 4> marker_readings_;
  const MarkerReading& marker_reading(size_t kind, size_t i);
  // The screen box of a main column's turned body around `center`, and its label's box.
  QRectF main_column_outline(const Json& row, const QPointF& center) const;
  QRectF main_column_label_box(const QRectF& outline) const;
  static QString main_column_label(size_t i);
  std::vector<QString> main_column_labels_;  // by index, as many as were crowded
  // The label of an OP, KP or BP marker, made only where it is drawn.
  static QString marker_label(size_t kind, size_t i);
  bool marker_label_shown(size_t kind, size_t i) const;
  // The label box of an OP, KP or BP marker at `center` on its segment's screen normal.
  QRectF marker_label_box(size_t kind, const QPointF& center, const QPointF& normal) const;
  // Openings, practical columns, practical beams, main columns.
  std::array<std::vector<KeptMarker>, 4> kept_markers_;
  // The markers whose kept looks do not hold for this paint, found before the segments are
  // drawn so that they are recorded on the same lanes; what the paint of the markers takes.
  struct PendingMarker {
    size_t kind;
    size_t i;
    MarkerHost host;
  };
  std::vector<PendingMarker> pending_markers_;
  std::vector<std::optional<MarkerHost>> marker_hosts_;
  void find_pending_markers(quint64 view, bool raster);
  MoreLaneWork pending_marker_work(quint64 view);
  // Whether the marker's kept look holds for this paint (following a pan by whole pixels).
  bool marker_is_kept(KeptMarker& kept, const Json& row, const MarkerHost& host, quint64 view, bool raster);
  void replay_marker(QPainter& painter, const KeptMarker& kept);
  // Many nodes and markers are put together on an image of their own, in bands on lanes, and
  // that image is put on: one by one they cost the paint more than their pixels. The image is
  // kept while no node's or marker's look changed and the view held.
  struct KeptOverlay {
    QImage image;
    quint64 view = 0;
    size_t looks = 0;
    std::vector<QRect> area;  // the bands its images lie in, the rest being clear
  };
  KeptOverlay overlay_;
  // The rows of one kind of marker, in the order above, and one of them.
  const Json& marker_list(size_t kind) const;
  const Json& marker_row(size_t kind, size_t i) const;
  // What the marker's look depends on besides its row; none when it is not drawn at all.
  std::optional<MarkerHost> marker_host(size_t kind, const Json& row) const;
  // Draws marker i of `kind` and adds its hit entries to `hits`; its look is kept when it
  // drew blits alone. On a lane it reads the canvas only (its hits are its own list).
  void build_marker(QPainter& painter, size_t kind, size_t i, const MarkerHost& host, quint64 view, bool raster,
                    std::vector<MarkerHit>& hits);
  // Returns the screen box of the column's body.
  QRectF paint_main_column(QPainter& painter, const Json& row, int list_index, int segment_index,
                           const QPointF& center, bool label_shown, std::vector<MarkerHit>& hits);
  void paint_marker_label(QPainter& painter, const QRectF& box, const QString& text, const QColor& color,
                          Qt::Alignment alignment);
  // The screen point of a node drawn in the last paint.
  std::optional<QPointF> screen_node(const QString& key) const;
  bool view_is_valid() const;
  // Input steps.
  void handle_press(QMouseEvent* event);
  void handle_move(QMouseEvent* event);
  void handle_release(QMouseEvent* event);
  void handle_double_click(QMouseEvent* event);
  void handle_wheel(QWheelEvent* event);
  void start_pan(const QPointF& point, Qt::MouseButton button);
  void move_dragged_endpoint(const QPointF& point);
  // The nodes of the press-time chain the dragged endpoint may snap to, taken at its first
  // move (the snapshot holds for the whole drag).
  QSet<QString> drag_snap_keys_;
  int drag_snap_keys_index_ = -1;
  // The nearest node of the last paint within the radius that the filter admits.
  std::optional<ScreenNode> nearest_node(const QPointF& point, double radius,
                                         const std::function<bool(const QString&)>& admits) const;
  const HandleHit* handle_at(const QPointF& point) const;
  const MarkerHit* marker_at(const QPointF& point) const;
  const NodeHit* node_at(const QPointF& point) const;
  void select_alone(int index);
  QString endpoint_node_key(int index, const QString& endpoint) const;
  Json* marker_list(const QString& type);
};

}  // namespace kalvoro::ui
