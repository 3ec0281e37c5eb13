#pragma once
// One look for the compact fields of the axis-grid sketch panels (footing, column, round
// column, custom profile) and of the wall sketch: white 24 px fields with navy text at
// 11 px, light borders and a blue selection, and the panel's push buttons.
//
// The boundary workspaces and the architecture forms style their fields by other rules
// under the same names; these stay in their own namespace.
#include <QString>

#include "core/common/json.h"

class QAbstractSpinBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QWidget;

namespace kalvoro::ui::grid_sketch {

inline constexpr int _FIELD_HEIGHT = 24;   // px, fixed height of every panel field
inline constexpr int _FIELD_FONT_PX = 11;  // px, font size of field text

// The colours of a push button; the defaults are the plain blue button.
struct ButtonColors {
  QString background = "#345d98";
  QString border = "#274a7b";
  QString text_color = "#ffffff";
  QString hover_background = "#426fb0";
  QString pressed_background = "#27456f";
  QString checked_background = "#244571";
};
// The INPUT buttons: gold with dark text.
ButtonColors input_button_colors();
// The insert toggle of the footing and column sketches.
ButtonColors insert_toggle_colors();

// A QPushButton style sheet: bold 11 px text, 10 px corners, 6 x 10 px padding; hover,
// pressed and checked change only the background.
QString _button_style(const ButtonColors& colors = {});

// Call after the items are added: a fixed width x 24 px box whose own list popup (at most
// 12 rows at once, at least 1) keeps its current row on the pointer and on the box's index.
void _configure_combo_box(QComboBox* box, int width);
// A fixed width x 24 px spin box with arrows and a borderless left-aligned text field.
void _configure_number_box(QAbstractSpinBox* box, int width = 100);

// Selects the entry whose data is the value; with text_fallback, else the entry whose text
// is the value's text in any case. A stored value the list lacks is added as an extra
// entry with the given text (and removed again once another value is selected), so it is
// handed back unchanged; with text_fallback an empty value that matches nothing changes
// nothing.
void _select_combo_value(QComboBox* combo, const Json& value, const QString& extra_text, bool text_fallback = false);

// A white panel group with a 14 px rounded light border, its title in the top margin and
// its labels in the caption colour; at least min_width wide.
void _style_frame_group(QGroupBox* group, int min_width);
// A caption above a field, both centred, 6 px side margins.
QWidget* _card_field(const QString& title, QWidget* widget);
// A 24 px white text field with a rounded border that turns blue on focus.
QLineEdit* _make_text_input(bool read_only = false);

}  // namespace kalvoro::ui::grid_sketch
