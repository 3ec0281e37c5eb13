// The Calculation Bank: its tabs and counts, the masonry totals card, a refill with fewer
// results, and the size the user leaves on a second show.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>

#include <memory>

#include "core/architecture/calculation_road.h"
#include "ui/architecture/architecture_calculation_bank_dialog.h"
#include "ui/architecture/masonry_wall_form.h"

namespace kalvoro::ui {
namespace {

// The results of one sketched masonry wall of three segments, as the engine gives them.
std::vector<architecture::ArchitectureItemResult> three_segment_wall() {
  std::unique_ptr<MasonryWallForm> form(BaseForm::create<MasonryWallForm>());
  form->_apply_sketch_payload(Json::parse(R"({"segments": [
      {"start_x": 0, "start_y": 0, "end_x": 4, "end_y": 0, "length_m": 4.0, "height_m": 3.0},
      {"start_x": 4, "start_y": 0, "end_x": 4, "end_y": 3, "length_m": 3.0, "height_m": 3.0},
      {"start_x": 4, "start_y": 3, "end_x": 0, "end_y": 3, "length_m": 4.0, "height_m": 3.0}]})"));
  const Json items = Json::array({Json{{"id", 1}, {"element_type", "masonry_wall"}, {"data", form->get_data()}}});
  return architecture::calculate_architecture_items(items).results;
}

TEST(ArchitectureCalculationBankDialog, TabsCountsAndTotals) {
  ArchitectureCalculationBankDialog dialog;
  EXPECT_EQ(dialog.windowTitle(), "Calculation Bank - Architecture");
  ASSERT_EQ(dialog.tabs->count(), 4);
  dialog.set_items({});
  // "&&" shows one ampersand on a tab.
  const QStringList empty_titles{"Masonry Wall && Wall Finish (0)", "Ceiling (0)", "Paint (0)", "Opening (0)"};
  for (int index = 0; index < 4; ++index) EXPECT_EQ(dialog.tabs->tabText(index), empty_titles[index]);
  const ArchitectureCalculationBankDialog::Tab& masonry = dialog._tabs.at("masonry_wall");
  EXPECT_FALSE(masonry.card.card->isHidden());  // zero totals, still shown
  EXPECT_FALSE(masonry.card.first_line->text().isEmpty());
  EXPECT_TRUE(dialog._tabs.at("ceiling").card.card->isHidden());
  EXPECT_EQ(masonry.table->columnCount(), 9);

  const auto results = three_segment_wall();
  ASSERT_EQ(results.size(), 1u);
  dialog.set_items(results);
  EXPECT_EQ(dialog.tabs->tabText(0), "Masonry Wall && Wall Finish (3)");
  EXPECT_EQ(masonry.table->rowCount(), 3);
  EXPECT_EQ(masonry.table->item(0, 0)->text().left(2), "MW");
  EXPECT_EQ(masonry.table->item(0, 2)->textAlignment() & Qt::AlignRight, Qt::AlignRight);
  const QString totals = masonry.card.first_line->text();
  dialog.set_items({});
  EXPECT_EQ(masonry.table->rowCount(), 0);  // fewer results shrink the table
  EXPECT_NE(masonry.card.first_line->text(), totals);

  // The first show maximises; the user's size stays on the next one.
  dialog.set_items(results);
  dialog.show();
  QApplication::processEvents();
  EXPECT_TRUE(dialog.windowState().testFlag(Qt::WindowMaximized));
  if (const QString folder = qEnvironmentVariable("KALVORO_SCREENSHOT_DIR"); !folder.isEmpty()) {
    dialog.setWindowState(Qt::WindowNoState);
    dialog.resize(1280, 720);
    QApplication::processEvents();
    dialog.grab().save(folder + "/calculation_bank.png");
  }
  dialog.setWindowState(Qt::WindowNoState);
  dialog.resize(900, 600);
  dialog.hide();
  dialog.show();
  QApplication::processEvents();
  EXPECT_FALSE(dialog.windowState().testFlag(Qt::WindowMaximized));
  EXPECT_EQ(dialog.size(), QSize(900, 600));
}

}  // namespace
}  // namespace kalvoro::ui
