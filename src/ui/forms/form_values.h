#pragma once
// Value helpers shared by every element form: the tolerant conversions between the
// payloads' metres and the spin boxes' millimetres, two text helpers for previews and PDF
// note rows, and the mouse handling that makes a click on a spin box's arrows step once.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "core/common/json.h"

class QAbstractSpinBox;
class QWidget;

namespace kalvoro::ui {

// The value as trimmed text; null, empty text, 0 and false count as empty and give the
// fallback.
QString _safe_pdf_text(const Json& value, const QString& fallback = "-");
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

// Arrow cursor and strong focus on the spin box and its editor, and the arrow-click proxy
// installed once per spin box.
void configure_spinbox_interaction(QAbstractSpinBox* spinbox);

}  // namespace kalvoro::ui
