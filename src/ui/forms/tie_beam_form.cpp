/*
 * Builds the tie-beam input tab, keeps it in step with the sketch, and turns its fields into the
 * payload that is stored. The kept sketch payload is the state most methods share: it decides
 * whether the output strip shows figures, what the summary label says and which sketch keys
 * get_data appends. A field change runs through refresh_after_field_change to the strip, which
 * recalculates from get_data with the form's own calculator; a mark change or a full refresh goes
 * through the summary first. The widgets exist only after build_form, which must register them by
 * key before the first refresh reads them back. Checks, texts and unit conversion are left to the
 * rules functions.
 */
#include "ui/forms/tie_beam_form.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/common/convert.h"
#include "core/common/text.h"
#include "core/engine/beam_payload.h"
#include "ui/forms/beam_sketch_link.h"
#include "ui/forms/form_values.h"
#include "ui/kit/action_guard.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/sketches/tie_beam_workspace.h"

namespace kalvoro::ui {

namespace tb = tie_beam_form;

namespace {

constexpr const char* kNoteStyle = "QLabel { color: #4a5d7a; font-size: 11px; font-weight: normal; }";

}  // namespace

// Makes no widgets of its own: the field pointers stay null until build_form runs.
TieBeamForm::TieBeamForm(QWidget* parent) : BaseForm("tiebeam", "Input Data Tie Beam / Sloof", parent) {}

// The window is held in a QPointer, which turns null by itself once the workspace is deleted, so
// the test also covers one that was closed earlier.
TieBeamForm::~TieBeamForm() {
  // The workspace has no parent and would outlive the form; it closes with it and, being
  // deleted on close, goes too.
  if (_tie_layout_window) _tie_layout_window->close();
}

// ---- Building ---------------------------------------------------------------------------------

void TieBeamForm::build_form(QVBoxLayout* layout) {
  // Starts from an empty sketch and a calculator with default settings. Both must be in place
  // before the refresh that ends this method, since the strip and the summary read them.
  _tie_sketch_payload = Json::object();
  _tie_preview_calculator_ = engine::Calculator();

  const QString text_style = create_input_style(false);
  const QString number_style = create_input_style(true);
  tieMark = new QLineEdit;
  tieMark->setPlaceholderText("TB-01");
  tieFloor = new QLineEdit;
  tieFloor->setPlaceholderText("Lantai 1");
  tieGrid = new QLineEdit;
  tieGrid->setPlaceholderText("A/1-2");
  tieConcrete = new QComboBox;
  // Each grade is both the text and the datum of its entry, so findData can select by grade and
  // combo_datum gives the same value back.
  for (const QString& grade : CONCRETE_OPTIONS) tieConcrete->addItem(grade, grade);
  tieConcrete->setCurrentIndex(tieConcrete->findData("K250"));
  tieStartHostMark = new QLineEdit;
  tieStartHostMark->setPlaceholderText("C-01 / F-01");
  tieEndHostMark = new QLineEdit;
  tieEndHostMark->setPlaceholderText("C-02 / F-02");
  tieInternalHostMarks = new QLineEdit;
  tieInternalHostMarks->setPlaceholderText("C-03, C-04 / F-03");
  // The arguments run minimum, maximum, step and start value. The start values here and below
  // repeat the defaults of TieBeamFields, for example a 3000 mm length and a 300 x 500 mm section;
  // change them in both places.
  tieLength = millimetre_spin_box(tb::LENGTH_MIN_MM, tb::LENGTH_MAX_MM, 100, 3000);
  tieWidth = millimetre_spin_box(tb::SECTION_MIN_MM, tb::SECTION_MAX_MM, 10, 300);
  tieHeight = millimetre_spin_box(tb::SECTION_MIN_MM, tb::SECTION_MAX_MM, 10, 500);
  tieQty = count_spin_box(1, 9999, 1);
  tieSupportCount = count_spin_box(tb::SUPPORT_COUNT_MIN, tb::SUPPORT_COUNT_MAX, 2);
  tieBarLength = millimetre_spin_box(6000, 18000, 1000, 12000);
  tieHookType = new QComboBox;
  // The one entry becomes the current one as soon as it is added, so the hook datum is 12 without
  // any choice by the user.
  tieHookType->addItem("12D (Auto)", 12);
  tieB0Thick = millimetre_spin_box(tb::B0_MIN_MM, tb::B0_MAX_MM, 10, 50);
  tieFormType = new QComboBox;
  populate_formwork_combo(tieFormType);
  tieFormType->setCurrentIndex(tieFormType->findData("batako"));
  tieB0Type = new QComboBox;
  populate_lantai_kerja_combo(tieB0Type);
  // Support zone first, then midspan, each as top bars, bottom bars and stirrups. The starting
  // spacings of 100 and 150 already meet the rule in problem() that the support spacing may not
  // exceed the midspan one.
  tieSupportTopBar = count_spin_box(0, 50, 4);
  tieSupportTopDia = diameter_combo(13);
  tieSupportBotBar = count_spin_box(0, 50, 4);
  tieSupportBotDia = diameter_combo(13);
  tieSupportStirrupDia = stirrup_combo(10);
  tieSupportStirrupSpace = spacing_spin_box(100);
  tieMidTopBar = count_spin_box(0, 50, 2);
  tieMidTopDia = diameter_combo(13);
  tieMidBotBar = count_spin_box(0, 50, 4);
  tieMidBotDia = diameter_combo(13);
  tieMidStirrupDia = stirrup_combo(10);
  tieMidStirrupSpace = spacing_spin_box(150);

  // Built apart from the other field groups because it goes into the layout ahead of the strip,
  // yet is also listed in tieHiddenGroups.
  QGroupBox* general = build_field_group(
      *this, "Data Umum",
      {{"Mark/Group:", tieMark}, {"Floor:", tieFloor}, {"Grid:", tieGrid}, {"Mutu Beton:", tieConcrete}});
  layout->addWidget(general);

  // The second string of each pair is the cell's key. strip_texts returns its texts under the same
  // ten keys, so a key renamed here must be renamed there as well.
  const OutputGeometryStrip strip = build_output_geometry_strip(*this, {{"MARK", "mark"},
                                                                        {"FLOOR", "floor"},
                                                                        {"GRID", "grid"},
                                                                        {"SIZE", "size"},
                                                                        {"REBAR (KG)", "rebar"},
                                                                        {"BETON (M3)", "beton"},
                                                                        {"BATAKO (M2)", "batako"},
                                                                        {"PLYWOOD (M2)", "plywood"},
                                                                        {"SCREED (M2)", "screed"},
                                                                        {"PLASTIK COR (M2)", "plastik"}});
  tieOutputGroup = strip.group;
  tieOutputCells = strip.cells;
  const SketchWorkspaceGroup workspace =
      build_sketch_workspace_group(*this, {.empty_summary = tb::EMPTY_SUMMARY_TEXT, .hint = tb::HINT_TEXT});
  tieLayoutGroup = workspace.group;
  tieLayoutOpenBtn = workspace.open_button;
  tieLayoutResetBtn = workspace.reset_button;
  tieLayoutSummary = workspace.summary;
  tieLayoutHint = workspace.hint;
  // The base's two columns: the group takes the left half of its row.
  tieLayoutGroup->setProperty(SECTION_SPAN_PROPERTY, 1);
  tieLayoutGroup->setMinimumWidth(0);
  layout->addWidget(tieOutputGroup);
  layout->addWidget(tieLayoutGroup);

  QGroupBox* detailing = build_field_group(*this, "Auto Detailing Tie Beam (SNI 2847:2019)",
                                           {{"Panjang Batang:", tieBarLength}, {"Tekukan:", tieHookType}});
  auto* note = new QLabel(tb::DETAILING_NOTE_TEXT, detailing);
  note->setWordWrap(true);
  note->setStyleSheet(kNoteStyle);
  // The cast checks nothing at run time: it holds only as long as build_field_group lays its
  // groups out in a QGridLayout. The note spans both columns beneath the two fields.
  static_cast<QGridLayout*>(detailing->layout())->addWidget(note, 2, 0, 1, 2);
  tieHiddenGroups = {
      general,
      build_field_group(*this, "Host / Connection",
                        {{"Host Awal:", tieStartHostMark},
                         {"Host Akhir:", tieEndHostMark},
                         {"Host Tengah:", tieInternalHostMarks}}),
      build_field_group(*this, "Dimensi Tie Beam",
                        {{"Panjang (mm):", tieLength},
                         {"Lebar (mm):", tieWidth},
                         {"Tinggi (mm):", tieHeight},
                         {"Quantity:", tieQty},
                         {"Jumlah Support:", tieSupportCount}}),
      detailing,
      build_field_group(*this, "B0 / Lantai Kerja",
                        {{"Tebal B0 (mm):", tieB0Thick},
                         {"Tipe Formwork:", tieFormType},
                         {"Tipe Lantai Kerja:", tieB0Type}}),
      build_field_group(*this, "Zona Tumpuan (Support) - 1/4 bentang",
                        {{"Tul. Atas:", tieSupportTopBar},
                         {"Diameter:", tieSupportTopDia},
                         {"Tul. Bawah:", tieSupportBotBar},
                         {"Diameter:", tieSupportBotDia},
                         {"Stirrup:", tieSupportStirrupDia},
                         {"Jarak:", tieSupportStirrupSpace}}),
      build_field_group(*this, "Zona Lapangan (Midspan) - 1/2 bentang",
                        {{"Tul. Atas:", tieMidTopBar},
                         {"Diameter:", tieMidTopDia},
                         {"Tul. Bawah:", tieMidBotBar},
                         {"Diameter:", tieMidBotDia},
                         {"Stirrup:", tieMidStirrupDia},
                         {"Jarak:", tieMidStirrupSpace}}),
  };
  // The general group is already in the layout and is only hidden here. An explicit hide is
  // needed, since showing the form would otherwise show its children too; hidden widgets still
  // keep their values for get_data and fields().
  for (QGroupBox* group : tieHiddenGroups) {
    if (group != general) layout->addWidget(group);
    group->hide();
  }

  // The element type is spelled out because the list mixes line edits and combos, from which no
  // common pointer type would be deduced.
  for (QWidget* widget : std::initializer_list<QWidget*>{
           tieMark, tieFloor, tieGrid, tieConcrete, tieStartHostMark, tieEndHostMark, tieInternalHostMarks,
           tieHookType, tieFormType, tieB0Type, tieSupportTopDia, tieSupportBotDia, tieSupportStirrupDia,
           tieMidTopDia, tieMidBotDia, tieMidStirrupDia}) {
    widget->setStyleSheet(text_style);
  }
  for (QWidget* widget : std::initializer_list<QWidget*>{
           tieLength, tieWidth, tieHeight, tieQty, tieSupportCount, tieBarLength, tieB0Thick, tieSupportTopBar,
           tieSupportBotBar, tieSupportStirrupSpace, tieMidTopBar, tieMidBotBar, tieMidStirrupSpace}) {
    widget->setStyleSheet(number_style);
  }

  namespace keys = engine::tie_beam_keys;
  // Ties every payload key the form edits to its widget. get_data and fields() find widgets
  // through these names, so a new field needs its entry here as well as its widget. The pairs hold
  // references to the descriptors, not copies.
  const std::pair<const engine::KeyDescriptor&, QWidget*> registered[] = {
      {keys::mark, tieMark},
      {keys::floor, tieFloor},
      {keys::grid, tieGrid},
      {keys::concrete, tieConcrete},
      {keys::start_host_mark, tieStartHostMark},
      {keys::end_host_mark, tieEndHostMark},
      {keys::internal_host_marks, tieInternalHostMarks},
      {keys::length, tieLength},
      {keys::width, tieWidth},
      {keys::height, tieHeight},
      {keys::qty, tieQty},
      {keys::support_count, tieSupportCount},
      {keys::bar_length, tieBarLength},
      {keys::hook_type, tieHookType},
      {keys::b0_thick, tieB0Thick},
      {keys::form_type, tieFormType},
      {keys::b0_type, tieB0Type},
      {keys::support_top_bar, tieSupportTopBar},
      {keys::support_top_dia, tieSupportTopDia},
      {keys::support_bot_bar, tieSupportBotBar},
      {keys::support_bot_dia, tieSupportBotDia},
      {keys::support_stirrup_dia, tieSupportStirrupDia},
      {keys::support_stirrup_space, tieSupportStirrupSpace},
      {keys::mid_top_bar, tieMidTopBar},
      {keys::mid_top_dia, tieMidTopDia},
      {keys::mid_bot_bar, tieMidBotBar},
      {keys::mid_bot_dia, tieMidBotDia},
      {keys::mid_stirrup_dia, tieMidStirrupDia},
      {keys::mid_stirrup_space, tieMidStirrupSpace},
  };
  for (const auto& [key, widget] : registered) register_field(key, widget);

  connect_user_action(tieLayoutOpenBtn, this, [this] { _open_tie_layout_dialog(); });
  connect_user_action(tieLayoutResetBtn, this, [this] { _reset_tie_layout_payload(); });
  // The mark goes through the summary and not just the strip, because the label's first line
  // depends on the mark field. The strip is refreshed at the end of that same call.
  connect(tieMark, &QLineEdit::textChanged, this, [this] {
    if (refresh_hold_ == 0) _update_tie_layout_summary();
  });
  // Only these feed the preview: the length, section, quantity and grade follow the sketch,
  // whose apply refreshes once at its end.
  const auto refresh_strip = [this] { refresh_after_field_change(); };
  // The slot takes no arguments, so one lambda serves the double spin box, the combos and the
  // integer spin boxes; Qt drops the values their signals carry.
  connect(tieB0Thick, &QDoubleSpinBox::valueChanged, this, refresh_strip);
  for (QComboBox* combo : {tieFormType, tieB0Type, tieSupportTopDia, tieSupportBotDia, tieSupportStirrupDia,
                           tieMidTopDia, tieMidBotDia, tieMidStirrupDia}) {
    connect(combo, &QComboBox::currentIndexChanged, this, refresh_strip);
  }
  for (QSpinBox* box :
       {tieSupportTopBar, tieSupportBotBar, tieSupportStirrupSpace, tieMidTopBar, tieMidBotBar, tieMidStirrupSpace}) {
    connect(box, &QSpinBox::valueChanged, this, refresh_strip);
  }
  // Comes after the registration because the mirrors to lock are given by name. The refresh
  // follows last, when all fields can be read.
  _sync_tie_input_mode_visibility();
  refresh_all();
}

// There is no mode to choose between: the sketch group is always shown and the mirrored fields are
// always locked, which fits the constant "sketch" that finished_payload writes as the input mode.
void TieBeamForm::_sync_tie_input_mode_visibility() {
  tieLayoutGroup->show();
  lock_sketch_mirrors(*this, sketch_link::TIE_BEAM_LINK_NAMES);
  refresh_section_layout();
}

void TieBeamForm::refresh_after_field_change() {
  // A refresh asked for during a hold is dropped, not queued. Code that raises the counter must
  // therefore refresh once after lowering it, or the strip keeps its old figures.
  if (refresh_hold_ > 0) return;
  _update_tie_output_geometry();
}

// One call is enough, since the summary update ends by updating the strip.
void TieBeamForm::refresh_all() { _update_tie_layout_summary(); }

// ---- Fields -----------------------------------------------------------------------------------

tb::TieBeamFields TieBeamForm::fields() const {
  // Sizes stay in millimetres and texts untrimmed here; tb::payload does the conversion to metres,
  // and problem() compares the millimetre values directly.
  tb::TieBeamFields values;
  values.mark = to_utf8(tieMark->text());
  values.floor = to_utf8(tieFloor->text());
  values.grid = to_utf8(tieGrid->text());
  values.qty = tieQty->value();
  values.concrete = combo_datum(tieConcrete);
  values.length_mm = tieLength->value();
  values.width_mm = tieWidth->value();
  values.height_mm = tieHeight->value();
  values.support_count = tieSupportCount->value();
  values.bar_length_mm = tieBarLength->value();
  values.hook_type = combo_datum(tieHookType);
  values.form_type = combo_datum(tieFormType);
  values.b0_thick_mm = tieB0Thick->value();
  values.b0_type = combo_datum(tieB0Type);
  const auto& bar_fields = sketch_link::TIE_BEAM_LINK_NAMES.bar_fields;
  // The name table sets the order of the slots, and problem() relies on it: slot 5 is the support
  // stirrup spacing and slot 11 the midspan one. A combo gives its datum, a spin box a whole
  // number, and a widget of neither kind leaves the slot at its default. The table may not be
  // longer than the twelve slots.
  for (size_t index = 0; index < bar_fields.size(); ++index) {
    QWidget* widget = field(bar_fields[index]);
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      values.bars[index] = combo_datum(combo);
    } else if (auto* box = qobject_cast<QSpinBox*>(widget)) {
      values.bars[index] = static_cast<long long>(box->value());
    }
  }
  values.start_host = to_utf8(tieStartHostMark->text());
  values.end_host = to_utf8(tieEndHostMark->text());
  values.internal_hosts = to_utf8(tieInternalHostMarks->text());
  return values;
}

// ---- The output strip and the summary -----------------------------------------------------------

void TieBeamForm::_clear_tie_output_geometry() { clear_output_cells(tieOutputCells); }

void TieBeamForm::_update_tie_output_geometry() {
  // No cells means the strip has not been built yet, so there is nothing to fill.
  if (tieOutputCells.empty()) return;
  // Without a sketch the hidden fields still hold their starting sizes. Clearing the cells here
  // keeps figures for a beam nobody drew off the strip.
  if (!sketch_link::holds_sketch(_tie_sketch_payload)) {
    _clear_tie_output_geometry();
    return;
  }
  // Works from get_data, so the figures come from the same payload a commit would store, including
  // the current bar and B0 choices.
  const sketch_link::StripQuantities quantities = tb::strip_quantities(_tie_preview_calculator_, get_data());
  for (const auto& [key, text] : tb::strip_texts(_tie_sketch_payload, combo_datum(tieB0Type), quantities)) {
    set_output_cell(tieOutputCells, key, text);
  }
}

void TieBeamForm::_update_tie_layout_summary() {
  // The label is null until build_form has made it. The strip is updated either way and has its
  // own check for missing cells.
  if (tieLayoutSummary) tieLayoutSummary->setText(tb::summary_text(_tie_sketch_payload, to_utf8(tieMark->text())));
  _update_tie_output_geometry();
}

// ---- The form protocol --------------------------------------------------------------------------

Json TieBeamForm::get_data() {
  engine::TieBeamPayload payload;
  // Fills the payload from the registered widgets first; the loop after it then overwrites the
  // combo values only, so the order matters. Line edits and spin boxes keep what was collected.
  collect_fields(payload);
  // The combos give their data as they hold it, a diameter entry included.
  for (engine::KeyValue* value : payload.key_values()) {
    if (auto* combo = qobject_cast<QComboBox*>(field(to_qstring(value->key())))) value->set(combo_datum(combo));
  }
  // The payload is moved because it is not used again; the rules add the constant keys and the
  // sketch keys.
  return tb::finished_payload(std::move(payload), _tie_sketch_payload);
}

bool TieBeamForm::validate() {
  // Only the first failed check is reported, so a user with two mistakes sees the second warning
  // after correcting the first. Nothing in the form is changed by the check.
  const std::optional<QString> problem = tb::problem(fields(), _tie_sketch_payload);
  if (!problem) return true;
  themed_warning(this, "Validasi Error", *problem);
  return false;
}

}  // namespace kalvoro::ui
