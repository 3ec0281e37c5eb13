#pragma once
// SlabSketchDialog: the modal workspace in which the user draws the plan outline of one
// slab (straight and arc edges, rectangular, circular and polygon voids) and sets the
// slab's general data and its top and bottom bars in both directions. INPUT hands the
// slab payload to the form through `applied` and then has the form add the slab through
// its launcher interface; the workspace stays open for the next slab.
//
// It derives from FloorFinishSketchDialog, keeps its model, selection and undo history,
// and replaces its panel and most of its operations. Two-phase construction: the
// constructor sets the slab state (so the base's steps, run by initialise(), already
// reach this class's _build_ui and _refresh_view with it), and initialise() then puts the
// slab properties into the panels. The geometry is core/geometry/boundary_slab.h; the
// property rules are in core/geometry/slab_sketch_props.h.
//
// State, construction, panels and INPUT are in slab_sketch_dialog.cpp; the edge commands
// in slab_sketch_dialog_commands.cpp.
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>

#include <optional>

#include "core/engine/slab_payload.h"
#include "core/geometry/slab_sketch_edits.h"
#include "ui/sketches/floor_finish_sketch_dialog.h"

class QGridLayout;
class QVBoxLayout;

namespace kalvoro::ui {

class SlabSketchCanvas;

struct SlabSketchOptions {
  Json segments;  // complete rows, or direction and length_m rows laid from the origin
  Json voids;
  long long selected_segment_index = -1;
  long long selected_void_index = -1;
  // The slab properties the panels start from (keys the payload does not know are kept).
  engine::SlabPayload slab_props;
  QPointer<QObject> launcher_form;  // a SketchLauncher
  QWidget* parent = nullptr;
};

class SlabSketchDialog : public FloorFinishSketchDialog {
  Q_OBJECT

 public:
  explicit SlabSketchDialog(const SlabSketchOptions& options = {});
  ~SlabSketchDialog() override;

  Q_INVOKABLE void _refresh_view() override;
  Json get_sketch_payload() const override;
  Json _summary() const override;
  // The fifteen slab properties from the panels.
  Json _collect_slab_props() const;

  // ---- slab state -------------------------------------------------------------------
  QPointer<QObject> _launcher_form;
  Json _slab_props = Json::object();
  bool _ortho_on = true;
  bool _void_poly_mode = false;
  Json _draft_void_segments = Json::array();
  // {mode, source_index, endpoint} of an armed Trim or Extend; none when absent.
  std::optional<Json> _armed_edge_operation;

  // ---- widgets ----------------------------------------------------------------------
  SlabSketchCanvas* slab_canvas = nullptr;
  QPushButton* extend_btn = nullptr;
  QPushButton* trim_btn = nullptr;
  QPushButton* arc_btn = nullptr;
  QPushButton* circle_btn = nullptr;
  QPushButton* void_btn = nullptr;
  QPushButton* void_circle_btn = nullptr;
  QPushButton* void_poly_btn = nullptr;
  QPushButton* input_btn = nullptr;
  QPushButton* ortho_btn = nullptr;
  QWidget* segment_angle_host = nullptr;
  QLineEdit* meta_mark = nullptr;
  QLineEdit* meta_floor = nullptr;
  QSpinBox* meta_qty = nullptr;
  QComboBox* meta_concrete = nullptr;
  QDoubleSpinBox* meta_thick = nullptr;
  QCheckBox* meta_on_ground = nullptr;
  QDoubleSpinBox* meta_b0 = nullptr;
  QComboBox* top_x_dia = nullptr;
  QComboBox* top_y_dia = nullptr;
  QComboBox* bottom_x_dia = nullptr;
  QComboBox* bottom_y_dia = nullptr;
  QSpinBox* top_x_spacing = nullptr;
  QSpinBox* top_y_spacing = nullptr;
  QSpinBox* bottom_x_spacing = nullptr;
  QSpinBox* bottom_y_spacing = nullptr;
  QLabel* data_summary = nullptr;

 protected:
  void initialise() override;
  void _build_ui() override;
  void _push_history() override;
  void _refresh_direction_state() override;
  void _segment_selected(int index) override;
  void _show_segment_context_menu(int index, const QPoint& global_position) override;
  void _void_selected(int index) override;
  void _set_voids(const Json& rows) override;
  Json _normalized_chain(const Json& rows) const override;
  geometry::boundary::ChainEdit _chain_edit(const Json& rows, int index, double length_m, const QString& direction,
                                            double angle_deg) const override;
  geometry::boundary::ChainEdit _chain_delete(const Json& rows, int index) const override;
  Json _translate_voids(const Json& voids, double delta_x, double delta_y) const override;
  void _edit_selected_void(std::optional<int> index = std::nullopt,
                           const std::optional<QString>& second_label = std::nullopt) override;
  // A typed length for a straight edge, from a click on its dimension label.
  void _handle_segment_dimension_request(int index);
  void _add_segment() override;
  void _close_boundary() override;
  QPointF _current_bounds_center() const override;
  void _undo_last_action() override;
  void _reset_sketch() override;
  void _apply_to_form() override;

  // ---- properties ---------------------------------------------------------------------
  void _apply_slab_props_to_widgets(const Json& props);
  void _refresh_bottom_summary();
  void _sync_b0_enabled();
  void _sync_ortho_mode();
  // True when the form took the slab: false without a launcher.
  bool _commit_workspace_input_to_project();

  // ---- modes --------------------------------------------------------------------------
  void _clear_armed_edge_operation(bool refresh = true);
  void _set_void_poly_mode(bool active, bool clear_draft = false);
  QPointF _next_void_start_point() const;

  // ---- tools --------------------------------------------------------------------------
  void _arm_edge_operation(const QString& mode, int source_index, const QString& endpoint);
  void _execute_armed_edge_operation(int target_index);
  void _arm_toolbar_edge_operation(const QString& mode);
  void _handle_extend_toolbar_clicked();
  void _handle_trim_toolbar_clicked();
  void _handle_arc_toolbar_clicked();
  void _handle_circle_toolbar_clicked();
  void _handle_void_toolbar_clicked();
  void _handle_void_circle_toolbar_clicked();
  void _add_void_rect();
  void _add_void_circle();
  void _handle_void_poly_toolbar_clicked();
  void _close_void_poly();

 private:
  void show_refusal(const geometry::boundary::SlabToolRefusal& refusal);
  // Appends the void (its shape and sizes) at the middle of the boundary's box, selected.
  void add_centred_void(Json row);
  // Warns and answers true when one of the voids would leave the boundary.
  bool refuses_voids_outside(const Json& voids);
  QWidget* build_tools_group();
  QWidget* build_draw_group();
  QWidget* build_action_group();
  QWidget* build_data_group();
  QWidget* build_rebar_group(const QString& title, QComboBox*& top_dia, QSpinBox*& top_spacing,
                             QComboBox*& bottom_dia, QSpinBox*& bottom_spacing);
  void connect_property_fields();
};

}  // namespace kalvoro::ui
