// A slab entered through the window's "Slab" tab: the modal sketch opened from the form,
// the seeded 5 x 4 m outline given the mark S-01 and a 1 x 1 m void, INPUT pressed, then
// the thickness changed and INPUT pressed again; the slab is stored once, recomputed with
// its void, summarised and written to the workbook and the PDF report.
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include "core/common/numbers.h"
#include "core/engine/aggregation.h"
#include "support/sketch_canvas_driver.h"
#include "ui/forms/slab_form.h"
#include "ui/shell/structure_summary_dialog.h"
#include "ui/shell/test_outputs_support.h"
#include "ui/sketches/slab_sketch_canvas.h"
#include "ui/sketches/slab_sketch_dialog.h"

namespace kalvoro::ui {
namespace {

using test_outputs::expect_outputs_carry;
using test_outputs::WindowFixture;

TEST_F(WindowFixture, ASlabFromTheSketchToTheOutputs) {
  const long long id = db->create_project("Pelat Ruko", "Semarang", std::string("2026-03-05"));
  window->load_project(id);
  for (int tab = 0; tab < window->element_tabs->count(); ++tab) {
    if (window->element_tabs->tabText(tab) == "Slab") window->element_tabs->setCurrentIndex(tab);
  }
  auto* form = dynamic_cast<SlabForm*>(window->created_form("slab"));
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->btn_add->isVisible()) << "the slab tab commits from its sketch";
  form->slabHostBeamMarks->setText("B-01, B-02");

  // The modal sketch runs its own event loop; a zero-delay timer drives it from inside.
  int voids_in_sketch = 0;
  dialogs.push(ScriptedAnswer::dialog([&](QDialog& shown) {
    auto* sketch = qobject_cast<SlabSketchDialog*>(&shown);
    if (!sketch) return int(QDialog::Rejected);
    QTimer::singleShot(0, sketch, [&, sketch] {
      sketch->meta_mark->setText("S-01");
      sketch->meta_floor->setText("Lantai 2");
      sketch->void_btn->click();  // a 0.5 m square in the middle, then edited to 1 x 1 m
      SlabSketchCanvas& canvas = *sketch->slab_canvas;
      test::SketchCanvasDriver driver(canvas, [&](QPointF world) { return canvas.screen_of(world); });
      driver.paint();
      dialogs.push(ScriptedAnswer::menu("Edit Void"));
      dialogs.push(ScriptedAnswer::number(1000));
      dialogs.push(ScriptedAnswer::number(1000));
      driver.click(QPointF(2.5, 2.0), Qt::RightButton);
      voids_in_sketch = static_cast<int>(sketch->_voids.size());
      sketch->input_btn->click();
      // The next INPUT of the same mark and floor updates the stored slab.
      sketch->meta_thick->setValue(150);
      sketch->input_btn->click();
      sketch->cancel_btn->click();
    });
    return shown.exec();
  }));
  form->slabLayoutOpenBtn->click();
  ASSERT_EQ(voids_in_sketch, 1);
  ASSERT_TRUE(dialogs.records_of(DialogKind::Critical).empty()) << dialogs.records_of(DialogKind::Critical)[0].text.toStdString();
  ASSERT_TRUE(dialogs.records_of(DialogKind::Warning).empty()) << dialogs.records_of(DialogKind::Warning)[0].text.toStdString();

  // Stored once, with the second INPUT's thickness, its void and the typed host marks.
  const auto items = db->get_items(id);
  ASSERT_EQ(items.size(), 1u);
  const Json& stored = items[0].data;
  EXPECT_EQ(items[0].element_type, "slab");
  EXPECT_EQ(stored["slabMark"], "S-01");
  EXPECT_EQ(stored["slabFloor"], "Lantai 2");
  EXPECT_EQ(stored["slabThick"], 0.15);
  EXPECT_EQ(stored["slabGeometrySource"], "interactive_sketch");
  EXPECT_EQ(stored["slabHostBeamMarks"], "B-01, B-02") << "kept through the template re-applied after each commit";
  ASSERT_EQ(stored["slabSketchVoids"].size(), 1u);
  EXPECT_DOUBLE_EQ(stored["slabSketchVoids"][0]["width_m"].get<double>(), 1.0);
  EXPECT_DOUBLE_EQ(stored["slabSketchNetAreaM2"].get<double>(), 19.0);

  // Recomputed with its void; the engine's totals of the stored payload are what every
  // output shows, and the form's strip shows the same nett figures.
  ASSERT_EQ(window->current_items().size(), 1u);
  const engine::CalculationResult& result = window->current_items()[0];
  EXPECT_EQ(result.element_key, "slab");
  EXPECT_NEAR(result.volume, 19.0 * 0.15, 1e-9);
  const engine::CalculationResult engine_result = engine::Calculator().calculate_slab(stored);
  const engine::AggregatedTotals totals = engine::aggregate_project_data({engine_result});
  double steel_nett = 0.0;
  for (const auto& [dia, steel] : totals.steel_by_dia) steel_nett += steel.total_weight;
  EXPECT_GT(steel_nett, 0.0);
  EXPECT_EQ(form->slabOutputCells.at("host")->text(), "Sketch-4E/1V");
  EXPECT_EQ(form->slabOutputCells.at("area")->text(), "19.00");
  EXPECT_EQ(form->slabOutputCells.at("beton")->text(), QString::fromStdString(format_fixed(totals.volume_nett, 3)));
  EXPECT_EQ(form->slabOutputCells.at("rebar")->text(), QString::fromStdString(format_fixed(steel_nett, 2)));

  // The structure summary shows its net area and perimeter, with its host marks answered.
  QStringList row_texts;
  double perimeter = 0.0;
  dialogs.push(ScriptedAnswer::dialog([&](QDialog& shown) {
    auto* summary = qobject_cast<StructureSummaryDialog*>(&shown);
    QTableWidget* table = summary ? summary->_tables["slab"] : nullptr;
    if (table && table->rowCount() == 1) {
      for (int column = 0; column < table->columnCount(); ++column) row_texts << table->item(0, column)->text();
      perimeter = summary->_section_cache["slab"].rows.at(0).details.value("perimeter_m", 0.0);
    }
    return int(QDialog::Accepted);
  }));
  window->show_summary();
  ASSERT_EQ(row_texts.size(), 10);
  EXPECT_EQ(row_texts[0], "S-01");
  EXPECT_EQ(row_texts[3], "19.00") << "AREA (m2), the net area";
  EXPECT_DOUBLE_EQ(perimeter, 18.0);
  EXPECT_FALSE(row_texts[9].contains("Host balok pelat belum diisi")) << row_texts[9].toStdString();

  // The workbook and the PDF report carry the engine's totals.
  expect_outputs_carry(*window, dialogs, test::make_temp_dir("slab_window"), "pelat", totals, {"S-01"});

  // The kept sketch stays in the form: the toolbar INPUT sends the same slab, nothing changes.
  form->btn_add->click();
  EXPECT_EQ(db->get_items(id).size(), 1u);
  EXPECT_EQ(db->get_items(id)[0].data, stored);
  EXPECT_TRUE(form->supports_sketch_pdf_export());
  if (const QString shots = qEnvironmentVariable("KALVORO_SCREENSHOT_DIR"); !shots.isEmpty()) {
    window->resize(1600, 900);
    window->show();
    for (int round = 0; round < 5; ++round) QCoreApplication::processEvents();
    window->grab().save(shots + "/slab_window.png");
  }
}

}  // namespace
}  // namespace kalvoro::ui
