// A tie beam entered through the window's "Tie Beam / Sloof" tab: two spans of TB-01 drawn
// in the form's workspace and INPUT pressed there; the tie beam is stored under its mark,
// floor and grid, recomputed, summarised span by span and written with its concrete, its
// batako formwork and its working floor to the workbook and the PDF report.
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>

#include <cmath>

#include "core/common/numbers.h"
#include "core/engine/aggregation.h"
#include "ui/forms/tie_beam_form.h"
#include "ui/shell/structure_summary_dialog.h"
#include "ui/shell/test_outputs_support.h"
#include "core/geometry/beam_sketch_rows.h"
#include "ui/sketches/beam_sketch_canvas.h"
#include "ui/sketches/tie_beam_workspace.h"

namespace kalvoro::ui {
namespace {

using test_outputs::expect_outputs_carry;
using test_outputs::holds_near;
using test_outputs::numbers_of_row;
using test_outputs::sheet_has_text;
using test_outputs::WindowFixture;

TEST_F(WindowFixture, ATieBeamFromTheWorkspaceToTheOutputs) {
  const long long id = db->create_project("Sloof Gudang", "Cirebon", std::string("2026-04-07"));
  window->load_project(id);
  for (int tab = 0; tab < window->element_tabs->count(); ++tab) {
    if (window->element_tabs->tabText(tab) == "Tie Beam / Sloof") window->element_tabs->setCurrentIndex(tab);
  }
  auto* form = dynamic_cast<TieBeamForm*>(window->created_form("tiebeam"));
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->btn_add->isVisible()) << "the tie-beam tab commits from its workspace";

  form->tieLayoutOpenBtn->click();
  QPointer<TieBeamSketchDialog> workspace = form->_tie_layout_window;
  ASSERT_NE(workspace, nullptr);
  workspace->tie_mark_input->setText("TB-01");
  Q_EMIT workspace->tie_mark_input->editingFinished();
  workspace->tie_floor_input->setText("GF");
  workspace->tie_grid_input->setText("A/1-3");
  workspace->segment_length->setValue(4000);
  workspace->add_segment_btn->click();
  workspace->segment_length->setValue(2500);
  workspace->add_segment_btn->click();
  // Three 300 x 300 columns: the first through the "Support Node" editor, the others in its
  // "Terapkan Node" mode.
  emit workspace->beam_canvas()->node_selected(QString::fromStdString(beam_sketch::_node_key(0.0, 0.0)));
  workspace->beam_support_type_input->setCurrentIndex(workspace->beam_support_type_input->findData("column"));
  workspace->beam_support_width_input->setValue(300);
  workspace->beam_support_depth_input->setValue(300);
  workspace->beam_support_apply_btn->click();
  for (double x : {4.0, 6.5}) {
    emit workspace->beam_canvas()->node_selected(QString::fromStdString(beam_sketch::_node_key(x, 0.0)));
  }
  ASSERT_EQ(workspace->_support_node_props.size(), 3u);
  workspace->save_top_btn->click();
  ASSERT_TRUE(dialogs.records_of(DialogKind::Critical).empty()) << dialogs.records_of(DialogKind::Critical)[0].text.toStdString();
  ASSERT_TRUE(dialogs.records_of(DialogKind::Warning).empty()) << dialogs.records_of(DialogKind::Warning)[0].text.toStdString();

  // Stored once under its mark, floor and grid, with its two spans.
  const auto items = db->get_items(id);
  ASSERT_EQ(items.size(), 1u);
  const Json& stored = items[0].data;
  EXPECT_EQ(items[0].element_type, "tiebeam");
  EXPECT_EQ(stored["tieMark"], "TB-01");
  EXPECT_EQ(stored["tieFloor"], "GF");
  EXPECT_EQ(stored["tieGrid"], "A/1-3");
  EXPECT_DOUBLE_EQ(stored["tieLength"].get<double>(), 6.5);
  EXPECT_EQ(stored["tieFormType"], "batako");
  EXPECT_EQ(stored["tieSketchSegments"].size(), 2u);
  EXPECT_FALSE(stored.contains("tieSketchCommittedMarks")) << "transient, dropped before storing";
  EXPECT_EQ(stored["tieStartHostMark"], "S-1");
  EXPECT_EQ(stored["tieEndHostMark"], "S-3");
  EXPECT_EQ(stored["tieInternalHostMarks"], "S-2");
  EXPECT_EQ(form->tieLayoutSummary->text(),
            "TB-01: 2 seg | Length: 6500 mm | Support: 3\nChain: S-1 -> S-3 | Tengah: S-2");
  EXPECT_EQ(form->tieOutputCells.at("floor")->text(), "GF");
  EXPECT_EQ(form->tieOutputCells.at("grid")->text(), "A/1-3");
  // The form holds the workspace's fresh payload, the mark committed.
  EXPECT_EQ(form->_tie_sketch_payload["committed_marks"], Json::array({"TB-01"}));

  // Recomputed; the engine's figures of the stored payload are what every output shows.
  ASSERT_EQ(window->current_items().size(), 1u);
  const engine::CalculationResult& result = window->current_items()[0];
  EXPECT_EQ(result.element_key, "tiebeam");
  const engine::CalculationResult engine_result = engine::Calculator().calculate_tiebeam(stored);
  EXPECT_NEAR(result.volume, 6.5 * 0.3 * 0.5, 1e-9);
  EXPECT_NEAR(engine_result.b0_volume, 6.5 * 0.3 * 0.05, 1e-9);
  EXPECT_NEAR(engine_result.formwork, 2.0 * 6.5 * 0.5, 1e-9);
  const engine::AggregatedTotals totals = engine::aggregate_project_data({engine_result});
  EXPECT_EQ(form->tieOutputCells.at("beton")->text(), QString::fromStdString(format_fixed(totals.volume_nett, 3)));
  EXPECT_EQ(form->tieOutputCells.at("batako")->text(),
            QString::fromStdString(format_fixed(totals.formwork_by_type.batako_nett, 2)));

  // The structure summary shows it span by span.
  std::vector<double> spans;
  dialogs.push(ScriptedAnswer::dialog([&](QDialog& shown) {
    auto* summary = qobject_cast<StructureSummaryDialog*>(&shown);
    if (summary && summary->_tables["tiebeam"]) {
      for (const auto& row : summary->_section_cache["tiebeam"].rows) spans.push_back(row.details.value("length_m", 0.0));
    }
    return int(QDialog::Accepted);
  }));
  window->show_summary();
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_NEAR(spans[0], 4.0, 1e-9);
  EXPECT_NEAR(spans[1], 2.5, 1e-9);

  // The workbook and the PDF report carry its concrete and steel, its batako formwork and
  // its working floor.
  const auto folder = test::make_temp_dir("tie_beam_window");
  expect_outputs_carry(*window, dialogs, folder, "sloof", totals, {"TB-01"});
  const xlsx::Workbook workbook = xlsx::Workbook::open(folder / "sloof.xlsx", xlsx::OpenMode::read_only);
  EXPECT_TRUE(holds_near(numbers_of_row(workbook.sheet("BETON"), 2, "TOTAL"), round_half_even(engine_result.b0_volume, 3),
                         0.0005))
      << "the B0 total";
  EXPECT_TRUE(sheet_has_text(workbook.sheet("FORMWORK"), "batako") || sheet_has_text(workbook.sheet("FORMWORK"), "Batako"));
  EXPECT_TRUE(holds_near(numbers_of_row(workbook.sheet("FORMWORK"), 2, "Luas Batako (m2)"),
                         round_half_even(totals.formwork_by_type.batako_with_loss, 2), 0.005));
  const std::string pdf = ::kalvoro::test::pdftotext(folder / "sloof.pdf");
  EXPECT_NE(pdf.find(format_fixed(engine_result.b0_volume, 3)), std::string::npos) << "the B0 in the report";

  // Each span holds the stirrups of its own length: a support zone of a quarter of it at
  // each end and a midspan zone of half of it, counted at the stored spacings.
  const double support_space = stored["tieSupportStirrupSpace"].get<double>() / 1000.0;
  const double mid_space = stored["tieMidStirrupSpace"].get<double>() / 1000.0;
  const auto count = [](double zone, double space) { return std::floor(zone / space) + 1.0; };
  const std::vector<test_outputs::ScheduleLine> lines = test_outputs::schedule_lines(workbook.sheet("BESI BETON"));
  for (const auto& [code, length] : {std::pair{"TB-01-1", 4.0}, std::pair{"TB-01-2", 2.5}}) {
    SCOPED_TRACE(code);
    std::vector<double> support, midspan;
    for (const auto& line : lines) {
      if (line.element == code && line.sub == "BEGEL TUMPUAN") support.push_back(line.stirrups);
      if (line.element == code && line.sub == "BEGEL LAPANGAN") midspan.push_back(line.stirrups);
    }
    EXPECT_EQ(support, std::vector<double>{2 * count(length / 4, support_space)});
    EXPECT_EQ(midspan, std::vector<double>{count(length / 2, mid_space)});
  }

  // The kept sketch stays: the toolbar INPUT sends the same tie beam, nothing changes.
  form->btn_add->click();
  EXPECT_EQ(db->get_items(id).size(), 1u);
  EXPECT_EQ(db->get_items(id)[0].data, stored);
  EXPECT_TRUE(form->supports_sketch_pdf_export());

  if (const QString shots = qEnvironmentVariable("KALVORO_SCREENSHOT_DIR"); !shots.isEmpty()) {
    window->setWindowState(Qt::WindowNoState);
    window->resize(1600, 900);
    window->show();
    for (int round = 0; round < 5; ++round) QCoreApplication::processEvents();
    window->grab().save(shots + "/tie_beam_window.png");
    workspace->setWindowState(Qt::WindowNoState);
    workspace->resize(1366, 768);
    for (int round = 0; round < 5; ++round) QCoreApplication::processEvents();
    workspace->grab().save(shots + "/tie_beam_window_workspace.png");
  }
  workspace->close();
}

}  // namespace
}  // namespace kalvoro::ui
