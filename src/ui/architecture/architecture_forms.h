#pragma once
// The architecture element forms that no window tab offers but any host can: the floor
// finish form, the host-linked wall finish form, the manual ceiling form, the paint and
// opening forms, and the sketch-based wall finish form (architecture_wall_finish_form.h),
// which this header also names WallFinishForm.
//
// FloorFinishForm: a floor area drawn as a closed boundary with rectangular voids in the
// floor finish workspace, a finish type, an adhesive product with its coverage per bag,
// a waste allowance and a cement-sand screed. The form computes its own quantities
// (architecture_forms_rows.h) for the output row, the payload and the sketch PDF, and can
// load a stored item for revision (SavedSketchEditForm).
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "core/architecture/boundary_summaries.h"
#include "core/common/json.h"
#include "core/store/store_records.h"
#include "ui/architecture/architecture_forms_rows.h"
#include "ui/architecture/masonry_edit_state.h"
#include "ui/architecture/saved_sketch_edit.h"
#include "ui/forms/base_form.h"
#include "ui/sketches/floor_finish_sketch_dialog.h"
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

class FloorFinishForm : public BaseForm, public SavedSketchEditForm {
  Q_OBJECT

 public:
  static constexpr const char* TYPE_PLACEHOLDER = "Belum ada Floor Finish Type - buka Architecture Master Data";
  static constexpr const char* PRODUCT_PLACEHOLDER = "Belum ada material floor finish di database";
  static constexpr const char* NO_PRODUCT_INFO =
      "Pilih perekat HT / granit / batu alam dari database material arsitektur.";
  static constexpr double DEFAULT_SCREED_THICKNESS_CM = 5.0;

  explicit FloorFinishForm(QWidget* parent = nullptr);

  void set_finish_type_options(const QStringList& type_names);
  void set_material_product_rows(const std::vector<MaterialLibraryRecord>& rows);

  Json get_data() override;
  bool validate() override;
  Json export_draft_data() override;
  // Loads the map like a stored item and ends outside edit mode.
  void restore_draft_data(const Json& data) override;

  bool has_pending_edit_changes() const override;
  void load_saved_item_for_edit(long long item_id, const Json& data) override;
  void clear_edit_mode() override;
  void _cancel_edit_mode();

  bool supports_sketch_pdf_export() override;
  std::optional<QString> export_sketch_pdf(QWidget* parent = nullptr) override;
  // Fails with the user's message when there is no edge.
  QString export_sketch_pdf_to_path(const QString& file_path);
  DrawingNoteRows _sketch_info_rows() const;

  // The keywords the workspace opens with (the parent is the form).
  FloorFinishSketchOptions _sketch_workspace_options();
  void _open_sketch_workspace();
  void _apply_sketch_payload(const Json& payload);
  void _clear_sketch();
  architecture::BoundarySketchSummary _sketch_summary() const;
  FloorFinishQuantities _quantities() const;
  double _default_coverage_per_bag() const;
  void _update_material_info();
  void _refresh_coverage_mode_ui();
  void _refresh_screed_mode_ui();
  void _update_sketch_visuals();
  void _refresh_edit_ui();

  // ---- state (set before the build runs) -------------------------------------------
  std::vector<MaterialLibraryRecord> _material_rows;
  Json _sketch_segments = Json::array();
  Json _sketch_voids = Json::array();
  std::vector<int> _sketch_no_skirting_segments;
  int _selected_sketch_segment_index = -1;
  int _selected_sketch_void_index = -1;
  MasonryEditState _edit;

  // ---- widgets ---------------------------------------------------------------------
  QLineEdit* ffMark = nullptr;
  QLineEdit* ffFloor = nullptr;
  QComboBox* ffType = nullptr;
  QDoubleSpinBox* ffWaste = nullptr;
  QComboBox* ffMaterialProduct = nullptr;
  QDoubleSpinBox* ffCoveragePerBag = nullptr;
  QCheckBox* ffCoverageManualCheck = nullptr;
  QComboBox* ffScreedMixRatio = nullptr;
  QDoubleSpinBox* ffScreedThicknessCm = nullptr;
  QCheckBox* ffScreedManualCheck = nullptr;
  QLabel* ffMaterialInfo = nullptr;
  QGroupBox* ffSketchGroup = nullptr;
  QPushButton* ffSketchOpenBtn = nullptr;
  QPushButton* ffSketchClearBtn = nullptr;
  QPushButton* ffSketchEditBtn = nullptr;
  QPushButton* ffSketchCommitBtn = nullptr;
  QPushButton* ffSketchCancelEditBtn = nullptr;
  QLabel* ffSketchSummaryLabel = nullptr;
  QLabel* ffEditStatusLabel = nullptr;
  // MARK/GROUP, FLOOR, NETT AREA, SKIRTING, ADHESIVE, PASIR, SEMEN.
  std::vector<QLabel*> ffOutputLabels;

 signals:
  void edit_saved_sketch_requested();

 protected:
  void build_form(QVBoxLayout* layout) override;
};

// HostLinkedWallFinishForm: a wall finish tied to a masonry wall by its mark (or to a
// manual area), with the side it covers, the plaster material basis and a product of the
// material library. Older projects hold its payloads; the sketch-based form reads them.
class HostLinkedWallFinishForm : public BaseForm {
  Q_OBJECT

 public:
  static constexpr const char* TYPE_PLACEHOLDER = "Belum ada Wall Finish Type - buka Architecture Master Data";
  static constexpr const char* PRODUCT_PLACEHOLDER = "Belum ada material wall finish di database";
  static constexpr const char* NO_PRODUCT_INFO =
      "Pilih produk plaster / acian / skim coat / perekat finish dari database material arsitektur.";

  explicit HostLinkedWallFinishForm(QWidget* parent = nullptr);

  void set_finish_type_options(const QStringList& type_names);
  void set_finish_type_rows(const std::vector<WallFinishTypeRecord>& rows);
  void set_material_product_rows(const std::vector<MaterialLibraryRecord>& rows);

  Json get_data() override;
  bool validate() override;
  // The generic restore, with the thickness in millimetres as stored and the stored product
  // chosen again with its thickness and coverage.
  void restore_draft_data(const Json& data) override;

  void _apply_finish_type_defaults();
  void _apply_instant_product_defaults();
  void _refresh_plaster_mode_ui();
  void _refresh_material_product_options();
  void _update_material_product_info();
  QString _instant_product_key() const;

  std::vector<std::pair<QString, WallFinishTypeRecord>> _finish_type_rows_by_name;
  std::vector<MaterialLibraryRecord> _material_rows;

  QLineEdit* wfMark = nullptr;
  QLineEdit* wfFloor = nullptr;
  QLineEdit* wfZone = nullptr;
  QSpinBox* wfQty = nullptr;
  QLineEdit* wfHostMark = nullptr;
  QComboBox* wfType = nullptr;
  QComboBox* wfApplySide = nullptr;
  QDoubleSpinBox* wfManualArea = nullptr;
  QDoubleSpinBox* wfWaste = nullptr;
  QComboBox* wfProductGroup = nullptr;
  QComboBox* wfMaterialProduct = nullptr;
  QLabel* wfMaterialInfo = nullptr;
  QComboBox* wfMaterialMode = nullptr;
  QDoubleSpinBox* wfThicknessMm = nullptr;
  QComboBox* wfMixRatio = nullptr;
  QComboBox* wfInstantProduct = nullptr;
  QDoubleSpinBox* wfInstantCoveragePerBag = nullptr;
  QLabel* wfInstantBasisLabel = nullptr;

 protected:
  void build_form(QVBoxLayout* layout) override;
};

// ManualCeilingForm: a rectangular ceiling by its length and width, with its system,
// board, frame profiles and spacings, hanger layout and accessory factors.
class ManualCeilingForm : public BaseForm {
  Q_OBJECT

 public:
  explicit ManualCeilingForm(QWidget* parent = nullptr);

  Json get_data() override;
  bool validate() override;
  // The system's profiles, profile length, spacings and hanger offset for the chosen board.
  void _apply_system_defaults();

  QLineEdit* ceilMark = nullptr;
  QLineEdit* ceilFloor = nullptr;
  QLineEdit* ceilZone = nullptr;
  QSpinBox* ceilQty = nullptr;
  QComboBox* ceilSystemType = nullptr;
  QComboBox* ceilType = nullptr;
  QComboBox* ceilBoardType = nullptr;
  QComboBox* ceilBoardSize = nullptr;
  QComboBox* ceilBoardThicknessMm = nullptr;
  QComboBox* ceilMainProfile = nullptr;
  QComboBox* ceilSecondaryProfile = nullptr;
  QLineEdit* ceilPerimeterProfile = nullptr;
  QDoubleSpinBox* ceilProfileLengthM = nullptr;
  QDoubleSpinBox* ceilLength = nullptr;
  QDoubleSpinBox* ceilWidth = nullptr;
  QDoubleSpinBox* ceilDrop = nullptr;
  QDoubleSpinBox* ceilWaste = nullptr;
  QSpinBox* ceilMainSpacingMm = nullptr;
  QSpinBox* ceilSecondarySpacingMm = nullptr;
  QSpinBox* ceilHangerSpacingMm = nullptr;
  QSpinBox* ceilFirstHangerOffsetMm = nullptr;
  QDoubleSpinBox* ceilScrewBoardFactor = nullptr;
  QDoubleSpinBox* ceilScrewFrameFactor = nullptr;
  QDoubleSpinBox* ceilJointTapeFactor = nullptr;
  QDoubleSpinBox* ceilJointCompoundFactor = nullptr;

 protected:
  void initialise() override;
  void build_form(QVBoxLayout* layout) override;
};

// PaintForm: a paint item on a host element (by category and mark) or on a manual area.
class PaintForm : public BaseForm {
  Q_OBJECT

 public:
  explicit PaintForm(QWidget* parent = nullptr);

  Json get_data() override;
  bool validate() override;

  QLineEdit* paintMark = nullptr;
  QLineEdit* paintFloor = nullptr;
  QLineEdit* paintZone = nullptr;
  QSpinBox* paintQty = nullptr;
  QComboBox* paintHostSource = nullptr;
  QLineEdit* paintHostMark = nullptr;
  QComboBox* paintType = nullptr;
  QDoubleSpinBox* paintCoverage = nullptr;
  QSpinBox* paintCoats = nullptr;
  QDoubleSpinBox* paintManualArea = nullptr;
  QDoubleSpinBox* paintWaste = nullptr;

 protected:
  void build_form(QVBoxLayout* layout) override;
};

// OpeningForm: an opening of a size and quantity on a host element, with the flags that
// say which of the host's areas it is deducted from.
class OpeningForm : public BaseForm {
  Q_OBJECT

 public:
  explicit OpeningForm(QWidget* parent = nullptr);

  Json get_data() override;
  bool validate() override;

  QLineEdit* opMark = nullptr;
  QLineEdit* opFloor = nullptr;
  QComboBox* opType = nullptr;
  QComboBox* opHostCategory = nullptr;
  QLineEdit* opHostMark = nullptr;
  QSpinBox* opQty = nullptr;
  QDoubleSpinBox* opWidth = nullptr;
  QDoubleSpinBox* opHeight = nullptr;
  QDoubleSpinBox* opSillHeight = nullptr;
  QCheckBox* opDeductWall = nullptr;
  QCheckBox* opDeductFinish = nullptr;
  QCheckBox* opDeductPaint = nullptr;
  QLineEdit* opNotes = nullptr;

 protected:
  void initialise() override;
  void build_form(QVBoxLayout* layout) override;
};

}  // namespace kalvoro::ui


#include "ui/architecture/architecture_wall_finish_form.h"

namespace kalvoro::ui {

// Whoever asks for the wall finish form gets the sketch-based one.
using WallFinishForm = HybridWallFinishForm;

}  // namespace kalvoro::ui
