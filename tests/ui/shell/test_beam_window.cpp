// A beam entered through the window's "Beam" tab as a user enters it: the workspace opened
// from the form, two spans of B-01 added with "Tambah Beam", the three nodes given sized
// columns by clicking them on the canvas in the "Terapkan Node" mode, INPUT pressed there; the beam is
// stored, recomputed and marked committed, summarised one row per span and written to the
// workbook and the PDF report; a repeated INPUT changes nothing and the toolbar's Sketch
// PDF draws the sketch page.
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

#include "core/engine/aggregation.h"
#include "core/geometry/beam_sketch_rows.h"
#include "core/pdf/poppler_probe.h"
#include "support/sketch_canvas_driver.h"
#include "ui/forms/beam_form.h"
#include "ui/shell/structure_summary_dialog.h"
#include "ui/shell/test_outputs_support.h"
#include "ui/sketches/beam_sketch_canvas.h"
#include "ui/sketches/beam_sketch_dialog.h"

namespace kalvoro::ui {
namespace {

using test_outputs::expect_outputs_carry;
using test_outputs::WindowFixture;

// Clears a field and types the text into it, as a user replaces a value.
void retype(QWidget* field, const QString& text) {
  QLineEdit* line = qobject_cast<QLineEdit*>(field);
  if (!line) line = field->findChild<QLineEdit*>();
  ASSERT_NE(line, nullptr);
  line->selectAll();
  QTest::keyClicks(field, text);
  QTest::keyClick(field, Qt::Key_Return);
}

// Shows the widget at a user's size and saves its grab into the screenshot folder.
void grab(QWidget& widget, const QString& name, int width, int height) {
  widget.setWindowState(Qt::WindowNoState);
  widget.resize(width, height);
  widget.show();
  for (int round = 0; round < 5; ++round) QCoreApplication::processEvents();
  widget.grab().save(QDir(qEnvironmentVariable("KALVORO_SCREENSHOT_DIR")).filePath(name + ".png"));
}

TEST_F(WindowFixture, ABeamFromTheWorkspaceToTheOutputs) {
  const long long id = db->create_project("Balok Ruko", "Solo", std::string("2026-03-06"));
  window->load_project(id);
  for (int tab = 0; tab < window->element_tabs->count(); ++tab) {
    if (window->element_tabs->tabText(tab) == "Beam") window->element_tabs->setCurrentIndex(tab);
  }
  const QString shots = qEnvironmentVariable("KALVORO_SCREENSHOT_DIR");
  auto* form = dynamic_cast<BeamForm*>(window->created_form("beam"));
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->btn_add->isVisible()) << "the beam tab commits from its workspace";
  const auto critical = [&] {
    const auto records = dialogs.records_of(DialogKind::Critical);
    return records.empty() ? std::string() : records[0].text.toStdString();
  };

  // The workspace, driven as a user does: the mark and floor typed, two spans of B-01 added
  // with "Tambah Beam" (4000 mm, then 3500 mm to the right), a 400 x 400 column given to
  // each of the three nodes by clicking them in the "Terapkan Node" mode, then INPUT.
  QTest::mouseClick(form->beamLayoutOpenBtn, Qt::LeftButton);
  QPointer<BeamSketchDialog> workspace = form->_beam_layout_window;
  ASSERT_TRUE(workspace);
  ASSERT_TRUE(workspace->isVisible());
  retype(workspace->tie_mark_input, "B-01");
  retype(workspace->tie_floor_input, "Lantai 2");
  ASSERT_EQ(workspace->segment_direction->currentData().toString(), "right");
  for (const char* length : {"4000", "3500"}) {
    retype(workspace->segment_length, length);
    QTest::mouseClick(workspace->add_segment_btn, Qt::LeftButton);
  }
  ASSERT_EQ(workspace->_segments.size(), 2u);

  const int column = workspace->beam_support_type_input->findData("column");
  ASSERT_GE(column, 0);
  workspace->beam_support_type_input->setCurrentIndex(column);
  retype(workspace->beam_support_width_input, "400");
  retype(workspace->beam_support_depth_input, "400");
  QTest::mouseClick(workspace->beam_support_apply_btn, Qt::LeftButton);
  ASSERT_TRUE(workspace->beam_support_apply_btn->isChecked());
  BeamSketchCanvas& canvas = *workspace->beam_canvas();
  test::SketchCanvasDriver driver(canvas, [&](QPointF world) { return canvas._screen_point_of_last_paint(world); });
  for (double x : {0.0, 4.0, 7.5}) {
    driver.paint();
    driver.click(QPointF(x, 0.0));
    const auto applied = workspace->_support_node_props.find(beam_sketch::_node_key(x, 0.0));
    ASSERT_NE(applied, workspace->_support_node_props.end()) << "node at " << x;
    EXPECT_EQ(applied->second["support_type"], "column");
    EXPECT_EQ(applied->second["width_mm"], 400);
    EXPECT_EQ(applied->second["depth_mm"], 400);
  }
  if (!shots.isEmpty()) grab(*workspace, "beam_workspace_drawn", 1600, 900);
  QTest::mouseClick(workspace->beam_support_apply_btn, Qt::LeftButton);
  EXPECT_FALSE(workspace->beam_support_apply_btn->isChecked());
  QTest::mouseClick(workspace->save_top_btn, Qt::LeftButton);
  ASSERT_EQ(critical(), "");
  ASSERT_TRUE(dialogs.records_of(DialogKind::Warning).empty()) << dialogs.records_of(DialogKind::Warning)[0].text.toStdString();

  // Stored once, recomputed, and the mark committed in the form and the workspace.
  const auto items = db->get_items(id);
  ASSERT_EQ(items.size(), 1u);
  const Json& stored = items[0].data;
  EXPECT_EQ(items[0].element_type, "beam");
  EXPECT_EQ(stored["beamMark"], "B-01");
  EXPECT_EQ(stored["beamFloor"], "Lantai 2");
  EXPECT_DOUBLE_EQ(stored["beamLength"].get<double>(), 7.5);
  EXPECT_EQ(stored["beamSketchSegments"].size(), 2u);
  EXPECT_EQ(stored["beamSketchSupportNodes"].size(), 3u);
  EXPECT_FALSE(stored.contains("beamSketchCommittedMarks")) << "transient, dropped before storing";
  ASSERT_EQ(window->current_items().size(), 1u);
  EXPECT_EQ(window->current_items()[0].element_key, "beam");
  EXPECT_EQ(form->_beam_sketch_payload["committed_marks"], Json::array({"B-01"}));
  EXPECT_TRUE(workspace->_committed_marks.contains("B-01"));

  const engine::CalculationResult result = engine::Calculator().calculate_beam(stored);
  const engine::AggregatedTotals totals = engine::aggregate_project_data({result});
  EXPECT_GT(totals.volume_nett, 0.0);
  EXPECT_EQ(form->beamOutputCells.at("beton")->text(), QString::fromStdString(format_fixed(totals.volume_nett, 3)));

  // One summary row per span, whose concrete adds up to the beam's.
  std::vector<engine::StructureSummaryRow> summary_rows;
  dialogs.push(ScriptedAnswer::dialog([&](QDialog& shown) {
    if (auto* summary = qobject_cast<StructureSummaryDialog*>(&shown)) {
      summary_rows = summary->_section_cache["beam"].rows;
    }
    return int(QDialog::Accepted);
  }));
  window->show_summary();
  ASSERT_EQ(summary_rows.size(), 2u);
  double summary_concrete = 0.0;
  EXPECT_EQ(summary_rows[0].mark, "B-01-1");
  EXPECT_EQ(summary_rows[1].mark, "B-01-2");
  for (const auto& row : summary_rows) {
    EXPECT_EQ(row.floor, "Lantai 2");
    EXPECT_GT(row.concrete_nett_m3, 0.0);
    EXPECT_GT(row.rebar_nett_kg, 0.0);
    summary_concrete += row.concrete_nett_m3;
  }
  EXPECT_NEAR(summary_concrete, totals.volume_nett, 1e-9);

  // The workbook and the PDF report carry its concrete and steel.
  expect_outputs_carry(*window, dialogs, test::make_temp_dir("beam_window"), "balok", totals, {"B-01"});

  // A repeated INPUT sends the same beam: nothing changes.
  form->btn_add->click();
  EXPECT_EQ(db->get_items(id).size(), 1u);
  EXPECT_EQ(db->get_items(id)[0].data, stored);
  EXPECT_TRUE(status().startsWith("Tidak ada perubahan")) << status().toStdString();

  // The toolbar's Sketch PDF writes the page of the kept sketch.
  const auto sketch_folder = test::make_temp_dir("beam_window_sketch");
  const auto sketch_pdf = sketch_folder / "b01.pdf";
  dialogs.push(ScriptedAnswer::path(QString::fromStdString(sketch_pdf.string())));
  window->export_sketch_pdf();
  ASSERT_EQ(critical(), "");
  EXPECT_EQ(test::pdf_page_count(sketch_pdf), 1);
  EXPECT_EQ(test::pdfinfo_field(test::pdfinfo(sketch_pdf), "Title"), "Sketch Beam | B-01");
  const std::string sketch_text = test::pdftotext(sketch_pdf);
  EXPECT_NE(sketch_text.find("B-01 | 300 x 500 mm"), std::string::npos) << sketch_text;
  EXPECT_NE(sketch_text.find("Segment B-01-1 (4.00 m),"), std::string::npos) << sketch_text;
  EXPECT_NE(sketch_text.find("Panjang 7.50 m"), std::string::npos) << sketch_text;

  if (!shots.isEmpty()) {
    grab(*window, "beam_window", 1600, 900);
    grab(*workspace, "beam_workspace", 1600, 900);
    QFile::copy(QString::fromStdString(sketch_pdf.string()), QDir(shots).filePath("beam_sketch.pdf"));
  }

  // Closed and opened again, the workspace shows the kept spans, sized nodes and the mark
  // committed.
  workspace->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_FALSE(workspace);
  QTest::mouseClick(form->beamLayoutOpenBtn, Qt::LeftButton);
  workspace = form->_beam_layout_window;
  ASSERT_TRUE(workspace);
  EXPECT_EQ(workspace->_segments.size(), 2u);
  EXPECT_EQ(workspace->_support_node_props.size(), 3u);
  EXPECT_EQ(workspace->_support_node_props.at(beam_sketch::_node_key(4.0, 0.0))["width_mm"], 400);
  EXPECT_TRUE(workspace->_committed_marks.contains("B-01"));
  EXPECT_EQ(workspace->tie_mark_input->text(), "B-01");
  workspace->close();
}

}  // namespace
}  // namespace kalvoro::ui
