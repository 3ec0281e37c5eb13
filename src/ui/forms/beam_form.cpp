/*
 * Builds the beam form's widgets and turns their values, together with the kept sketch payload,
 * into the Json of one beam. build_form must run before get_data or validate, because it creates
 * the fields they read, registers them under their payload keys and connects their change signals.
 * A new sketch arrives through refresh_sketch_views and an edited size or bar field through
 * refresh_after_field_change. Both paths end in _update_beam_output_geometry, which runs the
 * preview calculator on the result of get_data. validate passes the field values to the
 * widget-free checks and shows the first problem.
 */
#include "ui/forms/beam_form.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/common/convert.h"
#include "core/common/text.h"
#include "core/engine/beam_payload.h"
#include "ui/forms/beam_form_rules.h"
#include "ui/forms/beam_sketch_link.h"
#include "ui/forms/form_values.h"
#include "ui/kit/action_guard.h"
#include "ui/kit/themed_dialogs.h"

namespace kalvoro::ui {

namespace {

// Selects the beam's set of names for the sketch_link functions, which take the set as an argument
// because the tie-beam form shares them.
const sketch_link::SketchLinkNames& names() { return sketch_link::BEAM_LINK_NAMES; }

}  // namespace

BeamForm::BeamForm(QWidget* parent) : BaseForm("beam", "Input Data Balok (Beam)", parent) {}

// ---- Building ---------------------------------------------------------------------------------

void BeamForm::build_form(QVBoxLayout* layout) {
  // The form starts in the same state that a reset leaves: an empty object means no sketch, and
  // sync_with_project_items adopts stored beams only while the payload is empty.
  _beam_sketch_payload = Json::object();
  preview_calculator_ = engine::Calculator();
  // Only forgets the pointer; clearing a QPointer neither closes nor deletes the window it pointed
  // to.
  _beam_layout_window.clear();

  const QString text_style = create_input_style(false);
  const QString number_style = create_input_style(true);
  beamMark = new QLineEdit;
  beamMark->setPlaceholderText("B-01");
  beamFloor = new QLineEdit;
  beamFloor->setPlaceholderText("Lantai 1");
  beamGrid = new QLineEdit;
  beamGrid->setPlaceholderText("A/1-2");
  beamQty = count_spin_box(1, 9999, 1);
  beamLeftHostMark = new QLineEdit;
  beamRightHostMark = new QLineEdit;
  beamInternalHostMarks = new QLineEdit;
  beamConcrete = new QComboBox;
  for (const QString& grade : CONCRETE_OPTIONS) beamConcrete->addItem(grade, grade);
  // findData looks for the item data, which equals the label here. Without a K250 entry it would
  // return -1 and leave the combo with no selection.
  beamConcrete->setCurrentIndex(beamConcrete->findData("K250"));
  beamLength = millimetre_spin_box(100, 1000000, 100, 4000);
  beamWidth = millimetre_spin_box(50, 5000, 10, 300);
  beamHeight = millimetre_spin_box(50, 5000, 10, 500);
  // The ranges of slab and height overlap, so a slab thicker than the beam can be entered. The
  // comparison is left to beam_form::problem.
  beamSlabThick = millimetre_spin_box(0, 500, 10, 120);
  beamSupportCount = count_spin_box(2, 999, 2);
  beamBarLength = millimetre_spin_box(6000, 18000, 1000, 12000);
  beamHookType = new QComboBox;
  beamHookType->addItem("12D (Auto)", 12);
  // The defaults from here on satisfy the bar checks: 4 + 2 + 2 + 4 = 12 main bars, and a support
  // spacing of 100 against 150 at midspan. Each count may be 0, so only their sum shows that a
  // beam has no main bars at all.
  beamSupportTopBar = count_spin_box(0, 50, 4);
  beamSupportTopDia = diameter_combo(16);
  beamSupportBotBar = count_spin_box(0, 50, 2);
  beamSupportBotDia = diameter_combo(16);
  beamSupportStirrupDia = stirrup_combo(10);
  beamSupportStirrupSpace = spacing_spin_box(100);
  beamMidTopBar = count_spin_box(0, 50, 2);
  beamMidTopDia = diameter_combo(16);
  beamMidBotBar = count_spin_box(0, 50, 4);
  beamMidBotDia = diameter_combo(16);
  beamMidStirrupDia = stirrup_combo(10);
  beamMidStirrupSpace = spacing_spin_box(150);
  // The element type is spelled out because the list mixes line edits and combo boxes, from which
  // no common pointer type could be deduced.
  for (QWidget* widget : std::initializer_list<QWidget*>{
           beamMark, beamFloor, beamGrid, beamLeftHostMark, beamRightHostMark, beamInternalHostMarks, beamConcrete,
           beamHookType, beamSupportTopDia, beamSupportBotDia, beamSupportStirrupDia, beamMidTopDia, beamMidBotDia,
           beamMidStirrupDia}) {
    widget->setStyleSheet(text_style);
  }
  for (QWidget* widget : std::initializer_list<QWidget*>{
           beamQty, beamLength, beamWidth, beamHeight, beamSlabThick, beamSupportCount, beamBarLength,
           beamSupportTopBar, beamSupportBotBar, beamSupportStirrupSpace, beamMidTopBar, beamMidBotBar,
           beamMidStirrupSpace}) {
    widget->setStyleSheet(number_style);
  }

  QGroupBox* general = build_field_group(
      *this, "Data Umum",
      {{"Mark/Group:", beamMark}, {"Floor:", beamFloor}, {"Grid/Axis:", beamGrid}, {"Quantity:", beamQty}});
  // The second text of each pair is the key under which _update_beam_output_geometry later fills
  // the cell, so it has to match a key returned by beam_form::strip_texts.
  const OutputGeometryStrip strip = build_output_geometry_strip(*this, {{"MARK", "mark"},
                                                                        {"FLOOR", "floor"},
                                                                        {"GRID", "grid"},
                                                                        {"SIZE", "size"},
                                                                        {"CLEAR LEN (M)", "clear_len"},
                                                                        {"REBAR (KG)", "rebar"},
                                                                        {"BETON (M3)", "beton"},
                                                                        {"FORMWORK (M2)", "formwork"}});
  beamOutputGroup = strip.group;
  beamOutputCells = strip.cells;
  const SketchWorkspaceGroup workspace = build_sketch_workspace_group(
      *this, {.empty_summary = beam_form::EMPTY_SUMMARY_TEXT, .hint = beam_form::HINT_TEXT});
  beamLayoutGroup = workspace.group;
  beamLayoutOpenBtn = workspace.open_button;
  beamLayoutResetBtn = workspace.reset_button;
  beamLayoutSummary = workspace.summary;
  beamLayoutHint = workspace.hint;

  QGroupBox* host = build_field_group(*this, "Host / Connection",
                                      {{"Kolom Kiri:", beamLeftHostMark},
                                       {"Kolom Kanan:", beamRightHostMark},
                                       {"Kolom Tengah:", beamInternalHostMarks}});
  QGroupBox* sizes = build_field_group(*this, "Dimensi Balok",
                                       {{"Mutu Beton:", beamConcrete},
                                        {"Panjang:", beamLength},
                                        {"Lebar (b):", beamWidth},
                                        {"Tinggi (h):", beamHeight},
                                        {"Tebal Slab:", beamSlabThick},
                                        {"Jumlah Support:", beamSupportCount}});
  QGroupBox* detailing = build_field_group(*this, "Auto Detailing Beam (SNI 2847:2019)",
                                           {{"Panjang Batang:", beamBarLength}, {"Tekukan:", beamHookType}});
  QGroupBox* support_zone = build_field_group(*this, "Zona Tumpuan (Support) - 1/4 bentang",
                                              {{"Tul. Atas:", beamSupportTopBar},
                                               {"Diameter:", beamSupportTopDia},
                                               {"Tul. Bawah:", beamSupportBotBar},
                                               {"Diameter:", beamSupportBotDia},
                                               {"Stirrup:", beamSupportStirrupDia},
                                               {"Jarak:", beamSupportStirrupSpace}});
  QGroupBox* mid_zone = build_field_group(*this, "Zona Lapangan (Midspan) - 1/2 bentang",
                                          {{"Tul. Atas:", beamMidTopBar},
                                           {"Diameter:", beamMidTopDia},
                                           {"Tul. Bawah:", beamMidBotBar},
                                           {"Diameter:", beamMidBotDia},
                                           {"Stirrup:", beamMidStirrupDia},
                                           {"Jarak:", beamMidStirrupSpace}});
  // The output strip and the workspace group are left out on purpose: the loop below hides
  // everything in this list, and those two are what the user sees.
  beamHiddenGroups = {general, host, sizes, detailing, support_zone, mid_zone};
  for (QWidget* section : std::initializer_list<QWidget*>{general, beamOutputGroup, beamLayoutGroup, host, sizes,
                                                          detailing, support_zone, mid_zone}) {
    layout->addWidget(section);
  }
  for (QGroupBox* group : beamHiddenGroups) group->hide();

  namespace keys = engine::beam_keys;
  // Pairs each descriptor, held by reference, with its widget. The twelve bar fields are missing
  // here because the loop after this one registers them by position.
  const std::pair<const engine::KeyDescriptor&, QWidget*> registered[] = {
      {keys::mark, beamMark},
      {keys::floor, beamFloor},
      {keys::grid, beamGrid},
      {keys::qty, beamQty},
      {keys::left_host_mark, beamLeftHostMark},
      {keys::right_host_mark, beamRightHostMark},
      {keys::internal_host_marks, beamInternalHostMarks},
      {keys::concrete, beamConcrete},
      {keys::length, beamLength},
      {keys::width, beamWidth},
      {keys::height, beamHeight},
      {keys::slab_thick, beamSlabThick},
      {keys::support_count, beamSupportCount},
      {keys::bar_length, beamBarLength},
      {keys::hook_type, beamHookType},
  };
  for (const auto& [key, widget] : registered) register_field(key, widget);
  // Relies on keys::BARS and bar_widgets() having the same order and length; a swapped entry would
  // store one bar value under another's key without any error.
  for (std::size_t i = 0; i < keys::BARS.size(); ++i) register_field(*keys::BARS[i], bar_widgets()[i]);

  connect_user_action(beamLayoutOpenBtn, this, [this] { _open_beam_layout_dialog(); });
  connect_user_action(beamLayoutResetBtn, this, [this] { _reset_beam_layout_payload(); });
  const auto refresh = [this] { refresh_after_field_change(); };
  // Connected only after the fields have their starting values, so building them triggers no
  // recalculation. Passing this as context ends the connections together with the form.
  for (QDoubleSpinBox* box : {beamLength, beamWidth, beamHeight, beamSlabThick}) {
    connect(box, &QDoubleSpinBox::valueChanged, this, refresh);
  }
  for (QSpinBox* box : {beamSupportCount, beamSupportTopBar, beamSupportBotBar, beamSupportStirrupSpace,
                        beamMidTopBar, beamMidBotBar, beamMidStirrupSpace}) {
    connect(box, &QSpinBox::valueChanged, this, refresh);
  }
  for (QComboBox* combo : {beamSupportTopDia, beamSupportBotDia, beamSupportStirrupDia, beamMidTopDia, beamMidBotDia,
                           beamMidStirrupDia}) {
    connect(combo, &QComboBox::currentIndexChanged, this, refresh);
  }

  // Runs last, when the fields, groups and strip cells exist. The summary update also refreshes
  // the strip, so the form comes up with both in their empty state.
  _sync_beam_input_mode_visibility();
  _update_beam_layout_summary();
}

void BeamForm::refresh_section_layout() {
  // One section per row: the strip above the workspace group.
  if (_section_grid_layout) _section_grid_columns = 1;
  BaseForm::refresh_section_layout();
}

void BeamForm::_sync_beam_input_mode_visibility() {
  lock_sketch_mirrors(*this, names());
  refresh_section_layout();
}

void BeamForm::refresh_after_field_change() {
  // _apply_beam_layout_payload and restore_draft_data raise the hold while they write many fields,
  // then refresh once themselves. Without it, each written field would start a calculation on a
  // mix of old and new values.
  if (refresh_hold_ > 0) return;
  _update_beam_output_geometry();
}

// Expects _beam_sketch_payload to be replaced already, since the label, the strip and whoever
// receives the signal are to see the new sketch. The strip needs no call of its own because the
// summary update includes it.
void BeamForm::refresh_sketch_views() {
  _update_beam_layout_summary();
  emit sketch_export_state_changed();
}

// ---- Summary and strip -------------------------------------------------------------------------

void BeamForm::_update_beam_layout_summary() {
  // The mark field's text goes along as the second source for the mark, next to the one in the
  // kept sketch.
  if (beamLayoutSummary) beamLayoutSummary->setText(beam_form::summary_text(_beam_sketch_payload, beamMark->text()));
  _update_beam_output_geometry();
}

void BeamForm::_clear_beam_output_geometry() { clear_output_cells(beamOutputCells); }

void BeamForm::_update_beam_output_geometry() {
  // No cells means the strip has not been built yet, so there is nothing to write to.
  if (beamOutputCells.empty()) return;
  // Without this exit the hidden fields' defaults, a 4000 mm beam of 300 by 500, would be
  // calculated and shown as if they had been drawn.
  if (!sketch_link::holds_sketch(_beam_sketch_payload)) {
    _clear_beam_output_geometry();
    return;
  }
  // Taken once, outside the lambda, which captures it by reference and hands it to the calculator.
  const Json payload = get_data();
  const sketch_link::StripQuantities quantities =
      sketch_link::strip_quantities([&] { return preview_calculator_.calculate_beam(payload); });
  for (const auto& [key, text] : beam_form::strip_texts(_beam_sketch_payload, quantities)) {
    set_output_cell(beamOutputCells, key, text);
  }
}

// ---- The form protocol --------------------------------------------------------------------------

std::array<QWidget*, 12> BeamForm::bar_widgets() const {
  // The position carries the meaning: 0 to 5 are the support zone's top count and diameter, bottom
  // count and diameter, stirrup diameter and spacing, and 6 to 11 repeat this for midspan.
  // build_form and get_data both index by it, and the beam_bars list given to the workspace
  // follows the same order.
  return {beamSupportTopBar, beamSupportTopDia, beamSupportBotBar, beamSupportBotDia, beamSupportStirrupDia,
          beamSupportStirrupSpace, beamMidTopBar, beamMidTopDia, beamMidBotBar, beamMidBotDia,
          beamMidStirrupDia, beamMidStirrupSpace};
}

Json BeamForm::get_data() {
  const Json& summary = sketch_link::kept_summary(_beam_sketch_payload);
  engine::BeamPayload payload;
  // Comes first so that the values set by hand below replace what the registered fields delivered.
  collect_fields(payload);
  // Set by hand: the constants every stored beam carries, the combos' data and diameters,
  // and the concrete and formwork lengths of the sketch's clear length.
  const double length = _mm_to_m_value(beamLength->value());
  const double clear = sketch_link::summary_number(summary, "concreteClearLength");
  const double formwork = sketch_link::summary_number(summary, "formworkLength");
  payload.input_mode.set("sketch");
  payload.concrete.set(combo_datum(beamConcrete));
  // A length of 0 or less counts as not given. With a field of 4000 mm, a clear length of 3.6 and
  // no formwork length, both become 3.6; with neither given, both become 4.0.
  payload.concrete_length.set(clear > 0.0 ? clear : length);
  payload.formwork_length.set(formwork > 0.0 ? formwork : (clear > 0.0 ? clear : length));
  payload.hook_overlap.set(true);
  payload.hook_type.set(combo_datum(beamHookType));
  const auto bars = payload.bars.values();
  const auto widgets = bar_widgets();
  for (std::size_t i = 0; i < bars.size(); ++i) {
    // The cast yields null for spin boxes, so the counts and spacings keep their collected values
    // and only the six diameter combos are overwritten.
    if (auto* combo = qobject_cast<QComboBox*>(widgets[i])) bars[i]->set(combo_diameter(combo));
  }
  payload.on_ground.set(false);
  payload.b0_thick.set(0.0);
  Json data = payload.to_json();
  // The sketch keys close the payload.
  const std::string mark = sketch_link::active_mark(_beam_sketch_payload, to_utf8(beamMark->text()));
  // Added to the finished Json rather than to the typed payload, so this must follow to_json.
  sketch_link::append_sketch_keys(names(), _beam_sketch_payload, mark, data);
  return data;
}

bool BeamForm::validate() {
  beam_form::CheckedValues values;
  // Slab and height stay in millimetres, unlike the metres in get_data, because the check only
  // compares the two with each other.
  values.slab_thick_mm = beamSlabThick->value();
  values.height_mm = beamHeight->value();
  values.bar_counts_sum = static_cast<long long>(beamSupportTopBar->value()) + beamSupportBotBar->value() +
                          beamMidTopBar->value() + beamMidBotBar->value();
  values.support_stirrup_space = beamSupportStirrupSpace->value();
  values.mid_stirrup_space = beamMidStirrupSpace->value();
  const std::optional<QString> problem = beam_form::problem(_beam_sketch_payload, values);
  // A passing form returns without a dialog; otherwise one warning appears, and a second problem
  // shows up only on the next attempt.
  if (!problem) return true;
  themed_warning(this, "Validasi Error", *problem);
  return false;
}

}  // namespace kalvoro::ui
