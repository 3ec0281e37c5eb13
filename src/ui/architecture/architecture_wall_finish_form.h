#pragma once
// HybridWallFinishForm (also WallFinishForm, architecture_forms.h): a wall face drawn as a
// closed panel boundary in the wall finish workspace, with openings, covered by up to
// three layers: a plaster (site-mixed or a ready-mixed mortar product), a skim coat
// ("acian") and a finish layer set in a tile adhesive. It shows the face's areas and
// perimeter and carries, besides its own keys, the keys of the host-linked wall finish
// payload so that readers of either find theirs. Older host-linked payloads load through
// those keys.
//
// construction and the layer states: architecture_wall_finish_form.cpp
// payload, loading, edit mode, drafts and the sketch PDF: architecture_wall_finish_form_payload.cpp
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <map>
#include <optional>
#include <vector>

#include "core/architecture/boundary_summaries.h"
#include "core/common/json.h"
#include "core/store/store_records.h"
#include "ui/architecture/architecture_forms_rows.h"
#include "ui/architecture/masonry_edit_state.h"
#include "ui/architecture/saved_sketch_edit.h"
#include "ui/forms/base_form.h"
#include "ui/sketches/structure_sketch_pdf.h"
#include "ui/sketches/wall_finish_sketch_dialog.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace kalvoro::ui {

// A titled sub-box of the wall finish layers group (plaster, skim coat, finish layer).
QGroupBox* _create_spec_subgroup(const QString& title);
// The widgets left to right, 8 px apart, no margins, a stretch after the last.
QWidget* _row_holder(std::initializer_list<QWidget*> widgets);

class HybridWallFinishForm : public BaseForm, public SavedSketchEditForm {
  Q_OBJECT

 public:
  static constexpr const char* TYPE_PLACEHOLDER = "Belum ada Wall Finish Type - buka Architecture Master Data";
  static constexpr const char* ACIAN_PLACEHOLDER = "Belum ada material acian di database";
  static constexpr const char* FINISH_PLACEHOLDER = "Belum ada perekat finish di database";
  static constexpr double DEFAULT_PLASTER_THICKNESS_CM = 2.5;

  explicit HybridWallFinishForm(QWidget* parent = nullptr);

  void set_finish_type_options(const QStringList& type_names);
  void set_finish_type_rows(const std::vector<WallFinishTypeRecord>& rows);
  void set_material_product_rows(const std::vector<MaterialLibraryRecord>& rows);

  // While editing: with _edit_item_id, and the edit counts as handed over (clean).
  Json get_data() override;
  Json _build_payload() const;
  bool validate() override;
  Json export_draft_data() override;
  void restore_draft_data(const Json& data) override;

  bool has_pending_edit_changes() const override;
  void load_saved_item_for_edit(long long item_id, const Json& data) override;
  void clear_edit_mode() override;
  void _cancel_edit_mode();

  bool supports_sketch_pdf_export() override;
  std::optional<QString> export_sketch_pdf(QWidget* parent = nullptr) override;
  QString export_sketch_pdf_to_path(const QString& file_path);
  DrawingNoteRows _sketch_info_rows() const;

  WallFinishSketchOptions _sketch_workspace_options();
  void _open_sketch_workspace();
  void _apply_sketch_payload(const Json& payload);
  void _clear_sketch();
  architecture::WallFinishSketchSummary _sketch_summary() const;

  void _apply_finish_type_defaults();
  void _refresh_plaster_mode_ui();
  void _refresh_acian_mode_ui();
  void _refresh_finish_mode_ui();
  void _refill_product_lists();
  double _plaster_default_coverage() const;
  QString _plaster_product_key() const;
  void _update_visuals();
  void _refresh_edit_ui();

  // ---- state (set before the build runs) -------------------------------------------
  std::vector<std::pair<QString, WallFinishTypeRecord>> _finish_type_rows_by_name;
  std::vector<MaterialLibraryRecord> _material_rows;
  Json _sketch_segments = Json::array();
  Json _sketch_voids = Json::array();
  int _selected_sketch_segment_index = -1;
  int _selected_sketch_void_index = -1;
  MasonryEditState _edit;
  bool _loading = false;

  // ---- widgets ---------------------------------------------------------------------
  QLineEdit* wfMark = nullptr;
  QLineEdit* wfFloor = nullptr;
  QComboBox* wfPlasterMode = nullptr;
  QComboBox* wfPlasterMixRatio = nullptr;
  QDoubleSpinBox* wfPlasterThicknessCm = nullptr;
  QCheckBox* wfPlasterThicknessManualCheck = nullptr;
  QComboBox* wfPlasterInstantProduct = nullptr;
  QDoubleSpinBox* wfPlasterCoveragePerBag = nullptr;
  QCheckBox* wfPlasterCoverageManualCheck = nullptr;
  QComboBox* wfAcianMode = nullptr;
  QComboBox* wfAcianProduct = nullptr;
  QDoubleSpinBox* wfAcianCoveragePerBag = nullptr;
  QCheckBox* wfAcianCoverageManualCheck = nullptr;
  QComboBox* wfType = nullptr;
  QComboBox* wfFinishMode = nullptr;
  QDoubleSpinBox* wfWaste = nullptr;
  QComboBox* wfFinishGroup = nullptr;
  QComboBox* wfFinishProduct = nullptr;
  QDoubleSpinBox* wfFinishCoveragePerBag = nullptr;
  QCheckBox* wfFinishCoverageManualCheck = nullptr;
  // Rows that the layer states show and hide.
  QWidget* wfPlasterMixRow = nullptr;
  QWidget* wfPlasterThicknessRow = nullptr;
  QWidget* wfPlasterProductRow = nullptr;
  QWidget* wfPlasterCoverageRow = nullptr;
  QWidget* wfAcianProductRow = nullptr;
  QWidget* wfAcianCoverageRow = nullptr;
  QWidget* wfFinishWasteRow = nullptr;
  QWidget* wfFinishProductRow = nullptr;
  QWidget* wfFinishCoverageRow = nullptr;
  QGroupBox* wfSketchGroup = nullptr;
  QPushButton* wfSketchOpenBtn = nullptr;
  QPushButton* wfSketchClearBtn = nullptr;
  QPushButton* wfSketchEditBtn = nullptr;
  QPushButton* wfSketchCommitBtn = nullptr;
  QPushButton* wfSketchCancelEditBtn = nullptr;
  QStackedWidget* wfSketchActionStack = nullptr;
  QLabel* wfSketchSummaryLabel = nullptr;
  QLabel* wfEditStatusLabel = nullptr;
  // MARK/GROUP, FLOOR, GROSS AREA, VOID AREA, NETT AREA, PERIMETER.
  std::vector<QLabel*> wfOutputLabels;

 signals:
  void edit_saved_sketch_requested();

 protected:
  void build_form(QVBoxLayout* layout) override;
};

}  // namespace kalvoro::ui
