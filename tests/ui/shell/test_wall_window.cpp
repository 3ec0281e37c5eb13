// Walls and retaining walls entered through the Wall tab of the real window: drawn in the
// wall sketch, handed over with its INPUT, stored one item per segment, recomputed, listed
// in the structure summary and written to the workbook and the PDF report.
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include "core/pdf/poppler_probe.h"
#include "core/xlsx/workbook.h"
#include "ui/forms/retwall_form.h"
#include "ui/forms/wall_form.h"
#include "ui/shell/structure_summary_dialog.h"
#include "ui/shell/test_outputs_support.h"
#include "ui/sketches/wall_sketch_dialog.h"

namespace kalvoro::ui {
namespace {

using test_outputs::sheet_has_text;
using test_outputs::WindowFixture;

// Draws one segment per direction in the sketch the form opens, then presses INPUT.
ScriptedAnswer draw(std::vector<const char*> directions, bool& ran) {
  return ScriptedAnswer::dialog([directions, &ran](QDialog& shown) {
    auto* sketch = qobject_cast<WallSketchDialog*>(&shown);
    if (!sketch) return int(QDialog::Rejected);
    ran = true;
    for (const char* direction : directions) {
      sketch->segment_direction->setCurrentIndex(sketch->segment_direction->findData(direction));
      QTest::mouseClick(sketch->add_segment_btn, Qt::LeftButton);
    }
    QTest::mouseClick(sketch->input_btn, Qt::LeftButton);
    return int(QDialog::Rejected);
  });
}

std::vector<const Json*> stored(const std::vector<ItemRecord>& items, const char* type) {
  std::vector<const Json*> out;
  for (const ItemRecord& item : items) {
    if (item.element_type == type) out.push_back(&item.data);
  }
  return out;
}

TEST_F(WindowFixture, WallsAndRetainingWallsFromTheSketchToTheOutputs) {
  const long long id = db->create_project("Dinding", "Bandung", std::string("2026-03-04"));
  window->load_project(id);
  auto* form = dynamic_cast<WallForm*>(window->get_form("wall"));
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->btn_add->isHidden());
  for (int tab = 0; tab < window->element_tabs->count(); ++tab) {
    if (window->element_tabs->tabText(tab) == "Wall") window->element_tabs->setCurrentIndex(tab);
  }
  window->resize(1600, 1000);
  window->show();
  const auto critical = [&] {
    const auto records = dialogs.records_of(DialogKind::Critical);
    return records.empty() ? std::string() : records[0].text.toStdString();
  };

  bool ran = false;
  dialogs.push(draw({"right", "up", "left"}, ran));
  QTest::mouseClick(form->wallSketchOpenBtn, Qt::LeftButton);
  ASSERT_TRUE(ran);
  ASSERT_EQ(critical(), "");
  ASSERT_TRUE(dialogs.records_of(DialogKind::Warning).empty());
  auto items = db->get_items(id);
  auto walls = stored(items, "wall");
  ASSERT_EQ(walls.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ((*walls[i])["wallMark"], "W-01-" + std::to_string(i + 1));
    EXPECT_EQ((*walls[i])["wallSketchPayload"]["segments"].size(), 3u);
  }

  // In RetWall mode two segments become two retaining walls.
  form->set_wall_type("retwall");
  ran = false;
  dialogs.push(draw({"right", "right"}, ran));
  QTest::mouseClick(form->wallSketchOpenBtn, Qt::LeftButton);
  ASSERT_TRUE(ran);
  ASSERT_EQ(critical(), "");
  items = db->get_items(id);
  const auto retwalls = stored(items, "retwall");
  ASSERT_EQ(retwalls.size(), 2u);
  EXPECT_EQ((*retwalls[1])["retMark"], "RW-01-2");
  EXPECT_FALSE(retwalls[1]->contains("__element_type__"));
  EXPECT_EQ(stored(items, "wall").size(), 3u);
  if (const QString folder = qEnvironmentVariable("KALVORO_SCREENSHOT_DIR"); !folder.isEmpty()) {
    QCoreApplication::processEvents();
    window->grab().save(QDir(folder).filePath("wall_window.png"));
  }

  // The toolbar's Sketch PDF draws the retaining-wall sketch with its notes.
  const auto sketch_folder = test::make_temp_dir("wall_window_sketch");
  const auto sketch_pdf = sketch_folder / "rw.pdf";
  dialogs.push(ScriptedAnswer::path(QString::fromStdString(sketch_pdf.string())));
  window->export_sketch_pdf();
  ASSERT_EQ(critical(), "");
  const std::string sketch_text = test::pdftotext(sketch_pdf);
  EXPECT_NE(sketch_text.find("RW-01 | Base 2000 x"), std::string::npos) << sketch_text;
  EXPECT_NE(sketch_text.find("Retaining Wall"), std::string::npos);
  EXPECT_NE(sketch_text.find("RW-01-2 (1000 mm)"), std::string::npos);
  if (const QString shots = qEnvironmentVariable("KALVORO_SCREENSHOT_DIR"); !shots.isEmpty()) {
    QFile::copy(QString::fromStdString(sketch_pdf.string()), QDir(shots).filePath("retwall_sketch.pdf"));
  }

  // Recomputed as walls and retaining walls.
  std::map<std::string, std::string> types;
  for (const engine::CalculationResult& result : window->current_items()) types[result.code] = result.type;
  EXPECT_EQ(types["W-01-2"], "Wall");
  EXPECT_EQ(types["RW-01-1"], "Retaining Wall");

  // The summary lists them, each wall as long x high x thick as drawn; no caution about
  // host marks, which neither the tab nor its sketch offers to fill.
  engine::StructureSummaryRow retwall_row;
  bool summarised = false;
  const auto latest = db->get_items(id);
  const auto wall_payloads = stored(latest, "wall");
  dialogs.push(ScriptedAnswer::dialog([&](QDialog& shown) {
    auto* summary = qobject_cast<StructureSummaryDialog*>(&shown);
    if (!summary) return int(QDialog::Rejected);
    const auto& wall_rows = summary->_section_cache["wall"].rows;
    EXPECT_EQ(wall_rows.size(), 3u);
    for (std::size_t i = 0; i < wall_rows.size() && i < wall_payloads.size(); ++i) {
      const auto& row = wall_rows[i];
      EXPECT_EQ(row.warning.find("Host wall"), std::string::npos) << row.warning;
      const Json& wall = *wall_payloads[i];
      EXPECT_NEAR(row.concrete_nett_m3,
                  wall["wallLength"].get<double>() * wall["wallHeight"].get<double>() * wall["wallThick"].get<double>(),
                  1e-9);
      EXPECT_NEAR(wall["wallLength"].get<double>(), 1.0, 1e-9);
    }
    const auto& ret_rows = summary->_section_cache["retwall"].rows;
    EXPECT_EQ(ret_rows.size(), 2u);
    if (!ret_rows.empty()) retwall_row = ret_rows.front();
    summarised = true;
    return int(QDialog::Accepted);
  }));
  window->show_summary();
  EXPECT_TRUE(summarised);

  // Focusing a retaining-wall row brings RetWall forward and selects its mark.
  form->set_wall_type("wall");
  window->focus_structure_summary_row("retwall", retwall_row);
  EXPECT_TRUE(form->_is_retwall_mode());
  EXPECT_TRUE(form->_retwall_form->retMark->hasSelectedText());

  // The workbook and the PDF report carry both kinds.
  const auto folder = test::make_temp_dir("wall_window");
  dialogs.push(ScriptedAnswer::path(QString::fromStdString((folder / "dinding.xlsx").string())));
  window->export_excel();
  ASSERT_EQ(critical(), "");
  const xlsx::Workbook workbook = xlsx::Workbook::open(folder / "dinding.xlsx", xlsx::OpenMode::read_only);
  EXPECT_TRUE(sheet_has_text(workbook.sheet("BETON"), "W-01-3"));
  EXPECT_TRUE(sheet_has_text(workbook.sheet("BETON"), "RW-01-2"));
  dialogs.push(ScriptedAnswer::path(QString::fromStdString((folder / "dinding.pdf").string())));
  window->export_pdf();
  ASSERT_EQ(critical(), "");
  const std::string report = test::pdftotext(folder / "dinding.pdf");
  EXPECT_NE(report.find("W-01-1"), std::string::npos);
  EXPECT_NE(report.find("RW-01-1"), std::string::npos);
  delete form;
}

}  // namespace
}  // namespace kalvoro::ui
