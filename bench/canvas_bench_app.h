#pragma once
// The set-up of a sketch canvas benchmark: one headless application for the process and an
// image of the canvas's size that each paint renders into.
#include <stdlib.h>

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <memory>

namespace kalvoro::bench {

class CanvasBenchApp {
 public:
  CanvasBenchApp() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    app_ = std::make_unique<QApplication>(argc_, argv_);
  }

  // Sizes the canvas and the image it paints into.
  void attach(QWidget& canvas, int width, int height) {
    canvas.resize(width, height);
    image = QImage(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    canvas_ = &canvas;
  }
  // One full paint of the attached canvas, hit caches included.
  void paint() { canvas_->render(&image); }

  QImage image;

 private:
  int argc_ = 1;
  char name_[8] = "bench";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
  QWidget* canvas_ = nullptr;
};

}  // namespace kalvoro::bench
