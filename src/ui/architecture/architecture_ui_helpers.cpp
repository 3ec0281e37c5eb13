/*
 * Styles and fills the combos, number boxes and labels of the architecture forms and turns stored
 * values back into selections and figures. A material record becomes a combo item with a label as
 * text and a map of its fields as data; _selected_combo_row reads that map back and
 * _select_material_product searches it. A placeholder item carries a string instead, which tells
 * it from a product. The functions that refill a combo block its signals, so a caller must itself
 * refresh what depends on the choice, while the selecting functions let them through.
 */
#include "ui/architecture/architecture_ui_helpers.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/architecture/architecture_values.h"
#include "core/common/text.h"
#include "core/geometry/segment_rows.h"
#include "ui/forms/form_values.h"
#include "ui/forms/base_form.h"

namespace kalvoro::ui::architecture_ui {
namespace {

constexpr Qt::Alignment kItemAlignment = Qt::AlignLeft | Qt::AlignVCenter;

const QString kComboRule = QString(
                               "QComboBox { font-size: %1px; font-weight: 600; padding-left: 8px; }\n"
                               "QComboBox QAbstractItemView { font-size: %1px; font-weight: 600; }")
                               .arg(ARCHITECTURE_COMBO_FONT_PX);
const QString kPopupRule = QString(
                               "QAbstractItemView { font-size: %1px; font-weight: 600; }\n"
                               "QAbstractItemView::item { min-height: %2px; padding: 4px 8px; }")
                               .arg(ARCHITECTURE_COMBO_FONT_PX)
                               .arg(ARCHITECTURE_COMBO_ITEM_HEIGHT);

// Looking for the rule first lets a combo be styled repeatedly without its sheet growing; trimmed
// drops the newline that an empty sheet would leave in front.
QString with_rule(const QString& sheet, const QString& rule) {
  if (sheet.contains(rule)) return sheet;
  return (sheet + "\n" + rule).trimmed();
}

void add_item(QComboBox* box, const QString& text, const QVariant& data) {
  box->addItem(text, data);
  box->setItemData(box->count() - 1, static_cast<int>(kItemAlignment), Qt::TextAlignmentRole);
}

// Equal minimum and maximum pin the box, and the width is also stored under BaseForm's property
// key. The callers test box for null first.
void fix_combo_width(QComboBox* box, int width) {
  box->setProperty(BaseForm::COMPACT_WIDTH_PROPERTY, width);
  box->setMinimumWidth(width);
  box->setMaximumWidth(width);
  box->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
  _apply_architecture_combo_style(box);
}

bool is_row_map(const QVariant& data) { return data.typeId() == QMetaType::QVariantMap; }

QString trimmed_lower(const QString& text) { return text.trimmed().toLower(); }

// A value is blank when it is absent, empty text, or a false or zero number.
QString value_text(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return {};
  switch (value.typeId()) {
    case QMetaType::Bool:
      return value.toBool() ? QString("True") : QString();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
      // A number 0 is blank but the text "0" is not: it takes the default branch and stays "0".
      return value.toDouble() == 0.0 ? QString() : value.toString().trimmed();
    default:
      return value.toString().trimmed();
  }
}

}  // namespace

QLabel* _field_label(const QString& text) {
  auto* label = new QLabel(text);
  label->setStyleSheet("font-weight: 600; color: #1f3558;");
  return label;
}

QPushButton* _inline_action_button(const QString& text) {
  auto* button = new QPushButton(text);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(
      "QPushButton { background: #2f5f97; color: #ffffff; border: none; border-radius: 12px;"
      " padding: 6px 14px; font-weight: 600; }"
      "QPushButton:hover { background: #234b78; }"
      "QPushButton:disabled { background: #b7c5da; color: #f7f9fc; }");
  return button;
}

QString _build_sketch_pdf_default_path(const QString& mark, const QString& fallback_name) {
  return build_sketch_pdf_default_path(mark, fallback_name);
}

std::optional<QString> _prompt_sketch_pdf_path(QWidget* parent, const QString& mark, const QString& fallback_name) {
  return prompt_structure_sketch_pdf_path(parent, mark, fallback_name);
}

// The first row is always there and shows a dash for each blank part: " W-01 ", "", "3" and "12
// m2" give "W-01 | - | 3 | 12 m2". Detail rows keep their order, but one with a blank label, or a
// value that is blank or "-", is left out.
DrawingNoteRows compose_architecture_drawing_note_rows(const QString& mark, const QString& descriptor_text,
                                                       const QString& count_text, const QString& quantity_text,
                                                       const DrawingNoteRows& detail_rows) {
  const auto part = [](const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QString("-") : trimmed;
  };
  DrawingNoteRows rows;
  rows.emplace_back("Element", QStringList{part(mark), part(descriptor_text), part(count_text), part(quantity_text)}
                                   .join(" | "));
  for (const auto& [label, value] : detail_rows) {
    const QString clean_label = label.trimmed();
    const QString clean_value = value.trimmed();
    if (clean_label.isEmpty() || clean_value.isEmpty() || clean_value == "-") continue;
    rows.emplace_back(clean_label, clean_value);
  }
  return rows;
}

QString export_architecture_sketch_pdf(QWidget* widget, const QString& file_path, const QString& title,
                                       const DrawingNoteRows& info_rows) {
  return export_structure_sketch_pdf(widget, file_path, title, info_rows);
}

void _refresh_sketch_pdf_toolbar_state(BaseForm* form) {
  if (form) emit form->sketch_export_state_changed();
}

void _configure_number_box(QAbstractSpinBox* box, int width) {
  if (!box) return;
  box->setAlignment(kItemAlignment);
  if (auto* editor = box->findChild<QLineEdit*>()) editor->setAlignment(kItemAlignment);
  box->setMaximumWidth(width);
}

// The box and its popup view each have their own sheet. A sheet is set only when with_rule changed
// it, since setting one makes Qt restyle the widget.
void _apply_architecture_combo_style(QComboBox* box) {
  if (!box) return;
  const QString sheet = with_rule(box->styleSheet(), kComboRule);
  if (sheet != box->styleSheet()) box->setStyleSheet(sheet);
  if (QAbstractItemView* view = box->view()) {
    const QString view_sheet = with_rule(view->styleSheet(), kPopupRule);
    if (view_sheet != view->styleSheet()) view->setStyleSheet(view_sheet);
  }
}

// The popup is allowed to be wider than the box: a width of 200 gives it at least 236.
void _configure_wide_combo(QComboBox* box, int width) {
  if (!box) return;
  fix_combo_width(box, width);
  box->view()->setMinimumWidth(width + 36);
}

void _configure_medium_combo(QComboBox* box, int width) {
  if (!box) return;
  fix_combo_width(box, width);
  box->view()->setMinimumWidth(width + 28);
}

// Measures the items present now, so call it after the combo is filled. With width 120, a widest
// text of 210 and padding 40, the popup is at least 250 wide.
void _configure_compact_combo_with_wide_popup(QComboBox* box, int width, int extra_popup_padding) {
  if (!box) return;
  fix_combo_width(box, width);
  const QFontMetrics metrics(box->view()->font());
  int widest = 0;
  for (int i = 0; i < box->count(); ++i) widest = std::max(widest, metrics.horizontalAdvance(box->itemText(i)));
  box->view()->setMinimumWidth(std::max(width, widest + extra_popup_padding));
}

double _parse_numeric_text(const QVariant& value, double default_value) {
  // The engine's reader of a product text, so that the forms, the workspace and the
  // engine take the same figure from it.
  const QString text = value_text(value);
  // A number 0 counts as blank here, so it gives default_value and not 0.
  if (text.isEmpty()) return default_value;
  return kalvoro::architecture::_parse_numeric_text(Json(text.toStdString()), default_value);
}

// Numbers are cut towards zero, 3.9 to 3 and -0.5 to 0, but text must be a whole number: "3.9"
// gives default_value while " +4 " gives 4.
int _safe_index(const QVariant& value, int default_value) {
  if (!value.isValid() || value.isNull()) return default_value;
  switch (value.typeId()) {
    case QMetaType::Bool:
      return value.toBool() ? 1 : 0;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: {
      const double truncated = std::trunc(value.toDouble());
      // Casting a double outside int's range is undefined, so the range is tested first; isfinite
      // is needed for NaN, which would pass both comparisons.
      if (!std::isfinite(truncated) || truncated < std::numeric_limits<int>::min() ||
          truncated > std::numeric_limits<int>::max()) {
        return default_value;
      }
      return static_cast<int>(truncated);
    }
    default: {
      QString text = value.toString().trimmed();
      if (text.startsWith('+')) text.remove(0, 1);
      bool ok = false;
      const int result = text.toInt(&ok);
      return ok ? result : default_value;
    }
  }
}

// Keeps the chosen type across a refill by its data, which equals its trimmed name; if that name
// is gone, the first one is chosen. Blank names are dropped, duplicates stay.
void _set_master_type_combo_options(QComboBox* box, const QStringList& type_names, const QString& placeholder) {
  if (!box) return;
  const QVariant remembered = box->currentData();
  // Clearing and adding items change the current index; blocked signals keep listeners from
  // reacting to a half-filled list.
  const QSignalBlocker blocker(box);
  box->clear();
  QStringList names;
  for (const QString& name : type_names) {
    if (!name.trimmed().isEmpty()) names << name.trimmed();
  }
  if (names.isEmpty()) {
    add_item(box, placeholder, QString());
    box->setCurrentIndex(0);
    return;
  }
  for (const QString& name : names) add_item(box, name, name);
  const int found = remembered.isValid() ? box->findData(remembered) : -1;
  box->setCurrentIndex(found >= 0 ? found : 0);
}

// The keys "id", "brand" and "product_name" are read back from the combo's data by functions
// below, so a key changed here must change there too.
QVariantMap _material_row_data(const MaterialLibraryRecord& row) {
  return {{"id", static_cast<qlonglong>(row.id)},
          {"usage_scope", to_qstring(row.usage_scope)},
          {"material_group", to_qstring(row.material_group)},
          {"brand", to_qstring(row.brand)},
          {"product_name", to_qstring(row.product_name)},
          {"package", to_qstring(row.package)},
          {"coverage", to_qstring(row.coverage)},
          {"thickness", to_qstring(row.thickness)},
          {"notes", to_qstring(row.notes)},
          {"source_file", to_qstring(row.source_file)},
          {"sort_order", static_cast<qlonglong>(row.sort_order)}};
}

// Brand "A", product "B", no coverage and thickness "5 mm" give "A - B | 5 mm". The label also
// identifies a chosen row that has no id.
QString _material_product_label(const MaterialLibraryRecord& row) {
  const QString brand = to_qstring(row.brand).trimmed();
  const QString product = to_qstring(row.product_name).trimmed();
  const QString coverage = to_qstring(row.coverage).trimmed();
  const QString thickness = to_qstring(row.thickness).trimmed();
  QStringList base;
  if (!brand.isEmpty()) base << brand;
  if (!product.isEmpty()) base << product;
  const QString base_text = base.join(" - ");
  QStringList extras;
  if (!coverage.isEmpty()) extras << coverage;
  if (!thickness.isEmpty()) extras << thickness;
  if (!extras.isEmpty()) return base_text + " | " + extras.join(" | ");
  return base_text.isEmpty() ? product : base_text;
}

void _set_material_product_combo_options(QComboBox* box, const std::vector<MaterialLibraryRecord>& rows,
                                         const QString& placeholder) {
  if (!box) return;
  // The chosen product is found again by its id (by its label when it has none), so a
  // library row whose texts changed stays chosen.
  const QVariant remembered = box->currentData();
  // 0 stands for no id, also when the combo held no product row.
  const long long remembered_id = is_row_map(remembered) ? remembered.toMap().value("id").toLongLong() : 0;
  const QString remembered_label = box->currentText();
  const bool had_row = is_row_map(remembered);
  const QSignalBlocker blocker(box);
  box->clear();
  int found = -1;
  for (const MaterialLibraryRecord& row : rows) {
    if (trim_view(row.product_name).empty()) continue;
    const QVariantMap data = _material_row_data(row);
    const QString label = _material_product_label(row);
    add_item(box, label, data);
    // had_row keeps a placeholder's text from matching a product with the same label.
    const bool same = remembered_id != 0 ? row.id == remembered_id : (had_row && label == remembered_label);
    if (found < 0 && same) found = box->count() - 1;
  }
  if (box->count() == 0) {
    add_item(box, placeholder, QString());
    box->setCurrentIndex(0);
    return;
  }
  box->setCurrentIndex(found >= 0 ? found : 0);
}

// A null box, no current item and a placeholder all give an empty map.
QVariantMap _selected_combo_row(const QComboBox* box) {
  if (!box || box->currentIndex() < 0) return {};
  const QVariant data = box->currentData();
  return is_row_map(data) ? data.toMap() : QVariantMap{};
}

// Tries equal data first, then string data against the trimmed value, then the visible text: "
// Tile " misses the data "Tile" in the first pass and finds it in the second. Without a match the
// current choice stays.
void _set_combo_to_data(QComboBox* box, const QVariant& value) {
  if (!box) return;
  const QString target = value.toString().trimmed();
  int index = -1;
  for (int i = 0; i < box->count() && index < 0; ++i) {
    if (box->itemData(i) == value) index = i;
  }
  if (index < 0 && !target.isEmpty()) {
    for (int i = 0; i < box->count() && index < 0; ++i) {
      const QVariant data = box->itemData(i);
      if (data.typeId() == QMetaType::QString && data.toString() == target) index = i;
    }
  }
  if (index < 0) index = box->findText(target, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (index >= 0) box->setCurrentIndex(index);
}

// Compares trimmed and regardless of case. The brand is preferred, not required: if "Grout" exists
// only under brand B, asking for brand A still selects it. A blank product name picks the first
// item, while an unknown one leaves the choice alone.
void _select_material_product(QComboBox* box, const QString& product_name, const QString& brand) {
  if (!box) return;
  const QString product = trimmed_lower(product_name);
  const QString wanted_brand = trimmed_lower(brand);
  if (product.isEmpty()) {
    if (box->count() > 0) box->setCurrentIndex(0);
    return;
  }
  const auto find = [&](bool with_brand) {
    for (int i = 0; i < box->count(); ++i) {
      const QVariant data = box->itemData(i);
      if (!is_row_map(data)) continue;
      const QVariantMap row = data.toMap();
      if (trimmed_lower(row.value("product_name").toString()) != product) continue;
      if (with_brand && !wanted_brand.isEmpty() && trimmed_lower(row.value("brand").toString()) != wanted_brand) {
        continue;
      }
      return i;
    }
    return -1;
  };
  int index = find(true);
  if (index < 0) index = find(false);
  if (index >= 0) box->setCurrentIndex(index);
}

// The order counts: QDoubleSpinBox rounds to its decimals and clamps a value to its range, so 150
// set before setRange would be cut to the default maximum 99.99. The box has no parent yet, so the
// caller must place it.
QDoubleSpinBox* _decimal_box(int decimals, double minimum, double maximum, const QString& suffix, double value) {
  auto* box = new QDoubleSpinBox;
  box->setDecimals(decimals);
  box->setRange(minimum, maximum);
  box->setSuffix(suffix);
  box->setValue(value);
  configure_spinbox_interaction(box);
  return box;
}

// Returns copies, in order, of the entries that are objects: [{"a":1}, 5, null] gives [{"a":1}]. A
// source that is no array gives an empty array, so the result can be looped over without a test.
Json _object_rows_of(const Json& data, std::string_view key) {
  Json rows = Json::array();
  const Json& source = geometry::segment::_row_value(data, key);
  if (!source.is_array()) return rows;
  for (const Json& row : source) {
    if (row.is_object()) rows.push_back(row);
  }
  return rows;
}

}  // namespace kalvoro::ui::architecture_ui
