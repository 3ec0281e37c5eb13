/*
 * Builds the tie beam workspace on top of the beam workspace, so that tie beams go through the
 * beam dialog's own fields and canvas. Incoming options are first translated into beam options,
 * with missing B0 values replaced by defaults; the constructor keeps those defaults for the B0
 * widgets, and initialise() fills in mark and quantity. The tie fields for bars and stirrups are
 * the beam widgets themselves under tie keys, while the B0 group is added here. Normalising a
 * record lets tie bar values overwrite the beam ones, and the payload joins the beam payload with
 * the widget values.
 */
#include "ui/sketches/tie_beam_workspace.h"

#include <QGridLayout>
#include <QSignalBlocker>

#include <algorithm>

#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/geometry/beam_sketch_payload.h"
#include "core/geometry/segment_rows.h"
#include "core/geometry/sketch_rows.h"
#include "ui/sketches/beam_sketch_canvas.h"
#include "ui/sketches/sketch_widget_style.h"

namespace kalvoro::ui {
namespace {

namespace segment = kalvoro::geometry::segment;
namespace bs = kalvoro::beam_sketch;

TieB0Defaults b0_defaults(const TieBeamWorkspaceOptions& o) {
  const TieB0Defaults fallback;
  const double thick = o.detail.tie_b0_thick_m == 0.0 ? fallback.thick_m : o.detail.tie_b0_thick_m;
  return {.thick_m = std::max(0.01, thick),
          .form_type = _trimmed_text_arg(o.detail.tie_form_type, fallback.form_type),
          .b0_type = _trimmed_text_arg(o.detail.tie_b0_type, fallback.b0_type)};
}

// The beam workspace's arguments: the B0 thickness as its slab thickness, the tie bars as
// its bars, the B0 and formwork values as the mark layer's fallbacks.
BeamSketchOptions beam_options(const TieBeamWorkspaceOptions& o) {
  const TieB0Defaults b0 = b0_defaults(o);
  BeamSketchOptions beam;
  beam.segments = o.segments;
  beam.selected_segment_index = o.selected_segment_index;
  beam.default_beam_height_m = o.default_beam_height_m;
  beam.beam_width_m = o.beam_width_m;
  beam.beam_mark = _trimmed_text_arg(o.beam_mark, "TB");
  beam.beam_floor = o.beam_floor;
  beam.beam_grid = o.beam_grid;
  beam.beam_concrete = o.beam_concrete;
  beam.beam_qty = o.beam_qty;
  beam.beam_slab_thick_m = b0.thick_m;
  beam.beam_bars = o.detail.tie_bars;
  beam.support_nodes = o.support_nodes;
  beam.mark_props_map = o.mark_props_map;
  beam.committed_marks = o.committed_marks;
  beam.tie_b0_thick_m = b0.thick_m;
  beam.tie_form_type = b0.form_type;
  beam.tie_b0_type = b0.b0_type;
  beam.parent = o.parent;
  beam.launcher = o.launcher;
  return beam;
}

QComboBox* choice_combo(const std::vector<std::pair<QString, QString>>& items, const QString& value,
                        const QString& fallback) {
  auto* combo = new QComboBox;
  for (const auto& [text, data] : items) combo->addItem(text, data);
  int index = combo->findData(value);
  // A value that is not among the items gives -1 and falls back to the given entry, then to the
  // first item if that is missing too.
  if (index < 0) index = std::max(0, combo->findData(fallback));
  combo->setCurrentIndex(index);
  return combo;
}

}  // namespace

// Tie panels take 85 % of the beam width but not less than 140: 200 gives 170, while 150 gives
// about 128 and so 140. The "b0" panel borrows the already scaled support zone width, or 262 if
// there is none. The map is built on the first call and then shared.
const std::map<QString, int>& TieBeamSketchDialog::tie_bottom_panel_widths() {
  static const std::map<QString, int> widths = [] {
    std::map<QString, int> out;
    for (const auto& [key, width] : beam_bottom_panel_widths())
      out[key] = std::max(140, static_cast<int>(round_half_even(width * 0.85, 0)));
    const auto zone = out.find("support_zone");
    out["b0"] = zone != out.end() ? zone->second : 262;
    return out;
  }();
  return widths;
}

TieBeamSketchDialog::TieBeamSketchDialog(const TieBeamWorkspaceOptions& options)
    : BeamSketchDialog(beam_options(options)) {
  // Must be stored before _build_detail_groups runs, which reads these defaults to set up the B0
  // widgets.
  _tie_workspace_b0_defaults = b0_defaults(options);
  _beam_mark = _trimmed_text_arg(options.beam_mark, "TB");
  _beam_qty = std::max(1LL, options.beam_qty);
}

TieBeamSketchDialog::~TieBeamSketchDialog() = default;

TieBeamSketchDialog* create_tie_beam_workspace(const TieBeamWorkspaceOptions& options) {
  return MasonrySketchDialog::create<TieBeamSketchDialog>(options);
}

void TieBeamSketchDialog::initialise() {
  // The base step comes first, because the code below relies on its widgets and canvas and
  // replaces their titles and texts.
  BeamSketchDialog::initialise();
  {
    // The blockers keep the two inputs from signalling while they are filled, and the inner scope
    // releases them before the view is refreshed. A quantity above 9999 is entered as 9999.
    const QSignalBlocker qty_blocker(tie_qty_input);
    tie_qty_input->setValue(static_cast<int>(std::min(9999LL, _beam_qty)));
    const QSignalBlocker mark_blocker(tie_mark_input);
    tie_mark_input->setPlaceholderText("TB-01");
    tie_mark_input->setText(_beam_mark);
  }
  canvas->_segment_prefix = "TB";
  canvas->_empty_hint_text = "Tambah TB pertama.";
  setWindowTitle("Tie Beam Sketch Workspace");
  segment_group->setTitle("Segmen TB");
  _refresh_view();
}

QString TieBeamSketchDialog::_default_beam_mark() const { return QStringLiteral("TB"); }

// Tie values win over beam values: they are normalised first, then copied onto the beam keys, and
// only then does the beam layer normalise the whole record. Anything that is not an object is
// treated as an empty record.
Json TieBeamSketchDialog::_normalize_mark_props(const Json& record) const {
  Json copy = record.is_object() ? record : Json::object();
  const Json tie = bs::_normalize_mark_props(copy, _mark_context());
  // Both tables run zone by zone, so each tie bar meets its beam bar.
  const std::vector<std::string>& tie_keys = bs::tie_bar_zone_keys();
  // The tables must line up by position, or a value would land on the wrong bar. The tie record is
  // const, so each key looked up must already be in it.
  for (size_t i = 0; i < tie_keys.size() && i < bs::bar_keys::BY_ZONE.size(); ++i)
    copy[bs::bar_keys::BY_ZONE[i]->key] = tie[tie_keys[i]];
  return BeamSketchDialog::_normalize_mark_props(copy);
}

void TieBeamSketchDialog::_apply_to_form() {
  // The mark layer's INPUT: its warnings under "Sketch TB" and the second hand-over.
  LegacyTieBeamSketchDialog::_apply_to_form();
}

void TieBeamSketchDialog::_build_detail_groups() {
  // Has to run before the rest, since the tie groups and maps below point to widgets it creates.
  // There is no second set: a change in a tie bar field is a change in the beam field.
  BeamSketchDialog::_build_detail_groups();
  tie_support_group = beam_support_group;
  tie_mid_group = beam_mid_group;
  // The mark layer reads and writes the tie keys through these: the zone widgets shown.
  namespace tie_bars = bs::tie_bar_keys;
  auto key = [](const KeyDescriptor& bar) { return std::string(bar.key); };
  tie_count_inputs = {{key(tie_bars::support_top_bar), beam_support_top_bar_input},
                      {key(tie_bars::support_bot_bar), beam_support_bot_bar_input},
                      {key(tie_bars::support_stirrup_space), beam_support_stirrup_space_input},
                      {key(tie_bars::mid_top_bar), beam_mid_top_bar_input},
                      {key(tie_bars::mid_bot_bar), beam_mid_bot_bar_input},
                      {key(tie_bars::mid_stirrup_space), beam_mid_stirrup_space_input}};
  tie_dia_inputs = {{key(tie_bars::support_top_dia), beam_support_top_dia_input},
                    {key(tie_bars::support_bot_dia), beam_support_bot_dia_input},
                    {key(tie_bars::support_stirrup_dia), beam_support_stirrup_dia_input},
                    {key(tie_bars::mid_top_dia), beam_mid_top_dia_input},
                    {key(tie_bars::mid_bot_dia), beam_mid_bot_dia_input},
                    {key(tie_bars::mid_stirrup_dia), beam_mid_stirrup_dia_input}};

  tie_b0_group = new QGroupBox("B0 / Formwork");
  auto* grid = new QGridLayout(tie_b0_group);
  _configure_detail_grid(grid);
  for (int column = 0; column < 3; ++column) grid->setColumnStretch(column, 0);
  tie_b0_thick_input = new QDoubleSpinBox;
  tie_b0_thick_input->setDecimals(0);
  tie_b0_thick_input->setSingleStep(10);
  tie_b0_thick_input->setSuffix(" mm");
  // The range is set before the value because the spin box cuts values to its range, whose initial
  // top is 99.99. A default of 0.12 m can then show as 120 mm, while 0.5 m is cut to 300.
  tie_b0_thick_input->setRange(10, 300);
  tie_b0_thick_input->setValue(_tie_workspace_b0_defaults.thick_m * 1000.0);
  tie_b0_thick_input->setFixedWidth(_JARAK_WIDTH);
  tie_form_type_input =
      choice_combo({{"Plywood", "plywood"}, {"Batako", "batako"}},
                   _tie_workspace_b0_defaults.form_type, "batako");
  tie_form_type_input->setFixedSize(_SMALL_COMBO_WIDTH, _FIELD_HEIGHT);
  tie_b0_type_input =
      choice_combo({{"Screed (B0)", "screed_b0"}, {"Plastik Cor", "plastik_cor"}},
                   _tie_workspace_b0_defaults.b0_type, "screed_b0");
  tie_b0_type_input->setFixedSize(std::max(_SMALL_COMBO_WIDTH + 18, 109), _FIELD_HEIGHT);
  grid->addWidget(_card_field("Tebal B0", tie_b0_thick_input), 0, 0);
  grid->addWidget(_card_field("Formwork", tie_form_type_input), 0, 1);
  grid->addWidget(_card_field("Tipe B0", tie_b0_type_input), 0, 2);
  for (QWidget* widget : std::initializer_list<QWidget*>{tie_b0_thick_input, tie_form_type_input, tie_b0_type_input})
    _apply_compact_box_style(widget);
  // at() throws for a key that is not there, so the width map must hold "b0";
  // tie_bottom_panel_widths adds it in either case.
  _style_bottom_frame_group(tie_b0_group, _bottom_panel_widths().at("b0"));
}

std::vector<std::pair<QString, QWidget*>> TieBeamSketchDialog::_segment_group_cards() const {
  return {{"Mark / Code", tie_mark_input}, {"Floor", tie_floor_input},      {"Grid", tie_grid_input},
          {"Mutu Beton", tie_concrete_input}, {"Qty", tie_qty_input},      {"Lebar B", tie_width_input},
          {"Tinggi H", tie_height_input},  {"Direction", segment_direction}, {"Angle", segment_angle},
          {"Length", segment_length}};
}

std::vector<std::pair<QGroupBox*, QString>> TieBeamSketchDialog::_bottom_strip_groups() const {
  return {{segment_group, "segment"},
          {beam_support_node_group, "support_node"},
          {tie_b0_group, "b0"},
          {beam_support_group, "support_zone"},
          {beam_mid_group, "mid_zone"}};
}

const std::map<QString, int>& TieBeamSketchDialog::_bottom_panel_widths() const { return tie_bottom_panel_widths(); }

// Gives the tie fields the same fixed height after the base step has handled its own; widgets that
// do not exist are skipped.
void TieBeamSketchDialog::_compact_field_heights() {
  BeamSketchDialog::_compact_field_heights();
  for (QWidget* widget :
       std::initializer_list<QWidget*>{tie_qty_input, tie_b0_thick_input, tie_form_type_input, tie_b0_type_input}) {
    if (!widget) continue;
    widget->setFixedHeight(_FIELD_HEIGHT);
    _apply_compact_box_style(widget);
  }
}

// Joins three parts: the beam payload, the properties now in the widgets, and a default main
// column size, which is 300 by 600 mm where the size inputs do not exist.
Json TieBeamSketchDialog::get_sketch_payload() const {
  const Json beam = BeamSketchDialog::get_sketch_payload();
  const Json props = _collect_mark_props_from_widgets();
  namespace marker_keys = geometry::rows::marker_keys;
  const Json main_column_defaults{{marker_keys::width_mm.key, k_width ? k_width->value() : 300},
                                  {marker_keys::depth_mm.key, k_depth ? k_depth->value() : 600}};
  return bs::_tie_beam_sketch_payload(beam, props, main_column_defaults);
}

}  // namespace kalvoro::ui
