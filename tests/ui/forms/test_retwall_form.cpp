/*
 * Drives the retaining wall form through its widgets and checks the JSON payload that comes out,
 * the add button's validation, and the way back from payload to widgets. Tests build their own
 * forms with BaseForm::create, so no widget state passes between them. Refusals surface as records
 * in a ScriptedDialogResponder, while an accepted add is seen through the item_added signal.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>

#include <memory>

#include "ui/forms/retwall_form.h"
#include "support/test_env.h"
#include "ui/kit/scripted_dialog_responder.h"

namespace kalvoro::ui {
namespace {

TEST(RetWallForm, NewFormPayloadAndValidation) {
  ScriptedDialogResponder dialogs;
  std::unique_ptr<RetWallForm> form(BaseForm::create<RetWallForm>());
  EXPECT_EQ(form->title, "Input Data Retaining Wall");
  ASSERT_NE(form->btn_add, nullptr);
  const Json data = form->get_data();
  EXPECT_EQ(data.size(), 34u);
  const Json expected{{"retConcrete", "K250"}, {"retLength", 5.0},     {"retHeight", 3.0},       {"retBaseWidth", 2.0},
                      {"retStemThick", 0.3},  {"retB0Thick", 0.1},    {"retThick", 0.3},        {"retHeelLen", 2.0},
                      {"retHeelThick", 0.3},  {"retHeelB0Thick", 0.1}, {"retHeelFormType", "plywood"},
                      {"ret_h_d_bg_bawah", 10}, {"ret_h_s_bg_bawah", 200}, {"retGrid", "-"}, {"ret_d_vert_l1", 13}};
  for (const auto& [key, value] : expected.items()) EXPECT_EQ(data[key], value) << key;
  EXPECT_FALSE(data.contains("__element_type__"));

  // Equal widths must be refused: 500 against 500 fails and 510 passes, so the base has to be
  // strictly wider than the stem.
  form->retStemThick->setValue(500);
  form->retBaseWidth->setValue(500);
  QSignalSpy added(form.get(), &BaseForm::item_added);
  EXPECT_FALSE(form->on_add_clicked());
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].title, "Validasi Error");
  EXPECT_EQ(dialogs.records()[0].text, "Lebar base harus lebih besar dari tebal stem.");
  form->retBaseWidth->setValue(510);
  EXPECT_TRUE(form->on_add_clicked());
  EXPECT_EQ(added.count(), 1);

  // "Begel Atas" is both stirrup rows.
  form->ret_h_d_bg_atas->setCurrentIndex(form->ret_h_d_bg_atas->findData(13));
  // Only the atas widgets are edited, yet the bawah keys change from the 10 and 200 of a new form
  // to 13 and 175.
  form->ret_h_s_bg_atas->setValue(175);
  EXPECT_EQ(form->get_data()["ret_h_d_bg_bawah"], 13);
  EXPECT_EQ(form->get_data()["ret_h_s_bg_bawah"], 175);
}

TEST(RetWallForm, ANewFormsPayloadIsByteForByteTheStoredOne) {
  std::unique_ptr<RetWallForm> form(BaseForm::create<RetWallForm>());
  // The entry is picked by position, so a row inserted ahead of index 20 in the fixture breaks
  // this test.
  const Json stored = Json::parse(test::read_file(test::fixture_file("payloads/wall_payloads.json")))[20]["payload"];
  // Comparing the dumped text also pins key order and number form; operator== would accept 3 for
  // 3.0.
  EXPECT_EQ(form->get_data().dump(), stored.dump());
}

TEST(RetWallForm, PayloadRestoresAndLayerTwoFollowsItsSwitch) {
  std::unique_ptr<RetWallForm> source(BaseForm::create<RetWallForm>());
  EXPECT_FALSE(source->ret_d_vert_l2->isEnabled());
  source->retMark->setText("RW-02");
  source->retHeight->setValue(4200);
  source->retLayer2Enabled->setChecked(true);
  source->ret_s_vert_l2->setValue(175);
  source->retConcrete->setCurrentIndex(source->retConcrete->findData("K350"));
  EXPECT_TRUE(source->ret_d_vert_l2->isEnabled());
  const Json payload = source->get_data();
  std::unique_ptr<RetWallForm> target(BaseForm::create<RetWallForm>());
  // The target starts with layer two disabled, so the restore has to bring back the switch and,
  // with it, the enabled state.
  target->restore_draft_data(payload);
  EXPECT_EQ(target->get_data(), payload);
  EXPECT_TRUE(target->ret_layer2_widget->isEnabled());
  EXPECT_TRUE(target->ret_s_vert_l2->isEnabled());
  if (const QString shots = qEnvironmentVariable("KALVORO_SCREENSHOT_DIR"); !shots.isEmpty()) {
    target->resize(1200, 560);
    target->show();
    QCoreApplication::processEvents();
    target->grab().save(shots + "/retwall_form.png");
  }
}

}  // namespace
}  // namespace kalvoro::ui
