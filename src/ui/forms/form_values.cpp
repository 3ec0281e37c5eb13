/*
 * Converts between JSON payload values and what form widgets show, and builds and operates the
 * spin boxes and combos of the forms. Lengths are metres in the payload and millimetres on widgets
 * whose suffix says so. Combo entries carry their value as item data; variant_to_json and
 * json_to_variant translate it, and the lookup and selection functions compare through them. Spin
 * boxes get an event filter on their inner editor that turns presses over the arrows into steps.
 */
#include "ui/forms/form_values.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSpinBox>

#include <algorithm>
#include <cmath>

#include "core/common/convert.h"
#include "core/common/errors.h"
#include "core/common/form_values.h"
#include "core/common/numbers.h"
#include "core/common/text.h"
#include "ui/forms/option_lists.h"

namespace kalvoro::ui {

namespace {

// Numbers as themselves, numeric texts parsed; nothing for anything else.
std::optional<double> read_number(const Json& value) { return to_optional_double(value); }

// QAbstractSpinBox keeps its editor protected; the spin box classes answer for it.
QLineEdit* inner_editor(QAbstractSpinBox* spinbox) {
  return spinbox ? spinbox->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QString widget_suffix(const QWidget* widget) {
  if (auto* spin = qobject_cast<const QSpinBox*>(widget)) return spin->suffix();
  if (auto* spin = qobject_cast<const QDoubleSpinBox*>(widget)) return spin->suffix();
  return {};
}

}  // namespace

QString fixed_decimals_text(double value, int decimals) { return to_qstring(format_fixed(value, decimals)); }

// Null, false, a numeric zero and blank text all count as missing and give the fallback. The text
// "0" is not a number here and is kept.
QString _safe_pdf_text(const Json& value, const QString& fallback) {
  if (value.is_null()) return fallback;
  if (value.is_boolean() && !value.get<bool>()) return fallback;
  if (value.is_number() && value.get<double>() == 0.0) return fallback;
  const QString text = value.is_string() ? to_qstring(value.get<std::string>()).trimmed()
                                         : to_qstring(to_text(value, value.dump())).trimmed();
  return text.isEmpty() ? fallback : text;
}

QString _mm_text_from_m(const Json& value) { return to_qstring(form_values::_mm_text_from_m(value)); }

// Numeric text works as well as numbers: "0.25" gives 250. Anything unreadable gives 0.
double _m_to_mm_value(const Json& value) {
  const auto number = read_number(value);
  return number ? *number * 1000.0 : 0.0;
}

double _mm_to_m_value(const Json& value) {
  const auto number = read_number(value);
  return number ? *number / 1000.0 : 0.0;
}

long long _safe_int_value(const Json& value, long long fallback) {
  const auto number = read_number(value);
  if (!number) return fallback;
  const double truncated = std::trunc(*number);
  // Casting a double beyond the long long range (about 9.22e18) is undefined, so values past this
  // bound take the fallback. Fractions are cut towards zero: 3.9 gives 3 and -3.9 gives -3.
  if (truncated > 9.2e18 || truncated < -9.2e18) return fallback;
  return static_cast<long long>(truncated);
}

bool _widget_uses_mm(const QWidget* widget) { return widget_suffix(widget).trimmed().toLower().endsWith("mm"); }

// Null shows as 0, but a value that is present and not numeric throws InvalidInputError.
double _spinbox_display_value(const QWidget* widget, const Json& value) {
  double number = 0.0;
  if (!value.is_null()) {
    const auto read = read_number(value);
    if (!read) throw InvalidInputError("Nilai bukan angka: " + value.dump());
    number = *read;
  }
  // Scaling comes before rounding; the other way round, 0.15 m would show as 0 instead of 150.
  // Halves go to the even number, so 2.5 becomes 2 in a QSpinBox without an mm suffix.
  if (_widget_uses_mm(widget)) number *= 1000.0;
  if (qobject_cast<const QSpinBox*>(widget)) number = round_half_even(number, 0);
  return number;
}

// Blank items are dropped before the limit is applied. With a limit of 3, the texts A to E give
// "A, B, C, ... (+2)".
QString _preview_join(const QStringList& items, int limit) {
  QStringList texts;
  for (const QString& item : items) {
    const QString trimmed = item.trimmed();
    if (!trimmed.isEmpty()) texts << trimmed;
  }
  if (texts.isEmpty()) return "-";
  if (texts.size() <= limit) return texts.join(", ");
  const int rest = static_cast<int>(texts.size()) - limit;
  return texts.mid(0, limit).join(", ") + QString(", ... (+%1)").arg(rest);
}

// The filter is a child of the inner editor it watches, or of the box when there is no editor, and
// is destroyed along with it.
_SpinBoxButtonEventProxy::_SpinBoxButtonEventProxy(QAbstractSpinBox* box)
    : QObject(inner_editor(box) ? static_cast<QObject*>(inner_editor(box)) : static_cast<QObject*>(box)),
      spinbox(box) {}

bool _SpinBoxButtonEventProxy::eventFilter(QObject* watched, QEvent* event) {
  if (!spinbox) return false;
  QLineEdit* editor = inner_editor(spinbox);
  if (!editor || watched != editor) return false;
  // Qt reports the second press of a quick pair as a double click, so both types are handled;
  // otherwise fast clicking would lose steps.
  if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick) return false;
  const auto* mouse = static_cast<QMouseEvent*>(event);
  // The event position is relative to the editor while the arrow rectangles are relative to the
  // spin box. With the editor at x = 2, a press at x = 90 becomes 92.
  const QPoint position = mouse->position().toPoint() + editor->pos();

  QStyleOptionSpinBox option;
  option.initFrom(spinbox);
  option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown | QStyle::SC_SpinBoxFrame |
                       QStyle::SC_SpinBoxEditField;
  option.buttonSymbols = spinbox->buttonSymbols();
  option.frame = spinbox->hasFrame();
  option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
  QStyle* style = spinbox->style();
  const QRect up = style->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, spinbox);
  const QRect down = style->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxDown, spinbox);
  // The consumed press is also accepted, so it never travels on to the spin box, which
  // would step a second time under its own arrow.
  if (up.contains(position)) {
    spinbox->stepUp();
    event->accept();
    return true;
  }
  if (down.contains(position)) {
    spinbox->stepDown();
    event->accept();
    return true;
  }
  return false;
}

// Decimals and range are set before the value because setValue rounds and clamps to them. Qt's
// default range ends near 100, so 1500 set first would be cut down.
QDoubleSpinBox* millimetre_spin_box(double minimum, double maximum, double step, double value) {
  auto* box = new QDoubleSpinBox;
  box->setDecimals(0);
  box->setRange(minimum, maximum);
  box->setSingleStep(step);
  box->setSuffix(" mm");
  box->setValue(value);
  return box;
}

// Values outside 50 to 500 are clamped by setValue: 30 becomes 50.
QSpinBox* spacing_spin_box(int value) {
  auto* box = new QSpinBox;
  box->setRange(50, 500);
  box->setSingleStep(25);
  box->setSuffix(" mm");
  box->setValue(value);
  return box;
}

QComboBox* diameter_combo(int current) {
  auto* combo = new QComboBox;
  for (int dia : option_lists::main_dia_options()) combo->addItem(QString("D%1").arg(dia), dia);
  // A diameter that is not in the list gives -1 from findData, and the first entry is selected
  // instead.
  combo->setCurrentIndex(std::max(0, combo->findData(current)));
  return combo;
}

QComboBox* stirrup_combo(int current) {
  auto* combo = new QComboBox;
  option_lists::set_combo_dia_items(combo, option_lists::stirrup_dia_options());
  combo->setCurrentIndex(std::max(0, combo->findData(current)));
  return combo;
}

QSpinBox* count_spin_box(int minimum, int maximum, int value) {
  auto* box = new QSpinBox;
  box->setRange(minimum, maximum);
  box->setValue(value);
  return box;
}

// The item data is tried first; the shown text is parsed only when the data gives no positive
// diameter.
int combo_diameter(const QComboBox* combo) {
  const int dia = option_lists::parse_dia_value(variant_to_json(combo->currentData()));
  return dia > 0 ? dia : option_lists::parse_dia_value(Json(to_utf8(combo->currentText())));
}

int combo_diameter_or(const QComboBox* combo, int fallback) {
  const int diameter = combo_diameter(combo);
  return diameter > 0 ? diameter : fallback;
}

// Entries without usable data are represented by their shown text, so the result is not null.
Json combo_datum(const QComboBox* combo) {
  const Json datum = variant_to_json(combo->currentData());
  return datum.is_null() ? Json(to_utf8(combo->currentText())) : datum;
}

// May be called repeatedly on one box: the proxy kept in the property marks it as done, and no
// further filter is installed.
void configure_spinbox_interaction(QAbstractSpinBox* spinbox) {
  if (!spinbox) return;
  spinbox->setCursor(Qt::ArrowCursor);
  QLineEdit* editor = inner_editor(spinbox);
  if (!editor) return;
  editor->setCursor(Qt::ArrowCursor);
  editor->setFocusPolicy(Qt::StrongFocus);
  // The editor has to receive mouse events itself, or the filter installed on it would never see a
  // press.
  editor->setAttribute(Qt::WA_TransparentForMouseEvents, false);
  if (spinbox->property(SPINBOX_MOUSE_PROXY_PROPERTY).value<QObject*>()) return;
  auto* proxy = new _SpinBoxButtonEventProxy(spinbox);
  spinbox->setProperty(SPINBOX_MOUSE_PROXY_PROPERTY, QVariant::fromValue<QObject*>(proxy));
  editor->installEventFilter(proxy);
}

// Only values of the same kind match. Numbers are compared as doubles, so 16 equals 16.0 but not
// the text "16"; null matches nothing, not even null.
bool combo_data_equals(const QVariant& data, const Json& value, Qt::CaseSensitivity text_case) {
  const Json datum = variant_to_json(data);
  if (datum.is_null() || value.is_null()) return false;
  if (datum.is_number() && value.is_number() && !value.is_boolean()) return datum.get<double>() == value.get<double>();
  if (datum.is_string() && value.is_string()) {
    return to_qstring(datum.get<std::string>()).compare(to_qstring(value.get<std::string>()), text_case) == 0;
  }
  if (datum.is_boolean() && value.is_boolean()) return datum.get<bool>() == value.get<bool>();
  return false;
}

int find_combo_data(const QComboBox* combo, const Json& value, Qt::CaseSensitivity text_case) {
  if (!combo) return -1;
  for (int i = 0; i < combo->count(); ++i) {
    if (combo_data_equals(combo->itemData(i), value, text_case)) return i;
  }
  return -1;
}

// Looks for the value in the item data, then for text among the shown texts ignoring case. If
// neither matches, an editable combo takes it as typed text and a fixed one gets a new entry, so
// the value is not lost. Null or empty text returns -1 and leaves the selection alone.
int select_combo_value(QComboBox* combo, const Json& value, ExtraEntryText text) {
  if (!combo || value.is_null()) return -1;
  if (value.is_string() && value.get_ref<const std::string&>().empty()) return -1;
  int index = find_combo_data(combo, value);
  if (index < 0 && value.is_string()) {
    const QString wanted = to_qstring(value.get<std::string>());
    for (int i = 0; i < combo->count() && index < 0; ++i) {
      if (combo->itemText(i).compare(wanted, Qt::CaseInsensitive) == 0) index = i;
    }
  }
  const QString shown = value.is_string() ? to_qstring(value.get<std::string>()) : to_qstring(to_text(value, value.dump()));
  if (index < 0) {
    // Arrays and objects cannot be stored as item data by json_to_variant, so they never become
    // entries. The index returned is the one the combo has after the text is set.
    if (combo->isEditable() || value.is_structured()) {
      combo->setCurrentText(shown);
      return combo->currentIndex();
    }
    const int dia = text == ExtraEntryText::diameter ? option_lists::parse_dia_value(value) : -1;
    // Storing the value as item data lets a later call find this entry instead of appending
    // another.
    combo->addItem(dia > 0 ? QString("D%1").arg(dia) : shown, json_to_variant(value));
    index = combo->count() - 1;
    combo->setItemData(index, int(Qt::AlignLeft | Qt::AlignVCenter), Qt::TextAlignmentRole);
  }
  combo->setCurrentIndex(index);
  return index;
}

// Types not listed, and an invalid variant, become null, which callers read as an entry without
// data.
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

QVariant json_to_variant(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  // Whole numbers are tested before the general number case so that they stay integers in the
  // variant.
  if (value.is_number_integer()) return QVariant::fromValue<qlonglong>(value.get<long long>());
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) return to_qstring(value.get<std::string>());
  return {};
}

}  // namespace kalvoro::ui
