// ColumnForm: the sketch round trip (dialog, applied payload, reset, summary, stored
// keys), the items of an INPUT, validation, drafts, the project sync and the sketch PDF.
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>

#include <algorithm>
#include <map>
#include <memory>

#include "core/common/convert.h"
#include "core/common/errors.h"
#include "core/common/form_values.h"
#include "core/common/text.h"
#include "core/engine/calculator.h"
#include "core/engine/column_payload.h"
#include "core/engine/round_column_payload.h"
#include "core/geometry/column_round_payload.h"
#include "core/geometry/column_sketch_rows.h"
#include "core/geometry/column_stack_rows.h"
#include "core/geometry/column_values.h"
#include "core/geometry/sketch_rows.h"
#include "ui/forms/column_form.h"
#include "ui/forms/column_form_validation.h"
#include "ui/forms/column_stack_table.h"
#include "ui/forms/form_values.h"
#include "ui/forms/round_column_form.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/sketches/structure_sketch_pdf.h"

namespace kalvoro::ui {
namespace draft_keys = column_draft_keys;
namespace stack_keys = column_stack_keys;

namespace gk = geometry::rows::grid_sketch_keys;

namespace column_keys = engine::column_keys;
namespace round_column_keys = engine::round_column_keys;

namespace {

using column_form::Shape;

// The number kept as item data is preferred. The visible text is parsed only when the current item
// has no data that converts to an int.
int combo_dia(const QComboBox* combo) {
  bool ok = false;
  const int value = combo->currentData().toInt(&ok);
  return ok ? value : BaseForm::_parse_dia_value(Json(to_utf8(combo->currentText())));
}

// Zero counts as not filled in, so a spin box at 0 yields the fallback. Both arguments must have
// the same type, which is why integer spin box values are cast to double where the segment field
// is a double.
template <class T>
T or_default(T value, T fallback) {
  return value != T{} ? value : fallback;
}

}  // namespace

// ---- single segments and template props --------------------------------------------------------

Json ColumnForm::_make_single_segment_from_form() const {
  // The first row of the stack table stands for the form. Without usable rows the default seed is
  // turned into cell texts and read by the same row reader, so defaults and typed rows follow one
  // set of rules. A default-built row is the last resort, so a segment always comes back.
  const std::vector<ColumnStackSegmentRow> rows = colStackTable ? _collect_stack_segments() : std::vector<ColumnStackSegmentRow>{};
  if (!rows.empty()) return rows.front().to_json();
  const Json seed = _default_stack_seed();
  std::vector<std::string> cells;
  // The reader knows cells by position, so the texts are collected in the order of _stack_columns.
  for (const column_stack::StackColumn& column : _stack_columns) cells.push_back(value_text(seed, column.key));
  const std::optional<ColumnStackSegmentRow> row = column_stack::_read_stack_row(cells);
  return row ? row->to_json() : ColumnStackSegmentRow{}.to_json();
}

Json ColumnForm::_make_single_round_segment_from_form() const {
  RoundStackSegmentRow segment;
  // These values stand when there is no round form, and they are repeated below as fallbacks for
  // fields at 0. The two sets have to stay equal, or an empty form and a missing form would give
  // different columns.
  segment.from_level = "GF";
  segment.to_level = "LT1";
  segment.height = 3.0;
  segment.diameter = 0.5;
  segment.main_bar = 10;
  segment.main_dia = 16;
  segment.spiral_dia = 10;
  segment.pitch = 150;
  segment.hook_dia = 10;
  segment.hook_support_space = 100;
  segment.hook_mid_space = 150;
  if (const RoundColumnForm* round = _round_column_form) {
    const QString floor = round->roundColFloor->text().trimmed();
    // The lower level follows the floor field when that is filled. The upper level has no field
    // here and stays LT1.
    if (!floor.isEmpty()) segment.from_level = to_utf8(floor);
    segment.height = or_default(_mm_to_m_value(round->roundColHeight->value()), 3.0);
    segment.diameter = or_default(_mm_to_m_value(round->roundColDiameter->value()), 0.5);
    segment.main_bar = or_default(round->roundColMainBar->value(), 10);
    segment.main_dia = or_default(combo_dia(round->roundColMainDia), 16);
    segment.spiral_dia = or_default(combo_dia(round->roundColSpiralDia), 10);
    segment.pitch = or_default(static_cast<double>(round->roundColPitch->value()), 150.0);
    segment.hook_dia = or_default(combo_dia(round->roundColHookDia), 10);
    // The hook counts are taken as they are, without or_default, because 0 is a real choice there
    // and means no hooks.
    segment.hook_count_x = round->roundColHookCountX->value();
    segment.hook_count_y = round->roundColHookCountY->value();
    segment.hook_support_space = or_default(static_cast<double>(round->roundColHookSupportSpace->value()), 100.0);
    segment.hook_mid_space = or_default(static_cast<double>(round->roundColHookMidSpace->value()), 150.0);
  }
  return segment.to_json();
}

Json ColumnForm::_compose_column_sketch_template_props() const {
  const Json segment = _make_single_segment_from_form();
  const QString floor = colFloor ? colFloor->text().trimmed() : QString();
  const std::string floor_text = floor.isEmpty() ? std::string("GF") : to_utf8(floor);
  // Sizes must be positive to count: a missing, zero or negative width gives 0.4. The whole
  // numbers below are replaced only when the value is empty, and otherwise keep the type they were
  // stored with.
  auto number = [&](std::string_view key, double fallback) {
    const double value = value_double(segment, key);
    return value > 0.0 ? value : fallback;
  };
  auto whole = [&](std::string_view key, long long fallback) {
    const Json* value = find_key(segment, key);
    return column_values::is_empty_value(value) ? Json(fallback) : *value;
  };
  Json props = Json::object();
  props[column_keys::floor.key] = floor_text;
  props[column_keys::qty.key] = colQty ? colQty->value() : 1;
  props[column_keys::concrete.key] = colConcrete ? to_utf8(colConcrete->currentData().toString()) : std::string("K250");
  props[column_keys::width.key] = number(stack_keys::width, 0.4);
  props[column_keys::depth.key] = number(stack_keys::depth, 0.4);
  // The height of the first segment serves as the total height of the template, since the template
  // describes a column with a single segment.
  props[column_sketch::column_item_keys::template_total_height.key] = number(stack_keys::height, 3.0);
  props[column_keys::embed_depth.key] = colEmbedDepth ? _mm_to_m_value(colEmbedDepth->value()) : 0.0;
  const std::string from = value_text(segment, stack_keys::from_level);
  const std::string to = value_text(segment, stack_keys::to_level);
  // The lower level falls back to the floor, which is GF itself when the field is empty.
  props[stack_keys::from_level] = from.empty() ? floor_text : from;
  props[stack_keys::to_level] = to.empty() ? std::string("LT1") : to;
  // The fallbacks sit beside their keys so that one loop fills them in. The two hook counts fall
  // back to 0, the others to a usable bar, diameter or spacing.
  const std::pair<std::string_view, long long> rebar[] = {
      {stack_keys::main_bar, 8},           {stack_keys::main_dia, 16},
      {stack_keys::support_tie_dia, 10},   {stack_keys::support_tie_space, 100},
      {stack_keys::mid_tie_dia, 10},       {stack_keys::mid_tie_space, 150},
      {stack_keys::hook_dia, 10},          {stack_keys::hook_count_x, 0},
      {stack_keys::hook_count_y, 0},       {stack_keys::hook_support_space, 100},
      {stack_keys::hook_mid_space, 150}};
  for (const auto& [key, fallback] : rebar) props[key] = whole(key, fallback);
  props[column_keys::template_name.key] = "K1";
  return props;
}

Json ColumnForm::_compose_round_column_sketch_template_props() const {
  const Json segment = _make_single_round_segment_from_form();
  Json props = Json::object();
  const RoundColumnForm* round = _round_column_form;
  // The floor is passed on as typed and may be empty, whereas the from level below comes from the
  // segment and then reads GF.
  props[round_column_keys::floor.key] = round ? to_utf8(round->roundColFloor->text().trimmed()) : std::string();
  props[round_column_keys::qty.key] = round ? round->roundColQty->value() : 1;
  props[round_column_keys::concrete.key] =
      round ? to_utf8(round->roundColConcrete->currentData().toString()) : std::string("K250");
  // The diameter and height fall back only at exactly 0; the segment made above has already
  // replaced the zeros of the form.
  props[round_column_keys::diameter.key] = or_default(value_double(segment, stack_keys::diameter), 0.5);
  props[round_column_sketch::round_item_keys::template_total_height.key] =
      or_default(value_double(segment, stack_keys::height), 3.0);
  props[round_column_keys::embed_depth.key] = round ? _mm_to_m_value(round->roundColEmbedDepth->value()) : 0.0;
  props[stack_keys::from_level] = segment[stack_keys::from_level];
  props[stack_keys::to_level] = segment[stack_keys::to_level];
  for (std::string_view key : {stack_keys::main_bar, stack_keys::main_dia, stack_keys::spiral_dia}) {
    props[key] = segment[key];
  }
  // The template keeps the pitch under a key of its own, not under the segment's pitch key. For
  // that reason it stands apart from the loops, which copy each value under an unchanged name.
  props["spiral_pitch"] = segment[stack_keys::pitch];
  for (std::string_view key : {stack_keys::hook_dia, stack_keys::hook_count_x, stack_keys::hook_count_y,
                               stack_keys::hook_support_space, stack_keys::hook_mid_space}) {
    props[key] = segment[key];
  }
  props[column_keys::template_name.key] = "CB1";
  return props;
}

// ---- stored keys -------------------------------------------------------------------------------

Json ColumnForm::_column_sketch_storage_payload() const {
  // The stored keys are put together on each call from the live sketch, the active column and the
  // form's present values. Nothing is cached, so the result is as new as the fields at the time of
  // the call.
  return column_form::storage_payload(_column_sketch_payload, _active_column_id, _compose_column_sketch_template_props(),
                                      Shape::rectangular);
}

Json ColumnForm::_round_column_sketch_storage_payload() const {
  return column_form::storage_payload(_round_column_sketch_payload, _active_round_column_id,
                                      _compose_round_column_sketch_template_props(), Shape::round);
}

bool ColumnForm::_has_saved_column_sketch() const { return column_form::has_saved_sketch(_column_sketch_payload); }

bool ColumnForm::_has_saved_round_column_sketch() const {
  return column_form::has_saved_sketch(_round_column_sketch_payload);
}

// ---- the sketch dialog -------------------------------------------------------------------------

ColumnSketchRequest ColumnForm::_column_sketch_request(bool round, QWidget* parent) const {
  // The request mixes two sources. Axis segments and columns come from the live sketch, while
  // axes, selection and template come from the stored form, where the form's present values have
  // been worked in.
  const Json& sketch = round ? _round_column_sketch_payload : _column_sketch_payload;
  ColumnSketchRequest request;
  request.round = round;
  request.axis_segments = column_values::map_entries(find_key(sketch, gk::axis_segments.key));
  const Json storage = round ? _round_column_sketch_storage_payload() : _column_sketch_storage_payload();
  const engine::ColumnSketchKeys& keys = round ? engine::ROUND_COLUMN_SKETCH_KEYS : engine::COLUMN_SKETCH_KEYS;
  // The stored axes are positions in metres (column_form::storage_payload).
  request.x_axes = storage[keys.x_axes.key].get<std::vector<double>>();
  // get throws if the stored value is not an array of numbers, so both axis keys have to be
  // present in the stored payload in that form.
  request.y_axes = storage[keys.y_axes.key].get<std::vector<double>>();
  request.columns = column_form::entries(sketch);
  request.selected_column_id = value_text(storage, keys.selected_column_id.key);
  request.template_props = storage[keys.template_props.key];
  // The request needs a non-const parent widget. The cast gives the form that role from a const
  // method; nothing in the form is changed here.
  request.parent = parent ? parent : const_cast<ColumnForm*>(this);
  return request;
}

QDialog* ColumnForm::_create_column_sketch_dialog(QWidget* parent) {
  // The dialog comes from a factory set up elsewhere, so this form does not depend on a concrete
  // dialog class. With no factory the result is null, and both the editing and the export path
  // test for that.
  const SketchDialogFactory& factory = sketch_dialog_factory();
  return factory ? factory(*this, _column_sketch_request(false, parent)) : nullptr;
}

QDialog* ColumnForm::_create_round_column_sketch_dialog(QWidget* parent) {
  const SketchDialogFactory& factory = sketch_dialog_factory();
  return factory ? factory(*this, _column_sketch_request(true, parent)) : nullptr;
}

void ColumnForm::run_sketch_dialog(bool round) {
  std::unique_ptr<QDialog> dialog(round ? _create_round_column_sketch_dialog(this) : _create_column_sketch_dialog(this));
  if (!dialog) return;
  // The dialog is known here only as a QDialog, which has no applied signal to name at compile
  // time, so the connection is made by signature text. The text must match in both places,
  // including the full kalvoro::Json; a mismatch shows up at run time as a failed connect, not as
  // a build error.
  const char* slot = round ? SLOT(_apply_round_column_sketch_payload(kalvoro::Json))
                           : SLOT(_apply_column_sketch_payload(kalvoro::Json));
  connect(dialog.get(), SIGNAL(applied(kalvoro::Json)), this, slot);
  // The edited sketch arrives through the applied signal while the dialog runs. The result of
  // exec_dialog is not looked at, so closing the dialog neither applies nor reverts anything here.
  exec_dialog(*dialog);
}

void ColumnForm::_open_column_sketch_dialog() {
  if (_is_round_column_shape()) {
    _open_round_column_sketch_dialog();
    return;
  }
  run_sketch_dialog(false);
}

void ColumnForm::_open_round_column_sketch_dialog() { run_sketch_dialog(true); }

void ColumnForm::apply_sketch_state(Shape shape, const Json& payload) {
  // The local copy is what the rest of the method reads. Reloading the table and loading a column
  // write the selection into the member payload, and the copy keeps the selection as it was
  // applied.
  const Json sketch = column_form::state_from_payload(payload, shape);
  state(shape) = sketch;
  const bool round = shape == Shape::round;
  // The schedule table and the summary label serve both shapes, so they are touched only when the
  // applied sketch is of the shape on show. The state and the editor fields are updated in either
  // case.
  const bool current = round == _is_round_column_shape();
  const std::string selected = value_text(sketch, gk::selected_column_id.key);
  if (current) {
    if (round) {
      _reload_round_schedule_table(selected);
    } else {
      _reload_column_schedule_table(selected);
    }
    _update_column_sketch_summary();
  }
  const Json list = column_form::entries(sketch);
  if (list.empty()) return;
  std::string id = selected;
  // A selection that names no column of this sketch gives way to the first column. The list is
  // known not to be empty at this point, so list[0] exists.
  if (!column_form::entry_by_id(sketch, id)) id = value_text(list[0], column_keys::column_id.key);
  if (round) {
    _load_active_round_column_into_editor(id);
  } else {
    _load_active_column_into_editor(id);
  }
}

// The parameter type is spelled with its namespace although this code is inside it, to agree with
// the signature text used when the dialog is connected.
void ColumnForm::_apply_column_sketch_payload(const kalvoro::Json& payload) {
  // From here on the sketch counts as the user's own. A later project sync without matching items
  // then leaves it alone, where it would reset one that came from the project.
  _column_sketch_from_project = false;
  apply_sketch_state(Shape::rectangular, payload);
  // The signal goes out last, so that a listener asking supports_sketch_pdf_export gets the answer
  // for the new sketch.
  emit sketch_export_state_changed();
}

void ColumnForm::_apply_round_column_sketch_payload(const kalvoro::Json& payload) {
  _round_column_sketch_from_project = false;
  apply_sketch_state(Shape::round, payload);
  emit sketch_export_state_changed();
}

void ColumnForm::_reset_column_sketch_payload() {
  if (_is_round_column_shape()) {
    _reset_round_column_sketch_payload();
    return;
  }
  reset_sketch(Shape::rectangular);
}

void ColumnForm::_reset_round_column_sketch_payload() { reset_sketch(Shape::round); }

void ColumnForm::reset_sketch(Shape shape) {
  const bool round = shape == Shape::round;
  // The state, the project flag and the active id are cleared together. The empty id matters for
  // the rectangular editor: its handlers return on it and so cannot write into a column that is
  // gone.
  state(shape) = column_form::empty_sketch_state();
  (round ? _round_column_sketch_from_project : _column_sketch_from_project) = false;
  (round ? _active_round_column_id : _active_column_id).clear();
  // The table may be showing the other shape, whose rows must stay. Only the reset of the shape on
  // show empties it, with signals blocked so that the removal is not taken for a selection by the
  // user.
  if (colScheduleTable && round == _is_round_column_shape()) {
    const QSignalBlocker blocker(colScheduleTable);
    colScheduleTable->setRowCount(0);
  }
  _refresh_pending_markers();
  _update_column_sketch_summary();
  emit sketch_export_state_changed();
}

void ColumnForm::_update_column_sketch_summary() {
  // One label serves both shapes, so a caller that does not know the shape comes in here and is
  // sent on. The round variant can be called directly.
  if (_is_round_column_shape()) {
    _update_round_column_sketch_summary();
    return;
  }
  if (colSketchSummaryLabel) {
    colSketchSummaryLabel->setText(to_qstring(column_form::summary_text(_column_sketch_payload, Shape::rectangular)));
  }
}

void ColumnForm::_update_round_column_sketch_summary() {
  if (colSketchSummaryLabel) {
    colSketchSummaryLabel->setText(to_qstring(column_form::summary_text(_round_column_sketch_payload, Shape::round)));
  }
}

// ---- items ---------------------------------------------------------------------------------------

Json ColumnForm::_build_column_items_from_sketch(std::size_t limit) const {
  // A sketch without columns gives an empty array, which callers take as the sign to use the
  // form's own fields instead. The limit spares building the rest when one item is enough, as in
  // get_data, which asks for 1.
  if (column_form::entries(_column_sketch_payload).empty()) return Json::array();
  return column_form::build_items(_column_sketch_payload, _column_sketch_storage_payload(),
                                  _make_single_segment_from_form(), limit);
}

Json ColumnForm::_build_round_column_items_from_sketch(std::size_t limit) const {
  if (column_form::entries(_round_column_sketch_payload).empty()) return Json::array();
  return column_form::build_round_items(_round_column_sketch_payload, _round_column_sketch_storage_payload(),
                                        _make_single_round_segment_from_form(), limit);
}

Json ColumnForm::_get_rectangular_data() const {
  // If the sketch yields an item, the first one speaks for the form and the fields below are not
  // read.
  const Json items = _build_column_items_from_sketch(1);
  if (!items.empty()) return items[0];
  engine::ColumnPayload payload;
  collect_fields(payload);
  // The grade is its datum; the stack is the form's own table, and a saved sketch goes
  // with it whole.
  payload.concrete.set(to_utf8(colConcrete->currentData().toString()));
  payload.segments.set(stack_segments_json(_collect_stack_segments()));
  Json data = payload.to_json();
  // This is reached when no item came out of the sketch, for instance with axes drawn but no
  // column placed. The sketch keys are then laid over the form's data, and a key present in both
  // takes the sketch's value.
  if (_has_saved_column_sketch()) {
    const Json storage = _column_sketch_storage_payload();
    for (const auto& [key, value] : storage.items()) data[key] = value;
  }
  return data;
}

Json ColumnForm::get_data() {
  if (_is_round_column_shape()) {
    const Json items = _build_round_column_items_from_sketch(1);
    if (!items.empty()) return items[0];
    Json data = _round_column_form->get_data();
    // The mark is added to the data of the round form, so that a receiver can tell it from the
    // rectangular data this form also returns.
    data["__element_type__"] = "roundcolumn";
    return data;
  }
  return _get_rectangular_data();
}

// The items of the current shape without the seven sketch keys: what each column carries
// of its own.
Json ColumnForm::own_items_of_current_shape() const {
  if (_is_round_column_shape()) {
    if (column_form::entries(_round_column_sketch_payload).empty()) return Json::array();
    // An empty object takes the place of the stored payload, so that the items come without the
    // sketch keys. No limit is given, in contrast to the call in get_data.
    return column_form::build_round_items(_round_column_sketch_payload, Json::object(),
                                          _make_single_round_segment_from_form());
  }
  if (column_form::entries(_column_sketch_payload).empty()) return Json::array();
  return column_form::build_items(_column_sketch_payload, Json::object(), _make_single_segment_from_form());
}

bool ColumnForm::validate() {
  const bool round = _is_round_column_shape();
  const Json items = own_items_of_current_shape();
  std::optional<std::string> fault;
  // Without sketch columns the form itself is the column to test. The round form answers for
  // itself and its result is returned as it is; the rectangular stack is tested here and shares
  // the warning below.
  if (items.empty()) {
    if (round) return _round_column_form->validate();
    fault = column_form::column_segments_fault(stack_segments_json(_collect_stack_segments()));
  } else {
    for (const Json& item : items) {
      // The prefix is built from the mark of the item, so the message tells which column of the
      // sketch is meant.
      const std::string prefix =
          column_form::fault_prefix(value_text(item, round ? round_column_keys::mark.key : column_keys::mark.key));
      fault = round ? column_form::round_column_segments_fault(item[round_column_keys::segments.key], prefix)
                    : column_form::column_segments_fault(item[column_keys::segments.key], prefix);
      // The search stops at the first fault, so the user sees one warning at a time and not one
      // for each column.
      if (fault) break;
    }
  }
  if (!fault) return true;
  themed_warning(this, "Validasi Error", to_qstring(*fault));
  return false;
}

bool ColumnForm::on_add_clicked() {
  if (!validate()) return false;
  const bool round = _is_round_column_shape();
  // Everything the emissions carry is taken now: the window re-applies the form's draft
  // between them.
  const Json own = own_items_of_current_shape();
  // Without a sketch the form is a single column. It is sent once, and the committing flag stays
  // off because there is no sketch to commit.
  if (own.empty()) {
    emit item_added(get_data());
    return true;
  }
  const Json storage = round ? _round_column_sketch_storage_payload() : _column_sketch_storage_payload();
  // One payload, its own keys rewritten for each column: the shared sketch keys (the whole
  // sketch) are copied once, not once per column. Every column has the same own keys, so
  // the key order stays that of the first.
  Json item = Json::object();
  bool& committing = round ? _round_column_sketch_committing : _column_sketch_committing;
  // The receivers run during the emissions, and sync_with_project_items reads this flag when
  // called from there. It has to be set before the first item goes out and cleared after the last.
  committing = true;  // the project sync then knows the sketch was committed
  for (const Json& column : own) {
    // The same object is reused, and only the keys present in this column are overwritten. A key
    // that one column had and the next lacked would keep the earlier value, so the items must
    // agree in their keys.
    for (const auto& [key, value] : column.items()) item[key] = value;
    // The sizes are equal only on the first pass, before the shared keys are in. With 30 own keys,
    // say, and the seven sketch keys, the first pass finds 30 and 30 and copies; later ones find
    // 37 and 30 and skip the copy. This needs own and shared keys to have different names.
    if (item.size() == column.size()) {
      for (const auto& [key, value] : storage.items()) item[key] = value;
    }
    emit item_added(item);
  }
  committing = false;
  return true;
}

// ---- drafts --------------------------------------------------------------------------------------

Json ColumnForm::_round_draft() const {
  // The sketch keys are laid over the draft of the round form, so one flat object carries both.
  // _restore_round_draft reads both parts back out of it.
  Json draft = _round_column_form->export_draft_data();
  const Json storage = _round_column_sketch_storage_payload();
  for (const auto& [key, value] : storage.items()) draft[key] = value;
  return draft;
}

Json ColumnForm::export_draft_data() {
  // The data is taken once and kept apart from the draft. The nested rectangular copy is therefore
  // free of the shape and draft keys added below and does not contain itself.
  const Json rectangular = _get_rectangular_data();
  // The rectangular data also stands at the top level, so the draft can still be read as plain
  // column data by a reader that knows nothing of the nested parts.
  Json draft = rectangular;
  draft[draft_keys::column_shape] = _is_round_column_shape() ? "round" : "rectangular";
  draft[draft_keys::rectangular_draft] = rectangular;
  draft[draft_keys::round_draft] = _round_draft();
  return draft;
}

void ColumnForm::restore_draft_data(const Json& data) {
  if (!data.is_object()) return;
  // Any one of the three keys marks a draft with both shapes. A part that is missing or is no
  // object is restored as an empty object, so each side goes through its restore in any case.
  if (has_key(data, draft_keys::rectangular_draft) || has_key(data, draft_keys::round_draft) || has_key(data, draft_keys::column_shape)) {
    const Json* rectangular = find_key(data, draft_keys::rectangular_draft);
    const Json* round = find_key(data, draft_keys::round_draft);
    _restore_rectangular_draft(rectangular && rectangular->is_object() ? *rectangular : Json::object());
    _restore_round_draft(round && round->is_object() ? *round : Json::object());
    const std::string shape = value_text(data, draft_keys::column_shape);
    // The shape is set last, when both sides already hold their restored data. A draft without a
    // shape counts as rectangular.
    set_column_shape(to_qstring(shape.empty() ? std::string("rectangular") : shape));
    return;
  }
  // Plain data without those keys belongs to the rectangular side; the round side and the chosen
  // shape are left alone.
  _restore_rectangular_draft(data);
}

void ColumnForm::_restore_rectangular_draft(const Json& draft) {
  if (!draft.is_object()) return;
  const Json saved = column_form::state_from_saved_data(draft, Shape::rectangular);
  // A saved sketch is enough by itself: applying it fills the editor from the selected column, so
  // the flat fields of the draft are not read after it.
  if (column_form::has_saved_sketch(saved)) {
    apply_sketch_state(Shape::rectangular, saved);
    return;
  }
  BaseForm::restore_draft_data(draft);
  const Json segments = column_values::map_entries(find_key(draft, column_keys::segments.key));
  if (!segments.empty()) {
    // The guard keeps the row-by-row filling from being stored as edits. The earlier value is put
    // back, not false, because a caller may hold the guard already.
    const bool previous = _column_sync_guard;
    _column_sync_guard = true;
    _populate_stack_table(colStackTable, segments);
    if (colStackTable->rowCount() > 0) colStackTable->selectRow(0);
    _column_sync_guard = previous;
  }
  // The views are refreshed outside the block, so they also follow a draft that brought fields but
  // no segments.
  _refresh_stack_review_views();
  _update_column_sketch_summary();
}

void ColumnForm::_restore_round_draft(const Json& draft) {
  if (!draft.is_object()) return;
  const Json saved = column_form::state_from_saved_data(draft, Shape::round);
  // Unlike the rectangular side, this one does not stop after a sketch. The round form's own draft
  // is restored afterwards, over the fields that the sketch's column has just filled.
  if (column_form::has_saved_sketch(saved)) apply_sketch_state(Shape::round, saved);
  if (_round_column_form) _round_column_form->restore_draft_data(draft);
}

// ---- project sync --------------------------------------------------------------------------------

void ColumnForm::sync_with_project_items(const std::vector<engine::CalculationResult>& results) {
  // The stored columns are renewed for both shapes before anything is applied, because the steps
  // below refresh the pending markers as they go.
  _stored_columns = column_form::stored_columns(results, Shape::rectangular);
  _stored_round_columns = column_form::stored_columns(results, Shape::round);
  // The candidates point into the results and do not copy their data, so they are valid only
  // during this call.
  std::vector<column_form::SyncCandidate> rectangular;
  std::vector<column_form::SyncCandidate> round;
  for (const engine::CalculationResult& result : results) {
    // The key is compared in lower case and without outer blanks, so RoundColumn with a trailing
    // space still counts as round. Results of other elements are skipped.
    const std::string key = ascii_lower(trim(result.element_key));
    const bool is_round = key == "roundcolumn";
    if (key != "column" && !is_round) continue;
    const Json* sketch_columns = find_key(
        result.source_data, is_round ? round_column_keys::sketch_columns.key : column_keys::sketch_columns.key);
    // A result qualifies only with at least one object among its sketch columns. An empty array,
    // or one with nothing but nulls, has no sketch to restore.
    if (!sketch_columns || !sketch_columns->is_array() ||
        std::none_of(sketch_columns->begin(), sketch_columns->end(), [](const Json& row) { return row.is_object(); })) {
      continue;
    }
    (is_round ? round : rectangular).push_back({result.source_item_id.value_or(0), &result.source_data});
  }

  // Each side has its state, flag and candidates in one row, so that both shapes run through the
  // same rules. The project flag is held by pointer because the loop writes it; the committing
  // flag is only read.
  const struct {
    Shape shape;
    std::vector<column_form::SyncCandidate>* candidates;
    bool* from_project;
    bool committing;
  } sides[] = {{Shape::rectangular, &rectangular, &_column_sketch_from_project, _column_sketch_committing},
               {Shape::round, &round, &_round_column_sketch_from_project, _round_column_sketch_committing}};
  for (const auto& side : sides) {
    const bool saved = column_form::has_saved_sketch(state(side.shape));
    if (side.candidates->empty()) {
      // Only a sketch that came from stored items, or was committed, goes with them; the
      // user's own uncommitted work stays.
      if (saved && *side.from_project) reset_sketch(side.shape);
      continue;
    }
    // Once committed, the sketch is tied to the stored items, although the user drew it here. If
    // those items are removed later, the branch above resets it.
    if (side.committing) *side.from_project = true;
    // A sketch already in the form is never replaced by one from the items, even if they differ.
    // Restoring is for an empty side, as after opening a project.
    if (saved) continue;
    // The candidate list is not empty here, which the dereference of newest below relies on.
    const std::optional<column_form::SyncCandidate> newest = column_form::newest_sketch_item(*side.candidates);
    const Json restored = column_form::state_from_saved_data(*newest->payload, side.shape);
    if (column_form::entries(restored).empty()) continue;
    // Applying does not touch the project flag, so it is set right after. Had this gone through
    // the slot for the dialog's signal, the flag would have been cleared instead.
    apply_sketch_state(side.shape, restored);
    *side.from_project = true;
    emit sketch_export_state_changed();
  }
  _refresh_pending_markers();
}

// ---- sketch PDF ----------------------------------------------------------------------------------

bool ColumnForm::supports_sketch_pdf_export() {
  const Json& sketch = state(current_shape());
  const Json* summary = find_key(sketch, gk::summary.key);
  const Json* count = summary ? find_key(*summary, column_sketch::column_summary_keys::column_count.key) : nullptr;
  // A column count in the summary decides when there is one, so a count of 0 refuses the export
  // without a look at the list. The list is consulted only when the count is missing or null.
  if (count && !count->is_null()) return _safe_float(*count) > 0;
  return !column_form::entries(sketch).empty();
}

namespace {

std::string family_of(const Json& row, bool round) {
  // Columns of one family share a base mark. An entry without one is grouped by its own mark, and
  // with neither the result is empty, which the callers skip.
  std::string base = trim(value_text(row, round ? round_column_keys::base_mark.key : column_keys::base_mark.key));
  if (base.empty()) base = trim(value_text(row, round ? round_column_keys::mark.key : column_keys::mark.key));
  return base;
}

std::string first_base_mark(const Json& sketch, bool round) {
  const Json list = column_form::entries(sketch);
  return list.empty()
             ? std::string()
             : trim(value_text(list[0], round ? round_column_keys::base_mark.key : column_keys::base_mark.key));
}

}  // namespace

QString _column_stack_preview_text_for_pdf(const Json& entry, bool round) {
  // The segments are looked up under the plain name first and under the round payload's key
  // second, so one function can read both kinds of entry.
  Json segments = column_values::map_entries(find_key(entry, "segments"));
  if (segments.empty()) segments = column_values::map_entries(find_key(entry, round_column_keys::segments.key));
  if (segments.empty()) return "-";
  QStringList lines;
  // At most four segments are listed, to keep the note short. A stack of six gives four lines and
  // a fifth saying that 2 more follow.
  for (std::size_t i = 0; i < segments.size() && i < 4; ++i) {
    const Json& segment = segments[i];
    auto level = [&](std::string_view key) {
      const QString text = to_qstring(value_text(segment, key)).trimmed();
      return text.isEmpty() ? QString("-") : text;
    };
    const QString size = round ? "D" + _mm_text_from_m(segment.value(stack_keys::diameter, Json(0.0)))
                               : _mm_text_from_m(segment.value(stack_keys::width, Json(0.0))) + "x" +
                                     _mm_text_from_m(segment.value(stack_keys::depth, Json(0.0)));
    // A line reads like GF-LT1 | 400x400 | 8D16. The first arg call fills the three texts in one
    // pass, and the next two fill the bar count and diameter.
    lines << QString("%1-%2 | %3 | %4D%5")
                 .arg(level(stack_keys::from_level), level(stack_keys::to_level), size)
                 .arg(_safe_int_value(segment.value(stack_keys::main_bar, Json(0))))
                 .arg(_safe_int_value(segment.value(stack_keys::main_dia, Json(0))));
  }
  if (segments.size() > 4) lines << QString("... (+%1 segmen)").arg(segments.size() - 4);
  return lines.join("\n");
}

std::vector<std::pair<QString, QString>> ColumnForm::_column_sketch_info_rows() const {
  const bool round = _is_round_column_shape();
  const Json& sketch = round ? _round_column_sketch_payload : _column_sketch_payload;
  const Json list = column_form::entries(sketch);
  // The map sorts its keys, so the order in which the families first appear is kept apart. The
  // notes then follow the sketch and not the alphabet.
  std::vector<std::string> order;
  std::map<std::string, std::vector<Json>> groups;
  for (const Json& entry : list) {
    const std::string base = family_of(entry, round);
    if (base.empty()) continue;
    if (!groups.count(base)) order.push_back(base);
    groups[base].push_back(entry);
  }
  const engine::Calculator calculator;
  std::map<std::string, std::vector<engine::CalculationResult>> results;
  // No limit is given here, since the notes need a result for each column. The items are grouped
  // by the same rule as the entries, which lets results and entries meet again under one key.
  const Json items = round ? _build_round_column_items_from_sketch() : _build_column_items_from_sketch();
  for (const Json& item : items) {
    const std::string base = family_of(item, round);
    if (base.empty()) continue;
    results[base].push_back(round ? calculator.calculate_round_column(item) : calculator.calculate_column(item));
  }
  DrawingNoteRows rows;
  for (const std::string& base : order) {
    // A name enters the order list together with its first entry, so the group has a front
    // element. Size, floor, grade and stack of the whole family are read from that one entry.
    const Json& first = groups[base].front();
    const QString size = round ? "D" + _mm_text_from_m(first.value(stack_keys::diameter, Json(0.0)))
                               : _mm_text_from_m(first.value(stack_keys::width, Json(0.0))) + "x" +
                                     _mm_text_from_m(first.value(stack_keys::depth, Json(0.0)));
    // The pieces are the columns placed in the sketch for this family; their quantity fields are
    // not counted in.
    const QString count = QString("%1 pcs").arg(groups[base].size());
    const QString floor =
        to_qstring(trim(value_text(first, round ? round_column_keys::floor.key : column_keys::floor.key)));
    QString grade =
        to_qstring(trim(value_text(first, round ? round_column_keys::concrete.key : column_keys::concrete.key)));
    if (grade.isEmpty()) grade = "-";
    const QString embed = _mm_text_from_m(
        first.value(round ? round_column_keys::embed_depth.key : column_keys::embed_depth.key, Json(0.0)));
    const DrawingNoteRows details = {{"Floor", floor.isEmpty() ? QString("-") : floor},
                                     {"Mutu / Tanam", grade + " | " + embed + " mm"},
                                     {"Stack", _column_stack_preview_text_for_pdf(first, round)}};
    const DrawingNoteRows block =
        compose_structure_drawing_note_rows(to_qstring(base), size, count, results[base], details);
    rows.insert(rows.end(), block.begin(), block.end());
  }
  return rows;
}

std::optional<QString> ColumnForm::export_sketch_pdf(QWidget* parent) {
  // An empty return stands for both nothing to export and a cancelled file prompt. Only the first
  // of them shows a message.
  if (!supports_sketch_pdf_export()) {
    themed_information(parent ? parent : this, "Export Sketch PDF", "Belum ada gambar sketch kolom yang bisa diexport.");
    return std::nullopt;
  }
  const bool round = _is_round_column_shape();
  const QString fallback = round ? "RoundColumn" : "Column";
  QString mark = to_qstring(first_base_mark(state(current_shape()), round));
  // The mark offered for the file name falls back to a fixed word when the first column has no
  // base mark.
  if (mark.isEmpty()) mark = fallback;
  const std::optional<QString> path = prompt_structure_sketch_pdf_path(parent ? parent : this, mark, fallback);
  if (!path) return std::nullopt;
  return export_sketch_pdf_to_path(*path);
}

QString ColumnForm::export_sketch_pdf_to_path(const QString& path) {
  const bool round = _is_round_column_shape();
  // The dialog is built for its drawing and never run. It takes the same request as for editing,
  // so the PDF shows the sketch as the form holds it now.
  std::unique_ptr<QDialog> dialog(round ? _create_round_column_sketch_dialog(this) : _create_column_sketch_dialog(this));
  // Callers with a path in hand expect a file, so a missing dialog is raised as an error here,
  // whereas opening the editor just returns.
  if (!dialog) throw OperationError("Sketch kolom tidak dapat dibuka untuk export.");
  const Json& sketch = state(current_shape());
  QString mark = to_qstring(first_base_mark(sketch, round));
  // The mark for the title is looked for in the first column, then in the sketch's summary, and
  // ends at a fixed word, so the title always names something.
  if (mark.isEmpty()) {
    const Json* summary = find_key(sketch, gk::summary.key);
    mark = summary ? to_qstring(trim(value_text(*summary, "mark"))) : QString();
  }
  if (mark.isEmpty()) mark = round ? "RoundColumn" : "Column";
  const QString title = (round ? "Sketch Round Column | " : "Sketch Column | ") + mark;
  return export_structure_sketch_pdf_from_dialog(dialog.get(), path, title, _column_sketch_info_rows());
}

}  // namespace kalvoro::ui
