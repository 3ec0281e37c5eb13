#pragma once
// The look and sizes of the input widgets of the segment sketch workspaces, the filling and
// reading of their combo boxes, and the screen area a workspace may take. Every segment
// sketch builds its input groups with these, so they look the same in all of them.
#include <QRect>
#include <QSet>
#include <QString>
#include <QVariant>

#include <optional>

#include "core/common/json.h"

class QAbstractSpinBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace kalvoro::ui {

inline constexpr int ARCHITECTURE_SKETCH_COMBO_FONT_PX = 12;
inline constexpr int ARCHITECTURE_SKETCH_COMBO_ITEM_HEIGHT = 22;
// The item role after Qt::UserRole that carries a product row's brand.
inline constexpr int SKETCH_PRODUCT_BRAND_ROLE = Qt::UserRole + 1;

QLabel* _field_label(const QString& text);
QLabel* _info_label(const QString& text = {});
QPushButton* _inline_action_button(const QString& text);

void _configure_number_box(QAbstractSpinBox* box, int width = 120);
void _configure_line_box(QLineEdit* edit, int width, int height = 30);
// The rounded sketch combo with its own styled popup whose hovered row follows the pointer.
void _configure_combo_box(QComboBox* combo, int width, int height = 30);
// The platform's plain combo on a white palette.
void _configure_native_combo_box(QComboBox* combo, int width, int height = 30);
void _sync_combo_popup_width(QComboBox* combo, std::optional<int> min_width = std::nullopt);

// Clears tool tips, status tips and What's-This help below widget, skipping the excluded.
void _clear_tooltips_recursive(QWidget* widget, const QSet<QWidget*>& excluded = {});

// The available area of the widget's screen, else of the primary screen; nothing without one.
std::optional<QRect> _available_screen_geometry(const QWidget* widget = nullptr);

// The first item whose data equals value, else (for a non-empty value) whose text does.
void _set_combo_to_data(QComboBox* combo, const QVariant& value);
// The current item's row when its data is a map, else an empty map.
Json _selected_combo_row(const QComboBox* combo);
// Item data carrying a Json row, and the row back.
QVariant _row_item_data(const Json& row);
// A text argument trimmed; the fallback when it is no text or blank.
QString _trimmed_text_arg(const Json& value, const QString& fallback = {});
QString _trimmed_text_arg(const QString& value, const QString& fallback = {});
Json _item_row(const QVariant& data);
void _set_material_product_combo_options(QComboBox* combo, const Json& rows, const QString& placeholder);

}  // namespace kalvoro::ui
