#pragma once
// The form of the "Slab" tab. It is sketch-first: the user sees the "Output Geometry"
// strip, the "Sketch Workspace" group and the "Host / Connection" group with the slab's
// host beam marks, draws the slab in the modal slab sketch and commits from the sketch's
// INPUT. The other input fields stay hidden; they hold the slab's properties, which the
// sketch shows and hands back. The rules without widgets are in slab_form_rules.h.
#include <optional>

#include "core/engine/calculator.h"
#include "ui/forms/base_form.h"
#include "ui/forms/sketch_form_sections.h"
#include "ui/forms/slab_form_rules.h"
#include "ui/sketches/structure_sketch_pdf.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace kalvoro::ui {

class SlabSketchDialog;

class SlabForm : public BaseForm {
  Q_OBJECT

 public:
  explicit SlabForm(QWidget* parent = nullptr);

  // ---- The form protocol -------------------------------------------------------------
  Json get_data() override;
  bool validate() override;
  bool prefers_local_add_button() override { return false; }
  void restore_draft_data(const Json& data) override;
  bool supports_sketch_pdf_export() override;
  std::optional<QString> export_sketch_pdf(QWidget* parent = nullptr) override;
  // Writes the sketch page; fails when nothing is sketched.
  QString export_sketch_pdf_to_path(const QString& path);

  // ---- The sketch --------------------------------------------------------------------
  // A sketch dialog over the kept sketch and the fields, launched by this form (not shown).
  SlabSketchDialog* _create_slab_layout_dialog(QWidget* parent = nullptr);
  // Opens a new modal sketch; every INPUT there applies and commits.
  void _open_slab_sketch_dialog();
  void _apply_slab_sketch_payload(const Json& payload);
  void _reset_slab_sketch_payload();
  bool _has_slab_manual_input() const;
  void _update_slab_sketch_summary();
  void _update_slab_output_geometry();
  void _clear_slab_output_geometry();
  DrawingNoteRows _slab_sketch_info_rows();
  // The hidden fields' values.
  slab_form::SlabFields fields() const;

  // ---- State ---------------------------------------------------------------------------
  Json _slab_sketch_payload;
  engine::Calculator _slab_preview_calculator;  // default settings, never the project's

  // ---- Visible sections ---------------------------------------------------------------
  QGroupBox* slabOutputGroup = nullptr;
  OutputGeometryCells slabOutputCells;
  QGroupBox* slabLayoutGroup = nullptr;
  QPushButton* slabLayoutOpenBtn = nullptr;
  QPushButton* slabLayoutResetBtn = nullptr;
  QLabel* slabLayoutSummary = nullptr;
  QLabel* slabLayoutHint = nullptr;
  QGroupBox* slabHostGroup = nullptr;  // visible: the sketch does not carry the host marks

  // ---- Fields, each under its payload key ---------------------------------------------
  std::vector<QGroupBox*> slabHiddenGroups;
  QLineEdit* slabMark = nullptr;
  QLineEdit* slabFloor = nullptr;
  QSpinBox* slabQty = nullptr;
  QLineEdit* slabHostBeamMarks = nullptr;
  QComboBox* slabConcrete = nullptr;
  QDoubleSpinBox* slabLength = nullptr;  // mm shown, m carried
  QDoubleSpinBox* slabWidth = nullptr;
  QDoubleSpinBox* slabThick = nullptr;
  QCheckBox* slabOnGround = nullptr;
  QDoubleSpinBox* slabB0Thick = nullptr;
  QComboBox* slab_d_atas_x = nullptr;
  QSpinBox* slab_s_atas_x = nullptr;  // whole mm
  QComboBox* slab_d_atas_y = nullptr;
  QSpinBox* slab_s_atas_y = nullptr;
  QComboBox* slab_d_bawah_x = nullptr;
  QSpinBox* slab_s_bawah_x = nullptr;
  QComboBox* slab_d_bawah_y = nullptr;
  QSpinBox* slab_s_bawah_y = nullptr;

 protected:
  void build_form(QVBoxLayout* layout) override;
  // The base frame, then the host marks field widened past the standard field width.
  void initialise() override;

 private:
  int refresh_hold_ = 0;
  void refresh_after_field_change(bool summary_too);
  void refresh_all();
  void apply_props_to_fields(const Json& props);
  QComboBox* diameter_field(size_t layer) const;
  QSpinBox* spacing_field(size_t layer) const;
};

}  // namespace kalvoro::ui
