#pragma once
// ColumnSketchDialog: the footing workspace re-shaped for columns. The same window, grid
// canvas, axis drawing, undo, insert mode and INPUT flow; the footing size fields become
// the column's b, h, total height and embedment, the two footing rebar groups become the
// main bars and the stirrups, a hooks group "Kait" is added, and "Custom" opens the custom
// cross-section editor. Columns sharing a type code form a family whose shared values and
// stack are edited together. INPUT hands the column SketchPayload to the column form:
//
//   {axis_segments, x_axes, y_axes, columns: [ColumnSketchItem...], selected_column_id,
//    template_props, summary}
//
// Construction as every sketch dialog: ColumnSketchDialog::create<T>(options). Its
// initialise() reads the columns and the template in the form's vocabulary (through the
// overridable readers, so the round sketch reads its own), runs the footing workspace's
// initialise(), then re-shapes the panel, fills it and refreshes the view.
//
// The row, family and payload rules live in core/geometry/column_sketch_rows.h and
// column_sketch_families.h. Construction, commands and the payload are in
// column_sketch_dialog.cpp; the re-shaped panel, its mapping and the family edits in
// column_sketch_dialog_panel.cpp.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/common/json.h"
#include "core/geometry/column_custom_profile.h"
#include "ui/sketches/footing_sketch_dialog.h"

class QBoxLayout;
class QGridLayout;
class QLayout;
class QLayoutItem;

namespace kalvoro {
class Database;
}

namespace kalvoro::ui {

// Every option of the column sketches; all are optional.
struct ColumnSketchOptions {
  std::optional<std::vector<double>> x_axes;  // m, vertical axis positions
  std::optional<std::vector<double>> y_axes;  // m, horizontal axis positions
  std::optional<Json> axis_segments;  // the axis segment rows; absent: the grid of x_axes and y_axes
  // The column entries in the form's vocabulary, or earlier payload columns, and the
  // template props: kept as stored, so that keys the sketch does not know survive.
  Json columns = Json::array();
  std::string selected_column_id;  // the column to select at start
  Json template_props = Json::object();
  Database* database = nullptr;       // the profile library's store; absent: get_database()
  QPointer<QObject> launcher_form;    // a SketchLauncher
  QWidget* parent = nullptr;
};

// The family keys a sketch edit spreads: all but the quantity, which the panel does not
// show, so every column keeps its own.
std::vector<std::string> shared_keys_without_quantity(const std::vector<std::string>& keys);

class ColumnSketchDialog : public FootingSketchDialog {
  Q_OBJECT

 public:
  template <class T = ColumnSketchDialog>
  static T* create(const ColumnSketchOptions& options) {
    return FootingSketchDialog::create<T>(options);
  }

  explicit ColumnSketchDialog(const ColumnSketchOptions& options = {});
  ~ColumnSketchDialog() override;

  // ---- state -----------------------------------------------------------------------
  Database* _db = nullptr;  // resolved on first use when none was given
  QGroupBox* _action_group = nullptr;
  QGroupBox* _tools_group = nullptr;
  QGroupBox* _column_group = nullptr;
  QGroupBox* _general_group = nullptr;
  QGroupBox* _main_rebar_group = nullptr;
  QGroupBox* _tie_rebar_group = nullptr;
  QGroupBox* _hook_rebar_group = nullptr;
  std::vector<QGroupBox*> _bottom_cluster_widgets;
  int _bottom_cluster_gap = -1;  // px; unset until the first alignment
  QGroupBox* _top_aligned_group = nullptr;  // a cluster group aligned to the row's top

  // ---- widgets -----------------------------------------------------------------------
  QPushButton* custom_profile_btn = nullptr;
  QSpinBox* col_main_bar = nullptr;
  QComboBox* col_main_dia = nullptr;
  QComboBox* col_tie_sup_dia = nullptr;
  QSpinBox* col_tie_sup_space = nullptr;
  QComboBox* col_tie_mid_dia = nullptr;
  QSpinBox* col_tie_mid_space = nullptr;
  QComboBox* col_hook_dia = nullptr;
  QSpinBox* col_hook_count_x = nullptr;
  QSpinBox* col_hook_count_y = nullptr;
  QSpinBox* col_hook_sup_space = nullptr;
  QSpinBox* col_hook_mid_space = nullptr;

  // ---- row model (the round sketch reads its own) ------------------------------------
  virtual Json _to_internal_template_props(const Json& props);
  virtual Json _normalize_column_rows(const Json& rows);
  virtual Json _sync_row_segments(const Json& row, const Json& previous_segments, bool force_rebar_sync);
  virtual bool _segments_have_uniform_rebar(const Json& segments);
  // The family spread of a panel or dialog edit over the rows.
  virtual void _apply_template_to_group(int source_index, const Json& template_row,
                                        const std::string& original_base_mark = {});
  // The prefix of new column ids ("column-").
  virtual std::string _column_id_prefix() const;
  // The title and text of the Reset question.
  virtual std::pair<QString, QString> _reset_question() const;

  // ---- window ------------------------------------------------------------------------
  // True once every rebar widget of this sketch's panel exists; field edits wait for it.
  virtual bool _column_rebar_widgets_ready() const;
  void _retitle_ui_for_columns();
  void _ensure_custom_profile_button();
  Json _current_custom_profile();
  void _refresh_custom_profile_button_tooltip(const Json* props = nullptr);
  void _open_custom_profile_dialog();
  void _apply_custom_profile(const std::optional<CustomProfileRecord>& profile);
  void _set_group_width(QGroupBox* group, int width);
  QBoxLayout* _bottom_layout();
  void _set_bottom_row_compact();
  void _rebuild_bottom_cluster_host();
  void _sync_bottom_cluster_alignment();
  QGroupBox* _ensure_hook_group();
  void _move_group_to_bottom_end(QGroupBox* group);
  void _clear_group_layout(QLayout* layout);
  void _center_group_layout(QLayout* layout, int left_right, int top_bottom);
  void _match_action_toolbar_width();
  void _connect_widget_change(QWidget* widget);
  QGroupBox* find_group(const QString& title) const;
  // A card of a rebuilt group: a titled field (or a kept card when the title is empty) at
  // its grid position.
  struct PanelCard {
    QString title;
    QWidget* widget = nullptr;
    int row = 0;
    int column = 0;
  };
  // Lays the cards into the group's grid, centred between two stretch columns, and gives
  // the group its frame and fixed width.
  void place_cards(QGroupBox* group, int width, const std::vector<PanelCard>& cards);
  void _rebuild_column_group();
  virtual void _rebuild_main_rebar_group();
  virtual void _rebuild_tie_rebar_group();
  void _rebuild_hook_group();
  // The rebar widgets whose edits rewrite every level of a stack; absent ones skipped.
  virtual std::vector<QWidget*> _rebar_widgets() const;
  // Locks the rebar widgets when the props' stack differs by level.
  virtual void _refresh_rebar_edit_state(const Json& props);

  // ---- overrides of the footing workspace --------------------------------------------
  Json _collect_props_from_widgets() override;
  void _apply_props_to_widgets(const Json& props, const QString& mark_text) override;
  void _handle_widget_change(bool from_mark_field = false) override;
  void _sync_selection_to_widgets() override;
  void _renumber_footings() override;
  std::string _row_base_mark(const Json& row, long long fallback_index) override;
  void _update_template_props_from_row(const Json& row) override;
  Json _family_template_row(const Json& base_mark) override;
  void _reset_layout() override;
  void _insert_footing_at_node(const Json& node) override;
  void _edit_footing_via_dialog(int index) override;
  void _edit_dimension_from_hit(const Json& hit) override;
  void _show_footing_context_menu(int index, const QPoint& global_position) override;
  Json _summary() override;
  void _apply_to_form() override;

  // ---- column commands ---------------------------------------------------------------
  Json _build_template_row_from_props(const Json& source_row, const Json& props, bool force_rebar_sync);
  Json _reassigned_column_row(const Json& source_row, const Json& target_base_mark);
  void _rotate_column_via_dialog(int index);
  void _reset_column_rotation(int index);
  void _reassign_column_base_mark_via_dialog(int index);
  void _reassign_column_base_mark(int index, const Json& target_base_mark);
  virtual Json _build_payload_columns();
  // The payload INPUT emits: axes, columns, selection, template and summary.
  Json _build_payload();
  // Sets a size of a column (m), re-fits its stack and spreads it over its family.
  void apply_column_sizes(int index, const Json& sizes);

 protected:
  void initialise() override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

  // The minimum b and h the canvas draws and a corner drag keeps, m.
  double minimum_item_dimension() const;
  const ColumnSketchOptions& column_options() const { return column_options_; }
  // The panel's general values (code, floor, quantity, direction, grade, the four sizes in
  // metres), the same in both column sketches.
  Json collect_general_props();
  // Fills the Mark, Floor, direction and grade fields.
  void apply_general_props(const Json& props, const QString& mark_text);
  // A combo's whole-number data, the fallback when it has none; a spin box's value, the
  // fallback when it is zero.
  static long long combo_number(QComboBox* combo, long long fallback);
  static long long spin_number(QSpinBox* box, long long fallback_when_zero);
  // Enables or disables the widgets and tooltips the groups and widgets with the lock text.
  void lock_rebar_widgets(const std::vector<QWidget*>& widgets, const std::vector<QGroupBox*>& groups, bool editable,
                          const QString& locked_tooltip);
  // The widget whose signal runs the change handler, while it runs.
  QWidget* changed_widget_ = nullptr;

 private:
  Database* database();
  bool valid_column(int index) const;

  ColumnSketchOptions column_options_;
};

}  // namespace kalvoro::ui
