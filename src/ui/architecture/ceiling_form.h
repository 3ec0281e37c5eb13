#pragma once
// CeilingForm: the ceiling form of the architecture workspace. The geometry comes only from
// the closed boundary with voids drawn in the ceiling sketch; the form holds the system,
// board and frame choices, shows a line on the kept sketch, commits through its own
// add button and can load a stored ceiling back for revision (edit mode).
//
// ceiling_form.cpp holds the construction, the system defaults, the sketch road, the
// payload and the checks; ceiling_form_edit.cpp the edit mode, the stored-item reader,
// the drafts and the sketch drawing PDF. The widget-free rules are in ceiling_form_rows.h.
#include <QString>

#include <optional>

#include "core/common/json.h"
#include "ui/architecture/ceiling_form_rows.h"
#include "ui/architecture/saved_sketch_edit.h"
#include "ui/forms/base_form.h"
#include "ui/sketches/structure_sketch_pdf.h"

class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;

namespace kalvoro::ui {

struct CeilingSketchOptions;

class CeilingForm : public BaseForm, public SavedSketchEditForm, public CeilingEditState {
  Q_OBJECT

 public:
  explicit CeilingForm(QWidget* parent = nullptr);

  // ---- the protocol ----------------------------------------------------------------
  // The payload with the edit id; the dirty flag stays, so a commit the window refuses
  // keeps the guard against loading another item over the changes.
  Json get_data() override;
  bool validate() override;
  Json export_draft_data() override;
  // Reads the draft like a stored item and ends outside edit mode.
  void restore_draft_data(const Json& data) override;
  bool supports_sketch_pdf_export() override;
  std::optional<QString> export_sketch_pdf(QWidget* parent = nullptr) override;
  // Fails with the user's message when there is no sketch.
  QString export_sketch_pdf_to_path(const QString& file_path);
  DrawingNoteRows _ceiling_sketch_info_rows();

  // ---- edit mode -------------------------------------------------------------------
  bool has_pending_edit_changes() const override;
  // Never fails: an unreadable stored value is skipped and the field keeps its value.
  void load_saved_item_for_edit(long long item_id, const Json& data) override;
  void clear_edit_mode() override;
  void _cancel_edit_mode();

  // ---- the sketch road and the fields ----------------------------------------------
  void _apply_system_defaults();
  architecture::BoundarySketchSummary _compute_sketch_summary() const;
  CeilingFormValues _form_values() const;
  Json _build_payload(bool include_edit_id = true) const;
  // The computed data of the ceiling as the engine gives it, or an empty map.
  Json _preview_result() const;
  // (width, length) in metres, (1.2, 2.4) when the selection is unreadable.
  std::pair<double, double> _board_size_value() const;
  CeilingSketchOptions _sketch_options();
  void _open_sketch_workspace();
  void _apply_sketch_payload(const Json& payload);
  void _clear_sketch();
  void _update_visuals();
  void _refresh_edit_ui();

  // ---- state (set before the build runs) ---------------------------------------------
  Json _sketch_segments = Json::array();
  Json _sketch_voids = Json::array();
  int _selected_sketch_segment_index = -1;
  int _selected_sketch_void_index = -1;

  // ---- widgets, named by their payload keys ----------------------------------------
  QGroupBox* ceilInfoGroup = nullptr;
  QLineEdit* ceilMark = nullptr;
  QLineEdit* ceilFloor = nullptr;

  QGroupBox* ceilSketchGroup = nullptr;
  QPushButton* ceilSketchOpenBtn = nullptr;
  QPushButton* ceilSketchClearBtn = nullptr;
  QStackedWidget* ceilSketchActionStack = nullptr;
  QPushButton* ceilSketchEditBtn = nullptr;
  QPushButton* ceilSketchCommitBtn = nullptr;
  QPushButton* ceilSketchCancelEditBtn = nullptr;
  QLabel* ceilSketchSummaryLabel = nullptr;
  QLabel* ceilEditStatusLabel = nullptr;

  QGroupBox* ceilSpecGroup = nullptr;
  QComboBox* ceilSystemType = nullptr;
  QComboBox* ceilType = nullptr;
  QComboBox* ceilBoardType = nullptr;
  QComboBox* ceilBoardSize = nullptr;
  QComboBox* ceilBoardThicknessMm = nullptr;
  QDoubleSpinBox* ceilDrop = nullptr;
  QComboBox* ceilMainProfile = nullptr;
  QComboBox* ceilSecondaryProfile = nullptr;
  QLineEdit* ceilPerimeterProfile = nullptr;
  QDoubleSpinBox* ceilProfileLengthM = nullptr;
  QSpinBox* ceilMainSpacingMm = nullptr;
  QSpinBox* ceilSecondarySpacingMm = nullptr;
  QSpinBox* ceilHangerSpacingMm = nullptr;
  QSpinBox* ceilFirstHangerOffsetMm = nullptr;
  QDoubleSpinBox* ceilScrewBoardFactor = nullptr;
  QDoubleSpinBox* ceilScrewFrameFactor = nullptr;
  QDoubleSpinBox* ceilJointTapeFactor = nullptr;
  QDoubleSpinBox* ceilJointCompoundFactor = nullptr;
  QDoubleSpinBox* ceilWaste = nullptr;

 signals:
  void edit_saved_sketch_requested();

 protected:
  void build_form(QVBoxLayout* layout) override;
  void initialise() override;

 private:
  void _build_specification_section();
  void _connect_fields();
};

}  // namespace kalvoro::ui
