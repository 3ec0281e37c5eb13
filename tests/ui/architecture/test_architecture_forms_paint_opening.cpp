// The paint and opening forms: fresh payloads key by key, trimming, the checks and a draft
// round trip through the generic restore.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>

#include <memory>

#include "support/form_grab.h"
#include "ui/architecture/architecture_forms.h"
#include "ui/kit/scripted_dialog_responder.h"

namespace kalvoro::ui {
namespace {

// Takes ownership of the raw pointer that create returns, so the form is deleted when the test
// ends. The type has to be named in the call, as in make<PaintForm>(), since no argument lets it
// be deduced.
template <class T>
std::unique_ptr<T> make() {
  return std::unique_ptr<T>(BaseForm::create<T>());
}

// Gives the keys in the order they are iterated, so a test can check their sequence as well as
// their values.
std::vector<std::string> keys_of(const Json& data) {
  std::vector<std::string> keys;
  for (auto it = data.begin(); it != data.end(); ++it) keys.push_back(it.key());
  return keys;
}

TEST(PaintForm, FreshPayloadChecksAndDraft) {
  ScriptedDialogResponder dialogs;
  auto form = make<PaintForm>();
  const Json fresh = form->get_data();
  EXPECT_EQ(fresh, Json::parse(R"({"paintMark": "PT-01", "paintFloor": "Lantai 1", "paintZone": "Living Room",
      "paintQty": 1, "paintHostSource": "wall_finish", "paintHostMark": "WF-01", "paintType": "Interior Emulsion",
      "paintCoverage": 10.0, "paintCoats": 2, "paintManualArea": 0.0, "paintWaste": 10.0})"));
  EXPECT_EQ(keys_of(fresh), (std::vector<std::string>{"paintMark", "paintFloor", "paintZone", "paintQty",
                                                      "paintHostSource", "paintHostMark", "paintType", "paintCoverage",
                                                      "paintCoats", "paintManualArea", "paintWaste"}));
  EXPECT_TRUE(fresh["paintCoverage"].is_number_float());
  EXPECT_TRUE(fresh["paintCoats"].is_number_integer());

  // A host mark and no area passes; neither is refused.
  EXPECT_TRUE(form->validate());
  // Spaces count as no mark, and the manual area is still the fresh 0.0, so the form now has
  // neither.
  form->paintHostMark->setText("   ");
  // Connected before the first click, so it sees both attempts. The refused one must not emit,
  // which is why the count ends at 1 and not 2.
  QSignalSpy added(form.get(), &BaseForm::item_added);
  EXPECT_FALSE(form->on_add_clicked());
  EXPECT_EQ(dialogs.last()->title, "Validasi Error");
  EXPECT_EQ(dialogs.last()->text, "Isi host mark atau manual area untuk paint.");
  form->paintManualArea->setValue(12.5);
  EXPECT_TRUE(form->on_add_clicked());
  EXPECT_EQ(added.count(), 1);

  // Padded so that the payload shows the trimming: "  MW-01 " is exported as "MW-01".
  form->paintHostMark->setText("  MW-01 ");
  // The source, type and coats are moved off their fresh values, for instance 3 coats in place of
  // 2, so a restore that skipped them could not pass on defaults.
  form->paintHostSource->setCurrentIndex(1);
  form->paintType->setCurrentIndex(3);
  form->paintCoats->setValue(3);
  const Json draft = form->export_draft_data();
  EXPECT_EQ(draft["paintHostMark"], "MW-01");
  EXPECT_EQ(draft["paintType"], "Top Coat");
  auto restored = make<PaintForm>();
  restored->restore_draft_data(draft);
  EXPECT_EQ(restored->get_data(), draft);
}

TEST(OpeningForm, FreshPayloadChecksAndDraft) {
  ScriptedDialogResponder dialogs;
  auto form = make<OpeningForm>();
  const Json fresh = form->get_data();
  EXPECT_EQ(fresh, Json::parse(R"({"opMark": "OP-01", "opType": "Door", "opFloor": "Lantai 1", "opZone": "",
      "opHostCategory": "masonry_wall", "opHostMark": "MW-01", "opWidth": 0.9, "opHeight": 2.1, "opQty": 1,
      "opSillHeight": 0.0, "opDeductWall": true, "opDeductFinish": true, "opDeductPaint": true, "opNotes": ""})"));
  EXPECT_EQ(keys_of(fresh).front(), "opMark");
  EXPECT_EQ(keys_of(fresh)[2], "opFloor");
  EXPECT_TRUE(fresh["opSillHeight"].is_number_float());

  // A blank host mark is refused whatever the size.
  form->opHostMark->setText(" ");
  // The height stays at 2.1. Since the size is checked before the mark, getting the mark's message
  // for each width also shows that the width itself was accepted.
  for (const double width : {0.05, 0.9, 20.0}) {
    form->opWidth->setValue(width);
    EXPECT_FALSE(form->validate());
    EXPECT_EQ(dialogs.last()->text, "Host mark opening wajib diisi.");
  }
  // Both the width and the mark are bad here and the size message wins, which fixes the order of
  // the two checks.
  EXPECT_EQ(opening_validation_problem(0.0, 2.1, ""), "Width dan height opening harus > 0.");
  EXPECT_EQ(opening_validation_problem(0.9, 2.1, "MW-01"), std::nullopt);

  form->opHostMark->setText(" MW-02 ");
  // Only the outer spaces are trimmed; the one between the two words stays.
  form->opNotes->setText("  pintu darurat ");
  form->opType->setCurrentIndex(1);
  form->opHostCategory->setCurrentIndex(2);
  // One of the three deduction flags is turned off, so the draft has to carry them separately; a
  // restore that left them all at their fresh true would fail the last comparison.
  form->opDeductFinish->setChecked(false);
  form->opQty->setValue(3);
  EXPECT_TRUE(form->validate());
  const Json draft = form->export_draft_data();
  EXPECT_EQ(draft["opHostMark"], "MW-02");
  EXPECT_EQ(draft["opNotes"], "pintu darurat");
  EXPECT_EQ(draft["opType"], "Window");
  EXPECT_EQ(draft["opHostCategory"], "paint");
  auto restored = make<OpeningForm>();
  restored->restore_draft_data(draft);
  EXPECT_EQ(restored->get_data(), draft);
}

TEST(PaintForm, ScreenGrabs) {
  auto paint = make<PaintForm>();
  test::save_grab(*paint, "paint_form", 1000, 420);
  auto opening = make<OpeningForm>();
  test::save_grab(*opening, "opening_form", 1000, 520);
}

}  // namespace
}  // namespace kalvoro::ui
