// The manual ceiling form: system defaults per board, typed values they overwrite and the
// ones they leave, a fresh payload and a draft restored in key order.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>

#include <memory>

#include "support/form_grab.h"
#include "ui/architecture/architecture_forms.h"
#include "ui/kit/scripted_dialog_responder.h"

namespace kalvoro::ui {
namespace {

std::unique_ptr<ManualCeilingForm> make_form() {
  return std::unique_ptr<ManualCeilingForm>(BaseForm::create<ManualCeilingForm>());
}

void choose(ManualCeilingForm& form, const char* system, double board_mm) {
  form.ceilSystemType->setCurrentIndex(form.ceilSystemType->findData(system));
  form.ceilBoardThicknessMm->setCurrentIndex(form.ceilBoardThicknessMm->findData(board_mm));
}

TEST(ManualCeilingForm, SystemDefaultsPerBoard) {
  auto form = make_form();
  struct Case {
    const char* system;
    double board_mm;
    int secondary_mm;
  };
  // One form runs through the cases in turn, so each choice has to replace the spacing left by the
  // one before. At 12 mm the systems differ, 600 against 610; at 9 mm both give 406.
  const Case cases[] = {{"conventional_hollow_system", 12.0, 600},
                        {"engineered_furring_system", 12.0, 610},
                        {"conventional_hollow_system", 9.0, 406},
                        {"engineered_furring_system", 9.0, 406}};
  for (const Case& c : cases) {
    choose(*form, c.system, c.board_mm);
    EXPECT_EQ(form->ceilSecondarySpacingMm->value(), c.secondary_mm) << c.system << " " << c.board_mm;
  }
  choose(*form, "conventional_hollow_system", 9.0);
  EXPECT_EQ(form->ceilMainProfile->currentText(), "Hollow 20x40 x 4 m");
  EXPECT_EQ(form->ceilSecondaryProfile->count(), 1);
  EXPECT_DOUBLE_EQ(form->ceilProfileLengthM->value(), 4.0);

  // Three values are typed over the defaults: the main spacing is expected to be overwritten by
  // the next choice, the two factors to survive it.
  form->ceilMainSpacingMm->setValue(900);
  form->ceilScrewBoardFactor->setValue(25.0);
  form->ceilJointCompoundFactor->setValue(0.5);
  // Only the board changes here, from 9 to 12 mm within the same system, and that is enough to
  // bring the spacing back from 900 to 1200.
  choose(*form, "conventional_hollow_system", 12.0);
  EXPECT_EQ(form->ceilMainSpacingMm->value(), 1200);
  choose(*form, "engineered_furring_system", 12.0);
  EXPECT_DOUBLE_EQ(form->ceilScrewBoardFactor->value(), 25.0);
  EXPECT_DOUBLE_EQ(form->ceilJointCompoundFactor->value(), 0.5);
}

TEST(ManualCeilingForm, FreshPayloadAndDraft) {
  ScriptedDialogResponder dialogs;
  auto form = make_form();
  const Json fresh = form->get_data();
  EXPECT_EQ(fresh.size(), 27u);
  // The payload keeps the order in which keys were added. Sorted by name, "ceilBoardLengthM" would
  // come before "ceilMark".
  EXPECT_EQ(fresh.begin().key(), "ceilMark");
  const Json expected = Json::parse(R"({"ceilSystemType": "engineered_furring_system",
      "ceilType": "Gypsum Board Ceiling", "ceilBoardLengthM": 2.4, "ceilBoardWidthM": 1.2,
      "ceilBoardThicknessMm": 9.0, "ceilLength": 4.0, "ceilWidth": 5.0, "ceilDrop": 0.1, "ceilWaste": 5.0,
      "ceilProfileLengthM": 3.0, "ceilMainSpacingMm": 1200, "ceilSecondarySpacingMm": 406,
      "ceilHangerSpacingMm": 1200, "ceilFirstHangerOffsetMm": 300, "ceilMark": "CL-01", "ceilQty": 1})");
  // Walks the expected keys, so the 16 listed are compared and the other 11 of the 27 are covered
  // only by the count.
  for (auto it = expected.begin(); it != expected.end(); ++it) EXPECT_EQ(fresh[it.key()], it.value()) << it.key();
  EXPECT_TRUE(fresh["ceilBoardThicknessMm"].is_number_float());
  EXPECT_TRUE(fresh["ceilMainSpacingMm"].is_number_integer());
  EXPECT_FALSE(fresh.contains("ceilGeometrySource"));
  EXPECT_TRUE(form->validate());

  choose(*form, "conventional_hollow_system", 12.0);
  // Set after choose(), which would overwrite it. The 500 differs from the 600 default for this
  // system and board, so the restore must write the spacing after those two choices or the default
  // would win.
  form->ceilSecondarySpacingMm->setValue(500);
  const Json draft = form->export_draft_data();
  auto restored = make_form();
  restored->restore_draft_data(draft);
  EXPECT_EQ(restored->ceilSecondarySpacingMm->value(), 500);
  EXPECT_EQ(restored->get_data(), draft);
}

TEST(ManualCeilingForm, ScreenGrab) {
  auto form = make_form();
  test::save_grab(*form, "manual_ceiling_form", 1100, 820);
}

}  // namespace
}  // namespace kalvoro::ui
