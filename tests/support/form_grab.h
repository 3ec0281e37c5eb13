#pragma once
// Grabs a widget at the size a user sees it and, when KALVORO_SCREENSHOT_DIR names a
// folder, saves it there as <name>.png for looking at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QString>
#include <QWidget>

namespace kalvoro::test {

inline QImage save_grab(QWidget& widget, const QString& name, int width, int height) {
  widget.resize(width, height);
  widget.show();
  QApplication::processEvents();
  const QImage image = widget.grab().toImage();
  EXPECT_EQ(image.width(), width);
  if (const QString folder = qEnvironmentVariable("KALVORO_SCREENSHOT_DIR"); !folder.isEmpty()) {
    image.save(folder + "/" + name + ".png");
  }
  return image;
}

}  // namespace kalvoro::test
