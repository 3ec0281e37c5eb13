/*
 * Gives an element form a single mark field: build_form creates and registers the edit, get_data
 * returns its text under the form's mark key, and a subclass such as BeamForm only supplies the
 * constructor arguments.
 */
#include "ui/forms/placeholder_forms.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/common/text.h"

namespace kalvoro::ui {

PlaceholderElementForm::PlaceholderElementForm(const QString& element_type, const QString& title,
                                               const QString& mark_key, const QString& default_mark,
                                               bool local_add_button, QWidget* parent, bool embedded)
    : BaseForm(element_type, title, parent, embedded),
      mark_key_(mark_key),
      default_mark_(default_mark),
      local_add_button_(local_add_button) {}

void PlaceholderElementForm::build_form(QVBoxLayout* layout) {
  QGroupBox* box = create_group_box("Identitas Elemen");
  auto* grid = new QGridLayout(box);
  mark_edit_ = new QLineEdit(default_mark_, box);
  mark_edit_->setObjectName(mark_key_);
  mark_edit_->setStyleSheet(create_input_style());
  register_field(mark_key_, mark_edit_);
  grid->addWidget(new QLabel("Mark:", box), 0, 0);
  grid->addWidget(mark_edit_, 0, 1);
  layout->addWidget(box);
}

// Both sides must agree: a form built with false, as BeamForm is, never gets the button, while
// true leaves the decision to BaseForm.
bool PlaceholderElementForm::prefers_local_add_button() {
  return local_add_button_ && BaseForm::prefers_local_add_button();
}

Json PlaceholderElementForm::get_data() {
  Json data = Json::object();
  // A cleared mark is returned as empty text, not as the default, and so is the mark before
  // build_form has created the edit.
  data[to_utf8(mark_key_)] = to_utf8(mark_edit_ ? mark_edit_->text().trimmed() : QString());
  return data;
}

BeamForm::BeamForm() : PlaceholderElementForm("beam", "Beam", "beamMark", "B-01", false) {}

}  // namespace kalvoro::ui
