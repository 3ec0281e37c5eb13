#pragma once
// WallFormLegacy: the fields of one reinforced concrete wall (sizes, two bar layers, the
// host marks). The wall form embeds it, hidden, and fills it from the wall sketch; its
// payload is the base of every wall item.
#include "ui/forms/base_form.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;

namespace kalvoro::ui {

class WallFormLegacy : public BaseForm {
  Q_OBJECT

 public:
  explicit WallFormLegacy(QWidget* parent = nullptr, bool embedded = false);

  Json get_data() override;
  bool validate() override;
  void _toggle_wall_layer2_controls(bool enabled);

  QLineEdit* wallMark = nullptr;
  QLineEdit* wallFloor = nullptr;
  QSpinBox* wallQty = nullptr;
  QLineEdit* wallBaseHostMark = nullptr;
  QLineEdit* wallTopHostMark = nullptr;
  QComboBox* wallConcrete = nullptr;
  QDoubleSpinBox* wallLength = nullptr;
  QDoubleSpinBox* wallHeight = nullptr;
  QDoubleSpinBox* wallThick = nullptr;
  QComboBox* wall_d_vert_l1 = nullptr;
  QSpinBox* wall_s_vert_l1 = nullptr;
  QComboBox* wall_d_hor_l1 = nullptr;
  QSpinBox* wall_s_hor_l1 = nullptr;
  QCheckBox* wallLayer2Enabled = nullptr;
  QWidget* layer2_widget = nullptr;
  QComboBox* wall_d_vert_l2 = nullptr;
  QSpinBox* wall_s_vert_l2 = nullptr;
  QComboBox* wall_d_hor_l2 = nullptr;
  QSpinBox* wall_s_hor_l2 = nullptr;

 protected:
  void build_form(QVBoxLayout* layout) override;
};

}  // namespace kalvoro::ui
