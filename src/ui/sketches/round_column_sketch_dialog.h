#pragma once
// RoundColumnSketchDialog: the column sketch for round columns. One diameter in place of
// b and h, a spiral (bar diameter and pitch) in place of the two stirrup zones, the
// embedment in a group of its own ("Tertanam ke Footing"), at least 6 main bars, no
// rotation and no custom profile. Every column keeps a vertical stack of round levels.
// INPUT hands the round SketchPayload to the column form:
//
//   {axis_segments, x_axes, y_axes, columns: [round ColumnSketchItem (36 keys)...],
//    selected_column_id, template_props, summary}
//
// Construction: RoundColumnSketchDialog::create(options) with the column sketch's options
// (the store is never used: the round sketch offers no custom profile). Its initialise()
// runs the column sketch's, whose readers, stack rule and family spread reach the round
// versions below, then turns the column panel into the round one.
//
// The round rows and stacks live in core/geometry/column_round_rows.h, the payload and
// summary in core/geometry/column_round_payload.h.
#include "ui/sketches/column_sketch_dialog.h"

namespace kalvoro::ui {

using RoundColumnSketchOptions = ColumnSketchOptions;

class RoundColumnSketchDialog : public ColumnSketchDialog {
  Q_OBJECT

 public:
  template <class T = RoundColumnSketchDialog>
  static T* create(const RoundColumnSketchOptions& options) {
    return FootingSketchDialog::create<T>(options);
  }

  explicit RoundColumnSketchDialog(const RoundColumnSketchOptions& options = {});
  ~RoundColumnSketchDialog() override;

  QComboBox* round_spiral_dia = nullptr;
  QSpinBox* round_pitch = nullptr;
  QGroupBox* _round_embed_group = nullptr;

  void _retitle_ui_for_round_columns();
  void _rebuild_round_column_group(QGroupBox* group);
  void _rebuild_round_main_rebar_group(QGroupBox* group);
  void _rebuild_spiral_group(QGroupBox* group);
  QGroupBox* _ensure_round_embed_group();
  void _rebuild_round_embed_group(QGroupBox* group);

  Json _to_internal_template_props(const Json& props) override;
  Json _normalize_column_rows(const Json& rows) override;
  Json _sync_row_segments(const Json& row, const Json& previous_segments, bool force_rebar_sync) override;
  bool _segments_have_uniform_rebar(const Json& segments) override;
  void _refresh_rebar_edit_state(const Json& props) override;
  std::vector<QWidget*> _rebar_widgets() const override;
  bool _column_rebar_widgets_ready() const override;
  void _apply_template_to_group(int source_index, const Json& template_row,
                                const std::string& original_base_mark = {}) override;
  std::string _column_id_prefix() const override;
  Json _collect_props_from_widgets() override;
  void _apply_props_to_widgets(const Json& props, const QString& mark_text) override;
  void _edit_footing_via_dialog(int index) override;
  void _edit_dimension_from_hit(const Json& hit) override;
  void _insert_footing_at_node(const Json& node) override;
  Json _summary() override;
  Json _build_payload_columns() override;

 protected:
  void initialise() override;

 private:
  bool round_panel_ready_ = false;
};

}  // namespace kalvoro::ui
