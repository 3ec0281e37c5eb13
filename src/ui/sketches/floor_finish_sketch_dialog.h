#pragma once
// FloorFinishSketchDialog: the workspace in which the user draws a closed boundary as a
// chain of straight edges, closes it, marks the edges without skirting, adds rectangular
// voids, edits through context menus and the canvas, undoes steps and sees the areas,
// perimeter and skirting length. "Simpan ke Form" hands the sketch to the form through
// `applied`; the dialog stays open. It is the base of the ceiling, wall finish and slab
// workspaces.
//
// Two-phase construction, as every sketch dialog: the constructor only stores the
// normalised options; create<T>(options) constructs and then runs initialise(), which
// titles and sizes the window, builds the widgets (_build_ui) and refreshes the view, each
// through the most derived override. A derived workspace sets the state its overrides read
// in its own constructor; its initialise() calls the base first. Construction never shows
// the window and never asks anything.
//
// The chain rules live in core/geometry/boundary_chain.h and the summary in
// core/architecture/boundary_summaries.h. State, construction, the panel and the view
// refresh are in floor_finish_sketch_dialog.cpp, the commands in
// floor_finish_sketch_dialog_commands.cpp.
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPoint>
#include <QPointF>
#include <QPushButton>
#include <QString>
#include <QTimer>

#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "core/common/json.h"
#include "core/geometry/boundary_chain.h"

class QGroupBox;
class QVBoxLayout;

namespace kalvoro::ui {

class FloorFinishSketchCanvas;

// Every option of the workspace with its default; a null Json is "not given".
struct FloorFinishSketchOptions {
  Json segments;
  Json voids;
  // Indices of the edges without skirting; a negative one names no edge.
  std::vector<int> no_skirting_segments;
  long long selected_segment_index = -1;
  long long selected_void_index = -1;
  QString workspace_title = "Floor Finish";        // empty: "Floor Finish"
  QString window_title = "Floor Finish Sketch Workspace";  // empty: the workspace title + " Sketch Workspace"
  QString message_title = "Floor Finish Sketch";   // empty: the workspace title + " Sketch"
  bool allow_no_skirting = true;
  QString empty_boundary_text = "Tambah boundary pertama.";  // empty: the default
  QWidget* parent = nullptr;
};

// The options of a workspace with fixed titles and no no-skirting edges.
FloorFinishSketchOptions fixed_boundary_workspace_options(const Json& segments, const Json& voids,
                                                          long long selected_segment_index,
                                                          long long selected_void_index, const QString& workspace_title,
                                                          const QString& empty_boundary_text, QWidget* parent);

// What the edge prompt answered: the direction value, the length in metres, the angle.
struct BoundaryEdgeAnswer {
  QString direction;
  double length_m = 0.0;
  double angle_deg = 0.0;
};

class FloorFinishSketchDialog : public QDialog {
  Q_OBJECT
  Q_PROPERTY(QWidget* canvas READ canvas_widget)

 public:
  // Constructs and initialises a workspace; the only way workspaces are made.
  template <class T = FloorFinishSketchDialog, class... Args>
  static T* create(Args&&... args) {
    T* dialog = new T(std::forward<Args>(args)...);
    try {
      static_cast<FloorFinishSketchDialog*>(dialog)->initialise();
    } catch (...) {
      delete dialog;
      throw;
    }
    return dialog;
  }

  // Stores the normalised state only; make workspaces with create<T>(options).
  explicit FloorFinishSketchDialog(const FloorFinishSketchOptions& options = {});
  ~FloorFinishSketchDialog() override;

  QWidget* canvas_widget() const;
  // Pushes the model to the canvas and rewrites the status texts.
  Q_INVOKABLE virtual void _refresh_view();
  // What "Simpan ke Form" hands over.
  virtual Json get_sketch_payload() const;
  // The summary of the current edges, voids and no-skirting edges.
  virtual Json _summary() const;

  // ---- state ------------------------------------------------------------------------
  Json _segments = Json::array();
  Json _voids = Json::array();
  std::set<int> _no_skirting_segments;
  int _selected_segment_index = -1;
  int _selected_void_index = -1;
  std::optional<QString> _selected_node_key;
  std::vector<Json> _history;
  static constexpr size_t kHistoryLimit = 40;
  QString _workspace_title;
  QString _window_title;
  QString _message_title;
  bool _allow_no_skirting = true;
  QString _empty_boundary_text;

  // ---- widgets ----------------------------------------------------------------------
  FloorFinishSketchCanvas* canvas = nullptr;
  QPushButton* save_btn = nullptr;
  QPushButton* cancel_btn = nullptr;
  QLabel* selection_label = nullptr;
  QLabel* node_label = nullptr;
  QLabel* summary_label = nullptr;
  QComboBox* segment_direction = nullptr;
  QDoubleSpinBox* segment_length = nullptr;
  QDoubleSpinBox* segment_angle = nullptr;
  QPushButton* add_segment_btn = nullptr;
  QPushButton* close_boundary_btn = nullptr;
  QPushButton* toggle_no_skirting_btn = nullptr;
  QPushButton* undo_btn = nullptr;
  QPushButton* reset_btn = nullptr;
  QDoubleSpinBox* void_width = nullptr;
  QDoubleSpinBox* void_length = nullptr;
  QPushButton* add_void_btn = nullptr;
  QPushButton* delete_void_btn = nullptr;
  QLabel* boundary_status_label = nullptr;
  QLabel* output_status_label = nullptr;
  QLabel* no_skirting_label = nullptr;
  QString _save_button_default_text = "Simpan ke Form";
  QTimer* _save_feedback_timer = nullptr;

 signals:
  void applied(const kalvoro::Json& payload);

 protected:
  // How the inputs, prompts and texts of a workspace read; the wall finish panel types
  // metres where the floor finish types millimetres.
  struct WorkspaceTexts {
    bool metre_inputs = false;
    QString boundary_group = "Boundary";
    QString void_group = "Void";
    QString void_second_caption = "Length:";
    QString void_second_prompt = "Length (mm):";
    QString void_edit_entry = "Edit Void";
    QString void_needs_closed = "Boundary harus tertutup sebelum menambah void.";
  };
  WorkspaceTexts _texts;

  // Steps after the state: title, size, widgets, the maximised flag, the first refresh.
  virtual void initialise();
  virtual void _build_ui();
  virtual void _push_history();
  virtual void _refresh_direction_state();
  virtual void _segment_selected(int index);
  virtual void _node_selected(const QString& key);
  virtual void _void_selected(int index);
  virtual void _set_voids(const Json& rows);
  virtual void _set_segments(const Json& rows);
  // The edit prompts, each titled with the message title; nothing when one is cancelled.
  virtual std::optional<BoundaryEdgeAnswer> _prompt_segment_edit(const Json& row);
  virtual void _show_segment_context_menu(int index, const QPoint& global_position);
  virtual void _show_void_context_menu(int index, const QPoint& global_position);
  virtual void _edit_selected_segment(std::optional<int> index = std::nullopt);
  virtual void _delete_selected_segment(std::optional<int> index = std::nullopt);
  virtual void _edit_selected_void(std::optional<int> index = std::nullopt,
                                   const std::optional<QString>& second_label = std::nullopt);
  // The selected node's point, else the last edge's end, else the origin.
  virtual QPointF _next_start_point() const;
  virtual void _add_segment();
  virtual void _close_boundary();
  virtual void _toggle_no_skirting();
  virtual QPointF _current_bounds_center() const;
  virtual void _add_void();
  virtual void _delete_selected_void();
  virtual void _undo_last_action();
  virtual void _reset_sketch();
  virtual void _apply_to_form();
  virtual void _show_save_button_feedback();
  virtual void _reset_save_button_feedback();

  // Why a boundary closed to these rows, or these voids, cannot be taken; nothing here. The
  // ceiling refuses an outline that crosses itself and a void that lies outside it.
  virtual std::optional<QString> _closed_boundary_problem(const Json& rows) const;
  virtual std::optional<QString> _voids_problem(const Json& voids) const;

  // ---- texts of the refresh -----------------------------------------------------------
  virtual QString _selection_text() const;
  virtual QString _node_text() const;
  virtual QString _output_status_text(const Json& summary) const;

  // Every edge list the workspace stores passes through this: the floor finish normaliser
  // here, the slab edge rule (arc lengths along the curve) in the slab workspace.
  virtual Json _normalized_chain(const Json& rows) const;
  // The chain rules the edge edits run: the floor finish chain here, the slab's (arcs and
  // their control points) in the slab workspace.
  virtual geometry::boundary::ChainEdit _chain_edit(const Json& rows, int index, double length_m, const QString& direction,
                                          double angle_deg) const;
  virtual geometry::boundary::ChainEdit _chain_delete(const Json& rows, int index) const;
  virtual Json _translate_voids(const Json& voids, double delta_x, double delta_y) const;
  // Records a step, gives the edge the length, direction and angle (the later edges and,
  // unless the edge is the last, the voids follow the move of its end), selects it and its
  // new end node, and refreshes.
  void _apply_segment_edit(int index, double length_m, const QString& direction, double angle_deg);
  // The root layout with the workspace's look.
  QVBoxLayout* _build_workspace_root();
  // A length typed into a box or prompt, in metres.
  double _input_to_m(double value) const;
  // A snapshot of the model and the selection.
  Json _snapshot() const;
  void _restore_snapshot(const Json& snapshot);
  // Whether the index names an edge / a void.
  bool _is_segment_index(int index) const;
  bool _is_void_index(int index) const;
  // The node key of the end of an edge, as text.
  QString _end_node_key(int index) const;
  QString _start_node_key(int index) const;

 private:
  QGroupBox* build_boundary_group();
  QGroupBox* build_void_group();
  QGroupBox* build_summary_group();
  QDoubleSpinBox* make_length_box(double value, int width);
};

}  // namespace kalvoro::ui
