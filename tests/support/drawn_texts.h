#pragma once
// The texts a widget draws when painted as vectors (as print paints it), in the order drawn:
// a paint device whose engine only records each text item.
#include <QPaintDevice>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

namespace kalvoro::test {

class TextRecordingEngine : public QPaintEngine {
 public:
  TextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState&) override {}
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawPath(const QPainterPath&) override {}
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
  void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
  void drawTextItem(const QPointF& at, const QTextItem& item) override {
    texts << item.text();
    const QRectF box(at.x(), at.y() - item.ascent(), item.width(), item.ascent() + item.descent());
    boxes.push_back(painter() ? painter()->combinedTransform().mapRect(box) : box);
  }
  Type type() const override { return QPaintEngine::User; }
  QStringList texts;
  std::vector<QRectF> boxes;  // where each text lies on the device
};

class TextRecordingDevice : public QPaintDevice {
 public:
  TextRecordingDevice(int width, int height) : width_(width), height_(height) {}
  ~TextRecordingDevice() override = default;
  QPaintEngine* paintEngine() const override { return &engine_; }
  const QStringList& texts() const { return engine_.texts; }
  const std::vector<QRectF>& boxes() const { return engine_.boxes; }

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth: return width_;
      case PdmHeight: return height_;
      case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
      case PdmDepth: return 32;
      case PdmNumColors: return 0x7fffffff;
      case PdmWidthMM: return width_ * 254 / 960;
      case PdmHeightMM: return height_ * 254 / 960;
      default: return 0;
    }
  }

 private:
  int width_;
  int height_;
  mutable TextRecordingEngine engine_;
};

// What `widget` draws as text when rendered onto a vector device of its size.
inline QStringList drawn_texts(QWidget& widget) {
  TextRecordingDevice device(widget.width(), widget.height());
  widget.render(&device);
  return device.texts();
}

// The pairs of texts drawn on `device` whose boxes overlap, as "A / B".
inline QStringList overlapping_texts(const TextRecordingDevice& device) {
  QStringList pairs;
  const std::vector<QRectF>& boxes = device.boxes();
  for (size_t i = 0; i < boxes.size(); ++i) {
    for (size_t j = i + 1; j < boxes.size(); ++j) {
      if (boxes[i].intersects(boxes[j])) pairs << device.texts()[static_cast<qsizetype>(i)] + " / " + device.texts()[static_cast<qsizetype>(j)];
    }
  }
  return pairs;
}

}  // namespace kalvoro::test
