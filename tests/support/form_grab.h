#pragma once
// Grabs a widget at the size a user sees it and, when KALVORO_SCREENSHOT_DIR names a
// folder, saves it there as <name>.png for looking at.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QString>
#include <QStringList>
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

// The visible fields (line edits, spin and combo boxes) inside the box that stick out of its
// contents: a layout squeezed below its fields' fixed sizes cuts them.
inline QStringList fields_outside(QWidget& box) {
  QStringList cut;
  for (QWidget* field : box.findChildren<QWidget*>()) {
    if (!field->isVisible() || !(qobject_cast<QAbstractSpinBox*>(field) || qobject_cast<QComboBox*>(field) ||
                                 qobject_cast<QLineEdit*>(field)))
      continue;
    if (qobject_cast<QLineEdit*>(field) && qobject_cast<QAbstractSpinBox*>(field->parentWidget())) continue;
    const QRect inside(field->mapTo(&box, QPoint(0, 0)), field->size());
    if (!box.contentsRect().contains(inside))
      cut << QStringLiteral("%1 at %2, %3").arg(field->metaObject()->className()).arg(inside.x()).arg(inside.y());
  }
  return cut;
}

}  // namespace kalvoro::test
