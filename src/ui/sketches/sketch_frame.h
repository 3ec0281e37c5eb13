#pragma once
// SketchFrame: the looks of a screen paint recorded in their order and composed into a kept
// image of the whole widget. A repaint draws again only where a look came, went, changed
// or changed places in the order since the last paint, and copies the rest from the kept
// image: a busy sketch repaints thousands of looks that did not change around the few that
// did. Where nothing changed the paint is one copy. The frame before the last is kept too,
// for a paint that goes back to it.
//
// While recording, the paint draws through recorder(), a painter whose drawing shows
// nowhere, so that prepared-image caches drawing through it put nothing on the screen;
// every look must reach the frame through image(), fill() or look(). The first look of a
// paint must cover the whole widget opaquely (the backdrop), so that an area drawn again
// starts from it. Only for raster paints at a device pixel ratio of 1: print and scaled
// screens draw straight onto their painter.
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QSize>

#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

namespace kalvoro::ui {

class SketchFrame {
 public:
  SketchFrame();
  ~SketchFrame();
  SketchFrame(const SketchFrame&) = delete;
  SketchFrame& operator=(const SketchFrame&) = delete;

  // Starts recording a paint of a widget of `size`; the painter to draw through meanwhile.
  QPainter& begin(const QSize& size);
  bool recording() const { return recording_; }

  // A prepared image put at `at` as QPainter::drawImage puts it.
  void image(const QPointF& at, const QImage& image);
  // A rectangle filled with one colour.
  void fill(const QRect& rect, const QColor& color);
  // A look `draw` paints with the pen and brush it sets itself, touching no pixel outside
  // `bounds`. Looks of equal signatures and bounds paint equal pixels.
  void look(const QRectF& bounds, QByteArray signature, std::function<void(QPainter&)> draw);

  // Ends the recording: brings the kept image up to date and puts it on `painter`.
  void finish(QPainter& painter);
  // Forgets the kept image; the next paint draws every look.
  void clear();

  // The signature of a look drawn from these numbers.
  static QByteArray signature(std::initializer_list<double> numbers);
  static void append(QByteArray& signature, std::initializer_list<double> numbers);

 private:
  enum class Kind : quint8 { Image, Fill, Look };
  struct Op {
    Kind kind = Kind::Image;
    QRect bounds;  // every pixel it may touch
    quint64 hash = 0;
    QPointF at;     // of an image
    QImage image;   // of an image
    qint64 image_key = 0;
    QRgb color = 0;  // of a fill
    int look = -1;   // into looks_
  };
  struct LookData {
    QByteArray signature;
    std::function<void(QPainter&)> draw;
  };
  // A frame as a paint left it: its image and the ops it was drawn from.
  struct Kept {
    QImage image;  // or null
    std::vector<Op> ops;
    std::vector<LookData> looks;
  };
  // Whether a kept op and a recorded one paint the same pixels.
  bool same(const std::vector<LookData>& kept_looks, const Op& kept, const Op& recorded) const;
  void draw_op(QPainter& painter, const Op& op) const;
  // The areas where the recorded looks differ from the kept ones, or nothing for all.
  std::optional<std::vector<QRect>> damage(const Kept& kept) const;
  // The changed areas clipped to the widget and merged, or nothing where drawing all is cheaper.
  std::optional<std::vector<QRect>> merged_areas(const std::vector<QRect>& changed) const;

  bool recording_ = false;
  QSize size_;
  std::vector<Op> ops_;
  std::vector<LookData> looks_;
  // The last paint's frame and the one before it, which a paint back to the view before
  // the last one starts from.
  Kept latest_;
  Kept before_;
  QImage nowhere_;  // what the recorder draws on
  QPainter recorder_;
};

}  // namespace kalvoro::ui
