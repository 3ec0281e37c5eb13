// The road of the finish, ceiling, paint and opening forms' payloads through the
// architecture window: stored as older projects hold them, loaded, computed (or, for the
// finish types, passed over), shown in the Calculation Bank and offered to the masonry form.
#include <gtest/gtest.h>

#include <QTabWidget>
#include <QTableWidget>

#include <memory>

#include "core/common/numbers.h"
#include "core/common/text.h"
#include "support/test_env.h"
#include "ui/architecture/architecture_calculation_bank_dialog.h"
#include "ui/architecture/architecture_forms.h"
#include "ui/architecture/architecture_main_window.h"
#include "ui/architecture/architecture_window_test_support.h"
#include "ui/architecture/masonry_wall_form.h"
#include "ui/shell/main_window_test_support.h"

namespace kalvoro::ui {
namespace {

using test::kWall;
using test::WorkspaceTest;

template <class T>
Json payload_of(const std::function<void(T&)>& fill = {}) {
  std::unique_ptr<T> form(BaseForm::create<T>());
  if (fill) fill(*form);
  Json data = form->get_data();
  data.erase("_edit_item_id");
  return data;
}

const Json kRectangle = Json::parse(R"({"segments": [
    {"direction": "right", "length_m": 4}, {"direction": "up", "length_m": 5},
    {"direction": "left", "length_m": 4}, {"direction": "down", "length_m": 5}]})");

TEST_F(WorkspaceTest, FinishPayloadsLoadWithoutWarningAndGiveNoBankRow) {
  const long long project = make_project("Rumah Arsitek", "architecture");
  get_database().add_item(project, "floor_finish", payload_of<FloorFinishForm>([](FloorFinishForm& form) {
                            form.set_finish_type_options({"Granit 60x60"});
                            form._apply_sketch_payload(kRectangle);
                          }));
  get_database().add_item(project, "wall_finish", payload_of<WallFinishForm>([](WallFinishForm& form) {
                            form.set_finish_type_options({"Keramik 30x60"});
                            form._apply_sketch_payload(kRectangle);
                          }));
  get_database().add_item(project, "wall_finish", payload_of<HostLinkedWallFinishForm>());
  auto* window = open_window<ArchitectureMainWindow>(WindowStart::for_routing);
  window->load_project(project);
  EXPECT_TRUE(window->load_items().isEmpty());
  EXPECT_TRUE(dialogs.records_of(DialogKind::Warning).empty());
  EXPECT_TRUE(window->architecture_items().empty());
  window->show_summary();
  ASSERT_NE(window->_calc_bank_dialog, nullptr);
  for (const auto& [key, tab] : window->_calc_bank_dialog->_tabs) EXPECT_EQ(tab.table->rowCount(), 0) << key;
}

TEST_F(WorkspaceTest, StoredWallFinishItemIsOfferedAsAMasonryWallFinishTemplate) {
  const long long project = make_project("Rumah Arsitek", "architecture");
  get_database().add_item(project, "wall_finish", payload_of<WallFinishForm>([](WallFinishForm& form) {
                            form.set_finish_type_options({"Keramik 30x60", "Granit 60x60"});
                            form.wfMark->setText("WF-07");
                            form.wfType->setCurrentIndex(form.wfType->findData("Granit 60x60"));
                            form._apply_sketch_payload(kRectangle);
                          }));
  auto* window = open_window<ArchitectureMainWindow>(WindowStart::for_routing);
  window->load_project(project);
  auto* masonry = dynamic_cast<MasonryWallForm*>(window->get_form("masonry_wall"));
  ASSERT_NE(masonry, nullptr);
  const int index = masonry->mwWallFinishTemplate->findData("WF-07");
  ASSERT_GE(index, 0);
  EXPECT_EQ(masonry->mwWallFinishTemplate->itemText(index), "WF-07 | Granit 60x60");
}

TEST_F(WorkspaceTest, CeilingOpeningAndPaintBesideAMasonryWall) {
  const long long project = make_project("Rumah Arsitek", "architecture");
  auto* window = open_window<ArchitectureMainWindow>(WindowStart::for_routing);
  window->load_project(project);
  auto* masonry = dynamic_cast<MasonryWallForm*>(window->get_form("masonry_wall"));
  ASSERT_NE(masonry, nullptr);
  masonry->_apply_sketch_payload(kWall);
  masonry->btn_add->click();
  ASSERT_EQ(get_database().get_items(project).size(), 1u);
  window->load_items();
  ASSERT_EQ(window->architecture_items().size(), 1u);
  const double wall_net = window->architecture_items()[0].area_net;

  get_database().add_item(project, "ceiling", payload_of<ManualCeilingForm>());
  get_database().add_item(project, "opening", payload_of<OpeningForm>());
  get_database().add_item(project, "paint", payload_of<PaintForm>([](PaintForm& form) {
                            form.paintHostSource->setCurrentIndex(form.paintHostSource->findData("masonry_wall"));
                            form.paintHostMark->setText("MW-01");
                          }));
  EXPECT_TRUE(window->load_items().isEmpty());
  window->show_summary();
  ArchitectureCalculationBankDialog* bank = window->_calc_bank_dialog;
  ASSERT_NE(bank, nullptr);
  for (const char* key : {"ceiling", "opening", "paint"}) {
    ASSERT_EQ(bank->_tabs.at(key).table->rowCount(), 1) << key;
  }
  EXPECT_EQ(bank->_tabs.at("ceiling").table->item(0, 0)->text(), "CL-01");
  EXPECT_EQ(bank->_tabs.at("opening").table->item(0, 0)->text(), "OP-01");
  EXPECT_EQ(bank->_tabs.at("paint").table->item(0, 0)->text(), "PT-01");

  // The wall's nett area leaves out the opening; the paint on it deducts the opening as its
  // own, then takes coats, waste and coverage.
  const auto result_of = [&](const char* type) {
    for (const auto& item : window->architecture_items()) {
      if (item.element_type == type) return item;
    }
    return architecture::ArchitectureItemResult{};
  };
  EXPECT_NEAR(result_of("masonry_wall").area_net, wall_net - 0.9 * 2.1, 1e-9);
  const architecture::ArchitectureItemResult paint = result_of("paint");
  EXPECT_EQ(paint.unit, "liter");
  EXPECT_NEAR(paint.area_gross, result_of("masonry_wall").area_net - 0.9 * 2.1, 1e-9);
  EXPECT_NEAR(paint.primary_qty, paint.area_gross * 2 * 1.1 / 10.0, 1e-9);
}

}  // namespace
}  // namespace kalvoro::ui
