/*
 * Builds the footing tab's widgets and turns them, together with the sketch kept in
 * _foot_sketch_payload, into footing payloads for preview, commit, draft and PDF. Preview,
 * validation, commit and the PDF notes first ask _build_footing_items_from_sketch for one payload
 * per sketched footing; an empty result means that the hidden fields supply a single manual
 * footing through _manual_foot_data. A sketch applied in the dialog comes back through
 * _apply_foot_sketch_payload, which replaces the kept sketch, writes its template into the fields
 * and then refreshes summary and strip. Sizes are millimetres in the boxes and metres in the
 * payloads, so each crossing between them scales by 1000.
 */
#include "ui/forms/footing_form.h"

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
#include <exception>
#include <memory>

#include "core/common/convert.h"
#include "core/common/errors.h"
#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/engine/aggregation.h"
#include "core/engine/constants.h"
#include "core/engine/footing_calculation.h"
#include "core/engine/footing_payload.h"
#include "core/geometry/sketch_rows.h"
#include "ui/forms/footing_form_rules.h"
#include "ui/forms/form_values.h"
#include "ui/forms/option_lists.h"
#include "ui/kit/action_guard.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/sketches/footing_sketch_dialog.h"

namespace kalvoro::ui {

namespace gk = geometry::rows::grid_sketch_keys;

namespace {

constexpr const char* kHint =
    "Gunakan Sketch Workspace untuk membentuk garis as footing, lalu insert footing pada node. Setiap footing akan "
    "otomatis diberi kode F-01, F-02, dst dan diinput sebagai item terpisah.";

// The smallest sizes a template may put into the millimetre boxes.
constexpr double kMinLengthMm = 500.0;
constexpr double kMinThickMm = 200.0;
constexpr double kMinB0Mm = 50.0;
// Sizes differing by less than this count as unchanged from the defaults (m).
constexpr double kSizeTolerance = 1e-9;

namespace keys = engine::footing_keys;
using footing_form::DIAMETER_KEYS;
using footing_form::SPACING_KEYS;

// The value a key holds in a payload, null when absent.
Json held(const Json& payload, const engine::KeyDescriptor& key) {
  // A missing key comes back as a null Json instead of failing, so the copy lambdas below write an
  // explicit null for it.
  const Json* value = find_key(payload, key.key);
  return value ? *value : Json();
}

// Falls back both when the value is missing and when it does not convert to a number.
double number_of(const Json& value, double fallback) {
  const auto number = to_optional_double(value);
  return number ? *number : fallback;
}

}  // namespace

FootingForm::FootingForm(QWidget* parent)
    : BaseForm("footing", "Input Data Footing", parent), _foot_sketch_payload(footing_form::empty_sketch()) {}

// ---- Building ---------------------------------------------------------------------------------

void FootingForm::build_form(QVBoxLayout* layout) {
  // Sketch, calculator and layout flag start afresh with each build, so nothing of an earlier
  // sketch is paired with newly made default fields.
  _foot_sketch_payload = footing_form::empty_sketch();
  _foot_preview_calculator = engine::Calculator();
  _section_grid_pack_left = true;

  // The second text of each pair is the cell's name; _update_foot_output_geometry writes to the
  // cells by these same names, so rename them in both places.
  const OutputGeometryStrip strip =
      build_output_geometry_strip(*this, {{"MARK", "mark"},
                                          {"FLOOR", "floor"},
                                          {"GRID", "grid"},
                                          {"FOOTINGS", "footings"},
                                          {"SIZE RANGE", "size"},
                                          {"BETON (M3)", "beton"},
                                          {"FORMWORK (M2)", "formwork"},
                                          {"REBAR (KG)", "rebar"},
                                          {"B0 (M3)", "b0"}});
  footOutputGroup = strip.group;
  footOutputCells = strip.cells;
  const SketchWorkspaceGroup workspace =
      build_sketch_workspace_group(*this, {.empty_summary = footing_form::EMPTY_SUMMARY_TEXT, .hint = kHint});
  footLayoutGroup = workspace.group;
  footLayoutOpenBtn = workspace.open_button;
  footLayoutResetBtn = workspace.reset_button;
  footLayoutSummary = workspace.summary;
  footLayoutHint = workspace.hint;
  layout->addWidget(footOutputGroup);
  layout->addWidget(footLayoutGroup);

  const QString text_style = create_input_style(false);
  const QString number_style = create_input_style(true);
  footMark = new QLineEdit;
  footMark->setPlaceholderText("F-01");
  footFloor = new QLineEdit;
  footFloor->setPlaceholderText("Lantai 1");
  footQty = new QSpinBox;
  footQty->setRange(1, 9999);
  footConcrete = new QComboBox;
  for (const QString& grade : CONCRETE_OPTIONS) footConcrete->addItem(grade, grade);
  // findData gives -1 for a datum the list lacks, and setCurrentIndex(-1) leaves the combo without
  // a selection, so K250 has to stay in CONCRETE_OPTIONS.
  footConcrete->setCurrentIndex(footConcrete->findData("K250"));
  // The 500, 200 and 50 passed first to these boxes match kMinLengthMm, kMinThickMm and kMinB0Mm,
  // which apply_template_to_fields uses to raise small sizes. Change each pair together.
  footLength = millimetre_spin_box(500, 10000, 100, 2500);
  footWidth = millimetre_spin_box(500, 10000, 100, 2500);
  footThick = millimetre_spin_box(200, 2000, 10, 300);
  foot_d_atas_x = diameter_combo(13);
  foot_d_atas_y = diameter_combo(13);
  foot_d_bawah_x = diameter_combo(16);
  foot_d_bawah_y = diameter_combo(16);
  foot_s_atas_x = spacing_spin_box();
  foot_s_atas_y = spacing_spin_box();
  foot_s_bawah_x = spacing_spin_box();
  foot_s_bawah_y = spacing_spin_box();
  footB0Thick = millimetre_spin_box(50, 300, 1, 50);
  footFormType = new QComboBox;
  populate_formwork_combo(footFormType);
  footFormType->setCurrentIndex(footFormType->findData("batako"));
  footB0Type = new QComboBox;
  populate_lantai_kerja_combo(footB0Type);

  for (QWidget* widget : std::initializer_list<QWidget*>{footMark, footFloor, footConcrete, foot_d_atas_x, foot_d_atas_y,
                                                        foot_d_bawah_x, foot_d_bawah_y, footFormType, footB0Type}) {
    widget->setStyleSheet(text_style);
  }
  for (QWidget* widget : std::initializer_list<QWidget*>{footQty, footLength, footWidth, footThick, foot_s_atas_x,
                                                        foot_s_atas_y, foot_s_bawah_x, foot_s_bawah_y, footB0Thick}) {
    widget->setStyleSheet(number_style);
  }

  footFieldGroups = {
      build_field_group(*this, "Data Umum",
                  {{"Mark/Group:", footMark}, {"Floor:", footFloor}, {"Quantity:", footQty}, {"Mutu Beton:", footConcrete}}),
      build_field_group(*this, "Dimensi Footing",
                  {{"Panjang X (mm):", footLength}, {"Lebar Y (mm):", footWidth}, {"Tebal (mm):", footThick}}),
      build_field_group(*this, "Tulangan Atas Arah X", {{"Diameter:", foot_d_atas_x}, {"Jarak (mm):", foot_s_atas_x}}),
      build_field_group(*this, "Tulangan Atas Arah Y", {{"Diameter:", foot_d_atas_y}, {"Jarak (mm):", foot_s_atas_y}}),
      build_field_group(*this, "Tulangan Bawah Arah X", {{"Diameter:", foot_d_bawah_x}, {"Jarak (mm):", foot_s_bawah_x}}),
      build_field_group(*this, "Tulangan Bawah Arah Y", {{"Diameter:", foot_d_bawah_y}, {"Jarak (mm):", foot_s_bawah_y}}),
      build_field_group(*this, "Lantai Kerja (B0)",
                  {{"Tebal B0 (mm):", footB0Thick}, {"Tipe Formwork:", footFormType}, {"Tipe Lantai Kerja:", footB0Type}}),
  };
  // The groups join the layout and are then hidden. Their widgets stay alive and keep their
  // values, which every manual payload and sketch template is read from.
  for (QGroupBox* group : footFieldGroups) {
    layout->addWidget(group);
    group->hide();
  }

  namespace keys = engine::footing_keys;
  // The pairs hold references to the key descriptors, not copies. A widget left out here is not
  // registered with the base form under its payload key.
  const std::pair<const engine::KeyDescriptor&, QWidget*> fields[] = {
      {keys::mark, footMark},
      {keys::floor, footFloor},
      {keys::qty, footQty},
      {keys::concrete, footConcrete},
      {keys::length, footLength},
      {keys::width, footWidth},
      {keys::thick, footThick},
      {keys::top_x_dia, foot_d_atas_x},
      {keys::top_x_spacing, foot_s_atas_x},
      {keys::top_y_dia, foot_d_atas_y},
      {keys::top_y_spacing, foot_s_atas_y},
      {keys::bottom_x_dia, foot_d_bawah_x},
      {keys::bottom_x_spacing, foot_s_bawah_x},
      {keys::bottom_y_dia, foot_d_bawah_y},
      {keys::bottom_y_spacing, foot_s_bawah_y},
      {keys::b0_thick, footB0Thick},
      {keys::form_type, footFormType},
      {keys::b0_type, footB0Type},
  };
  for (const auto& [key, widget] : fields) register_field(key, widget);

  connect_user_action(footLayoutOpenBtn, this, [this] { _open_foot_sketch_dialog(); });
  connect_user_action(footLayoutResetBtn, this, [this] { _reset_foot_sketch_payload(); });
  // The change signals are connected after the defaults above were set, so filling in those
  // defaults does not start a refresh for each field.
  const auto refresh_strip = [this] { refresh_after_field_change(false); };
  for (QLineEdit* edit : {footMark, footFloor}) {
    connect(edit, &QLineEdit::textChanged, this, [this] { refresh_after_field_change(true); });
  }
  for (QSpinBox* box : {footQty, foot_s_atas_x, foot_s_atas_y, foot_s_bawah_x, foot_s_bawah_y}) {
    connect(box, &QSpinBox::valueChanged, this, refresh_strip);
  }
  for (QDoubleSpinBox* box : {footLength, footWidth, footThick, footB0Thick}) {
    connect(box, &QDoubleSpinBox::valueChanged, this, refresh_strip);
  }
  for (QComboBox* combo :
       {footConcrete, foot_d_atas_x, foot_d_atas_y, foot_d_bawah_x, foot_d_bawah_y, footFormType, footB0Type}) {
    connect(combo, &QComboBox::currentIndexChanged, this, refresh_strip);
  }
  // Once the defaults are in.
  QTimer::singleShot(0, this, [this] {
    // A zero timer fires from the event loop, after this function has returned. With the form as
    // its context, the call is dropped if the form is destroyed first.
    _update_foot_output_geometry();
    _update_foot_sketch_summary();
  });
}

// Entry point for the field signals only. The apply, reset and restore paths call the two update
// methods directly, so a hold never suppresses their own final refresh.
void FootingForm::refresh_after_field_change(bool summary_too) {
  if (refresh_hold_ > 0) return;
  _update_foot_output_geometry();
  if (summary_too) _update_foot_sketch_summary();
}

// ---- Fields -----------------------------------------------------------------------------------

Json FootingForm::_manual_foot_data() const {
  engine::FootingPayload payload;
  // Collects the registered fields first; the explicit sets below then overwrite single entries,
  // so they must stay after this call.
  collect_fields(payload);
  // The mark and floor are stored trimmed, a blank floor as "-"; a combo without a datum
  // gives its text and a diameter entry its millimetres; the fields hold no grid.
  const QString floor = footFloor->text().trimmed();
  payload.mark.set(to_utf8(footMark->text().trimmed()));
  payload.floor.set(floor.isEmpty() ? std::string("-") : to_utf8(floor));
  payload.grid.set("-");
  payload.concrete.set(combo_datum(footConcrete));
  // Entry i is stored through engine::FOOTING_MESHES[i], so this array must keep the order of that
  // table: atas x, atas y, bawah x, bawah y.
  const QComboBox* diameters[] = {foot_d_atas_x, foot_d_atas_y, foot_d_bawah_x, foot_d_bawah_y};
  for (std::size_t i = 0; i < std::size(diameters); ++i) {
    (payload.*engine::FOOTING_MESHES[i].dia).set(combo_diameter(diameters[i]));
  }
  payload.form_type.set(combo_datum(footFormType));
  payload.b0_type.set(combo_datum(footB0Type));
  // Marks the payload as coming from the fields; payloads built from sketch rows carry
  // "interactive_sketch" instead.
  payload.geometry_source.set("manual");
  return payload.to_json();
}

// Compares the fields with the engine's footing defaults and stops at the first difference. The
// result decides whether an unsketched form shows a preview and whether it is worth a draft, so
// widget defaults that drift from the engine's would make an untouched form count as filled in.
bool FootingForm::_has_foot_manual_input() const {
  const Json& defaults = engine::element_defaults("footing");
  for (const QLineEdit* edit : {footMark, footFloor}) {
    const QString text = edit->text().trimmed();
    if (!text.isEmpty() && text != "-") return true;
  }
  if (footQty->value() != value_int(defaults, keys::qty.key, 1)) return true;
  // Both sides pass through to_text, so the comparison is between texts and not between JSON
  // types.
  const auto differs_as_text = [&](const QComboBox* combo, const engine::KeyDescriptor& key) {
    return to_text(combo_datum(combo)) != to_text(held(defaults, key));
  };
  if (differs_as_text(footConcrete, keys::concrete)) return true;
  const std::pair<const engine::KeyDescriptor&, const QDoubleSpinBox*> sizes[] = {
      {keys::length, footLength}, {keys::width, footWidth}, {keys::thick, footThick}, {keys::b0_thick, footB0Thick}};
  for (const auto& [key, box] : sizes) {
    // The box holds millimetres and the default metres: 2500 becomes 2.5 and matches a default of
    // 2.5, while 2600 differs by 0.1 and counts as input. The tolerance absorbs rounding from the
    // division.
    if (std::fabs(box->value() / 1000.0 - value_double(defaults, key.key, 0.0)) > kSizeTolerance) return true;
  }
  if (differs_as_text(footFormType, keys::form_type) || differs_as_text(footB0Type, keys::b0_type)) return true;
  const QComboBox* diameters[] = {foot_d_atas_x, foot_d_atas_y, foot_d_bawah_x, foot_d_bawah_y};
  const QSpinBox* spacings[] = {foot_s_atas_x, foot_s_atas_y, foot_s_bawah_x, foot_s_bawah_y};
  for (int i = 0; i < 4; ++i) {
    // DIAMETER_KEYS and SPACING_KEYS are read at the same index as the widget arrays, so all four
    // lists must share one order.
    if (combo_diameter(diameters[i]) != value_int(defaults, DIAMETER_KEYS[i]->key, 0)) return true;
    if (spacings[i]->value() != value_int(defaults, SPACING_KEYS[i]->key, 0)) return true;
  }
  return false;
}

// Takes the values from the manual payload, so sizes are already in metres and a blank floor is
// "-". Mark, quantity and grid are left out because they belong to a single footing and not to a
// template.
Json FootingForm::template_props_from_fields() const {
  const Json manual = _manual_foot_data();
  Json props = Json::object();
  const auto copy = [&](const engine::KeyDescriptor& key) { props[std::string(key.key)] = held(manual, key); };
  for (const engine::KeyDescriptor* key : {&keys::floor, &keys::concrete, &keys::length, &keys::width, &keys::thick,
                                           &keys::form_type, &keys::b0_type, &keys::b0_thick}) {
    copy(*key);
  }
  for (const engine::KeyDescriptor* key : DIAMETER_KEYS) copy(*key);
  for (const engine::KeyDescriptor* key : SPACING_KEYS) copy(*key);
  return props;
}

// The reverse of template_props_from_fields: writes a template into the hidden fields with their
// signals blocked. Mark and quantity are not touched; _apply_foot_sketch_payload sets those
// itself.
void FootingForm::apply_template_to_fields(const Json& props) {
  QWidget* const blocked_fields[] = {footFloor,     footConcrete,   footLength,     footWidth,      footThick,
                                     footB0Thick,   footFormType,   footB0Type,     foot_d_atas_x,  foot_d_atas_y,
                                     foot_d_bawah_x, foot_d_bawah_y, foot_s_atas_x, foot_s_atas_y, foot_s_bawah_x,
                                     foot_s_bawah_y};
  std::vector<bool> was_blocked;
  // blockSignals returns the former state. Keeping it lets the last loop restore a widget that was
  // already blocked on entry instead of unblocking it.
  for (QWidget* widget : blocked_fields) was_blocked.push_back(widget->blockSignals(true));

  const std::string floor = trim(value_text(props, keys::floor.key));
  footFloor->setText(floor.empty() ? QString("-") : to_qstring(floor));
  // A grade or diameter the list lacks becomes an extra entry, so the manual payload carries
  // the template's own value.
  if (const Json* grade = find_key(props, keys::concrete.key)) select_combo_value(footConcrete, *grade);
  // Unlike the grade, a B0 type that the list lacks is ignored and the combo keeps its current
  // entry.
  if (const Json* b0 = find_key(props, keys::b0_type.key); b0 && find_combo_data(footB0Type, *b0) >= 0) {
    footB0Type->setCurrentIndex(find_combo_data(footB0Type, *b0));
  }
  if (const Json* form = find_key(props, keys::form_type.key)) {
    // The formwork type is matched without regard to case, so "Batako" selects the entry whose
    // datum is "batako". No match leaves the selection alone.
    const int index = find_combo_data(footFormType, *form, Qt::CaseInsensitive);
    if (index >= 0) footFormType->setCurrentIndex(index);
  }
  const std::pair<const engine::KeyDescriptor&, std::pair<QDoubleSpinBox*, double>> sizes[] = {
      {keys::length, {footLength, kMinLengthMm}},
      {keys::width, {footWidth, kMinLengthMm}},
      {keys::thick, {footThick, kMinThickMm}},
      {keys::b0_thick, {footB0Thick, kMinB0Mm}},
  };
  for (const auto& [key, target] : sizes) {
    // A missing size, a text that is no number and a zero all end up as 0 here, and the box then
    // keeps its current value.
    const double metres = number_of(held(props, key), 0.0);
    // Metres become millimetres and are raised to the minimum: a length of 0.4 gives 400 and is
    // set as 500, while 1.2 is set as 1200.
    if (metres != 0.0) target.first->setValue(std::max(metres * 1000.0, target.second));
  }
  QComboBox* const diameters[] = {foot_d_atas_x, foot_d_atas_y, foot_d_bawah_x, foot_d_bawah_y};
  QSpinBox* const spacings[] = {foot_s_atas_x, foot_s_atas_y, foot_s_bawah_x, foot_s_bawah_y};
  for (int i = 0; i < 4; ++i) {
    // A fractional diameter is cut to whole millimetres, 16.7 to 16, before it is looked up. A
    // value that is no number leaves the combo unchanged.
    if (const auto dia = to_optional_double(held(props, *DIAMETER_KEYS[i]))) {
      select_combo_value(diameters[i], Json(static_cast<long long>(std::trunc(*dia))), ExtraEntryText::diameter);
    }
    const Json* spacing = find_key(props, SPACING_KEYS[i]->key);
    // Null and the empty text mean that the template gives no spacing, so the box keeps its value.
    // Other text that is no number falls back to that same current value on the next line.
    if (spacing && !spacing->is_null() && !(spacing->is_string() && spacing->get_ref<const std::string&>().empty())) {
      spacings[i]->setValue(static_cast<int>(number_of(*spacing, spacings[i]->value())));
    }
  }
  // Must run after the last setter. A return added above this line would leave the fields blocked,
  // and later edits would no longer refresh the strip.
  for (size_t i = 0; i < std::size(blocked_fields); ++i) blocked_fields[i]->blockSignals(was_blocked[i]);
}

// ---- The sketch -------------------------------------------------------------------------------

std::vector<Json> FootingForm::_build_footing_items_from_sketch() const {
  // The hidden fields are passed along to fill what a sketched row leaves blank or zero. With no
  // sketched footings the vector is empty, which callers take as the sign to use the manual
  // footing.
  return footing_form::sketched_payloads(_foot_sketch_payload, _manual_foot_data());
}

// Returns a dialog that the caller must delete: _open_foot_sketch_dialog does so after the run,
// and the PDF export holds it in a unique_ptr.
FootingSketchDialog* FootingForm::_create_foot_layout_dialog(QWidget* parent) {
  const Json& kept = _foot_sketch_payload;
  Json props = template_props_from_fields();
  // Stored template entries win over the field values, and keys the stored template lacks keep
  // what the fields hold.
  if (const Json* stored = find_key(kept, gk::template_props.key); stored && stored->is_object()) props.update(*stored);
  FootingSketchOptions options;
  options.template_props = props;
  options.axis_segments = kept.value(gk::axis_segments.key, Json::array());
  // kept_sketch fills in every key that is looked up below. That matters because operator[] on a
  // const Json must not be given a missing key.
  const Json kept_copy = footing_form::kept_sketch(kept);
  options.x_axes = kept_copy[gk::x_axes.key];
  options.y_axes = kept_copy[gk::y_axes.key];
  options.footings = kept_copy[gk::footings.key];
  // An index of -1 means that no footing is selected.
  options.selected_footing_index = value_int(kept_copy, gk::selected_footing_index.key, -1);
  // A QPointer turns null when the form is destroyed, so the dialog never holds a dangling pointer
  // to its launcher.
  options.launcher_form = QPointer<QObject>(this);
  options.parent = parent ? parent : this;
  return FootingSketchDialog::create<FootingSketchDialog>(options);
}

void FootingForm::_open_foot_sketch_dialog() {
  // The guarded pointer is needed because the dialog is a child of this form and would be
  // destroyed with it while exec_dialog is still running.
  QPointer<FootingSketchDialog> dialog(_create_foot_layout_dialog(this));
  // The connection lasts as long as the dialog, so it can be applied several times in one run;
  // each time the kept sketch is replaced as a whole.
  connect(dialog, &FootingSketchDialog::applied, this,
          [this](const Json& payload) { run_user_action(this, [&] { _apply_foot_sketch_payload(payload); }); });
  exec_dialog(*dialog);
  // The dialog is the form's child; it is gone already when the form went during the run.
  delete dialog.data();
}

// Fields are written before the refresh, because the strip and the summary read both the sketch
// and the fields. The final signal tells listeners that the export state may have changed.
void FootingForm::_apply_foot_sketch_payload(const Json& payload) {
  _foot_sketch_payload = footing_form::kept_sketch(payload);
  {
    // apply_template_to_fields blocks its own widgets, but footMark and footQty below still send
    // their signals. The hold keeps those from refreshing halfway, and its scope ends before the
    // refresh calls.
    const RefreshHold held(refresh_hold_);
    const Json& props = _foot_sketch_payload[gk::template_props.key];
    if (!props.empty()) apply_template_to_fields(props);
    const Json& footings = _foot_sketch_payload[gk::footings.key];
    if (!footings.empty()) {
      // The first footing lends its mark to the form, where the PDF title and the suggested file
      // name read it. A blank mark becomes F-01.
      const std::string mark = trim(value_text(footings[0], "mark"));
      footMark->setText(mark.empty() ? QString("F-01") : to_qstring(mark));
      // Each sketched footing is an item of its own, so the quantity goes back to 1 and does not
      // multiply them.
      footQty->setValue(1);
    }
  }
  _update_foot_sketch_summary();
  _update_foot_output_geometry();
  emit sketch_export_state_changed();
}

// Clears the sketch only. The hidden fields keep their values, so a mark taken over from an
// earlier sketch still counts as manual input and the summary may then show the manual footing.
void FootingForm::_reset_foot_sketch_payload() {
  _foot_sketch_payload = footing_form::empty_sketch();
  _update_foot_sketch_summary();
  _update_foot_output_geometry();
  emit sketch_export_state_changed();
}

// Picks the first text that applies: the grid summary when the sketch has a summary and footings,
// then the manual sizes when some field differs from its default, and otherwise the empty text.
void FootingForm::_update_foot_sketch_summary() {
  if (!footLayoutSummary) return;
  if (const auto grid = footing_form::grid_summary_text(_foot_sketch_payload)) {
    footLayoutSummary->setText(*grid);
  } else if (_has_foot_manual_input()) {
    footLayoutSummary->setText(
        footing_form::manual_summary_text(footLength->value(), footWidth->value(), footThick->value()));
  } else {
    footLayoutSummary->setText(footing_form::EMPTY_SUMMARY_TEXT);
  }
}

// ---- The output strip --------------------------------------------------------------------------

void FootingForm::_clear_foot_output_geometry() { clear_output_cells(footOutputCells); }

void FootingForm::_update_foot_output_geometry() {
  // Without the strip's widgets there is nowhere to write, so the call does nothing.
  if (!footOutputGroup || footOutputCells.empty()) return;
  const std::vector<Json> payloads = _build_footing_items_from_sketch();
  const bool manual = payloads.empty();
  // An untouched form shows empty cells, not the quantities of a footing made of defaults.
  if (manual && !_has_foot_manual_input()) {
    _clear_foot_output_geometry();
    return;
  }
  engine::FootingPreviewTotals totals;
  try {
    if (!manual) {
      // Sketched footings go through the fast total, since this runs on field changes and a sketch
      // may hold many footings. The single manual footing takes the full engine calculation below.
      totals = engine::_fast_aggregate_footing_preview(_foot_preview_calculator, payloads);
    } else {
      const engine::CalculationResult result = _foot_preview_calculator.calculate_footing(_manual_foot_data());
      const engine::AggregatedTotals aggregated = engine::aggregate_project_data({result}, engine::LossFactors{});
      // Steel is kept per diameter, so the strip's single rebar figure is the sum over all
      // diameters.
      for (const auto& [dia, entry] : aggregated.steel_by_dia) totals.rebar_kg += entry.total_weight;
      totals.beton_m3 = aggregated.volume_nett;
      totals.formwork_m2 = aggregated.formwork_nett;
      // The B0 volume is read from the calculation result itself, the other three figures from the
      // aggregate.
      totals.b0_m3 = result.b0_volume;
    }
  } catch (const std::exception&) {
    // The strip only previews: the quantities read zero and the commit reports the fault.
    totals = {};
  }
  // The texts are built outside the try block, so marks, floors and sizes still appear when the
  // quantities could not be calculated and read zero.
  const footing_form::StripTexts texts =
      manual ? footing_form::manual_strip_texts(_manual_foot_data())
             : footing_form::sketched_strip_texts(payloads,
                                                  _foot_sketch_payload.value(gk::summary.key, Json::object()));
  set_output_cell(footOutputCells, "mark", texts.mark);
  set_output_cell(footOutputCells, "floor", texts.floor);
  set_output_cell(footOutputCells, "grid", texts.grid);
  set_output_cell(footOutputCells, "footings", texts.footings);
  set_output_cell(footOutputCells, "size", texts.size);
  set_output_cell(footOutputCells, "beton", to_qstring(format_fixed(totals.beton_m3, 3)));
  set_output_cell(footOutputCells, "formwork", to_qstring(format_fixed(totals.formwork_m2, 2)));
  set_output_cell(footOutputCells, "rebar", to_qstring(format_fixed(totals.rebar_kg, 2)));
  set_output_cell(footOutputCells, "b0", to_qstring(format_fixed(totals.b0_m3, 3)));
}

// ---- The form protocol --------------------------------------------------------------------------

Json FootingForm::get_data() {
  // Only the first sketched footing is returned here; on_add_clicked is the path that delivers
  // them all.
  const std::vector<Json> payloads = _build_footing_items_from_sketch();
  return payloads.empty() ? _manual_foot_data() : payloads.front();
}

bool FootingForm::validate() {
  const std::vector<Json> payloads = _build_footing_items_from_sketch();
  // The manual check takes millimetres straight from the boxes, while the sketched check reads
  // metres from the payloads. Both hand back the first problem found, or nothing.
  const std::optional<QString> problem =
      payloads.empty() ? footing_form::manual_problem(footLength->value(), footWidth->value(), footThick->value(),
                                                      footB0Thick->value())
                       : footing_form::sketched_problem(payloads);
  if (!problem) return true;
  themed_warning(this, "Validasi Error", *problem);
  return false;
}

bool FootingForm::on_add_clicked() {
  // Nothing is emitted unless validation passes, and a check over all payloads means that one bad
  // footing holds back the whole batch.
  if (!validate()) return false;
  // Every payload is built before the first emission: each commit reloads the project and
  // re-applies a family template to this form, which must not change the later footings.
  std::vector<Json> payloads = _build_footing_items_from_sketch();
  if (payloads.empty()) payloads.push_back(_manual_foot_data());
  // A listener may destroy the form during an emission. The guard is tested before each emission,
  // and the code after the loop uses no member.
  const QPointer<FootingForm> self(this);
  for (const Json& payload : payloads) {
    if (!self) break;
    emit item_added(payload);
  }
  return true;
}

Json FootingForm::export_draft_data() {
  const Json sketch = footing_form::kept_sketch(_foot_sketch_payload);
  // An empty object tells the caller that there is nothing to keep: no sketch content and only
  // default fields.
  if (!footing_form::sketch_has_content(sketch) && !_has_foot_manual_input()) return Json::object();
  const Json manual = _manual_foot_data();
  Json draft = Json::object();
  const auto copy = [&](const engine::KeyDescriptor& key) { draft[std::string(key.key)] = held(manual, key); };
  copy(keys::mark);
  // Takes the floor from the widget because the manual payload has turned a blank into "-", and
  // the draft should bring the field back blank.
  draft[std::string(keys::floor.key)] = to_utf8(footFloor->text().trimmed());
  for (const engine::KeyDescriptor* key : {&keys::qty, &keys::concrete, &keys::length, &keys::width, &keys::thick}) {
    copy(*key);
  }
  for (int i = 0; i < 4; ++i) {
    copy(*DIAMETER_KEYS[i]);
    copy(*SPACING_KEYS[i]);
  }
  for (const engine::KeyDescriptor* key : {&keys::b0_thick, &keys::form_type, &keys::b0_type}) copy(*key);
  // restore_draft_data looks the sketch up under this same literal key.
  draft["footDraftSketchPayload"] = sketch;
  return draft;
}

void FootingForm::restore_draft_data(const Json& data) {
  if (!data.is_object()) return;
  {
    // The base class sets many fields one after another; the hold turns their refreshes into the
    // single one at the end.
    const RefreshHold held(refresh_hold_);
    BaseForm::restore_draft_data(data);
    if (footFloor->text() == "-" && footMark->text().isEmpty()) footFloor->clear();
  }
  // The sketch comes after the fields, so its template and first mark override them. Applying it
  // already refreshes and emits, hence the return below.
  if (const Json* sketch = find_key(data, "footDraftSketchPayload");
      sketch && footing_form::sketch_has_content(footing_form::kept_sketch(*sketch))) {
    _apply_foot_sketch_payload(*sketch);
    return;
  }
  _update_foot_sketch_summary();
  _update_foot_output_geometry();
  emit sketch_export_state_changed();
}

// ---- Sketch PDF -------------------------------------------------------------------------------

bool FootingForm::supports_sketch_pdf_export() {
  return footing_form::exportable_footing_count(_foot_sketch_payload) > 0;
}

// Gives nothing when there is no footing to draw or when no path was chosen. The first case also
// shows a message.
std::optional<QString> FootingForm::export_sketch_pdf(QWidget* parent) {
  QWidget* owner = parent ? parent : this;
  if (!supports_sketch_pdf_export()) {
    themed_information(owner, "Export Sketch PDF", "Belum ada gambar sketch footing yang bisa diexport.");
    return std::nullopt;
  }
  const std::optional<QString> path = prompt_structure_sketch_pdf_path(owner, footMark->text(), "Footing");
  if (!path) return std::nullopt;
  return export_sketch_pdf_to_path(*path);
}

QString FootingForm::export_sketch_pdf_to_path(const QString& path) {
  // Checks again because this method can be called directly with a path. It throws where
  // export_sketch_pdf would show a message.
  if (!supports_sketch_pdf_export()) throw InvalidInputError("Belum ada sketch footing yang bisa diexport.");
  const QString mark = footMark->text().trimmed();
  const DrawingNoteRows rows = _foot_sketch_info_rows();
  // The dialog is used for drawing only. The unique_ptr deletes it even when the export throws,
  // and Qt takes a deleted child off its parent's list, so the form does not delete it twice.
  std::unique_ptr<FootingSketchDialog> dialog(_create_foot_layout_dialog(this));
  return export_structure_sketch_pdf_from_dialog(dialog.get(), path,
                                                 "Sketch Footing | " + (mark.isEmpty() ? QString("Footing") : mark),
                                                 rows);
}

// Builds the notes beside the drawing, one block per base mark: F-01 and F-02 fall into group F
// with "2 pcs". The size and detail texts come from the first footing of a group, while the
// calculation results cover all of them.
DrawingNoteRows FootingForm::_foot_sketch_info_rows() const {
  auto groups = footing_form::group_by_base_mark(_build_footing_items_from_sketch());
  if (groups.empty()) {
    const Json manual = _manual_foot_data();
    const QString mark = to_qstring(trim(engine::FootingPayload::from_json(manual).mark.text()));
    // Without sketched groups, the manual footing forms a group by itself under its full mark,
    // with F-01 for a blank one.
    groups.emplace_back(mark.isEmpty() ? QString("F-01") : mark, std::vector<Json>{manual});
  }
  DrawingNoteRows rows;
  for (const auto& [base, payloads] : groups) {
    std::vector<engine::CalculationResult> results;
    results.reserve(payloads.size());
    for (const Json& payload : payloads) results.push_back(_foot_preview_calculator.calculate_footing(payload));
    const engine::FootingPayload first = engine::FootingPayload::from_json(payloads.front());
    // Payload sizes are in metres and the note shows millimetres, so 2.5, 2.5 and 0.3 read as
    // 2500x2500x300.
    const QString size = _mm_text_from_m(first.length.stored()) + "x" + _mm_text_from_m(first.width.stored()) + "x" +
                         _mm_text_from_m(first.thick.stored());
    const auto text_of = [](const engine::KeyValue& value) { return to_qstring(to_text(value.stored())); };
    const DrawingNoteRows details = {
        {"Floor", text_of(first.floor)},
        {"Mutu Beton", text_of(first.concrete)},
        {"Lantai Kerja", text_of(first.b0_type) + " | " + _mm_text_from_m(first.b0_thick.stored()) + " mm"},
        {"Form Type", text_of(first.form_type)},
    };
    const DrawingNoteRows group_rows = compose_structure_drawing_note_rows(
        base, size, QString("%1 pcs").arg(payloads.size()), results, details);
    rows.insert(rows.end(), group_rows.begin(), group_rows.end());
  }
  return rows;
}

}  // namespace kalvoro::ui
