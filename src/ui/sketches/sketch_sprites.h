#pragma once
// Small looks a canvas draws many times (node dots, handles, label boxes with their texts,
// marker bodies) rendered once into images and blitted, because antialiased shapes and
// rotated texts drawn one by one dominate a busy paint. Only the raster engine without a
// transform takes the images; PDF and transformed painters draw the shape itself, so
// printed sketches stay vector.
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QVarLengthArray>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kalvoro::ui {

// Whether `painter` draws on a raster device in screen pixels, where prepared images fit.
bool paints_raster_pixels(const QPainter& painter);

struct SketchBlit;
// Puts kept images back where they were put, in their order.
void replay_blits(QPainter& painter, const std::vector<SketchBlit>& blits);
// The same for every list in turn onto `image`, in bands of rows on lanes at once: each pixel
// takes the same images in the same order, so the image is the one replay_blits gives.
void compose_in_bands(QImage& image, const std::vector<const std::vector<SketchBlit>*>& lists);
// Makes the pixels of `area` (in the image's own pixels) clear, row by row.
void clear_pixels(QImage& image, const QRect& area);
// Where boxes lie within `within`, as bands of a few rows, each as wide as the boxes that
// reach it: a long chain running across the widget covers a fraction of its bounding box, and
// clearing or putting on a layer costs by the pixels it goes over. Empty bands are left out.
std::vector<QRect> row_bands(const std::vector<QRect>& boxes, const QRect& within);
// Moves the pixels of a 32-bit image by whole device pixels within it; what is uncovered keeps
// stale pixels for the caller to draw again.
void scroll_in_place(QImage& image, const QPoint& by);

// A point of a look drawn from a prepared image, moved to the nearest quarter pixel: a look
// is prepared once per sixteenth of a pixel it starts at, so at a new scale thousands of
// items would each prepare their own, where on quarter pixels (a shift too small to see)
// items of one size share a handful.
QPointF on_quarter_pixels(const QPointF& point);

// A small premultiplied look sorted for putting on many times: the runs of its opaque
// pixels, copied whole, and the other pixels that show, blended one by one.
struct BlendPlan {
  struct Run {
    int x = 0, y = 0, count = 0;
  };
  QImage image;
  std::vector<Run> opaque;
  std::vector<std::pair<QPoint, QRgb>> partial;
};

// The plan of `image` (premultiplied, at a pixel ratio of 1); an empty plan otherwise.
BlendPlan blend_plan(const QImage& image);
// The look of `plan` put over the opaque `target` with its top left corner at `at`, within
// `clip`, as the raster engine puts an unscaled image on a whole pixel: thousands of small
// looks put on by the painter cost more in its set-up per call than in their pixels. False,
// and nothing put, where the plan or the target does not suit.
bool blend_onto(QImage& target, const BlendPlan& plan, const QPoint& at, const QRect& clip);

// The key of a look: a text and the whole numbers its look is drawn from, packed into one
// string without formatting them, because a busy paint builds thousands of keys.
class SpriteKey {
 public:
  explicit SpriteKey(const QString& text = QString()) : text_(text) {}
  SpriteKey& add(qint64 value);
  // A real counted in steps of `step` (a hundredth of a degree, a thousandth of a pixel).
  SpriteKey& add(double value, double step);
  // The text followed by the numbers.
  QString text() const;

 private:
  QString text_;
  QVarLengthArray<char16_t, 64> packed_;
};

// The canvas colour with its grid, drawn once into an image of the widget's size and then
// copied by every paint until the widget's size, the pixel ratio or the drawing rectangle
// the grid fills changes.
class SketchBackdrop {
 public:
  void draw(QPainter& painter, const QSize& widget_size, const QRectF& drawing,
            const std::function<void(QPainter&)>& draw);
  // The same for a backdrop that depends on more than its rectangle: the caller says
  // whether what it is drawn from changed since the kept image.
  void draw(QPainter& painter, const QSize& widget_size, bool inputs_changed,
            const std::function<void(QPainter&)>& draw);

 private:
  QImage image_;
  QRectF drawing_;
};

// One prepared image a paint put on the screen, where it put it: kept so that a later paint
// of an unchanged item puts the same image in the same place without preparing it again.
struct SketchBlit {
  QPointF at;
  QImage image;
};

// Held by a lane for as long as it records looks (see sketch_lanes.h). Meanwhile every cache
// draws the lane's new looks on a scratch image of the lane's own and keeps each at once,
// so another lane may record the same look while its pixels are still being drawn; every
// lane is done before anything recorded is put on a screen. What a lane blits is only
// recorded, never painted, and each cache records into the list the lane gave it.
class SketchSpriteLane {
 public:
  SketchSpriteLane();
  ~SketchSpriteLane();
  SketchSpriteLane(const SketchSpriteLane&) = delete;
  SketchSpriteLane& operator=(const SketchSpriteLane&) = delete;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

class SketchSpriteCache {
 public:
  // The images kept take at most `maximum_bytes`; past it the cache starts again.
  explicit SketchSpriteCache(qsizetype maximum_bytes = 8 * 1024 * 1024);
  ~SketchSpriteCache();
  SketchSpriteCache(SketchSpriteCache&&) noexcept;
  SketchSpriteCache& operator=(SketchSpriteCache&&) noexcept;
  SketchSpriteCache(const SketchSpriteCache&) = delete;
  SketchSpriteCache& operator=(const SketchSpriteCache&) = delete;

  // Takes the device pixel ratio of the paint that `painter` starts (asking a widget for it
  // is slow, so it is asked once a paint); images of another ratio are dropped.
  void begin(const QPainter& painter);

  // The image for `key`, `half` pixels either side of its centre, drawn once by `draw`
  // around the point (half, half) at the painter's device pixel ratio (taken as `begin`
  // takes it).
  QImage sprite(const QPainter& painter, const QString& key, double half,
                const std::function<void(QPainter&, const QPointF&)>& draw);

  // The prepared image of the look `key` (drawn once, as `draw` below draws it) and where its
  // top left corner lies around the look's origin; nothing is put on a screen. A look that
  // many others start from (the box behind every label of one size) is copied into theirs
  // rather than drawn again for each.
  std::pair<QImage, QPointF> prepared(const QString& key, const QRectF& area,
                                      const std::function<void(QPainter&)>& draw);

  // Draws the look `key` with its own origin at `anchor`: the look is what `draw` paints
  // around the origin within `area`, prepared once (its angle and size belong in the key).
  void draw(QPainter& painter, const QPointF& anchor, const QString& key, const QRectF& area,
            const std::function<void(QPainter&)>& draw);
  // Draws the look `key` when it is prepared already; false when it is not.
  bool draw_prepared(QPainter& painter, const QPointF& anchor, const QString& key) const;

  // A small figure of lines of the `kind` through `points` (a short segment, a dimension with its ticks)
  // in `pen`, as `draw` strokes it through the points it is given, drawn from a prepared
  // image of its shape: a busy sketch strokes thousands of short lines, and the stroker's
  // set-up per line costs more than their pixels. The shape is keyed by its points in
  // sixteenths of a pixel from the whole pixel at the first point, so the image lands where
  // the strokes would. False, and nothing drawn, where the painter takes no images or the
  // figure is too large to be worth keeping.
  // A filled figure (a footing's body) takes its `brush` too.
  bool draw_figure(QPainter& painter, const QString& kind, const QPen& pen, const std::vector<QPointF>& points,
                   const std::function<void(QPainter&, const std::vector<QPointF>&)>& draw,
                   const QBrush& brush = Qt::NoBrush);

  // While set, every image this cache blits is also appended to `blits` (nullptr stops); on
  // a lane, for that lane alone.
  void record_into(std::vector<SketchBlit>* blits);
  // Where the images this cache blits are appended just now (on a lane, that lane's), or
  // nullptr.
  std::vector<SketchBlit>* recording() const;

 private:
  struct Sprite {
    QImage image;
    QPointF origin;  // where the image's top left corner lies around the look's origin
  };
  // A copy, because another lane may add looks meanwhile.
  Sprite prepare(const QString& key, const QRectF& area, const std::function<void(QPainter&)>& draw);
  // A look on an image of its own, drawn whole before anyone may see it.
  Sprite drawn_alone(const QRectF& area, const std::function<void(QPainter&)>& draw);
  std::optional<Sprite> find(const QString& key) const;
  // Keeps `sprite` unless a lane kept one under `key` first, and gives the one kept.
  Sprite keep(const QString& key, const Sprite& sprite);
  void forget(const QString& key);
  // Called with the pages' lock held.
  void start_again();

  // Small looks are kept side by side in shared pages and drawn by one open painter, because
  // an image and a painter of their own per look cost more than its pixels when a zoom asks
  // for thousands of new looks at once. Each look's image views its part of the page.
  struct Page;
  std::shared_ptr<Page> page_;
  std::unique_ptr<struct SpriteScratch> scratch_;
  int shelf_x_ = 0, shelf_y_ = 0, shelf_height_ = 0;

  qsizetype maximum_bytes_;
  qsizetype bytes_ = 0;
  double ratio_ = 1.0;  // the device pixel ratio of the paint in progress
  // The looks by key, spread over shards with a lock each, so that lanes looking up looks
  // at once seldom wait for one another; one more lock guards the pages and their shelves.
  struct Shared;
  std::unique_ptr<Shared> shared_;
  std::vector<SketchBlit>* recording_ = nullptr;
  void blit(QPainter& painter, const QPointF& at, const QImage& image) const;
};

}  // namespace kalvoro::ui
