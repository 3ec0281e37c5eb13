/*
 * Runs the stair input in two modes: typed dimensions, or a stair profile from which those same
 * dimensions are derived. A change of mode, model or profile type goes through
 * _sync_stair_mode_visibility, which shows the matching sections and refreshes the preview; in
 * profile mode the preview first writes the profile into the manual fields. get_data can therefore
 * read one set of fields in both modes and add the profile's data and review. _stairs_manual_seed
 * keeps manual values for seeding the profile, and _profile_legacy_sync keeps the derived values
 * that have no field.
 */
#include "ui/forms/stair_form.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <utility>

#include "core/common/convert.h"
#include "core/common/text.h"
#include "core/engine/stairs_payload.h"
#include "ui/forms/form_values.h"
#include "ui/kit/themed_dialogs.h"

namespace kalvoro::ui {

namespace {

using namespace stair_profile;
namespace keys = engine::stairs_keys;

// A disabled "Model:" reads as disabled, though the group's labels have a fixed colour.
constexpr const char* kDisabledLabelStyle = "QLabel:disabled { color: #9aa5b6; }";
// Appended to the combo's existing style sheet, hence the leading space.
constexpr const char* kDisabledComboStyle =
    " QComboBox:disabled { color: #8d98a9; background: #e8ecf2; border-color: #d2d9e4; }";
constexpr const char* kOutputValueStyle = "font-weight: 700; color: #203d63;";
constexpr const char* kPreviewStyle =
    "QTextBrowser { border: 1px solid #d4ddeb; border-radius: 8px; background: #fbfcfe; padding: 4px 6px; }";
constexpr const char* kSummaryStyle =
    "QLabel { background: #f3f6fb; border: 1px solid #d4ddeb; border-radius: 8px; padding: 6px 8px;"
    " color: #203d63; font-weight: 600; }";
constexpr const char* kProfileButtonStyle =
    "QPushButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #5b77a6, stop:1 #355884);"
    " color: #ffffff; border: 1px solid #2f4f7c; border-radius: 9px; padding: 6px 16px; font-weight: 600; }"
    "QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #6783b2, stop:1 #3e6291); }"
    "QPushButton:pressed { background: #2f4f7c; }";
// The mode and profile type combos name their entries in full.
constexpr int kWideComboWidth = 150;
// In pixels; a longer preview scrolls inside its box.
constexpr int kPreviewHeight = 132;
constexpr int kProfileButtonHeight = 34;

// With 0 decimals Qt rounds what is set, so 166.7 is held as 167, and it clamps values to the
// range. Code that writes derived lengths into such a box gets the rounded one back from value().
QDoubleSpinBox* mm_spin(double minimum, double maximum, double step) {
  auto* box = new QDoubleSpinBox;
  box->setDecimals(0);
  box->setRange(minimum, maximum);
  box->setSingleStep(step);
  box->setSuffix(" mm");
  return box;
}

// The suffix is only shown; value() stays the bare number.
QSpinBox* count_spin(int minimum, int maximum, int step = 1, const QString& suffix = {}) {
  auto* box = new QSpinBox;
  box->setRange(minimum, maximum);
  box->setSingleStep(step);
  box->setSuffix(suffix);
  return box;
}

// Each pair is the shown text and its datum. The form tests the datum, such as L or profile, so a
// text can be reworded without touching the mode logic.
QComboBox* own_items_combo(const std::vector<std::pair<QString, QString>>& items) {
  auto* combo = new QComboBox;
  for (const auto& [text, data] : items) combo->addItem(text, data);
  return combo;
}

// A combo's datum as a payload value; an entry without one gives its text.
Json combo_value(const QComboBox* combo) {
  const Json value = variant_to_json(combo->currentData());
  return value.is_null() ? Json(to_utf8(combo->currentText())) : value;
}

// Unlike combo_value this never gives the shown text: an empty combo or an entry without a datum
// gives the fallback.
std::string combo_text_data(const QComboBox* combo, const char* fallback) {
  const QString data = combo->currentData().toString();
  return data.isEmpty() ? std::string(fallback) : to_utf8(data);
}

// Selects the entry whose datum is the text; signals stay blocked, so no sync restarts.
void select_data_quietly(QComboBox* combo, const std::string& data) {
  const int index = combo->findData(to_qstring(data));
  // A datum the combo does not have gives -1 and leaves the selection alone. Since no signal goes
  // out on a change, the caller must itself refresh whatever depends on the selection.
  if (index < 0 || index == combo->currentIndex()) return;
  const QSignalBlocker blocker(combo);
  combo->setCurrentIndex(index);
}

double metres(const QDoubleSpinBox* box) { return _mm_to_m_value(box->value()); }

// Label-field pairs, two to a row of label, field, label, field.
void add_pairs(QGridLayout* grid, const std::vector<std::pair<QLabel*, QWidget*>>& pairs, int first_row = 0) {
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    // Pair i goes to row i / 2, on the left when i is even. The fifth pair, i = 4, lands two rows
    // below first_row in columns 0 and 1.
    const int row = first_row + static_cast<int>(i / 2);
    const int column = static_cast<int>(i % 2) * 2;
    grid->addWidget(pairs[i].first, row, column);
    grid->addWidget(pairs[i].second, row, column + 1);
  }
}

// The model combo and the profile type combo use the same datums, so this one test serves both.
bool is_multi_flight_model(const QString& model) { return model == "L" || model == "U"; }

}  // namespace

StairForm::StairForm(QWidget* parent) : BaseForm("stairs", "Input Data Tangga (Stair)", parent, false) {}

// ---- Building -------------------------------------------------------------------------------

void StairForm::build_form(QVBoxLayout* layout) {
  stairInfoGroup = build_info_group();
  stairProfileGroup = build_profile_group();
  stairGeometryGroup = build_geometry_group();
  stairManualDimGroup = build_manual_group();
  stairFlightTopGroup = build_bar_group("Flight-1 Tulangan Atas", keys::f1_main_top_dia, keys::f1_main_top_spacing, 100,
                                        300, f1_d_ut_atas, f1_s_ut_atas);
  stairFlightBottomGroup = build_bar_group("Flight-1 Tulangan Bawah", keys::f1_main_bottom_dia,
                                           keys::f1_main_bottom_spacing, 100, 300, f1_d_ut_bawah, f1_s_ut_bawah);
  stairFlightBegelGroup =
      build_bar_group("Flight-1 Begel", keys::f1_dist_dia, keys::f1_dist_spacing, 150, 400, f1_d_bg, f1_s_bg);
  stairLandingDimGroup = build_landing_group();
  stairLandingTopGroup = build_bar_group("Bordes Tulangan Atas", keys::land_main_top_dia, keys::land_main_top_spacing,
                                         100, 300, land_d_ut_atas, land_s_ut_atas);
  stairLandingBottomGroup = build_bar_group("Bordes Tulangan Bawah", keys::land_main_bottom_dia,
                                            keys::land_main_bottom_spacing, 100, 300, land_d_ut_bawah, land_s_ut_bawah);
  stairLandingBegelGroup =
      build_bar_group("Bordes Begel", keys::land_dist_dia, keys::land_dist_spacing, 150, 400, land_d_bg, land_s_bg);

  stairProfileGroup->setProperty(SECTION_SPAN_PROPERTY, 1);
  stairGeometryGroup->setProperty(SECTION_SPAN_PROPERTY, 2);
  for (QGroupBox* group : {stairInfoGroup, stairProfileGroup, stairGeometryGroup, stairManualDimGroup,
                           stairFlightTopGroup, stairFlightBottomGroup, stairFlightBegelGroup, stairLandingDimGroup,
                           stairLandingTopGroup, stairLandingBottomGroup, stairLandingBegelGroup}) {
    // All groups go into the layout whatever the mode; _sync_stair_mode_visibility later hides
    // those the mode does not use.
    layout->addWidget(group);
  }
  // Comes after all groups are built, because the handlers touch widgets from several of them. The
  // start values set in build_profile_group are already in place by now and so trigger none of
  // these handlers.
  connect_signals();
  // The window restores the draft right after construction; the set-up then works on it.
  QTimer::singleShot(0, this, [this] { _post_build_stair_setup(); });
}

QGroupBox* StairForm::build_info_group() {
  QGroupBox* group = create_group_box("Data Umum", "blue");
  stairsMark = new QLineEdit;
  stairsMark->setPlaceholderText("T-01");
  stair_model = own_items_combo({{"Straight", "straight"}, {"L Stair", "L"}, {"U Stair", "U"}});
  stairsFloor = new QLineEdit;
  stairsFloor->setPlaceholderText("Lantai 1-2");
  stairsGrid = new QLineEdit;
  stairsGrid->setPlaceholderText("A/1-2");
  stairsQty = count_spin(1, 9999);
  stairsInputMode = own_items_combo({{"Manual Input", "manual"}, {"Profile Sketch", "profile"}});
  stairsInputMode->setProperty(COMPACT_WIDTH_PROPERTY, kWideComboWidth);
  stairModelLabel = new QLabel("Model:");
  stairModelLabel->setStyleSheet(kDisabledLabelStyle);

  auto* grid = new QGridLayout(group);
  add_pairs(grid, {{new QLabel("Mark/Group:"), stairsMark},
                   {stairModelLabel, stair_model},
                   {new QLabel("Floor:"), stairsFloor},
                   {new QLabel("Grid:"), stairsGrid},
                   {new QLabel("Quantity:"), stairsQty},
                   {new QLabel("Mode Input:"), stairsInputMode}});
  // The fields keep to the top when the neighbouring section is taller.
  grid->setRowStretch(3, 1);
  register_styled_fields({{keys::mark, stairsMark},
                          {keys::model, stair_model},
                          {keys::floor, stairsFloor},
                          {keys::grid, stairsGrid},
                          {keys::qty, stairsQty},
                          {keys::input_mode, stairsInputMode}});
  // Has to follow the registration above, where style_field sets a whole new style sheet and would
  // wipe this rule out.
  stair_model->setStyleSheet(stair_model->styleSheet() + kDisabledComboStyle);
  return group;
}

QGroupBox* StairForm::build_profile_group() {
  QGroupBox* group = create_group_box("Stair Profile Sketch", "blue");
  stairProfileType = own_items_combo({{"Straight Stair", "straight"}, {"L-Shape Stair", "L"}, {"U-Shape Stair", "U"}});
  stairProfileType->setProperty(COMPACT_WIDTH_PROPERTY, kWideComboWidth);
  stairProfileConcrete = new QComboBox;
  stairProfileFloorHeight = mm_spin(1000, 8000, 100);
  stairProfileWidth = mm_spin(800, 3000, 50);
  stairProfileRise = mm_spin(100, 250, 10);
  stairProfileTread = mm_spin(200, 350, 10);
  stairProfileStepCount = count_spin(3, 50);
  stairProfileFlight1Steps = count_spin(3, 30);
  stairProfileWaistThickness = mm_spin(100, 250, 10);
  stairProfileFlight2Steps = count_spin(3, 30);
  stairProfileLandingLength = mm_spin(1000, 5000, 50);
  stairProfileStepCountLabel = new QLabel("Step Count:");
  stairProfileFlight1Label = new QLabel("Flight-1 Steps:");
  stairProfileFlight2Label = new QLabel("Flight-2 Steps:");
  stairProfileLandingLabel = new QLabel("Landing Length (mm):");

  auto* grid = new QGridLayout(group);
  add_pairs(grid, {{new QLabel("Stair Type:"), stairProfileType},
                   {new QLabel("Mutu Beton:"), stairProfileConcrete},
                   {new QLabel("Floor Height (mm):"), stairProfileFloorHeight},
                   {new QLabel("Stair Width (mm):"), stairProfileWidth},
                   {new QLabel("Rise (mm):"), stairProfileRise},
                   {new QLabel("Tread (mm):"), stairProfileTread}});
  // The step count and the flight-1 steps share a cell; the mode shows one of them.
  grid->addWidget(stairProfileStepCountLabel, 3, 0);
  grid->addWidget(stairProfileStepCount, 3, 1);
  grid->addWidget(stairProfileFlight1Label, 3, 0);
  grid->addWidget(stairProfileFlight1Steps, 3, 1);
  grid->addWidget(new QLabel("Waist Thick (mm):"), 3, 2);
  grid->addWidget(stairProfileWaistThickness, 3, 3);
  // Row 4 lies below the three rows of pairs and the row with the shared step cell. Only L and U
  // profiles show these two pairs.
  add_pairs(grid, {{stairProfileFlight2Label, stairProfileFlight2Steps},
                   {stairProfileLandingLabel, stairProfileLandingLength}},
            4);
  auto* hint = new QLabel("Nilai profile ini akan disinkronkan ke input manual lama agar calculation engine tetap sama.");
  hint->setWordWrap(true);
  hint->setStyleSheet("QLabel { color: #4a5d7a; font-weight: 500; }");
  grid->addWidget(hint, 5, 0, 1, 4);
  stairProfileResetButton = new QPushButton("Reset Profile");
  stairProfileSeedButton = new QPushButton("Seed from Manual");
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  for (QPushButton* button : {stairProfileResetButton, stairProfileSeedButton}) {
    button->setMinimumHeight(kProfileButtonHeight);
    button->setStyleSheet(kProfileButtonStyle);
    button->setCursor(Qt::PointingHandCursor);
    buttons->addWidget(button);
  }
  buttons->addStretch();
  grid->addLayout(buttons, 6, 0, 1, 4);

  // Registered under their own names: the concrete combo takes the standard grades.
  for (const ProfileInput& input : profile_inputs()) {
    // Uses the name from the profile table and not the payload key that stands beside it; that key
    // serves _set_stair_profile_field_values.
    register_field(input.name, input.widget);
    style_field(input.widget);
  }
  // The widgets whose changes refresh the preview, as connected in connect_signals. An input left
  // out of this list would change without the preview or the manual fields following. The profile
  // type is also connected to the section sync, so changing it runs both handlers.
  _stair_profile_widgets = {stairProfileConcrete,     stairProfileFloorHeight,  stairProfileWidth,
                            stairProfileRise,         stairProfileTread,        stairProfileStepCount,
                            stairProfileFlight1Steps, stairProfileFlight2Steps, stairProfileWaistThickness,
                            stairProfileLandingLength, stairProfileType};
  // The start values; the defaults table has no profile entries.
  stairProfileConcrete->addItem("K250", "K250");
  // The grade entry has to exist first: the values are selected by datum, and a datum the combo
  // does not hold is skipped.
  _set_stair_profile_field_values(_stair_profile_start_values());
  return group;
}

QGroupBox* StairForm::build_geometry_group() {
  QGroupBox* group = create_group_box("Output Geometry", "blue");
  // The zeros stand only until the first preview in profile mode writes the real figures.
  auto value_label = [] {
    auto* label = new QLabel("0.00");
    label->setStyleSheet(kOutputValueStyle);
    return label;
  };
  stairOutTotalRise = value_label();
  stairOutTotalRun = value_label();
  stairOutSlope = value_label();
  stairOutAngle = value_label();
  stairOutHeightGap = value_label();
  stairProfileStatus = new QLabel("-");
  stairProfileStatus->setWordWrap(true);
  stairProfilePreview = new QTextBrowser;
  stairProfilePreview->setReadOnly(true);
  stairProfilePreview->setFixedHeight(kPreviewHeight);
  stairProfilePreview->setStyleSheet(kPreviewStyle);
  stairProfileWarnings = new QLabel("-");
  stairProfileWarnings->setWordWrap(true);
  // The warnings arrive as HTML from _stair_profile_warnings_html.
  stairProfileWarnings->setTextFormat(Qt::RichText);
  stairProfileSummary = new QLabel("-");
  stairProfileSummary->setWordWrap(true);
  stairProfileSummary->setStyleSheet(kSummaryStyle);

  auto* grid = new QGridLayout(group);
  add_pairs(grid, {{new QLabel("Total Rise:"), stairOutTotalRise},
                   {new QLabel("Total Run:"), stairOutTotalRun},
                   {new QLabel("Slope Length:"), stairOutSlope},
                   {new QLabel("Angle:"), stairOutAngle}});
  grid->addWidget(new QLabel("Height Gap:"), 2, 0);
  grid->addWidget(stairOutHeightGap, 2, 1);
  grid->addWidget(stairProfileStatus, 2, 2, 1, 2);
  grid->addWidget(stairProfilePreview, 3, 0, 1, 4);
  grid->addWidget(stairProfileWarnings, 4, 0, 1, 4);
  grid->addWidget(stairProfileSummary, 5, 0, 1, 4);
  grid->setColumnStretch(3, 1);
  return group;
}

// These fields feed the payload in both modes. In profile mode the group is hidden and
// _sync_profile_to_manual_fields writes the values, so a field removed here would also drop out of
// the profile's path.
QGroupBox* StairForm::build_manual_group() {
  QGroupBox* group = create_group_box("Flight-1 Dimensi (Tangga Utama)", "green");
  stairsConcrete = new QComboBox;
  // Width, riser, tread and thickness have the same limits as their profile counterparts. If one
  // side were changed alone, setValue would clamp values that the other side had accepted.
  stairsWidth = mm_spin(800, 3000, 50);
  stairsRiser = mm_spin(100, 250, 10);
  stairsTread = mm_spin(200, 350, 10);
  stairsSpan = mm_spin(1000, 10000, 50);
  stairsThick = mm_spin(100, 250, 10);
  stairsSteps = count_spin(3, 50);
  auto* grid = new QGridLayout(group);
  add_pairs(grid, {{new QLabel("Mutu Beton:"), stairsConcrete},
                   {new QLabel("Lebar (mm):"), stairsWidth},
                   {new QLabel("Optrede/Riser (mm):"), stairsRiser},
                   {new QLabel("Aantrede/Tread (mm):"), stairsTread},
                   {new QLabel("Panjang/Span (mm):"), stairsSpan},
                   {new QLabel("Tebal (mm):"), stairsThick},
                   {new QLabel("Jumlah Step:"), stairsSteps}});
  register_styled_fields({{keys::concrete, stairsConcrete},
                          {keys::width, stairsWidth},
                          {keys::riser, stairsRiser},
                          {keys::tread, stairsTread},
                          {keys::span, stairsSpan},
                          {keys::thick, stairsThick},
                          {keys::steps, stairsSteps}});
  return group;
}

// Shown only for a typed L or U stair. The widgets exist for a straight stair too, and get_data
// then tells the engine through bordes_enabled that there is no landing.
QGroupBox* StairForm::build_landing_group() {
  QGroupBox* group = create_group_box("Bordes Dimensi (Landing)", "green");
  stairsLandingLength = mm_spin(1000, 5000, 50);
  stairsLandingWidth = mm_spin(800, 3000, 50);
  stairsLandingThick = mm_spin(100, 250, 10);
  auto* grid = new QGridLayout(group);
  add_pairs(grid, {{new QLabel("Panjang (mm):"), stairsLandingLength},
                   {new QLabel("Lebar (mm):"), stairsLandingWidth},
                   {new QLabel("Tebal (mm):"), stairsLandingThick}});
  grid->setRowStretch(2, 1);
  register_styled_fields({{keys::landing_length, stairsLandingLength},
                          {keys::landing_width, stairsLandingWidth},
                          {keys::landing_thick, stairsLandingThick}});
  return group;
}

// dia and space are references to the form's member pointers: the call creates the widgets and
// stores them there, so each group needs a pair of its own. Until the call returns, those members
// must not be used.
QGroupBox* StairForm::build_bar_group(const QString& title, const engine::KeyDescriptor& dia_key,
                                      const engine::KeyDescriptor& space_key,
                                      int space_min, int space_max, QComboBox*& dia, QSpinBox*& space) {
  QGroupBox* group = create_group_box(title, "purple");
  // The diameter list comes from the standard lists by the key's name (_bg: stirrups).
  dia = new QComboBox;
  // The step of 25 mm only drives the arrows and the wheel; a typed 110 within the range is kept.
  space = count_spin(space_min, space_max, 25, " mm");
  auto* grid = new QGridLayout(group);
  add_pairs(grid, {{new QLabel("Diameter:"), dia}, {new QLabel("Jarak (mm):"), space}});
  grid->setRowStretch(1, 1);
  register_styled_fields({{dia_key, dia}, {space_key, space}});
  return group;
}

// The order of the list has no effect on the layout, which add_pairs sets separately; a field
// placed there but left out here would be visible yet neither registered nor styled.
void StairForm::register_styled_fields(
    std::initializer_list<std::pair<const engine::KeyDescriptor&, QWidget*>> fields) {
  for (const auto& [key, widget] : fields) {
    register_field(key, widget);
    style_field(widget);
  }
}

void StairForm::style_field(QWidget* widget) {
  // Both spin box classes derive from QAbstractSpinBox, so one cast tells number inputs from
  // combos and line edits.
  const bool number = qobject_cast<QAbstractSpinBox*>(widget) != nullptr;
  // Replaces the widget's entire style sheet, so extra rules have to be added afterwards, as
  // build_info_group does for the model combo.
  widget->setStyleSheet(create_input_style(number));
}

// One table ties the profile key, the registered name and the widget together, and serves both the
// registration and the writing of values. A new profile input needs a row here, or a saved profile
// could not set it. The rows copy the present pointers, so the widgets must be created before the
// first call.
std::vector<StairForm::ProfileInput> StairForm::profile_inputs() const {
  namespace profile_keys = engine::stairs_profile_keys;
  return {{profile_keys::stair_type.key, "stairProfileType", stairProfileType},
          {profile_keys::concrete.key, "stairProfileConcrete", stairProfileConcrete},
          {profile_keys::floor_height.key, "stairProfileFloorHeight", stairProfileFloorHeight},
          {profile_keys::stair_width.key, "stairProfileWidth", stairProfileWidth},
          {profile_keys::rise.key, "stairProfileRise", stairProfileRise},
          {profile_keys::tread.key, "stairProfileTread", stairProfileTread},
          {profile_keys::step_count.key, "stairProfileStepCount", stairProfileStepCount},
          {profile_keys::flight1_step_count.key, "stairProfileFlight1Steps", stairProfileFlight1Steps},
          {profile_keys::flight2_step_count.key, "stairProfileFlight2Steps", stairProfileFlight2Steps},
          {profile_keys::landing_length.key, "stairProfileLandingLength", stairProfileLandingLength},
          {profile_keys::waist_thickness.key, "stairProfileWaistThickness", stairProfileWaistThickness}};
}

void StairForm::connect_signals() {
  // Each of these three decides which sections show, so they share one handler.
  for (QComboBox* combo : {stair_model, stairsInputMode, stairProfileType}) {
    connect(combo, &QComboBox::currentIndexChanged, this, [this] { _sync_stair_mode_visibility(); });
  }
  connect(stairProfileResetButton, &QPushButton::clicked, this, [this] { _reset_stair_profile_fields(); });
  connect(stairProfileSeedButton, &QPushButton::clicked, this, [this] { _seed_stair_profile_from_manual(); });
  // Each widget class has its own change signal, hence the casts. A widget of any other class in
  // the list would be passed over silently and its edits would not reach the preview.
  for (QWidget* widget : _stair_profile_widgets) {
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      connect(combo, &QComboBox::currentIndexChanged, this, [this] { _update_stair_profile_preview(); });
    } else if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
      connect(spin, &QSpinBox::valueChanged, this, [this] { _update_stair_profile_preview(); });
    } else if (auto* real = qobject_cast<QDoubleSpinBox*>(widget)) {
      connect(real, &QDoubleSpinBox::valueChanged, this, [this] { _update_stair_profile_preview(); });
    }
  }
}

// ---- Modes -------------------------------------------------------------------------------------

bool StairForm::_is_profile_mode() const {
  // The pointer test lets this be asked before the mode combo exists; the answer is then manual
  // mode.
  return stairsInputMode && stairsInputMode->currentData().toString() == "profile";
}

void StairForm::_post_build_stair_setup() {
  // Taken before the sync below, which in profile mode writes derived values over the manual
  // fields.
  _stairs_manual_seed = _capture_stair_manual_fields();
  // Set to the present mode first, so that the sync does not see a switch into profile mode and
  // capture the fields a second time.
  _last_stair_profile_mode = _is_profile_mode();
  _sync_stair_mode_visibility();
  _update_stair_profile_preview();
}

// Also safe to call when nothing changed: it derives every visibility from the current combos. The
// steps depend on _last_stair_profile_mode still holding the mode of the previous call until the
// end.
void StairForm::_sync_stair_mode_visibility() {
  const bool profile = _is_profile_mode();
  // Only the switch from manual to profile takes a snapshot. Later calls in profile mode would
  // find derived values in the manual fields, and capturing those would lose what the user had
  // typed.
  if (profile && !_last_stair_profile_mode) _stairs_manual_seed = _capture_stair_manual_fields();
  QString type = stairProfileType->currentData().toString();
  if (type.isEmpty()) type = "straight";
  // The profile type leads and the model follows; the model combo is disabled further down, so the
  // user cannot set the two apart while the profile is in use.
  if (profile) select_data_quietly(stair_model, to_utf8(type));

  stairProfileGroup->setVisible(profile);
  stairGeometryGroup->setVisible(profile);
  stairManualDimGroup->setVisible(!profile);
  // The landing groups show only for a typed L or U stair. The flight-1 bar groups are not touched
  // here, as their bars are entered by hand in both modes.
  const bool landing = !profile && is_multi_flight_model(stair_model->currentData().toString());
  for (QGroupBox* group : {stairLandingDimGroup, stairLandingTopGroup, stairLandingBottomGroup, stairLandingBegelGroup}) {
    group->setVisible(landing);
  }
  stairModelLabel->setEnabled(!profile);
  stair_model->setEnabled(!profile);

  // A straight profile has a single step count; an L or U profile has steps for two flights and a
  // landing length. The step count and the flight-1 steps lie in the same grid cell, so at most
  // one of them may be visible.
  const bool multi = profile && is_multi_flight_model(type);
  stairProfileStepCountLabel->setVisible(profile && !multi);
  stairProfileStepCount->setVisible(profile && !multi);
  for (QWidget* widget : {static_cast<QWidget*>(stairProfileFlight1Label), static_cast<QWidget*>(stairProfileFlight1Steps),
                          static_cast<QWidget*>(stairProfileFlight2Label), static_cast<QWidget*>(stairProfileFlight2Steps),
                          static_cast<QWidget*>(stairProfileLandingLabel),
                          static_cast<QWidget*>(stairProfileLandingLength)}) {
    widget->setVisible(multi);
  }
  // Comes after all visibility changes, so the arrangement works from the final set of sections.
  refresh_section_layout();
  // Updated only now, because the snapshot test at the top compares with the previous mode.
  _last_stair_profile_mode = profile;
  // Returns at once in manual mode; in profile mode it also brings the manual fields up to date.
  _update_stair_profile_preview();
}

// ---- Profile -----------------------------------------------------------------------------------

StairProfile StairForm::_collect_stair_profile_payload() const {
  // All inputs are handed over in the millimetres shown, including those hidden for the chosen
  // type, so a value set for an L stair is still passed along when the type is straight.
  StairProfileInputs inputs;
  inputs.stair_type = combo_text_data(stairProfileType, "straight");
  inputs.concrete = combo_text_data(stairProfileConcrete, "K250");
  inputs.floor_height_mm = stairProfileFloorHeight->value();
  inputs.width_mm = stairProfileWidth->value();
  inputs.rise_mm = stairProfileRise->value();
  inputs.tread_mm = stairProfileTread->value();
  inputs.step_count = stairProfileStepCount->value();
  inputs.flight1_steps = stairProfileFlight1Steps->value();
  inputs.flight2_steps = stairProfileFlight2Steps->value();
  inputs.landing_length_mm = stairProfileLandingLength->value();
  inputs.waist_mm = stairProfileWaistThickness->value();
  // The namespace is needed: a bare call would find this member of the same name and not the free
  // function.
  return stair_profile::_collect_stair_profile_payload(inputs);
}

StairProfileReview StairForm::_build_stair_profile_review(const StairProfile& profile) const {
  return stair_profile::_build_stair_profile_review(profile);
}

void StairForm::_sync_profile_to_manual_fields() {
  // In manual mode the fields belong to the user, so nothing may be written into them.
  if (!_is_profile_mode()) return;
  const ManualSync sync = stair_profile::_sync_profile_to_manual_fields(_collect_stair_profile_payload());
  // The grade is looked up by its shown text, and one that the list does not have leaves the
  // present grade selected.
  const int concrete = stairsConcrete->findText(to_qstring(sync.concrete));
  if (concrete >= 0) stairsConcrete->setCurrentIndex(concrete);
  const std::pair<QDoubleSpinBox*, double> lengths[] = {
      {stairsWidth, sync.width},         {stairsRiser, sync.riser},
      {stairsTread, sync.tread},         {stairsSpan, sync.span},
      {stairsThick, sync.thick},         {stairsLandingWidth, sync.landing_width},
      {stairsLandingThick, sync.landing_thick}, {stairsLandingLength, sync.landing_length},
  };
  // The derived lengths are in metres and the boxes show millimetres, so 0.17 is set as 170. The
  // boxes then round to whole millimetres and clamp to their ranges.
  for (const auto& [box, value] : lengths) box->setValue(_m_to_mm_value(value));
  stairsSteps->setValue(sync.steps);
  // Selected without signals because a model change would start _sync_stair_mode_visibility, which
  // runs the preview, which calls this method again.
  select_data_quietly(stair_model, sync.stair_model);
  // Kept for get_data and for seeding: the second flight's length and the landing flags have no
  // field on the form.
  _profile_legacy_sync = sync.legacy;
}

void StairForm::_update_stair_profile_preview() {
  // The summary label is the last output widget created, so once it is there the others used below
  // are too.
  if (!stairProfileSummary || !_is_profile_mode()) return;
  const StairProfile profile = _collect_stair_profile_payload();
  // Writes only manual fields and the model, not the profile inputs, so the profile collected
  // above still matches the form.
  _sync_profile_to_manual_fields();
  const StairProfileReview review = _build_stair_profile_review(profile);
  const StairProfileOutputTexts out = _stair_profile_output_texts(profile);
  stairOutTotalRise->setText(to_qstring(out.total_rise));
  stairOutTotalRun->setText(to_qstring(out.total_run));
  stairOutSlope->setText(to_qstring(out.slope_length));
  stairOutAngle->setText(to_qstring(out.angle));
  stairOutHeightGap->setText(to_qstring(out.height_gap));
  // One colour from the review marks both the status and the warnings, so the two cannot disagree.
  const QString color = to_qstring(review.color);
  stairProfileStatus->setText(to_qstring(_stair_profile_status_text(review.status)));
  stairProfileStatus->setStyleSheet(QString("font-weight: 700; color: %1;").arg(color));
  stairProfileWarnings->setText(to_qstring(_stair_profile_warnings_html(review)));
  stairProfileWarnings->setStyleSheet(QString("font-size: 12px; font-weight: 600; color: %1;").arg(color));
  stairProfilePreview->setHtml(to_qstring(_stair_profile_preview_html(profile, review)));
  stairProfileSummary->setText(to_qstring(_stair_profile_summary_text(profile, review)));
}

// Writes only the keys that are present and leaves the other inputs as they are. Once the signals
// are connected, each changed input refreshes the preview just as an edit by the user would, so
// the preview may run several times on half-written values before the callers refresh it at the
// end.
void StairForm::_set_stair_profile_field_values(const Json& values) {
  if (!values.is_object()) return;
  for (const auto& [key, name, widget] : profile_inputs()) {
    const Json* value = find_key(values, key);
    if (!value) continue;
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      // Selected by datum, so the stored value must match an entry's datum; an unknown one keeps
      // the present selection.
      const int index = combo->findData(json_to_variant(*value));
      if (index >= 0) combo->setCurrentIndex(index);
      continue;
    }
    try {
      const double shown = _spinbox_display_value(widget, *value);
      if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
        // Clamped while still a double, because casting a double beyond the range of int is
        // undefined: 1e12 becomes the box's maximum. The cast drops a fraction, so 12.7 gives 12.
        // The other branch needs no clamp, as QDoubleSpinBox limits the value itself.
        spin->setValue(static_cast<int>(std::clamp<double>(shown, spin->minimum(), spin->maximum())));
      }
      else if (auto* real = qobject_cast<QDoubleSpinBox*>(widget)) real->setValue(shown);
    } catch (const std::exception&) {
      // A value that is not a number leaves its input as it was.
    }
  }
}

void StairForm::_reset_stair_profile_fields() {
  // Touches the profile inputs only. The snapshot in _stairs_manual_seed stays, so the manual
  // values can still be seeded after a reset.
  _set_stair_profile_field_values(_stair_profile_start_values());
  // Asked for outright, since inputs that already held their start values send no change signal.
  _sync_stair_mode_visibility();
  _update_stair_profile_preview();
}

ManualFields StairForm::_capture_stair_manual_fields() const {
  // A copy in metres that later writes to the fields cannot alter; that is what lets the typed
  // values outlast the profile's sync.
  ManualFields snapshot;
  snapshot.stair_model = combo_text_data(stair_model, "straight");
  snapshot.concrete = combo_text_data(stairsConcrete, "K250");
  snapshot.width = metres(stairsWidth);
  snapshot.riser = metres(stairsRiser);
  snapshot.tread = metres(stairsTread);
  snapshot.span = metres(stairsSpan);
  snapshot.thick = metres(stairsThick);
  snapshot.steps = stairsSteps->value();
  snapshot.landing_width = metres(stairsLandingWidth);
  snapshot.landing_thick = metres(stairsLandingThick);
  snapshot.landing_length = metres(stairsLandingLength);
  return snapshot;
}

void StairForm::_seed_stair_profile_from_manual() {
  // In profile mode the manual fields already hold derived values, so the snapshot is preferred;
  // the live fields serve only while none has been taken.
  const ManualFields manual = _stairs_manual_seed ? *_stairs_manual_seed : _capture_stair_manual_fields();
  // The manual fields have one span for both flights. A second flight's length from the last sync
  // is used when there is one other than 0; otherwise the manual span stands for flight 2 as well.
  const double flight2_length = (_profile_legacy_sync && _profile_legacy_sync->flight2_length != 0.0)
                                    ? _profile_legacy_sync->flight2_length
                                    : manual.span;
  _set_stair_profile_field_values(stair_profile::_seed_stair_profile_from_manual(manual, flight2_length));
  _sync_stair_mode_visibility();
  _update_stair_profile_preview();
}

// ---- Protocol ----------------------------------------------------------------------------------

Json StairForm::get_data() {
  // Read once and used for both profile blocks below, so the review filled in the first is sure to
  // be there in the second.
  const bool profile = _is_profile_mode();
  std::optional<StairProfileReview> review;
  if (profile) {
    // Has to run before collect_fields, which would otherwise pick up manual values from before
    // the latest profile.
    _sync_profile_to_manual_fields();
    review = _build_stair_profile_review(_collect_stair_profile_payload());
  } else {
    // Drops what an earlier profile left behind, so that a later seed takes the manual span for
    // flight 2.
    _profile_legacy_sync.reset();
  }

  engine::StairsPayload data;
  // Comes first, because the assignments below overwrite some of its values and copy others on to
  // further keys.
  collect_fields(data);
  // A combo entry without a datum gives its text.
  const std::pair<engine::KeyValue engine::StairsPayload::*, const QComboBox*> combos[] = {
      {&engine::StairsPayload::model, stair_model},
      {&engine::StairsPayload::input_mode, stairsInputMode},
      {&engine::StairsPayload::concrete, stairsConcrete},
      {&engine::StairsPayload::f1_main_top_dia, f1_d_ut_atas},
      {&engine::StairsPayload::f1_main_bottom_dia, f1_d_ut_bawah},
      {&engine::StairsPayload::f1_dist_dia, f1_d_bg},
      {&engine::StairsPayload::land_main_top_dia, land_d_ut_atas},
      {&engine::StairsPayload::land_main_bottom_dia, land_d_ut_bawah},
      {&engine::StairsPayload::land_dist_dia, land_d_bg},
  };
  for (const auto& [member, combo] : combos) (data.*member).set(combo_value(combo));

  // One begel setting serves both layers of flight 1.
  data.f1_dist_top_dia.set(data.f1_dist_dia.stored());
  data.f1_dist_bottom_dia.set(data.f1_dist_dia.stored());
  data.f1_dist_top_spacing.set(data.f1_dist_spacing.stored());
  data.f1_dist_bottom_spacing.set(data.f1_dist_spacing.stored());
  // The landing flag follows the model: L and U give true, while straight or a value that is not a
  // string gives false.
  const Json& model = data.model.stored();
  data.bordes_enabled.set(model.is_string() && is_multi_flight_model(to_qstring(model.get<std::string>())));
  data.bordes_manual.set(true);
  // The bd keys repeat the landing bars, so both sets of keys hold the same diameters and
  // spacings.
  data.bd_main_top_dia.set(data.land_main_top_dia.stored());
  data.bd_main_top_spacing.set(data.land_main_top_spacing.stored());
  data.bd_main_bottom_dia.set(data.land_main_bottom_dia.stored());
  data.bd_main_bottom_spacing.set(data.land_main_bottom_spacing.stored());
  data.bd_dist_dia.set(data.land_dist_dia.stored());
  data.bd_dist_spacing.set(data.land_dist_spacing.stored());
  // Typed input takes flight 2 to be as long as flight 1: a span of 3.0 m is set for both. The
  // profile block below may replace this and the flag after it.
  data.flight2_length.set(data.span.stored());
  data.flight2_manual.set(false);
  // Flight 2 has no fields of its own: it takes flight 1's bars.
  data.f2_main_top_dia.set(data.f1_main_top_dia.stored());
  data.f2_main_top_spacing.set(data.f1_main_top_spacing.stored());
  data.f2_main_bottom_dia.set(data.f1_main_bottom_dia.stored());
  data.f2_main_bottom_spacing.set(data.f1_main_bottom_spacing.stored());
  data.f2_dist_top_dia.set(data.f1_dist_dia.stored());
  data.f2_dist_bottom_dia.set(data.f1_dist_dia.stored());
  data.f2_dist_top_spacing.set(data.f1_dist_spacing.stored());
  data.f2_dist_bottom_spacing.set(data.f1_dist_spacing.stored());

  if (profile) {
    // Placed after the general assignments so that the profile's values win over those worked out
    // from the fields.
    if (_profile_legacy_sync) {
      data.flight2_length.set(_profile_legacy_sync->flight2_length);
      data.bordes_enabled.set(_profile_legacy_sync->bordes_enabled);
      data.flight2_manual.set(_profile_legacy_sync->flight2_manual);
      data.bordes_manual.set(_profile_legacy_sync->bordes_manual);
    }
    data.profile_data.set(_collect_stair_profile_payload().to_json());
    data.profile_review.set(review->to_json());
  }
  return data.to_json();
}

void StairForm::restore_draft_data(const Json& data) {
  // Anything but an object leaves the form entirely unchanged.
  if (!data.is_object()) return;
  // The base class goes first; a saved profile that is not empty then sets the profile inputs by
  // its own keys and has the last word on them.
  BaseForm::restore_draft_data(data);
  const engine::StairsPayload draft = engine::StairsPayload::from_json(data);
  const Json& profile = draft.profile_data.stored();
  if (profile.is_object() && !profile.empty()) _set_stair_profile_field_values(profile);
  // Called outright because a draft equal to the present values sends no signal, and the sections
  // must still match the restored mode.
  _sync_stair_mode_visibility();
  _update_stair_profile_preview();
}

bool StairForm::validate() {
  if (_is_profile_mode()) {
    // Only the review's blocking flag stops a commit; other remarks in the review are shown in the
    // preview and let the stair pass. The manual check below is skipped, since the dimensions come
    // from the profile.
    if (_build_stair_profile_review(_collect_stair_profile_payload()).blocking) {
      themed_warning(this, "Validasi Error", kBlockingMessage);
      return false;
    }
    return true;
  }
  // Steps, tread and span are typed separately and can contradict each other, so they are checked
  // together. The lengths go in as the millimetres shown, not in metres as in the snapshot.
  if (!_manual_run_is_consistent(stairsSteps->value(), stairsTread->value(), stairsSpan->value())) {
    themed_warning(this, "Validasi Error", kManualRunMessage);
    return false;
  }
  return true;
}

}  // namespace kalvoro::ui
