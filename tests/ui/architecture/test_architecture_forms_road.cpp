// The road of the finish, ceiling, paint and opening forms' payloads through the
// architecture window: stored as older projects hold them, loaded, computed (or, for the
// finish types, passed over), shown in the Calculation Bank, offered to the masonry form,
// updated in place and carried into the workbook, the PDF report and the share text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTabWidget>
#include <QTableWidget>
#include <QUrl>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/pdf/poppler_probe.h"
#include "core/xlsx/workbook.h"
#include "support/test_env.h"
#include "ui/architecture/architecture_calculation_bank_dialog.h"
#include "ui/architecture/architecture_forms.h"
#include "ui/architecture/architecture_main_window.h"
#include "ui/architecture/architecture_window_test_support.h"
#include "ui/architecture/masonry_wall_form.h"
#include "ui/shell/external_links.h"
#include "ui/shell/main_window_test_support.h"

namespace kalvoro::ui {
namespace {

using test::kWall;
using test::WorkspaceTest;

// Gives the payload a form of type T would save, after an optional fill has changed its fields.
// validate() is not called, so an incomplete form also yields a payload. The form is gone on
// return and only the JSON lives on.
template <class T>
Json payload_of(const std::function<void(T&)>& fill = {}) {
  std::unique_ptr<T> form(BaseForm::create<T>());
  // An empty std::function tests false, so a call without a fill gives the fresh payload.
  if (fill) fill(*form);
  Json data = form->get_data();
  // The edit id belongs to a form being edited, not to a stored item. A key that is absent makes
  // the erase do nothing.
  data.erase("_edit_item_id");
  return data;
}

// A 4 by 5 m rectangle: right 4, up 5, left 4 and down 5 end at the starting point, so the
// boundary closes around 20 m2.
const Json kRectangle = Json::parse(R"({"segments": [
    {"direction": "right", "length_m": 4}, {"direction": "up", "length_m": 5},
    {"direction": "left", "length_m": 4}, {"direction": "down", "length_m": 5}]})");

TEST_F(WorkspaceTest, FinishPayloadsLoadWithoutWarningAndGiveNoBankRow) {
  const long long project = make_project("Rumah Arsitek", "architecture");
  get_database().add_item(project, "floor_finish", payload_of<FloorFinishForm>([](FloorFinishForm& form) {
                            form.set_finish_type_options({"Granit 60x60"});
                            form._apply_sketch_payload(kRectangle);
                          }));
  get_database().add_item(project, "wall_finish", payload_of<WallFinishForm>([](WallFinishForm& form) {
                            form.set_finish_type_options({"Keramik 30x60"});
                            form._apply_sketch_payload(kRectangle);
                          }));
  // Stored straight from a fresh form with no finish type loaded, which the form's own validate()
  // would refuse. Loading must cope with such an item as quietly as with the two complete ones.
  get_database().add_item(project, "wall_finish", payload_of<HostLinkedWallFinishForm>());
  auto* window = open_window<ArchitectureMainWindow>(WindowStart::for_routing);
  window->load_project(project);
  EXPECT_TRUE(window->load_items().isEmpty());
  EXPECT_TRUE(dialogs.records_of(DialogKind::Warning).empty());
  // The three items are stored but give no computed result, and that must not count as a problem:
  // the load reports nothing and no warning is shown.
  EXPECT_TRUE(window->architecture_items().empty());
  window->show_summary();
  // The dialog pointer is read only after show_summary(), and the ASSERT stops the test before the
  // loop could follow a null pointer.
  ASSERT_NE(window->_calc_bank_dialog, nullptr);
  for (const auto& [key, tab] : window->_calc_bank_dialog->_tabs) EXPECT_EQ(tab.table->rowCount(), 0) << key;
}

TEST_F(WorkspaceTest, StoredWallFinishItemIsOfferedAsAMasonryWallFinishTemplate) {
  const long long project = make_project("Rumah Arsitek", "architecture");
  get_database().add_item(project, "wall_finish", payload_of<WallFinishForm>([](WallFinishForm& form) {
                            // Two types are offered and the second is chosen below, so a template
                            // text showing the first type would be noticed.
                            form.set_finish_type_options({"Keramik 30x60", "Granit 60x60"});
                            form.wfMark->setText("WF-07");
                            // Needs the options set first: on an empty combo findData gives -1 and
                            // no type would be selected.
                            form.wfType->setCurrentIndex(form.wfType->findData("Granit 60x60"));
                            form._apply_sketch_payload(kRectangle);
                          }));
  auto* window = open_window<ArchitectureMainWindow>(WindowStart::for_routing);
  window->load_project(project);
  auto* masonry = dynamic_cast<MasonryWallForm*>(window->get_form("masonry_wall"));
  ASSERT_NE(masonry, nullptr);
  // The template entry carries the item's mark as its data. An index of -1 would mean the stored
  // item was not offered, so the text is read only after the ASSERT.
  const int index = masonry->mwWallFinishTemplate->findData("WF-07");
  ASSERT_GE(index, 0);
  EXPECT_EQ(masonry->mwWallFinishTemplate->itemText(index), "WF-07 | Granit 60x60");
}

// No tab of the window offers the floor finish form; this host gives it one so that its
// commit runs the window's own insert-or-update path.
class FloorFinishHostWindow : public ArchitectureMainWindow {
 public:
  std::vector<TabDefinition> get_tab_definitions() const override {
    std::vector<TabDefinition> tabs = ArchitectureMainWindow::get_tab_definitions();
    // The same key, "floor_finish", names the tab here, the form in get_form_definitions, the
    // stored item's type and the get_form lookup. The title reappears in the toast text the test
    // expects.
    tabs.push_back({"floor_finish", "Floor Finish Manual"});
    return tabs;
  }
  std::map<QString, FormFactory> get_form_definitions() const override {
    std::map<QString, FormFactory> forms = ArchitectureMainWindow::get_form_definitions();
    // emplace leaves an existing entry alone, so this adds the form only while the base window
    // defines none under the key.
    forms.emplace("floor_finish", form_factory<FloorFinishForm>());
    return forms;
  }
};

TEST_F(WorkspaceTest, FloorFinishEditCommitThroughAWindowHostUpdatesTheStoredItem) {
  const long long project = make_project("Rumah Arsitek", "architecture");
  const long long id = get_database().add_item(project, "floor_finish",
                                               payload_of<FloorFinishForm>([](FloorFinishForm& form) {
                                                 form.set_finish_type_options({"Granit 60x60"});
                                                 form._apply_sketch_payload(kRectangle);
                                               }));
  auto* window = open_window<FloorFinishHostWindow>(WindowStart::for_routing);
  window->load_project(project);
  auto* form = dynamic_cast<FloorFinishForm*>(window->get_form("floor_finish"));
  ASSERT_NE(form, nullptr);
  // This is the window's own form, not the one payload_of filled and destroyed, so it needs the
  // type options again before the saved item is loaded into it.
  form->set_finish_type_options({"Granit 60x60"});
  // The id is passed beside the data because the stored payload does not contain it. It ties the
  // next commit to the existing item.
  form->load_saved_item_for_edit(id, get_database().get_items(project)[0].data);
  form->ffFloor->setText("Lantai 2");
  // click() runs the connected slots before it returns, so the database can be read straight
  // after. On a disabled button it would do nothing.
  form->btn_add->click();

  const std::vector<ItemRecord> items = get_database().get_items(project);
  // One item under the old id shows that the commit updated in place; an insert would leave two.
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].id, id);
  EXPECT_EQ(items[0].data["ffFloor"], "Lantai 2");
  // The length was not touched in the edit. It has to come back from the stored 4 by 5 m sketch,
  // while only the floor changes.
  EXPECT_EQ(items[0].data["ffLength"], 4.0);
  EXPECT_FALSE(items[0].data.contains("_edit_item_id"));
  EXPECT_TRUE(dialogs.records_of(DialogKind::Warning).empty());
  EXPECT_EQ(test::toast_text(window), "Floor Finish Manual berhasil diupdate");
}

// A masonry wall MW-01 entered in the masonry form, then a manual ceiling, an opening on
// MW-01 (deducted from the wall and its paint, not its finish) and a paint on MW-01 stored
// beside it; the window holds them loaded. Gives the wall's nett area before the opening.
double store_wall_ceiling_opening_and_paint(ArchitectureMainWindow* window, long long project) {
  auto* masonry = dynamic_cast<MasonryWallForm*>(window->get_form("masonry_wall"));
  // ASSERT macros need a function that returns void, so this helper uses EXPECT and returns early
  // by hand. Callers must check HasFailure() before relying on what it set up.
  EXPECT_NE(masonry, nullptr);
  if (!masonry) return 0.0;
  masonry->_apply_sketch_payload(kWall);
  masonry->btn_add->click();
  EXPECT_EQ(get_database().get_items(project).size(), 1u);
  // The results are computed from the loaded items, so the wall is reloaded before its area is
  // read.
  window->load_items();
  EXPECT_EQ(window->architecture_items().size(), 1u);
  // Read before the opening is stored, so it is the area without that deduction. A failed EXPECT
  // does not stop the function, hence the guard against indexing an empty list.
  const double wall_net = window->architecture_items().empty() ? 0.0 : window->architecture_items()[0].area_net;

  get_database().add_item(project, "ceiling", payload_of<ManualCeilingForm>());
  get_database().add_item(project, "opening", payload_of<OpeningForm>([](OpeningForm& form) {
                            // Ties the opening to the wall by its mark. The finish flag is the
                            // only one turned off, so the three deductions can be told apart in
                            // the workbook.
                            form.opHostMark->setText("MW-01");
                            form.opDeductFinish->setChecked(false);
                          }));
  get_database().add_item(project, "paint", payload_of<PaintForm>([](PaintForm& form) {
                            // Points the paint at the wall itself; a fresh paint form names a wall
                            // finish, "WF-01", as its host.
                            form.paintHostSource->setCurrentIndex(form.paintHostSource->findData("masonry_wall"));
                            form.paintHostMark->setText("MW-01");
                          }));
  // add_item writes to the database behind the window's back, so without this reload the window
  // would still hold only the wall.
  EXPECT_TRUE(window->load_items().isEmpty());
  return wall_net;
}

TEST_F(WorkspaceTest, CeilingOpeningAndPaintBesideAMasonryWall) {
  const long long project = make_project("Rumah Arsitek", "architecture");
  auto* window = open_window<ArchitectureMainWindow>(WindowStart::for_routing);
  window->load_project(project);
  const double wall_net = store_wall_ceiling_opening_and_paint(window, project);
  // Picks up EXPECT failures raised inside the helper, which do not end the test by themselves.
  ASSERT_FALSE(HasFailure());
  window->show_summary();
  ArchitectureCalculationBankDialog* bank = window->_calc_bank_dialog;
  ASSERT_NE(bank, nullptr);
  for (const char* key : {"ceiling", "opening", "paint"}) {
    ASSERT_EQ(bank->_tabs.at(key).table->rowCount(), 1) << key;
  }
  EXPECT_EQ(bank->_tabs.at("ceiling").table->item(0, 0)->text(), "CL-01");
  EXPECT_EQ(bank->_tabs.at("opening").table->item(0, 0)->text(), "OP-01");
  EXPECT_EQ(bank->_tabs.at("paint").table->item(0, 0)->text(), "PT-01");

  // The wall's nett area leaves out the opening; the paint on it deducts the opening as its
  // own, then takes coats, waste and coverage.
  const auto result_of = [&](const char* type) {
    // Returns the first result of the type, enough as the project has one of each. When there is
    // none, a default result makes the comparison fail instead of the lookup crashing.
    for (const auto& item : window->architecture_items()) {
      if (item.element_type == type) return item;
    }
    return architecture::ArchitectureItemResult{};
  };
  // The opening keeps its fresh size, 0.9 by 2.1 m, so 1.89 m2 comes off the wall.
  EXPECT_NEAR(result_of("masonry_wall").area_net, wall_net - 0.9 * 2.1, 1e-9);
  const architecture::ArchitectureItemResult paint = result_of("paint");
  EXPECT_EQ(paint.unit, "liter");
  EXPECT_NEAR(paint.area_gross, result_of("masonry_wall").area_net - 0.9 * 2.1, 1e-9);
  // Two coats, 10 percent waste and 10 m2 per liter are the fresh paint values: 10 m2 would take
  // 10 * 2 * 1.1 / 10 = 2.2 liters.
  EXPECT_NEAR(paint.primary_qty, paint.area_gross * 2 * 1.1 / 10.0, 1e-9);
}

TEST_F(WorkspaceTest, OpeningAndPaintReachTheWorkbookThePdfAndTheShareText) {
  // Declared before the guard that captures it by reference, so it is destroyed after the guard
  // and the callback cannot outlive the list.
  std::vector<QUrl> urls;
  ScopedDesktopUrlOpener opener_guard([&](const QUrl& url) {
    // Records the address and reports success, so the share step can be checked by what it tried
    // to open.
    urls.push_back(url);
    return true;
  });
  const long long project = make_project("Rumah Arsitek", "architecture");
  auto* window = open_window<ArchitectureMainWindow>(WindowStart::for_routing);
  window->load_project(project);
  store_wall_ceiling_opening_and_paint(window, project);
  ASSERT_FALSE(HasFailure());
  const auto folder = ::kalvoro::test::make_temp_dir("architecture_road_outputs");
  // Converts through UTF-16, which keeps non-ASCII characters in a path intact whatever the
  // platform's narrow encoding is.
  const auto q = [](const std::filesystem::path& path) { return QString::fromStdU16String(path.u16string()); };

  // The answer must be queued before the export starts, because the export asks for its file name
  // while it runs.
  dialogs.push(ScriptedAnswer::path(q(folder / "arsitek.xlsx")));
  window->export_excel();
  ASSERT_TRUE(dialogs.records_of(DialogKind::Critical).empty());
  ASSERT_TRUE(std::filesystem::exists(folder / "arsitek.xlsx"));
  {
    // Opened in a block of its own, so the workbook object is destroyed before the PDF export
    // begins.
    const xlsx::Workbook book = xlsx::Workbook::open(folder / "arsitek.xlsx", xlsx::OpenMode::read_only);
    // The item's row (found by its mark in the first written column), its cells as text.
    const auto row_of = [&](const std::string& sheet_name, const std::string& mark, int columns) {
      // Cells are collected from column 2 on, so index 0 is the mark and index 2 is sheet column
      // 4. A mark that is missing leaves the list empty and one found twice doubles it; either way
      // the size check on the result fails before a cell is read.
      const xlsx::Worksheet& sheet = book.sheet(sheet_name);
      std::vector<std::string> cells;
      for (int row = 1; row <= sheet.last_row(); ++row) {
        if (xlsx::text_of(sheet.value(row, 2)) != mark) continue;
        for (int column = 2; column < 2 + columns; ++column) cells.push_back(xlsx::text_of(sheet.value(row, column)));
      }
      return cells;
    };
    const std::vector<std::string> opening = row_of("OPENING", "OP-01", 11);
    ASSERT_EQ(opening.size(), 11u);
    EXPECT_EQ(opening[2], "Door");
    EXPECT_EQ(opening[3], "masonry_wall");
    EXPECT_EQ(opening[4], "MW-01");
    // The last three of the eleven cells are the wall, finish and paint deductions. The "No" in
    // the middle is the finish flag turned off when the opening was stored.
    EXPECT_EQ(std::vector<std::string>(opening.begin() + 8, opening.end()), (std::vector<std::string>{"Yes", "No", "Yes"}));
    const std::vector<std::string> paint = row_of("PAINT", "PT-01", 10);
    ASSERT_EQ(paint.size(), 10u);
    EXPECT_EQ(paint[3], "masonry_wall");
    EXPECT_EQ(paint[4], "MW-01");
    EXPECT_EQ(paint[5], "2");
  }

  // Cleared before the next answer is queued, so the check for critical dialogs below looks at the
  // PDF export alone.
  dialogs.clear();
  dialogs.push(ScriptedAnswer::path(q(folder / "laporan.pdf")));
  window->export_pdf();
  ASSERT_TRUE(dialogs.records_of(DialogKind::Critical).empty());
  // Only the extracted text is searched for the marks; layout and page order are left out of the
  // check.
  const std::string pdf = ::kalvoro::test::pdftotext(folder / "laporan.pdf");
  for (const char* mark : {"MW-01", "OP-01", "PT-01"}) EXPECT_NE(pdf.find(mark), std::string::npos) << mark;

  dialogs.clear();
  window->export_whatsapp();
  ASSERT_TRUE(dialogs.records_of(DialogKind::Critical).empty());
  // The share text is read from the clipboard, so the export has to place it there as well as hand
  // an address to the opener.
  const std::string share = QApplication::clipboard()->text().toStdString();
  for (const char* mark : {"MW-01", "OP-01", "PT-01"}) EXPECT_NE(share.find(mark), std::string::npos) << mark << "\n" << share;
  EXPECT_FALSE(urls.empty());
}

}  // namespace
}  // namespace kalvoro::ui
