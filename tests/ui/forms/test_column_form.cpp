// The column form offscreen: its page and defaults, the shape switch, the sketch round
// trip through the dialog seam, schedule edits typed into the table, INPUT, drafts, the
// project sync, the stack editor and the sketch PDF's note rows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QSpinBox>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <memory>

#include "ui/forms/column_form.h"
#include "ui/forms/column_stack_editor_dialog.h"
#include "ui/forms/round_column_form.h"
#include "ui/forms/round_column_stack_editor_dialog.h"
#include "ui/kit/qt_printers.h"
#include "ui/kit/scripted_dialog_responder.h"

namespace kalvoro::ui {
namespace {

// Stands in for the column sketches: INPUT emits applied, then calls the launcher back.
class FakeSketchDialog : public QDialog {
  Q_OBJECT

 public:
  // Parented to the request's parent and keeps a copy of the request. The form is held in a
  // QPointer, which turns null should the form be deleted first.
  FakeSketchDialog(ColumnForm& launcher, const ColumnSketchRequest& request)
      : QDialog(request.parent), form(&launcher), seen(request) {}
  // The order matters: applied lets the form store the payload, and on_add_clicked then reads what
  // was stored. The result tells whether the form accepted the input.
  bool input(const Json& payload) {
    emit applied(payload);
    return form->on_add_clicked();
  }
  QPointer<ColumnForm> form;
  ColumnSketchRequest seen;

 signals:
  // The factory hands the form a plain QDialog and this class can't be named outside this file, so
  // the signal has to be found by its signature. The parameter type is therefore written with its
  // full namespace, since such signatures compare as text.
  void applied(const kalvoro::Json& payload);
};

// Gives each test a visible form, a scripted answerer for modal dialogs and a log of the sketch
// requests. The dialog factory is shared by all column forms, so it is swapped in SetUp and put
// back in TearDown.
class ColumnFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = ColumnForm::sketch_dialog_factory();
    // Captures the fixture, so it must not outlive it; a factory left in place would write to a
    // dead requests list in the next test.
    ColumnForm::sketch_dialog_factory() = [this](ColumnForm& form, const ColumnSketchRequest& request) -> QDialog* {
      requests.push_back(request);
      return new FakeSketchDialog(form, request);
    };
    form.reset(BaseForm::create<ColumnForm>());
    // Sized and shown before the events are processed, because the geometry checks need a real
    // layout.
    form->resize(1280, 760);
    form->show();
    QApplication::processEvents();  // the deferred section layout
    QApplication::processEvents();  // and the layout it asks for
  }
  void TearDown() override {
    // The form goes first, while the factory it may use is still in place.
    form.reset();
    ColumnForm::sketch_dialog_factory() = previous_;
  }

  // Opens the sketch and presses its INPUT once with the payload; INPUT's result.
  bool sketch_input(const Json& payload) {
    bool taken = false;
    // Queued before the click, because the click opens the modal dialog and comes back only when
    // it has closed. That is also why the lambda may capture locals by reference.
    dialogs.push(ScriptedAnswer::dialog([&](QDialog& shown) {
      // The cast is valid because the factory of this fixture makes no other kind of sketch
      // dialog.
      taken = static_cast<FakeSketchDialog&>(shown).input(payload);
      // Whether INPUT succeeded is passed out through taken; the dialog's own result is Rejected
      // in either case.
      return int(QDialog::Rejected);
    }));
    QTest::mouseClick(form->colSketchOpenBtn, Qt::LeftButton);
    return taken;
  }

  // Types into a schedule cell as a user does: select, F2, text, Enter.
  void type_cell(int row, int column, const QString& text) {
    QTableWidget* table = form->colScheduleTable;
    table->setCurrentCell(row, column);
    table->setFocus();
    table->editItem(table->item(row, column));
    QLineEdit* editor = nullptr;
    // A closed editor can live on hidden until its deferred deletion runs, so the visible one is
    // chosen.
    for (QLineEdit* open : table->viewport()->findChildren<QLineEdit*>()) {
      if (open->isVisible()) editor = open;
    }
    // A fatal check leaves only this helper, not the test that called it, and it requires the
    // helper to return void.
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    // Clearing first makes an empty text work as well: no keys follow and the cell is committed
    // blank, as the MARK edit below needs.
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();  // the deferred rebuild
    QApplication::processEvents();
  }

  QString cell(int row, int column) const {
    const QTableWidgetItem* item = form->colScheduleTable->item(row, column);
    return item ? item->text() : QString("<none>");
  }

  ScriptedDialogResponder dialogs;
  std::unique_ptr<ColumnForm> form;
  std::vector<ColumnSketchRequest> requests;

 private:
  ColumnForm::SketchDialogFactory previous_;
};

// Height, width and depth are in metres, the bar diameters and spacings in millimetres. The tables
// show millimetres, so 0.4 appears as 400.
Json segment(const char* from, const char* to, double height, double width = 0.4, double depth = 0.4,
             int main_bar = 8) {
  return {{"from_level", from},       {"to_level", to},          {"height", height},       {"width", width},
          {"depth", depth},           {"main_bar", main_bar},    {"main_dia", 16},         {"support_tie_dia", 10},
          {"support_tie_space", 100}, {"mid_tie_dia", 10},       {"mid_tie_space", 150},   {"hook_dia", 10},
          {"hook_count_x", 0},        {"hook_count_y", 0},       {"hook_support_space", 100},
          {"hook_mid_space", 150}};
}

// Three C-01 columns, 400 x 600 mm, of three 300 mm segments each.
Json three_c01_payload() {
  Json columns = Json::array();
  // The second node index is 4 although there are just two y axes. The tests expect it to stop at
  // the last axis: column 0 reads AS1/AS2 and column 1 reads AS2/AS2.
  for (int i = 0; i < 3; ++i) {
    columns.push_back(
        {{"column_id", "column-0" + std::to_string(i + 1)},
         {"colBaseMark", "C-01"},
         {"colMark", "C-01-" + std::to_string(i + 1)},
         {"width", 0.4},
         {"depth", 0.6},
         {"total_height", 0.9},
         {"node_axes", {i, 4}},
         {"segments", Json::array({segment("GF", "LT1", 0.3, 0.4, 0.6), segment("LT1", "LT2", 0.3, 0.4, 0.6),
                                   segment("LT2", "LT3", 0.3, 0.4, 0.6)})}});
  }
  // The counts agree with the axes, 3 x 2 = 6 nodes. No footprint area is given, which is why the
  // summary label later shows 0.00 m2.
  return {{"axis_segments", Json::array()}, {"x_axes", {0.0, 5.0, 10.0}}, {"y_axes", {0.0, 6.0}},
          {"columns", columns},             {"selected_column_id", ""},   {"template_props", Json::object()},
          {"summary", {{"x_axis_count", 3}, {"y_axis_count", 2}, {"node_count", 6}, {"column_count", 3}}}};
}

TEST_F(ColumnFormTest, PageDefaultsAndShapeSwitch) {
  EXPECT_EQ(form->findChild<QLabel*>("FormTitle")->text(), "INPUT DATA KOLOM (COLUMN)");
  EXPECT_EQ(form->colSketchSummaryLabel->text(), "Sketch kolom kosong.");
  EXPECT_FALSE(form->prefers_local_add_button());
  EXPECT_EQ(form->colConcrete->count(), 14);
  EXPECT_EQ(form->colConcrete->currentData().toString(), "K250");
  ASSERT_EQ(form->colStackTable->rowCount(), 1);
  QStringList row;
  // Reads the single default row across all 16 columns, so the order of the columns is fixed
  // together with the values.
  for (int c = 0; c < 16; ++c) row << form->colStackTable->item(0, c)->text();
  EXPECT_EQ(row.join(","), "GF,LT1,3000,400,400,8,D16,D10,100,D10,150,D10,0,0,100,150");
  // Makes sure that the layout has run; on groups without a geometry the comparisons after it
  // would mean nothing.
  EXPECT_GT(form->colSketchGroup->geometry().bottom(), 0);
  EXPECT_LT(form->colSketchGroup->geometry().bottom(), form->colStackGroup->geometry().top())
      << "the sketch box stands above the stack box";
  EXPECT_EQ(form->colSketchGroup->geometry().left(), form->colStackGroup->geometry().left());

  // Reads the live table on each call, because the shape switch replaces its columns.
  auto headers = [&] {
    QStringList texts;
    for (int c = 0; c < form->colScheduleTable->columnCount(); ++c) {
      texts << form->colScheduleTable->horizontalHeaderItem(c)->text();
    }
    return texts.join("|");
  };
  EXPECT_EQ(headers(), "MARK|FLOOR|GRID|TYPE|FROM|TO|H TOTAL (mm)|b (mm)|h (mm)");
  // The shape name is accepted with spaces around it and in capitals.
  form->set_column_shape(" ROUND ");
  EXPECT_TRUE(form->_is_round_column_shape());
  EXPECT_EQ(headers(), "MARK|FLOOR|GRID|FROM|TO|H TOTAL (mm)|DIA (mm)|MAIN|MAIN DIA|SPIRAL|PITCH");
  for (int c = 0; c < 3; ++c) EXPECT_EQ(form->colScheduleTable->columnWidth(c), 150);
  EXPECT_TRUE(form->colStackInfoLabel->text().startsWith("Data kolom bulat"));
  EXPECT_EQ(form->colSketchSummaryLabel->text(), "Sketch kolom bulat kosong.");
  QApplication::processEvents();
  // The round form stays hidden even while its shape is active. It still owns the round fields,
  // and the field lookup of the outer form reaches into it.
  EXPECT_FALSE(form->_round_column_form->isVisible());
  EXPECT_EQ(form->field("roundColPitch"), static_cast<QWidget*>(form->_round_column_form->roundColPitch));
  form->set_column_shape("rectangular");
  EXPECT_EQ(form->colScheduleTable->columnCount(), 9);
  EXPECT_FALSE(form->_round_column_form->isVisible());
}

// Without a sketch the payload is the fields as entered and the form's own stack table, in
// the table's order: the mark as typed, the quantity a whole number, the embedment in metres.
TEST_F(ColumnFormTest, TheManualPayloadIsTheFieldsAndTheStackTableByteForByte) {
  // The spaces are deliberate: the manual payload must carry the mark as typed, while sketch marks
  // are trimmed elsewhere.
  form->colMark->setText(" C-7 ");
  form->colGrid->setText("A-1");
  form->colQty->setValue(3);
  form->colEmbedDepth->setValue(450);
  // Converted back from the table's texts: 3000 mm becomes 3.0, and D16 becomes the number 16.
  const std::string stack =
      R"([{"from_level":"GF","to_level":"LT1","height":3.0,"width":0.4,"depth":0.4,"main_bar":8,"main_dia":16,)"
      R"("support_tie_dia":10,"support_tie_space":100,"mid_tie_dia":10,"mid_tie_space":150,"hook_dia":10,)"
      R"("hook_count_x":0,"hook_count_y":0,"hook_support_space":100,"hook_mid_space":150}])";
  // Comparing the dump fixes key order and number format as well as values: 3 stays an integer,
  // 3.0 a float, and 450 mm becomes 0.45.
  EXPECT_EQ(form->get_data().dump(), R"({"colMark":" C-7 ","colFloor":"","colGrid":"A-1","colQty":3,)"
                                     R"("colConcrete":"K250","colEmbedDepth":0.45,"colSegments":)" +
                                         stack + "}");
}

TEST_F(ColumnFormTest, SketchRoundTripIntoItemsOneByOne) {
  // Records each payload the form emits, one per item to be added to the project.
  QSignalSpy added(form.get(), &BaseForm::item_added);
  ASSERT_TRUE(sketch_input(three_c01_payload()));
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].template_props["template_name"], "K1") << "composed for an empty sketch";
  ASSERT_EQ(added.count(), 3);
  for (int i = 0; i < 3; ++i) {
    const Json item = added[i][0].value<Json>();
    EXPECT_EQ(item["colMark"], "C-01-" + std::to_string(i + 1));
    EXPECT_EQ(item["column_id"], "column-0" + std::to_string(i + 1));
    EXPECT_EQ(item["colSegments"].size(), 3u);
    // Each item carries the complete list of sketched columns, not just its own, so the sketch can
    // be restored from a single stored item.
    EXPECT_EQ(item["colSketchColumns"], added[0][0].value<Json>()["colSketchColumns"]);
  }
  EXPECT_EQ(added[1][0].value<Json>()["colGrid"], "AS2/AS2");
  EXPECT_EQ(form->colScheduleTable->rowCount(), 3);
  EXPECT_EQ(form->colMark->text(), "C-01-1") << "the first column is in the editor";
  // The spans come from the first and last axis: 0 to 10 m and 0 to 6 m give 10000 x 6000 mm.
  EXPECT_EQ(form->colSketchSummaryLabel->text(),
            "Grid kolom: As X 3 | As Y 2 | Node: 6 | Column: 3\nBentang: 10000 x 6000 mm | Luas jejak kolom: 0.00 m2");

  // Reopened, the sketch gets the columns back as stored.
  dialogs.push(ScriptedAnswer::dialog([](QDialog&) { return int(QDialog::Rejected); }));
  // This click answers with plain Rejected and no INPUT, so just the request is of interest: it
  // must carry the stored columns and axes.
  QTest::mouseClick(form->colSketchOpenBtn, Qt::LeftButton);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].columns.size(), 3u);
  EXPECT_EQ(requests[1].x_axes, (std::vector<double>{0.0, 5.0, 10.0}));

  // One faulty column stops the whole INPUT.
  Json faulty = three_c01_payload();
  // The second segment of the third column gets 12 bars above a segment of 8. The warning names it
  // as C-01-3, row 2, counting from one.
  faulty["columns"][2]["segments"][1]["main_bar"] = 12;
  added.clear();
  EXPECT_FALSE(sketch_input(faulty));
  // The first two columns are valid and still not emitted, so all columns are checked before the
  // first item goes out.
  EXPECT_EQ(added.count(), 0);
  ASSERT_FALSE(dialogs.records_of(DialogKind::Warning).empty());
  EXPECT_TRUE(dialogs.records_of(DialogKind::Warning).back().text.startsWith("C-01-3 - Baris 2: kenaikan"));

  // Without sketched columns INPUT emits one payload from the fields.
  QTest::mouseClick(form->colSketchResetBtn, Qt::LeftButton);
  EXPECT_EQ(form->colScheduleTable->rowCount(), 0);
  added.clear();
  EXPECT_TRUE(form->on_add_clicked());
  ASSERT_EQ(added.count(), 1);
  EXPECT_EQ(added[0][0].value<Json>()["colSegments"].size(), 3u) << "the fields hold the last column loaded";
}

TEST_F(ColumnFormTest, ScheduleEditsSpreadOverTheFamily) {
  Json payload = three_c01_payload();
  // A fourth column of another family, which must stay untouched while edits spread within C-01.
  payload["columns"].push_back({{"column_id", "column-04"}, {"colBaseMark", "C-02"}, {"width", 0.3}, {"depth", 0.3},
                                {"segments", Json::array({segment("GF", "LT1", 3.0, 0.3, 0.3)})}});
  form->_apply_column_sketch_payload(payload);
  ASSERT_EQ(form->colScheduleTable->rowCount(), 4);

  // A width of 5 mm is raised to 10, and both the other C-01 rows and the stored 0.01 m follow.
  type_cell(1, 7, "5");  // b (mm)
  EXPECT_EQ(cell(0, 7), "10");
  EXPECT_EQ(cell(2, 7), "10");
  EXPECT_EQ(cell(3, 7), "300") << "another family";
  for (const Json& segment : form->_column_sketch_payload["columns"][2]["segments"]) {
    EXPECT_DOUBLE_EQ(segment["width"].get<double>(), 0.01);
  }
  type_cell(1, 8, "650");  // h (mm)
  EXPECT_EQ(cell(0, 8), "650");
  EXPECT_EQ(cell(2, 8), "650");

  // Three segments of 300 make 900 mm; a total of 950 leaves the lower ones alone and gives the
  // extra 50 to the top one, now 0.35 m.
  type_cell(0, 6, "950");  // H TOTAL
  // This reference points into the form's payload and is read before the next edit, which may
  // replace the object behind it.
  const Json& segments = form->_column_sketch_payload["columns"][0]["segments"];
  EXPECT_DOUBLE_EQ(segments[0]["height"].get<double>(), 0.3);
  EXPECT_DOUBLE_EQ(segments[2]["height"].get<double>(), 0.35);
  // The lower two segments already take 600 mm, so nothing is left for the top one and it stops at
  // 0.1 m. Column 1 is checked to show that the edit made in row 0 has spread.
  type_cell(0, 6, "100");
  EXPECT_DOUBLE_EQ(form->_column_sketch_payload["columns"][1]["segments"][2]["height"].get<double>(), 0.1);

  type_cell(2, 6, "abc");  // no number: the stored value shows again
  EXPECT_EQ(cell(2, 6), "100");

  type_cell(1, 2, "B-4");  // GRID: this column alone
  EXPECT_EQ(cell(1, 2), "B-4");
  EXPECT_EQ(cell(0, 2), "AS1/AS2");

  // C-01 is given up and C-02 is in use, so the family gets C-03, and each row keeps its running
  // number.
  type_cell(2, 0, "");  // MARK emptied at row 3: the family moves to C-03
  EXPECT_EQ(cell(0, 0), "C-03-1");
  EXPECT_EQ(cell(2, 0), "C-03-3");
  EXPECT_EQ(cell(3, 0), "C-02-1");
}

TEST_F(ColumnFormTest, RoundScheduleEditsClampAndShowBadDiameters) {
  form->set_column_shape("round");
  QSignalSpy added(form.get(), &BaseForm::item_added);
  // Two columns with nothing but a mark; the remaining values are filled in by the form.
  ASSERT_TRUE(sketch_input({{"columns", Json::array({{{"roundColBaseMark", "CB-01"}}, {{"roundColBaseMark", "CB-01"}}})}}));
  ASSERT_EQ(added.count(), 2);
  // Round columns are emitted by the same form, so the payload names its own element type to keep
  // the two kinds apart.
  EXPECT_EQ(added[0][0].value<Json>()["__element_type__"], "roundcolumn");
  EXPECT_EQ(added[0][0].value<Json>()["roundColSpiralHook"], 6);
  ASSERT_EQ(form->colScheduleTable->rowCount(), 2);

  // Four bars are raised to the least number, 6, for the whole family; the pitch of 20 below is
  // raised to 50 in the same way.
  type_cell(0, 7, "4");  // MAIN
  EXPECT_EQ(cell(1, 7), "6");
  type_cell(0, 10, "20");  // PITCH
  EXPECT_EQ(cell(1, 10), "50");
  // GRID belongs to one column alone here too, so the other row keeps N01.
  type_cell(1, 2, "R-9");  // GRID
  EXPECT_EQ(cell(0, 2), "N01");
  // Unlike H TOTAL in the rectangular table, which falls back to the stored value, a diameter that
  // can't be read is kept and shown as D-1, and INPUT is refused until it is corrected.
  type_cell(0, 8, "x");  // MAIN DIA
  EXPECT_EQ(cell(0, 8), "D-1");
  added.clear();
  EXPECT_FALSE(form->on_add_clicked());
  EXPECT_EQ(added.count(), 0);
}

TEST_F(ColumnFormTest, DraftsRoundTripBothShapes) {
  // Fills both shapes before exporting, so the draft has to carry the sketch of the hidden shape
  // too.
  form->_apply_column_sketch_payload(three_c01_payload());
  form->set_column_shape("round");
  form->_apply_round_column_sketch_payload({{"columns", Json::array({{{"roundColBaseMark", "CB-02"}}})}});
  const Json draft = form->export_draft_data();
  EXPECT_EQ(draft["columnShape"], "round");
  EXPECT_EQ(draft["colMark"], "C-01-1") << "top-level keys stay the rectangular payload";
  EXPECT_EQ(draft["rectangularDraft"]["colSketchColumns"].size(), 3u);
  EXPECT_EQ(draft["roundDraft"]["roundColSketchColumns"].size(), 1u);

  // A second, fresh form, so that nothing left in the first one can make the restore look
  // complete.
  std::unique_ptr<ColumnForm> other(BaseForm::create<ColumnForm>());
  Json altered = draft;
  // Changes just the selected id. The restored fields must then show C-01-2 and not the C-01-1
  // that the draft's own fields hold.
  altered["rectangularDraft"]["colSketchSelectedColumnId"] = "column-02";
  altered["colFloor"] = "IGNORED";
  other->restore_draft_data(altered);
  EXPECT_TRUE(other->_is_round_column_shape());
  EXPECT_EQ(other->_column_sketch_payload["columns"], form->_column_sketch_payload["columns"]);
  EXPECT_EQ(other->colMark->text(), "C-01-2") << "the fields follow the selected column";
  EXPECT_EQ(other->_round_column_form->roundColMark->text(), "CB-02-1");
  // One row, because the restored shape is round and the schedule lists the one round column, not
  // the three rectangular ones.
  EXPECT_EQ(other->colScheduleTable->rowCount(), 1);

  // A flat mapping restores as a rectangular draft; only columnShape gives both shapes empty.
  std::unique_ptr<ColumnForm> flat(BaseForm::create<ColumnForm>());
  // Has no nested drafts and no columnShape; the height of 3.3 m shows up as 3300 in the stack
  // table.
  flat->restore_draft_data({{"colMark", "K9"}, {"colSegments", Json::array({segment("GF", "LT1", 3.3)})}});
  EXPECT_EQ(flat->colMark->text(), "K9");
  EXPECT_EQ(flat->colStackTable->item(0, 2)->text(), "3300");
  std::unique_ptr<ColumnForm> shape_only(BaseForm::create<ColumnForm>());
  shape_only->restore_draft_data({{"columnShape", "round"}});
  EXPECT_TRUE(shape_only->_is_round_column_shape());
  EXPECT_FALSE(shape_only->_has_saved_column_sketch());
  EXPECT_FALSE(shape_only->_has_saved_round_column_sketch());
}

// An item as the project keeps it. The sync reads the element key, the id and the source data.
engine::CalculationResult stored(const char* key, long long id, const Json& payload) {
  engine::CalculationResult result;
  result.element_key = key;
  result.source_item_id = id;
  result.source_data = payload;
  return result;
}

TEST_F(ColumnFormTest, SyncLoadsTheNewestStoredSketchAndKeepsUncommittedWork) {
  Json older = {{"colSketchColumns", Json::array({{{"colBaseMark", "C-05"}}})}};
  Json newer = {{"colSketchColumns", Json::array({{{"colBaseMark", "C-07"}}, {{"colBaseMark", "C-07"}}})}};
  // Newest means the highest id and not the last place in the list: 17 stands before 12 and wins.
  // The key " Column " is padded and capitalised, and the beam with id 30 doesn't count.
  form->sync_with_project_items({stored("column", 17, newer), stored(" Column ", 12, older), stored("beam", 30, older)});
  ASSERT_EQ(form->colScheduleTable->rowCount(), 2);
  EXPECT_EQ(cell(0, 0), "C-07-1");
  // A form that holds a sketch keeps it.
  form->sync_with_project_items({stored("column", 40, older)});
  EXPECT_EQ(cell(0, 0), "C-07-1");
  // A stored sketch whose items are gone goes with them.
  form->sync_with_project_items({});
  EXPECT_EQ(form->colScheduleTable->rowCount(), 0);
  EXPECT_FALSE(form->_has_saved_column_sketch());

  // A refused INPUT followed by another commit keeps the sketched columns.
  Json faulty = three_c01_payload();
  // An empty upper level makes INPUT refuse, but the payload was already applied, so the form now
  // holds three columns that were never added to the project.
  faulty["columns"][0]["segments"][0]["to_level"] = "";
  EXPECT_FALSE(sketch_input(faulty));
  // The project has no column item here either, yet the rows stay: uncommitted work must not be
  // cleared by someone adding a beam.
  form->sync_with_project_items({stored("beam", 3, Json::object())});
  EXPECT_EQ(form->colScheduleTable->rowCount(), 3);

  // In round shape a project without rectangular sketch items leaves the round sketch be.
  form->set_column_shape("round");
  // An empty object is enough for one round column, filled with defaults.
  form->_apply_round_column_sketch_payload({{"columns", Json::array({Json::object()})}});
  form->sync_with_project_items({});
  EXPECT_EQ(form->colScheduleTable->rowCount(), 1);
}

TEST_F(ColumnFormTest, StackEditorThroughTheModalSeam) {
  form->_apply_column_sketch_payload(three_c01_payload());
  // These start with values the later checks reject, so the test fails if the dialog never opens.
  bool maximised = false;
  int rows = -1;
  int selected = -1;
  dialogs.push(ScriptedAnswer::dialog([&](QDialog& shown) {
    // A cast to a reference throws on another kind of dialog, so a wrong editor can't pass
    // unnoticed.
    auto& editor = dynamic_cast<ColumnStackEditorDialog&>(shown);
    maximised = editor.windowState().testFlag(Qt::WindowMaximized);
    // Optional picture of the editor, taken only when the variable names a folder. The maximised
    // state is read before this block, because the block resets it.
    if (const char* folder = std::getenv("KALVORO_SCREENSHOTS")) {
      editor.setWindowState(Qt::WindowNoState);
      editor.resize(1280, 820);
      editor.show();
      QApplication::processEvents();
      editor.grab().save(QDir(folder).filePath("column_stack_editor.png"));
      editor.hide();
    }
    // Read before the edits below: the editor opens with the column's three segments and the first
    // one selected.
    rows = editor.stack_table->rowCount();
    selected = editor.stack_table->currentRow();
    // Down to two segments: 400 x 400 / 3000 below 300 x 500 / 3500.
    editor.stack_table->removeRow(2);
    editor._load_entry({{"segments", Json::array({segment("GF", "LT1", 3.0, 0.4, 0.4), segment("LT1", "LT2", 3.5, 0.3, 0.5)})}});
    // A new row starts at the level where the last one ends, LT2, and leaves its upper level
    // empty. It is deleted again before saving, so two segments remain.
    QTest::mouseClick(editor.add_row_btn, Qt::LeftButton);
    EXPECT_EQ(editor.stack_table->item(2, 0)->text(), "LT2");
    EXPECT_EQ(editor.stack_table->item(2, 1)->text(), "");
    QTest::mouseClick(editor.delete_row_btn, Qt::LeftButton);
    QTest::mouseClick(editor.save_btn, Qt::LeftButton);
    return editor.result();
  }));
  // The item's rectangle is in viewport coordinates, so the mouse events go to the viewport and
  // not to the table itself.
  const QPoint at = form->colScheduleTable->visualItemRect(form->colScheduleTable->item(1, 3)).center();
  QTest::mousePress(form->colScheduleTable->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseRelease(form->colScheduleTable->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(form->colScheduleTable->viewport(), Qt::LeftButton, {}, at);
  EXPECT_TRUE(maximised);
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(selected, 0);
  // Opened from the second row, saved to all three columns. Width and depth each take the largest
  // value among the segments: 400 x 400 and 300 x 500 give 0.4 and 0.5. The heights add up to 3.0
  // + 3.5 = 6.5.
  for (const Json& entry : form->_column_sketch_payload["columns"]) {
    EXPECT_DOUBLE_EQ(entry["width"].get<double>(), 0.4);
    EXPECT_DOUBLE_EQ(entry["depth"].get<double>(), 0.5);
    EXPECT_DOUBLE_EQ(entry["total_height"].get<double>(), 6.5);
  }
  EXPECT_EQ(cell(2, 6), "6500");

  // An empty table warns behind the mark and stays open; Batal changes nothing.
  const Json before = form->_column_sketch_payload;
  dialogs.push(ScriptedAnswer::dialog([&](QDialog& shown) {
    auto& editor = dynamic_cast<ColumnStackEditorDialog&>(shown);
    // Removes all rows, so saving has nothing to store; it must warn and leave the result short of
    // Accepted, and the cancel click then ends the dialog.
    editor.stack_table->setRowCount(0);
    QTest::mouseClick(editor.save_btn, Qt::LeftButton);
    EXPECT_FALSE(editor.result() == QDialog::Accepted);
    QTest::mouseClick(editor.cancel_btn, Qt::LeftButton);
    return editor.result();
  }));
  form->_open_stack_editor_for_column("column-01");
  EXPECT_EQ(dialogs.records_of(DialogKind::Warning).back().text, "C-01-1 - Schedule vertikal kolom belum diisi.");
  // Compares the whole payload with the copy taken before, so a partial write by the refused save
  // would show.
  EXPECT_EQ(form->_column_sketch_payload, before);
}

TEST_F(ColumnFormTest, RoundStackEditorSavesOverTheRoundFamily) {
  form->set_column_shape("round");
  // Neither column has segments; the editor still opens with one default row, GF to LT1, on which
  // the added row builds.
  form->_apply_round_column_sketch_payload(
      {{"columns", Json::array({{{"column_id", "r1"}, {"roundColBaseMark", "CB-01"}},
                                {{"column_id", "r2"}, {"roundColBaseMark", "CB-01"}}})}});
  QString title;
  dialogs.push(ScriptedAnswer::dialog([&](QDialog& shown) {
    auto& editor = dynamic_cast<RoundColumnStackEditorDialog&>(shown);
    title = editor.windowTitle();
    QTest::mouseClick(editor.add_row_btn, Qt::LeftButton);  // LT1 to (empty)
    editor.stack_table->item(1, 1)->setText("LT2");
    // The second segment is narrower, 450 against 500. The column's diameter must follow the
    // larger one and stay 0.5 m.
    editor.stack_table->item(1, 3)->setText("450");  // Dia (mm)
    QTest::mouseClick(editor.save_btn, Qt::LeftButton);
    return editor.result();
  }));
  // Opened for r2, but r1 shares its mark and must receive the same two segments.
  form->_open_round_stack_editor_for_column("r2");
  EXPECT_EQ(title, "Edit Pembesian / Vertical Stack Round Column");
  for (const Json& entry : form->_round_column_sketch_payload["columns"]) {
    EXPECT_DOUBLE_EQ(entry["diameter"].get<double>(), 0.5);
    EXPECT_DOUBLE_EQ(entry["total_height"].get<double>(), 6.0);
    EXPECT_EQ(entry["segments"].size(), 2u);
  }
  EXPECT_EQ(cell(0, 5), "6000");
}

TEST_F(ColumnFormTest, SketchPdfNoteRows) {
  EXPECT_FALSE(form->supports_sketch_pdf_export());
  // Without a sketch the export gives no result and informs the user, so no file dialog has to be
  // answered here.
  EXPECT_EQ(form->export_sketch_pdf(), std::nullopt);
  EXPECT_EQ(dialogs.records_of(DialogKind::Information).back().text,
            "Belum ada gambar sketch kolom yang bisa diexport.");

  form->_apply_column_sketch_payload(three_c01_payload());
  EXPECT_TRUE(form->supports_sketch_pdf_export());
  const auto rows = form->_column_sketch_info_rows();
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0].first, "Element");
  // Three columns with one base mark make a single Element row that counts them as 3 pcs; the loop
  // below checks that no second one follows.
  EXPECT_TRUE(rows[0].second.startsWith("C-01 | 400x600 | 3 pcs | ")) << rows[0].second.toStdString();
  int elements = 0;
  for (const auto& row : rows) elements += row.first == "Element";
  EXPECT_EQ(elements, 1);

  Json six = Json::array();
  for (int i = 0; i < 6; ++i) six.push_back(segment("A", "B", 0.5));
  // Of six segments four are written out and one line counts the other two, which makes five
  // lines.
  EXPECT_EQ(_column_stack_preview_text_for_pdf({{"segments", six}}, false).split('\n').size(), 5);
  EXPECT_TRUE(_column_stack_preview_text_for_pdf({{"segments", six}}, false).endsWith("... (+2 segmen)"));
  EXPECT_EQ(_column_stack_preview_text_for_pdf({{"segments", six}}, false).split('\n')[0], "A-B | 400x400 | 8D16");
  // With no segments the preview is a dash, so the note row isn't left blank.
  EXPECT_EQ(_column_stack_preview_text_for_pdf(Json::object(), true), "-");
}

}  // namespace
}  // namespace kalvoro::ui

#include "test_column_form.moc"
