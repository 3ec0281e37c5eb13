/*
 * Builds styled Qt buttons and puts a fixed size and alignment on existing number boxes. The two
 * button builders return new objects without a parent, so the caller takes ownership, usually by
 * adding them to a layout. No state is kept between calls.
 */
#include "ui/sketches/boundary_sketch_style.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QPushButton>

namespace kalvoro::ui::boundary_sketch {

QPushButton* _inline_action_button(const QString& text) {
  auto* button = new QPushButton(text);
  button->setCursor(Qt::PointingHandCursor);
  button->setFixedHeight(28);
  button->setStyleSheet(
      "QPushButton { background: #31588b; color: #ffffff; border: none; border-radius: 10px;"
      " padding: 4px 12px; font-weight: 600; font-size: 11px; }"
      " QPushButton:hover { background: #3b679f; }"
      " QPushButton:pressed { background: #27486f; }"
      " QPushButton:disabled { background: #b8c4d6; color: #eef2f8; }");
  return button;
}

// The accent is compared exactly and case-sensitively, so "Yellow" gives the blue look. The blue
// sheet's checked colour equals its pressed one, so a checkable button stays looking held down
// while it is on.
QPushButton* _tool_button(const QString& text, const QString& accent) {
  auto* button = new QPushButton(text);
  button->setCursor(Qt::PointingHandCursor);
  button->setFixedHeight(30);
  if (accent == "yellow") {
    button->setStyleSheet(
        "QPushButton { background: #d8b632; color: #1e3250; border: 1px solid #c59e17; border-radius: 10px;"
        " padding: 4px 10px; font-weight: 800; font-size: 11px; }"
        " QPushButton:hover { background: #e1c246; }"
        " QPushButton:pressed { background: #c4a022; }");
  } else {
    button->setStyleSheet(
        "QPushButton { background: #31588b; color: #ffffff; border: none; border-radius: 10px;"
        " padding: 4px 10px; font-weight: 700; font-size: 11px; }"
        " QPushButton:hover { background: #3b679f; }"
        " QPushButton:pressed { background: #27486f; }"
        " QPushButton:checked { background: #27486f; }"
        " QPushButton:disabled { background: #b8c4d6; color: #eef2f8; }");
  }
  return button;
}

void _configure_number_box(QAbstractSpinBox* box, int width) {
  if (!box) return;
  box->setFixedWidth(width);
  box->setFixedHeight(30);
  box->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // The typed text sits in a line edit that is a child of the box. It is aligned directly, and a
  // box without such a child is left as it is.
  if (auto* editor = box->findChild<QLineEdit*>()) editor->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

}  // namespace kalvoro::ui::boundary_sketch
