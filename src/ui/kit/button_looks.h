#pragma once
// Looks shared by the push buttons of every window and dialog: how a disabled button shows
// that it ignores clicks, and the red of a button that deletes.
#include <QString>

class QPushButton;
class QWidget;

namespace kalvoro::ui {

// Object name of every button that deletes something.
inline constexpr const char* DANGER_BUTTON_NAME = "DangerButton";

// Style rules for the disabled state of the buttons matched by `selectors` (one or more
// selectors separated by commas), drawn on the navy button gradients: a flat grey-blue
// with dimmed text.
QString disabled_button_rules(const QString& selectors = "QPushButton");

// The button's own style sheet for the red look of a deleting button. Being the button's
// own sheet, it wins over any dialog sheet and holds however late the button is styled.
QString danger_button_style();

// Names the button "DangerButton" and gives it the red look.
void apply_danger_button_look(QPushButton& button);
// A new red deleting button with the text, on the parent.
QPushButton* create_danger_button(const QString& text, QWidget* parent = nullptr);

}  // namespace kalvoro::ui
