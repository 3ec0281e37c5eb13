#pragma once
// The input looks of the closed-boundary workspaces (floor finish, ceiling, wall finish,
// slab). Captions, hints and combo boxes look as in the segment sketches and are the same
// helpers; the action buttons are taller and the number boxes narrower here, so those two
// have their own rules in this namespace.
#include "ui/sketches/sketch_widget_style.h"

class QAbstractSpinBox;
class QPushButton;
class QString;

namespace kalvoro::ui::boundary_sketch {

using kalvoro::ui::_configure_combo_box;
using kalvoro::ui::_field_label;
using kalvoro::ui::_info_label;

// 28 px high, white bold 11 px text on "#31588b", rounded, a pointing-hand cursor.
QPushButton* _inline_action_button(const QString& text);
// The slab workspace's tool and action buttons, 30 px high: accent "yellow" for INPUT,
// anything else blue.
QPushButton* _tool_button(const QString& text, const QString& accent = "blue");
// Fixed width and a 30 px height, the text left and vertically centred.
void _configure_number_box(QAbstractSpinBox* box, int width = 92);

}  // namespace kalvoro::ui::boundary_sketch
