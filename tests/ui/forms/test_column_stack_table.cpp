// The stack tables on a real QTableWidget: cell writing, filling from records, seeding,
// reading back, and the side panel filled from a review.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QTextBrowser>

#include <memory>

#include "core/geometry/column_stack_table.h"
#include "ui/forms/column_stack_table.h"
#include "ui/kit/qt_printers.h"

namespace kalvoro::ui {
namespace {

using column_stack::_round_stack_columns;
using column_stack::_stack_columns;

std::unique_ptr<QTableWidget> make_table(bool round = false) {
  auto table = std::unique_ptr<QTableWidget>(
      _create_stack_segments_table(stack_headers(round ? _round_stack_columns() : _stack_columns()), 220));
  table->setRowCount(1);
  return table;
}

QStringList row_texts(const QTableWidget& table, int row) {
  QStringList texts;
  for (int column = 0; column < table.columnCount(); ++column) {
    texts << (table.item(row, column) ? table.item(row, column)->text() : QString("<none>"));
  }
  return texts;
}

TEST(StackTableCells, ProgramWrittenLengthsAndTheirReadBack) {
  auto table = make_table();
  const struct {
    Json value;
    const char* shown;
    double metres;
  } cases[] = {
      {3, "3000", 3.0}, {400.0, "400", 0.4}, {25.5, "25.5", 0.0255}, {"abc", "abc", 0.0}, {0.01, "10", 0.01},
  };
  for (const auto& entry : cases) {
    _set_stack_cell_on_table(table.get(), 0, 2, entry.value);  // H (mm)
    ASSERT_NE(table->item(0, 2), nullptr);
    EXPECT_EQ(table->item(0, 2)->text(), entry.shown) << entry.value.dump();
    EXPECT_EQ(table->item(0, 2)->textAlignment(), int(Qt::AlignCenter));
    const auto segments = _collect_stack_segments_from_table(table.get());
    ASSERT_EQ(segments.size(), 1u) << entry.value.dump();
    EXPECT_DOUBLE_EQ(segments[0].height, entry.metres) << entry.value.dump();
  }
  // Diameters as D texts, a column outside the list as plain text.
  _set_stack_cell_on_table(table.get(), 0, 6, 16);
  EXPECT_EQ(table->item(0, 6)->text(), "D16");
  _set_stack_cell_on_table(table.get(), 0, 20, 3);
  EXPECT_EQ(table->item(0, 20), nullptr) << "no column there";
  // The round twin knows its own columns: column 3 is the diameter.
  auto round = make_table(true);
  _set_round_stack_cell_on_table(round.get(), 0, 3, 0.6);
  EXPECT_EQ(round->item(0, 3)->text(), "600");
  _set_round_stack_cell_on_table(round.get(), 0, 6, "d10");
  EXPECT_EQ(round->item(0, 6)->text(), "D10");
}

TEST(StackTableCells, TypedTextsAreMillimetres) {
  auto table = make_table();
  table->setItem(0, 0, new QTableWidgetItem("GF"));
  table->setItem(0, 2, new QTableWidgetItem(" 3 "));
  const auto segments = _collect_stack_segments_from_table(table.get());
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_DOUBLE_EQ(segments[0].height, 0.003);
  EXPECT_EQ(_stack_text_from_table(table.get(), 0, 2), "3");
  EXPECT_EQ(_stack_text_from_table(table.get(), 0, 9, "-"), "-");
  EXPECT_DOUBLE_EQ(_stack_float_from_table(table.get(), 0, 0, 7.5), 7.5);
  table->setItem(0, 5, new QTableWidgetItem("8.5"));
  EXPECT_EQ(_stack_int_from_table(table.get(), 0, 5), 8);
}

TEST(StackTableFill, RecordsInSeedsOutRowsSkipped) {
  auto table = make_table();
  ColumnStackSegmentRow record;
  record.from_level = "GF";
  record.to_level = "LT1";
  record.height = 3.2;
  record.width = 0.01;  // the schedule's smallest size
  record.depth = 0.4;
  record.main_bar = 8;
  record.main_dia = 16;
  record.support_tie_dia = 10;
  record.support_tie_space = 100;
  record.mid_tie_dia = -1;
  record.mid_tie_space = 150;
  Json records = stack_segments_json({record});
  records.push_back(Json{{"from_level", "LT1"}});  // a missing length shows 0
  records.push_back("not a record");
  _populate_stack_table(table.get(), records);
  ASSERT_EQ(table->rowCount(), 2);
  EXPECT_EQ(row_texts(*table, 0), QStringList({"GF", "LT1", "3200", "10", "400", "8", "D16", "D10", "100", "", "150",
                                               "", "0", "0", "0", "0"}));
  EXPECT_EQ(row_texts(*table, 1).mid(0, 6), QStringList({"LT1", "", "0", "0", "0", ""}));

  const auto back = _collect_stack_segments_from_table(table.get());
  ASSERT_EQ(back.size(), 2u);
  EXPECT_DOUBLE_EQ(back[0].height, 3.2);
  EXPECT_DOUBLE_EQ(back[0].width, 0.01) << "the 10 mm stays 10 mm";
  EXPECT_EQ(back[0].mid_tie_dia, -1);
  EXPECT_EQ(back[1].from_level, "LT1");
  EXPECT_EQ(back[1].main_dia, -1);

  // A blank row is skipped; a seed row goes in unscaled and becomes current.
  const int blank = table->rowCount();
  table->insertRow(blank);
  const int seeded = _append_stack_seed_row(table.get(), _default_stack_seed(""));
  EXPECT_EQ(seeded, 3);
  EXPECT_EQ(table->currentRow(), 3);
  EXPECT_EQ(row_texts(*table, 3), QStringList({"GF", "LT1", "3000", "400", "400", "8", "D16", "D10", "100", "D10",
                                               "150", "D10", "0", "0", "100", "150"}));
  EXPECT_EQ(_collect_stack_segments_from_table(table.get()).size(), 3u);
  EXPECT_EQ(_default_stack_seed("Lantai 2")["from_level"], "Lantai 2");
}

TEST(StackTableFill, RoundRecordsAndSeed) {
  auto table = make_table(true);
  table->setRowCount(0);
  _append_round_stack_seed_row(table.get(), _default_round_stack_seed(""));
  EXPECT_EQ(row_texts(*table, 0).mid(0, 4), QStringList({"GF", "LT1", "3000", "500"}));

  RoundStackSegmentRow record;
  record.from_level = "GF";
  record.to_level = "LT1";
  record.height = 3.0;
  record.diameter = 0.6;
  record.main_bar = 10;
  record.main_dia = 16;
  record.spiral_dia = 10;
  record.pitch = 150;
  _populate_round_stack_table(table.get(), stack_segments_json({record}));
  ASSERT_EQ(table->rowCount(), 1);
  EXPECT_EQ(row_texts(*table, 0), QStringList({"GF", "LT1", "3000", "600", "10", "D16", "D10", "150", "", "0", "0",
                                               "0", "0"}));
  const auto back = _collect_round_stack_segments_from_table(table.get());
  ASSERT_EQ(back.size(), 1u);
  EXPECT_DOUBLE_EQ(back[0].diameter, 0.6);
  EXPECT_EQ(back[0].hook_dia, -1);

  // Every cell cleared: not collected; only "D16" in Main Dia: collected.
  for (int column = 0; column < table->columnCount(); ++column) table->item(0, column)->setText("");
  EXPECT_TRUE(_collect_round_stack_segments_from_table(table.get()).empty());
  table->item(0, 5)->setText("D16");
  EXPECT_EQ(_collect_round_stack_segments_from_table(table.get()).size(), 1u);
}

TEST(StackSidePanel, FilledFromTheTable) {
  auto table = make_table();
  table->setRowCount(0);
  StackAuxPanel panel = _create_stack_aux_panel(190, 300);
  std::unique_ptr<QWidget> owner(panel.panel);
  _update_stack_aux_views(_collect_stack_segments_from_table(table.get()), panel.preview, panel.summary, panel.warnings);
  EXPECT_EQ(panel.summary->text(), "Stack belum diisi.");
  EXPECT_EQ(panel.warnings->text(), "Tidak ada warning ringan.");
  EXPECT_TRUE(panel.preview->toPlainText().contains("Belum ada segmen stack."));

  _append_stack_seed_row(table.get(), _default_stack_seed(""));
  Json upper = _default_stack_seed("");
  upper["from_level"] = "LT2";
  upper["to_level"] = "LT3";
  upper["main_bar"] = "12";
  upper["width"] = "300";
  _append_stack_seed_row(table.get(), upper);
  _update_stack_aux_views(_collect_stack_segments_from_table(table.get()), panel.preview, panel.summary, panel.warnings);
  EXPECT_EQ(panel.summary->text(),
            "Total segmen: 2\nTotal tinggi: 6000 mm\nTransisi dimensi: 1\nPerubahan tulangan utama: 1\n"
            "Kombinasi main bar: 12D16, 8D16");
  EXPECT_EQ(panel.warnings->text(), "Chain level putus antara baris 1 dan 2.\nBaris 2: jumlah batang naik ke atas.");
  EXPECT_TRUE(panel.preview->toPlainText().contains("LT2 -> LT3"));
  // Nothing happens without all three widgets.
  _update_stack_aux_views({}, panel.preview, nullptr, panel.warnings);
  EXPECT_EQ(panel.warnings->text(), "Chain level putus antara baris 1 dan 2.\nBaris 2: jumlah batang naik ke atas.");

  StackAuxPanel round = _create_stack_aux_panel(120, 192, 192);
  std::unique_ptr<QWidget> round_owner(round.panel);
  EXPECT_EQ(round.panel->maximumWidth(), 192);
  _update_round_stack_aux_views({}, round.preview, round.summary, round.warnings);
  EXPECT_EQ(round.summary->text(), "Stack kolom bulat belum diisi.");

  // A look by eye when KALVORO_SCREENSHOT_DIR names a folder.
  const QString folder = qEnvironmentVariable("KALVORO_SCREENSHOT_DIR");
  if (!folder.isEmpty()) {
    QWidget page;
    page.resize(1100, 520);
    table->setParent(&page);
    table->setGeometry(10, 10, 700, 500);
    panel.panel->setParent(&page);
    panel.panel->setGeometry(720, 10, 370, 500);
    page.show();
    QApplication::processEvents();
    page.grab().save(QDir(folder).filePath("column_stack_table.png"));
    table->setParent(nullptr);
    panel.panel->setParent(nullptr);
  }
}

TEST(StackTableWidget, TableSetUp) {
  auto table = make_table();
  EXPECT_EQ(table->columnCount(), 16);
  EXPECT_EQ(table->horizontalHeaderItem(14)->text(), "Jarak Kait Sup");
  EXPECT_EQ(table->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(table->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_EQ(table->horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);
  EXPECT_EQ(table->horizontalHeader()->sectionResizeMode(2), QHeaderView::ResizeToContents);
  EXPECT_GE(table->minimumHeight(), 220);
  EXPECT_TRUE(table->alternatingRowColors());
}

}  // namespace
}  // namespace kalvoro::ui
