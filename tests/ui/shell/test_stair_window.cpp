// Stairs entered through the window's "stairs" form, one typed in by hand and one from an
// L-shape profile, each added with the form's own INPUT button: stored, matched again by
// mark and floor, recomputed, listed in the structure summary and written to the
// workbook and the PDF report.
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include "core/pdf/poppler_probe.h"
#include "core/xlsx/workbook.h"
#include "ui/forms/stair_form.h"
#include "ui/shell/structure_summary_dialog.h"
#include "ui/shell/test_outputs_support.h"

namespace kalvoro::ui {
namespace {

using test_outputs::sheet_has_text;
using test_outputs::WindowFixture;

const Json* stored_stair(const std::vector<ItemRecord>& items, const char* mark) {
  for (const ItemRecord& item : items) {
    if (item.element_type == "stairs" && item.data.value("stairsMark", "") == mark) return &item.data;
  }
  return nullptr;
}

TEST_F(WindowFixture, ManualAndProfileStairsFromTheFormToTheOutputs) {
  const long long id = db->create_project("Tangga", "Bandung", std::string("2026-03-02"));
  window->load_project(id);
  auto* form = dynamic_cast<StairForm*>(window->get_form("stairs"));
  ASSERT_NE(form, nullptr);
  QCoreApplication::processEvents();  // the form's deferred set-up
  ASSERT_NE(form->btn_add, nullptr);
  EXPECT_FALSE(form->btn_add->isHidden()) << "the stair keeps its own INPUT button";
  EXPECT_EQ(form->btn_add->text(), "INPUT STAIRS KE PROYEK");
  for (int tab = 0; tab < window->element_tabs->count(); ++tab) {
    if (window->element_tabs->tabText(tab) == "Stair") window->element_tabs->setCurrentIndex(tab);
  }
  window->resize(1600, 1000);
  window->show();
  auto critical = [&] {
    const auto records = dialogs.records_of(DialogKind::Critical);
    return records.empty() ? std::string() : records[0].text.toStdString();
  };

  // ST-01: a straight stair typed in by hand.
  QTest::keyClicks(form->stairsMark, "ST-01");
  QTest::keyClicks(form->stairsFloor, "Lantai 1");
  QTest::keyClicks(form->stairsGrid, "A/1-2");
  QTest::mouseClick(form->btn_add, Qt::LeftButton);
  ASSERT_EQ(critical(), "");
  ASSERT_TRUE(dialogs.records_of(DialogKind::Warning).empty());

  // ST-02: an L-shape profile, 9 + 9 steps with a 1500 mm landing.
  form->stairsMark->clear();
  QTest::keyClicks(form->stairsMark, "ST-02");
  form->stairsInputMode->setCurrentIndex(form->stairsInputMode->findData("profile"));
  form->stairProfileType->setCurrentIndex(form->stairProfileType->findData("L"));
  QTest::mouseClick(form->btn_add, Qt::LeftButton);
  ASSERT_EQ(critical(), "");
  if (const QString folder = qEnvironmentVariable("KALVORO_SCREENSHOT_DIR"); !folder.isEmpty()) {
    QCoreApplication::processEvents();
    window->grab().save(QDir(folder).filePath("stair_window_profile.png"));
  }

  auto items = db->get_items(id);
  ASSERT_EQ(items.size(), 2u);
  const Json* manual = stored_stair(items, "ST-01");
  const Json* profile = stored_stair(items, "ST-02");
  ASSERT_NE(manual, nullptr);
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ((*manual)["stair_model"], "straight");
  EXPECT_FALSE(manual->contains("stairsProfileData"));
  EXPECT_EQ((*profile)["stairsInputMode"], "profile");
  EXPECT_EQ((*profile)["stair_model"], "L");
  EXPECT_EQ((*profile)["bordes_enabled"], true);
  EXPECT_DOUBLE_EQ((*profile)["stairsProfileData"]["totalRun"].get<double>(), 0.28 * 9 * 2 + 1.5);
  EXPECT_EQ((*profile)["stairsProfileReview"]["status"], "OK");

  // A second press is matched by mark and floor: the grid changes, no third stair appears.
  form->stairsGrid->clear();
  QTest::keyClicks(form->stairsGrid, "B/3-4");
  QTest::mouseClick(form->btn_add, Qt::LeftButton);
  ASSERT_EQ(critical(), "");
  items = db->get_items(id);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ((*stored_stair(items, "ST-02"))["stairsGrid"], "B/3-4");

  // Recomputed as their models.
  ASSERT_EQ(window->current_items().size(), 2u);
  std::map<std::string, std::string> types;
  for (const engine::CalculationResult& result : window->current_items()) types[result.code] = result.type;
  EXPECT_EQ(types["ST-01"], "Stair STRAIGHT");
  EXPECT_EQ(types["ST-02"], "Stair L");

  // The summary lists both; ST-02 with the profile's run and steps.
  bool summarised = false;
  dialogs.push(ScriptedAnswer::dialog([&](QDialog& shown) {
    auto* summary = qobject_cast<StructureSummaryDialog*>(&shown);
    if (!summary) return int(QDialog::Rejected);
    QTableWidget* table = summary->_tables["stairs"];
    const auto& rows = summary->_section_cache["stairs"].rows;
    EXPECT_EQ(table->rowCount(), 2);
    for (int row = 0; row < table->rowCount(); ++row) {
      if (table->item(row, 0)->text() != "ST-02") continue;
      EXPECT_EQ(table->item(row, 4)->text(), "6.54");  // SPAN (m)
      EXPECT_EQ(table->item(row, 5)->text(), "18");    // STEPS
      summarised = true;
    }
    bool model_l = false;
    for (const auto& row : rows) model_l = model_l || (row.mark == "ST-02" && row.details.value("model", "") == "L");
    EXPECT_TRUE(model_l);
    return int(QDialog::Accepted);
  }));
  window->show_summary();
  EXPECT_TRUE(summarised);

  // The workbook and the PDF report carry both.
  const auto folder = test::make_temp_dir("stair_window");
  dialogs.push(ScriptedAnswer::path(QString::fromStdString((folder / "tangga.xlsx").string())));
  window->export_excel();
  ASSERT_EQ(critical(), "");
  const xlsx::Workbook workbook = xlsx::Workbook::open(folder / "tangga.xlsx", xlsx::OpenMode::read_only);
  EXPECT_TRUE(sheet_has_text(workbook.sheet("BETON"), "ST-01"));
  EXPECT_TRUE(sheet_has_text(workbook.sheet("BETON"), "ST-02"));
  dialogs.push(ScriptedAnswer::path(QString::fromStdString((folder / "tangga.pdf").string())));
  window->export_pdf();
  ASSERT_EQ(critical(), "");
  const std::string report = test::pdftotext(folder / "tangga.pdf");
  EXPECT_NE(report.find("ST-01"), std::string::npos);
  EXPECT_NE(report.find("ST-02"), std::string::npos);
  delete form;
}

}  // namespace
}  // namespace kalvoro::ui
