#pragma once
// The form of one round column: general data, dimensions, main bars, spiral and
// cross-ties. Standalone it is the window's "roundcolumn" form with its own INPUT button;
// the column form embeds one, always hidden, and uses its widgets under the same payload
// keys.
#include "ui/forms/base_form.h"

class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLineEdit;
class QSpinBox;

namespace kalvoro::ui {

class RoundColumnForm : public BaseForm {
  Q_OBJECT

 public:
  // The largest spiral pitch the form accepts, in mm.
  static constexpr int MAX_PITCH_MM = 200;

  explicit RoundColumnForm(QWidget* parent = nullptr, bool embedded = false);

  Json get_data() override;
  bool validate() override;

  QGroupBox* roundInfoGroup = nullptr;
  QLineEdit* roundColMark = nullptr;
  QLineEdit* roundColFloor = nullptr;
  QLineEdit* roundColGrid = nullptr;
  QSpinBox* roundColQty = nullptr;
  QComboBox* roundColConcrete = nullptr;
  QDoubleSpinBox* roundColHeight = nullptr;      // mm shown, m carried
  QDoubleSpinBox* roundColDiameter = nullptr;    // mm shown, m carried
  QDoubleSpinBox* roundColEmbedDepth = nullptr;  // mm shown, m carried
  QSpinBox* roundColMainBar = nullptr;
  QComboBox* roundColMainDia = nullptr;
  QComboBox* roundColSpiralDia = nullptr;
  QSpinBox* roundColPitch = nullptr;  // whole mm
  QComboBox* roundColHookDia = nullptr;
  QSpinBox* roundColHookCountX = nullptr;
  QSpinBox* roundColHookCountY = nullptr;
  QSpinBox* roundColHookSupportSpace = nullptr;  // whole mm
  QSpinBox* roundColHookMidSpace = nullptr;      // whole mm

 protected:
  void build_form(QVBoxLayout* layout) override;
};

}  // namespace kalvoro::ui
