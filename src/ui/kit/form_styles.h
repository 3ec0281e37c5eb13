#pragma once
// The style sheets of the element forms, in one place so every form looks alike: the
// scrolling page, the title, the add button, the section boxes, the input boxes and the
// rebar side labels. The images they name are data files beside the program. And the one
// way to give any widget a sheet without styling it again for nothing.
#include <QString>

class QWidget;

namespace kalvoro::ui::form_styles {

inline constexpr const char* LIGHT_CARD_GRADIENT =
    "qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #ffffff, stop:0.55 #f8fbff, stop:1 #edf3fb)";
inline constexpr int GROUP_RADIUS = 18;

extern const char* const PAGE_STYLE;
extern const char* const TITLE_STYLE;
extern const char* const ADD_BUTTON_STYLE;
extern const char* const REBAR_SIDE_LABEL_STYLE;
// What every combo of a form ends its style sheet with: its text and its list to the left.
extern const char* const COMBO_LEFT_ALIGNMENT_STYLE;

// A section box: rounded card, title tab, and ticked check boxes drawn with the tick image.
QString group_box_style();
// Line edits and combos; with is_number, spin boxes too, with their arrow buttons. It ends
// with COMBO_LEFT_ALIGNMENT_STYLE, so that a form's combo has its whole sheet from the start:
// a sheet changed after the combo is styled is styled again, with its list.
QString input_style(bool is_number);
// The tick image of ticked check boxes, as an absolute path with forward slashes.
QString checkbox_tick_image_path();

}  // namespace kalvoro::ui::form_styles

namespace kalvoro::ui {

// Gives the widget the style sheet unless it has it already: setting even the same sheet
// again resolves the style of the widget and of everything inside it anew.
void set_style_sheet_if_changed(QWidget* widget, const QString& sheet);

}  // namespace kalvoro::ui
