// A round column entered through the window's "roundcolumn" form: typed in, INPUT pressed,
// stored, recomputed, listed in the structure summary and written to the workbook and the
// PDF report.
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <numbers>

#include "core/pdf/poppler_probe.h"
#include "core/xlsx/workbook.h"
#include "ui/forms/round_column_form.h"
#include "ui/shell/structure_summary_dialog.h"
#include "ui/shell/test_outputs_support.h"

namespace kalvoro::ui {
namespace {

using test_outputs::sheet_has_text;
using test_outputs::WindowFixture;

TEST_F(WindowFixture, RoundColumnFromTheFormToTheOutputs) {
  const long long id = db->create_project("Kolom Bulat", "Bandung", std::string("2026-03-01"));
  window->load_project(id);
  auto* form = dynamic_cast<RoundColumnForm*>(window->get_form("roundcolumn"));
  ASSERT_NE(form, nullptr);
  ASSERT_NE(form->btn_add, nullptr);
  EXPECT_FALSE(form->btn_add->isHidden()) << "the window keeps the form's own INPUT button";
  form->resize(1280, 560);
  form->show();

  QTest::keyClicks(form->roundColMark, "CB-01");
  QTest::keyClicks(form->roundColFloor, "Lantai 1");
  QTest::keyClicks(form->roundColGrid, "B-2");
  form->roundColQty->setValue(2);
  form->roundColDiameter->setValue(600);
  form->roundColPitch->setValue(125);
  QTest::mouseClick(form->btn_add, Qt::LeftButton);
  ASSERT_TRUE(dialogs.records_of(DialogKind::Critical).empty()) << dialogs.records_of(DialogKind::Critical)[0].text.toStdString();

  // Stored under its own type, with the form's payload.
  const auto items = db->get_items(id);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].element_type, "roundcolumn");
  EXPECT_EQ(items[0].data["roundColMark"], "CB-01");
  EXPECT_DOUBLE_EQ(items[0].data["roundColDiameter"].get<double>(), 0.6);
  EXPECT_EQ(items[0].data["roundColSegments"][0]["from_level"], "Lantai 1");
  EXPECT_EQ(toast(), "Kolom Bulat berhasil ditambahkan");

  // Recomputed: two columns of 600 mm, 3 m high.
  ASSERT_EQ(window->current_items().size(), 1u);
  const engine::CalculationResult& result = window->current_items()[0];
  EXPECT_EQ(result.element_key, "roundcolumn");
  const double volume = std::numbers::pi / 4.0 * 0.6 * 0.6 * 3.0 * 2.0;
  EXPECT_NEAR(result.volume, volume, 1e-9);
  ASSERT_TRUE(result.spiral.has_value());
  EXPECT_DOUBLE_EQ(result.spiral->pitch, 0.125);

  // The summary lists it under its tab.
  bool summarised = false;
  dialogs.push(ScriptedAnswer::dialog([&](QDialog& shown) {
    auto* summary = qobject_cast<StructureSummaryDialog*>(&shown);
    if (!summary) return int(QDialog::Rejected);
    QTableWidget* rounds = summary->_tables["roundcolumn"];
    summarised = rounds && rounds->rowCount() == 1 && rounds->item(0, 0)->text() == "CB-01";
    return int(QDialog::Accepted);
  }));
  window->show_summary();
  EXPECT_TRUE(summarised);

  // The workbook and the PDF report carry it.
  const auto folder = test::make_temp_dir("round_column_window");
  const QString path = QString::fromStdString((folder / "kolom.xlsx").string());
  dialogs.push(ScriptedAnswer::path(path));
  window->export_excel();
  ASSERT_TRUE(dialogs.records_of(DialogKind::Critical).empty()) << dialogs.records_of(DialogKind::Critical)[0].text.toStdString();
  const xlsx::Workbook workbook = xlsx::Workbook::open(folder / "kolom.xlsx", xlsx::OpenMode::read_only);
  EXPECT_TRUE(sheet_has_text(workbook.sheet("BETON"), "CB-01"));
  dialogs.push(ScriptedAnswer::path(QString::fromStdString((folder / "kolom.pdf").string())));
  window->export_pdf();
  ASSERT_TRUE(dialogs.records_of(DialogKind::Critical).empty()) << dialogs.records_of(DialogKind::Critical)[0].text.toStdString();
  EXPECT_NE(test::pdftotext(folder / "kolom.pdf").find("CB-01"), std::string::npos);

  // A second INPUT with the same mark and values changes nothing.
  QTest::mouseClick(form->btn_add, Qt::LeftButton);
  EXPECT_EQ(db->get_items(id).size(), 1u);
  delete form;
}

}  // namespace
}  // namespace kalvoro::ui
