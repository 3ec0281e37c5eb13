#pragma once
// The form of the "Tie Beam / Sloof" tab. It is sketch-first: the user sees the "Output
// Geometry" strip and the "Sketch Workspace" group, draws the tie beams of several marks in
// the non-modal tie-beam workspace and commits one mark per INPUT there. The other fields
// stay hidden; they mirror the kept workspace payload, and get_data reads them. The rules
// without widgets are in tie_beam_form_rules.h; the workspace link, drafts, the merge of the
// saved tie beams and the sketch PDF are in tie_beam_form_sketch.cpp.
#include <QPointer>

#include <optional>

#include "core/engine/calculator.h"
#include "ui/forms/base_form.h"
#include "ui/forms/sketch_form_sections.h"
#include "ui/forms/tie_beam_form_rules.h"
#include "ui/sketches/structure_sketch_pdf.h"

class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace kalvoro::ui {

class TieBeamSketchDialog;

class TieBeamForm : public BaseForm {
  Q_OBJECT

 public:
  explicit TieBeamForm(QWidget* parent = nullptr);
  // Closes an open workspace: it must never reach a form that is gone.
  ~TieBeamForm() override;

  // ---- The form protocol -------------------------------------------------------------
  Json get_data() override;
  bool validate() override;
  bool prefers_local_add_button() override { return false; }
  void restore_draft_data(const Json& data) override;
  void after_item_added(const Json& data = nullptr) override;
  bool offers_sync_with_project_items() const override { return true; }
  void sync_with_project_items(const std::vector<engine::CalculationResult>& results) override;
  bool supports_sketch_pdf_export() override;
  std::optional<QString> export_sketch_pdf(QWidget* parent = nullptr) override;
  // Writes the sketch page; fails when nothing is sketched.
  QString export_sketch_pdf_to_path(const QString& path);

  // ---- The launcher hooks the workspace calls --------------------------------------------
  bool _apply_tie_layout_payload(const Json& payload) override;
  const engine::Calculator* _tie_preview_calculator() const override { return &_tie_preview_calculator_; }

  // ---- The workspace ------------------------------------------------------------------
  // A workspace over the kept payload and the fields, launched by this form (not shown).
  TieBeamSketchDialog* _create_tie_layout_dialog(QWidget* parent = nullptr);
  // Shows the one workspace of the form, made on first use and reused while it is open.
  void _open_tie_layout_dialog();
  void _reset_tie_layout_payload();
  void _sync_tie_input_mode_visibility();
  void _update_tie_layout_summary();
  void _update_tie_output_geometry();
  void _clear_tie_output_geometry();
  DrawingNoteRows _tie_sketch_info_rows();
  // The hidden fields' values.
  tie_beam_form::TieBeamFields fields() const;

  // ---- State ---------------------------------------------------------------------------
  Json _tie_sketch_payload = Json::object();
  QPointer<TieBeamSketchDialog> _tie_layout_window;

  // ---- Visible sections ---------------------------------------------------------------
  QGroupBox* tieOutputGroup = nullptr;
  OutputGeometryCells tieOutputCells;
  QGroupBox* tieLayoutGroup = nullptr;
  QPushButton* tieLayoutOpenBtn = nullptr;
  QPushButton* tieLayoutResetBtn = nullptr;
  QLabel* tieLayoutSummary = nullptr;
  QLabel* tieLayoutHint = nullptr;

  // ---- Fields, each under its payload key ---------------------------------------------
  std::vector<QGroupBox*> tieHiddenGroups;
  QLineEdit* tieMark = nullptr;
  QLineEdit* tieFloor = nullptr;
  QLineEdit* tieGrid = nullptr;
  QComboBox* tieConcrete = nullptr;
  QLineEdit* tieStartHostMark = nullptr;
  QLineEdit* tieEndHostMark = nullptr;
  QLineEdit* tieInternalHostMarks = nullptr;
  QDoubleSpinBox* tieLength = nullptr;  // mm shown, m carried
  QDoubleSpinBox* tieWidth = nullptr;
  QDoubleSpinBox* tieHeight = nullptr;
  QSpinBox* tieQty = nullptr;
  QSpinBox* tieSupportCount = nullptr;
  QDoubleSpinBox* tieBarLength = nullptr;
  QComboBox* tieHookType = nullptr;
  QDoubleSpinBox* tieB0Thick = nullptr;
  QComboBox* tieFormType = nullptr;
  QComboBox* tieB0Type = nullptr;
  QSpinBox* tieSupportTopBar = nullptr;
  QComboBox* tieSupportTopDia = nullptr;
  QSpinBox* tieSupportBotBar = nullptr;
  QComboBox* tieSupportBotDia = nullptr;
  QComboBox* tieSupportStirrupDia = nullptr;
  QSpinBox* tieSupportStirrupSpace = nullptr;
  QSpinBox* tieMidTopBar = nullptr;
  QComboBox* tieMidTopDia = nullptr;
  QSpinBox* tieMidBotBar = nullptr;
  QComboBox* tieMidBotDia = nullptr;
  QComboBox* tieMidStirrupDia = nullptr;
  QSpinBox* tieMidStirrupSpace = nullptr;

 protected:
  void build_form(QVBoxLayout* layout) override;

 private:
  engine::Calculator _tie_preview_calculator_;  // default settings, never the project's
  int refresh_hold_ = 0;
  void refresh_after_field_change();
  void refresh_all();
};

}  // namespace kalvoro::ui
