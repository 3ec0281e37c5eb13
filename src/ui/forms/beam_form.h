#pragma once
// The form of the "Beam" tab. It is sketch-first: the user sees the "Output Geometry"
// strip and the "Sketch Workspace" group, draws the beams of many marks in the beam
// sketch workspace (a parentless, non-modal window beside the main window) and commits one
// mark per INPUT there. The other fields stay hidden; they mirror the workspace's payload
// and are what get_data reads.
//
// Files: the fields, summary, strip, payload and checks in beam_form.cpp; the workspace
// link, drafts, the merge of stored beams and the sketch PDF in beam_form_sketch.cpp. The
// rules without widgets are in beam_form_rules.h and beam_sketch_link.h.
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

class BeamSketchDialog;

class BeamForm : public BaseForm {
  Q_OBJECT

 public:
  explicit BeamForm(QWidget* parent = nullptr);
  // Closes an open workspace, which would otherwise outlive the form.
  ~BeamForm() override;

  // ---- The form protocol -------------------------------------------------------------
  Json get_data() override;
  bool validate() override;
  bool prefers_local_add_button() override { return false; }
  void restore_draft_data(const Json& data) override;
  void after_item_added(const Json& data = nullptr) override;
  bool supports_sketch_pdf_export() override;
  std::optional<QString> export_sketch_pdf(QWidget* parent = nullptr) override;
  // Writes the sketch page of the kept payload; fails when nothing is sketched.
  QString export_sketch_pdf_to_path(const QString& path);
  bool offers_sync_with_project_items() const override { return true; }
  void sync_with_project_items(const std::vector<engine::CalculationResult>& results) override;
  void refresh_section_layout() override;
  const engine::Calculator* _beam_preview_calculator() const override { return &preview_calculator_; }

  // ---- The workspace -------------------------------------------------------------------
  // A workspace over the kept payload and the fields, launched by this form (not shown).
  BeamSketchDialog* _create_beam_layout_dialog(QWidget* parent = nullptr);
  // Creates the one workspace window or brings the open one forward as it stands.
  void _open_beam_layout_dialog();
  void _apply_beam_layout_payload(const Json& payload);
  void _reset_beam_layout_payload();

  // ---- Summary and strip -------------------------------------------------------------
  void _sync_beam_input_mode_visibility();
  void _update_beam_layout_summary();
  void _update_beam_output_geometry();
  void _clear_beam_output_geometry();
  DrawingNoteRows _beam_sketch_info_rows();

  // ---- State ---------------------------------------------------------------------------
  Json _beam_sketch_payload = Json::object();
  // The workspace kept only while it exists; its deletion clears the pointer.
  QPointer<BeamSketchDialog> _beam_layout_window;

  // ---- Visible sections ----------------------------------------------------------------
  QGroupBox* beamOutputGroup = nullptr;
  OutputGeometryCells beamOutputCells;
  QGroupBox* beamLayoutGroup = nullptr;
  QPushButton* beamLayoutOpenBtn = nullptr;
  QPushButton* beamLayoutResetBtn = nullptr;
  QLabel* beamLayoutSummary = nullptr;
  QLabel* beamLayoutHint = nullptr;

  // ---- Fields, each under its payload key ----------------------------------------------
  std::vector<QGroupBox*> beamHiddenGroups;
  QLineEdit* beamMark = nullptr;
  QLineEdit* beamFloor = nullptr;
  QLineEdit* beamGrid = nullptr;
  QSpinBox* beamQty = nullptr;
  QLineEdit* beamLeftHostMark = nullptr;
  QLineEdit* beamRightHostMark = nullptr;
  QLineEdit* beamInternalHostMarks = nullptr;
  QComboBox* beamConcrete = nullptr;
  QDoubleSpinBox* beamLength = nullptr;  // mm shown, m carried
  QDoubleSpinBox* beamWidth = nullptr;
  QDoubleSpinBox* beamHeight = nullptr;
  QDoubleSpinBox* beamSlabThick = nullptr;
  QSpinBox* beamSupportCount = nullptr;
  QDoubleSpinBox* beamBarLength = nullptr;
  QComboBox* beamHookType = nullptr;
  QSpinBox* beamSupportTopBar = nullptr;
  QComboBox* beamSupportTopDia = nullptr;
  QSpinBox* beamSupportBotBar = nullptr;
  QComboBox* beamSupportBotDia = nullptr;
  QComboBox* beamSupportStirrupDia = nullptr;
  QSpinBox* beamSupportStirrupSpace = nullptr;
  QSpinBox* beamMidTopBar = nullptr;
  QComboBox* beamMidTopDia = nullptr;
  QSpinBox* beamMidBotBar = nullptr;
  QComboBox* beamMidBotDia = nullptr;
  QComboBox* beamMidStirrupDia = nullptr;
  QSpinBox* beamMidStirrupSpace = nullptr;

 protected:
  void build_form(QVBoxLayout* layout) override;

 private:
  // Writes field values given in payload units (see sketch_link::mirrored_field_values).
  void write_fields(const Json& values);
  void refresh_after_field_change();
  void refresh_sketch_views();

  engine::Calculator preview_calculator_;  // default settings, never the project's
  int refresh_hold_ = 0;
};

}  // namespace kalvoro::ui
