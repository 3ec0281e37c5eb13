#pragma once
// FootingSketchDialog: the axis-grid workspace in which the user lays out axes, places
// footings on the grid's nodes, sizes, rotates and re-codes them, and presses INPUT to hand
// the sketch to the footing form (and have the form add one item per footing). It is the
// base of the column and round-column sketches, which keep its model, canvas and layout
// and override its virtual operations.
//
// Two-phase construction, as every sketch dialog: the constructor stores the options;
// create<T>(options) constructs and runs initialise(), which normalises the rows, builds
// the window, renumbers, fills the panel and refreshes the view, each through the most
// derived override. A derived sketch sets the state its overrides read in its own
// constructor; its initialise() calls the base first.
//
// The dialog owns the model; the canvas draws a copy pushed in by _refresh_view and
// reports gestures back. The row and family rules live in core/geometry/footing_sketch_rows.h.
// State, construction and commands are in footing_sketch_dialog.cpp; the properties panel
// and the type-code families in footing_sketch_dialog_panel.cpp.
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>

#include <optional>
#include <string>
#include <vector>

#include "core/common/json.h"
#include "core/geometry/footing_sketch_rows.h"
#include "core/geometry/grid_sketch_layout.h"

class QGroupBox;
class QWidget;

namespace kalvoro::ui {

class FootingSketchCanvas;

// Every option of the workspace; all are optional.
struct FootingSketchOptions {
  std::optional<Json> x_axes;         // m, vertical axis positions
  std::optional<Json> y_axes;         // m, horizontal axis positions
  std::optional<Json> axis_segments;  // the axes; absent: the grid of x_axes and y_axes
  Json footings = Json::array();
  long long selected_footing_index = -1;  // -1: none
  Json template_props = Json::object();
  QPointer<QObject> launcher_form;  // a SketchLauncher
  QWidget* parent = nullptr;
};

class FootingSketchDialog : public QDialog {
  Q_OBJECT
  Q_PROPERTY(QWidget* canvas READ canvas_widget)

 public:
  template <class T = FootingSketchDialog, class... Args>
  static T* create(Args&&... args) {
    T* dialog = new T(std::forward<Args>(args)...);
    try {
      static_cast<FootingSketchDialog*>(dialog)->initialise();
    } catch (...) {
      delete dialog;
      throw;
    }
    return dialog;
  }

  explicit FootingSketchDialog(const FootingSketchOptions& options = {});
  ~FootingSketchDialog() override;

  QWidget* canvas_widget() const;
  // Pushes the model to the canvas.
  Q_INVOKABLE virtual void _refresh_view();

  // ---- state -----------------------------------------------------------------------
  QPointer<QObject> _launcher_form;
  Json _axis_segments = Json::array();
  Json _footings = Json::array();
  Json _template_props = Json::object();
  int _selected_footing_index = -1;
  int _selected_axis_index = -1;
  std::optional<QString> _selected_node_key;
  bool _insert_mode = false;
  geometry::grid_sketch::SnapshotHistory _history;
  bool _updating_widgets = false;

  // ---- widgets -----------------------------------------------------------------------
  FootingSketchCanvas* canvas = nullptr;
  QPushButton* insert_footing_btn = nullptr;
  QPushButton* delete_footing_btn = nullptr;
  QComboBox* segment_direction = nullptr;
  QDoubleSpinBox* segment_length = nullptr;
  QDoubleSpinBox* segment_angle = nullptr;
  QWidget* segment_angle_card = nullptr;
  QPushButton* add_axis_btn = nullptr;
  QPushButton* input_btn = nullptr;
  QPushButton* undo_btn = nullptr;
  QPushButton* cancel_btn = nullptr;
  QPushButton* reset_btn = nullptr;
  QLineEdit* mark_edit = nullptr;
  QLineEdit* floor_edit = nullptr;
  QComboBox* direction_combo = nullptr;
  QComboBox* concrete_combo = nullptr;
  QDoubleSpinBox* foot_length = nullptr;
  QDoubleSpinBox* foot_width = nullptr;
  QDoubleSpinBox* foot_thick = nullptr;
  QDoubleSpinBox* foot_b0_thick = nullptr;
  QComboBox* foot_form_type = nullptr;
  QComboBox* foot_b0_type = nullptr;
  QComboBox* foot_d_atas_x = nullptr;
  QSpinBox* foot_s_atas_x = nullptr;
  QComboBox* foot_d_atas_y = nullptr;
  QSpinBox* foot_s_atas_y = nullptr;
  QComboBox* foot_d_bawah_x = nullptr;
  QSpinBox* foot_s_bawah_x = nullptr;
  QComboBox* foot_d_bawah_y = nullptr;
  QSpinBox* foot_s_bawah_y = nullptr;

  // ---- operations (overridable by the column sketches) -------------------------------
  virtual Json _normalize_footings(const Json& rows, const Json& x_axes, const Json& y_axes);
  virtual void _build_ui();
  void _style_frame_group(QGroupBox* group, int min_width);
  QWidget* _card_field(const QString& title, QWidget* widget);
  QLineEdit* _make_text_input(bool read_only = false);
  QDoubleSpinBox* _make_double_spinbox(double minimum, double maximum, int decimals, const QString& suffix, int width);
  QSpinBox* _make_spinbox(int minimum, int maximum, int width = 90, const QString& suffix = {});
  QComboBox* _make_dia_combo();
  virtual Json _collect_props_from_widgets();
  // Selects the entry of the value; a value the combo lacks is added as an extra entry
  // and selected, so it is handed back unchanged.
  void _set_combo_data(QComboBox* combo, const Json& value);
  virtual void _apply_props_to_widgets(const Json& props, const QString& mark_text);
  void _push_history();
  void _undo();
  virtual void _reset_layout();
  geometry::PointXY _resolve_footing_center(const Json& row);
  virtual void _renumber_footings();
  std::vector<geometry::grid_sketch::GridNode> _collect_nodes();
  std::pair<std::vector<double>, std::vector<double>> _derived_axes();
  virtual Json _summary();
  geometry::PointXY _current_start_point();
  virtual void _sync_selection_to_widgets();
  virtual std::string _row_base_mark(const Json& row, long long fallback_index);
  virtual std::vector<int> _group_indices_for_base_mark(const Json& base_mark);
  virtual int _family_template_index(const Json& base_mark);
  virtual void _update_template_props_from_row(const Json& row);
  virtual Json _family_template_row(const Json& base_mark);
  Json _reassigned_footing_row(const Json& source_row, const std::string& target_base_mark);
  virtual bool _load_family_template(const Json& base_mark);
  void _prepare_template_for_current_mark();
  virtual void _handle_widget_change(bool from_mark_field = false);
  void _refresh_direction_state();
  void _set_insert_mode(bool checked);
  void _select_axis(int index);
  virtual void _add_axis_segment();
  void _handle_node_clicked(const Json& node);
  virtual void _insert_footing_at_node(const Json& node);
  void _select_footing(int index);
  void _delete_selected_footing();
  virtual void _show_footing_context_menu(int index, const QPoint& global_position);
  void _reassign_footing_base_mark(int index, const Json& target_base_mark);
  void _reassign_footing_base_mark_via_dialog(int index);
  void _rotate_footing_via_dialog(int index);
  void _reset_footing_rotation(int index);
  void _show_axis_context_menu(int index, const QPoint& global_position);
  virtual void _edit_footing_via_dialog(int index);
  virtual void _edit_dimension_from_hit(const Json& hit);
  void _set_footings_from_canvas(const Json& rows);
  void _set_axis_segments_from_canvas(const Json& rows);
  void _delete_axis_segment(int index);
  Json _build_payload_footings();
  virtual void _apply_to_form();
  bool _commit_workspace_input_to_project();

 signals:
  void applied(const kalvoro::Json& payload);

 protected:
  // Runs the build steps through the most derived overrides; an override calls the base
  // first.
  virtual void initialise();
  // The options initialise() reads; a derived sketch that brings its rows in its own
  // vocabulary fills them before calling the base initialise().
  FootingSketchOptions& footing_options() { return options_; }

 private:
  // A snapshot of the state for the undo stack.
  Json snapshot() const;
  // Loads the code's family template (true), or, for a code without rows, clears the
  // selections so the next insert starts the family (false).
  bool start_family(const std::string& code);
  void set_insert_button(bool checked);
  bool valid_footing(int index) const;
  bool valid_axis(int index) const;

  FootingSketchOptions options_;
};

}  // namespace kalvoro::ui
