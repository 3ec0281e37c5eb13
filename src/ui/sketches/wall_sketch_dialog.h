#pragma once
// WallSketchDialog: the workspace in which the user draws walls or retaining walls as
// straight segments in plan, gives each segment its sizes, grade and bars, and presses
// INPUT to hand the whole sketch to the wall form, which adds one item per segment. The
// dialog stays open after INPUT.
//
// A dialog of its own on the segment canvas (MasonrySketchCanvas, used unchanged), styled
// with the axis-grid sketches' field helpers. Two-phase construction as every sketch:
// create(options) constructs and runs initialise(), which builds the window, normalises the
// rows, loads the panel and refreshes the canvas. Nothing is shown: the form's modal run
// shows the window (maximised), and the sketch PDF export builds, renders and deletes it
// without a window appearing.
//
// The rules live in core/geometry/wall_sketch_rows.h; the commands and state are in
// wall_sketch_dialog.cpp, the window and its panel in wall_sketch_dialog_panel.cpp.
#include <QCheckBox>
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

class QGroupBox;
class QHBoxLayout;
class QVBoxLayout;

namespace kalvoro::ui {

class MasonrySketchCanvas;

struct WallSketchOptions {
  std::string wall_type = "wall";      // "retwall" (any case) for retaining walls
  Json segments = Json::array();       // WallSegmentRow list
  long long selected_segment_index = -1;  // -1: none
  Json template_props = Json::object();
  QPointer<QObject> launcher_form;     // a SketchLauncher
  QWidget* parent = nullptr;
};

class WallSketchDialog : public QDialog {
  Q_OBJECT
  Q_PROPERTY(QWidget* canvas READ canvas_widget)

 public:
  template <class T = WallSketchDialog>
  static T* create(const WallSketchOptions& options = {}) {
    T* dialog = new T(options);
    try {
      static_cast<WallSketchDialog*>(dialog)->initialise();
    } catch (...) {
      delete dialog;
      throw;
    }
    return dialog;
  }
  ~WallSketchDialog() override;

  QWidget* canvas_widget() const;
  // The rows renumbered, with the selection, the template props and the summary.
  Json get_sketch_payload();
  // Pushes the rows and the selection to the canvas.
  Q_INVOKABLE void _refresh_view();

  // ---- state -------------------------------------------------------------------------
  QPointer<QObject> _launcher_form;
  std::string _wall_type = "wall";
  Json _wall_template_defaults = Json::object();  // WallTemplateProps
  Json _segments = Json::array();
  int _selected_segment_index = -1;
  std::optional<std::string> _selected_node_key;
  geometry::grid_sketch::SnapshotHistory _history;
  bool _updating_widgets = false;
  int _bottom_gap = 0;

  // ---- widgets -----------------------------------------------------------------------
  MasonrySketchCanvas* canvas = nullptr;
  QPushButton* insert_btn = nullptr;
  QPushButton* delete_btn = nullptr;
  QComboBox* segment_direction = nullptr;
  QDoubleSpinBox* segment_length = nullptr;
  QDoubleSpinBox* segment_angle = nullptr;
  QWidget* segment_angle_card = nullptr;
  QPushButton* add_segment_btn = nullptr;
  QPushButton* input_btn = nullptr;
  QPushButton* undo_btn = nullptr;
  QPushButton* cancel_btn = nullptr;
  QPushButton* reset_btn = nullptr;
  QGroupBox* tools_group = nullptr;
  QGroupBox* draw_group = nullptr;
  QGroupBox* action_group = nullptr;
  QGroupBox* data_group = nullptr;
  QGroupBox* geometry_group = nullptr;
  QGroupBox* b0_group = nullptr;
  QGroupBox* wall_layer1_group = nullptr;
  QGroupBox* wall_layer2_group = nullptr;
  QGroupBox* wall_embed_group = nullptr;
  QGroupBox* ret_layer1_group = nullptr;
  QGroupBox* ret_layer2_group = nullptr;
  QGroupBox* ret_heel_group = nullptr;
  QLineEdit* mark_edit = nullptr;
  QLineEdit* floor_edit = nullptr;
  QSpinBox* qty_spin = nullptr;
  QComboBox* concrete_combo = nullptr;
  QLineEdit* grid_edit = nullptr;
  QLineEdit* length_display = nullptr;
  QDoubleSpinBox* height_input = nullptr;
  QDoubleSpinBox* thick_input = nullptr;
  QDoubleSpinBox* base_width_input = nullptr;
  QDoubleSpinBox* stem_input = nullptr;
  QDoubleSpinBox* b0_input = nullptr;
  QComboBox* ret_form_type_combo = nullptr;
  QComboBox* ret_b0_type_combo = nullptr;
  QDoubleSpinBox* wall_embed_input = nullptr;
  QCheckBox* wallLayer2Enabled = nullptr;
  QWidget* wall_layer2_widget = nullptr;
  QCheckBox* retLayer2Enabled = nullptr;
  QWidget* ret_layer2_widget = nullptr;
  // Bar fields by payload key: a diameter combo or a spacing box.
  std::vector<std::pair<std::string, QComboBox*>> bar_combos;
  std::vector<std::pair<std::string, QSpinBox*>> bar_spins;
  QComboBox* bar_combo(const std::string& key) const;
  QSpinBox* bar_spin(const std::string& key) const;

  // ---- operations --------------------------------------------------------------------
  bool _is_retwall() const { return _wall_type == "retwall"; }
  QString _type_label() const;  // "Wall" or "RetWall"
  void _push_history();
  void _undo();
  void _reset_layout();
  void _add_wall_segment();
  void _apply_current_props_to_selected_segment();
  void _delete_selected_segment();
  void _edit_selected_segment_length(int index);
  void _handle_widget_change();
  void _select_segment(int index);
  void _handle_node_selected(const QString& node_key);
  void _set_segments_from_canvas(const Json& rows);
  void _show_segment_context_menu(int index, const QPoint& global_position);
  void _show_segment_handle_context_menu(int index, const QString& endpoint, const QPoint& global_position);
  void _apply_to_form();
  Json _collect_props_from_widgets() const;
  void _apply_props_to_widgets(const Json& props);
  void _load_panel_from_selection();
  void _refresh_direction_state();
  void _sync_bottom_cluster_alignment();
  void _rebuild_bottom_cluster_host();

 signals:
  void applied(const kalvoro::Json& payload);

 protected:
  explicit WallSketchDialog(const WallSketchOptions& options);
  // Builds the window, then the model and panel (construction steps 3 to 5).
  void initialise();
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _build_ui();
  void build_side_column(QVBoxLayout* side);
  void build_property_groups();
  void connect_signals();
  void _set_combo_data(QComboBox* combo, const Json& value);
  bool valid_index(int index) const;
  void renormalize(const Json& rows);
  void queue_bottom_sync();

  WallSketchOptions options_;
  QVBoxLayout* side_column_ = nullptr;
  QHBoxLayout* bottom_row_ = nullptr;
  std::vector<QGroupBox*> bottom_cluster_;
};

}  // namespace kalvoro::ui
