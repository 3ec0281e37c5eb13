// The frame and protocol of BaseForm; the section layout and styles are in
// form_sections.cpp.
#include "ui/forms/base_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/common/convert.h"
#include "core/common/errors.h"
#include "core/common/form_values.h"
#include "core/common/numbers.h"
#include "core/common/runtime_paths.h"
#include "core/common/text.h"
#include "core/engine/constants.h"
#include "ui/forms/form_values.h"
#include "ui/kit/action_guard.h"
#include "ui/kit/themed_dialogs.h"

namespace kalvoro::ui {

namespace {

const char* const PAGE_STYLE =
    "QScrollArea { border: none; background: #eef2f8; }"
    "QScrollBar:vertical { width: 9px; background: #dde4f0; border-radius: 4px; margin: 0; }"
    "QScrollBar::handle:vertical { background: #8fa3c5; min-height: 32px; border-radius: 4px; }"
    "QScrollBar::handle:vertical:hover { background: #758eb6; }"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
    "#FormContainer { background: #f3f6fc; }";

const char* const TITLE_STYLE =
    "font-weight: bold; font-size: 16px; color: #203a63; border-bottom: 1px solid #c8d2e2;"
    " padding: 1px 0px 4px 0px; margin-bottom: 1px; letter-spacing: 0.1px; background: transparent;";

const char* const ADD_BUTTON_STYLE =
    "QPushButton { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #e0c35d, stop:0.45 #d5b347,"
    " stop:1 #c09a2c); color: #1b2e4c; border: 1px solid #9f7f22; border-top-color: #f3dc8b;"
    " border-radius: 11px; font-weight: bold; font-size: 13px; padding: 8px 22px; }"
    "QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #ecd07a, stop:0.45 #debe5e,"
    " stop:1 #caa33a); border-color: #ad8b2a; }"
    "QPushButton:pressed { background: #b38d24; }";

// A QVariant item datum as a payload value.
Json variant_to_json(const QVariant& value) {
  switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
      return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
      return value.toDouble();
    case QMetaType::Bool:
      return value.toBool();
    case QMetaType::QString:
      return to_utf8(value.toString());
    default:
      return nullptr;
  }
}

// A scalar payload value as an item datum.
QVariant json_to_variant(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number_integer()) return QVariant::fromValue<qlonglong>(value.get<long long>());
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) return to_qstring(value.get<std::string>());
  return {};
}

// Whether an item datum equals a payload value (numbers by value, texts exactly).
bool data_equals(const QVariant& data, const Json& value) {
  const Json datum = variant_to_json(data);
  if (datum.is_null() || value.is_null()) return false;
  if (datum.is_number() && value.is_number() && !value.is_boolean()) {
    return datum.get<double>() == value.get<double>();
  }
  if (datum.is_string() && value.is_string()) return datum.get<std::string>() == value.get<std::string>();
  if (datum.is_boolean() && value.is_boolean()) return datum.get<bool>() == value.get<bool>();
  return false;
}

int find_item_by_data(const QComboBox* combo, const Json& value) {
  for (int i = 0; i < combo->count(); ++i) {
    if (data_equals(combo->itemData(i), value)) return i;
  }
  return -1;
}

// The value as a line edit or combo text shows it.
QString value_text(const Json& value) {
  if (value.is_string()) return to_qstring(value.get<std::string>());
  if (value.is_null()) return {};
  return to_qstring(to_text(value, value.dump()));
}

// A number for a spin box; a value that is not one fails (the caller decides).
double strict_number(const Json& value) {
  if (value.is_boolean()) return value.get<bool>() ? 1.0 : 0.0;
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) {
    if (auto number = parse_number(value.get<std::string>())) return *number;
  }
  throw InvalidInputError("Nilai bukan angka: " + value.dump());
}

bool truth(const Json& value) { return value.is_boolean() ? value.get<bool>() : to_bool(value, false); }

}  // namespace

const QStringList BaseForm::CONCRETE_OPTIONS = {"K175", "K200", "K225", "K250", "K275", "K300", "K325",
                                                "K350", "K375", "K400", "K425", "K450", "K475", "K500"};
const std::vector<int> BaseForm::MAIN_DIA_OPTIONS = {8, 10, 13, 16, 19, 22, 25, 29, 32};
const std::vector<int> BaseForm::STIRRUP_DIA_OPTIONS = {8, 10, 13, 16};

BaseForm::BaseForm(const QString& element_type_key, const QString& title_text, QWidget* parent, bool embedded)
    : QWidget(parent), element_type(element_type_key), title(title_text), _embedded_mode(embedded) {}

BaseForm::~BaseForm() = default;

void BaseForm::initialise() {
  if (initialised_) return;
  initialised_ = true;
  setup_ui();
  apply_defaults();
}

// ---- Fields by payload key --------------------------------------------------------------------

void BaseForm::register_field(const QString& name, QWidget* widget) {
  for (auto& [key, held] : fields_) {
    if (key == name) {
      held = widget;
      return;
    }
  }
  fields_.emplace_back(name, widget);
}

QWidget* BaseForm::field(const QString& name) const {
  for (const auto& [key, held] : fields_) {
    if (key == name) return held.data();
  }
  return nullptr;
}

QStringList BaseForm::field_names() const {
  QStringList names;
  for (const auto& entry : fields_) names << entry.first;
  return names;
}

// ---- Frame --------------------------------------------------------------------------------------

void BaseForm::setup_ui() {
  auto* main_layout = new QVBoxLayout(this);
  main_layout->setContentsMargins(0, 0, 0, 0);
  main_layout->setSpacing(0);

  auto* container = new QWidget;
  auto* container_layout = new QVBoxLayout(container);
  if (!_embedded_mode) {
    _form_scroll_area = new QScrollArea(this);
    _form_scroll_area->setFrameShape(QFrame::NoFrame);
    _form_scroll_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _form_scroll_area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _form_scroll_area->setWidgetResizable(true);
    _form_scroll_area->setStyleSheet(PAGE_STYLE);
    container->setObjectName("FormContainer");
    container_layout->setContentsMargins(10, 6, 10, 6);
    container_layout->setSpacing(6);
    auto* title_label = new QLabel(title.toUpper(), container);
    title_label->setObjectName("FormTitle");
    title_label->setStyleSheet(TITLE_STYLE);
    container_layout->addWidget(title_label);
  } else {
    _form_scroll_area = nullptr;
    container->setObjectName("EmbeddedFormContainer");
    container->setAttribute(Qt::WA_TranslucentBackground, true);
    container->setStyleSheet("#EmbeddedFormContainer { background: transparent; }");
    container_layout->setContentsMargins(0, 0, 0, 0);
    container_layout->setSpacing(6);
  }

  auto* holder = new QWidget(this);
  auto* holder_layout = new QVBoxLayout(holder);
  holder_layout->setContentsMargins(0, 0, 0, 0);
  holder_layout->setSpacing(6);
  build_form(holder_layout);
  _normalize_standard_option_lists();
  _reflow_sections(holder_layout, container_layout);
  holder->hide();
  holder->deleteLater();

  _apply_compact_widget_sizes(container);
  _normalize_grid_layouts(container);
  _apply_left_input_alignment(container);

  if (!_embedded_mode) {
    container_layout->addSpacing(6);
    build_add_button(container_layout);
    container_layout->addStretch();
    _form_scroll_area->setWidget(container);
    main_layout->addWidget(_form_scroll_area);
  } else {
    container_layout->addStretch();
    container->setParent(this);
    main_layout->addWidget(container);
  }
}

void BaseForm::build_form(QVBoxLayout*) {}

void BaseForm::build_add_button(QVBoxLayout* layout) {
  auto* row = new QHBoxLayout;
  btn_add = new QPushButton(QString("INPUT %1 KE PROYEK").arg(element_type.toUpper()));
  btn_add->setObjectName("FormAddButton");
  btn_add->setMinimumSize(280, 44);
  btn_add->setCursor(Qt::PointingHandCursor);
  btn_add->setStyleSheet(ADD_BUTTON_STYLE);
  connect(btn_add, &QPushButton::clicked, this, [this] {
    run_user_action(this, [this] { on_add_clicked(); }, "Error", "Failed to add item: ");
  });
  row->addStretch();
  row->addWidget(btn_add);
  row->addStretch();
  layout->addLayout(row);
}

// ---- Option lists ------------------------------------------------------------------------------

int BaseForm::_parse_dia_value(const Json& value) { return form_values::_parse_dia_value(value); }

bool BaseForm::_is_dia_attr(const QString& name) {
  const QString lower = name.toLower();
  if (lower.contains("concrete") || lower.contains("formtype") || lower.contains("b0type")) return false;
  return lower.contains("dia") || lower.contains("_d_") || lower.startsWith("d_") || lower.endsWith("_d");
}

bool BaseForm::_is_stirrup_attr(const QString& name) {
  const QString lower = name.toLower();
  if (lower.contains("stirrup") || lower.contains("begel") || lower.contains("_bg") || lower.contains("bg_") ||
      lower.contains("spiral")) {
    return true;
  }
  QString compact = lower;
  compact.remove('_');
  return compact.contains("supporttiedia") || compact.contains("midtiedia");
}

void BaseForm::_set_combo_string_items(QComboBox* combo, const QStringList& items, const QString& fallback) {
  if (!combo) return;
  QString target;
  const QVariant data = combo->currentData();
  if (data.metaType().id() == QMetaType::QString && items.contains(data.toString())) {
    target = data.toString();
  } else {
    target = combo->currentText().trimmed();
  }
  if (!items.contains(target)) target = items.contains(fallback) ? fallback : (items.isEmpty() ? QString() : items[0]);
  const bool blocked = combo->blockSignals(true);
  combo->clear();
  for (const QString& item : items) {
    combo->addItem(item, item);
    combo->setItemData(combo->count() - 1, int(Qt::AlignLeft | Qt::AlignVCenter), Qt::TextAlignmentRole);
  }
  const int index = items.indexOf(target);
  combo->setCurrentIndex(index >= 0 ? index : 0);
  combo->blockSignals(blocked);
}

void BaseForm::_set_combo_dia_items(QComboBox* combo, const std::vector<int>& values) {
  if (!combo || values.empty()) return;
  const auto contains = [&](int value) { return std::find(values.begin(), values.end(), value) != values.end(); };
  int target = _parse_dia_value(variant_to_json(combo->currentData()));
  if (!contains(target)) target = _parse_dia_value(Json(to_utf8(combo->currentText())));
  if (!contains(target)) target = values.front();
  const bool blocked = combo->blockSignals(true);
  combo->clear();
  int selected = 0;
  for (int value : values) {
    if (value == target) selected = combo->count();
    combo->addItem(QString("D%1").arg(value), value);
    combo->setItemData(combo->count() - 1, int(Qt::AlignLeft | Qt::AlignVCenter), Qt::TextAlignmentRole);
  }
  combo->setCurrentIndex(selected);
  combo->blockSignals(blocked);
}

void BaseForm::_normalize_standard_option_lists() {
  for (const auto& [name, widget] : fields_) {
    auto* combo = qobject_cast<QComboBox*>(widget.data());
    if (!combo) continue;
    const QString lower = name.toLower();
    if (lower.contains("formtype") || lower.contains("b0type") || lower.contains("hooktype") ||
        lower.contains("stair_model") || lower.contains("steel_grade")) {
      continue;
    }
    if (lower.contains("concrete")) {
      _set_combo_string_items(combo, CONCRETE_OPTIONS, "K250");
    } else if (_is_dia_attr(name)) {
      _set_combo_dia_items(combo, _is_stirrup_attr(name) ? STIRRUP_DIA_OPTIONS : MAIN_DIA_OPTIONS);
    }
  }
}

void BaseForm::populate_formwork_combo(QComboBox* combo) {
  if (!combo) return;
  combo->clear();
  combo->addItem("Plywood", "plywood");
  combo->addItem("Batako", "batako");
}

void BaseForm::populate_lantai_kerja_combo(QComboBox* combo) {
  if (!combo) return;
  combo->clear();
  combo->addItem("Screed (B0)", "screed_b0");
  combo->addItem("Plastik Cor", "plastik_cor");
}

QString BaseForm::checkbox_tick_image_path() {
  return QString::fromStdString(data_file("ui/help_assets/checkbox_tick.svg").generic_string());
}

// ---- Protocol -------------------------------------------------------------------------------------

void BaseForm::apply_defaults() {
  const Json& defaults = engine::element_defaults(to_utf8(element_type));
  if (!defaults.is_object()) return;
  for (const auto& [key, value] : defaults.items()) {
    QWidget* widget = field(to_qstring(key));
    if (!widget) continue;
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
      edit->setText(value_text(value));
    } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
      check->setChecked(truth(value));
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      const int index = find_item_by_data(combo, value);
      if (index >= 0) {
        combo->setCurrentIndex(index);
      } else {
        combo->setCurrentText(value_text(value));
      }
    } else if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
      spin->setValue(static_cast<int>(std::trunc(strict_number(value))));
    } else if (auto* spin_real = qobject_cast<QDoubleSpinBox*>(widget)) {
      double number = strict_number(value);
      if (_widget_uses_mm(spin_real)) number *= 1000.0;
      spin_real->setValue(number);
    }
  }
}

Json BaseForm::get_data() { return Json::object(); }

Json BaseForm::export_draft_data() {
  Json data = get_data();
  return data.is_object() ? data : Json::object();
}

void BaseForm::restore_draft_data(const Json& data) {
  if (!data.is_object()) return;
  for (const auto& [key, value] : data.items()) {
    QWidget* widget = field(to_qstring(key));
    if (!widget) continue;
    try {
      if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        // setText emits no editingFinished, so the mark recall does not fire here.
        edit->setText(value.is_null() ? QString() : value_text(value));
      } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
        check->setChecked(truth(value));
      } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        int index = find_item_by_data(combo, value);
        if (index < 0 && value.is_string()) {
          const QString text = to_qstring(value.get<std::string>());
          for (int i = 0; i < combo->count(); ++i) {
            if (combo->itemText(i).compare(text, Qt::CaseInsensitive) == 0) {
              index = i;
              break;
            }
          }
        }
        if (index >= 0) {
          combo->setCurrentIndex(index);
        } else if (!value.is_null() && !(value.is_string() && value.get<std::string>().empty())) {
          if (combo->isEditable() || value.is_structured()) {
            combo->setCurrentText(value_text(value));
          } else {
            // A stored value the list lacks stays, as an extra entry handed back unchanged.
            const int dia = _is_dia_attr(to_qstring(key)) ? _parse_dia_value(value) : -1;
            combo->addItem(dia > 0 ? QString("D%1").arg(dia) : value_text(value), json_to_variant(value));
            combo->setCurrentIndex(combo->count() - 1);
          }
        }
      } else if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
        spin->setValue(static_cast<int>(round_half_even(strict_number(value), 0)));
      } else if (auto* spin_real = qobject_cast<QDoubleSpinBox*>(widget)) {
        spin_real->setValue(_spinbox_display_value(spin_real, value));
      }
    } catch (const std::exception&) {
      // A value its widget cannot take is skipped; the rest still restore.
      continue;
    }
  }
}

bool BaseForm::validate() { return true; }

bool BaseForm::prefers_local_add_button() { return !_embedded_mode; }

bool BaseForm::on_add_clicked() {
  if (!validate()) return false;
  const Json payload = get_data();
  emit item_added(payload);
  return true;
}

void BaseForm::after_item_added(const Json&) {}

bool BaseForm::supports_sketch_pdf_export() { return false; }

std::optional<QString> BaseForm::export_sketch_pdf(QWidget*) { return std::nullopt; }

void BaseForm::sync_with_project_items(const std::vector<engine::CalculationResult>&) {}

}  // namespace kalvoro::ui
