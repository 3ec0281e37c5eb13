#pragma once
// LegacyTieBeamSketchDialog: the multi-mark layer the beam and tie-beam workspaces stand on.
// It turns the single-chain masonry workspace into one of many marks: every span carries
// the mark it belongs to (`beam_mark`), each mark keeps its own property record, and marks
// are committed to the project one at a time through the launcher form. One mark, the
// current mark, is edited at a time; the mark, floor, grid, grade, width and height fields
// show it.
//
// Construction follows the base's two phases: the constructor stores the layer's state
// (so overrides reached while the base builds can read it), initialise() lets the base
// build and then adds the layer's fields and panel hooks, fills missing marks and seeds the
// current mark's record. The panel hooks are empty here; the derived workspaces supply them.
//
// The mark rules are in core/geometry/tie_beam_marks.h. Span commands are in
// tie_beam_sketch_dialog_spans.cpp, the span properties in tie_beam_sketch_dialog_properties.cpp.
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>

#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "core/geometry/beam_sketch_keys.h"
#include "core/geometry/tie_beam_marks.h"
#include "ui/sketches/masonry_sketch_dialog.h"

namespace kalvoro::engine {
class Calculator;
struct CalculationResult;
}  // namespace kalvoro::engine

namespace kalvoro::ui {

// The twelve bar values of one mark, support zone first: top bar count, top diameter,
// bottom bar count, bottom diameter, stirrup diameter, stirrup spacing; then the same six
// of the mid-span zone. Counts, whole millimetres.
struct BarZoneArguments {
  long long support_top_bar = 0;
  long long support_top_dia = 0;
  long long support_bot_bar = 0;
  long long support_bot_dia = 0;
  long long support_stirrup_dia = 0;
  long long support_stirrup_space = 0;
  long long mid_top_bar = 0;
  long long mid_top_dia = 0;
  long long mid_bot_bar = 0;
  long long mid_bot_dia = 0;
  long long mid_stirrup_dia = 0;
  long long mid_stirrup_space = 0;

  // The values in the order above.
  std::array<long long, 12> values() const;
  // The members in the order above.
  static const std::array<long long BarZoneArguments::*, 12>& members();
};

// The defaults of a table of twelve bar keys in the order of BarZoneArguments.
constexpr BarZoneArguments bar_zone_defaults(const std::array<const KeyDescriptor*, 12>& keys) {
  auto value = [&keys](std::size_t i) { return static_cast<long long>(keys[i]->number_default); };
  return {value(0), value(1), value(2), value(3), value(4),  value(5),
          value(6), value(7), value(8), value(9), value(10), value(11)};
}

// The B0 and bar-zone fallbacks of the layer's marks (the tie-beam workspace's arguments).
struct TieDetailArguments {
  double tie_b0_thick_m = 0.05;
  QString tie_form_type = "batako";
  QString tie_b0_type = "screed_b0";
  BarZoneArguments tie_bars = bar_zone_defaults(beam_sketch::tie_bar_keys::BY_ZONE);

  // As the mark rules take them.
  beam_sketch::TieDetailDefaults mark_defaults() const;
  // The fifteen keys as the mark rules read them (tie_bar_zone_keys for the bars).
  Json to_json() const;
  // The fallbacks as the mark rules settled them.
  static TieDetailArguments from_defaults(const beam_sketch::TieDetailDefaults& defaults);
  // Each of the fifteen values the record holds non-zero or non-empty replaces this one's.
  void take_given(const Json& record);
};

// Every argument of the layer with its default; all optional.
struct TieBeamSketchOptions {
  // SegmentRow maps with their beam_mark, as stored: a row keeps keys the layer does not handle.
  Json segments = Json::array();
  // Main-column rows as stored, for the masonry base; the layer then drops them.
  Json main_columns = Json::array();
  long long selected_segment_index = -1;
  // A free map, handed to the masonry workspace as given.
  Json main_column_defaults = Json::object();
  double default_beam_height_m = 0.4;
  double beam_width_m = 0.25;
  QString beam_mark;
  QString beam_floor;
  QString beam_grid;
  QString beam_concrete = "K250";
  long long beam_qty = 1;
  TieDetailArguments detail;
  // Mark -> MarkProps as stored: a free map, normalised as it comes in.
  Json mark_props_map = Json::object();
  QStringList committed_marks;
  QWidget* parent = nullptr;
  // The form behind the workspace (a SketchLauncher).
  QObject* launcher = nullptr;
};

class LegacyTieBeamSketchDialog : public MasonrySketchDialog {
  Q_OBJECT

 public:
  // The grades the grade field offers ("K450" is not one; a stored K450 is kept as an extra).
  static const QStringList& concrete_options();

  explicit LegacyTieBeamSketchDialog(const TieBeamSketchOptions& options = {});
  ~LegacyTieBeamSketchDialog() override;

  void _refresh_view() override;
  // The layer's payload: the current mark's values, all spans, the committed marks, every
  // mark's record and the summary INPUT reads (mark, total length, supports, sizes).
  Json get_sketch_payload() const override;

  // ---- state --------------------------------------------------------------------------
  QString _beam_mark;
  QString _beam_floor;
  QString _beam_grid;
  QString _beam_concrete;
  long long _beam_qty = 1;
  std::set<QString> _committed_marks;
  // The B0 and bar-zone fallbacks of marks without values of their own: the constructor's,
  // then those of the last mark shown.
  TieDetailArguments _detail_defaults;
  std::map<QString, Json> _mark_props_map;
  QString _last_input_summary_text;

  // ---- fields ---------------------------------------------------------------------------
  QGroupBox* tie_group = nullptr;
  QLineEdit* tie_mark_input = nullptr;
  QLineEdit* tie_floor_input = nullptr;
  QLineEdit* tie_grid_input = nullptr;
  QComboBox* tie_concrete_input = nullptr;
  QSpinBox* tie_qty_input = nullptr;
  QDoubleSpinBox* tie_width_input = nullptr;
  QDoubleSpinBox* tie_height_input = nullptr;
  // Created by a derived workspace's _build_detail_groups; each may stay null.
  QDoubleSpinBox* tie_b0_thick_input = nullptr;
  QComboBox* tie_form_type_input = nullptr;
  QComboBox* tie_b0_type_input = nullptr;
  std::map<std::string, QSpinBox*> tie_count_inputs;   // bar counts and stirrup spacings by key
  std::map<std::string, QComboBox*> tie_dia_inputs;    // diameters by key (item value in mm)

 protected:
  void initialise() override;
  // Each INPUT commits a mark to the project: closing has nothing of the form's to lose.
  bool _guards_unsaved_close() const override { return false; }

  // ---- marks and records ------------------------------------------------------------------
  // The mark field's text trimmed (the stored mark before the field exists), "TB" when empty.
  virtual QString _beam_mark_text() const;
  virtual Json _normalize_mark_props(const Json& record) const;
  virtual Json _collect_mark_props_from_widgets() const;
  virtual Json _remember_current_mark_props(const QString& mark = {});
  virtual void _apply_mark_props_to_widgets(const Json& props);
  virtual void _initialize_mark_props_state();
  virtual QString _segment_mark_text(const Json& row = Json()) const;
  QString _segment_code(int index) const override;
  virtual QString _segment_code(int index, const Json& row) const;
  virtual void _ensure_segment_marks();
  virtual bool _has_uncommitted_segments_for_mark(const QString& mark) const;
  virtual std::vector<int> _segment_indexes_for_mark(const QString& mark) const;
  // The workspace's row normaliser; the layer's is the segment chain's.
  virtual Json _normalize_beam_segments(const Json& rows) const;
  virtual void _handle_mark_changed();

  // ---- INPUT ----------------------------------------------------------------------------
  virtual QString _workspace_input_summary_text(const Json& payload) const;
  virtual void _store_workspace_input_summary(const Json& payload);
  virtual bool _commit_workspace_input_to_project();
  virtual void _mark_workspace_input_committed(const Json& payload);
  virtual void _sync_workspace_state_to_launcher();
  void _apply_to_form() override;

  // ---- panel hooks (empty in the layer) ---------------------------------------------------
  virtual void _build_detail_groups() {}
  virtual void _rebuild_segment_group_layout() {}
  virtual void _rebuild_k_group_layout() {}
  virtual void _move_detail_groups_to_bottom() {}
  virtual void _compact_field_heights() {}
  virtual void _move_action_buttons_to_top_bar() {}
  virtual void _remove_bottom_info_labels();

  // ---- span editing ---------------------------------------------------------------------
  void _add_segment() override;
  virtual void _handle_height_changed(double value_mm);
  virtual void _handle_width_changed(double value_mm);
  std::optional<SegmentEditAnswer> _prompt_segment_edit(const Json& row) override;
  // A new empty menu owned by the dialog.
  virtual QMenu* _build_menu();
  virtual void _reassign_segment_mark_via_dialog(int index);
  virtual void _reassign_segment_mark(int index, const QString& mark);
  virtual Json _delete_tie_segment_rows(const Json& rows, int index) const;
  void _remove_selected_segment() override;
  void _reset_sketch() override;
  void _handle_segments_changed(const Json& segments) override;
  // The Delete key removes nothing: the masonry removal closes gaps and would keep the
  // marks committed; spans go through "Hapus TB".
  void _handle_canvas_delete_segments(const QList<int>& indices) override;
  void _show_marker_context_menu(const QString& kind, int index, const QPoint& global_pos) override;
  void _handle_marker_moved(const Json& openings, const Json& practical_columns, const Json& main_columns,
                            const Json& practical_beams) override;
  void _show_segment_context_menu(int index, const QPoint& global_pos) override;
  virtual int _segment_support_count(int index) const;
  virtual std::vector<beam_sketch::SupportOrderEntry> _support_order_for_segment_indexes(
      const std::vector<int>& indexes) const;

  // ---- span properties ------------------------------------------------------------------
  PropertyRows _segment_properties_rows(int segment_index) const override;
  void _show_segment_properties(int index) override;
  virtual Json _segment_properties_mark_props(int index) const;
  virtual double _segment_properties_clear_length_m(const Json& row) const;
  virtual std::unique_ptr<engine::Calculator> _segment_properties_calculator() const;
  virtual Json _segment_properties_calc_data(int index, const Json& row, const Json& props,
                                             double clear_length_m) const;
  virtual engine::CalculationResult _segment_properties_calculate_result(const Json& calc_data) const;
  virtual double _segment_properties_total_main_rebar_weight(const engine::CalculationResult& result) const;

 protected:
  // What a record without values of its own falls back to.
  beam_sketch::MarkPropsContext _mark_context() const;
  // The mark becomes current and the mark box shows it (signals blocked).
  void _set_current_mark(const QString& mark);

 private:
  void _create_tie_fields();
  // "x|y" of a point in whole millimetres, "(x, y) mm".
  static QString _mm_point_text(double x, double y);
  // The codes of the rows as the last refresh handed them to the canvas, one pass per refresh.
  std::vector<QString> _refresh_codes;
  // False while the base builds: the layer's fields are not there yet.
  bool _layer_ready = false;
  // Constructor values the fields start from.
  double _initial_width_m = 0.25;
  double _initial_height_m = 0.4;
};

}  // namespace kalvoro::ui
