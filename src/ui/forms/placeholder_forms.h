#pragma once
// The structural element forms as the workspace hosts them until each full form lands:
// the form frame with its element type, title and mark field, and the add-button choice
// each form makes. Each class is replaced by its full form under the same name.
#include <QString>

#include "ui/forms/base_form.h"

class QLineEdit;

namespace kalvoro::ui {

// A form with one mark field under its payload key; get_data gives that mark.
class PlaceholderElementForm : public BaseForm {
  Q_OBJECT

 public:
  Json get_data() override;
  bool prefers_local_add_button() override;
  QLineEdit* mark_edit() const { return mark_edit_; }
  const QString& mark_key() const { return mark_key_; }

 protected:
  PlaceholderElementForm(const QString& element_type, const QString& title, const QString& mark_key,
                         const QString& default_mark, bool local_add_button, QWidget* parent = nullptr,
                         bool embedded = false);
  void build_form(QVBoxLayout* layout) override;

 private:
  QString mark_key_;
  QString default_mark_;
  bool local_add_button_ = true;
  QLineEdit* mark_edit_ = nullptr;
};

class BeamForm : public PlaceholderElementForm {
  Q_OBJECT
 public:
  BeamForm();
};

}  // namespace kalvoro::ui
