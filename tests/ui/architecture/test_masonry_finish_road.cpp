// Masonry walls drawn in the workspace, through the form's INPUT, the reopened project, the
// Calculation Bank, the workbook and the PDF: a wall finish drawn on one segment is charged
// on that segment alone, and the block adhesive follows the chosen product's coverage.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/architecture/calc_bank_rows.h"
#include "core/pdf/poppler_probe.h"
#include "core/xlsx/workbook.h"
#include "support/sketch_canvas_driver.h"
#include "support/test_env.h"
#include "ui/architecture/architecture_main_window.h"
#include "ui/architecture/masonry_wall_form.h"
#include "ui/shell/main_window_test_support.h"
#include "ui/sketches/masonry_sketch_canvas.h"

namespace kalvoro::ui {
namespace {

using test::WorkspaceTest;

// Drives masonry walls from the drawing workspace to the places where their quantities are read.
// Dialog answers are queued before the click that needs them, the drawn sketch is saved to the
// form, and the add button stores the item. A second window then loads the same project, so the
// figures checked come from the stored item and not from the first window's widgets. From there
// one test goes on to the workbook and the PDF, the other to the calculation bank rows.
QString q(const std::filesystem::path& path) { return QString::fromStdU16String(path.u16string()); }

// Sets direction, length and a fixed 3000 mm height, then adds the wall through the button, as a
// user would. The direction is looked up by item data, so the visible label does not matter.
void add_segment(MasonrySketchDialog& dialog, const char* direction, double length_mm) {
  dialog.segment_direction->setCurrentIndex(dialog.segment_direction->findData(direction));
  dialog.segment_length->setValue(length_mm);
  dialog.segment_height->setValue(3000);
  dialog.add_segment_btn->click();
}

// A 4 x 3 m room of 3 m high walls, a 0.9 x 2.1 m door on the first wall, and ceramic on
// side A of the first wall to 1.2 m, without waste; saved to the form.
void draw_room_with_ceramic_on_the_first_wall(QDialog& dialog) {
  // A dynamic_cast to a reference throws std::bad_cast if some other dialog was opened.
  auto& workspace = dynamic_cast<MasonrySketchDialog&>(dialog);
  add_segment(workspace, "right", 4000);
  add_segment(workspace, "up", 3000);
  add_segment(workspace, "left", 4000);
  add_segment(workspace, "down", 3000);
  // Assigned after the walls exist, because segment_index 0 refers to the first of them.
  workspace._openings = Json::parse(R"([{"segment_index": 0, "width_m": 0.9, "height_m": 2.1, "qty": 1,
                                         "position_ratio": 0.5}])");
  MasonrySketchCanvas& canvas = *workspace.canvas;
  ::kalvoro::test::SketchCanvasDriver driver(canvas,
                                             [&](const QPointF& w) { return canvas._screen_point_of_last_paint(w); });
  // The driver maps metres to pixels by the last paint, so the canvas has to be painted before the
  // click.
  driver.paint();
  // Halfway along the 4 m first wall; the finish settings below go to the segment selected here.
  driver.click({2.0, 0.0});
  workspace.wall_finish_enabled->setChecked(true);
  workspace.wall_finish_side->setCurrentIndex(workspace.wall_finish_side->findData("side_a"));
  workspace.wall_finish_height_mode->setCurrentIndex(workspace.wall_finish_height_mode->findData("custom_height"));
  workspace.wall_finish_custom_height->setValue(1200);
  workspace.wall_finish_waste->setValue(0);
  workspace.wall_finish_material->setEditText("Keramik 30x30");
  // setEditText does not emit editingFinished, so the signal is raised by hand, as if the user had
  // left the field.
  emit workspace.wall_finish_material->lineEdit()->editingFinished();
  workspace.save_top_btn->click();
}

// An empty cell counts as 0; other text has to start with a number, or std::stod throws.
double number_in(const xlsx::Worksheet& sheet, int row, int column) {
  const std::string text = xlsx::text_of(sheet.value(row, column));
  return text.empty() ? 0.0 : std::stod(text);
}

TEST_F(WorkspaceTest, CeramicOnOneSegmentIsChargedThereAlone) {
  const long long project = make_project("Rumah Keramik", "architecture");
  auto* window = open_window<ArchitectureMainWindow>(WindowStart::for_routing);
  window->load_project(project);
  auto* form = dynamic_cast<MasonryWallForm*>(window->get_form("masonry_wall"));
  ASSERT_NE(form, nullptr);
  // Queued ahead of the click that opens the workspace. Rejected will do as the result, since the
  // save button inside has already handed the sketch to the form.
  dialogs.push(ScriptedAnswer::dialog([](QDialog& dialog) {
    draw_room_with_ceramic_on_the_first_wall(dialog);
    return int(QDialog::Rejected);
  }));
  form->mwWorkspaceOpenBtn->click();
  ASSERT_TRUE(dialogs.script_errors().empty());
  form->btn_add->click();
  ASSERT_EQ(get_database().get_items(project).size(), 1u);

  // By hand: (4 x 3 - 0.9 x 2.1) x 1.2 / 3 on one side = 4.044 m2; nothing on the others.
  auto* reopened = open_window<ArchitectureMainWindow>(WindowStart::for_routing);
  reopened->load_project(project);
  ASSERT_EQ(reopened->architecture_items().size(), 1u);
  const Json& data = reopened->architecture_items()[0].data();
  EXPECT_NEAR(data["mwComputedCeramicAreaM2"].get<double>(), 4.044, 1e-9);
  // The order area equals the net area because the waste was set to 0.
  EXPECT_NEAR(data["mwComputedCeramicOrderAreaM2"].get<double>(), 4.044, 1e-9);
  EXPECT_EQ(data["mwComputedAcianAreaM2"], 0.0);

  const auto folder = ::kalvoro::test::make_temp_dir("masonry_finish_road");
  dialogs.clear();
  dialogs.push(ScriptedAnswer::path(q(folder / "arsitek.xlsx")));
  reopened->export_excel();
  ASSERT_TRUE(dialogs.records_of(DialogKind::Critical).empty());
  {
    const xlsx::Workbook book = xlsx::Workbook::open(folder / "arsitek.xlsx", xlsx::OpenMode::read_only);
    const xlsx::Worksheet& sheet = book.sheet("MASONRY WALL & WALL FINISH");
    constexpr int kWallFinishArea = 32;  // "Wall Finish (m2)"
    std::vector<std::pair<std::string, double>> rows;
    for (int row = 1; row <= sheet.last_row(); ++row) {
      const std::string mark = xlsx::text_of(sheet.value(row, 2));
      // Segment rows carry the wall's mark plus a number, and the prefix picks them out of the
      // sheet.
      if (mark.starts_with("MW-01-")) rows.emplace_back(mark, number_in(sheet, row, kWallFinishArea));
    }
    // The 4.044 appears rounded to two decimals. Exact comparison of the doubles works, as
    // std::stod and the literal yield the same value.
    EXPECT_EQ(rows, (std::vector<std::pair<std::string, double>>{
                        {"MW-01-1", 4.04}, {"MW-01-2", 0.0}, {"MW-01-3", 0.0}, {"MW-01-4", 0.0}}));
  }

  dialogs.clear();
  dialogs.push(ScriptedAnswer::path(q(folder / "laporan.pdf")));
  reopened->export_pdf();
  ASSERT_TRUE(dialogs.records_of(DialogKind::Critical).empty());
  // The procurement line of the finish orders the one segment's area.
  std::istringstream lines(::kalvoro::test::pdftotext(folder / "laporan.pdf", 0, 0, true));
  std::vector<std::string> finish_lines;
  // Both texts must stand on one line, since either may occur elsewhere in the report.
  for (std::string line; std::getline(lines, line);)
    if (line.find("Keramik 30x30") != std::string::npos && line.find("wall finish") != std::string::npos)
      finish_lines.push_back(line);
  ASSERT_EQ(finish_lines.size(), 1u);
  EXPECT_NE(finish_lines[0].find(" m2 "), std::string::npos) << finish_lines[0];
  EXPECT_TRUE(finish_lines[0].ends_with(" 4.04")) << finish_lines[0];
}

TEST_F(WorkspaceTest, BlockAdhesiveFollowsTheSeededProductsCoverage) {
  const long long project = make_project("Rumah Perekat", "architecture");
  auto* window = open_window<ArchitectureMainWindow>(WindowStart::for_routing);
  window->load_project(project);
  auto* form = dynamic_cast<MasonryWallForm*>(window->get_form("masonry_wall"));
  ASSERT_NE(form, nullptr);
  // Stays -1 if no entry matches, which the assertion below reports before the index is used.
  int product = -1;
  for (int i = 0; i < form->mwAdhesiveProduct->count(); ++i)
    if (form->mwAdhesiveProduct->itemText(i).contains("NM-380")) product = i;
  ASSERT_GE(product, 0) << "the seeded AAC adhesive";
  form->mwAdhesiveProduct->setCurrentIndex(product);
  form->mwWaste->setValue(5);
  ASSERT_DOUBLE_EQ(form->mwCoveragePerBag->value(), 3.5);  // "± 3,5 m² / sak (bata 10 cm)"

  // 22 m of wall 3 m high: 66 m2.
  dialogs.push(ScriptedAnswer::dialog([](QDialog& dialog) {
    auto& workspace = dynamic_cast<MasonrySketchDialog&>(dialog);
    add_segment(workspace, "right", 11000);
    add_segment(workspace, "up", 11000);
    workspace.save_top_btn->click();
    return int(QDialog::Rejected);
  }));
  form->mwWorkspaceOpenBtn->click();
  ASSERT_TRUE(dialogs.script_errors().empty());
  // Saving the sketch must leave the product's coverage alone. At the 10 m2 per sak of the default
  // AAC 100 the bags would come to 66 x 1.05 / 10 = 6.93 and not 19.8.
  EXPECT_DOUBLE_EQ(form->mwCoveragePerBag->value(), 3.5);
  form->btn_add->click();

  auto* reopened = open_window<ArchitectureMainWindow>(WindowStart::for_routing);
  reopened->load_project(project);
  ASSERT_EQ(reopened->architecture_items().size(), 1u);
  // By hand: 66 m2 x 1.05 / 3.5 m2 per sak = 19.8 sak.
  const architecture::ArchitectureItemResult& wall = reopened->architecture_items()[0];
  EXPECT_NEAR(wall.area_net, 66.0, 1e-9);
  EXPECT_NEAR(wall.data()["mwComputedAdhesiveBags"].get<double>(), 19.8, 1e-9);
  const std::vector<architecture::CalcBankRow> bank = architecture::build_architecture_calc_bank_rows(
      "masonry_wall", reopened->architecture_items());
  ASSERT_EQ(bank.size(), 2u);
  // The bank has one row per segment, so the wall's bags are the sum of both.
  EXPECT_NEAR(std::stod(bank[0][4]) + std::stod(bank[1][4]), 19.8, 1e-9);  // "ADHESIVE (sak)" of each segment
}

}  // namespace
}  // namespace kalvoro::ui
