// The structure summary dialog: tabs, cell texts, filter and search, totals, row colours,
// the Delete Item button, deleting a stored item (and what its question says), and the
// jump from a row to the element's form.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolTip>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include "core/engine/calculator.h"
#include "ui/forms/base_form.h"
#include "ui/kit/button_looks.h"
#include "ui/kit/table_ui_helpers.h"
#include "ui/shell/structure_summary_dialog.h"
#include "ui/shell/test_outputs_support.h"

namespace kalvoro::ui {
namespace {

using engine::StructureSummaryRow;
using test_outputs::payload;
using test_outputs::WindowFixture;

// A beam drawn as three spans of 6 m: one stored item, three summary rows.
Json three_span_beam() {
  // The segments run 0 to 6, 6 to 12 and 12 to 18, each starting where the one before ends. Their
  // sum is the 18.0 stored as beamLength, and three spans in a row have the four supports stored
  // below. Keep these figures in step when changing the loop.
  Json rows = Json::array();
  for (int i = 0; i < 3; ++i) {
    rows.push_back({{"start_x", 6.0 * i}, {"start_y", 0}, {"end_x", 6.0 * (i + 1)}, {"end_y", 0}, {"length_m", 6.0}});
  }
  return {
      {"beamMark", "B-01"},         {"beamFloor", "LT2"},       {"beamGrid", "A/1-4"},
      {"beamLength", 18.0},         {"beamWidth", 0.3},         {"beamHeight", 0.5},
      {"beamSupportCount", 4},      {"beamSupportTopBar", 4},   {"beamSupportTopDia", 16},
      {"beamSupportBotBar", 2},     {"beamSupportBotDia", 16},  {"beamMidTopBar", 2},
      {"beamMidTopDia", 16},        {"beamMidBotBar", 4},       {"beamMidBotDia", 16},
      {"beamSupportStirrupSpace", 100}, {"beamMidStirrupSpace", 150},
      {"beamSlabThick", 0.12},      {"beamSketchSegments", rows},
      {"beamSketchSummary", {{"beamMark", "B-01"}}},
  };
}

// The element key is beam even where a test wants another tab, because _row_values gets its key as
// a separate argument. The stored item id and the warning keep their defaults; a test that needs
// them sets them afterwards.
StructureSummaryRow row(const char* mark, const char* status, Json details = Json::object()) {
  StructureSummaryRow r;
  r.element_key = "beam";
  r.mark = mark;
  r.status = status;
  r.details = std::move(details);
  return r;
}

TEST(SummaryCells, ValuesUnderEachTab) {
  StructureSummaryRow tie = row("TB-01", "OK", {{"width_m", 0.2}, {"height_m", 0.3}, {"length_m", 4.125}, {"span_m", 3.5},
                                                {"stirrup_size_mm", "D10-150"}, {"stirrup_count_pcs", 27.9}});
  tie.concrete_nett_m3 = 0.2475;  // just below 0.2475 in binary: 0.247
  // 2.675 lies just below its decimal value in binary, so two decimals give 2.67.
  tie.formwork_nett_m2 = 2.675;
  // 10.125 is exact in binary and so a true tie; it goes to the even digit, 10.12. The length
  // 4.125 above becomes 4.12 in the same way.
  tie.rebar_nett_kg = 10.125;
  tie.floor = "GF";
  tie.grid = "A/1-2";
  // Sizes turn from metres into whole millimetres, 0.2 by 0.3 giving 200X300, while the stirrup
  // count is truncated and not rounded, 27.9 giving 27.
  EXPECT_EQ(StructureSummaryDialog::_row_values("tiebeam", tie),
            QStringList({"TB-01", "GF", "A/1-2", "4.12", "3.50", "200X300", "D10-150", "27", "0.247", "2.67", "10.12",
                         "OK"}));
  // Each case checks one column. The pairs show the order of the sources: a column's max_height_m
  // counts only while height_m is 0, and a slab's area is length times width, 5 x 4 = 20.00, only
  // while area_m2 is 0. Missing or empty numbers show as zero, missing texts as a dash.
  const struct {
    const char* key;
    Json details;
    const char* column;
    const char* shown;
  } cases[] = {
      {"column", {{"height_m", 0}, {"max_height_m", 7.25}}, "HEIGHT (m)", "7.25"},
      {"column", {{"height_m", 3.2}, {"max_height_m", 7.25}}, "HEIGHT (m)", "3.20"},
      {"slab", {{"area_m2", 0}, {"length_m", 5}, {"width_m", 4}}, "AREA (m2)", "20.00"},
      {"slab", {{"area_m2", 17.5}}, "AREA (m2)", "17.50"},
      {"stairs", {{"steps", 14.9}}, "STEPS", "14"},
      {"stairs", Json::object(), "STEPS", "0"},
      {"retwall", {{"base_width_m", 2}, {"stem_thickness_m", 0.3}}, "STEM THK (m)", "0.30"},
      {"footing", {{"thickness_m", ""}}, "THICKNESS (m)", "0.00"},
      {"tiebeam", {{"width_m", 0.2505}, {"height_m", 0.4}}, "SIZE (MM)", "250X400"},  // 250.5 to even
      {"tiebeam", {{"stirrup_size_mm", ""}}, "STIRRUP SIZE (MM)", "-"},
      {"beam", Json::object(), "WARNING", "-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.column);
    const StructureSummaryRow r = row("X", "OK", c.details);
    const QStringList values = StructureSummaryDialog::_row_values(c.key, r);
    // The key is compared as std::string, since comparing two C strings with == would compare
    // their addresses.
    const auto spec = std::find_if(StructureSummaryDialog::TAB_SPECS.begin(), StructureSummaryDialog::TAB_SPECS.end(),
                                   [&](const auto& s) { return std::string(s.key) == c.key; });
    // The iterator is dereferenced next, so a key without a tab has to end the test here.
    ASSERT_NE(spec, StructureSummaryDialog::TAB_SPECS.end());
    const auto at = std::find_if(spec->columns.begin(), spec->columns.end(),
                                 [&](const char* name) { return std::string(name) == c.column; });
    ASSERT_NE(at, spec->columns.end());
    // The position of the heading serves as the index into the values, so this also fails when
    // headings and values fall out of the same order.
    EXPECT_EQ(values[at - spec->columns.begin()], c.shown);
  }
}

TEST(SummaryDialog, FilterSearchTotalsAndColours) {
  StructureSummaryDialog dialog;
  ASSERT_EQ(dialog.tabs->count(), 9);
  EXPECT_EQ(dialog.tabs->tabText(8), "Tie Beam / Sloof");
  EXPECT_EQ(dialog._totals["beam"]->text(), StructureSummaryDialog::EMPTY_TOTALS_TEXT);
  EXPECT_EQ(dialog._tables["tiebeam"]->columnCount(), 12);
  EXPECT_FALSE(dialog.remove_btn->isEnabled());

  engine::StructureSummarySection beams;
  beams.key = "beam";
  beams.title = "Balok";
  // The marks and statuses are chosen for the filter below: B1-A and XB1 contain the search text
  // but have another status, B2 has the status but not the text, and b1-B alone meets both, in
  // lower case.
  beams.rows = {row("B1-A", "OK"), row("b1-B", "PERLU CEK"), row("B2", "PERLU CEK"), row("XB1", "BELUM LENGKAP")};
  beams.total_items = 4;
  beams.total_concrete_nett_m3 = 1.2345;
  beams.total_formwork_nett_m2 = 10.005;
  beams.total_rebar_nett_kg = 99.999;
  // Filling the cache by hand and refreshing puts known figures in the tables without a project or
  // a calculation.
  dialog._section_cache["beam"] = beams;
  dialog._refresh_tables();
  EXPECT_EQ(dialog.tabs->tabText(0), "Balok (4)");
  EXPECT_EQ(dialog.tabs->tabText(1), "Column (0)") << "no section yet";
  // The rounding works on the binary values: 1.2345 lies slightly below its decimal value and
  // gives 1.234, 10.005 slightly above and gives 10.01, and 99.999 carries over to 100.00.
  EXPECT_EQ(dialog._totals["beam"]->text(), "Total Item: 4 | Concrete: 1.234 m3 | Formwork: 10.01 m2 | Rebar: 100.00 kg");
  QTableWidget* table = dialog._tables["beam"];
  // The three colours are read in different columns, 0, 5 and 11, because the status colours the
  // whole row and not one cell.
  EXPECT_EQ(table->item(0, 0)->background().color(), QColor("#eaf6ea"));
  EXPECT_EQ(table->item(1, 5)->background().color(), QColor("#fff5da"));
  EXPECT_EQ(table->item(3, 11)->background().color(), QColor("#fde8e8"));

  dialog.status_filter->setCurrentText("PERLU CEK");
  // The spaces around the search text are ignored and so is its case, or b1-B would not be found.
  dialog.search_input->setText("  B1 ");
  ASSERT_EQ(table->rowCount(), 1);
  EXPECT_EQ(table->item(0, 0)->text(), "b1-B");
  // The tab counts the rows now shown, while total_items stays 4.
  EXPECT_EQ(dialog.tabs->tabText(0), "Balok (1)");
  EXPECT_EQ(dialog._totals["beam"]->text(), "Total Item: 4 | Concrete: 1.234 m3 | Formwork: 10.01 m2 | Rebar: 100.00 kg")
      << "the totals stay those of the whole section";

  // Rows without a stored item cannot be deleted.
  table->setCurrentCell(0, 0);
  EXPECT_FALSE(dialog.remove_btn->isEnabled());
  // Index 1 is the place in the section; in the filtered table the same row is at 0. The button
  // can only turn on if the selection is traced back through the filter, since the section's row 0
  // has no stored item.
  dialog._section_cache["beam"].rows[1].source_item_id = 12;
  dialog._refresh_tables();
  table->setCurrentCell(0, 0);
  EXPECT_TRUE(dialog.remove_btn->isEnabled());
  // The beam row keeps its selection, so the button has to follow the tab in front and not the
  // last row picked.
  dialog.tabs->setCurrentIndex(1);
  EXPECT_FALSE(dialog.remove_btn->isEnabled()) << "another tab without a selected row";
}

// At 1600 x 1000 nothing but a long warning is cut; that one shows whole as its tooltip
// and its column can be widened; the tie-beam headers show whole.
TEST(SummaryDialog, CutWarningsShowAsTooltipsAndTheirColumnCanBeWidened) {
  StructureSummaryDialog dialog;
  dialog._maximized_once = true;  // keep the size set here
  dialog.resize(1600, 1000);
  dialog.show();
  const std::string long_warning =
      "Stirrup tumpuan belum diisi; tulangan bawah lapangan kurang dari 2 batang; periksa bentang terhadap tinggi "
      "balok dan selimut beton sebelum export";
  engine::StructureSummarySection beams;
  beams.key = "beam";
  beams.title = "Balok";
  // The first row gets the long warning and the second none, so the second shows whether ordinary
  // cells fit in each column.
  beams.rows = {row("B-01-1", "PERLU CEK"), row("B-02", "OK")};
  beams.rows[0].warning = long_warning;
  beams.total_items = 2;
  dialog._section_cache["beam"] = beams;
  engine::StructureSummarySection ties;
  ties.key = "tiebeam";
  ties.title = "Tie Beam / Sloof";
  ties.rows = {row("TB-01", "OK", {{"width_m", 0.2}, {"height_m", 0.3}, {"stirrup_size_mm", "D10-150"},
                                   {"stirrup_count_pcs", 27}})};
  dialog._section_cache["tiebeam"] = ties;
  dialog._refresh_tables();
  // Column widths are settled by pending show and layout events, so measuring before they have run
  // would read provisional sizes.
  QApplication::processEvents();

  QTableWidget* table = dialog._tables["beam"];
  const int warning = 11;
  ASSERT_EQ(table->horizontalHeaderItem(warning)->text(), "WARNING");
  auto* delegate = qobject_cast<CutTextTooltipDelegate*>(table->itemDelegate());
  ASSERT_NE(delegate, nullptr);
  QHeaderView* header = table->horizontalHeader();
  for (int column = 0; column < table->columnCount(); ++column) {
    // A section at least as wide as its size hint shows its heading whole.
    EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column)) << column;
    EXPECT_FALSE(delegate->is_text_cut(*table, table->model()->index(1, column))) << column;
    if (column != warning) {
      EXPECT_FALSE(delegate->is_text_cut(*table, table->model()->index(0, column))) << column;
    }
  }
  EXPECT_FALSE(table->horizontalScrollBar()->isVisible()) << "everything fits the width";
  EXPECT_GE(header->sectionSize(warning), 280);

  // The tooltip request on the cut warning gives its whole text.
  const QModelIndex cut = table->model()->index(0, warning);
  // The tooltip check below means something only while the text is really cut, so a column wide
  // enough for it ends the test here.
  ASSERT_TRUE(delegate->is_text_cut(*table, cut));
  const QPoint at = table->visualRect(cut).center();
  // The event goes to the viewport, since visualRect gives viewport coordinates and an item view
  // gets its tooltip requests there. sendEvent returns after the handling, so the text can be read
  // at once.
  QHelpEvent request(QEvent::ToolTip, at, table->viewport()->mapToGlobal(at));
  QApplication::sendEvent(table->viewport(), &request);
  EXPECT_EQ(QToolTip::text().toStdString(), long_warning);
  QToolTip::hideText();

  // The pictures are for looking at and are written only when the variable names a folder; no
  // check depends on them.
  if (const QString folder = qEnvironmentVariable("KALVORO_SCREENSHOT_DIR"); !folder.isEmpty()) {
    dialog.grab().save(QDir(folder).filePath("summary_beam_1600.png"));
  }

  // The user widens the warning column by its right edge; the width sticks through a
  // resize of the dialog, and the cell then shows whole.
  const int right = header->sectionViewportPosition(warning) + header->sectionSize(warning) - 1;
  // The press has to hit the last pixels of the section, which QHeaderView takes as the handle for
  // resizing. From at least 280 px, a drag of 700 gives about 980, above the 900 expected below.
  const int middle = header->height() / 2;
  QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(right, middle));
  QTest::mouseMove(header->viewport(), QPoint(right + 700, middle));
  QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(right + 700, middle));
  const int widened = header->sectionSize(warning);
  EXPECT_GT(widened, 900);
  // The dialog is made narrower on purpose: a layout that fitted the columns again would shrink
  // the warning column here.
  dialog.resize(1400, 900);
  QApplication::processEvents();
  EXPECT_EQ(header->sectionSize(warning), widened);
  EXPECT_FALSE(delegate->is_text_cut(*table, cut));

  dialog.tabs->setCurrentIndex(8);
  // The switch to the other tab has to be laid out before its header is measured.
  QApplication::processEvents();
  QHeaderView* tie_header = dialog._tables["tiebeam"]->horizontalHeader();
  ASSERT_EQ(dialog._tables["tiebeam"]->horizontalHeaderItem(7)->text(), "JUMLAH STIRRUP (PCS)");
  for (int column = 0; column < tie_header->count(); ++column) {
    EXPECT_GE(tie_header->sectionSize(column), tie_header->sectionSizeHint(column)) << column;
  }
  if (const QString folder = qEnvironmentVariable("KALVORO_SCREENSHOT_DIR"); !folder.isEmpty()) {
    // The dialog is still at the 1400 x 900 of the resize check, so the size is set back for the
    // picture.
    dialog.resize(1600, 1000);
    QApplication::processEvents();
    dialog.grab().save(QDir(folder).filePath("summary_tiebeam_1600.png"));
  }
}

// The red look is the button's own, named before any styling happens.
TEST(SummaryDialog, DeleteItemIsTheRedDangerButton) {
  // The dialog is not shown here, so both the name and the style sheet have to be set while it is
  // being built.
  StructureSummaryDialog dialog;
  EXPECT_EQ(dialog.remove_btn->objectName(), DANGER_BUTTON_NAME);
  EXPECT_EQ(dialog.remove_btn->styleSheet(), danger_button_style());
}

TEST(SummaryDialog, DeleteWithoutSelectionOrWindow) {
  // The responder takes the message boxes from here on and answers them from its script; a real
  // one would wait for a user.
  ScriptedDialogResponder dialogs;
  StructureSummaryDialog dialog;
  // Without a selected row the call ends after one warning and asks no question.
  dialog._delete_selected_row();
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].kind, DialogKind::Warning);
  EXPECT_EQ(dialogs.records()[0].title, "Hapus Item");
  EXPECT_EQ(dialogs.records()[0].text, "Pilih item summary yang ingin dihapus terlebih dahulu.");

  engine::StructureSummarySection beams;
  beams.key = "beam";
  beams.title = "Balok";
  beams.rows = {row("B-09", "OK")};
  // The row has a stored id, so the call gets as far as the question; the dialog was built without
  // a window's actions, so after Yes there is nothing to carry out the deletion.
  beams.rows[0].source_item_id = 3;
  dialog._section_cache["beam"] = beams;
  dialog._refresh_tables();
  dialog._tables["beam"]->setCurrentCell(0, 0);
  // Dropping the first warning lets the records below count from 0: the question, then the message
  // about the handler.
  dialogs.clear();
  // The answer is queued first because the question opens and closes within the next call.
  dialogs.push(ScriptedAnswer::press(QMessageBox::Yes));
  dialog._delete_selected_row();
  ASSERT_EQ(dialogs.records().size(), 2u);
  EXPECT_EQ(dialogs.records()[0].text, "Hapus item B-09 dari proyek?") << "a single row keeps the short question";
  // With No as the default, pressing Enter by reflex deletes nothing.
  EXPECT_EQ(dialogs.records()[0].default_button, QMessageBox::No);
  EXPECT_EQ(dialogs.records()[1].text, "Handler hapus item belum tersedia.");
}

TEST_F(WindowFixture, SummaryDeletesTheWholeStoredItemAndSaysSo) {
  const long long id = db->create_project("Summary Uji");
  // One stored beam gives three summary rows, so deleting any one of them has to remove all three;
  // the footing is there to show that other items stay.
  const long long beam_id = db->add_item(id, "beam", three_span_beam());
  db->add_item(id, "footing", payload("footing", {{"footMark", "F-01"}}));
  window->load_project(id);

  bool ran = false;
  // The function runs while show_summary waits on the dialog, so its checks work on the live
  // dialog with the window behind it.
  dialogs.push(ScriptedAnswer::dialog([&](QDialog& shown) {
    ran = true;
    auto* summary = qobject_cast<StructureSummaryDialog*>(&shown);
    // EXPECT and an early return stand in for ASSERT, which returns no value and so does not
    // compile in a function that returns int.
    EXPECT_NE(summary, nullptr);
    if (!summary) return int(QDialog::Rejected);
    EXPECT_EQ(summary->windowTitle(), "Summary Structure - Kalvoro");
    EXPECT_EQ(summary->tabs->tabText(0), "Balok (3)");
    EXPECT_EQ(summary->tabs->tabText(7), "Footing (1)");
    QTableWidget* beams = summary->_tables["beam"];
    // The middle row is chosen so that neither the first row nor the stored mark B-01 can pass for
    // it.
    EXPECT_EQ(beams->item(1, 0)->text(), "B-01-2");
    beams->setCurrentCell(1, 0);
    EXPECT_TRUE(summary->remove_btn->isEnabled());

    // The Yes has to wait in the script before the click, since the question opens inside the
    // click.
    dialogs.push(ScriptedAnswer::press(QMessageBox::Yes));
    QTest::mouseClick(summary->remove_btn, Qt::LeftButton);
    const auto questions = dialogs.records_of(DialogKind::Question);
    EXPECT_EQ(questions.size(), 1u);
    if (!questions.empty()) {
      EXPECT_EQ(questions[0].title, "Hapus Item");
      EXPECT_EQ(questions[0].text,
                "Hapus item B-01-2 dari proyek?\n\nBaris ini bagian dari item tersimpan B-01 yang terdiri dari 3 baris "
                "(B-01-1, B-01-2, B-01-3). Seluruh item tersebut ikut terhapus, bukan hanya baris ini.");
    }
    // The dialog stays open and shows the store's state.
    EXPECT_EQ(summary->tabs->tabText(0), "Balok (0)");
    // The rows vanish while the dialog is still open, so the deletion itself has to refresh the
    // tables.
    EXPECT_EQ(summary->_tables["beam"]->rowCount(), 0);
    EXPECT_EQ(summary->tabs->tabText(7), "Footing (1)");
    EXPECT_FALSE(summary->remove_btn->isEnabled());
    return int(QDialog::Accepted);
  }));
  window->show_summary();
  // If the dialog had not opened, the checks inside the function would have been skipped without a
  // failure.
  ASSERT_TRUE(ran);
  EXPECT_TRUE(dialogs.script_errors().isEmpty()) << dialogs.script_errors().join("; ").toStdString();
  const auto items = db->get_items(id);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_NE(items[0].id, beam_id);
  // The toast names the row that was picked, B-01-2, although the whole of B-01 is gone.
  EXPECT_EQ(toast(), "Beam B-01-2 dihapus");
  EXPECT_EQ(status(), "Project: Summary Uji | Items: 1");
}

TEST_F(WindowFixture, DoubleClickJumpsToTheElementsForm) {
  const long long id = db->create_project("Fokus");
  db->add_item(id, "column", payload("column", {{"colMark", "C-07"}}));
  db->add_item(id, "roundcolumn", payload("roundcolumn", {{"roundColMark", "RC-01"}}));
  window->load_project(id);
  // The dialog below is filled from current_items(), so the stored items have to be computed
  // first.
  ASSERT_TRUE(window->_refresh_items_before_output());

  // The dialog is built with the window's own actions but not run, so the jump can be checked
  // without a script.
  StructureSummaryDialog dialog(window, window->_structure_summary_actions());
  dialog.set_items(window->current_items(), {}, {});
  QTableWidget* columns = dialog._tables["column"];
  ASSERT_EQ(columns->rowCount(), 1);
  // Emitting the table's signal stands in for the mouse; the row decides the jump, and the column
  // is arbitrary.
  emit columns->cellDoubleClicked(0, 2);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  const int column_tab = window->element_tabs->currentIndex();
  // The tab index is used in tab_names too, so the two lists have to keep the same order.
  EXPECT_EQ(window->tab_names[column_tab].key, "column");
  EXPECT_TRUE(status().startsWith("Summary fokus ke tab Kolom: C-07 | ")) << status().toStdString();
  auto* mark = window->created_form("column")->field_as<QLineEdit>("colMark");
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->selectedText(), mark->text()) << "the mark field's text is selected";

  engine::StructureSummaryRow round = row("", "OK");
  // The key argument decides the tab, not the row's element_key, which is beam here. It is trimmed
  // and its case ignored, and the empty mark shows as a dash.
  window->focus_structure_summary_row(" RoundColumn ", round);
  EXPECT_EQ(status(), "Summary fokus ke tab Kolom Bulat: - | OK");
  // A key without a tab still gives a status text, made from the key with a capital first letter.
  window->focus_structure_summary_row("unknown", round);
  EXPECT_EQ(status(), "Summary fokus ke tab Unknown: - | OK");

  // Deleting a row without a stored item is refused by the window.
  EXPECT_FALSE(window->delete_structure_summary_item(round));
  EXPECT_EQ(dialogs.last()->text, "Item summary ini tidak memiliki referensi database.");
}

}  // namespace
}  // namespace kalvoro::ui
