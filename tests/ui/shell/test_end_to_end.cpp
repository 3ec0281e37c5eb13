// From stored items to written outputs through the window: a project with items of
// several element types exports a workbook, a PDF report and a share text, and each is
// read back with the project's totals.
#include <QApplication>
#include <QClipboard>
#include <QUrlQuery>

#include <cmath>
#include <filesystem>

#include "core/common/numbers.h"
#include "core/engine/aggregation.h"
#include "core/pdf/poppler_probe.h"
#include "core/xlsx/workbook.h"
#include "ui/shell/test_outputs_support.h"

namespace kalvoro::ui {
namespace {

using test_outputs::payload;
using test_outputs::holds_near;
using test_outputs::numbers_of_row;
using test_outputs::WindowFixture;

QString q(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

TEST_F(WindowFixture, ProjectToWorkbookPdfAndShareText) {
  const long long id = db->create_project("Ruko Dua Lantai", "Semarang", std::string("2026-02-03"));
  db->add_item(id, "beam", ::kalvoro::test::beam_b01({{"beamGrid", "A/1-2"}}));
  db->add_item(id, "column", payload("column", {{"colMark", "C-01"}, {"colFloor", "GF"}, {"colQty", 4}}));
  db->add_item(id, "slab", payload("slab", {{"slabMark", "S-01"}, {"slabFloor", "Lt 1"}}));
  db->add_item(id, "footing", payload("footing", {{"footMark", "F-01"}, {"footFloor", "GF"}, {"footQty", 4}}));
  db->add_item(id, "wall", payload("wall", {{"wallMark", "W-01"}, {"wallFloor", "GF"}}));
  db->add_item(id, "stairs", payload("stairs", {{"stairsMark", "ST-01"}, {"stairsFloor", "GF"}}));
  window->load_project(id);
  ASSERT_EQ(window->current_items().size(), 6u) << "every stored item computes";

  // The totals the outputs must show, straight from the engine.
  const engine::AggregatedTotals totals = engine::aggregate_project_data(window->current_items());
  ASSERT_GT(totals.volume_nett, 0.0);
  double steel_nett = 0.0;
  for (const auto& [dia, steel] : totals.steel_by_dia) steel_nett += steel.total_weight;
  ASSERT_GT(steel_nett, 0.0);

  const auto folder = test::make_temp_dir("end_to_end");
  dialogs.push(ScriptedAnswer::path(q(folder / "ruko.xlsx")));
  window->export_excel();
  dialogs.push(ScriptedAnswer::path(q(folder / "ruko.pdf")));
  window->export_pdf();
  links.accept = {true};
  window->export_whatsapp();
  ASSERT_TRUE(dialogs.records_of(DialogKind::Critical).empty()) << dialogs.records_of(DialogKind::Critical)[0].text.toStdString();

  // Workbook: the concrete TOTAL row and the steel total, and the link in the store.
  const xlsx::Workbook workbook = xlsx::Workbook::open(folder / "ruko.xlsx", xlsx::OpenMode::read_only);
  for (const char* sheet : {"SUMMARY", "BETON", "BESI BETON", "FORMWORK"}) EXPECT_TRUE(workbook.has_sheet(sheet)) << sheet;
  EXPECT_TRUE(holds_near(numbers_of_row(workbook.sheet("BETON"), 2, "TOTAL"), round_half_even(totals.volume_nett, 3), 0.0015))
      << "concrete total " << totals.volume_nett;
  const std::vector<double> steel_row = numbers_of_row(workbook.sheet("BESI BETON"), 7, "TOTAL BESI NETT / BBS (kg)");
  ASSERT_FALSE(steel_row.empty());
  EXPECT_NEAR(steel_row.front(), steel_nett, std::max(0.01, steel_nett * 0.005));
  EXPECT_TRUE(db->get_project(id)->excel_export_initialized);

  // PDF report: every element and the concrete total.
  const std::string pdf = test::pdftotext(folder / "ruko.pdf");
  for (const char* mark : {"B-01", "C-01", "S-01", "F-01", "W-01", "ST-01"}) {
    EXPECT_NE(pdf.find(mark), std::string::npos) << mark;
  }
  EXPECT_NE(pdf.find("Ruko Dua Lantai"), std::string::npos);
  EXPECT_NE(pdf.find(format_fixed(totals.volume_nett, 3)), std::string::npos) << format_fixed(totals.volume_nett, 3);

  // Share text: on the clipboard and in the share link, with the concrete total.
  const QString text = QApplication::clipboard()->text();
  EXPECT_TRUE(text.contains("- Volume beton: " + QString::fromStdString(format_fixed(totals.volume_nett, 3)) + " m3"))
      << text.toStdString();
  EXPECT_TRUE(text.contains("Ruko Dua Lantai"));
  ASSERT_EQ(links.urls.size(), 1u);
  EXPECT_EQ(QUrlQuery(links.urls[0]).queryItemValue("text", QUrl::FullyDecoded), text);
}

}  // namespace
}  // namespace kalvoro::ui
