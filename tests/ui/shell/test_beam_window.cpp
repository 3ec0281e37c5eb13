// A beam entered through the window's "Beam" tab as a user enters it: the workspace opened
// from the form, two spans of B-01 added with "Tambah Beam", the three nodes given sized
// columns by clicking them on the canvas in the "Terapkan Node" mode, INPUT pressed there; the beam is
// stored, recomputed and marked committed, summarised one row per span and written to the
// workbook and the PDF report; a repeated INPUT changes nothing and the toolbar's Sketch
// PDF draws the sketch page.
#include <QApplication>
#include <QClipboard>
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
#include "core/xlsx/workbook.h"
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
using test_outputs::schedule_lines;
using test_outputs::ScheduleLine;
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

// Spans of 4 m and 3 m drawn between 300 x 300 columns (clear 3.7 m and 2.7 m), with the
// workspace's bars (4 top and 2 bottom D16 at the supports, 2 top and 4 bottom at midspan,
// stirrups D10 at 100 and 150 mm, 300 x 500). By hand, each span on its own clear length:
// support zones of a quarter of it at each end give 2 x 10 and 2 x 7 stirrups, midspan
// zones of half of it 13 and 10; the top extra bars over the end supports are cut at a
// quarter span + half a lap (416) + the hook (192): 1533 and 1283 mm, the internal one a
// quarter of each span + half a lap on each side: 1341 and 1091 mm, the bottom midspan
// extras half a span + a lap (832): 2682 and 2182 mm. The drawing notes give the concrete
// and formwork of the clear 6.4 m: 0.96 m3 and 6.78 m2, as the workbook does.
TEST_F(WindowFixture, ASketchedBeamIsDetailedSpanBySpanInEveryOutput) {
  const long long id = db->create_project("Balok Dua Bentang", "Solo", std::string("2026-03-07"));
  window->load_project(id);
  for (int tab = 0; tab < window->element_tabs->count(); ++tab) {
    if (window->element_tabs->tabText(tab) == "Beam") window->element_tabs->setCurrentIndex(tab);
  }
  auto* form = dynamic_cast<BeamForm*>(window->created_form("beam"));
  ASSERT_NE(form, nullptr);
  QTest::mouseClick(form->beamLayoutOpenBtn, Qt::LeftButton);
  QPointer<BeamSketchDialog> workspace = form->_beam_layout_window;
  ASSERT_TRUE(workspace);
  retype(workspace->tie_mark_input, "B-02");
  retype(workspace->tie_floor_input, "Lantai 2");
  for (const char* length : {"4000", "3000"}) {
    retype(workspace->segment_length, length);
    QTest::mouseClick(workspace->add_segment_btn, Qt::LeftButton);
  }
  workspace->beam_support_type_input->setCurrentIndex(workspace->beam_support_type_input->findData("column"));
  retype(workspace->beam_support_width_input, "300");
  retype(workspace->beam_support_depth_input, "300");
  QTest::mouseClick(workspace->beam_support_apply_btn, Qt::LeftButton);
  BeamSketchCanvas& canvas = *workspace->beam_canvas();
  test::SketchCanvasDriver driver(canvas, [&](QPointF world) { return canvas._screen_point_of_last_paint(world); });
  for (double x : {0.0, 4.0, 7.0}) {
    driver.paint();
    driver.click(QPointF(x, 0.0));
  }
  QTest::mouseClick(workspace->beam_support_apply_btn, Qt::LeftButton);
  QTest::mouseClick(workspace->save_top_btn, Qt::LeftButton);
  ASSERT_TRUE(dialogs.records_of(DialogKind::Critical).empty());
  ASSERT_EQ(db->get_items(id).size(), 1u);

  // Reopened, the stored beam is recomputed from the store.
  window->load_project(id);
  ASSERT_EQ(window->current_items().size(), 1u);
  const engine::AggregatedTotals totals = engine::aggregate_project_data(window->current_items());
  EXPECT_NEAR(totals.volume_nett, 6.4 * 0.3 * 0.5, 1e-9);

  // The summary: one row per span, each with its own concrete.
  std::vector<engine::StructureSummaryRow> summary_rows;
  dialogs.push(ScriptedAnswer::dialog([&](QDialog& shown) {
    if (auto* summary = qobject_cast<StructureSummaryDialog*>(&shown)) summary_rows = summary->_section_cache["beam"].rows;
    return int(QDialog::Accepted);
  }));
  window->show_summary();
  ASSERT_EQ(summary_rows.size(), 2u);
  EXPECT_NEAR(summary_rows[0].concrete_nett_m3, 3.7 * 0.3 * 0.5, 1e-9);
  EXPECT_NEAR(summary_rows[1].concrete_nett_m3, 2.7 * 0.3 * 0.5, 1e-9);
  EXPECT_GT(summary_rows[0].rebar_nett_kg, summary_rows[1].rebar_nett_kg);

  // The workbook's schedule, read back: each span its own stirrups and cuts.
  const auto folder = test::make_temp_dir("beam_spans_window");
  dialogs.push(ScriptedAnswer::path(QString::fromStdString((folder / "balok.xlsx").string())));
  window->export_excel();
  dialogs.push(ScriptedAnswer::path(QString::fromStdString((folder / "balok.pdf").string())));
  window->export_pdf();
  ASSERT_TRUE(dialogs.records_of(DialogKind::Critical).empty());
  const xlsx::Workbook workbook = xlsx::Workbook::open(folder / "balok.xlsx", xlsx::OpenMode::read_only);
  const std::vector<ScheduleLine> lines = schedule_lines(workbook.sheet("BESI BETON"));
  const auto find = [&](const std::string& element, const std::string& sub) -> std::vector<double> {
    std::vector<double> values;
    for (const ScheduleLine& line : lines) {
      if (line.element != element || line.sub.find(sub) == std::string::npos) continue;
      values.push_back(sub.starts_with("STIRRUP") ? line.stirrups : line.cutting);
    }
    return values;
  };
  EXPECT_EQ(find("B-02-1", "STIRRUP SUPPORT"), std::vector<double>{20});
  EXPECT_EQ(find("B-02-1", "STIRRUP MIDSPAN"), std::vector<double>{13});
  EXPECT_EQ(find("B-02-2", "STIRRUP SUPPORT"), std::vector<double>{14});
  EXPECT_EQ(find("B-02-2", "STIRRUP MIDSPAN"), std::vector<double>{10});
  EXPECT_EQ(find("B-02-1", "ATAS TUMPUAN UJUNG"), std::vector<double>{1533});
  EXPECT_EQ(find("B-02-2", "ATAS TUMPUAN UJUNG"), std::vector<double>{1283});
  EXPECT_EQ(find("B-02-1", "ATAS TUMPUAN TENGAH"), std::vector<double>{1341});
  EXPECT_EQ(find("B-02-2", "ATAS TUMPUAN TENGAH"), std::vector<double>{1091});
  EXPECT_EQ(find("B-02-1", "BAWAH LAPANGAN TAMBAHAN"), std::vector<double>{2682});
  EXPECT_EQ(find("B-02-2", "BAWAH LAPANGAN TAMBAHAN"), std::vector<double>{2182});

  // The report carries the same cuts; the share text the 57 stirrups of the beam.
  const std::string pdf = test::pdftotext(folder / "balok.pdf");
  for (const char* cut : {"1533", "1283", "1341", "1091", "2682", "2182"}) {
    EXPECT_NE(pdf.find(cut), std::string::npos) << cut;
  }
  window->export_whatsapp();
  const std::string share = QApplication::clipboard()->text().toStdString();
  EXPECT_NE(share.find("  - D10 | 250 x 450: 57 bh"), std::string::npos) << share;

  // The drawing notes: the clear lengths' concrete and formwork, as in the workbook.
  const auto sketch_pdf = folder / "b02.pdf";
  dialogs.push(ScriptedAnswer::path(QString::fromStdString(sketch_pdf.string())));
  window->export_sketch_pdf();
  ASSERT_TRUE(dialogs.records_of(DialogKind::Critical).empty());
  const std::string notes = test::pdftotext(sketch_pdf);
  EXPECT_NE(notes.find("| 2 seg | 0.96 m3"), std::string::npos) << notes;
  EXPECT_NE(notes.find("Formwork 6.78 m2"), std::string::npos) << notes;
  EXPECT_NEAR(totals.formwork_nett, 6.4 * (2 * 0.38 + 0.3), 1e-9);
  for (const auto& [dia, steel] : totals.steel_by_dia) {
    EXPECT_NE(notes.find(format_fixed(steel.total_weight, 3) + " kg"), std::string::npos) << dia << notes;
  }
  workspace->close();
}

}  // namespace
}  // namespace kalvoro::ui
