#pragma once
// ColumnForm: the column tab. Columns are entered sketch-first: for each shape
// (rectangular, round) the form keeps its own copy of the column sketch's payload, whose
// columns are the form's entries, grouped into families by base mark. The visible page is
// the sketch box and the schedule (one row per column, editable cells that spread over the
// family, a double-click opens the stack editor); the editor fields of the active column
// (colInfoGroup, the own stack table, the embedded round form) are kept hidden.
//
// The rules without widgets live in column_form_entries.h and column_form_validation.h.
// Build and shape switch: column_form.cpp; schedule and stack edits:
// column_form_schedule.cpp; sketch round trip, items, drafts, sync and PDF:
// column_form_sketch.cpp.
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/geometry/column_stack_table.h"
#include "ui/forms/base_form.h"
#include "ui/forms/column_form_entries.h"
#include "ui/forms/column_form_pending.h"

class QComboBox;
class QDialog;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTableWidgetItem;
class QTextBrowser;

namespace kalvoro::ui {

// The column form's draft: the shown shape and each shape's own draft.
namespace column_draft_keys {
inline constexpr const char* column_shape = "columnShape";
inline constexpr const char* rectangular_draft = "rectangularDraft";
inline constexpr const char* round_draft = "roundDraft";
}  // namespace column_draft_keys

class ColumnStackEditorDialog;
class RoundColumnForm;
class RoundColumnStackEditorDialog;

// What the form hands a column sketch dialog when it opens one (both shapes).
struct ColumnSketchRequest {
  bool round = false;
  Json axis_segments = Json::array();
  std::vector<double> x_axes;  // m
  std::vector<double> y_axes;
  Json columns = Json::array();
  std::string selected_column_id;
  Json template_props = Json::object();
  QWidget* parent = nullptr;
};

class ColumnForm : public BaseForm {
  Q_OBJECT

 public:
  // Makes the sketch dialog of a request (launcher: the form): the column sketches unless
  // replaced. The dialog offers the signal applied(kalvoro::Json).
  using SketchDialogFactory = std::function<QDialog*(ColumnForm& form, const ColumnSketchRequest& request)>;
  // The factory in use; tests replace it.
  static SketchDialogFactory& sketch_dialog_factory();

  explicit ColumnForm(QWidget* parent = nullptr);

  // ---- column lists ------------------------------------------------------------------
  std::vector<column_stack::StackColumn> _stack_columns;
  std::vector<column_stack::StackColumn> _schedule_columns;
  std::vector<column_stack::StackColumn> _round_stack_columns;
  std::vector<column_stack::StackColumn> _round_schedule_columns;

  // ---- form protocol -----------------------------------------------------------------
  bool prefers_local_add_button() override { return false; }
  void apply_defaults() override;
  bool supports_sketch_pdf_export() override;
  std::optional<QString> export_sketch_pdf(QWidget* parent = nullptr) override;
  Json export_draft_data() override;
  Json get_data() override;
  void restore_draft_data(const Json& data) override;
  bool validate() override;
  bool on_add_clicked() override;
  bool offers_sync_with_project_items() const override { return true; }
  void sync_with_project_items(const std::vector<engine::CalculationResult>& results) override;
  Q_INVOKABLE void set_column_shape(const QString& shape);
  Q_INVOKABLE bool _is_round_column_shape() const;
  QString export_sketch_pdf_to_path(const QString& path);

  // ---- state -------------------------------------------------------------------------
  Json _column_sketch_payload = column_form::empty_sketch_state();
  Json _round_column_sketch_payload = column_form::empty_sketch_state();
  bool _column_sync_guard = false;
  std::string _active_column_id;
  std::string _active_round_column_id;
  // Whether the shape's sketch came from stored items or was committed; only such a
  // sketch is dropped when the project no longer holds any of its items.
  bool _column_sketch_from_project = false;
  bool _round_column_sketch_from_project = false;
  bool _column_sketch_committing = false;  // while an INPUT emits its items
  bool _round_column_sketch_committing = false;
  RoundColumnForm* _round_column_form = nullptr;
  // The stored payloads of the project's sketched columns, as the last project sync saw them.
  column_form::StoredColumns _stored_columns;
  column_form::StoredColumns _stored_round_columns;

  // ---- widgets -----------------------------------------------------------------------
  QGroupBox* colInfoGroup = nullptr;
  QLineEdit* colMark = nullptr;
  QLineEdit* colFloor = nullptr;
  QLineEdit* colGrid = nullptr;
  QSpinBox* colQty = nullptr;
  QComboBox* colConcrete = nullptr;
  QDoubleSpinBox* colEmbedDepth = nullptr;  // mm shown, m carried
  QComboBox* columnShapeType = nullptr;
  QLabel* columnShapeLabel = nullptr;
  QGroupBox* colSketchGroup = nullptr;
  QGroupBox* columnShapeGroup = nullptr;
  QPushButton* colSketchOpenBtn = nullptr;
  QPushButton* colSketchResetBtn = nullptr;
  QLabel* colSketchSummaryLabel = nullptr;
  QGroupBox* colStackGroup = nullptr;
  QTableWidget* colScheduleTable = nullptr;
  QLabel* colStackInfoLabel = nullptr;
  QLabel* colPendingLabel = nullptr;  // "Belum di-INPUT: ..." while rows hold edits not yet INPUT
  QWidget* colStackEditorHost = nullptr;
  QTableWidget* colStackTable = nullptr;
  QTextBrowser* colStackPreview = nullptr;
  QLabel* colStackSummary = nullptr;
  QLabel* colStackWarnings = nullptr;

  // ---- entries (the pure rules on this form's states) ---------------------------------
  Json& state(column_form::Shape shape);
  column_form::Shape current_shape() const;
  std::string _column_base_mark(const Json& entry, long long fallback = 0) const;
  std::string _round_column_base_mark(const Json& entry, long long fallback = 0) const;
  int _column_group_usage_count(const std::string& base) const;
  int _round_column_group_usage_count(const std::string& base) const;

  // ---- stack table -------------------------------------------------------------------
  std::vector<ColumnStackSegmentRow> _collect_stack_segments() const;
  void _refresh_stack_review_views();
  Json _default_stack_seed() const;
  Json _default_round_stack_seed() const;

  // ---- sketch round trip -------------------------------------------------------------
  Json _make_single_segment_from_form() const;
  Json _make_single_round_segment_from_form() const;
  Json _compose_column_sketch_template_props() const;
  Json _compose_round_column_sketch_template_props() const;
  Json _column_sketch_storage_payload() const;
  Json _round_column_sketch_storage_payload() const;
  bool _has_saved_column_sketch() const;
  bool _has_saved_round_column_sketch() const;
  ColumnSketchRequest _column_sketch_request(bool round, QWidget* parent) const;
  QDialog* _create_column_sketch_dialog(QWidget* parent = nullptr);
  QDialog* _create_round_column_sketch_dialog(QWidget* parent = nullptr);
  void _open_column_sketch_dialog();
  void _open_round_column_sketch_dialog();
  void _reset_column_sketch_payload();
  void _reset_round_column_sketch_payload();
  void _update_column_sketch_summary();
  void _update_round_column_sketch_summary();

  // ---- items and drafts --------------------------------------------------------------
  // All items, or the first `limit` of them.
  Json _build_column_items_from_sketch(std::size_t limit = std::size_t(-1)) const;
  Json _build_round_column_items_from_sketch(std::size_t limit = std::size_t(-1)) const;
  Json _get_rectangular_data() const;
  Json _round_draft() const;
  void _restore_rectangular_draft(const Json& draft);
  void _restore_round_draft(const Json& draft);
  void _sync_column_shape_visibility();
  void _configure_column_schedule_header();

  // ---- schedule ----------------------------------------------------------------------
  std::string _schedule_row_column_id(int row) const;
  void _reload_column_schedule_table(const std::string& selected_id = {});
  void _reload_round_schedule_table(const std::string& selected_id = {});
  void _load_active_column_into_editor(const std::string& id);
  void _load_active_round_column_into_editor(const std::string& id);
  void _handle_schedule_selection_changed();
  void _handle_schedule_item_changed(QTableWidgetItem* item);
  void _open_stack_editor_from_item(QTableWidgetItem* item);
  ColumnStackEditorDialog* _create_stack_editor_dialog(const std::string& id, QWidget* parent = nullptr);
  RoundColumnStackEditorDialog* _create_round_stack_editor_dialog(const std::string& id, QWidget* parent = nullptr);
  void _open_stack_editor_for_column(const std::string& id);
  void _open_round_stack_editor_for_column(const std::string& id);
  void _refresh_column_schedule_after_edit(const std::string& id);
  void _refresh_round_schedule_after_edit(const std::string& id);
  void _sync_active_column_form_fields();
  void _handle_stack_table_item_changed();
  // Marks the schedule's rows whose columns hold edits not yet INPUT and says so below it.
  void _refresh_pending_markers();

  // ---- sketch PDF --------------------------------------------------------------------
  std::vector<std::pair<QString, QString>> _column_sketch_info_rows() const;

 public slots:
  // The slots of the sketch dialogs' applied signal.
  void _apply_column_sketch_payload(const kalvoro::Json& payload);
  void _apply_round_column_sketch_payload(const kalvoro::Json& payload);

 protected:
  void build_form(QVBoxLayout* layout) override;

 private:
  Json own_items_of_current_shape() const;
  // Rows of (column id, cell texts) into the schedule, then the selected id's row selected.
  void fill_schedule(const std::vector<std::pair<QString, QStringList>>& rows, const std::string& selected_id);
  // The shape's sketch emptied (the schedule too when the shape is shown).
  void reset_sketch(column_form::Shape shape);
  void handle_rectangular_cell_edit(int row, const std::string& key, const QString& text);
  void handle_round_cell_edit(int row, const std::string& key, const QString& text);
  void apply_sketch_state(column_form::Shape shape, const Json& state);
  void run_sketch_dialog(bool round);
};

// The stack text of one column for the sketch PDF's notes: up to four segment lines, then
// "... (+{k} segmen)"; "-" without segments.
QString _column_stack_preview_text_for_pdf(const Json& entry, bool round);

}  // namespace kalvoro::ui
