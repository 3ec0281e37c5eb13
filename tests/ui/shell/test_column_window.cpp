// Columns entered through the column tab of the real window: sketched (through the
// sketch seam), INPUT pressed, each column stored and recomputed before the next, listed
// in the structure summary and written to the workbook and the PDF report; in both shapes.
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QDir>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "core/pdf/poppler_probe.h"
#include "core/xlsx/workbook.h"
#include "ui/forms/column_form.h"
#include "ui/forms/column_stack_editor_dialog.h"
#include "ui/shell/structure_summary_dialog.h"
#include "ui/shell/test_outputs_support.h"

namespace kalvoro::ui {
namespace {

using test_outputs::sheet_has_text;
using test_outputs::WindowFixture;

// Stands in for the column sketches: INPUT emits applied, then calls the launcher back.
class InputOnlySketch : public QDialog {
  Q_OBJECT

 public:
  InputOnlySketch(ColumnForm& launcher, ColumnSketchRequest opened) : form(&launcher), request(std::move(opened)) {}
  bool input(const Json& payload) {
    // The payload has to reach the form before on_add_clicked commits, or the form would commit
    // the sketch it held before.
    emit applied(payload);
    return form->on_add_clicked();
  }
  // INPUT on the sketch as the form opened it.
  bool input_as_opened() {
    // Rebuilds the payload from the request alone, so anything edited in the form since the last
    // INPUT comes back to it unchanged. The count is taken from the columns to keep the two in
    // step.
    return input({{"x_axes", request.x_axes},
                  {"y_axes", request.y_axes},
                  {"columns", request.columns},
                  {"selected_column_id", request.selected_column_id},
                  {"template_props", request.template_props},
                  {"summary", {{"column_count", request.columns.size()}}}});
  }
  QPointer<ColumnForm> form;
  // The sketch as it stood when the form opened the dialog; later changes in the form do not show
  // here.
  ColumnSketchRequest request;

 signals:
  // Qt's string-based connections compare parameter types as text, so the namespace written here
  // is part of the signal's signature.
  void applied(const kalvoro::Json& payload);
};

// Swaps the factory that ColumnForm uses for its sketch dialog, so that pressing the form's sketch
// button opens an InputOnlySketch. The window, the form and the store stay the real ones, and the
// two sketch_input helpers drive the whole way from that button to the commit.
class ColumnWindow : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    // Kept as a copy, because the next statement overwrites the shared factory in place.
    previous_ = ColumnForm::sketch_dialog_factory();
    ColumnForm::sketch_dialog_factory() = [](ColumnForm& form, const ColumnSketchRequest& request) -> QDialog* {
      return new InputOnlySketch(form, request);
    };
  }
  void TearDown() override {
    WindowFixture::TearDown();
    // The factory is shared by all column forms of the process, so leaving it replaced would reach
    // tests outside this fixture. TearDown also runs after a failed ASSERT, so it is put back then
    // too.
    ColumnForm::sketch_dialog_factory() = previous_;
  }

  // Presses the sketch's INPUT once with the payload; whether the form took it.
  bool sketch_input(ColumnForm* form, const Json& payload) {
    bool taken = false;
    // The answer is queued before the click, because the click opens the dialog and comes back
    // only when it has been answered. That is also why the lambda may refer to locals of this
    // method.
    dialogs.push(ScriptedAnswer::dialog([&](QDialog& shown) {
      // The cast is unchecked: the next dialog to open must be the sketch, so no unused answer may
      // be left in the queue before this call.
      taken = static_cast<InputOnlySketch&>(shown).input(payload);
      // The commit has already happened inside input(). The dialog's own result is Rejected even
      // on success, and the outcome travels through `taken` instead.
      return int(QDialog::Rejected);
    }));
    QTest::mouseClick(form->colSketchOpenBtn, Qt::LeftButton);
    return taken;
  }
  // Opens the sketch from the form and presses INPUT on what it shows.
  bool sketch_input_as_opened(ColumnForm* form) {
    bool taken = false;
    dialogs.push(ScriptedAnswer::dialog([&](QDialog& shown) {
      // Takes no payload from the test: what gets stored is what the form put into its request,
      // including edits made in the stack editor.
      taken = static_cast<InputOnlySketch&>(shown).input_as_opened();
      return int(QDialog::Rejected);
    }));
    QTest::mouseClick(form->colSketchOpenBtn, Qt::LeftButton);
    return taken;
  }

 private:
  ColumnForm::SketchDialogFactory previous_;
};

// A sketched column of one level. The index goes into the id and the grid, so rows with the same
// base mark remain different columns: 2 gives column-02 on A-2. Lengths are in metres, bar
// diameters and spacings in millimetres. total_height equals the height of the single segment, so
// a test that changes one has to change the other.
Json column_row(int i, const char* base) {
  return {{"column_id", "column-0" + std::to_string(i)},
          {"colBaseMark", base},
          {"width", 0.4},
          {"depth", 0.6},
          {"total_height", 3.0},
          {"colGrid", "A-" + std::to_string(i)},
          {"segments", Json::array({{{"from_level", "GF"},
                                     {"to_level", "LT1"},
                                     {"height", 3.0},
                                     {"width", 0.4},
                                     {"depth", 0.6},
                                     {"main_bar", 8},
                                     {"main_dia", 16},
                                     {"support_tie_dia", 10},
                                     {"support_tie_space", 100},
                                     {"mid_tie_dia", 10},
                                     {"mid_tie_space", 150},
                                     {"hook_dia", 10},
                                     {"hook_count_x", 0},
                                     {"hook_count_y", 0},
                                     {"hook_support_space", 100},
                                     {"hook_mid_space", 150}}})}};
}

TEST_F(ColumnWindow, SketchedColumnsFromTheTabToTheOutputs) {
  const long long id = db->create_project("Kolom", "Bandung", std::string("2026-03-01"));
  window->load_project(id);
  auto* form = dynamic_cast<ColumnForm*>(window->get_form("column"));
  ASSERT_NE(form, nullptr) << "the real column form, not a placeholder";
  ASSERT_NE(form->btn_add, nullptr);
  // The tab's own add button is hidden, so the commit has to come through the sketch.
  EXPECT_TRUE(form->btn_add->isHidden());
  form->resize(1280, 720);
  form->show();
  QApplication::processEvents();

  // Each column is committed before the next goes out (this slot runs after the window's).
  std::vector<std::size_t> stored_after;
  QObject::connect(form, &BaseForm::item_added, form,
                   [&](const Json&) { stored_after.push_back(db->get_items(id).size()); });
  const Json payload = {{"x_axes", {0.0, 6.0}},
                        {"y_axes", {0.0, 6.0}},
                        {"columns", Json::array({column_row(1, "C-01"), column_row(2, "C-01"), column_row(3, "C-01")})},
                        {"summary", {{"column_count", 3}}}};
  ASSERT_TRUE(sketch_input(form, payload));
  ASSERT_TRUE(dialogs.records_of(DialogKind::Critical).empty()) << dialogs.records_of(DialogKind::Critical)[0].text.toStdString();
  // Each number is the count of stored items when a column was announced. 1, 2, 3 means that each
  // was written before the next was sent; one write at the end would leave lower counts here.
  EXPECT_EQ(stored_after, (std::vector<std::size_t>{1, 2, 3}));

  const auto items = db->get_items(id);
  ASSERT_EQ(items.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(items[i].element_type, "column");
    // The three rows share the base mark C-01, and the form numbers them in the order of the
    // sketch: C-01-1, C-01-2, C-01-3.
    EXPECT_EQ(items[i].data["colMark"], "C-01-" + std::to_string(i + 1));
    // Each item carries the whole sketch and not only its own column.
    EXPECT_EQ(items[i].data["colSketchColumns"].size(), 3u);
  }
  ASSERT_EQ(window->current_items().size(), 3u);
  for (const engine::CalculationResult& result : window->current_items()) {
    EXPECT_EQ(result.element_key, "column");
    // 0.4 x 0.6 x 3.0 = 0.72 m3 for each column.
    EXPECT_NEAR(result.volume, 0.4 * 0.6 * 3.0, 1e-9);
  }
  EXPECT_EQ(form->colScheduleTable->rowCount(), 3) << "the sketch stays in the form after the commits";
  EXPECT_TRUE(form->colPendingLabel->isHidden()) << form->colPendingLabel->text().toStdString();

  QApplication::processEvents();  // the deferred section layout
  QApplication::processEvents();
  if (const char* folder = std::getenv("KALVORO_SCREENSHOTS")) {
    form->grab().save(QDir(folder).filePath("column_form.png"));
  }

  bool summarised = false;
  dialogs.push(ScriptedAnswer::dialog([&](QDialog& shown) {
    auto* summary = qobject_cast<StructureSummaryDialog*>(&shown);
    // With any other dialog `summarised` stays false, and the check after show_summary fails.
    if (!summary) return int(QDialog::Rejected);
    QTableWidget* columns = summary->_tables["column"];
    summarised = columns && columns->rowCount() == 3;
    return int(QDialog::Accepted);
  }));
  window->show_summary();
  EXPECT_TRUE(summarised);

  const auto folder = test::make_temp_dir("column_window");
  // The export asks for a file name, so the path must be waiting before export_excel is called;
  // the PDF export below works the same way.
  dialogs.push(ScriptedAnswer::path(QString::fromStdString((folder / "kolom.xlsx").string())));
  window->export_excel();
  ASSERT_TRUE(dialogs.records_of(DialogKind::Critical).empty()) << dialogs.records_of(DialogKind::Critical)[0].text.toStdString();
  const xlsx::Workbook workbook = xlsx::Workbook::open(folder / "kolom.xlsx", xlsx::OpenMode::read_only);
  EXPECT_TRUE(sheet_has_text(workbook.sheet("BETON"), "C-01-2"));
  dialogs.push(ScriptedAnswer::path(QString::fromStdString((folder / "kolom.pdf").string())));
  window->export_pdf();
  ASSERT_TRUE(dialogs.records_of(DialogKind::Critical).empty()) << dialogs.records_of(DialogKind::Critical)[0].text.toStdString();
  EXPECT_NE(test::pdftotext(folder / "kolom.pdf").find("C-01-3"), std::string::npos);

  // In a project without column items, a refused INPUT and then another commit (a beam):
  // the sketched columns stay in the form.
  for (const auto& item : db->get_items(id)) db->delete_item(item.id);
  window->load_project(id);
  // Fetched again after the project was loaded, so that the test does not lean on the earlier
  // pointer.
  auto* reloaded = dynamic_cast<ColumnForm*>(window->get_form("column"));
  ASSERT_NE(reloaded, nullptr);
  Json faulty = payload;
  faulty["columns"].push_back(column_row(4, "C-02"));
  // An empty upper level in the fourth column makes the form refuse the input. The three good
  // columns must not be stored either, so a refused sketch leaves the project empty.
  faulty["columns"][3]["segments"][0]["to_level"] = "";
  EXPECT_FALSE(sketch_input(reloaded, faulty));
  EXPECT_TRUE(db->get_items(id).empty());
  Json beam = ::kalvoro::test::beam_b01();
  beam["__element_type__"] = "beam";
  window->on_item_added(beam);
  ASSERT_EQ(db->get_items(id).size(), 1u);
  // All four rows are still there, the faulty one included, so the user can correct the sketch
  // after the beam was stored.
  EXPECT_EQ(reloaded->colScheduleTable->rowCount(), 4);
  EXPECT_TRUE(reloaded->_has_saved_column_sketch());

  // Round shape: stored as round columns.
  reloaded->set_column_shape("round");
  // The shape is set first, so that the form reads the payload as round columns. The row has no
  // segments, only a mark and a diameter, and is still accepted.
  ASSERT_TRUE(sketch_input(reloaded, {{"columns", Json::array({{{"roundColBaseMark", "CB-01"}, {"diameter", 0.6}}})}}));
  ASSERT_TRUE(dialogs.records_of(DialogKind::Critical).empty()) << dialogs.records_of(DialogKind::Critical)[0].text.toStdString();
  if (const char* folder = std::getenv("KALVORO_SCREENSHOTS")) {
    reloaded->resize(1280, 720);
    reloaded->show();
    QApplication::processEvents();
    QApplication::processEvents();
    reloaded->grab().save(QDir(folder).filePath("column_form_round.png"));
  }
  bool round_stored = false;
  // Searched by type and mark, because the beam is in the same project and the position in the
  // list says nothing.
  for (const auto& item : db->get_items(id)) {
    if (item.element_type == "roundcolumn" && item.data["roundColMark"] == "CB-01-1") round_stored = true;
  }
  EXPECT_TRUE(round_stored);
}


// A round column of one 3 m level with its spiral at a pitch of 150 mm, which gives 3000 / 150 + 1
// = 21 turns. The stack edit test starts from this figure.
Json round_column_row() {
  return {{"column_id", "round-column-01"},
          {"roundColBaseMark", "CB-01"},
          {"diameter", 0.5},
          {"total_height", 3.0},
          {"roundColGrid", "B-2"},
          {"segments", Json::array({{{"from_level", "GF"},
                                     {"to_level", "LT1"},
                                     {"height", 3.0},
                                     {"diameter", 0.5},
                                     {"main_bar", 10},
                                     {"main_dia", 16},
                                     {"spiral_dia", 10},
                                     {"pitch", 150},
                                     {"hook_dia", 10},
                                     {"hook_count_x", 0},
                                     {"hook_count_y", 0},
                                     {"hook_support_space", 100},
                                     {"hook_mid_space", 150}}})}};
}

// What the window's outputs show of a project: the summary's rows of one tab (cell texts by
// header), the workbook, the PDF report and the share text.
struct ShownOutputs {
  // Keyed by header text, so checks do not depend on the order of the table's columns.
  std::vector<std::map<QString, QString>> summary_rows;
  // Empty when no folder was given; callers may use it only after passing one.
  std::optional<xlsx::Workbook> workbook;
  QString report;  // the PDF report's text
  QString share_text;
};

// Without a folder, no workbook (once exported, the project's workbook is linked).
ShownOutputs shown_outputs(MainWindow& window, ScriptedDialogResponder& dialogs, const char* tab,
                           const std::optional<std::filesystem::path>& folder) {
  ShownOutputs shown;
  dialogs.push(ScriptedAnswer::dialog([&](QDialog& dialog) {
    auto* summary = qobject_cast<StructureSummaryDialog*>(&dialog);
    // Another dialog gives no table and so no rows, which the callers notice when they check the
    // row count.
    QTableWidget* table = summary ? summary->_tables[tab] : nullptr;
    for (int row = 0; table && row < table->rowCount(); ++row) {
      std::map<QString, QString> cells;
      for (int column = 0; column < table->columnCount(); ++column) {
        cells[table->horizontalHeaderItem(column)->text()] = table->item(row, column)->text();
      }
      shown.summary_rows.push_back(cells);
    }
    return int(QDialog::Accepted);
  }));
  window.show_summary();
  if (folder) {
    const auto path = *folder / "outputs.xlsx";
    // Answers are used in the order they are queued: the workbook path for export_excel, then the
    // PDF path for export_pdf.
    dialogs.push(ScriptedAnswer::path(QString::fromStdString(path.string())));
    window.export_excel();
    shown.workbook = xlsx::Workbook::open(path, xlsx::OpenMode::read_only);
    dialogs.push(ScriptedAnswer::path(QString::fromStdString((*folder / "outputs.pdf").string())));
    window.export_pdf();
    shown.report = QString::fromStdString(test::pdftotext(*folder / "outputs.pdf"));
  }
  window.export_whatsapp();
  // The share text goes out through the clipboard, so it is read at once, before anything else can
  // replace it.
  shown.share_text = QApplication::clipboard()->text();
  return shown;
}

// Opens the stack editor of the schedule's first row by a double click and lets `edit`
// change its table before "Simpan".
void edit_first_stack(ScriptedDialogResponder& dialogs, ColumnForm& form,
                      const std::function<void(StackEditorDialog&)>& edit) {
  bool saved = false;
  dialogs.push(ScriptedAnswer::dialog([&](QDialog& shown) {
    // A cast to a reference throws if another dialog opens, so the test cannot go on with the
    // wrong one.
    auto& editor = dynamic_cast<StackEditorDialog&>(shown);
    edit(editor);
    QTest::mouseClick(editor.save_btn, Qt::LeftButton);
    // Read after the click: it becomes true only if "Simpan" closed the editor as accepted, so an
    // edit the editor turns down fails the test.
    saved = editor.result() == QDialog::Accepted;
    return editor.result();
  }));
  form.resize(1366, 768);
  form.show();
  // The form must be shown and laid out first, or the cell would have no proper place to click on.
  QApplication::processEvents();
  QTableWidget* table = form.colScheduleTable;
  // The rectangle is in the coordinates of the viewport, which is why the mouse events go there
  // and not to the table.
  const QRect cell = table->visualItemRect(table->item(0, 0));
  // A double click on an item view follows the press of its first click.
  QTest::mousePress(table->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseRelease(table->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
  // ASSERT leaves only this helper; the calling test runs on and its own checks fail next.
  ASSERT_TRUE(saved);
}

// The text of the row's vertical header, where the form puts a dot on a column whose edit has not
// been committed. A row without a header item gives an empty string, which counts as not marked.
QString pending_marker(const ColumnForm& form, int row) {
  const QTableWidgetItem* header = form.colScheduleTable->verticalHeaderItem(row);
  return header ? header->text() : QString();
}

TEST_F(ColumnWindow, ARoundColumnsStackEditReachesTheOutputsAndIsMarkedUntilInput) {
  const long long id = db->create_project("Kolom Bulat", "Bandung", std::string("2026-03-01"));
  window->load_project(id);
  auto* form = dynamic_cast<ColumnForm*>(window->get_form("column"));
  ASSERT_NE(form, nullptr);
  form->set_column_shape("round");
  ASSERT_TRUE(sketch_input(form, {{"columns", Json::array({round_column_row()})}}));
  ASSERT_EQ(db->get_items(id).size(), 1u);
  // Shows that the dot is absent after a commit, so that finding it later proves the edit put it
  // there.
  EXPECT_FALSE(pending_marker(*form, 0).contains(QString::fromUtf8("\u25CF"))) << "just stored";
  EXPECT_TRUE(form->colPendingLabel->isHidden());

  // The spiral pitch 150 -> 100 in the stack editor, "Simpan".
  edit_first_stack(dialogs, *form, [](StackEditorDialog& editor) {
    ASSERT_NE(editor.stack_table->item(0, 7), nullptr);
    // Column 7 of the stack table is the pitch; the schedule in the form shows the same value in
    // column 10.
    editor.stack_table->item(0, 7)->setText("100");
  });
  ASSERT_NE(form->colScheduleTable->item(0, 10), nullptr);
  EXPECT_EQ(form->colScheduleTable->item(0, 10)->text(), "100");
  EXPECT_TRUE(pending_marker(*form, 0).contains(QString::fromUtf8("\u25CF")));
  EXPECT_FALSE(form->colPendingLabel->isHidden());
  EXPECT_TRUE(form->colPendingLabel->text().startsWith("Belum di-INPUT")) << form->colPendingLabel->text().toStdString();
  EXPECT_TRUE(form->colPendingLabel->text().contains("CB-01-1"));
  if (const char* folder = std::getenv("KALVORO_SCREENSHOTS")) {
    QApplication::processEvents();
    form->grab().save(QDir(folder).filePath("column_form_round_pending.png"));
  }

  // The outputs use 100 (3000 / 100 + 1 = 31 turns), the store still 150 (21 turns).
  const auto folder = test::make_temp_dir("round_stack_edit");
  ShownOutputs shown = shown_outputs(*window, dialogs, "roundcolumn", folder);
  ASSERT_TRUE(dialogs.records_of(DialogKind::Critical).empty()) << dialogs.records_of(DialogKind::Critical)[0].text.toStdString();
  ASSERT_EQ(shown.summary_rows.size(), 1u);
  EXPECT_EQ(shown.summary_rows[0]["MARK/GROUP"], "CB-01-1");
  EXPECT_TRUE(sheet_has_text(shown.workbook->sheet("BESI BETON"), "PITCH 100 mm"));
  // The old pitch must be gone as well: an output holding both would have mixed the edit with the
  // stored item.
  EXPECT_FALSE(sheet_has_text(shown.workbook->sheet("BESI BETON"), "PITCH 150 mm"));
  EXPECT_TRUE(shown.share_text.contains("D10: 1 unit | 31 turns")) << shown.share_text.toStdString();
  // Saving in the stack editor does not touch the stored item; only INPUT does.
  EXPECT_EQ(db->get_items(id)[0].data["roundColPitch"], 150);

  // After a restart the edit is still shown, used and marked.
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  // `form` belonged to this window and must not be used until it is fetched again below. The new
  // window goes into the same fixture member, so the tear-down finds a live one.
  delete window;
  window = MainWindow::create<MainWindow>(WindowStart::for_routing);
  window->load_project(id);
  window->element_tabs->setCurrentIndex(window->_find_tab_index_by_form_name("column"));
  form = dynamic_cast<ColumnForm*>(window->get_form("column"));
  ASSERT_NE(form, nullptr);
  // The shape is chosen again before the table is read, because this is a new form.
  form->set_column_shape("round");
  ASSERT_EQ(form->colScheduleTable->rowCount(), 1);
  // The stored item still says 150, so the 100 shown here comes from the edit kept apart from it.
  EXPECT_EQ(form->colScheduleTable->item(0, 10)->text(), "100");
  EXPECT_TRUE(pending_marker(*form, 0).contains(QString::fromUtf8("\u25CF")));
  // No folder this time, so only the summary and the share text are made again.
  shown = shown_outputs(*window, dialogs, "roundcolumn", std::nullopt);
  EXPECT_TRUE(shown.share_text.contains("D10: 1 unit | 31 turns")) << shown.share_text.toStdString();

  // INPUT from the sketch: the store holds 100 and the marker goes.
  ASSERT_TRUE(sketch_input_as_opened(form));
  const auto items = db->get_items(id);
  // Still one item: the commit updates the stored column and does not add a second.
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].data["roundColPitch"], 100);
  // The pitch is stored twice, for the column and in its segment, and INPUT has to change both.
  EXPECT_EQ(items[0].data["roundColSegments"][0]["pitch"], 100);
  EXPECT_FALSE(pending_marker(*form, 0).contains(QString::fromUtf8("\u25CF")));
  EXPECT_TRUE(form->colPendingLabel->isHidden());
}

TEST_F(ColumnWindow, ARectangularStackOfTwoLevelsReachesTheOutputsAndTheStoreOnInput) {
  const long long id = db->create_project("Kolom Stack", "Bandung", std::string("2026-03-01"));
  window->load_project(id);
  auto* form = dynamic_cast<ColumnForm*>(window->get_form("column"));
  ASSERT_NE(form, nullptr);
  Json row = column_row(1, "C-01");
  // With no grid text the label must come from node_axes: 0 and 3 give AS1/AS2, which the outputs
  // and the stored item are checked for below.
  row["colGrid"] = "";
  row["node_axes"] = Json::array({0, 3});  // x axis 1, y axis 2 of a 2 x 2 grid
  row["total_height"] = 3.5;
  // Raised together with total_height, so that the single level still fills the column.
  row["segments"][0]["height"] = 3.5;
  ASSERT_TRUE(sketch_input(form, {{"columns", Json::array({row})}}));
  ASSERT_EQ(db->get_items(id).size(), 1u);
  EXPECT_FALSE(pending_marker(*form, 0).contains(QString::fromUtf8("\u25CF")));

  // 3.5 m, then a second level of 3.2 m added in the stack editor.
  edit_first_stack(dialogs, *form, [](StackEditorDialog& editor) {
    // Adds row 1 below the existing level. Column 1 holds the upper level's name and column 2 the
    // height, entered in millimetres.
    QTest::mouseClick(editor.add_row_btn, Qt::LeftButton);
    editor.stack_table->item(1, 1)->setText("LT2");
    editor.stack_table->item(1, 2)->setText("3200");
  });
  // 3500 + 3200 = 6700 mm: the schedule shows the sum of the levels.
  EXPECT_EQ(form->colScheduleTable->item(0, 6)->text(), "6700");
  EXPECT_TRUE(pending_marker(*form, 0).contains(QString::fromUtf8("\u25CF")));
  EXPECT_TRUE(form->colPendingLabel->text().contains("C-01-1"));
  if (const char* folder = std::getenv("KALVORO_SCREENSHOTS")) {
    QApplication::processEvents();
    form->grab().save(QDir(folder).filePath("column_form_pending.png"));
  }

  // Summary: 400 x 600 of the largest level, 3.5 + 3.2 = 6.70 m high, 0.4 x 0.6 x 6.7 =
  // 1.608 m3, on the grid INPUT stores; the store still holds one level.
  const auto folder = test::make_temp_dir("rectangular_stack_edit");
  const ShownOutputs shown = shown_outputs(*window, dialogs, "column", folder);
  ASSERT_TRUE(dialogs.records_of(DialogKind::Critical).empty()) << dialogs.records_of(DialogKind::Critical)[0].text.toStdString();
  ASSERT_EQ(shown.summary_rows.size(), 1u);
  // A copy that is not const, because operator[] of a map cannot be used on the const result.
  std::map<QString, QString> summary = shown.summary_rows[0];
  EXPECT_EQ(summary["WIDTH (m)"], "0.40");
  EXPECT_EQ(summary["DEPTH (m)"], "0.60");
  EXPECT_EQ(summary["HEIGHT (m)"], "6.70");
  EXPECT_EQ(summary["CONCRETE (m3)"], "1.608");
  EXPECT_EQ(summary["GRID"], "AS1/AS2");
  EXPECT_FALSE(summary["WARNING"].contains("Grid kosong")) << summary["WARNING"].toStdString();
  EXPECT_TRUE(sheet_has_text(shown.workbook->sheet("BETON"), "AS1/AS2"));
  EXPECT_TRUE(shown.report.contains("AS1/AS2"));
  // The outputs above already use two levels while the store keeps one until INPUT.
  EXPECT_EQ(db->get_items(id)[0].data["colSegments"].size(), 1u);

  ASSERT_TRUE(sketch_input_as_opened(form));
  const auto items = db->get_items(id);
  ASSERT_EQ(items.size(), 1u);
  ASSERT_EQ(items[0].data["colSegments"].size(), 2u);
  // The 3200 mm typed in the editor is stored as 3.2 m.
  EXPECT_DOUBLE_EQ(items[0].data["colSegments"][1]["height"].get<double>(), 3.2);
  EXPECT_EQ(items[0].data["colGrid"], "AS1/AS2");
  EXPECT_FALSE(pending_marker(*form, 0).contains(QString::fromUtf8("\u25CF")));
  ASSERT_EQ(window->current_items().size(), 1u);
  // After INPUT the window's own result has caught up as well: 0.4 x 0.6 x 6.7 = 1.608 m3, the
  // figure the summary showed before the commit.
  EXPECT_NEAR(window->current_items()[0].volume, 0.4 * 0.6 * 6.7, 1e-9);
}

}  // namespace
}  // namespace kalvoro::ui

#include "test_column_window.moc"
