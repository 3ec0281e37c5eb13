#pragma once
// FieldBinder: a form's input widgets by the payload key each stands for. Defaults,
// drafts and family templates find widgets by those keys. Registration order is kept, a
// key may be re-pointed (its place stays), and a widget may live in an embedded form.
//
// Writing a payload value into its widget: texts as shown, check boxes by truth, combos
// by item datum (then by text; a stored value the list lacks is added as an extra entry
// and handed back unchanged), spin boxes by number, and a spin box whose suffix ends in
// "mm" shows the payload's metres times 1000.
//
// Reading a widget back into its payload value, the other way: a text as typed, a check
// box's state, a combo's item datum, a whole-number box's integer and a decimal box's
// number, in metres (divided by 1000) when its suffix ends in "mm". A payload struct's
// KeyValues are read from the widgets bound under their keys (collect), and a payload is
// written into them by restore.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/common/json.h"
#include "core/engine/payload_keys.h"

namespace kalvoro::ui {

class FieldBinder {
 public:
  // Registers (or re-points) a field; the first registration fixes its place in the order.
  void bind(const QString& name, QWidget* widget);
  QWidget* field(const QString& name) const;
  // The registered names in registration order.
  QStringList names() const;
  const std::vector<std::pair<QString, QPointer<QWidget>>>& entries() const { return fields_; }

  // Writes an element's default values into their widgets; a value a spin box cannot
  // read fails (defaults are the program's own).
  void apply_defaults(const Json& defaults) const;
  // Writes a draft's values into their widgets; a value its widget cannot take is
  // skipped and the rest still restore. Setting a text emits no editingFinished.
  void restore(const Json& data) const;

  // The payload value the field's widget holds; nothing when no widget is bound under the
  // name or its kind holds no value.
  std::optional<Json> value(const QString& name) const;
  // Sets every key value whose key names a field from its widget; the others stay as they are.
  void collect(std::span<engine::KeyValue* const> values) const;

 private:
  std::vector<std::pair<QString, QPointer<QWidget>>> fields_;
};

}  // namespace kalvoro::ui
