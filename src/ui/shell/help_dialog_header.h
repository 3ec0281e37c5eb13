#pragma once
// The brand header shared by the help dialogs: logo on the left, a centred gold title
// and a light subtitle beside it.
#include <QString>

class QVBoxLayout;
class QWidget;

namespace kalvoro::ui {

// title_font is the CSS of the title's size and weight ("font-size: 16px; font-weight: 700;").
void add_help_dialog_header(QVBoxLayout* layout, QWidget* parent, const QString& title, const QString& subtitle,
                            const QString& title_font);

}  // namespace kalvoro::ui
