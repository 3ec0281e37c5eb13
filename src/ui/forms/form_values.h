#pragma once
// Value helpers shared by every element form: the tolerant conversions between the
// payloads' metres and the spin boxes' millimetres, text helpers for previews, strips and PDF
// note rows, and the mouse handling that makes a click on a spin box's arrows step once.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "core/common/json.h"

class QAbstractSpinBox;
class QComboBox;
class QDoubleSpinBox;
class QSpinBox;
class QWidget;

namespace kalvoro::ui {

// The value as trimmed text; null, empty text, 0 and false count as empty and give the
// fallback.
QString _safe_pdf_text(const Json& value, const QString& fallback = "-");
// The value with a fixed number of decimals, as the forms' summaries and strips show it.
QString fixed_decimals_text(double value, int decimals);
// Metres times 1000, rounded half to even, as whole-number text; null gives "0", and so
// does anything that is not a finite number.
QString _mm_text_from_m(const Json& value);
// Metres times 1000; null or a value that is not a number gives 0.
double _m_to_mm_value(const Json& value);
// Millimetres divided by 1000; null or a value that is not a number gives 0.
double _mm_to_m_value(const Json& value);
// The value read as a number and cut toward zero (7.9 gives 7); unreadable gives the default.
long long _safe_int_value(const Json& value, long long fallback = 0);
// True when the widget's suffix, trimmed and lower-cased, ends with "mm".
bool _widget_uses_mm(const QWidget* widget);
// A value in metres as the widget shows it (times 1000 for a "mm" suffix; rounded half to
// even for a whole-number spin box); null counts as 0. Throws InvalidInputError for a
// value that is not a number.
double _spinbox_display_value(const QWidget* widget, const Json& value);
// An item datum (QVariant) as a payload value: whole numbers, reals, booleans and texts;
// anything else gives null. And a scalar payload value as an item datum.
Json variant_to_json(const QVariant& value);
QVariant json_to_variant(const Json& value);

// ---- Combos filled from stored or sketched values ----------------------------------
// Whether an item datum equals a payload value: numbers by value, texts exactly (or
// ignoring case), truth values by truth; null never equals.
bool combo_data_equals(const QVariant& data, const Json& value, Qt::CaseSensitivity text_case = Qt::CaseSensitive);
// The first entry whose datum equals the value, else -1.
int find_combo_data(const QComboBox* combo, const Json& value, Qt::CaseSensitivity text_case = Qt::CaseSensitive);

// How a combo names the extra entry it gains for a value its list lacks.
enum class ExtraEntryText {
  value,     // the value as text: "K450", "0"
  diameter,  // "D" and the diameter: 12 and "D12" both show "D12"
};

// Selects the entry whose datum equals the value, else (for a text) the entry whose text
// equals it ignoring case. A value the list lacks is added as an extra entry whose datum
// is the value itself and selected, so it is handed back unchanged: a stored K450 stays
// K450, a sketched D12 stays 12, a stored 0 stays 0; no other entry is replaced. An editable
// combo takes the text instead. Null and empty texts change nothing. Emits the combo's
// signals unless the caller blocks them; returns the selected index, -1 when unchanged.
int select_combo_value(QComboBox* combo, const Json& value, ExtraEntryText text = ExtraEntryText::value);

// Trimmed non-empty texts joined with ", " (at most `limit`, then ", ... (+N)"); "-" when
// none is left.
QString _preview_join(const QStringList& items, int limit = 6);

// Turns a press or double-click over a spin box's arrow areas on its inner editor into one
// step; everything else reaches the editor unchanged.
class _SpinBoxButtonEventProxy : public QObject {
  Q_OBJECT

 public:
  explicit _SpinBoxButtonEventProxy(QAbstractSpinBox* spinbox);
  bool eventFilter(QObject* watched, QEvent* event) override;

  QPointer<QAbstractSpinBox> spinbox;
};

// The dynamic property on a spin box that holds its proxy, so it is installed once.
inline constexpr const char* SPINBOX_MOUSE_PROXY_PROPERTY = "_spinbox_mouse_proxy";

// A spin box of whole millimetres (suffix " mm") for a payload value in metres, set to
// the value given.
QDoubleSpinBox* millimetre_spin_box(double minimum, double maximum, double step, double value);

// A spin box of whole-millimetre bar spacings: 50 to 500 in steps of 25, suffix " mm".
QSpinBox* spacing_spin_box(int value = 150);
// A combo of the main bar diameters ("D8" .. "D32", the diameter as datum) at the given one.
QComboBox* diameter_combo(int current);
// A combo of the stirrup diameters ("D8" .. "D16", the diameter as datum) at the given one.
QComboBox* stirrup_combo(int current);
// A whole-number box over the given range, at the value given.
QSpinBox* count_spin_box(int minimum, int maximum, int value);
// The whole millimetres a diameter combo stands for (its datum, else its text), -1 when none.
int combo_diameter(const QComboBox* combo);
// The same, else the fallback when it stands for none.
int combo_diameter_or(const QComboBox* combo, int fallback);
// The current entry's datum as a payload value, else its text.
Json combo_datum(const QComboBox* combo);

// Arrow cursor and strong focus on the spin box and its editor, and the arrow-click proxy
// installed once per spin box.
void configure_spinbox_interaction(QAbstractSpinBox* spinbox);

}  // namespace kalvoro::ui
