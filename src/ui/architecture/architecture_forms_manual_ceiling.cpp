// The manual ceiling form: a rectangle with its ceiling system, whose profiles, spacings
// and hanger layout follow the engine's ceiling system library for the chosen board.
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

#include "core/architecture/architecture_libraries.h"
#include "core/architecture/ceiling_payload.h"
#include "core/common/text.h"
#include "ui/architecture/architecture_form_widgets.h"
#include "ui/architecture/architecture_forms.h"
#include "ui/architecture/architecture_payload_fields.h"
#include "ui/architecture/ceiling_form_rows.h"
#include "ui/architecture/architecture_ui_helpers.h"
#include "ui/forms/form_values.h"
#include "ui/kit/themed_dialogs.h"

namespace kalvoro::ui {

using namespace architecture_ui;

namespace {

// Each entry pairs the text shown with the data stored behind it, and currentData() hands back the
// data. A wide_width of 0 leaves the combo at its normal width.
QComboBox* combo_of(const std::vector<std::pair<QString, QVariant>>& entries, int wide_width = 0) {
  QComboBox* combo = _data_combo(entries);
  if (wide_width > 0) _configure_wide_combo(combo, wide_width);
  return combo;
}

// The library gives spacings as doubles while the spin boxes hold whole millimetres. nearbyint
// follows the current rounding mode, by default nearest with ties to even, so 406.4 becomes 406
// and 406.5 becomes 406 too, where a plain cast would cut 406.9 down to 406.
int whole_mm(double value) { return static_cast<int>(std::nearbyint(value)); }


}  // namespace

ManualCeilingForm::ManualCeilingForm(QWidget* parent) : BaseForm("ceiling", "Input Data Ceiling", parent) {}

// Creates the widgets first, then ties them to their payload keys, and connects the two driving
// combos last. That order matters because _apply_system_defaults writes to widgets from several
// groups, so they must all exist before it can run.
void ManualCeilingForm::build_form(QVBoxLayout* layout) {
  QGroupBox* general = create_group_box("Data Umum");
  general->setProperty(SECTION_SPAN_PROPERTY, 2);
  ceilMark = new QLineEdit;
  ceilFloor = new QLineEdit;
  ceilZone = new QLineEdit;
  ceilQty = _whole_box(1, 9999, {}, 1);
  _add_general_fields(general, ceilMark, ceilFloor, ceilZone, ceilQty);

  QGroupBox* system = create_group_box("Ceiling System");
  system->setProperty(SECTION_SPAN_PROPERTY, 2);
  ceilSystemType = combo_of({{"Engineered Furring System", "engineered_furring_system"},
                             {"Conventional Hollow System", "conventional_hollow_system"}},
                            300);
  ceilType = combo_of({{"Gypsum Board Ceiling", "Gypsum Board Ceiling"}}, 250);
  ceilBoardType = combo_of({{"Gypsum Board", "Gypsum Board"}}, 200);
  // The data text names the sheet in metres, but get_data writes the board's length and width as
  // fixed numbers. A second size added here would not reach those two stored values unless
  // get_data changed with it.
  ceilBoardSize = combo_of({{"1200 x 2400 mm", "1.2x2.4"}}, 180);
  // The data is a double, not the shown text, since _apply_system_defaults passes it to the
  // library as the board thickness in millimetres.
  ceilBoardThicknessMm = combo_of({{"9 mm", 9.0}, {"12 mm", 12.0}});
  // Both profile lists start empty. _apply_system_defaults puts exactly one entry in each, the
  // profile the library names for the chosen system and board.
  ceilMainProfile = combo_of({}, 360);
  ceilSecondaryProfile = combo_of({}, 360);
  ceilPerimeterProfile = new QLineEdit;
  ceilProfileLengthM = _real_box(2, 1.0, 12.0, " m", 3.0);
  ceilLength = _real_box(2, 0.1, 999.0, " m", 4.0);
  ceilWidth = _real_box(2, 0.1, 999.0, " m", 5.0);
  ceilDrop = _real_box(2, 0.0, 5.0, " m", 0.1);
  ceilWaste = _real_box(1, 0.0, 50.0, " %", 5.0);
  auto* system_grid = new QGridLayout(system);
  _add_caption_pair(system_grid, 0, 0, "System Type:", ceilSystemType, 3);
  _add_caption_pair(system_grid, 1, 0, "Ceiling Type:", ceilType);
  _add_caption_pair(system_grid, 1, 2, "Board Type:", ceilBoardType);
  _add_caption_pair(system_grid, 2, 0, "Board Size:", ceilBoardSize);
  _add_caption_pair(system_grid, 2, 2, "Board Thickness:", ceilBoardThicknessMm);
  _add_caption_pair(system_grid, 3, 0, "Main Profile:", ceilMainProfile, 3);
  _add_caption_pair(system_grid, 4, 0, "Secondary Profile:", ceilSecondaryProfile, 3);
  _add_caption_pair(system_grid, 5, 0, "Perimeter Profile:", ceilPerimeterProfile, 3);
  _add_caption_pair(system_grid, 6, 0, "Profile Length:", ceilProfileLengthM);
  _add_caption_pair(system_grid, 7, 0, "Length:", ceilLength);
  _add_caption_pair(system_grid, 7, 2, "Width:", ceilWidth);
  _add_caption_pair(system_grid, 8, 0, "Drop Height:", ceilDrop);
  _add_caption_pair(system_grid, 8, 2, "Waste:", ceilWaste);

  QGroupBox* frame = create_group_box("Frame Parameters");
  frame->setProperty(SECTION_SPAN_PROPERTY, 1);
  // These four starting values, like the profile length above, last only until the
  // _apply_system_defaults call at the end of build_form. The ranges stay in force after it: a
  // spin box clamps what it is given, so a library main spacing of 3200 mm would show as 3000.
  ceilMainSpacingMm = _whole_box(100, 3000, " mm", 1200);
  ceilSecondarySpacingMm = _whole_box(100, 2000, " mm", 406);
  ceilHangerSpacingMm = _whole_box(100, 3000, " mm", 1200);
  ceilFirstHangerOffsetMm = _whole_box(0, 1000, " mm", 300);
  auto* frame_grid = new QGridLayout(frame);
  _add_caption_pair(frame_grid, 0, 0, "Main Spacing:", ceilMainSpacingMm);
  _add_caption_pair(frame_grid, 0, 2, "Secondary Spacing:", ceilSecondarySpacingMm);
  _add_caption_pair(frame_grid, 1, 0, "Hanger Spacing:", ceilHangerSpacingMm);
  _add_caption_pair(frame_grid, 1, 2, "First Hanger Offset:", ceilFirstHangerOffsetMm);

  QGroupBox* accessories = create_group_box("Accessories");
  accessories->setProperty(SECTION_SPAN_PROPERTY, 2);
  ceilScrewBoardFactor = _real_box(1, 0.0, 100.0, " pcs/m2", 20.0);
  ceilScrewFrameFactor = _real_box(1, 0.0, 100.0, " pcs/m2", 12.0);
  ceilJointTapeFactor = _real_box(2, 0.0, 10.0, " m/m2", 1.0);
  ceilJointCompoundFactor = _real_box(2, 0.0, 10.0, " kg/m2", 0.35);
  auto* accessory_grid = new QGridLayout(accessories);
  _add_caption_pair(accessory_grid, 0, 0, "Screw Gypsum:", ceilScrewBoardFactor);
  _add_caption_pair(accessory_grid, 0, 2, "Screw Hollow:", ceilScrewFrameFactor);
  _add_caption_pair(accessory_grid, 1, 0, "Joint Tape:", ceilJointTapeFactor);
  _add_caption_pair(accessory_grid, 1, 2, "Joint Compound:", ceilJointCompoundFactor);

  for (QGroupBox* group : {general, system, frame, accessories}) layout->addWidget(group);
  namespace keys = architecture::ceiling_keys;
  // The pairs hold references to the key descriptors, not copies, so the descriptors must outlive
  // this table. The board size has no entry in ceiling_keys and uses its own field constant
  // instead.
  const std::pair<const engine::KeyDescriptor&, QWidget*> fields[] = {
      {keys::mark, ceilMark},
      {keys::floor, ceilFloor},
      {keys::zone, ceilZone},
      {keys::qty, ceilQty},
      {keys::system_type, ceilSystemType},
      {keys::type, ceilType},
      {keys::board_type, ceilBoardType},
      {CEILING_BOARD_SIZE_FIELD, ceilBoardSize},
      {keys::board_thickness, ceilBoardThicknessMm},
      {keys::main_profile, ceilMainProfile},
      {keys::secondary_profile, ceilSecondaryProfile},
      {keys::perimeter_profile, ceilPerimeterProfile},
      {keys::profile_length, ceilProfileLengthM},
      {keys::length, ceilLength},
      {keys::width, ceilWidth},
      {keys::drop, ceilDrop},
      {keys::waste, ceilWaste},
      {keys::main_spacing, ceilMainSpacingMm},
      {keys::secondary_spacing, ceilSecondarySpacingMm},
      {keys::hanger_spacing, ceilHangerSpacingMm},
      {keys::first_hanger_offset, ceilFirstHangerOffsetMm},
      {keys::screw_board_factor, ceilScrewBoardFactor},
      {keys::screw_frame_factor, ceilScrewFrameFactor},
      {keys::joint_tape_factor, ceilJointTapeFactor},
      {keys::joint_compound_factor, ceilJointCompoundFactor},
  };
  // The object name is the same key text that the field is registered under, so a widget can be
  // found by its payload key.
  for (const auto& [key, widget] : fields) {
    widget->setObjectName(to_qstring(key.key));
    register_field(key, widget);
  }
  // Connected only after the combos have their entries, because adding the first entry to an empty
  // combo moves its index from -1 to 0 and would fire the handler while later widgets are still
  // unset. From here on, a change of system or thickness resets profiles, profile length, spacings
  // and hanger offset, replacing values typed by hand.
  connect(ceilSystemType, &QComboBox::currentIndexChanged, this, [this] { _apply_system_defaults(); });
  connect(ceilBoardThicknessMm, &QComboBox::currentIndexChanged, this, [this] { _apply_system_defaults(); });
  // The first selections were made before the connections existed, so nothing has filled the
  // profiles yet. This call brings the form in line with them.
  _apply_system_defaults();
}

// The base call has to come first, since a width set before it would be overwritten by the one the
// frame gives.
void ManualCeilingForm::initialise() {
  BaseForm::initialise();
  // The perimeter profile spans three grid columns like the profile lists above it; the
  // frame gives every line edit one column's width.
  ceilPerimeterProfile->setFixedWidth(360);
}

// Reads the system key and board thickness, asks the library for the matching system, and writes
// the result into the frame and profile widgets. Length, width, drop, waste and the accessory
// factors do not depend on the system and keep what the user entered.
void ManualCeilingForm::_apply_system_defaults() {
  QString key = ceilSystemType->currentData().toString().trimmed().toLower();
  // With nothing selected, currentData() is an invalid QVariant and turns into an empty string, so
  // the conventional system is used as the fallback.
  if (key.isEmpty()) key = "conventional_hollow_system";
  const QVariant thickness_data = ceilBoardThicknessMm->currentData();
  // The 9.0 mm fallback equals the combo's first entry and applies only when no thickness is
  // selected.
  const double thickness = thickness_data.isValid() ? thickness_data.toDouble() : 9.0;
  const architecture::CeilingSystem system = architecture::ceiling_system_defaults(to_utf8(key), thickness);
  for (const auto& [combo, profile] : {std::pair{ceilMainProfile, system.main_profile},
                                       std::pair{ceilSecondaryProfile, system.secondary_profile}}) {
    // clear() and addItem() move the index to -1 and back to 0. Blocking keeps listeners from
    // seeing the empty state in between; the blocker ends with each pass of the loop. The setters
    // after the loop are not blocked and signal as usual.
    const QSignalBlocker blocker(combo);
    combo->clear();
    combo->addItem(to_qstring(profile), to_qstring(profile));
  }
  ceilPerimeterProfile->setText(to_qstring(system.perimeter_profile));
  ceilProfileLengthM->setValue(system.profile_length_m);
  ceilMainSpacingMm->setValue(whole_mm(system.main_spacing_mm));
  ceilSecondarySpacingMm->setValue(whole_mm(system.secondary_spacing_mm));
  ceilHangerSpacingMm->setValue(whole_mm(system.hanger_spacing_mm));
  ceilFirstHangerOffsetMm->setValue(whole_mm(system.first_hanger_offset_mm));
}

// collect_fields fills the payload from the registered widgets, and the steps after it refine or
// overwrite single values, so they must stay below it.
Json ManualCeilingForm::get_data() {
  architecture::CeilingPayload payload;
  collect_fields(payload);
  // The texts are stored trimmed, the system's shown text beside its key; the board is
  // always the 1200 x 2400 mm sheet.
  trim_text_values({&payload.mark, &payload.floor, &payload.zone, &payload.perimeter_profile});
  keep_text_values({&payload.system_type, &payload.type, &payload.board_type, &payload.main_profile,
                    &payload.secondary_profile});
  payload.system_label.set(to_utf8(ceilSystemType->currentText().trimmed()));
  // The payload's length is the long side, 2.4 m, while the combo's data text puts the short side
  // first.
  payload.board_length.set(2.4);
  payload.board_width.set(1.2);
  // A thickness that did not arrive as a number is replaced by the key's own default, so the
  // stored value is numeric.
  if (!payload.board_thickness.stored().is_number()) {
    payload.board_thickness.set(architecture::ceiling_keys::board_thickness.number_default);
  }
  return payload.to_manual_json();
}

// Checks run in order and only the first problem is shown: a bad size is reported before a bad
// spacing. Drop height and first hanger offset are not checked, as 0 is a valid entry for both.
bool ManualCeilingForm::validate() {
  std::optional<QString> problem;
  if (ceilLength->value() <= 0.0 || ceilWidth->value() <= 0.0) {
    problem = "Length dan width ceiling harus > 0.";
  } else if (ceilMainSpacingMm->value() <= 0 || ceilSecondarySpacingMm->value() <= 0) {
    problem = "Spacing rangka ceiling harus > 0.";
  } else if (ceilHangerSpacingMm->value() <= 0) {
    problem = "Hanger spacing ceiling harus > 0.";
  }
  if (!problem) return true;
  themed_warning(this, "Validasi Error", *problem);
  return false;
}

}  // namespace kalvoro::ui
