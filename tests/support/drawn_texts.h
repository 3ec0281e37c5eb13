#pragma once
// The texts a widget draws when painted as vectors (as print paints it), in the order drawn:
// a paint device whose engine only records each text item.
#include <QPaintDevice>
#include <QImage>
#include <QPaintEngine>
#include <QPainterPath>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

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
  void drawTextItem(const QPointF&, const QTextItem& item) override { texts << item.text(); }
  Type type() const override { return QPaintEngine::User; }
  QStringList texts;
};

class TextRecordingDevice : public QPaintDevice {
 public:
  TextRecordingDevice(int width, int height) : width_(width), height_(height) {}
  ~TextRecordingDevice() override = default;
  QPaintEngine* paintEngine() const override { return &engine_; }
  const QStringList& texts() const { return engine_.texts; }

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

}  // namespace kalvoro::test
