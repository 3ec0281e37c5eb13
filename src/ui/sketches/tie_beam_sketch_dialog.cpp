/*
 * Turns the masonry sketch dialog into a tie beam workspace, where spans are drawn on the
 * inherited canvas and each beam mark has its own record of floor, grid, concrete, size, quantity
 * and bar details. The fields show the current mark's record; a change of mark stores them under
 * the old mark before the new one's record is loaded. Saving builds one payload from spans, fields
 * and records, emits it, commits through the launcher and then lists the mark as committed. The
 * constructor prepares the data, and initialise() has to follow to build the fields; until it sets
 * _layer_ready, _refresh_view() passes straight to the base class.
 */
#include "ui/sketches/tie_beam_sketch_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/architecture/masonry_sketch_state.h"
#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/geometry/beam_sketch_keys.h"
#include "core/geometry/segment_chain.h"
#include "core/geometry/segment_rows.h"
#include "core/geometry/sketch_rows.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/sketches/masonry_sketch_canvas.h"
#include "ui/sketches/sketch_launcher.h"
#include "ui/sketches/sketch_widget_style.h"

namespace kalvoro::ui {
namespace {

namespace segment = kalvoro::geometry::segment;
namespace bs = kalvoro::beam_sketch;
namespace sk = kalvoro::geometry::rows::segment_keys;
namespace rows = kalvoro::geometry::rows;
namespace header_keys = bs::beam_header_keys;
namespace payload_keys = bs::beam_payload_keys;
namespace summary_keys = bs::beam_summary_keys;

// The base dialog speaks of walls, so the beam height travels as wall height and the beam width as
// wall thickness. That is why _mark_context() later reads the beam's size from
// _default_wall_height_m and _wall_thickness_m.
MasonrySketchOptions base_options(const TieBeamSketchOptions& options) {
  MasonrySketchOptions base;
  base.segments = options.segments;
  base.main_columns = options.main_columns;
  base.selected_segment_index = options.selected_segment_index;
  base.main_column_defaults = options.main_column_defaults;
  base.default_wall_height_m = architecture::sketch_default_wall_height_m(options.default_beam_height_m);
  base.wall_thickness_m = architecture::sketch_wall_thickness_m(options.beam_width_m);
  base.segment_prefix = "TB";
  base.mark = to_utf8(options.beam_mark);
  base.floor = to_utf8(options.beam_floor);
  base.parent = options.parent;
  base.launcher = options.launcher;
  return base;
}

// Rounds before the cast, because a cast alone would lose a whole millimetre on a product that
// lands just below a whole number.
long long mm_of(double value_m) { return static_cast<long long>(round_half_even(value_m * 1000.0, 0)); }

namespace tie_bars = bs::tie_bar_keys;
// The bars shown in number boxes (counts and spacings) and in diameter combos.
constexpr const KeyDescriptor* kCountKeys[] = {&tie_bars::support_top_bar,       &tie_bars::support_bot_bar,
                                               &tie_bars::support_stirrup_space, &tie_bars::mid_top_bar,
                                               &tie_bars::mid_bot_bar,           &tie_bars::mid_stirrup_space};
constexpr const KeyDescriptor* kDiaKeys[] = {&tie_bars::support_top_dia,     &tie_bars::support_bot_dia,
                                             &tie_bars::support_stirrup_dia, &tie_bars::mid_top_dia,
                                             &tie_bars::mid_bot_dia,         &tie_bars::mid_stirrup_dia};

}  // namespace

// Reads through members(), so the order of the array is laid down in one place.
std::array<long long, 12> BarZoneArguments::values() const {
  std::array<long long, 12> out{};
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = this->*members()[i];
  return out;
}

// The order is a contract: from_defaults() pairs it by index with the tie_bars array of the
// defaults, and take_given() with bs::tie_bar_zone_keys(). In each zone the stirrup diameter comes
// before the stirrup spacing, so index 4 is support_stirrup_dia and index 5 support_stirrup_space.
// Moving an entry here alone would put values under the wrong bar.
const std::array<long long BarZoneArguments::*, 12>& BarZoneArguments::members() {
  using B = BarZoneArguments;
  static constexpr std::array<long long B::*, 12> order{
      &B::support_top_bar, &B::support_top_dia,   &B::support_bot_bar,     &B::support_bot_dia,
      &B::support_stirrup_dia, &B::support_stirrup_space, &B::mid_top_bar, &B::mid_top_dia,
      &B::mid_bot_bar,     &B::mid_bot_dia,       &B::mid_stirrup_dia,     &B::mid_stirrup_space};
  return order;
}

bs::TieDetailDefaults TieDetailArguments::mark_defaults() const {
  return {tie_b0_thick_m, to_utf8(tie_form_type), to_utf8(tie_b0_type), tie_bars.values()};
}

Json TieDetailArguments::to_json() const { return mark_defaults().to_json(); }

// The reverse of mark_defaults(): text goes back to QString and the bars are placed by index
// through members().
TieDetailArguments TieDetailArguments::from_defaults(const bs::TieDetailDefaults& defaults) {
  TieDetailArguments out;
  out.tie_b0_thick_m = defaults.tie_b0_thick_m;
  out.tie_form_type = QString::fromStdString(defaults.tie_form_type);
  out.tie_b0_type = QString::fromStdString(defaults.tie_b0_type);
  for (std::size_t i = 0; i < defaults.tie_bars.size(); ++i) {
    out.tie_bars.*BarZoneArguments::members()[i] = defaults.tie_bars[i];
  }
  return out;
}

// Lays a record over the present values: what the record does not give stays as it was, so the
// result depends on what was held before.
void TieDetailArguments::take_given(const Json& record) {
  const auto number = [&record](std::string_view key) -> const Json* {
    const Json& value = segment::_row_value(record, key);
    // Zero counts as not given. A record with a bar count of 0 therefore leaves the earlier count
    // in place here.
    return value.is_number() && value != 0 ? &value : nullptr;
  };
  const auto text = [&record](std::string_view key) -> std::optional<QString> {
    const Json& value = segment::_row_value(record, key);
    // Text of another type or of zero length is likewise treated as not given.
    if (!value.is_string() || value.get<std::string>().empty()) return std::nullopt;
    return QString::fromStdString(value.get<std::string>());
  };
  if (const Json* value = number(header_keys::tie_b0_thick_m.key)) tie_b0_thick_m = value->get<double>();
  if (const auto value = text(header_keys::tie_form_type.key)) tie_form_type = *value;
  if (const auto value = text(header_keys::tie_b0_type.key)) tie_b0_type = *value;
  // The mark rules give the bars as whole numbers: nothing is cut here.
  const std::vector<std::string>& keys = bs::tie_bar_zone_keys();
  // Key i belongs to member i, and members() has twelve entries, so the key list must not be
  // longer than that.
  for (size_t i = 0; i < keys.size(); ++i)
    if (const Json* value = number(keys[i])) tie_bars.*BarZoneArguments::members()[i] = value->get<long long>();
}

const QStringList& LegacyTieBeamSketchDialog::concrete_options() {
  static const QStringList grades{"K175", "K200", "K225", "K250", "K275", "K300", "K325",
                                  "K350", "K375", "K400", "K425", "K475", "K500"};
  return grades;
}

LegacyTieBeamSketchDialog::LegacyTieBeamSketchDialog(const TieBeamSketchOptions& options)
    : MasonrySketchDialog(base_options(options)) {
  _beam_mark = _trimmed_text_arg(options.beam_mark, "TB");
  _beam_floor = options.beam_floor.trimmed();
  _beam_grid = options.beam_grid.trimmed();
  _beam_concrete = _trimmed_text_arg(options.beam_concrete, "K250");
  // A quantity of zero or less becomes 1.
  _beam_qty = std::max(1LL, options.beam_qty);
  // Marks are stored trimmed and blank ones skipped, since _has_uncommitted_segments_for_mark()
  // looks them up by trimmed text.
  for (const QString& mark : options.committed_marks)
    if (const QString text = mark.trimmed(); !text.isEmpty()) _committed_marks.insert(text);
  // Has to be set before _mark_context() is called below, because the context copies these
  // defaults.
  _detail_defaults = TieDetailArguments::from_defaults(bs::_normalize_tie_detail_defaults(options.detail.to_json()));
  // 0.1 m is the 100 mm at which the width and height boxes begin, so a width of 0.05 m opens as
  // 100 mm.
  _initial_width_m = std::max(0.1, options.beam_width_m);
  _initial_height_m = std::max(0.1, options.default_beam_height_m);
  // Records come in before any width or height is set up: those without take 0.25 m and 0.4 m.
  bs::MarkPropsContext context = _mark_context();
  context.width_m = 0.25;
  context.height_m = 0.4;
  // A map that is not an object is ignored. Keys are trimmed, so "TB-1" and " TB-1" share one
  // record and the one read later wins.
  if (options.mark_props_map.is_object())
    for (auto it = options.mark_props_map.begin(); it != options.mark_props_map.end(); ++it)
      if (const QString mark = QString::fromStdString(it.key()).trimmed(); !mark.isEmpty())
        _mark_props_map[mark] = bs::_normalize_mark_props(it.value(), context);
  _main_columns = Json::array();
}

LegacyTieBeamSketchDialog::~LegacyTieBeamSketchDialog() = default;

void LegacyTieBeamSketchDialog::initialise() {
  // The base builds first: the canvas, the length box and the groups used below are its widgets.
  MasonrySketchDialog::initialise();
  setWindowTitle("Tie Beam Sketch Workspace");
  segment_length->setRange(100, 999000);
  segment_length->setDecimals(0);
  segment_length->setSingleStep(100);
  segment_length->setSuffix(" mm");
  if (segment_length->value() < 100) segment_length->setValue(1000);
  canvas->_segment_prefix = "TB";
  canvas->_empty_hint_text = "Tambah TB pertama.";
  canvas->_segment_label_resolver = [this](int index, const Json& row) {
    // The canvas asks once per span and paint: the refresh's codes, else one count.
    if (index >= 0 && index < static_cast<int>(_refresh_codes.size())) return _refresh_codes[static_cast<size_t>(index)];
    return _segment_code(index, row);
  };
  segment_group->setTitle("Segmen TB");
  add_segment_btn->setText("Tambah TB");
  remove_segment_btn->setText("Hapus TB");
  // Openings, practical members, wall types, plaster and finishes are the masonry wall's;
  // supports come from the joints of the spans, so the main-column commands go too.
  for (QWidget* widget : {static_cast<QWidget*>(opening_group), static_cast<QWidget*>(kp_group),
                          static_cast<QWidget*>(bp_group), static_cast<QWidget*>(segment_height),
                          static_cast<QWidget*>(segment_height_label), static_cast<QWidget*>(k_group),
                          static_cast<QWidget*>(add_opening_btn), static_cast<QWidget*>(add_kp_btn),
                          static_cast<QWidget*>(add_bp_btn), static_cast<QWidget*>(add_k_btn),
                          static_cast<QWidget*>(arc_btn), static_cast<QWidget*>(fillet_btn),
                          static_cast<QWidget*>(specification_group), static_cast<QWidget*>(plaster_toolbar_btn),
                          static_cast<QWidget*>(finish_toolbar_btn)})
    if (widget) widget->hide();
  // Hides the whole parent of the base's mark box, so whatever sits beside the box goes with it.
  // The mark is entered in tie_mark_input instead.
  if (mark_edit && mark_edit->parentWidget()) mark_edit->parentWidget()->hide();
  bottom_strip->hide();
  // From this call on _beam_mark_text() reads the new mark box and no longer _beam_mark.
  _create_tie_fields();
  _build_detail_groups();
  _rebuild_segment_group_layout();
  _rebuild_k_group_layout();
  _main_columns = Json::array();
  _move_detail_groups_to_bottom();
  _remove_bottom_info_labels();
  _move_action_buttons_to_top_bar();
  _compact_field_heights();
  // Switches _refresh_view() from the base version to the one of this class. It is set after the
  // fields and detail groups have been built and arranged.
  _layer_ready = true;
  _ensure_segment_marks();
  // Loads the opening mark's record into the fields and stores it back, so the refresh that
  // follows already works with its values.
  _initialize_mark_props_state();
  _refresh_view();
}

void LegacyTieBeamSketchDialog::_create_tie_fields() {
  tie_group = new QGroupBox("Data Tie Beam");
  auto* grid = new QGridLayout(tie_group);
  grid->setContentsMargins(8, 14, 8, 8);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(6);
  tie_mark_input = new QLineEdit(_beam_mark);
  tie_mark_input->setPlaceholderText("TB-01");
  tie_floor_input = new QLineEdit(_beam_floor);
  tie_floor_input->setPlaceholderText("Lantai 1");
  tie_grid_input = new QLineEdit(_beam_grid);
  tie_grid_input->setPlaceholderText("A/1-4");
  for (QLineEdit* edit : {tie_mark_input, tie_floor_input, tie_grid_input}) _configure_line_box(edit, 110);
  tie_concrete_input = new QComboBox;
  for (const QString& grade : concrete_options()) tie_concrete_input->addItem(grade, grade);
  _configure_combo_box(tie_concrete_input, 110);
  // A stored grade the list lacks stays as an extra entry, so a K450 tie beam comes back K450.
  _select_or_keep(tie_concrete_input, _beam_concrete);
  // The quantity has no visible box, but its value still goes into the mark's record through
  // _collect_mark_props_from_widgets().
  tie_qty_input = new QSpinBox;
  tie_qty_input->setRange(1, 9999);
  // The cap is applied while the number is still a long long, so a huge quantity becomes 9999 and
  // is not mangled by the cast to int.
  tie_qty_input->setValue(static_cast<int>(std::min(9999LL, _beam_qty)));
  tie_qty_input->hide();
  // Takes metres and shows millimetres: 0.25 becomes 250 mm. The range is set before the value
  // because a new box ends at about 100 and would cut the 250; a width of 2.5 m is held to the
  // limit of 2000 mm.
  auto mm_box = [](double minimum, double maximum, double value_m) {
    auto* box = new QDoubleSpinBox;
    box->setDecimals(0);
    box->setSingleStep(10);
    box->setSuffix(" mm");
    box->setRange(minimum, maximum);
    box->setValue(1000.0 * std::max(0.1, value_m));
    _configure_number_box(box, 110);
    return box;
  };
  tie_width_input = mm_box(100, 2000, _initial_width_m);
  tie_height_input = mm_box(100, 3000, _initial_height_m);
  const std::pair<QString, QWidget*> rows[] = {{"Mark:", tie_mark_input},     {"Floor:", tie_floor_input},
                                               {"Grid:", tie_grid_input},     {"Mutu:", tie_concrete_input},
                                               {"Lebar B:", tie_width_input}, {"Tinggi H:", tie_height_input}};
  int row = 0;
  for (const auto& [caption, field] : rows) {
    grid->addWidget(_field_label(caption), row, 0);
    // The row number advances here, after the caption has been placed, so both share one row.
    grid->addWidget(field, row++, 1);
  }
  // Placed in the grid although hidden, which gives the box the group as its parent and owner.
  grid->addWidget(tie_qty_input, row, 1);
  if (auto* layout = qobject_cast<QVBoxLayout*>(right_panel->widget()->layout())) layout->insertWidget(0, tie_group);
  // editingFinished waits for the complete entry. Reacting to each keystroke would make "TB-12"
  // pass through "TB-1" and store a record for that mark too. The connections come after the
  // starting values are set, so those do not call the handlers.
  connect(tie_mark_input, &QLineEdit::editingFinished, this, [this] { _handle_mark_changed(); });
  connect(tie_height_input, &QDoubleSpinBox::valueChanged, this, [this](double value) { _handle_height_changed(value); });
  connect(tie_width_input, &QDoubleSpinBox::valueChanged, this, [this](double value) { _handle_width_changed(value); });
}

// The labels are hidden and flattened but not deleted, because _refresh_view() goes on writing
// their text.
void LegacyTieBeamSketchDialog::_remove_bottom_info_labels() {
  for (QLabel* label : {selection_label, start_node_label, summary_label}) {
    if (!label) continue;
    label->hide();
    label->setFixedHeight(0);
  }
}

// ---- marks and records --------------------------------------------------------------------

bs::MarkPropsContext LegacyTieBeamSketchDialog::_mark_context() const {
  // The context carries the values that stand in where a record has none of its own. It is built
  // afresh on each call, so it follows the mark applied last and the present width and height.
  bs::MarkPropsContext context;
  context.floor = _beam_floor.toStdString();
  context.grid = _beam_grid.toStdString();
  context.concrete = _beam_concrete.toStdString();
  context.width_m = _wall_thickness_m;
  context.height_m = _default_wall_height_m;
  context.qty = _beam_qty;
  context.detail_defaults = _detail_defaults.mark_defaults();
  return context;
}

// Reads the box once it exists and the member before that. Blank text becomes "TB", so the result
// is never empty. While a mark is being changed, the box is already ahead of _beam_mark.
QString LegacyTieBeamSketchDialog::_beam_mark_text() const {
  const QString text = tie_mark_input ? tie_mark_input->text().trimmed() : _beam_mark.trimmed();
  return text.isEmpty() ? QStringLiteral("TB") : text;
}

Json LegacyTieBeamSketchDialog::_normalize_mark_props(const Json& record) const {
  return bs::_normalize_mark_props(record, _mark_context());
}

Json LegacyTieBeamSketchDialog::_collect_mark_props_from_widgets() const {
  // A detail the workspace shows no field for keeps the current mark's own stored value, so
  // a count of 0 the mark carries is not replaced by the fallback of other marks. The current
  // mark, not the box: while a mark is being left the box already names the next one.
  const QString current = _beam_mark.trimmed().isEmpty() ? _beam_mark_text() : _beam_mark.trimmed();
  const auto stored = _mark_props_map.find(current);
  const Json defaults = _detail_defaults.to_json();
  // The mark's own stored value comes first, the shared default second. Values are tested for
  // presence and not for zero, which is how a stored 0 survives.
  auto fallback = [&](std::string_view key) -> Json {
    if (stored != _mark_props_map.end() && stored->second.contains(key)) return stored->second[key];
    // The defaults are constant, so a missing key is not created here: to_json() has to supply
    // each key asked for.
    return defaults[key];
  };
  Json record = Json::object();
  record[header_keys::beam_floor.key] =
      (tie_floor_input ? tie_floor_input->text().trimmed() : _beam_floor).toStdString();
  record[header_keys::beam_grid.key] = (tie_grid_input ? tie_grid_input->text().trimmed() : _beam_grid).toStdString();
  // The grade is read from the entry's data, not its caption; an entry without data gives K250.
  const QString grade = tie_concrete_input ? tie_concrete_input->currentData().toString() : _beam_concrete;
  record[header_keys::beam_concrete.key] = (grade.isEmpty() ? QStringLiteral("K250") : grade).toStdString();
  // The boxes hold millimetres and the record metres, so 300 is stored as 0.3.
  record[header_keys::beam_width_m.key] = tie_width_input ? tie_width_input->value() / 1000.0 : _wall_thickness_m;
  record[header_keys::beam_height_m.key] =
      tie_height_input ? tie_height_input->value() / 1000.0 : _default_wall_height_m;
  record[header_keys::beam_qty.key] = tie_qty_input ? static_cast<long long>(tie_qty_input->value()) : _beam_qty;
  record[header_keys::tie_b0_thick_m.key] =
      tie_b0_thick_input ? Json(tie_b0_thick_input->value() / 1000.0) : fallback(header_keys::tie_b0_thick_m.key);
  record[header_keys::tie_form_type.key] = tie_form_type_input
                                               ? Json(tie_form_type_input->currentData().toString().toStdString())
                                               : fallback(header_keys::tie_form_type.key);
  record[header_keys::tie_b0_type.key] = tie_b0_type_input
                                             ? Json(tie_b0_type_input->currentData().toString().toStdString())
                                             : fallback(header_keys::tie_b0_type.key);
  // A count box that has not been built, or is null, hands over to the fallback, so the record
  // still gets a value under each of these keys.
  for (const KeyDescriptor* bar : kCountKeys) {
    const std::string key(bar->key);
    const auto found = tie_count_inputs.find(key);
    record[key] = found != tie_count_inputs.end() && found->second ? Json(found->second->value()) : fallback(key);
  }
  for (const KeyDescriptor* bar : kDiaKeys) {
    const std::string key(bar->key);
    const auto found = tie_dia_inputs.find(key);
    record[key] =
        found != tie_dia_inputs.end() && found->second ? Json(found->second->currentData().toInt()) : fallback(key);
  }
  // Normalised here, so records kept in the map and records placed in a payload have the same
  // form.
  return _normalize_mark_props(record);
}

// Replaces whatever the map held for the mark with the present field values. A blank mark stands
// for the one named in the box.
Json LegacyTieBeamSketchDialog::_remember_current_mark_props(const QString& mark) {
  const QString key = mark.trimmed().isEmpty() ? _beam_mark_text() : mark.trimmed();
  Json props = _collect_mark_props_from_widgets();
  _mark_props_map[key] = props;
  return props;
}

void LegacyTieBeamSketchDialog::_apply_mark_props_to_widgets(const Json& given) {
  // Normalised first because the reads below take each key and its type for granted.
  const Json props = _normalize_mark_props(given);
  // A value the combo does not offer leaves its selection as it was, unlike _select_or_keep, which
  // is used for the concrete grade.
  auto select_value = [](QComboBox* combo, const QVariant& value) {
    if (!combo) return;
    if (const int index = combo->findData(value); index >= 0) combo->setCurrentIndex(index);
  };
  {
    // Without the blockers, setting the width would call _handle_width_changed() while other
    // fields still show the previous mark. They are released together at the end of the block,
    // also when a read throws.
    std::vector<std::unique_ptr<QSignalBlocker>> blockers;
    for (QObject* field : std::initializer_list<QObject*>{tie_floor_input, tie_grid_input, tie_concrete_input,
                                                          tie_width_input, tie_height_input, tie_qty_input,
                                                          tie_b0_thick_input, tie_form_type_input, tie_b0_type_input})
      if (field) blockers.push_back(std::make_unique<QSignalBlocker>(field));
    for (auto& [key, box] : tie_count_inputs)
      if (box) blockers.push_back(std::make_unique<QSignalBlocker>(box));
    for (auto& [key, combo] : tie_dia_inputs)
      if (combo) blockers.push_back(std::make_unique<QSignalBlocker>(combo));

    if (tie_floor_input)
      tie_floor_input->setText(QString::fromStdString(props[header_keys::beam_floor.key].get<std::string>()));
    if (tie_grid_input)
      tie_grid_input->setText(QString::fromStdString(props[header_keys::beam_grid.key].get<std::string>()));
    // A stored grade the list lacks stays as an extra entry: a mark entered as K450 comes back K450.
    _select_or_keep(tie_concrete_input,
                    QString::fromStdString(props[header_keys::beam_concrete.key].get<std::string>()));
    if (tie_width_input) tie_width_input->setValue(props[header_keys::beam_width_m.key].get<double>() * 1000.0);
    if (tie_height_input) tie_height_input->setValue(props[header_keys::beam_height_m.key].get<double>() * 1000.0);
    if (tie_b0_thick_input) tie_b0_thick_input->setValue(props[header_keys::tie_b0_thick_m.key].get<double>() * 1000.0);
    if (tie_qty_input)
      tie_qty_input->setValue(static_cast<int>(std::max(1LL, props[header_keys::beam_qty.key].get<long long>())));
    select_value(tie_form_type_input, QString::fromStdString(props[header_keys::tie_form_type.key].get<std::string>()));
    select_value(tie_b0_type_input, QString::fromStdString(props[header_keys::tie_b0_type.key].get<std::string>()));
    for (auto& [key, box] : tie_count_inputs)
      if (box) box->setValue(static_cast<int>(props[key].get<long long>()));
    for (auto& [key, combo] : tie_dia_inputs) select_value(combo, static_cast<int>(props[key].get<long long>()));
  }
  // These members feed _mark_context(), so they have to follow the fields. Records normalised
  // later without a floor, grid or grade are completed from the mark applied last.
  _beam_floor = QString::fromStdString(props[header_keys::beam_floor.key].get<std::string>());
  _beam_grid = QString::fromStdString(props[header_keys::beam_grid.key].get<std::string>());
  _beam_concrete = QString::fromStdString(props[header_keys::beam_concrete.key].get<std::string>());
  if (_beam_concrete.isEmpty()) _beam_concrete = "K250";
  _beam_qty = std::max(1LL, props[header_keys::beam_qty.key].get<long long>());
  // The last applied mark's values become the fallbacks of marks without their own.
  _detail_defaults.take_given(props);
}

// A stored record for the opening mark wins over the values given in the options. The fields are
// then stored either way, so the opening mark has a record from the start.
void LegacyTieBeamSketchDialog::_initialize_mark_props_state() {
  const auto found = _mark_props_map.find(_beam_mark_text());
  if (found != _mark_props_map.end() && !found->second.empty()) _apply_mark_props_to_widgets(found->second);
  _remember_current_mark_props();
}

QString LegacyTieBeamSketchDialog::_segment_mark_text(const Json& row) const {
  return QString::fromStdString(bs::_segment_mark_text(row, _beam_mark_text().toStdString()));
}

QString LegacyTieBeamSketchDialog::_segment_code(int index) const { return _segment_code(index, Json()); }

QString LegacyTieBeamSketchDialog::_segment_code(int index, const Json& row) const {
  return QString::fromStdString(bs::_segment_code(_segments, index, _beam_mark_text().toStdString(), row));
}

void LegacyTieBeamSketchDialog::_ensure_segment_marks() {
  if (bs::_ensure_segment_marks(_segments, _beam_mark_text().toStdString()))
    _segments = _normalize_beam_segments(_segments);
}

// A mark that has been committed gives false whatever spans it has now, including spans added
// since. A blank mark gives false too.
bool LegacyTieBeamSketchDialog::_has_uncommitted_segments_for_mark(const QString& mark) const {
  const QString key = mark.trimmed();
  if (key.isEmpty() || _committed_marks.count(key)) return false;
  return !_segment_indexes_for_mark(key).empty();
}

std::vector<int> LegacyTieBeamSketchDialog::_segment_indexes_for_mark(const QString& mark) const {
  return bs::_segment_indexes_for_mark(_segments, mark.toStdString(), _beam_mark_text().toStdString());
}

Json LegacyTieBeamSketchDialog::_normalize_beam_segments(const Json& rows) const {
  return segment::_normalize_segments(rows, _default_wall_height_m);
}

// Keeps the member and the box in step; with signals blocked, a change made by code does not reach
// the box's listeners.
void LegacyTieBeamSketchDialog::_set_current_mark(const QString& mark) {
  _beam_mark = mark;
  if (tie_mark_input) {
    const QSignalBlocker blocker(tie_mark_input);
    tie_mark_input->setText(mark);
  }
}

void LegacyTieBeamSketchDialog::_handle_mark_changed() {
  const QString next = _beam_mark_text();
  // editingFinished can fire twice, on Enter and again when the box loses focus. The second time
  // the mark is already current and nothing happens.
  if (next == _beam_mark) return;
  // The fields still show the mark being left: keep them under it before switching.
  _remember_current_mark_props(_beam_mark);
  _set_current_mark(next);
  // Going from TB-01 to a known TB-02 loads the record of TB-02. A new TB-02 finds none, so the
  // fields keep the values of TB-01 and the new mark starts as a copy of them.
  if (const auto found = _mark_props_map.find(next); found != _mark_props_map.end())
    _apply_mark_props_to_widgets(found->second);
  // Runs after the switch, so details without a field now fall back to the new mark's record and
  // not to the old one's.
  _remember_current_mark_props(next);
  _refresh_view();
}

// ---- INPUT ------------------------------------------------------------------------------

QString LegacyTieBeamSketchDialog::_workspace_input_summary_text(const Json& payload) const {
  return QString::fromStdString(bs::_workspace_input_summary_text(payload, _beam_mark_text().toStdString()));
}

void LegacyTieBeamSketchDialog::_store_workspace_input_summary(const Json& payload) {
  _last_input_summary_text = _workspace_input_summary_text(payload);
  _refresh_view();
}

bool LegacyTieBeamSketchDialog::_commit_workspace_input_to_project() { return commit_through_launcher(_launcher); }

void LegacyTieBeamSketchDialog::_mark_workspace_input_committed(const Json& payload) {
  // Looks for the mark in the payload's summary, then at its top level, then in the box, and takes
  // the first that is not blank.
  QString mark = _trimmed_text_arg(
      segment::_row_value(segment::_row_value(payload, payload_keys::summary.key), summary_keys::beam_mark.key));
  if (mark.isEmpty()) mark = _trimmed_text_arg(segment::_row_value(payload, header_keys::beam_mark.key));
  if (mark.isEmpty()) mark = _beam_mark_text();
  _committed_marks.insert(mark);
  // Stores the fields as they stand now, not the values in the payload, under that mark.
  _remember_current_mark_props(mark);
  _refresh_view();
}

void LegacyTieBeamSketchDialog::_sync_workspace_state_to_launcher() {
  // Builds a fresh payload and does not reuse an earlier one, so marks committed in between are
  // included. With the launcher gone nothing is sent.
  if (SketchLauncher* form = launcher_of(_launcher)) form->_apply_tie_layout_payload(get_sketch_payload());
}

void LegacyTieBeamSketchDialog::_apply_to_form() {
  // Taken once, so the check, the signal and the summary work on the same state.
  const Json payload = get_sketch_payload();
  const Json& summary = segment::_row_value(payload, payload_keys::summary.key);
  // The total covers the spans of the current mark. A sketch with spans under other marks alone is
  // therefore turned away as empty.
  if (segment::_safe_float(segment::_row_value(summary, summary_keys::total_length.key), 0.0) <= 0.0) {
    themed_warning(this, "Sketch TB", "Sketch tie beam belum dibuat atau masih kosong.");
    return;
  }
  // The form that opened the workspace may be gone (a project load drops every form): never
  // hand the spans to whatever form stands there now.
  if (!launcher_of(_launcher)) {
    themed_warning(this, "Sketch TB", "Form yang membuka sketch ini sudah ditutup. Data tidak disimpan ke project.");
    return;
  }
  // Emitted before the commit, because the commit is handed only the launcher and not the payload.
  emit applied(payload);
  _store_workspace_input_summary(payload);
  // A failed commit ends here: the mark is not listed as committed and no success message appears,
  // though the signal has gone out and the summary text is stored.
  if (!_commit_workspace_input_to_project()) return;
  _mark_workspace_input_committed(payload);
  // Comes after the mark has been listed as committed, so the payload the launcher receives
  // already names it.
  _sync_workspace_state_to_launcher();
  themed_information(this, "Simpan ke Form", "Data tersimpan");
}

Json LegacyTieBeamSketchDialog::get_sketch_payload() const {
  const QString mark = _beam_mark_text();
  const Json props = _collect_mark_props_from_widgets();
  // These indexes feed the summary alone; the payload's segment list holds the spans of every
  // mark.
  const std::vector<int> indexes = _segment_indexes_for_mark(mark);
  // Negative lengths count as zero, so one bad row cannot lower the total. Spans of 4.0 m and 3.5
  // m give a count of 2 and a total of 7.5.
  double total = 0.0;
  for (const int index : indexes)
    total +=
        std::max(0.0, segment::_row_float(_segments[static_cast<size_t>(index)], rows::segment_keys::length_m.key));
  // Starts as a copy of the current mark's record, so floor, grid, size and bar details stand at
  // the top level of the payload.
  Json payload = props;
  payload[header_keys::beam_mark.key] = mark.toStdString();
  payload[payload_keys::segments.key] = segment::_copy_rows(_segments);
  payload[payload_keys::selected_segment_index.key] = _selected_segment_index;
  Json committed = Json::array();
  for (const QString& entry : _committed_marks) committed.push_back(entry.toStdString());
  payload[payload_keys::committed_marks.key] = std::move(committed);
  Json map = Json::object();
  for (const auto& [key, record] : _mark_props_map) map[key.toStdString()] = record;
  // Written after the stored records, because the fields may be newer than what the map holds for
  // this mark. The member map itself stays untouched in this const method.
  map[mark.toStdString()] = props;
  payload[payload_keys::mark_props_map.key] = std::move(map);
  payload[payload_keys::summary.key] =
      Json{{summary_keys::beam_mark.key, mark.toStdString()},
           {summary_keys::segment_count.key, indexes.size()},
           {summary_keys::total_length.key, total},
           {summary_keys::support_count.key, _support_order_for_segment_indexes(indexes).size()},
           {summary_keys::beam_width_m.key, props[header_keys::beam_width_m.key]},
           {summary_keys::beam_height_m.key, props[header_keys::beam_height_m.key]},
           {summary_keys::beam_concrete.key, props[header_keys::beam_concrete.key]},
           {summary_keys::tie_b0_thick_m.key, props[header_keys::tie_b0_thick_m.key]},
           {summary_keys::tie_form_type.key, props[header_keys::tie_form_type.key]}};
  return payload;
}

// ---- refresh ------------------------------------------------------------------------------

QString LegacyTieBeamSketchDialog::_mm_point_text(double x, double y) {
  return QStringLiteral("(%1, %2) mm").arg(mm_of(x)).arg(mm_of(y));
}

void LegacyTieBeamSketchDialog::_refresh_view() {
  if (!_layer_ready) {
    // While the base builds: only the canvas, with the layer's codes not yet wired.
    MasonrySketchDialog::_refresh_view();
    return;
  }
  // Stands in for the kinds of wall parts that a tie beam sketch does not draw.
  const Json none = Json::array();
  // Filled before the canvas receives its data, since the label callback set in initialise() reads
  // these codes by span index.
  _refresh_codes.clear();
  for (const std::string& code : bs::_segment_codes(_segments, _beam_mark_text().toStdString()))
    _refresh_codes.push_back(QString::fromStdString(code));
  if (canvas)
    canvas->set_sketch_data(_segments, none, none, none, none, none, _selected_segment_index,
                            _selected_segment_host() >= 0 ? std::set<int>{_selected_segment_index} : std::set<int>{},
                            _selected_node_key.value_or(QString()));
  const int selected = _selected_segment_host();
  if (selected >= 0) {
    const Json& row = _segments[static_cast<size_t>(selected)];
    QString direction = _trimmed_text_arg(segment::_row_value(row, sk::direction.key));
    // The check for empty text is needed because there would be no first character to change.
    if (!direction.isEmpty()) direction[0] = direction[0].toUpper();
    selection_label->setText(QStringLiteral("Segmen terpilih: %1 | %2 mm | %3 | Support %4")
                                 .arg(_segment_code(selected))
                                 .arg(mm_of(segment::_row_float(row, sk::length_m.key)))
                                 .arg(direction)
                                 .arg(_segment_support_count(selected)));
  } else {
    selection_label->setText("Segmen terpilih: belum ada.");
  }
  // The next span starts at the selected node if there is one, else at the end of the last span in
  // the list, else at the origin. The last span counts whatever its mark is.
  if (const std::optional<QPointF> node = _selected_node_coords()) {
    start_node_label->setText("Titik awal TB berikutnya: " + _mm_point_text(node->x(), node->y()));
  } else if (!_segments.empty()) {
    const Json& last = _segments.back();
    start_node_label->setText(
        "Titik awal TB berikutnya: node terakhir " +
        _mm_point_text(segment::_row_float(last, sk::end_x.key), segment::_row_float(last, sk::end_y.key)));
  } else {
    start_node_label->setText("Titik awal TB berikutnya: origin (0, 0) mm");
  }
  const QString mark = _beam_mark_text();
  // Length, supports and chain cover the current mark, not the whole sketch.
  const std::vector<int> indexes = _segment_indexes_for_mark(mark);
  double length = 0.0;
  for (const int index : indexes)
    length += segment::_row_float(_segments[static_cast<size_t>(index)], sk::length_m.key);
  const auto order = _support_order_for_segment_indexes(indexes);
  QStringList chain;
  // Names at most four supports by position: three give "S-1, S-2, S-3", six give "S-1, S-2, S-3,
  // S-4, ...".
  for (size_t i = 0; i < order.size() && i < 4; ++i) chain << QStringLiteral("S-%1").arg(i + 1);
  QString chain_text = order.empty() ? QStringLiteral("-") : chain.join(", ");
  if (order.size() > 4) chain_text += ", ...";
  QString summary = QStringLiteral("%1: %2 seg | Length: %3 mm | Support: %4 | Chain: %5")
                        .arg(mark)
                        .arg(indexes.size())
                        .arg(mm_of(length))
                        .arg(order.size())
                        .arg(chain_text);
  // The text kept from the last save goes on a line of its own, and nothing is added before the
  // first save.
  if (!_last_input_summary_text.isEmpty()) summary += "\n" + _last_input_summary_text;
  summary_label->setText(summary);
}

}  // namespace kalvoro::ui
