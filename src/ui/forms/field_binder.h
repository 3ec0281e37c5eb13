#pragma once
// FieldBinder: a form's input widgets by the payload key each stands for. Defaults,
// drafts and family templates find widgets by those keys. Registration order is kept, a
// key may be re-pointed (its place stays), and a widget may live in an embedded form.
//
// Writing a payload value into its widget: texts as shown, check boxes by truth, combos
// by item datum (then by text; a stored value the list lacks is added as an extra entry
// and handed back unchanged), spin boxes by number, and a spin box whose suffix ends in
// "mm" shows the payload's metres times 1000.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <utility>
#include <vector>

#include "core/common/json.h"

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

 private:
  std::vector<std::pair<QString, QPointer<QWidget>>> fields_;
};

}  // namespace kalvoro::ui
