// Stairs entered through the window's "stairs" form, one typed in by hand and one from an
// L-shape profile, each added with the form's own INPUT button: stored, matched again by
// mark and floor, recomputed, listed in the structure summary and written to the
// workbook and the PDF report.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <cmath>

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

// Sets a spin box as a user types a new value into it.
template <typename SpinBox>
void type_into(SpinBox* box, int value) {
  box->selectAll();
  QTest::keyClicks(box, QString::number(value));
  QTest::keyClick(box, Qt::Key_Return);
  ASSERT_EQ(box->value(), value);
}

// 18 steps of 180/280 on a 150 mm waist, 1.2 m wide. By hand: a run of 5.04 m and a rise of
// 3.24 m give a slope of 5.9916 m and a waist of 5.9916 x 1.2 x 0.15 = 1.0785 m3; the steps
// add 18 x 1/2 x 0.18 x 0.28 x 1.2 = 0.5443 m3, about 1.62 m3 poured; the formwork gains
// 18 riser boards of 0.18 x 1.2 m (3.888 m2) on the 7.19 m2 soffit.
TEST_F(WindowFixture, AStairsConcreteHoldsItsStepsInEveryOutput) {
  const long long id = db->create_project("Tangga Ruko", "Bandung", std::string("2026-03-09"));
  window->load_project(id);
  auto* form = dynamic_cast<StairForm*>(window->get_form("stairs"));
  ASSERT_NE(form, nullptr);
  QCoreApplication::processEvents();
  QTest::keyClicks(form->stairsMark, "ST-03");
  QTest::keyClicks(form->stairsFloor, "Lantai 1");
  QTest::keyClicks(form->stairsGrid, "C/1-2");
  type_into(form->stairsSteps, 18);
  type_into(form->stairsRiser, 180);
  type_into(form->stairsTread, 280);
  type_into(form->stairsWidth, 1200);
  type_into(form->stairsThick, 150);
  QTest::mouseClick(form->btn_add, Qt::LeftButton);
  ASSERT_TRUE(dialogs.records_of(DialogKind::Critical).empty());
  ASSERT_EQ(db->get_items(id).size(), 1u);

  window->load_project(id);  // reopened: recomputed from the store
  ASSERT_EQ(window->current_items().size(), 1u);
  const double slope = std::sqrt(5.04 * 5.04 + 3.24 * 3.24);
  const double waist = slope * 1.2 * 0.15;
  const double steps = 18 * 0.5 * 0.18 * 0.28 * 1.2;
  const engine::CalculationResult& stair = window->current_items()[0];
  EXPECT_NEAR(stair.volume, waist + steps, 1e-9);
  EXPECT_NEAR(stair.volume, 1.62, 0.005);
  EXPECT_NEAR(stair.formwork, slope * 1.2 + 18 * 0.18 * 1.2, 1e-9);

  // The summary shows the waist and the steps as their own figures beside the whole.
  QStringList shown;
  dialogs.push(ScriptedAnswer::dialog([&](QDialog& dialog) {
    auto* summary = qobject_cast<StructureSummaryDialog*>(&dialog);
    QTableWidget* table = summary ? summary->_tables["stairs"] : nullptr;
    if (!table || table->rowCount() != 1) return int(QDialog::Rejected);
    for (int column = 0; column < table->columnCount(); ++column) {
      shown << table->horizontalHeaderItem(column)->text() + "=" + table->item(0, column)->text();
    }
    if (const QString folder = qEnvironmentVariable("KALVORO_SCREENSHOT_DIR"); !folder.isEmpty()) {
      summary->tabs->setCurrentIndex(summary->_tab_indexes["stairs"]);
      dialog.resize(1366, 768);
      for (int round = 0; round < 5; ++round) QCoreApplication::processEvents();
      dialog.grab().save(QDir(folder).filePath("stair_summary.png"));
    }
    return int(QDialog::Accepted);
  }));
  window->show_summary();
  EXPECT_TRUE(shown.contains("WAIST (m3)=" + QString::fromStdString(format_fixed(waist, 3)))) << shown.join(" ").toStdString();
  EXPECT_TRUE(shown.contains("STEPS (m3)=0.544")) << shown.join(" ").toStdString();
  EXPECT_TRUE(shown.contains("CONCRETE (m3)=1.623")) << shown.join(" ").toStdString();

  // The workbook's concrete row, the report and the share text carry the whole.
  const auto folder = test::make_temp_dir("stair_steps_window");
  dialogs.push(ScriptedAnswer::path(QString::fromStdString((folder / "tangga.xlsx").string())));
  window->export_excel();
  dialogs.push(ScriptedAnswer::path(QString::fromStdString((folder / "tangga.pdf").string())));
  window->export_pdf();
  ASSERT_TRUE(dialogs.records_of(DialogKind::Critical).empty());
  const xlsx::Workbook workbook = xlsx::Workbook::open(folder / "tangga.xlsx", xlsx::OpenMode::read_only);
  EXPECT_TRUE(test_outputs::holds_near(test_outputs::numbers_of_row(workbook.sheet("BETON"), 3, "ST-03"), 1.623, 1e-9));
  const std::string report = test::pdftotext(folder / "tangga.pdf");
  EXPECT_NE(report.find("1.623"), std::string::npos) << report;
  window->export_whatsapp();
  const std::string share = QApplication::clipboard()->text().toStdString();
  EXPECT_NE(share.find("- Volume beton: 1.623 m3"), std::string::npos) << share;
  delete form;
}

}  // namespace
}  // namespace kalvoro::ui
