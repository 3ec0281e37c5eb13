#pragma once
// BeamSketchDialog: the beam layout workspace. A maximised, non-modal, parentless window
// the beam form opens and keeps beside the main window while the user draws a floor's
// beams mark by mark on a BeamSketchCanvas, gives the nodes their supports and each mark
// its bar and stirrup details, and inputs one mark at a time to the project.
//
// It stands on the multi-mark layer (LegacyTieBeamSketchDialog) over the masonry
// workspace. Construction follows their two phases: the constructor stores this layer's
// state (support table, bar defaults, slab thickness, modes), initialise() lets the layers
// below build the window, whose panel hooks are this class's, then swaps in the beam canvas,
// re-normalises the rows as beam rows and seeds the current mark's details.
//
// Files: the model (state, marks, per-mark details, canvas swap, restore) in
// beam_sketch_dialog.cpp; the panel builders and styles in beam_sketch_dialog_panels.cpp;
// the commands (span menu, INPUT, payload, span properties) in
// beam_sketch_dialog_commands.cpp; the support nodes (table upkeep, editor, apply mode,
// child-beam nodes) in beam_sketch_dialog_supports.cpp; the Tools group and its modes in
// beam_sketch_dialog_tools.cpp; the selection menus and span edits in
// beam_sketch_dialog_edit.cpp. The rules without widgets are in core/geometry/beam_sketch_rows.h and
// beam_sketch_payload.h.
#include <QGroupBox>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/geometry/beam_edit_supports.h"
#include "core/geometry/beam_sketch_payload.h"
#include "core/geometry/beam_sketch_rows.h"
#include "ui/sketches/tie_beam_sketch_dialog.h"

class QHBoxLayout;
class QVBoxLayout;

namespace kalvoro::ui {

class BeamSketchCanvas;

// Every argument of the workspace with its default; all optional. Lengths in metres,
// sizes and spacings in millimetres.
struct BeamSketchOptions {
  // BeamSegmentRow maps as stored: a row keeps keys the workspace does not handle.
  Json segments = Json::array();
  long long selected_segment_index = -1;
  double default_beam_height_m = 0.5;
  double beam_width_m = 0.3;
  QString beam_mark;
  QString beam_floor;
  QString beam_grid;
  QString beam_concrete = "K250";
  long long beam_qty = 1;
  double beam_slab_thick_m = 0.12;
  BarZoneArguments beam_bars = bar_zone_defaults(beam_sketch::bar_keys::BY_ZONE);
  // SupportNodeRow maps as stored: a row keeps keys the workspace does not handle.
  Json support_nodes = Json::array();
  // Mark -> BeamMarkProps as stored: a free map, normalised as it comes in.
  Json mark_props_map = Json::object();
  QStringList committed_marks;
  // The tie layer's fallbacks of its B0 and formwork values; the tie-beam workspace passes
  // its own.
  double tie_b0_thick_m = 0.05;
  QString tie_form_type = "plywood";
  QString tie_b0_type = "screed_b0";
  QWidget* parent = nullptr;
  // The form behind the workspace (a SketchLauncher).
  QObject* launcher = nullptr;
};

class BeamSketchDialog : public LegacyTieBeamSketchDialog {
  Q_OBJECT

 public:
  // Layout sizes in pixels.
  static constexpr int _FIELD_HEIGHT = 22;
  static constexpr int _FIELD_FONT_PX = 11;
  static constexpr int _LINE_FIELD_WIDTH = 91;
  static constexpr int _SMALL_NUM_WIDTH = 79;
  static constexpr int _SMALL_COMBO_WIDTH = 91;
  static constexpr int _MEDIUM_COMBO_WIDTH = 91;
  static constexpr int _DIA_WIDTH = 62;
  static constexpr int _SUPPORT_COMBO_WIDTH = 91;
  static constexpr int _SUPPORT_NUM_WIDTH = 79;
  static constexpr int _SUPPORT_TYPE_COMBO_WIDTH = 110;
  static constexpr int _JARAK_WIDTH = 90;
  static constexpr int _FRAME_HEIGHT = 130;
  static constexpr int _BOTTOM_STRIP_HEIGHT = 139;
  static constexpr int _SIDE_PANEL_WIDTH = 112;
  static constexpr int _DETAIL_GRID_H_SPACING = 8;
  static constexpr int _DETAIL_GRID_V_SPACING = 6;
  static constexpr int _BOTTOM_ROW_SPACING = 6;
  static constexpr int _SIDE_PANEL_SPACING = 6;
  // Fixed widths of the bottom groups by key; a group not listed takes 230.
  static const std::map<QString, int>& beam_bottom_panel_widths();
  // The bar diameters the diameter combos offer, mm.
  static const std::vector<int>& dia_options();

  explicit BeamSketchDialog(const BeamSketchOptions& options = {});
  ~BeamSketchDialog() override;

  // True only in the tie-beam workspace built on this one.
  virtual bool _is_workspace_tiebeam_variant() const { return false; }

  BeamSketchCanvas* beam_canvas() const;
  void _refresh_view() override;
  // The beam payload of the current mark (keys and order in beam_sketch_payload.h).
  Json get_sketch_payload() const override;

  // ---- state --------------------------------------------------------------------------
  // Node key -> SupportProps of every applied support node of all marks.
  std::map<std::string, Json> _support_node_props;
  Json _support_default;
  Json _last_support_form_props;
  double _beam_slab_thick_m = 0.12;
  // The twelve bar defaults of marks without values of their own: the constructor's bars,
  // then those of the last mark shown.
  BarZoneArguments _beam_defaults = bar_zone_defaults(beam_sketch::bar_keys::BY_ZONE);
  // Stays empty here: line-anchor capture is always off in this workspace.
  Json _selected_line_anchor;
  bool _anchor_editor_sync = false;
  std::optional<std::pair<int, double>> _armed_trim_source;  // span index, click ratio
  std::optional<QPointF> _armed_trim_point;
  int _armed_extend_target_index = -1;
  bool _move_enabled = false;
  bool _ortho_enabled = true;
  bool _missing_node_blink_on = true;
  QTimer* _missing_node_blink_timer = nullptr;

  // ---- widgets --------------------------------------------------------------------------
  QDoubleSpinBox* beam_slab_thick_input = nullptr;
  QGroupBox* beam_slab_group = nullptr;  // stays empty: the slab box sits in the span group

  QGroupBox* beam_support_node_group = nullptr;
  QComboBox* beam_support_type_input = nullptr;
  QComboBox* beam_support_axis_input = nullptr;
  QSpinBox* beam_support_width_input = nullptr;
  QSpinBox* beam_support_depth_input = nullptr;
  QSpinBox* beam_support_diameter_input = nullptr;
  QWidget* beam_support_type_card = nullptr;
  QWidget* beam_support_axis_card = nullptr;
  QWidget* beam_support_width_card = nullptr;
  QWidget* beam_support_depth_card = nullptr;
  QWidget* beam_support_diameter_card = nullptr;
  QLabel* beam_selected_node_label = nullptr;
  QPushButton* beam_support_apply_btn = nullptr;

  QGroupBox* beam_support_group = nullptr;  // "Zona Tumpuan"
  QGroupBox* beam_mid_group = nullptr;      // "Zona Lapangan"
  QSpinBox* beam_support_top_bar_input = nullptr;
  QComboBox* beam_support_top_dia_input = nullptr;
  QSpinBox* beam_support_bot_bar_input = nullptr;
  QComboBox* beam_support_bot_dia_input = nullptr;
  QComboBox* beam_support_stirrup_dia_input = nullptr;
  QSpinBox* beam_support_stirrup_space_input = nullptr;
  QSpinBox* beam_mid_top_bar_input = nullptr;
  QComboBox* beam_mid_top_dia_input = nullptr;
  QSpinBox* beam_mid_bot_bar_input = nullptr;
  QComboBox* beam_mid_bot_dia_input = nullptr;
  QComboBox* beam_mid_stirrup_dia_input = nullptr;
  QSpinBox* beam_mid_stirrup_space_input = nullptr;

  QGroupBox* beam_actions_group = nullptr;  // "Draw"
  QPushButton* beam_ortho_toggle_btn = nullptr;
  // "Tools": made by _ensure_canvas_tool_group(), placed above "Draw".
  QGroupBox* beam_canvas_tool_group = nullptr;
  QPushButton* beam_left_ortho_btn = nullptr;
  QPushButton* beam_left_extend_btn = nullptr;
  QPushButton* beam_left_trim_btn = nullptr;
  QPushButton* beam_left_explode_btn = nullptr;
  QPushButton* beam_left_arc_btn = nullptr;
  QPushButton* beam_left_circle_btn = nullptr;
  QPushButton* beam_left_move_btn = nullptr;

  QWidget* beam_canvas_row_host = nullptr;
  QWidget* beam_canvas_side_panel = nullptr;
  QScrollArea* bottom_panels_scroll = nullptr;
  QWidget* bottom_panels_host = nullptr;

 protected:
  void initialise() override;
  void changeEvent(QEvent* event) override;

  // ---- marks and per-mark details (beam_sketch_dialog.cpp) --------------------------------
  // What an empty mark box means: "B" here.
  virtual QString _default_beam_mark() const;
  QString _beam_mark_text() const override;
  Json _normalize_mark_props(const Json& record) const override;
  Json _collect_mark_props_from_widgets() const override;
  void _apply_mark_props_to_widgets(const Json& props) override;
  // The mark guard: leaving a mark with uncommitted spans is refused with a warning.
  void _handle_mark_changed() override;
  Json _normalize_beam_segments(const Json& rows) const override;
  // The masonry undo lays the rows out as a plain chain; arcs and circles need the beam rule.
  void _undo_last_action() override;
  beam_sketch::BeamMarkDefaults _beam_mark_defaults() const;
  // The current mark leaves the committed marks (an edit changed its spans or supports).
  void _withdraw_current_mark_commit();
  // A refusal of the workspace's tools: a warning titled "Sketch Beam" through the dialog seam.
  virtual void _beam_warning(const QString& text);
  // The bottom groups' widths of this workspace.
  virtual const std::map<QString, int>& _bottom_panel_widths() const;

  // ---- canvas swap and restore ---------------------------------------------------------
  virtual void _install_beam_canvas();
  virtual void _connect_beam_canvas(BeamSketchCanvas* beam);
  virtual void _restore_after_minimize();

  // ---- panels (beam_sketch_dialog_panels.cpp) ---------------------------------------------
  // One item per bar diameter ("D8" .. "D32", data the mm); the value selected, else D16.
  virtual QComboBox* _dia_combo(int value, bool compact = false);
  void _build_detail_groups() override;
  void _rebuild_segment_group_layout() override;
  void _rebuild_k_group_layout() override {}
  void _move_detail_groups_to_bottom() override;
  void _move_action_buttons_to_top_bar() override;
  void _compact_field_heights() override;
  // The ten cards of the span group, two rows of five.
  virtual std::vector<std::pair<QString, QWidget*>> _segment_group_cards() const;
  // The groups of the bottom strip in order, with their width keys.
  virtual std::vector<std::pair<QGroupBox*, QString>> _bottom_strip_groups() const;
  // Widens a bottom group whose compact fields need more than its width.
  virtual void _fit_bottom_group_widths();
  // Places "Tools", "Draw" and the canvas in the canvas row above the bottom strip.
  virtual void _install_canvas_left_toolbar();
  QWidget* _card_field(const QString& caption, QWidget* field);
  void _apply_compact_line_edit_style(QLineEdit* widget);
  void _apply_compact_box_style(QWidget* widget);
  void _apply_direction_combo_style();
  void _clear_layout(QLayout* layout);
  void _style_bottom_frame_group(QGroupBox* group, int minimum_width = 240);
  void _set_fixed_group_width(QGroupBox* group, int width);
  void _configure_detail_grid(QGridLayout* grid);
  void _hide_legacy_masonry_workspace_widgets();
  void _style_tool_button(QPushButton* button);

  // ---- support-node editor fields (beam_sketch_dialog_panels.cpp) --------------------------
  // W, D and axis cards only for "column", the diameter card only for "column_round".
  virtual void _sync_support_node_field_visibility();
  // The editor's current props for the type given (or the combo's).
  virtual Json _current_support_form_props(const std::optional<QString>& support_type = std::nullopt) const;
  virtual void _remember_support_form_props(const std::optional<Json>& props = std::nullopt);
  virtual bool _support_apply_mode_enabled() const;
  virtual void _sync_support_apply_button();

  // ---- commands (beam_sketch_dialog_commands.cpp) -------------------------------------------
  // The span menu, built without running it; `chosen` runs one of its entries.
  struct SegmentMenu {
    std::unique_ptr<QMenu> menu;
    int index = -1;
    int previous_selection = -1;
    double click_ratio = 0.5;
    std::optional<QPointF> world_point;
    QAction* properties = nullptr;
    QAction* edit = nullptr;
    QAction* insert_child = nullptr;
    QAction* reassign = nullptr;
    QAction* extend = nullptr;
    QAction* trim = nullptr;
    QAction* explode = nullptr;
    QMenu* stretch_menu = nullptr;
    QAction* stretch_start = nullptr;
    QAction* stretch_end = nullptr;
    QMenu* joint_menu = nullptr;
    QAction* joint_start = nullptr;
    QAction* joint_end = nullptr;
    QAction* remove = nullptr;
  };
  virtual SegmentMenu _build_segment_context_menu(int index);
  virtual void _run_segment_menu_choice(const SegmentMenu& menu, QAction* chosen);
  void _show_segment_context_menu(int index, const QPoint& global_pos) override;
  void _apply_to_form() override;
  // Header and bar keys of the payload, from the current mark's details.
  virtual Json _beam_payload_header(const Json& props) const;
  double _support_face_size_m(const QString& node_key, const Json& row) const;
  double _segment_clear_length_m(const Json& row) const;
  double _segment_properties_clear_length_m(const Json& row) const override;
  Json _segment_properties_calc_data(int index, const Json& row, const Json& props,
                                     double clear_length_m) const override;
  engine::CalculationResult _segment_properties_calculate_result(const Json& calc_data) const override;
  void _show_segment_properties(int index) override;
  // Anchor points by table key, for the anchors whose host exists.
  beam_sketch::AnchorPoints _active_anchor_points() const;

  // ---- support nodes (beam_sketch_dialog_supports.cpp) --------------------------------------
  // The order of the spans' supports with the child-beam anchors hosted on them.
  std::vector<beam_sketch::SupportOrderEntry> _support_order_for_segment_indexes(
      const std::vector<int>& indexes) const override;
  std::vector<beam_sketch::SupportOrderEntry> _current_support_order() const;
  // "S-n" in the current mark's order, else the key itself.
  QString _support_label_for_node(const QString& key) const;
  virtual std::optional<std::pair<double, double>> _anchor_support_point(const Json& props) const;
  void _cleanup_support_node_props();
  // "applied" or "missing" for the nodes of the current mark's order.
  std::map<QString, QString> _active_support_node_state_map() const;
  // The maps the canvas draws nodes from (states, types, props, virtual nodes).
  virtual void _sync_canvas_support_maps();
  virtual void _toggle_missing_node_blink();
  void _clear_line_anchor();
  void _sync_line_anchor_capture_mode();
  void _handle_segments_changed(const Json& segments) override;
  void _remove_selected_segment() override;
  void _reset_sketch() override;
  virtual void _refresh_support_node_editor();
  // The editor's status: kept in the hidden label and shown as the group's tooltip.
  void _set_support_status_text(const QString& text);
  virtual void _handle_support_form_widget_change();
  static QString _support_apply_button_style();
  virtual void _handle_support_apply_toggle(bool checked);
  // Applies the editor's props to the selected node.
  virtual void _persist_selected_support_node();
  void _handle_node_selection(const QString& key) override;
  std::optional<QPointF> _selected_node_coords() const override;
  virtual void _prompt_insert_child_beam_anchor(int index, double click_ratio);
  // The node to select ("" for a bad span).
  virtual QString _insert_child_beam_anchor(int index, const QString& reference, long long offset_mm);

  // ---- tools and edits (beam_sketch_dialog_tools.cpp, beam_sketch_dialog_edit.cpp) ----------
  virtual void _ensure_canvas_tool_group();
  virtual void _sync_left_canvas_toolbar();
  virtual void _handle_ortho_toggle_clicked(bool checked);
  virtual void _sync_ortho_button();
  virtual void _extend_segment_to_target(int source_index, int target_index, double click_ratio);
  virtual void _arm_trim_for_segment(int index, double click_ratio, const std::optional<QPointF>& point);
  virtual void _explode_segment_joints(int index);
  virtual void _begin_stretch_for_endpoint(int index, const QString& endpoint);
  virtual void _toggle_endpoint_joint(int index, const QString& endpoint, bool detached);
  virtual void _handle_endpoint_stretch_request(int index, const QString& endpoint, const Json& request);
  virtual void _handle_segment_radius_drag_request(int index, const Json& request);
  virtual void _handle_segment_midpoint_drag_request(int index, const Json& request);
  virtual void _handle_segment_move_request(int index, const Json& request);
  virtual void _handle_segment_double_clicked(int index);
  virtual void _show_segment_handle_context_menu(int index, const QString& endpoint, const QPoint& global_pos);
  virtual void _show_node_context_menu(const QString& node_key, const QPoint& global_pos);
  // A running Move drag: the span, the "begin" point and copies of the model at "begin".
  struct SegmentMoveSession {
    int segment_index = -1;
    double origin_x = 0.0;
    double origin_y = 0.0;
    Json segments_snapshot = Json::array();
    std::map<std::string, Json> support_snapshot;
  };
  bool _active_endpoint_stretch_session = false;
  // Shared by the radius and the arc control drags.
  bool _active_midpoint_drag_session = false;
  std::optional<SegmentMoveSession> _active_segment_move_session;
  // A context menu built without running it, with the command of each entry.
  struct ContextMenuPlan {
    std::unique_ptr<QMenu> menu;
    std::vector<std::pair<QAction*, std::function<void()>>> commands;
    void add(QAction* action, std::function<void()> command) { commands.emplace_back(action, std::move(command)); }
  };
  ContextMenuPlan _build_segment_handle_context_menu(int index, const QString& endpoint);
  ContextMenuPlan _build_node_context_menu(const QString& node_key);
  void _run_context_menu(const ContextMenuPlan& plan, const QPoint& global_pos);
  std::optional<QString> _selected_segment_endpoint_at_node(const QString& node_key) const;
  virtual void _edit_support_node(const QString& node_key);
  virtual void _rotate_support_node(const QString& node_key);
  virtual void _set_support_node_props(const QString& node_key, const Json& record);
  virtual void _delete_support_node(const QString& node_key, const QString& support_type);
  void _handle_canvas_selection(int index) override;
  void _edit_segment(std::optional<int> index = std::nullopt) override;
  virtual void _handle_extend_toolbar_clicked(bool checked);
  virtual void _begin_extend_mode();
  virtual void _clear_extend_mode();
  virtual void _handle_trim_toolbar_clicked(bool checked);
  virtual void _clear_trim_mode();
  virtual void _trim_segment_against_target(int source_index, int target_index, double click_ratio);
  virtual void _handle_move_toolbar_clicked(bool checked);
  virtual void _clear_move_mode();
  virtual void _handle_explode_toolbar_clicked();
  virtual void _explode_selected_segment();
  virtual void _handle_arc_toolbar_clicked();
  virtual void _convert_selected_segment_to_arc();
  virtual void _handle_circle_toolbar_clicked();
  virtual void _convert_selected_segment_to_circle();
  virtual bool _segment_is_freely_movable(int index) const;
  // Move switched off when no span is free; the free spans and the Move flag to the canvas.
  void _sync_canvas_move_state();
  bool _valid_segment_index(int index) const;
  // The span's mark leaves the committed marks: its spans changed.
  void _withdraw_span_mark_commit(int index);
  void _select_span_and_node(int index, const std::string& node_key);
  void _after_support_node_stored(const std::string& key, const Json& record);
  void _finish_trim_or_extend(int source_index, int target_index, const beam_sketch::ConnectResult& result);

  bool _beam_panel_ready() const { return beam_support_top_bar_input != nullptr; }

 private:
  // The twelve bar boxes by their beam key.
  std::vector<std::pair<std::string, QSpinBox*>> _beam_count_boxes() const;
  std::vector<std::pair<std::string, QComboBox*>> _beam_dia_boxes() const;
  QGroupBox* _build_zone_group(const QString& title, const QString& zone, QSpinBox*& top_bar, QComboBox*& top_dia,
                               QSpinBox*& bot_bar, QComboBox*& bot_dia, QComboBox*& stirrup_dia,
                               QSpinBox*& stirrup_space);
  void _build_support_node_group(QLayout* target);
  bool _restore_pending = false;
  QHBoxLayout* _canvas_row_layout = nullptr;
  QVBoxLayout* _side_panel_layout = nullptr;
};

}  // namespace kalvoro::ui
