#pragma once
// MasonryWallForm: the masonry wall and wall finish form of the architecture workspace.
//
// It is sketch-first: the tab shows only "Workspace & Materials" (the workspace buttons,
// the sketch summary and the item's wall-finish material table) and the add button. Every
// other value lives in hidden holder widgets registered under their payload keys: the
// wall type and adhesive group, the base finish panel, the sketch section and the never-placed "Data
// Umum" group. The masonry sketch workspace edits them and hands them back.
//
// The form is split by concern:
//   masonry_wall_form.cpp         construction, the holders, wall types, coverage, plaster
//   masonry_wall_form_finish.cpp  finish panel, templates, catalogue and material table
//   masonry_wall_form_sketch.cpp  the sketch road: workspace, payload, summary, validation
//   masonry_wall_form_edit.cpp    edit mode, the stored-item reader, drafts, sketch reset
//   masonry_wall_form_pdf.cpp     the sketch drawing PDF and its notes
// The widget-free rules are in masonry_wall_form_rows.h and masonry_wall_form_sketch_rows.h.
#include <QString>

#include <optional>
#include <set>
#include <vector>

#include "core/architecture/item_results.h"
#include "core/common/json.h"
#include "core/store/store_records.h"
#include "ui/architecture/masonry_edit_state.h"
#include "ui/architecture/masonry_master_data.h"
#include "ui/architecture/masonry_wall_form_rows.h"
#include "ui/architecture/masonry_wall_form_sketch_rows.h"
#include "ui/architecture/saved_sketch_edit.h"
#include "ui/forms/base_form.h"
#include "ui/sketches/masonry_sketch_dialog.h"
#include "ui/sketches/structure_sketch_pdf.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kalvoro::ui {

class MasonryWallForm : public BaseForm,
                        public MasonryMasterDataReceiver,
                        public SavedSketchEditForm,
                        public MasonrySketchHold,
                        public MasonryEditState {
  Q_OBJECT

 public:
  static constexpr const char* PRODUCT_PLACEHOLDER = "Belum ada material masonry wall di database";
  static constexpr const char* TEMPLATE_PLACEHOLDER = "Manual / Tanpa Template";
  static constexpr const char* MATERIAL_PLACEHOLDER = "Ketik / pilih material";

  explicit MasonryWallForm(QWidget* parent = nullptr);

  // ---- master data (the window's) ------------------------------------------------
  void set_material_product_rows(const std::vector<MaterialLibraryRecord>& rows) override;
  void set_wall_finish_template_rows(const Json& rows) override;
  void set_wall_finish_material_rows(const Json& rows) override;

  // ---- the protocol --------------------------------------------------------------
  Json get_data() override;
  bool validate() override;
  Json export_draft_data() override;
  bool supports_sketch_pdf_export() override;
  // Asks for the path; nothing without a sketch or when cancelled.
  std::optional<QString> export_sketch_pdf(QWidget* parent = nullptr) override;
  // Fails with the user's message when there is no sketch.
  QString export_sketch_pdf_to_path(const QString& file_path);
  DrawingNoteRows _masonry_sketch_info_rows();
  // Reads the draft like a stored item and ends outside edit mode, whatever it held.
  void restore_draft_data(const Json& data) override;

  // ---- edit mode -------------------------------------------------------------------
  bool has_pending_edit_changes() const override;
  void load_saved_item_for_edit(long long item_id, const Json& data) override;
  void clear_edit_mode() override;
  void _cancel_edit_mode();
  // Every holder, the sketch, the material rows and the member defaults from a stored payload.
  void _load_stored_payload(const Json& data);
  void _clear_sketch();
  void _clear_sketch_state(const QString& segment_prefix = {});

  // ---- wall type, coverage, plaster ----------------------------------------------
  void _apply_type_defaults();
  double _default_masonry_coverage_per_bag() const;
  void _sync_masonry_coverage_default();
  void _update_material_info();
  void _refresh_coverage_mode_ui();
  void _apply_masonry_plaster_product_defaults();

  // ---- finish panel and catalogue ------------------------------------------------
  void _refresh_masonry_finish_ui();
  void _update_masonry_finish_state_labels();
  void _update_masonry_plaster_basis_label();
  void set_workspace_material_database_rows(const Json& rows);
  void _merge_workspace_material_database_rows(const WorkspaceMaterialRows& rows);
  WorkspaceMaterialRows _workspace_material_database_rows_from_assignments(const Json& assignments = nullptr) const;
  std::optional<WorkspaceMaterialRow> _workspace_material_database_seed_row() const;
  WorkspaceMaterialRows _effective_wall_finish_material_rows() const;
  void _refresh_wall_finish_material_catalog();
  QString _wall_finish_material_text() const;
  void _set_wall_finish_material_text(const QString& text);
  void _apply_selected_wall_finish_material();
  void _apply_selected_wall_finish_template();
  std::vector<int> _active_masonry_segment_indexes() const;
  std::vector<int> _selected_sketch_segment_indices_sorted() const;
  std::vector<int> _resolved_finish_target_indexes() const;
  void _refresh_material_usage_table();
  void _refresh_material_database_table(std::optional<int> select_row = std::nullopt);
  void _handle_workspace_material_database_item_changed();
  void _add_workspace_material_database_row();
  void _remove_selected_workspace_material_database_rows();

  // ---- sketch road -----------------------------------------------------------------
  QString _current_sketch_mark() const;
  void _sync_sketch_mark_context();
  void _handle_mark_context_change();
  void _open_sketch_workspace();
  // The workspace's keywords as the form's state gives them (the parent is the form).
  MasonrySketchOptions _sketch_workspace_options();
  void _apply_sketch_payload(const Json& payload);
  MasonrySketchSummary _compute_sketch_summary() const;
  void _update_sketch_visuals();
  std::optional<architecture::ArchitectureItemResult> _preview_masonry_result();
  // The holders' values as the payload and the checks read them.
  MasonryFormValues _form_values() const;
  void _refresh_edit_ui();

  // ---- state (set before the build runs) -------------------------------------------
  std::vector<MaterialLibraryRecord> _material_rows;
  Json _wall_finish_template_rows = Json::array();
  WorkspaceMaterialRows _wall_finish_material_rows;
  Json _base_wall_finish_material_rows = Json::array();
  WorkspaceMaterialRows _workspace_material_db_rows;
  bool _loading_workspace_material_db_table = false;
  double _legacy_mortar_coeff = 0.0;
  double _current_layer_factor = 1.0;
  bool _layer_factor_applied = false;

  // ---- "Data Umum" (never placed) --------------------------------------------------
  QGroupBox* mwInfoGroup = nullptr;
  QLineEdit* mwMark = nullptr;
  QLineEdit* mwFloor = nullptr;

  // ---- "Specification" -------------------------------------------------------------
  QGroupBox* mwSystemGroup = nullptr;
  QComboBox* mwTypeName = nullptr;
  QLineEdit* mwCoreMaterial = nullptr;
  QComboBox* mwAdhesiveProduct = nullptr;
  QDoubleSpinBox* mwModuleHeight = nullptr;
  QDoubleSpinBox* mwCoveragePerBag = nullptr;
  QCheckBox* mwCoverageManualCheck = nullptr;
  QDoubleSpinBox* mwModuleWidth = nullptr;

  // ---- holders without a section ---------------------------------------------------
  QDoubleSpinBox* mwThickness = nullptr;
  QDoubleSpinBox* mwWaste = nullptr;
  QDoubleSpinBox* mwHeight = nullptr;
  QDoubleSpinBox* mwLength = nullptr;
  QComboBox* mwGeometrySource = nullptr;

  // ---- "Sketch Workspace" ----------------------------------------------------------
  QGroupBox* mwSketchGroup = nullptr;
  QPushButton* mwSketchOpenBtn = nullptr;
  QPushButton* mwSketchClearBtn = nullptr;
  QPushButton* mwSketchEditBtn = nullptr;
  QPushButton* mwSketchCommitBtn = nullptr;
  QPushButton* mwSketchCancelEditBtn = nullptr;
  QLabel* mwSketchSummaryLabel = nullptr;
  QLabel* mwEditStatusLabel = nullptr;
  QHBoxLayout* mwSketchEditActionRow = nullptr;

  // ---- "Base Finish on Masonry" ----------------------------------------------------
  QGroupBox* mwFinishGroup = nullptr;
  QComboBox* mwFinishScope = nullptr;
  QCheckBox* mwPlasterEnabled = nullptr;
  QComboBox* mwPlasterApplySide = nullptr;
  QComboBox* mwPlasterMode = nullptr;
  QDoubleSpinBox* mwPlasterThicknessMm = nullptr;
  QComboBox* mwPlasterMixRatio = nullptr;
  QComboBox* mwPlasterInstantProduct = nullptr;
  QDoubleSpinBox* mwPlasterCoveragePerBag = nullptr;
  QLabel* mwPlasterBasisLabel = nullptr;
  QCheckBox* mwAcianEnabled = nullptr;
  QComboBox* mwAcianApplySide = nullptr;
  QComboBox* mwAcianHeightMode = nullptr;
  QDoubleSpinBox* mwAcianCustomHeightM = nullptr;
  QDoubleSpinBox* mwAcianCoveragePerBag = nullptr;
  QCheckBox* mwCeramicEnabled = nullptr;
  QComboBox* mwCeramicApplySide = nullptr;
  QComboBox* mwCeramicHeightMode = nullptr;
  QDoubleSpinBox* mwCeramicCustomHeightM = nullptr;
  QComboBox* mwWallFinishTemplate = nullptr;
  QDoubleSpinBox* mwCeramicWaste = nullptr;
  QComboBox* mwCeramicMaterial = nullptr;
  QLineEdit* mwCeramicSizeLabel = nullptr;
  QDoubleSpinBox* mwCeramicCoveragePerBag = nullptr;
  QLabel* mwFinishStateLabel = nullptr;

  // ---- "Workspace & Materials" (the one shown) -------------------------------------
  QGroupBox* mwWorkspaceGroup = nullptr;
  QPushButton* mwWorkspaceOpenBtn = nullptr;
  QPushButton* mwWorkspaceClearBtn = nullptr;
  QLabel* mwWorkspaceSummaryLabel = nullptr;
  QLabel* mwMaterialUsageInfoLabel = nullptr;
  QPushButton* mwMaterialDbAddBtn = nullptr;
  QPushButton* mwMaterialDbRemoveBtn = nullptr;
  QTableWidget* mwMaterialUsageTable = nullptr;

 signals:
  void edit_saved_sketch_requested();

 protected:
  void build_form(QVBoxLayout* layout) override;

 private:
  void _build_specification_section();
  void _build_holders();
  void _build_sketch_section();
  void _build_finish_section();
  void _build_workspace_section();
  void _connect_fields();
  void _apply_finish_defaults();
};

}  // namespace kalvoro::ui
