// Columns entered through the column tab of the real window: sketched (through the
// sketch seam), INPUT pressed, each column stored and recomputed before the next, listed
// in the structure summary and written to the workbook and the PDF report; in both shapes.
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
  explicit InputOnlySketch(ColumnForm& launcher) : form(&launcher) {}
  bool input(const Json& payload) {
    emit applied(payload);
    return form->on_add_clicked();
  }
  QPointer<ColumnForm> form;

 signals:
  void applied(const kalvoro::Json& payload);
};

class ColumnWindow : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    previous_ = ColumnForm::sketch_dialog_factory();
    ColumnForm::sketch_dialog_factory() = [](ColumnForm& form, const ColumnSketchRequest&) -> QDialog* {
      return new InputOnlySketch(form);
    };
  }
  void TearDown() override {
    WindowFixture::TearDown();
    ColumnForm::sketch_dialog_factory() = previous_;
  }

  // Presses the sketch's INPUT once with the payload; whether the form took it.
  bool sketch_input(ColumnForm* form, const Json& payload) {
    bool taken = false;
    dialogs.push(ScriptedAnswer::dialog([&](QDialog& shown) {
      taken = static_cast<InputOnlySketch&>(shown).input(payload);
      return int(QDialog::Rejected);
    }));
    QTest::mouseClick(form->colSketchOpenBtn, Qt::LeftButton);
    return taken;
  }

 private:
  ColumnForm::SketchDialogFactory previous_;
};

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
  EXPECT_EQ(stored_after, (std::vector<std::size_t>{1, 2, 3}));

  const auto items = db->get_items(id);
  ASSERT_EQ(items.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(items[i].element_type, "column");
    EXPECT_EQ(items[i].data["colMark"], "C-01-" + std::to_string(i + 1));
    EXPECT_EQ(items[i].data["colSketchColumns"].size(), 3u);
  }
  ASSERT_EQ(window->current_items().size(), 3u);
  for (const engine::CalculationResult& result : window->current_items()) {
    EXPECT_EQ(result.element_key, "column");
    EXPECT_NEAR(result.volume, 0.4 * 0.6 * 3.0, 1e-9);
  }
  EXPECT_EQ(form->colScheduleTable->rowCount(), 3) << "the sketch stays in the form after the commits";

  QApplication::processEvents();  // the deferred section layout
  QApplication::processEvents();
  if (const char* folder = std::getenv("KALVORO_SCREENSHOTS")) {
    form->grab().save(QDir(folder).filePath("column_form.png"));
  }

  bool summarised = false;
  dialogs.push(ScriptedAnswer::dialog([&](QDialog& shown) {
    auto* summary = qobject_cast<StructureSummaryDialog*>(&shown);
    if (!summary) return int(QDialog::Rejected);
    QTableWidget* columns = summary->_tables["column"];
    summarised = columns && columns->rowCount() == 3;
    return int(QDialog::Accepted);
  }));
  window->show_summary();
  EXPECT_TRUE(summarised);

  const auto folder = test::make_temp_dir("column_window");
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
  auto* reloaded = dynamic_cast<ColumnForm*>(window->get_form("column"));
  ASSERT_NE(reloaded, nullptr);
  Json faulty = payload;
  faulty["columns"].push_back(column_row(4, "C-02"));
  faulty["columns"][3]["segments"][0]["to_level"] = "";
  EXPECT_FALSE(sketch_input(reloaded, faulty));
  EXPECT_TRUE(db->get_items(id).empty());
  Json beam = ::kalvoro::test::beam_b01();
  beam["__element_type__"] = "beam";
  window->on_item_added(beam);
  ASSERT_EQ(db->get_items(id).size(), 1u);
  EXPECT_EQ(reloaded->colScheduleTable->rowCount(), 4);
  EXPECT_TRUE(reloaded->_has_saved_column_sketch());

  // Round shape: stored as round columns.
  reloaded->set_column_shape("round");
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
  for (const auto& item : db->get_items(id)) {
    if (item.element_type == "roundcolumn" && item.data["roundColMark"] == "CB-01-1") round_stored = true;
  }
  EXPECT_TRUE(round_stored);
}

}  // namespace
}  // namespace kalvoro::ui

#include "test_column_window.moc"
