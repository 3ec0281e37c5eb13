#pragma once
// RetWallForm: the fields of one retaining wall (a stem on a base slab, one or two layers
// of stem bars, heel bars and a working floor under the base). In the structure workspace
// it lives embedded in the wall form, hidden, filled from the wall sketch; built on its
// own it is an ordinary form with its own INPUT button. Its payload carries the stem and
// heel under both the names the calculation reads and those the summary reads.
#include "ui/forms/base_form.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;

namespace kalvoro::ui {

class RetWallForm : public BaseForm {
  Q_OBJECT

 public:
  explicit RetWallForm(QWidget* parent = nullptr, bool embedded = false);

  Json get_data() override;
  bool validate() override;
  void _toggle_ret_layer2_controls(bool enabled);

  QLineEdit* retMark = nullptr;
  QLineEdit* retFloor = nullptr;
  QSpinBox* retQty = nullptr;
  QDoubleSpinBox* retLength = nullptr;
  QDoubleSpinBox* retHeight = nullptr;
  QDoubleSpinBox* retBaseWidth = nullptr;
  QDoubleSpinBox* retStemThick = nullptr;
  QComboBox* retConcrete = nullptr;  // in no section; set by drafts and sketched segments
  QComboBox* ret_d_vert_l1 = nullptr;
  QSpinBox* ret_s_vert_l1 = nullptr;
  QComboBox* ret_d_hor_l1 = nullptr;
  QSpinBox* ret_s_hor_l1 = nullptr;
  QCheckBox* retLayer2Enabled = nullptr;
  QWidget* ret_layer2_widget = nullptr;
  QComboBox* ret_d_vert_l2 = nullptr;
  QSpinBox* ret_s_vert_l2 = nullptr;
  QComboBox* ret_d_hor_l2 = nullptr;
  QSpinBox* ret_s_hor_l2 = nullptr;
  QComboBox* ret_h_d_ut_atas = nullptr;
  QSpinBox* ret_h_s_ut_atas = nullptr;
  QComboBox* ret_h_d_ut_bawah = nullptr;
  QSpinBox* ret_h_s_ut_bawah = nullptr;
  QComboBox* ret_h_d_bg_atas = nullptr;
  QSpinBox* ret_h_s_bg_atas = nullptr;
  QDoubleSpinBox* retB0Thick = nullptr;
  QComboBox* retFormType = nullptr;
  QComboBox* retB0Type = nullptr;

 protected:
  void build_form(QVBoxLayout* layout) override;
};

}  // namespace kalvoro::ui
