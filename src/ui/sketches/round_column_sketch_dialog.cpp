// The round column sketch: its round panel, its readers and stack rule, the round family
// spread, the diameter prompts, the insert that makes a column round, the round summary
// and payload.
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTimer>

#include <algorithm>

#include "core/common/convert.h"
#include "core/common/text.h"
#include "core/engine/round_column_payload.h"
#include "core/geometry/column_marks.h"
#include "core/geometry/column_round_payload.h"
#include "core/geometry/column_round_rows.h"
#include "core/geometry/column_sketch_families.h"
#include "core/geometry/column_values.h"
#include "core/geometry/footing_sketch_rows.h"
#include "core/geometry/grid_sketch.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/sketches/footing_sketch_canvas.h"
#include "ui/sketches/grid_sketch_fields.h"
#include "ui/sketches/round_column_sketch_dialog.h"

namespace kalvoro::ui {

namespace grid = geometry::grid_sketch;
namespace col = column_sketch;
namespace round = round_column_sketch;
namespace row_keys = column_sketch::column_row_keys;
namespace item_keys = round_column_sketch::round_item_keys;
namespace stack_keys = column_stack_keys;

namespace {

// Shown with the locked bar fields when the levels of a column carry different bars. It sends the
// user to the Vertical Stack editor, because one set of panel values cannot stand for several
// levels without overwriting them.
const char* const kRoundRebarLockTooltip =
    "Kolom bulat ini memiliki pembesian berbeda per segmen. Ubah detailnya dari editor Vertical Stack agar "
    "pembesian tiap segmen tidak tertimpa.";
// The order here is the order in the spiral combo. Each number serves as both the label and the
// item data, so 10 is listed as "D10" and read back as 10.
const int kSpiralDiameters[] = {8, 10, 13};

// A positive size of the map in metres, else the fallback.
double positive(const Json& map, std::string_view key, double fallback) {
  // Zero and negative sizes count as not given. Calls can therefore be nested as a search order:
  // positive(a, k1, positive(a, k2, 0.5)) tries k1, then k2, then settles on 0.5.
  const double value = column_values::_safe_float(find_key(map, key), 0.0);
  return value > 0.0 ? value : fallback;
}

}  // namespace

// Passes the options on and builds nothing itself. Virtual calls made while a base constructor
// runs do not reach this class's overrides, so the round panel is set up in initialise() instead.
RoundColumnSketchDialog::RoundColumnSketchDialog(const RoundColumnSketchOptions& options)
    : ColumnSketchDialog(options) {}

RoundColumnSketchDialog::~RoundColumnSketchDialog() = default;

// The base call must come first, because the retitling step looks up and reshapes the groups it
// built. That step also replaces the bar fields with new, unfilled ones, so the selection has to
// be written into the widgets again before the view is refreshed.
void RoundColumnSketchDialog::initialise() {
  ColumnSketchDialog::initialise();
  _retitle_ui_for_round_columns();
  _sync_selection_to_widgets();
  _refresh_view();
}

// ---- row model ------------------------------------------------------------------------------

Json RoundColumnSketchDialog::_to_internal_template_props(const Json& props) {
  return round::_to_internal_template_props(props);
}

Json RoundColumnSketchDialog::_normalize_column_rows(const Json& rows) { return round::_normalize_column_rows(rows); }

Json RoundColumnSketchDialog::_sync_row_segments(const Json& row, const Json& previous_segments,
                                                 bool force_rebar_sync) {
  return round::_sync_row_segments(row, previous_segments, force_rebar_sync);
}

bool RoundColumnSketchDialog::_segments_have_uniform_rebar(const Json& segments) {
  return round::_segments_have_uniform_rebar(segments);
}

// The quantity is held out of the round shared keys given to the spread, and the shape "round" is
// passed along with them. The same template row then updates the template props, so both follow
// one source.
void RoundColumnSketchDialog::_apply_template_to_group(int source_index, const Json& template_row,
                                                       const std::string& original_base_mark) {
  col::_apply_template_to_group(_footings, source_index, template_row, original_base_mark,
                                shared_keys_without_quantity(round::_ROUND_SHARED_KEYS), Json{{std::string(row_keys::item_shape.key), "round"}});
  _update_template_props_from_row(template_row);
}

std::string RoundColumnSketchDialog::_column_id_prefix() const { return "round-column-"; }

// ---- the round panel ------------------------------------------------------------------------

bool RoundColumnSketchDialog::_column_rebar_widgets_ready() const {
  // The pointers alone do not prove that the round panel is finished, so the flag, set near the
  // end of _retitle_ui_for_round_columns(), is tested as well. Until then
  // _collect_props_from_widgets() stops after the general props and the diameter.
  return round_panel_ready_ && col_main_bar && col_main_dia && round_spiral_dia && round_pitch && col_hook_dia &&
         col_hook_count_x && col_hook_count_y && col_hook_sup_space && col_hook_mid_space;
}

// Null fields are skipped rather than treated as an error, so the lock can also be refreshed while
// the panel is only partly built.
std::vector<QWidget*> RoundColumnSketchDialog::_rebar_widgets() const {
  std::vector<QWidget*> widgets;
  for (QWidget* widget :
       std::initializer_list<QWidget*>{col_main_bar, col_main_dia, round_spiral_dia, round_pitch, col_hook_dia,
                                       col_hook_count_x, col_hook_count_y, col_hook_sup_space, col_hook_mid_space}) {
    if (widget) widgets.push_back(widget);
  }
  return widgets;
}

void RoundColumnSketchDialog::_refresh_rebar_edit_state(const Json& props) {
  // Props without a segments key are judged as an empty stack. The props must be a JSON object,
  // since value() throws on other types.
  const bool uniform = _segments_have_uniform_rebar(props.value(std::string(row_keys::segments.key), Json::array()));
  lock_rebar_widgets(_rebar_widgets(), {_main_rebar_group, _tie_rebar_group, _hook_rebar_group}, uniform,
                     kRoundRebarLockTooltip);
}

// Lays the column group out again with just the diameter and height cards. Deleting a taken layout
// item frees the item and not the widget it manages, so the existing field cards survive and can
// be placed again.
void RoundColumnSketchDialog::_rebuild_round_column_group(QGroupBox* group) {
  if (group == nullptr) return;
  auto* grid_layout = qobject_cast<QGridLayout*>(group->layout());
  if (grid_layout == nullptr) return;
  while (QLayoutItem* item = grid_layout->takeAt(0)) delete item;
  // The parent widget is hidden, not the bare field, so that the caption disappears with it. The
  // foot_b0_thick card is placed again later by _rebuild_round_embed_group(), so this step has to
  // run before that one.
  for (QWidget* field : std::initializer_list<QWidget*>{foot_width, foot_b0_thick, foot_form_type, foot_b0_type}) {
    if (field && field->parentWidget()) field->parentWidget()->hide();
  }
  std::vector<PanelCard> cards;
  if (foot_length && foot_length->parentWidget()) cards.push_back({{}, foot_length->parentWidget(), 0, 1});
  if (foot_thick && foot_thick->parentWidget()) cards.push_back({{}, foot_thick->parentWidget(), 1, 1});
  place_cards(group, 150, cards);
}

void RoundColumnSketchDialog::_rebuild_round_main_rebar_group(QGroupBox* group) {
  if (group == nullptr) return;
  _main_rebar_group = group;
  group->setTitle("Tulangan Utama");
  _clear_group_layout(group->layout());
  // The box itself enforces the minimum of 6 main bars: QSpinBox clamps what setValue() gives it,
  // so a stored 4 would show as 6.
  col_main_bar = _make_spinbox(6, 128, 88);
  col_main_dia = _make_dia_combo();
  place_cards(group, 133, {{"Main", col_main_bar, 0, 1}, {"Dia", col_main_dia, 1, 1}});
  // The fields are new objects without the connections of the ones they replace, so they are
  // connected here, once they are in place.
  _connect_widget_change(col_main_bar);
  _connect_widget_change(col_main_dia);
}

void RoundColumnSketchDialog::_rebuild_spiral_group(QGroupBox* group) {
  if (group == nullptr) return;
  _tie_rebar_group = group;
  group->setTitle("Spiral");
  // The stirrup zone fields have no place in the spiral panel. Their pointers are cleared before
  // the layout is emptied, so that nothing reaches the old boxes through them.
  col_tie_sup_dia = col_tie_mid_dia = nullptr;
  col_tie_sup_space = col_tie_mid_space = nullptr;
  _clear_group_layout(group->layout());
  round_spiral_dia = new QComboBox;
  for (int dia : kSpiralDiameters) round_spiral_dia->addItem(QString("D%1").arg(dia), dia);
  grid_sketch::_configure_combo_box(round_spiral_dia, 88);
  // The pitch is held in whole millimetres from 50 to 300; a value outside that range is clamped
  // when it is set.
  round_pitch = _make_spinbox(50, 300, 92, " mm");
  place_cards(group, 154, {{"Dia", round_spiral_dia, 0, 1}, {"Pitch", round_pitch, 1, 1}});
  _connect_widget_change(round_spiral_dia);
  _connect_widget_change(round_pitch);
}

QGroupBox* RoundColumnSketchDialog::_ensure_round_embed_group() {
  // The group is made once and reused on later calls. The dialog is its parent and so owns it.
  // Without a bottom row the result is null, which _rebuild_round_embed_group() accepts.
  if (_round_embed_group) return _round_embed_group;
  QBoxLayout* row = _bottom_layout();
  if (row == nullptr) return nullptr;
  _round_embed_group = new QGroupBox("Tertanam ke Footing", this);
  // A layout constructed with a widget installs itself on that widget, so the pointer need not be
  // kept.
  new QGridLayout(_round_embed_group);
  row->addWidget(_round_embed_group, 2);
  return _round_embed_group;
}

void RoundColumnSketchDialog::_rebuild_round_embed_group(QGroupBox* group) {
  if (group == nullptr || foot_b0_thick == nullptr || foot_b0_thick->parentWidget() == nullptr) return;
  // The existing card is reused here, so the depth is still read and filled through the same
  // foot_b0_thick field.
  place_cards(group, 145, {{{}, foot_b0_thick->parentWidget(), 0, 1}});
  if (QLayout* group_layout = group->layout()) group_layout->setContentsMargins(8, 10, 8, 10);
  _set_group_width(group, 145);
}

// Turns the finished column panel into the round one. The groups are found by their titles and the
// labels by their captions, so the base panel must already exist. The ready flag is raised only
// after the bar, spiral and hook groups have been rebuilt.
void RoundColumnSketchDialog::_retitle_ui_for_round_columns() {
  setWindowTitle("Round Column Sketch Workspace");
  if (insert_footing_btn) insert_footing_btn->setText("Insert Column");
  if (delete_footing_btn) delete_footing_btn->setText("Hapus Column");
  if (mark_edit) mark_edit->setPlaceholderText("CB-01");
  if (floor_edit) floor_edit->setPlaceholderText("GF");
  if (canvas) canvas->set_min_item_dimension(Json(grid::kColumnMinItemDimension));

  QGroupBox* column_group = find_group("Column");
  if (column_group) column_group->setTitle("Round Column");
  // Both size captions become "Diameter", but just one stays in view, because
  // _rebuild_round_column_group() hides the width card.
  for (QLabel* label : findChildren<QLabel*>()) {
    const QString text = label->text().trimmed();
    if (text == "Lebar b" || text == "Panjang h") label->setText("Diameter");
  }
  _set_group_width(_action_group, 140);
  if (_general_group) {
    _center_group_layout(_general_group->layout(), 10, 10);
    _set_group_width(_general_group, 222);
    _move_group_to_bottom_end(_general_group);
  }
  if (custom_profile_btn) custom_profile_btn->hide();
  _match_action_toolbar_width();
  if (QBoxLayout* row = _bottom_layout()) row->setSpacing(2);

  // This call hides the embedment card and the embed step below places it again, so the two must
  // keep this order.
  _rebuild_round_column_group(column_group);
  _rebuild_round_main_rebar_group(find_group("Tulangan Utama"));
  _rebuild_spiral_group(find_group("Stirrup"));
  QGroupBox* embed = _ensure_round_embed_group();
  _rebuild_round_embed_group(embed);
  _move_group_to_bottom_end(embed);
  _top_aligned_group = embed;
  _rebuild_hook_group();
  _move_group_to_bottom_end(_hook_rebar_group);
  _bottom_cluster_widgets.clear();
  _rebuild_bottom_cluster_host();
  // The window may not shrink below 1180 pixels, or below what the layout needs if that is more: a
  // layout minimum of 1250 gives 1250.
  if (layout()) setMinimumWidth(std::max(1180, layout()->minimumSize().width()));
  // From here on _column_rebar_widgets_ready() can return true and the bar fields are read into
  // the props.
  round_panel_ready_ = true;
  // A zero timer runs once control is back in the event loop, so the alignment is done after this
  // setup has finished. With the dialog as context object, the call is dropped if the dialog is
  // destroyed first.
  QTimer::singleShot(0, this, [this] { _sync_bottom_cluster_alignment(); });
}

// ---- reading and filling the panel ------------------------------------------------------------------

Json RoundColumnSketchDialog::_collect_props_from_widgets() {
  Json props = collect_general_props();
  // One diameter stands for both sizes.
  const double diameter = foot_length ? std::max(0.0, foot_length->value() / 1000.0) : 0.5;
  // The field is in millimetres and the props in metres: 600 gives 0.6 for both length and width.
  // If there is no field, 0.5 is used.
  props[std::string(row_keys::length.key)] = diameter;
  props[std::string(row_keys::width.key)] = diameter;
  // An early return also leaves out the template name and the shape, which are set after the bar
  // values.
  if (!_column_rebar_widgets_ready()) return props;
  props[std::string(stack_keys::main_bar)] = spin_number(col_main_bar, 10);
  props[std::string(stack_keys::main_dia)] = combo_number(col_main_dia, 16);
  props[std::string(stack_keys::spiral_dia)] = combo_number(round_spiral_dia, 10);
  props[std::string(item_keys::spiral_pitch.key)] = spin_number(round_pitch, 150);
  props[std::string(stack_keys::hook_dia)] = combo_number(col_hook_dia, 10);
  // The two hook counts are read straight from their boxes, which relies on the ready check above
  // having ruled out null pointers.
  props[std::string(stack_keys::hook_count_x)] = col_hook_count_x->value();
  props[std::string(stack_keys::hook_count_y)] = col_hook_count_y->value();
  props[std::string(stack_keys::hook_support_space)] = spin_number(col_hook_sup_space, 100);
  props[std::string(stack_keys::hook_mid_space)] = spin_number(col_hook_mid_space, 150);
  props[std::string(row_keys::template_name.key)] = "CB1";
  props[std::string(row_keys::item_shape.key)] = "round";
  return props;
}

void RoundColumnSketchDialog::_apply_props_to_widgets(const Json& props, const QString& mark_text) {
  if (mark_edit == nullptr) return;
  // The earlier flag value is kept and put back at the end, so a fill nested in another update
  // does not end the outer one's guard.
  const bool previous = _updating_widgets;
  _updating_widgets = true;
  // The first level serves as a fallback source for the diameter and bars. If the stack is
  // missing, empty or malformed, an empty object takes its place.
  const Json* segments = find_key(props, row_keys::segments.key);
  const Json first = segments && segments->is_array() && !segments->empty() && (*segments)[0].is_object()
                         ? (*segments)[0]
                         : Json::object();
  // The search goes through the row's length, its diameter, the first level's diameter and then
  // 0.5, with a floor of 0.2. A length of 0 with a diameter of 0.6 shows 600 mm; a length of 0.15
  // shows 200 mm.
  const double diameter =
      std::max(0.2, positive(props, row_keys::length.key, positive(props, stack_keys::diameter, positive(first, stack_keys::diameter, 0.5))));
  foot_length->setValue(diameter * 1000.0);
  // The width field is hidden but still kept equal to the diameter.
  foot_width->setValue(diameter * 1000.0);
  apply_general_props(props, mark_text);
  // The height comes from thick, then the total height, then 3.0 m, and is never shown below 500
  // mm.
  foot_thick->setValue(std::max(0.5, positive(props, row_keys::thick.key, positive(props, item_keys::total_height.key, 3.0))) * 1000.0);
  const double embed_depth = positive(props, engine::round_column_keys::embed_depth.key, 0.0);
  // A positive b0_thick wins over the embed depth. With b0_thick at 0 and an embed depth of 0.3
  // the field shows 300 mm; with neither it shows 0.
  foot_b0_thick->setValue(std::max(0.0, positive(props, row_keys::b0_thick.key, embed_depth)) * 1000.0);
  // The props' own value, else the first level's, else the default, raised to its floor.
  const auto shown = [&](std::string_view segment_key, std::string_view row_key) {
    // The row key only decides whether the props have a readable value of their own; the value
    // itself is asked for by segment key.
    if (column_values::readable_int(find_key(props, row_key))) return round::round_rebar_value(props, std::string(segment_key), false);
    return round::round_rebar_value(first, std::string(segment_key), true);
  };
  // Each entry holds the box, the key used in a level and the key used in the row. The two keys
  // differ only for the pitch, which the row stores as its spiral pitch.
  const std::tuple<QSpinBox*, std::string_view, std::string_view> counts[] = {
      {col_main_bar, stack_keys::main_bar, stack_keys::main_bar},
      {round_pitch, stack_keys::pitch, item_keys::spiral_pitch.key},
      {col_hook_count_x, stack_keys::hook_count_x, stack_keys::hook_count_x},
      {col_hook_count_y, stack_keys::hook_count_y, stack_keys::hook_count_y},
      {col_hook_sup_space, stack_keys::hook_support_space, stack_keys::hook_support_space},
      {col_hook_mid_space, stack_keys::hook_mid_space, stack_keys::hook_mid_space}};
  for (const auto& [box, segment_key, row_key] : counts) {
    // Boxes not yet created are skipped, so props can be applied before the round panel is
    // complete.
    if (box) box->setValue(static_cast<int>(shown(segment_key, row_key)));
  }
  const std::tuple<QComboBox*, std::string_view, std::string_view> diameters[] = {
      {col_main_dia, stack_keys::main_dia, stack_keys::main_dia},
      {round_spiral_dia, stack_keys::spiral_dia, stack_keys::spiral_dia},
      {col_hook_dia, stack_keys::hook_dia, stack_keys::hook_dia}};
  for (const auto& [combo, segment_key, row_key] : diameters) {
    if (combo) _set_combo_data(combo, Json(shown(segment_key, row_key)));
  }
  _refresh_rebar_edit_state(props);
  _updating_widgets = previous;
}

// ---- edits ------------------------------------------------------------------------------------------

void RoundColumnSketchDialog::_edit_footing_via_dialog(int index) {
  if (index < 0 || index >= static_cast<int>(_footings.size())) return;
  const Json& row = _footings[static_cast<size_t>(index)];
  // The prompt works in millimetres and opens at the stored size, raised to the 200 mm minimum if
  // it is smaller.
  const auto diameter = themed_get_double(this, "Edit Round Column", "Diameter (mm):",
                                          std::max(200.0, positive(row, row_keys::length.key, 0.5) * 1000.0), 200.0, 5000.0, 0);
  if (!diameter) return;
  const auto height = themed_get_double(this, "Edit Round Column", "Tinggi Total (mm):",
                                        std::max(500.0, positive(row, row_keys::thick.key, 3.0) * 1000.0), 500.0, 100000.0, 0);
  if (!height) return;
  // History is pushed only after both prompts are accepted, so cancelling either one changes
  // nothing and leaves no undo step.
  _push_history();
  apply_column_sizes(index, Json{{std::string(row_keys::length.key), *diameter / 1000.0},
                                 {std::string(row_keys::width.key), *diameter / 1000.0},
                                 {std::string(row_keys::thick.key), *height / 1000.0},
                                 {std::string(row_keys::item_shape.key), "round"}});
}

void RoundColumnSketchDialog::_edit_dimension_from_hit(const Json& hit) {
  namespace kinds = dimension_kinds;
  const auto [kind, index] = DimensionRequest::from_json(hit);
  // Axis lengths do not depend on the column shape, so the base dialog handles them.
  if (kind == kinds::axis_length) {
    ColumnSketchDialog::_edit_dimension_from_hit(hit);
    return;
  }
  // A hit on a width or length dimension is accepted too and leads to the same diameter prompt,
  // since the two sizes are equal here. Other kinds are ignored.
  if (kind != kinds::round_diameter && kind != kinds::footing_width && kind != kinds::footing_length) return;
  if (index < 0 || index >= static_cast<int>(_footings.size())) return;
  const auto diameter = themed_get_double(
      this, "Edit Diameter Column", "Diameter (mm):",
      std::max(200.0, positive(_footings[static_cast<size_t>(index)], row_keys::length.key, 0.5) * 1000.0), 200.0, 5000.0, 0);
  if (!diameter) return;
  _push_history();
  // Length and width are written together so the column stays round: 650 mm stores 0.65 in both.
  // The height is not among the changes.
  apply_column_sizes(index, Json{{std::string(row_keys::length.key), *diameter / 1000.0}, {std::string(row_keys::width.key), *diameter / 1000.0}, {std::string(row_keys::item_shape.key), "round"}});
}

void RoundColumnSketchDialog::_insert_footing_at_node(const Json& node) {
  // The base insert runs first, and the row selected afterwards is the one made round. Without a
  // valid selection there is nothing to convert.
  ColumnSketchDialog::_insert_footing_at_node(node);
  const int index = _selected_footing_index;
  if (index < 0 || index >= static_cast<int>(_footings.size())) return;
  Json row = _footings[static_cast<size_t>(index)];
  const double field = foot_length ? foot_length->value() / 1000.0 : 0.0;
  // The row's length is preferred, then its width, then the panel's diameter, then 0.5, with a
  // floor of 0.2. A row of 0.4 by 0.6 becomes a 0.4 m round column.
  const double diameter =
      std::max(0.2, positive(row, row_keys::length.key, positive(row, row_keys::width.key, field > 0.0 ? field : 0.5)));
  row[std::string(row_keys::item_shape.key)] = "round";
  row[std::string(row_keys::length.key)] = diameter;
  row[std::string(row_keys::width.key)] = diameter;
  // The shape and sizes must be set before this call, because the stack is synced against the row
  // as it now stands. The earlier levels go in as a copy, and the bar sync is not forced.
  row[std::string(row_keys::segments.key)] = _sync_row_segments(row, col::_clone_segments(row.value(std::string(row_keys::segments.key), Json::array())), false);
  // The edits were made on a copy of the row, so they take effect only once it is stored back.
  _footings[static_cast<size_t>(index)] = row;
  _update_template_props_from_row(row);
  _refresh_view();
}

// ---- summary and payload ------------------------------------------------------------------------------

Json RoundColumnSketchDialog::_summary() {
  // Asking for the summary also refreshes the view, and does so before the rows and axis segments
  // are read.
  _refresh_view();
  return round::round_column_sketch_summary(_footings, _axis_segments, minimum_item_dimension());
}

Json RoundColumnSketchDialog::_build_payload_columns() {
  return round::_build_payload_columns(_footings, _axis_segments);
}

}  // namespace kalvoro::ui
