#pragma once
// The form of the "Footing" tab. It is sketch-first: the user sees the "Output Geometry"
// strip and the "Sketch Workspace" group, opens the axis-grid footing sketch from there and
// commits from the sketch's INPUT, one item per sketched footing. The input fields stay
// hidden; they hold the manual footing (committed when nothing is sketched) and the
// property template handed to the sketch. The rules without widgets are in
// footing_form_rules.h, the preview's fast total beside the engine's footing calculation.
#include <QPointer>

#include <optional>
#include <vector>

#include "core/engine/calculator.h"
#include "ui/forms/base_form.h"
#include "ui/forms/sketch_form_sections.h"
#include "ui/sketches/structure_sketch_pdf.h"

class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace kalvoro::ui {

class FootingSketchDialog;

class FootingForm : public BaseForm {
  Q_OBJECT

 public:
  explicit FootingForm(QWidget* parent = nullptr);

  // ---- The form protocol -------------------------------------------------------------
  // The first sketched footing's payload, else the manual footing's.
  Json get_data() override;
  bool validate() override;
  bool prefers_local_add_button() override { return false; }
  // Validates, then emits every sketched footing (or the manual one) in row order.
  bool on_add_clicked() override;
  Json export_draft_data() override;
  void restore_draft_data(const Json& data) override;
  bool supports_sketch_pdf_export() override;
  std::optional<QString> export_sketch_pdf(QWidget* parent = nullptr) override;
  // Writes the sketch page; fails when nothing is sketched.
  QString export_sketch_pdf_to_path(const QString& path);

  // ---- The sketch --------------------------------------------------------------------
  // Opens a new modal sketch from the kept sketch; every INPUT there applies and commits.
  void _open_foot_sketch_dialog();
  // A sketch dialog over the kept sketch, launched by this form (never shown here).
  FootingSketchDialog* _create_foot_layout_dialog(QWidget* parent = nullptr);
  void _apply_foot_sketch_payload(const Json& payload);
  void _reset_foot_sketch_payload();
  std::vector<Json> _build_footing_items_from_sketch() const;
  Json _manual_foot_data() const;
  bool _has_foot_manual_input() const;
  void _update_foot_sketch_summary();
  DrawingNoteRows _foot_sketch_info_rows() const;
  // The output strip (its fast total for sketched footings, the engine for the manual one).
  void _update_foot_output_geometry();
  void _clear_foot_output_geometry();

  // ---- State ---------------------------------------------------------------------------
  Json _foot_sketch_payload;
  engine::Calculator _foot_preview_calculator;  // default settings, never the project's

  // ---- Visible sections ---------------------------------------------------------------
  QGroupBox* footOutputGroup = nullptr;
  OutputGeometryCells footOutputCells;
  QGroupBox* footLayoutGroup = nullptr;
  QPushButton* footLayoutOpenBtn = nullptr;
  QPushButton* footLayoutResetBtn = nullptr;
  QLabel* footLayoutSummary = nullptr;
  QLabel* footLayoutHint = nullptr;

  // ---- Hidden fields, each under its payload key -------------------------------------
  std::vector<QGroupBox*> footFieldGroups;
  QLineEdit* footMark = nullptr;
  QLineEdit* footFloor = nullptr;
  QSpinBox* footQty = nullptr;
  QComboBox* footConcrete = nullptr;
  QDoubleSpinBox* footLength = nullptr;  // mm shown, m carried
  QDoubleSpinBox* footWidth = nullptr;
  QDoubleSpinBox* footThick = nullptr;
  QComboBox* foot_d_atas_x = nullptr;
  QSpinBox* foot_s_atas_x = nullptr;  // whole mm
  QComboBox* foot_d_atas_y = nullptr;
  QSpinBox* foot_s_atas_y = nullptr;
  QComboBox* foot_d_bawah_x = nullptr;
  QSpinBox* foot_s_bawah_x = nullptr;
  QComboBox* foot_d_bawah_y = nullptr;
  QSpinBox* foot_s_bawah_y = nullptr;
  QDoubleSpinBox* footB0Thick = nullptr;
  QComboBox* footFormType = nullptr;
  QComboBox* footB0Type = nullptr;

 protected:
  void build_form(QVBoxLayout* layout) override;

 private:
  // While held, field changes do not refresh the summary and the strip; whoever holds
  // refreshes once at the end (an apply or a restore changes many fields at once).
  int refresh_hold_ = 0;
  void refresh_after_field_change(bool summary_too);
  // The hidden fields' values as the sketch's property template.
  Json template_props_from_fields() const;
  void apply_template_to_fields(const Json& props);
};

}  // namespace kalvoro::ui
