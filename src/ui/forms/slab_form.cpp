/*
 * Keeps a slab's input in two places, the mostly hidden fields and the kept sketch payload, and
 * joins them when data is asked for. The sketch dialog is seeded from both; what it applies
 * replaces the kept sketch and is written back into the fields. A draft with a sketch is restored
 * along that same path. Field changes refresh the output strip and sometimes the summary, unless
 * refresh_hold_ is above zero. The rules for texts, checks and quantities sit in slab_form
 * functions, which work on a snapshot of the fields and the sketch.
 */
#include "ui/forms/slab_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/common/convert.h"
#include "core/common/errors.h"
#include "core/common/text.h"
#include "core/engine/constants.h"
#include "core/engine/slab_payload.h"
#include "ui/forms/form_values.h"
#include "ui/kit/action_guard.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/sketches/slab_sketch_dialog.h"

namespace kalvoro::ui {

namespace {

// The least thickness and B0 thickness the sketch's properties may set (mm).
constexpr double kMinThickMm = 70.0;
// Both limits equal the lower ends of the matching spin boxes in build_form, 70 and 50, and should
// change together with them.
constexpr double kMinB0Mm = 50.0;

constexpr int kHostMarksWidth = 280;
constexpr const char* kHostHintStyle = "QLabel { color: #4a5d7a; font-size: 11px; font-weight: normal; }";

// A null pointer, a JSON null and an empty string count as missing, while a number counts as
// present even when it is 0. The type is tested first because get_ref throws on a value that is
// not a string.
bool present_and_not_empty(const Json* value) {
  if (!value || value->is_null()) return false;
  return !(value->is_string() && value->get_ref<const std::string&>().empty());
}

}  // namespace

// No widget exists yet after this: a virtual call made by the BaseForm constructor could not reach
// the build_form of this class.
SlabForm::SlabForm(QWidget* parent)
    : BaseForm("slab", "Input Data Pelat (Slab)", parent), _slab_sketch_payload(slab_form::empty_sketch()) {}

// ---- Building ---------------------------------------------------------------------------------

void SlabForm::build_form(QVBoxLayout* layout) {
  // Sketch and calculator start afresh with the widgets, so new default fields do not meet an
  // older sketch.
  _slab_sketch_payload = slab_form::empty_sketch();
  _slab_preview_calculator = engine::Calculator();
  _section_grid_pack_left = true;

  // The second text of each pair must match a key that slab_form::strip_texts returns.
  // set_output_cell ignores an unknown key, so a misspelt one would show up only as a cell that
  // stays blank.
  const OutputGeometryStrip strip = build_output_geometry_strip(*this, {{"MARK", "mark"},
                                                                        {"FLOOR", "floor"},
                                                                        {"SKETCH", "host"},
                                                                        {"SIZE", "size"},
                                                                        {"AREA (M2)", "area"},
                                                                        {"REBAR (KG)", "rebar"},
                                                                        {"BETON (M3)", "beton"},
                                                                        {"FORMWORK (M2)", "formwork"},
                                                                        {"B0 (M3)", "b0"}});
  slabOutputGroup = strip.group;
  slabOutputCells = strip.cells;
  const SketchWorkspaceGroup workspace =
      build_sketch_workspace_group(*this, {.empty_summary = slab_form::EMPTY_SUMMARY_TEXT, .hint = slab_form::HINT_TEXT});
  slabLayoutGroup = workspace.group;
  slabLayoutOpenBtn = workspace.open_button;
  slabLayoutResetBtn = workspace.reset_button;
  slabLayoutSummary = workspace.summary;
  slabLayoutHint = workspace.hint;
  layout->addWidget(slabOutputGroup);
  layout->addWidget(slabLayoutGroup);

  const QString text_style = create_input_style(false);
  const QString number_style = create_input_style(true);
  slabMark = new QLineEdit;
  slabMark->setPlaceholderText("S-01");
  slabFloor = new QLineEdit;
  slabFloor->setPlaceholderText("Lantai 1");
  slabQty = new QSpinBox;
  slabQty->setRange(1, 9999);
  slabHostBeamMarks = new QLineEdit;
  slabHostBeamMarks->setPlaceholderText("B-01, B-02, B-03");
  slabConcrete = new QComboBox;
  // The grade is stored as text and as datum; the findData call below and combo_datum in get_data
  // depend on the datum.
  for (const QString& grade : CONCRETE_OPTIONS) slabConcrete->addItem(grade, grade);
  // If K250 were taken out of the options, findData would give -1 and the combo would start with
  // nothing selected.
  slabConcrete->setCurrentIndex(slabConcrete->findData("K250"));
  slabLength = millimetre_spin_box(100, 100000, 100, 5000);
  slabWidth = millimetre_spin_box(100, 100000, 100, 4000);
  slabThick = millimetre_spin_box(70, 500, 10, 120);
  slabOnGround = new QCheckBox;
  slabB0Thick = millimetre_spin_box(50, 300, 10, 50);
  slab_d_atas_x = diameter_combo(10);
  slab_d_atas_y = diameter_combo(10);
  slab_d_bawah_x = diameter_combo(13);
  slab_d_bawah_y = diameter_combo(13);
  slab_s_atas_x = spacing_spin_box();
  slab_s_atas_y = spacing_spin_box();
  slab_s_bawah_x = spacing_spin_box();
  slab_s_bawah_y = spacing_spin_box();
  for (QWidget* widget : std::initializer_list<QWidget*>{slabMark, slabFloor, slabHostBeamMarks, slabConcrete,
                                                        slab_d_atas_x, slab_d_atas_y, slab_d_bawah_x, slab_d_bawah_y}) {
    widget->setStyleSheet(text_style);
  }
  for (QWidget* widget : std::initializer_list<QWidget*>{slabQty, slabLength, slabWidth, slabThick, slabB0Thick,
                                                        slab_s_atas_x, slab_s_atas_y, slab_s_bawah_x, slab_s_bawah_y}) {
    widget->setStyleSheet(number_style);
  }

  // The host marks are the one field the sketch does not carry, so the user types them here.
  slabHostGroup = build_field_group(*this, "Host / Connection", {{"Beam Host Marks:", slabHostBeamMarks}});
  auto* host_hint = new QLabel("Pisahkan beberapa host balok dengan koma.", slabHostGroup);
  host_hint->setStyleSheet(kHostHintStyle);
  // The cast holds because build_field_group installs a QGridLayout. Labels take column 0 and
  // fields column 1, so column 2 of the only row is free for the hint.
  static_cast<QGridLayout*>(slabHostGroup->layout())->addWidget(host_hint, 0, 2);
  slabHostGroup->setProperty(SECTION_SPAN_PROPERTY, 2);
  slabHostGroup->setProperty(SECTION_ALIGNMENT_PROPERTY, int(Qt::AlignLeft));
  layout->addWidget(slabHostGroup);

  QGroupBox* general = build_field_group(*this, "Data Umum",
                                         {{"Mark/Group:", slabMark}, {"Floor:", slabFloor}, {"Quantity:", slabQty}});
  QGroupBox* sizes = build_field_group(*this, "Dimensi Pelat",
                                       {{"Mutu Beton:", slabConcrete},
                                        {"Panjang (mm):", slabLength},
                                        {"Lebar (mm):", slabWidth},
                                        {"Tebal (mm):", slabThick},
                                        {"Slab on Ground:", slabOnGround},
                                        {"Tebal B0 (mm):", slabB0Thick}});
  for (QGroupBox* group : {general, sizes}) group->setProperty(SECTION_SPAN_PROPERTY, 2);
  // These groups are never shown to the user here, yet their fields hold the slab's values: the
  // sketch's properties are written into them, and get_data and the preview read them.
  slabHiddenGroups = {
      general,
      sizes,
      build_field_group(*this, "Tulangan Atas Arah X", {{"Diameter:", slab_d_atas_x}, {"Jarak (mm):", slab_s_atas_x}}),
      build_field_group(*this, "Tulangan Atas Arah Y", {{"Diameter:", slab_d_atas_y}, {"Jarak (mm):", slab_s_atas_y}}),
      build_field_group(*this, "Tulangan Bawah Arah X",
                        {{"Diameter:", slab_d_bawah_x}, {"Jarak (mm):", slab_s_bawah_x}}),
      build_field_group(*this, "Tulangan Bawah Arah Y",
                        {{"Diameter:", slab_d_bawah_y}, {"Jarak (mm):", slab_s_bawah_y}}),
  };
  for (QGroupBox* group : slabHiddenGroups) {
    layout->addWidget(group);
    // A hidden widget keeps its value and still emits its change signals, so the refreshes
    // connected below work for these fields too.
    group->hide();
  }

  namespace keys = engine::slab_keys;
  // The pairs hold references to the key descriptors, not copies, so the descriptors must outlive
  // this array.
  const std::pair<const engine::KeyDescriptor&, QWidget*> registered[] = {
      {keys::mark, slabMark},
      {keys::floor, slabFloor},
      {keys::qty, slabQty},
      {keys::host_beam_marks, slabHostBeamMarks},
      {keys::concrete, slabConcrete},
      {keys::length, slabLength},
      {keys::width, slabWidth},
      {keys::thick, slabThick},
      {keys::on_ground, slabOnGround},
      {keys::b0_thick, slabB0Thick},
      {keys::top_x_dia, slab_d_atas_x},
      {keys::top_x_spacing, slab_s_atas_x},
      {keys::top_y_dia, slab_d_atas_y},
      {keys::top_y_spacing, slab_s_atas_y},
      {keys::bottom_x_dia, slab_d_bawah_x},
      {keys::bottom_x_spacing, slab_s_bawah_x},
      {keys::bottom_y_dia, slab_d_bawah_y},
      {keys::bottom_y_spacing, slab_s_bawah_y},
  };
  // The grade and the four diameters are registered like the rest, but get_data sets them once
  // more from the combo's datum after collecting.
  for (const auto& [key, widget] : registered) register_field(key, widget);

  connect_user_action(slabLayoutOpenBtn, this, [this] { _open_slab_sketch_dialog(); });
  connect_user_action(slabLayoutResetBtn, this, [this] { _reset_slab_sketch_payload(); });
  // The field signals are connected after the defaults were set above, so filling the widgets
  // starts no refresh; the timer at the end does the first one.
  const auto refresh_strip = [this] { refresh_after_field_change(false); };
  const auto refresh_both = [this] { refresh_after_field_change(true); };
  for (QLineEdit* edit : {slabMark, slabFloor, slabHostBeamMarks}) connect(edit, &QLineEdit::textChanged, this, refresh_both);
  for (QSpinBox* box : {slabQty, slab_s_atas_x, slab_s_atas_y, slab_s_bawah_x, slab_s_bawah_y}) {
    connect(box, &QSpinBox::valueChanged, this, refresh_strip);
  }
  for (QDoubleSpinBox* box : {slabLength, slabWidth}) connect(box, &QDoubleSpinBox::valueChanged, this, refresh_both);
  for (QDoubleSpinBox* box : {slabThick, slabB0Thick}) connect(box, &QDoubleSpinBox::valueChanged, this, refresh_strip);
  connect(slabOnGround, &QCheckBox::toggled, this, refresh_strip);
  for (QComboBox* combo : {slabConcrete, slab_d_atas_x, slab_d_atas_y, slab_d_bawah_x, slab_d_bawah_y}) {
    connect(combo, &QComboBox::currentIndexChanged, this, refresh_strip);
  }
  // Once the defaults are in.
  QTimer::singleShot(0, this, [this] { refresh_all(); });
}

// The width can be set only once build_form has created the field, so the base call has to stay
// first.
void SlabForm::initialise() {
  BaseForm::initialise();
  // A few comma-separated marks stay readable.
  slabHostBeamMarks->setFixedWidth(kHostMarksWidth);
}

// A refresh refused during a hold is dropped, not queued. Whoever holds must therefore call
// refresh_all afterwards, or the strip and the summary stay at the old values.
void SlabForm::refresh_after_field_change(bool summary_too) {
  if (refresh_hold_ > 0) return;
  _update_slab_output_geometry();
  if (summary_too) _update_slab_sketch_summary();
}

// Does not look at refresh_hold_, so it updates both views whatever the count.
void SlabForm::refresh_all() {
  _update_slab_output_geometry();
  _update_slab_sketch_summary();
}

// ---- Fields -----------------------------------------------------------------------------------

QComboBox* SlabForm::diameter_field(size_t layer) const {
  // The order is top X, top Y, bottom X, bottom Y, as layers 0 to 3. It must agree with
  // engine::SLAB_MESHES, since loading and collecting use one index for both. The index is not
  // checked, so it has to be below 4.
  QComboBox* const diameters[] = {slab_d_atas_x, slab_d_atas_y, slab_d_bawah_x, slab_d_bawah_y};
  return diameters[layer];
}

QSpinBox* SlabForm::spacing_field(size_t layer) const {
  // Same order as the diameters, so that one layer number gives the diameter and the spacing of
  // the same mesh.
  QSpinBox* const spacings[] = {slab_s_atas_x, slab_s_atas_y, slab_s_bawah_x, slab_s_bawah_y};
  return spacings[layer];
}

// Takes a snapshot, so the slab_form functions need no widgets. Sizes stay in millimetres as
// shown, unlike the metres used to seed the sketch.
slab_form::SlabFields SlabForm::fields() const {
  slab_form::SlabFields values;
  values.mark = to_utf8(slabMark->text());
  values.floor = to_utf8(slabFloor->text());
  values.host_beam_marks = to_utf8(slabHostBeamMarks->text());
  values.qty = slabQty->value();
  values.concrete = combo_datum(slabConcrete);
  values.length_mm = slabLength->value();
  values.width_mm = slabWidth->value();
  values.thick_mm = slabThick->value();
  values.b0_mm = slabB0Thick->value();
  values.on_ground = slabOnGround->isChecked();
  for (size_t layer = 0; layer < 4; ++layer) {
    values.diameters[layer] = combo_diameter(diameter_field(layer));
    values.spacings[layer] = spacing_field(layer)->value();
  }
  return values;
}

// Compared with the engine's slab defaults and not with emptiness, because the spin boxes hold a
// value even when the user has entered nothing.
bool SlabForm::_has_slab_manual_input() const {
  return slab_form::has_manual_input(fields(), engine::element_defaults("slab"));
}

// Writes the slab's properties but not its length, width or host marks, which come by other ways.
// Each setter may emit a change signal, so the caller holds the refreshes around the call.
void SlabForm::apply_props_to_fields(const Json& props) {
  const engine::SlabPayload slab = engine::SlabPayload::from_json(props);
  slabMark->setText(to_qstring(to_text(slab.mark.stored())));
  slabFloor->setText(to_qstring(to_text(slab.floor.stored())));
  const long long qty = slab.qty.present() ? to_int(slab.qty.stored(), 0) : 0;
  // The quantity stays within 1 and the box's maximum: a missing one reads as 0 and becomes 1, and
  // 12000 becomes 9999. Clamping comes before the cast, so a huge number cannot wrap round in an
  // int.
  slabQty->setValue(static_cast<int>(std::clamp<long long>(qty, 1, slabQty->maximum())));
  // A missing grade, or one the list lacks, leaves the current selection.
  if (slab.concrete.present()) {
    if (const int index = find_combo_data(slabConcrete, slab.concrete.stored()); index >= 0) {
      slabConcrete->setCurrentIndex(index);
    }
  }
  // With no size returned the thickness stays as it is. The box's own range of 70 to 500 applies
  // to the value as well.
  if (const auto thick = slab_form::props_size_mm(props, engine::slab_keys::thick, kMinThickMm)) {
    slabThick->setValue(*thick);
  }
  slabOnGround->setChecked(to_bool(slab.on_ground.stored(), false));
  if (const auto b0 = slab_form::props_size_mm(props, engine::slab_keys::b0_thick, kMinB0Mm)) {
    slabB0Thick->setValue(*b0);
  }
  for (size_t layer = 0; layer < 4; ++layer) {
    // A mesh entry holds pointers to members of SlabPayload, so one loop body reads the diameter
    // and spacing of all four layers.
    const engine::SlabMesh& mesh = engine::SLAB_MESHES[layer];
    // A diameter the list lacks leaves the field as it is.
    const engine::KeyValue& dia = slab.*mesh.dia;
    const long long dia_mm = dia.present() ? to_int(dia.stored(), 0) : 0;
    if (const int index = find_combo_data(diameter_field(layer), Json(dia_mm)); index >= 0) {
      diameter_field(layer)->setCurrentIndex(index);
    }
    const engine::KeyValue& spacing = slab.*mesh.spacing;
    // A missing or empty spacing leaves the box alone. Text that cannot be read as a number falls
    // back to the box's present value, and the result is clamped to the box's range before the
    // cast to int.
    if (present_and_not_empty(spacing.stored_or_null())) {
      QSpinBox* box = spacing_field(layer);
      box->setValue(static_cast<int>(std::clamp<long long>(to_int(spacing.stored(), box->value()), box->minimum(),
                                                           box->maximum())));
    }
  }
}

// ---- The sketch -------------------------------------------------------------------------------

SlabSketchDialog* SlabForm::_create_slab_layout_dialog(QWidget* parent) {
  // The options are a copy of the form's state, so edits in the dialog reach the form only through
  // its applied signal. The caller deletes the dialog.
  SlabSketchOptions options;
  // The form's length and width go along in metres, 5000 mm as 5.0, beside the kept sketch from
  // which the segments are seeded.
  options.segments = slab_form::seed_segments(_slab_sketch_payload, _mm_to_m_value(slabLength->value()),
                                              _mm_to_m_value(slabWidth->value()));
  options.voids = _slab_sketch_payload.value("voids", Json::array());
  // An index of -1 stands for no selection and is also the value when the sketch carries none.
  options.selected_segment_index = value_int(_slab_sketch_payload, "selected_segment_index", -1);
  options.selected_void_index = value_int(_slab_sketch_payload, "selected_void_index", -1);
  options.slab_props = engine::SlabPayload::from_json(slab_form::sketch_props(fields()));
  // A QPointer turns null when the form is destroyed, so the dialog can tell that its launcher is
  // gone.
  options.launcher_form = QPointer<QObject>(this);
  options.parent = parent ? parent : this;
  return SlabSketchDialog::create<SlabSketchDialog>(options);
}

void SlabForm::_open_slab_sketch_dialog() {
  // The dialog is a child of the form and dies with it if the form is destroyed while the dialog
  // runs. The QPointer is null then, and deleting null does nothing, so the dialog is not deleted
  // twice.
  QPointer<SlabSketchDialog> dialog(_create_slab_layout_dialog(this));
  // The form takes over the payload at the signal itself, not when the dialog returns, so closing
  // the dialog afterwards does not undo what was applied.
  connect(dialog, &SlabSketchDialog::applied, this,
          [this](const Json& payload) { run_user_action(this, [&] { _apply_slab_sketch_payload(payload); }); });
  exec_dialog(*dialog);
  // The dialog is the form's child; it is gone already when the form went during the run.
  delete dialog.data();
}

// The sketch is replaced first, because the bounding sizes and the refresh below read the kept
// one. Fields are then changed under a hold, and a single refresh follows instead of one preview
// calculation for each changed field.
void SlabForm::_apply_slab_sketch_payload(const Json& payload) {
  _slab_sketch_payload = slab_form::kept_sketch(payload);
  {
    const RefreshHold held(refresh_hold_);
    // Empty properties are skipped, as writing them would set the quantity to 1, the result for a
    // missing one.
    if (const Json* props = find_key(payload, "slab_props"); props && props->is_object() && !props->empty()) {
      apply_props_to_fields(*props);
    }
    const Json& summary = _slab_sketch_payload["summary"];
    const double length = slab_form::summary_number(summary, "bounding_length_m");
    const double width = slab_form::summary_number(summary, "bounding_width_m");
    // The bounding box comes in metres and the field takes millimetres, so 6.5 becomes 6500. A
    // size of zero or less leaves the field as it is.
    if (length > 0.0) slabLength->setValue(length * 1000.0);
    if (width > 0.0) slabWidth->setValue(width * 1000.0);
  }
  refresh_all();
  // Emitted after the sketch is in place, so a listener that asks supports_sketch_pdf_export gets
  // the new answer.
  emit sketch_export_state_changed();
}

// Drops only the sketch. The fields keep their values, including the length and width a former
// sketch wrote, so the strip can stay filled if they count as manual input.
void SlabForm::_reset_slab_sketch_payload() {
  _slab_sketch_payload = slab_form::empty_sketch();
  refresh_all();
  emit sketch_export_state_changed();
}

void SlabForm::_update_slab_sketch_summary() {
  // The label is null until build_form has run.
  if (!slabLayoutSummary) return;
  slabLayoutSummary->setText(slab_form::summary_text(_slab_sketch_payload, fields(), _has_slab_manual_input()));
}

// ---- The output strip --------------------------------------------------------------------------

void SlabForm::_clear_slab_output_geometry() { clear_output_cells(slabOutputCells); }

// With neither a sketch nor manual input the strip is blanked, so the defaults do not appear as a
// computed slab. Otherwise the quantities come from get_data, the same payload the form hands out.
void SlabForm::_update_slab_output_geometry() {
  if (!slabOutputGroup || slabOutputCells.empty()) return;
  if (!slab_form::has_sketch(_slab_sketch_payload) && !_has_slab_manual_input()) {
    _clear_slab_output_geometry();
    return;
  }
  const Json payload = get_data();
  const slab_form::PreviewQuantities quantities = slab_form::preview_quantities(_slab_preview_calculator, payload);
  // Cells are matched by key, not by position, so the order of the strip's columns can change
  // freely.
  for (const auto& [key, text] : slab_form::strip_texts(payload, _slab_sketch_payload, quantities)) {
    set_output_cell(slabOutputCells, key, text);
  }
}

// ---- The form protocol --------------------------------------------------------------------------

Json SlabForm::get_data() {
  // The order matters: collect_fields fills the registered keys, the combo values then replace
  // what it put there for grade and diameters, and complete_payload comes last with the kept
  // sketch, when the field values are in.
  engine::SlabPayload payload;
  collect_fields(payload);
  // A grade entry without a datum gives its text, a diameter entry its millimetres.
  payload.concrete.set(combo_datum(slabConcrete));
  // Runs over the engine's meshes while diameter_field knows four layers, so a fifth mesh would
  // need a fifth combo there.
  for (size_t layer = 0; layer < engine::SLAB_MESHES.size(); ++layer) {
    (payload.*engine::SLAB_MESHES[layer].dia).set(combo_diameter(diameter_field(layer)));
  }
  slab_form::complete_payload(payload, _slab_sketch_payload);
  return payload.to_json();
}

// Shows at most one message per call and changes no field; the form counts as valid when
// slab_form::problem returns nothing.
bool SlabForm::validate() {
  const std::optional<QString> problem = slab_form::problem(fields(), _slab_sketch_payload);
  if (!problem) return true;
  themed_warning(this, "Validasi Error", *problem);
  return false;
}

// Takes one of two ways. A draft with segments or a summary goes through
// _apply_slab_sketch_payload like a sketch from the dialog; one with neither is restored field by
// field by the base class. Data that is not an object changes nothing.
void SlabForm::restore_draft_data(const Json& data) {
  if (!data.is_object()) return;
  const engine::SlabPayload draft = engine::SlabPayload::from_json(data);
  Json segments = Json::array();
  if (const Json& rows = draft.sketch_segments.stored(); rows.is_array()) {
    for (const Json& row : rows) {
      // Rows that are not objects are dropped, so a list holding only such rows counts as having
      // no segments.
      if (row.is_object()) segments.push_back(row);
    }
  }
  const Json& summary = draft.sketch_summary.stored();
  const Json kept_summary = summary.is_object() ? summary : Json::object();
  // A summary alone is enough for this way, since its bounding sizes can still set the length and
  // width.
  if (!segments.empty() || !kept_summary.empty()) {
    // The sketch road: the draft's values are the slab properties. The host marks are
    // restored too, or the marks the user typed would be lost at the next start.
    if (draft.host_beam_marks.present()) {
      // No refresh is needed when this hold ends, because the apply call that follows does one.
      const RefreshHold held(refresh_hold_);
      slabHostBeamMarks->setText(to_qstring(to_text(draft.host_beam_marks.stored())));
    }
    // The whole draft serves as slab_props, since it stores the slab's properties under the same
    // payload keys. No selection is restored, hence -1 for both indexes.
    _apply_slab_sketch_payload(
        Json{{"segments", segments},
             {"voids", draft.sketch_voids.present() ? draft.sketch_voids.stored() : Json::array()},
             {"summary", kept_summary},
             {"selected_segment_index", -1},
             {"selected_void_index", -1},
             {"slab_props", data}});
    return;
  }
  {
    // The base class may set many fields here, so the refreshes wait for the single one below.
    const RefreshHold held(refresh_hold_);
    BaseForm::restore_draft_data(data);
  }
  refresh_all();
  emit sketch_export_state_changed();
}

// ---- Sketch PDF -------------------------------------------------------------------------------

bool SlabForm::supports_sketch_pdf_export() { return slab_form::has_exportable_sketch(_slab_sketch_payload); }

// Returns nothing both when there is no sketch to export and when no path was chosen; only the
// first case shows a message.
std::optional<QString> SlabForm::export_sketch_pdf(QWidget* parent) {
  QWidget* owner = parent ? parent : this;
  if (!supports_sketch_pdf_export()) {
    themed_information(owner, "Export Sketch PDF", "Belum ada gambar sketch slab yang bisa diexport.");
    return std::nullopt;
  }
  const std::optional<QString> path = prompt_structure_sketch_pdf_path(owner, slabMark->text(), "Slab");
  if (!path) return std::nullopt;
  return export_sketch_pdf_to_path(*path);
}

QString SlabForm::export_sketch_pdf_to_path(const QString& path) {
  // Checked again because this method can be called without the prompt above. It throws instead of
  // opening a message box, so the caller decides how to report it.
  if (!supports_sketch_pdf_export()) throw InvalidInputError("Belum ada sketch slab yang bisa diexport.");
  const DrawingNoteRows rows = _slab_sketch_info_rows();
  // The drawing comes from a dialog built just for the export from the kept sketch and the current
  // fields. The unique_ptr deletes it on return or on an exception, which also takes it off the
  // form's list of children.
  std::unique_ptr<SlabSketchDialog> dialog(_create_slab_layout_dialog(this));
  return export_structure_sketch_pdf_from_dialog(dialog.get(), path, slab_form::pdf_title(to_utf8(slabMark->text())),
                                                 rows);
}

DrawingNoteRows SlabForm::_slab_sketch_info_rows() {
  // The thickness is passed in millimetres straight from its field, beside the payload from
  // get_data.
  return slab_form::note_rows(_slab_preview_calculator, get_data(), _slab_sketch_payload, slabThick->value());
}

}  // namespace kalvoro::ui
