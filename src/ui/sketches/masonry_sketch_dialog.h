#pragma once
// MasonrySketchDialog: the masonry wall and wall finish workspace. It owns the segment
// chain of one wall with its markers, the finish assignment of each segment and the wall's
// wall type, plaster and finish-editor defaults, shows them on a MasonrySketchCanvas
// and hands the result to its form through `applied`.
//
// Two-phase construction, as every sketch dialog: the constructor only stores the
// normalised options; create<T>(options) constructs and then runs initialise(), which
// titles and sizes the window, builds the widgets, connects them and seeds them. Every
// operation reached there is virtual, so a derived dialog sets the members its overrides
// read in its own constructor and its overrides then run inside initialise(). An override
// of initialise() calls the base first. Construction never shows the window and never asks
// anything.
//
// The state and construction are in masonry_sketch_dialog.cpp, the widget builders in
// masonry_sketch_dialog_panels.cpp, the wall type, plaster and finish slots in
// masonry_sketch_dialog_slots.cpp, the segment commands and canvas slots in
// masonry_sketch_dialog_commands.cpp, the markers in masonry_sketch_dialog_markers.cpp,
// ARC, FILLET and the per-segment finish commands in masonry_sketch_dialog_segment_tools.cpp,
// the segment properties in masonry_sketch_dialog_properties.cpp, the payload, saving and
// undo in masonry_sketch_dialog_history.cpp. The normalising rules live in
// core/architecture/masonry_sketch_state.h, the chain and marker rules in core/geometry.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/architecture/masonry_segment_properties.h"
#include "core/architecture/masonry_wall_payload.h"
#include "core/common/json.h"
#include "core/geometry/segment_edits.h"

class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace kalvoro::ui {

class MasonrySketchCanvas;

// Every option of the workspace with its default; all are optional.
struct MasonrySketchOptions {
  // The row lists stay Json: their rows are stored as they are, keys no rule reads included.
  Json segments = Json::array();
  Json openings = Json::array();
  Json practical_columns = Json::array();
  Json practical_beams = Json::array();
  Json main_columns = Json::array();
  std::string segment_prefix = "MW";
  std::string mark;
  std::string floor;
  long long selected_segment_index = -1;
  std::vector<int> selected_segment_indices;
  // The member inputs' maps are handed back as stored, keys the inputs lack included.
  Json practical_defaults = Json::object();
  Json practical_beam_defaults = Json::object();
  Json main_column_defaults = Json::object();
  // The wall specification, the plaster and the finish editor's settings, under the keys of
  // the masonry payload.
  architecture::MasonryWallPayload spec_data;
  architecture::MasonryWallPayload plaster_defaults;
  architecture::MasonryWallPayload finish_editor_defaults;
  // Rows again: assignments and the library lists keep every key they were given.
  Json finish_assignments = Json::array();
  Json material_rows = Json::array();
  Json wall_finish_template_rows = Json::array();
  Json wall_finish_material_rows = Json::array();
  double default_wall_height_m = 4.0;
  double wall_thickness_m = 0.1;
  QWidget* parent = nullptr;
  // The form behind the workspace (a SketchLauncher); the parent when not given.
  QObject* launcher = nullptr;
};

// What the segment edit prompt answered.
struct SegmentEditAnswer {
  QString direction;
  double length_m = 0.0;
  double height_m = 0.0;
  double angle_deg = 0.0;
};

class MasonrySketchDialog : public QDialog {
  Q_OBJECT
  Q_PROPERTY(QWidget* canvas READ canvas_widget)

 public:
  // Constructs and initialises a workspace; the only way workspaces are made.
  template <class T = MasonrySketchDialog, class... Args>
  static T* create(Args&&... args) {
    T* dialog = new T(std::forward<Args>(args)...);
    try {
      static_cast<MasonrySketchDialog*>(dialog)->initialise();
    } catch (...) {
      delete dialog;
      throw;
    }
    return dialog;
  }

  // Stores the normalised state only; make workspaces with create<T>(options).
  explicit MasonrySketchDialog(const MasonrySketchOptions& options = {});
  ~MasonrySketchDialog() override;

  QWidget* canvas_widget() const;
  // Pushes the model to the canvas and reloads the finish editor from the selection.
  Q_INVOKABLE virtual void _refresh_view();
  // What the workspace hands to its form: the model, the selection and every default input.
  virtual Json get_sketch_payload() const;

  // ---- state (in the order the constructor sets it) --------------------------------
  double _default_wall_height_m = 4.0;
  double _wall_thickness_m = 0.1;
  Json _segments = Json::array();
  Json _openings = Json::array();
  Json _practical_columns = Json::array();
  Json _practical_beams = Json::array();
  Json _main_columns = Json::array();
  QString _segment_prefix;
  QString _floor_text;
  int _selected_segment_index = -1;
  std::set<int> _selected_segment_indices;
  std::optional<QString> _selected_node_key;
  bool _selected_node_explicit = false;
  std::vector<Json> _history;
  static constexpr size_t kHistoryLimit = 50;
  // The editor field whose change made the newest step; its next changes join that step.
  const QObject* _history_merge_source = nullptr;
  Json _practical_defaults;
  Json _practical_beam_defaults;
  Json _main_column_defaults;
  Json _material_rows = Json::array();
  Json _wall_finish_template_rows = Json::array();
  Json _wall_finish_material_rows = Json::array();
  Json _spec_data;
  Json _plaster_defaults;
  Json _finish_editor_defaults;
  Json _finish_assignments = Json::array();
  bool _loading_finish_editor = false;
  QString _initial_mark;
  // Reached through launcher_of(); when it goes away the workspace closes, committing nothing.
  QPointer<QObject> _launcher;
  // Keys whose stored value was readable: those are put back over what the lists derived.
  std::set<std::string> _spec_given;
  std::set<std::string> _plaster_given;

  // ---- widgets ------------------------------------------------------------------------
  MasonrySketchCanvas* canvas = nullptr;
  QLabel* title_label = nullptr;
  QLabel* selection_label = nullptr;
  QLabel* start_node_label = nullptr;
  QLabel* summary_label = nullptr;
  QWidget* tool_panel = nullptr;
  QScrollArea* right_panel = nullptr;
  QScrollArea* bottom_strip = nullptr;
  QWidget* bottom_strip_body = nullptr;
  QPushButton* add_segment_btn = nullptr;
  QPushButton* remove_segment_btn = nullptr;
  QPushButton* undo_btn = nullptr;
  QPushButton* reset_btn = nullptr;
  QPushButton* add_opening_btn = nullptr;
  QPushButton* add_kp_btn = nullptr;
  QPushButton* add_k_btn = nullptr;
  QPushButton* add_bp_btn = nullptr;
  QPushButton* arc_btn = nullptr;
  QPushButton* fillet_btn = nullptr;
  QPushButton* save_top_btn = nullptr;
  QPushButton* cancel_top_btn = nullptr;
  QString _save_button_default_text;
  QTimer* _save_feedback_timer = nullptr;
  std::optional<QString> _active_top_canvas_panel;

  QLineEdit* mark_edit = nullptr;
  QLineEdit* floor_edit = nullptr;

  QGroupBox* segment_group = nullptr;
  QLabel* segment_direction_label = nullptr;
  QComboBox* segment_direction = nullptr;
  QLabel* segment_length_label = nullptr;
  QDoubleSpinBox* segment_length = nullptr;
  QLabel* segment_angle_label = nullptr;
  QDoubleSpinBox* segment_angle = nullptr;
  QLabel* segment_height_label = nullptr;
  QDoubleSpinBox* segment_height = nullptr;

  QGroupBox* specification_group = nullptr;
  QComboBox* wall_type_combo = nullptr;
  QDoubleSpinBox* wall_thickness = nullptr;
  QLineEdit* wall_core_material = nullptr;
  QDoubleSpinBox* wall_waste = nullptr;
  QComboBox* wall_adhesive_product = nullptr;
  QDoubleSpinBox* wall_coverage = nullptr;
  QCheckBox* wall_coverage_manual = nullptr;
  QLabel* wall_adhesive_info = nullptr;

  QWidget* top_canvas_toolbar = nullptr;
  QPushButton* plaster_toolbar_btn = nullptr;
  QPushButton* finish_toolbar_btn = nullptr;
  QWidget* top_canvas_panel_body = nullptr;

  QGroupBox* plaster_group = nullptr;
  QCheckBox* plaster_enabled = nullptr;
  QComboBox* plaster_side = nullptr;
  QComboBox* plaster_mode = nullptr;
  QDoubleSpinBox* plaster_thickness = nullptr;
  QComboBox* plaster_mix_ratio = nullptr;
  QComboBox* plaster_instant_product = nullptr;
  QDoubleSpinBox* plaster_coverage = nullptr;
  QLabel* plaster_basis_label = nullptr;

  QGroupBox* finish_group = nullptr;
  QCheckBox* acian_enabled = nullptr;
  QComboBox* acian_side = nullptr;
  QComboBox* acian_height_mode = nullptr;
  QDoubleSpinBox* acian_custom_height = nullptr;
  QDoubleSpinBox* acian_coverage = nullptr;
  QCheckBox* wall_finish_enabled = nullptr;
  QComboBox* wall_finish_side = nullptr;
  QComboBox* wall_finish_height_mode = nullptr;
  QDoubleSpinBox* wall_finish_custom_height = nullptr;
  QComboBox* wall_finish_template = nullptr;
  QComboBox* wall_finish_material = nullptr;
  QLineEdit* wall_finish_size = nullptr;
  QDoubleSpinBox* wall_finish_waste = nullptr;
  QDoubleSpinBox* wall_finish_coverage = nullptr;
  QLabel* segment_finish_summary = nullptr;

  QGroupBox* opening_group = nullptr;
  QDoubleSpinBox* opening_width = nullptr;
  QDoubleSpinBox* opening_height = nullptr;

  struct PracticalInputs {
    QDoubleSpinBox* length = nullptr;
    QSpinBox* width = nullptr;
    QSpinBox* depth = nullptr;
    QComboBox* concrete = nullptr;
    QCheckBox* wiremesh = nullptr;
    QSpinBox* main_bar_count = nullptr;
    QSpinBox* main_dia = nullptr;
    QSpinBox* stirrup_dia = nullptr;
    QSpinBox* stirrup_spacing = nullptr;
  };
  QGroupBox* kp_group = nullptr;
  QDoubleSpinBox* kp_length = nullptr;
  QSpinBox* kp_width = nullptr;
  QSpinBox* kp_depth = nullptr;
  QComboBox* kp_concrete = nullptr;
  QCheckBox* kp_wiremesh = nullptr;
  QSpinBox* kp_main_bar_count = nullptr;
  QSpinBox* kp_main_dia = nullptr;
  QSpinBox* kp_stirrup_dia = nullptr;
  QSpinBox* kp_stirrup_spacing = nullptr;
  QGroupBox* bp_group = nullptr;
  QDoubleSpinBox* bp_length = nullptr;
  QSpinBox* bp_width = nullptr;
  QSpinBox* bp_depth = nullptr;
  QComboBox* bp_concrete = nullptr;
  QCheckBox* bp_wiremesh = nullptr;
  QSpinBox* bp_main_bar_count = nullptr;
  QSpinBox* bp_main_dia = nullptr;
  QSpinBox* bp_stirrup_dia = nullptr;
  QSpinBox* bp_stirrup_spacing = nullptr;
  QGroupBox* k_group = nullptr;
  QSpinBox* k_width = nullptr;
  QSpinBox* k_depth = nullptr;
  QLabel* k_axis_label = nullptr;
  QComboBox* k_axis = nullptr;

  // "Cancel" and the window's close button: asks "Simpan", "Buang" or "Batal" first while
  // the drawing holds changes not yet saved to the form.
  void reject() override;

 signals:
  void applied(const kalvoro::Json& payload);

 protected:
  // Steps after the state: title, size, widgets with their connections and seeding, the
  // maximised flag, the first refresh.
  virtual void initialise();
  virtual void _build_ui();
  void resizeEvent(QResizeEvent* event) override;

  // ---- closing -----------------------------------------------------------------------
  // Escape cancels what is armed (a stretch handle, the floating panel) and never closes
  // the workspace; "Cancel" and the window's close button ask first while the drawing
  // holds changes not yet saved to the form.
  void keyPressEvent(QKeyEvent* event) override;
  // Whether closing asks about unsaved changes; the beam sketches, which commit through
  // their own INPUT, close as they always did.
  virtual bool _guards_unsaved_close() const;
  // The payload as saving compares it: the selection is no change of the drawing.
  Json _saved_state() const;
  bool _has_unsaved_changes() const;
  Json _last_saved_state;

  // ---- model queries -----------------------------------------------------------------
  // Node key to its point: every start, then end, in segment order; a key met again keeps
  // its first place and takes the later point.
  virtual std::vector<std::pair<QString, QPointF>> _current_nodes() const;
  virtual std::optional<QPointF> _selected_node_coords() const;
  virtual QPointF _default_start_coords() const;
  // "-" for a blank key, the key itself when it is no "x|y", else "(x, y)" in metres.
  virtual QString _format_node_key_display(const QString& key) const;

  // ---- segment commands --------------------------------------------------------------
  virtual void _add_segment();
  virtual void _remove_selected_segment();
  virtual void _remove_segment_indices(const std::vector<int>& indices, bool push_history = true);
  virtual void _reset_sketch();
  // The "Sketch MW" prompts; nothing when any is cancelled.
  virtual std::optional<SegmentEditAnswer> _prompt_segment_edit(const Json& row);
  // Edits the segment (the primary without an index) through the prompt.
  virtual void _edit_segment(std::optional<int> index = std::nullopt);
  virtual void _show_segment_context_menu(int index, const QPoint& global_pos);
  virtual void _sync_practical_beam_lengths_to_host_segments();
  virtual void _rebind_node_host_main_columns();
  // "Lihat Properties": the segment's properties in MasonryPropertiesDialog; nothing for an
  // index outside the list.
  virtual void _show_segment_properties(int index);

  // ---- arc and fillet ----------------------------------------------------------------
  // Every marker and finish assignment hosted at or after the start index moves by delta.
  virtual void _shift_host_segment_indices(int start_index, int delta);
  virtual void _apply_arc_to_selected_segment();
  // The segment endpoints at the selected node: (index, "start" or "end").
  virtual std::vector<std::pair<int, QString>> _fillet_connections_for_selected_node() const;
  virtual void _apply_fillet_at_selected_node();

  // ---- markers (OP, KP, BP, K) and main column hosting -------------------------------
  // The selected indexes inside the list plus the valid primary, ascending.
  virtual std::vector<int> _selected_scope_segment_indexes() const;
  // "Tambah {label}" / "Terapkan ke:": the scope key and its segments; nothing when there is
  // no primary segment (after a warning) or the prompt is cancelled.
  virtual std::optional<std::pair<QString, std::vector<int>>> _prompt_segment_apply_scope(const QString& label);
  virtual void _show_scope_apply_feedback(const QString& label, int applied, const QStringList& skipped);
  virtual bool _add_openings_to_segments(const std::vector<int>& indexes);
  virtual bool _add_practical_columns_to_segments(const std::vector<int>& indexes);
  virtual bool _add_practical_beams_to_segments(const std::vector<int>& indexes);
  virtual QString _preferred_main_column_node_key(int segment_index, bool prefer_selected_node = false) const;
  virtual bool _add_main_columns_to_segments(const std::vector<int>& indexes, bool use_node_host = false);
  virtual double _main_column_projected_width_m(const Json& row, const Json& segment_row) const;
  virtual double _segment_angle_for_index(int segment_index) const;
  virtual double _default_main_column_rotation_deg(int segment_index, const std::optional<QString>& axis = std::nullopt) const;
  virtual std::vector<int> _connected_segment_indices(const QString& node_key) const;
  virtual double _main_column_segment_deduct_width_m(const Json& row, int segment_index) const;
  virtual Json _main_column_rows_for_segment(int segment_index) const;
  virtual bool _main_column_node_occupied(const QString& node_key, std::optional<int> ignore_index = std::nullopt) const;
  virtual std::vector<double> _marker_ratios(int segment_index) const;
  virtual double _next_ratio(int segment_index) const;
  virtual void _add_opening();
  virtual void _add_practical_column();
  virtual void _add_practical_beam();
  virtual void _add_main_column();
  virtual void _edit_opening(int index);
  virtual void _edit_practical_column(int index);
  virtual void _edit_practical_beam(int index);
  virtual void _edit_main_column(int index);
  virtual void _rotate_main_column(int index);
  virtual void _reset_main_column_rotation(int index);
  virtual void _delete_marker(const QString& kind, int index);
  virtual void _show_marker_context_menu(const QString& kind, int index, const QPoint& global_pos);

  // ---- per-segment finish commands ---------------------------------------------------
  virtual bool _focus_segment_for_finish_actions(int index, bool open_editor = false);
  virtual void _apply_segment_finish_state(int index, const Json& state, bool open_editor = false);
  virtual Json _segment_finish_material_choice_rows() const;
  virtual void _apply_wall_finish_material_to_segment(int index, const QString& material,
                                                      const std::optional<Json>& source_row = std::nullopt,
                                                      bool open_editor = false);
  virtual void _prompt_wall_finish_material_for_segment(int index);
  virtual void _set_segment_acian_enabled(int index, bool enabled, bool open_editor = false);
  virtual void _clear_segment_wall_finish(int index, bool open_editor = false);
  virtual void _clear_segment_finish_assignment(int index);

  // ---- segment properties and member audits ------------------------------------------
  using PropertyRows = std::vector<std::pair<QString, QString>>;
  virtual PropertyRows _segment_properties_rows(int segment_index) const;
  virtual PropertyRows _segment_finish_properties_rows(int segment_index) const;
  virtual PropertyRows _segment_finish_metric_rows(int segment_index, double gross_area_m2, double opening_area_m2,
                                                   double height_m) const;
  virtual QString _finish_height_text(const QString& mode, double custom_height_m) const;
  virtual QString _kp_audit_text_for_segment(int segment_index, double segment_height_m) const;
  virtual QString _bp_audit_text_for_segment(int segment_index, double segment_length_m) const;
  virtual QString _main_column_audit_text_for_segment(int segment_index, double segment_height_m) const;

  // ---- canvas slots ------------------------------------------------------------------
  virtual void _handle_canvas_selection(int index);
  virtual void _handle_node_selection(const QString& key);
  virtual void _handle_canvas_delete_segments(const QList<int>& indices);
  virtual void _handle_marker_moved(const Json& openings, const Json& practical_columns, const Json& main_columns,
                                    const Json& practical_beams);
  virtual void _handle_segments_changed(const Json& segments);

  // ---- floating top panel ------------------------------------------------------------
  virtual void _set_top_canvas_panel(const std::optional<QString>& mode);
  virtual void _toggle_top_canvas_panel(const QString& mode);
  virtual void _position_top_canvas_panel();

  // ---- selection and members ---------------------------------------------------------
  virtual int _selected_segment_host() const;
  virtual QString _segment_code(int index) const;
  virtual void _sync_practical_wiremesh_ui();
  virtual void _sync_practical_beam_wiremesh_ui();
  virtual void _sync_member_length_defaults_from_selection();
  virtual void _sync_segment_angle_ui();

  // ---- wall type and materials--------------------------------------------------------------
  virtual void _select_material_product(QComboBox* combo, const QString& product_name, const QString& brand = {});
  virtual double _default_wall_coverage_per_bag() const;
  virtual void _refresh_wall_coverage_mode_ui();
  virtual void _update_wall_adhesive_info();
  virtual void _apply_selected_wall_type_defaults();

  // ---- plaster -----------------------------------------------------------------------
  virtual void _refresh_plaster_controls();
  virtual void _update_plaster_basis_label();
  virtual void _apply_selected_plaster_product_defaults();

  // ---- finish editor lists -----------------------------------------------------------
  virtual void _set_wall_finish_template_rows();
  virtual void _set_wall_finish_material_rows();
  virtual Json _selected_wall_finish_template_row() const;
  virtual Json _selected_wall_finish_material_row() const;
  virtual QString _wall_finish_material_text() const;
  virtual void _apply_selected_wall_finish_template();
  virtual void _apply_selected_wall_finish_material();

  // ---- payload parts -----------------------------------------------------------------
  // The KP, BP and K inputs as their defaults maps.
  virtual Json _current_practical_defaults() const;
  virtual Json _current_practical_beam_defaults() const;
  virtual Json _current_main_column_defaults() const;
  virtual Json _current_finish_editor_state() const;
  virtual Json _current_spec_payload() const;
  virtual Json _current_plaster_payload() const;

  // ---- per-segment finish editor -----------------------------------------------------
  virtual std::vector<int> _selected_target_segment_indexes() const;
  virtual Json _assignment_state_for_segment(int segment_index) const;
  virtual void _load_finish_editor_from_selection();
  virtual void _refresh_finish_editor_ui();
  virtual void _store_finish_assignments_for_segments(const std::vector<int>& indexes,
                                                      const std::optional<Json>& state = std::nullopt,
                                                      bool refresh = true);
  virtual void _handle_finish_editor_change();

  // ---- mark context ------------------------------------------------------------------
  // The mark field's text trimmed, else the prefix, else "MW".
  virtual QString _current_mark() const;
  virtual void _handle_mark_context_change();

  // ---- undo history ------------------------------------------------------------------
  // The model, the selection and the default inputs as one undo step.
  virtual Json _snapshot() const;
  // Appends a snapshot, keeping the newest kHistoryLimit.
  virtual void _push_history();
  // Restores the newest snapshot; nothing on an empty history.
  virtual void _undo_last_action();

  // ---- saving ------------------------------------------------------------------------
  // "Simpan ke Form": emits `applied` with the payload; the workspace stays open.
  virtual void _apply_to_form();
  virtual void _show_save_button_feedback();
  virtual void _reset_save_button_feedback();

  // Selects the stored value; a value the list lacks is added as an extra entry first, so
  // it is kept and sent back unchanged.
  void _select_or_keep(QComboBox* combo, const QString& value);

 private:
  // The lists that name their host segment by index, as one model for the core rules.
  geometry::segment::SketchModel _sketch_model() const;
  void _set_sketch_model(const geometry::segment::SketchModel& model);
  // The list of a marker kind key; nullptr for any other key.
  Json* _marker_list(const QString& kind);
  // One new row for the target segment at the ratio, or nothing after adding its skipped line.
  using MarkerRule =
      std::function<std::optional<Json>(int target, const Json& host, double ratio, QStringList& skipped)>;
  // The shared steps of the add commands: targets, rows, one snapshot, refresh, feedback.
  bool _add_markers_to_segments(const QString& label, const std::vector<int>& indexes, Json& list,
                                const MarkerRule& rule);
  void _edit_practical_member(const QString& kind, int index);
  // The rotation of a column square to its host's axis (plus 90 for axis "y").
  double _main_column_axis_rotation_deg(const Json& row) const;
  // The model and the member inputs the segment properties read.
  architecture::SegmentPropertiesInput _segment_properties_input() const;

  // Widget builders, each adding its group to the given layout.
  QWidget* _build_tool_panel();
  QWidget* _build_canvas_column();
  QScrollArea* _build_right_panel();
  QScrollArea* _build_bottom_strip();
  void _build_top_canvas_panel();
  QGroupBox* _build_segment_group();
  QGroupBox* _build_general_group();
  QGroupBox* _build_specification_group();
  QGroupBox* _build_plaster_group();
  QGroupBox* _build_finish_group();
  QGroupBox* _build_opening_group();
  QGroupBox* _build_practical_group(const QString& title, const QString& prefix, const Json& defaults,
                                    PracticalInputs& inputs);
  QGroupBox* _build_main_column_group();
  void _connect_ui();
  void _closing_synchronisation();
  void _apply_window_size();
  void _append_history(Json snapshot);
  void _restore_member_inputs(const Json& stored, double fallback_length_m, QDoubleSpinBox* length, QSpinBox* width,
                              QSpinBox* depth, QComboBox* concrete, QSpinBox* main_bar_count, QSpinBox* main_dia,
                              QSpinBox* stirrup_dia, QSpinBox* stirrup_spacing, QCheckBox* wiremesh);
};

}  // namespace kalvoro::ui
