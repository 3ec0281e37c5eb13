#pragma once
// Helpers every architecture form shares: the sketch drawing PDF of an architecture
// sketch, the window's Sketch PDF command state, combo and number-box looks, numbers read
// out of catalogue texts, and the master-type and material-product combos. Nothing here
// keeps state.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>
#include <string_view>
#include <vector>

#include "core/common/json.h"
#include "core/store/store_records.h"
#include "ui/sketches/structure_sketch_pdf.h"

class QAbstractSpinBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QWidget;

namespace kalvoro::ui {
class BaseForm;
}  // namespace kalvoro::ui

// Their own namespace: the sketch workspaces keep helpers of the same names with their
// own looks (ui/sketches/sketch_widget_style.h).
namespace kalvoro::ui::architecture_ui {

inline constexpr int ARCHITECTURE_COMBO_FONT_PX = 12;
inline constexpr int ARCHITECTURE_COMBO_ITEM_HEIGHT = 22;

QLabel* _field_label(const QString& text);
QPushButton* _inline_action_button(const QString& text);

// The sketch PDF path and prompt follow the structure forms' rules.
QString _build_sketch_pdf_default_path(const QString& mark, const QString& fallback_name);
std::optional<QString> _prompt_sketch_pdf_path(QWidget* parent, const QString& mark, const QString& fallback_name);

// ("Element", "mark | descriptor | count | quantity") with "-" for blanks, then the
// detail rows whose label is set and whose value is neither blank nor "-", trimmed.
DrawingNoteRows compose_architecture_drawing_note_rows(const QString& mark, const QString& descriptor_text,
                                                       const QString& count_text, const QString& quantity_text,
                                                       const DrawingNoteRows& detail_rows = {});
// The sketch drawing page with the widget drawn directly; returns the written path.
QString export_architecture_sketch_pdf(QWidget* widget, const QString& file_path, const QString& title,
                                       const DrawingNoteRows& info_rows);
// Brings the hosting window's Sketch PDF command in step with the form, through the
// form's sketch_export_state_changed; a form no window hosts stays as it is.
void _refresh_sketch_pdf_toolbar_state(BaseForm* form);

void _configure_number_box(QAbstractSpinBox* box, int width = 120);
// A decimal box with the form's spin-box interaction.
QDoubleSpinBox* _decimal_box(int decimals, double minimum, double maximum, const QString& suffix, double value);
// Copies of the map rows of a stored list; anything else in it, or no list, gives none.
Json _object_rows_of(const Json& data, std::string_view key);
// Appends the architecture combo rules once; repeated calls change nothing.
void _apply_architecture_combo_style(QComboBox* box);
void _configure_wide_combo(QComboBox* box, int width = 300);
void _configure_medium_combo(QComboBox* box, int width = 220);
// The popup is measured once, over the items present now.
void _configure_compact_combo_with_wide_popup(QComboBox* box, int width, int extra_popup_padding = 48);

// The first unsigned number in the text ("20 m2/sak" gives 20.0, "2,5 mm" 2.5); an
// absent value, blank text, a numeric zero or a text without digits give the default.
double _parse_numeric_text(const QVariant& value, double default_value = 0.0);
// Whole numbers, reals truncated toward zero and texts of whole numbers; else the default.
int _safe_index(const QVariant& value, int default_value = -1);

// Refills without a change signal and keeps the chosen entry when it is still offered.
void _set_master_type_combo_options(QComboBox* box, const QStringList& type_names, const QString& placeholder);
void _set_material_product_combo_options(QComboBox* box, const std::vector<MaterialLibraryRecord>& rows,
                                         const QString& placeholder);
QString _material_product_label(const MaterialLibraryRecord& row);
// The row a material combo item carries, as a map (id, brand, product_name, ...).
QVariantMap _material_row_data(const MaterialLibraryRecord& row);
// The current item's row map, or an empty map.
QVariantMap _selected_combo_row(const QComboBox* box);
void _set_combo_to_data(QComboBox* box, const QVariant& value);
void _select_material_product(QComboBox* box, const QString& product_name, const QString& brand = {});

}  // namespace kalvoro::ui::architecture_ui
