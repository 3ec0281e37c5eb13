// Footings entered through the window's "footing" tab: the modal sketch opened from the
// form, two x and two y axes drawn, four footings inserted on their nodes and INPUT
// pressed; the items are stored, recomputed, summarised and written to the workbook and
// the PDF report with the engine's totals.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include "core/common/numbers.h"
#include "core/engine/aggregation.h"
#include "core/engine/constants.h"
#include "core/xlsx/workbook.h"
#include "support/sketch_canvas_driver.h"
#include "ui/forms/footing_form.h"
#include "ui/shell/structure_summary_dialog.h"
#include "ui/shell/test_outputs_support.h"
#include "ui/sketches/footing_sketch_canvas.h"
#include "ui/sketches/footing_sketch_dialog.h"

namespace kalvoro::ui {
namespace {

using test_outputs::expect_outputs_carry;
using test_outputs::WindowFixture;

// Draws a 6 m square of axes from the origin, up, right, down and left, so the x and y
// axes alternate in drawing order, then inserts a footing on each corner and presses INPUT.
void draw_and_input(FootingSketchDialog& sketch) {
  for (const char* direction : {"up", "right", "down", "left"}) {
    sketch.segment_direction->setCurrentIndex(sketch.segment_direction->findData(direction));
    sketch.segment_length->setValue(6000);
    sketch.add_axis_btn->click();
  }
  sketch.insert_footing_btn->setChecked(true);
  FootingSketchCanvas& canvas = *sketch.canvas;
  test::SketchCanvasDriver driver(canvas, [&](QPointF world) { return canvas._screen_point(world); });
  for (const QPointF corner : {QPointF(0, 0), QPointF(6, 0), QPointF(0, 6), QPointF(6, 6)}) {
    driver.paint();
    driver.click(corner);
  }
  sketch.input_btn->click();
}

TEST_F(WindowFixture, FootingsFromTheSketchToTheOutputs) {
  const long long id = db->create_project("Pondasi Gudang", "Cirebon", std::string("2026-03-04"));
  window->load_project(id);
  window->element_tabs->setCurrentIndex(5);
  auto* form = dynamic_cast<FootingForm*>(window->created_form("footing"));
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->btn_add->isVisible()) << "the footing tab commits from its sketch";

  // The modal sketch runs its own event loop; a zero-delay timer drives it from inside.
  int footings_in_sketch = 0;
  dialogs.push(ScriptedAnswer::dialog([&](QDialog& shown) {
    auto* sketch = qobject_cast<FootingSketchDialog*>(&shown);
    if (!sketch) return int(QDialog::Rejected);
    QTimer::singleShot(0, sketch, [&, sketch] {
      draw_and_input(*sketch);
      footings_in_sketch = static_cast<int>(sketch->_footings.size());
      sketch->cancel_btn->click();
    });
    return shown.exec();
  }));
  form->footLayoutOpenBtn->click();
  ASSERT_EQ(footings_in_sketch, 4);
  ASSERT_TRUE(dialogs.records_of(DialogKind::Critical).empty()) << dialogs.records_of(DialogKind::Critical)[0].text.toStdString();
  ASSERT_TRUE(dialogs.records_of(DialogKind::Warning).empty()) << dialogs.records_of(DialogKind::Warning)[0].text.toStdString();

  // Stored, each with the grid of its own axes although x and y axes were drawn in turns.
  const auto items = db->get_items(id);
  ASSERT_EQ(items.size(), 4u);
  const char* grids[] = {"AS1/AS1", "AS2/AS1", "AS1/AS2", "AS2/AS2"};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(items[i].element_type, "footing");
    EXPECT_EQ(items[i].data["footMark"], "F-01-" + std::to_string(i + 1));
    EXPECT_EQ(items[i].data["footGrid"], grids[i]);
    EXPECT_EQ(items[i].data["footGeometrySource"], "interactive_sketch");
    EXPECT_EQ(items[i].data["footSketchFootingCount"], 4);
  }

  // "Bentang" is the 6 m by 6 m the axes span; the stored summary keeps the drawing's box,
  // which holds the footings' overhang beyond the axes.
  EXPECT_TRUE(form->footLayoutSummary->text().contains("Bentang: 6000 x 6000 mm"))
      << form->footLayoutSummary->text().toStdString();
  EXPECT_GT(form->_foot_sketch_payload["summary"]["bounding_length_m"].get<double>(), 6.0);

  // Recomputed; the engine's totals of the stored payloads are what every output shows,
  // and the form's strip shows the same nett figures.
  ASSERT_EQ(window->current_items().size(), 4u);
  engine::Calculator engine_calculator;
  std::vector<engine::CalculationResult> engine_results;
  for (const auto& item : items) engine_results.push_back(engine_calculator.calculate_footing(item.data));
  for (size_t i = 0; i < 4; ++i) {
    const engine::CalculationResult& result = window->current_items()[i];
    EXPECT_EQ(result.element_key, "footing");
    EXPECT_EQ(result.source_item_id, items[i].id);
    EXPECT_NEAR(result.volume, engine_results[i].volume, 1e-12);
    EXPECT_EQ(result.grid, grids[i]);
  }
  const engine::AggregatedTotals totals = engine::aggregate_project_data(engine_results);
  double steel_nett = 0.0;
  for (const auto& [dia, steel] : totals.steel_by_dia) steel_nett += steel.total_weight;
  EXPECT_NEAR(totals.volume_nett, 4 * 2.5 * 2.5 * 0.3, 1e-9) << "the form's fields are the sketch's template";
  EXPECT_EQ(form->footOutputCells.at("footings")->text(), "4");
  EXPECT_EQ(form->footOutputCells.at("beton")->text(), QString::fromStdString(format_fixed(totals.volume_nett, 3)));
  EXPECT_EQ(form->footOutputCells.at("rebar")->text(), QString::fromStdString(format_fixed(steel_nett, 2)));

  // The structure summary lists all four.
  QStringList summarised;
  dialogs.push(ScriptedAnswer::dialog([&](QDialog& shown) {
    auto* summary = qobject_cast<StructureSummaryDialog*>(&shown);
    QTableWidget* table = summary ? summary->_tables["footing"] : nullptr;
    for (int row = 0; table && row < table->rowCount(); ++row) summarised << table->item(row, 0)->text();
    return int(QDialog::Accepted);
  }));
  window->show_summary();
  EXPECT_EQ(summarised, QStringList({"F-01-1", "F-01-2", "F-01-3", "F-01-4"}));

  // The workbook and the PDF report carry the engine's totals.
  expect_outputs_carry(*window, dialogs, test::make_temp_dir("footing_window"), "pondasi", totals, {"F-01-1", "F-01-4"});

  // The sketch stays in the form: INPUT again sends every footing, and nothing changes.
  form->btn_add->click();
  EXPECT_EQ(db->get_items(id).size(), 4u);
  EXPECT_TRUE(form->supports_sketch_pdf_export());
  if (const QString shots = qEnvironmentVariable("KALVORO_SCREENSHOT_DIR"); !shots.isEmpty()) {
    window->resize(1600, 900);
    window->show();
    for (int round = 0; round < 5; ++round) QCoreApplication::processEvents();
    window->grab().save(shots + "/footing_window.png");
  }
}

// Four footings of 2.5 x 2.5 x 0.3 m in K250 on a 50 mm working floor: 7.5 m3 of concrete
// and 1.25 m3 of B0, both bought with 5 % loss. By hand the cement, sand and split are the
// K250 mix of 7.875 m3 plus the K175 mix of 1.3125 m3; the workbook's PROCUREMENT rows
// "mix design beton + B0" and the share text say so alike.
TEST_F(WindowFixture, TheWorkingFloorUnderFootingsIsMixedInTheProcurementAsInTheShareText) {
  const long long id = db->create_project("Pondasi Toko", "Tegal", std::string("2026-03-08"));
  window->load_project(id);
  window->element_tabs->setCurrentIndex(5);
  auto* form = dynamic_cast<FootingForm*>(window->created_form("footing"));
  ASSERT_NE(form, nullptr);
  dialogs.push(ScriptedAnswer::dialog([&](QDialog& shown) {
    auto* sketch = qobject_cast<FootingSketchDialog*>(&shown);
    if (!sketch) return int(QDialog::Rejected);
    QTimer::singleShot(0, sketch, [sketch] {
      draw_and_input(*sketch);
      sketch->cancel_btn->click();
    });
    return shown.exec();
  }));
  form->footLayoutOpenBtn->click();
  ASSERT_EQ(db->get_items(id).size(), 4u);
  window->load_project(id);  // reopened: recomputed from the store
  ASSERT_EQ(window->current_items().size(), 4u);

  const engine::MixRow k250 = *engine::mix_design("K250");
  const engine::MixRow k175 = *engine::mix_design("K175");
  const double concrete = 4 * 2.5 * 2.5 * 0.3 * 1.05;
  const double b0 = 4 * 2.5 * 2.5 * 0.05 * 1.05;
  const double cement = concrete * k250.cement + b0 * k175.cement;
  const double sand = concrete * k250.sand + b0 * k175.sand;
  const double split = concrete * k250.gravel + b0 * k175.gravel;

  const auto folder = test::make_temp_dir("footing_procurement");
  dialogs.push(ScriptedAnswer::path(QString::fromStdString((folder / "pondasi.xlsx").string())));
  window->export_excel();
  ASSERT_TRUE(dialogs.records_of(DialogKind::Critical).empty());
  const xlsx::Workbook workbook = xlsx::Workbook::open(folder / "pondasi.xlsx", xlsx::OpenMode::read_only);
  const xlsx::Worksheet& procurement = workbook.sheet("PROCUREMENT");
  const auto quantity = [&](const std::string& material) {
    for (int row = 1; row <= procurement.last_row(); ++row) {
      if (xlsx::text_of(procurement.value(row, 4)) == material &&
          xlsx::text_of(procurement.value(row, 5)) == "mix design beton + B0") {
        return xlsx::number_of(procurement.value(row, 7)).value_or(-1.0);
      }
    }
    return -1.0;
  };
  EXPECT_NEAR(quantity("Semen"), round_half_even(cement, 2), 1e-9);
  EXPECT_NEAR(quantity("Pasir"), round_half_even(sand, 3), 1e-9);
  EXPECT_NEAR(quantity("Batu Split"), round_half_even(split, 3), 1e-9);

  window->export_whatsapp();
  const std::string share = QApplication::clipboard()->text().toStdString();
  EXPECT_NE(share.find("- Semen: " + format_fixed(cement, 2) + " zak"), std::string::npos) << share;
  EXPECT_NE(share.find("- Pasir: " + format_fixed(sand, 3) + " m3"), std::string::npos) << share;
  EXPECT_NE(share.find("- Batu split: " + format_fixed(split, 3) + " m3"), std::string::npos) << share;
}

}  // namespace
}  // namespace kalvoro::ui
