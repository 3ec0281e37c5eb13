// Numbers in catalogue texts, indexes, sketch PDF names and notes, combo looks, and the
// master-type and material-product combos.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QFileInfo>
#include <QAction>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>

#include "core/common/errors.h"
#include "core/pdf/poppler_probe.h"
#include "support/test_env.h"
#include "ui/architecture/architecture_ui_helpers.h"
#include "ui/forms/base_form.h"
#include "ui/kit/scripted_dialog_responder.h"
#include "ui/shell/main_window.h"

namespace kalvoro::ui {
using namespace architecture_ui;
namespace {

// Calls the architecture helper functions directly on plain values and bare Qt widgets; only the
// toolbar test opens a main window, with a form whose answer can be switched. File prompts take
// their answers from a queue that must be filled before the call that opens the dialog. The combo
// tests fill a box, choose an item, attach a signal spy and fill again, so that a lost choice or a
// stray change signal shows up. Material rows for the product combo come from one small builder.
TEST(ArchitectureUiHelpers, NumbersAndIndexesReadOutOfValues) {
  // The second argument of the call below, 7.0, is the fallback, so a row expecting 7.0 holds
  // nothing usable: blank, wordy, null or zero. Otherwise the first number in the text counts,
  // without its sign ("-4" gives 4). A comma works as the decimal mark in "2,5", but "1.234,5" is
  // read only up to the comma, as 1.234.
  const std::vector<std::pair<QVariant, double>> numbers{
      {QString("20 m2/sak"), 20.0}, {QString("2,5 mm"), 2.5},  {QString("-4"), 4.0},
      {QString("1.234,5"), 1.234},  {QString("abc"), 7.0},     {QString("  "), 7.0},
      {QVariant(), 7.0},            {0, 7.0},                  {0.0, 7.0},
      {12.5, 12.5},                 {QString("tebal 10"), 10.0}};
  for (const auto& [value, expected] : numbers) {
    SCOPED_TRACE(value.toString().toStdString());
    EXPECT_DOUBLE_EQ(_parse_numeric_text(value, 7.0), expected);
  }
  // Minus one stands for "no index". A numeric value is cut to its whole part, 2.9 to 2, but a
  // text must be a whole number, so "2.5" gives -1 while " 4 " is accepted with its blanks.
  const std::vector<std::pair<QVariant, int>> indexes{
      {QString("3"), 3}, {2.9, 2}, {QString("2.5"), -1}, {QString(""), -1}, {QVariant(), -1}, {QString(" 4 "), 4},
      {5, 5},            {-1.5, -1}, {QString("x"), -1}};
  for (const auto& [value, expected] : indexes) {
    SCOPED_TRACE(value.toString().toStdString());
    EXPECT_EQ(_safe_index(value), expected);
  }
}

TEST(ArchitectureUiHelpers, SketchPdfPathsAndNoteRows) {
  // The helper stamps the current day into the name, so the expected names are built at run time
  // as well.
  const QString date = QDate::currentDate().toString("yyyyMMdd");
  const QString documents = QDir(QDir::homePath()).filePath("Documents");
  // The blank and the slash each turn into an underscore, which keeps the mark from being split
  // into a folder and a file.
  EXPECT_EQ(_build_sketch_pdf_default_path("B 1/2", "Masonry"), QDir(documents).filePath("B_1_2_Sketch_" + date + ".pdf"));
  // A mark made up only of characters that cannot stay in a file name counts as no mark, and the
  // second argument takes its place, just as with the empty mark on the next line.
  EXPECT_EQ(QFileInfo(_build_sketch_pdf_default_path("/?*", "Masonry")).fileName(), "Masonry_Sketch_" + date + ".pdf");
  EXPECT_EQ(QFileInfo(_build_sketch_pdf_default_path({}, "Ceiling")).fileName(), "Ceiling_Sketch_" + date + ".pdf");

  ScriptedDialogResponder dialogs;
  // One answer is used up per prompt, in this order. An extension already there is kept whatever
  // its case, a missing one is added as ".pdf", and a cancelled dialog comes back as nullopt
  // instead of an empty path.
  dialogs.push(ScriptedAnswer::path("/tmp/lantai.PDF")).push(ScriptedAnswer::path("/tmp/lantai")).push(
      ScriptedAnswer::cancel_any());
  EXPECT_EQ(_prompt_sketch_pdf_path(nullptr, "FF-1", "Floor"), QString("/tmp/lantai.PDF"));
  EXPECT_EQ(_prompt_sketch_pdf_path(nullptr, "FF-1", "Floor"), QString("/tmp/lantai.pdf"));
  EXPECT_EQ(_prompt_sketch_pdf_path(nullptr, "FF-1", "Floor"), std::nullopt);
  // Has to be an ASSERT, because the checks after it index into the records.
  ASSERT_EQ(dialogs.records().size(), 3u);
  EXPECT_EQ(dialogs.records()[0].title, "Export Sketch PDF");
  EXPECT_EQ(dialogs.records()[0].filter, "PDF Files (*.pdf)");

  // The first four texts are trimmed and joined into one "Element" row, with "-" for each blank
  // one. Of the five extra pairs two survive: a pair is dropped when its value is blank or just
  // "-", or when its label is blank.
  const DrawingNoteRows rows = compose_architecture_drawing_note_rows(
      "", " AAC 100 ", "", "12.00 m2",
      {{"Plester", " 2 sisi "}, {"Acian", "-"}, {"Keramik", "  "}, {" ", "ada"}, {"Tinggi", "3.00 m"}});
  const DrawingNoteRows expected{{"Element", "- | AAC 100 | - | 12.00 m2"}, {"Plester", "2 sisi"}, {"Tinggi", "3.00 m"}};
  EXPECT_EQ(rows, expected);
}

TEST(ArchitectureUiHelpers, SketchPdfWritesThePageWithTheNotes) {
  // EXPECT_THROW checks only the type of the exception. The inner catch therefore compares the
  // message first and throws the same error on, since swallowing it would make the outer check
  // fail.
  EXPECT_THROW(
      {
        try {
          export_architecture_sketch_pdf(nullptr, "/tmp/none.pdf", "Sketch", {});
        } catch (const OperationError& error) {
          EXPECT_STREQ(error.what(), "Canvas sketch tidak tersedia untuk diexport.");
          throw;
        }
      },
      OperationError);
  QWidget canvas;
  // The widget is never shown, so no layout or window gives it a size; this call does.
  canvas.resize(400, 300);
  const QString path = QString::fromStdString((test::make_temp_dir("arch_pdf") / "FF-1_Sketch.pdf").string());
  const DrawingNoteRows rows = compose_architecture_drawing_note_rows("FF-1", "Granite", "4 sisi", "12.00 m2");
  EXPECT_EQ(export_architecture_sketch_pdf(&canvas, path, "Floor Finish FF-1", rows), path);
  // Finding the words through text extraction shows that the notes are written as real text on the
  // page and not merely painted as pixels.
  const std::string text = test::pdftotext(path.toStdString());
  EXPECT_NE(text.find("DRAWING NOTES"), std::string::npos) << text;
  EXPECT_NE(text.find("Granite"), std::string::npos) << text;
}

// A form whose sketch can be switched between exportable and not.
class ToggleSketchForm : public BaseForm {
 public:
  // Takes the "beam" key so that the window below can host it in place of the usual form for that
  // key.
  ToggleSketchForm() : BaseForm("beam", "Beam") {}
  // Gives the flag's value at the moment of the call. Changing the flag alone alters no button;
  // the toolbar follows only when it is refreshed.
  bool supports_sketch_pdf_export() override { return exportable; }
  bool exportable = false;
};

class ToggleSketchWindow : public MainWindow {
 public:
  // Starts from the base class's table and swaps a single entry, so the other tabs keep their real
  // forms.
  std::map<QString, FormFactory> get_form_definitions() const override {
    auto definitions = MainWindow::get_form_definitions();
    // The cast makes the lambda return a BaseForm pointer instead of one to the derived class.
    definitions["beam"] = [](QWidget*) { return static_cast<BaseForm*>(BaseForm::create<ToggleSketchForm>()); };
    return definitions;
  }
};

TEST(ArchitectureUiHelpers, SketchPdfControlsFollowTheHostedForm) {
  _refresh_sketch_pdf_toolbar_state(nullptr);  // no form: nothing to do

  auto* window = MainWindow::create<ToggleSketchWindow>(WindowStart::for_routing);
  // The test deletes the window itself at the end, so closing it must not do so too.
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  window->element_tabs->setCurrentIndex(0);
  window->load_tab_form(0);
  // The cast succeeds only if the swapped factory was used to build the tab's form; the rest of
  // the test needs that form's flag.
  auto* form = dynamic_cast<ToggleSketchForm*>(window->_get_current_form());
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(window->export_sketch_pdf_btn->isEnabled());

  form->exportable = true;
  // The refresh finds the hosting window through the form, asks the form again and passes the
  // answer to both the button and the menu action.
  _refresh_sketch_pdf_toolbar_state(form);
  EXPECT_TRUE(window->export_sketch_pdf_btn->isEnabled());
  EXPECT_TRUE(window->export_sketch_pdf_action->isEnabled());
  EXPECT_EQ(window->export_sketch_pdf_btn->toolTip(), "Export gambar sketch aktif ke file PDF.");

  form->exportable = false;
  _refresh_sketch_pdf_toolbar_state(form);
  EXPECT_FALSE(window->export_sketch_pdf_btn->isEnabled());
  EXPECT_FALSE(window->export_sketch_pdf_action->isEnabled());
  EXPECT_EQ(window->export_sketch_pdf_action->toolTip(), "Form aktif tidak memiliki sketch yang bisa diexport ke PDF.");

  // Taken out of the window, the form no longer drives its controls.
  form->setParent(nullptr);
  // The flag is true while the button was left disabled. A refresh that still reached the window
  // would enable it, so staying disabled proves that the detached form is ignored.
  form->exportable = true;
  _refresh_sketch_pdf_toolbar_state(form);
  EXPECT_FALSE(window->export_sketch_pdf_btn->isEnabled());
  // Without a parent the form is no longer destroyed along with the window and needs its own
  // delete.
  delete form;
  delete window;
}

TEST(ArchitectureUiHelpers, ComboStyleAndWidths) {
  QComboBox box;
  // A rule of the box's own is set first, to show that the helper appends its style and does not
  // replace what was there.
  box.setStyleSheet("QComboBox { color: red; }");
  _apply_architecture_combo_style(&box);
  const QString sheet = box.styleSheet();
  const QString view_sheet = box.view()->styleSheet();
  EXPECT_TRUE(sheet.startsWith("QComboBox { color: red; }\n"));
  EXPECT_TRUE(sheet.contains("font-size: 12px"));
  EXPECT_TRUE(view_sheet.contains("min-height: 22px"));
  // Styling a box twice must leave both sheets as they were; otherwise the rules would pile up
  // each time a form is set up again.
  _apply_architecture_combo_style(&box);
  EXPECT_EQ(box.styleSheet(), sheet);
  EXPECT_EQ(box.view()->styleSheet(), view_sheet);

  // Equal minimum and maximum pin the closed box at 300, while its popup list gets 336, that is 36
  // more. The medium variant below uses 220 and 248.
  _configure_wide_combo(&box);
  EXPECT_EQ(box.property("dravik_compact_width").toInt(), 300);
  EXPECT_EQ(box.minimumWidth(), 300);
  EXPECT_EQ(box.maximumWidth(), 300);
  EXPECT_EQ(box.view()->minimumWidth(), 336);
  EXPECT_EQ(box.sizeAdjustPolicy(), QComboBox::AdjustToContentsOnFirstShow);
  EXPECT_EQ(box.styleSheet(), sheet);
  _configure_medium_combo(&box);
  EXPECT_EQ(box.property("dravik_compact_width").toInt(), 220);
  EXPECT_EQ(box.view()->minimumWidth(), 248);

  QComboBox compact;
  // The long name forces the popup past 138 (90 + 48) although the closed box stays compact. With
  // no items to measure, the second box's popup falls back to the box width of 90.
  compact.addItem("Sangat panjang sekali nama produk plester instan");
  _configure_compact_combo_with_wide_popup(&compact, 90);
  EXPECT_EQ(compact.property("dravik_compact_width").toInt(), 90);
  EXPECT_GT(compact.view()->minimumWidth(), 90 + 48);
  QComboBox empty;
  _configure_compact_combo_with_wide_popup(&empty, 90);
  EXPECT_EQ(empty.view()->minimumWidth(), 90);

  QDoubleSpinBox spin;
  _configure_number_box(&spin);
  EXPECT_EQ(spin.alignment(), Qt::AlignLeft | Qt::AlignVCenter);
  // The spin box draws its text in an inner line edit, so the alignment is checked on both.
  EXPECT_EQ(spin.findChild<QLineEdit*>()->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
  EXPECT_EQ(spin.maximumWidth(), 120);
}

TEST(ArchitectureUiHelpers, MasterTypeRefillKeepsTheChoiceWithoutSignals) {
  QComboBox box;
  _set_master_type_combo_options(&box, {"X", "B"}, "- pilih -");
  box.setCurrentIndex(1);
  // Attached after the first fill and choice, so it counts only what the refills emit.
  QSignalSpy changes(&box, &QComboBox::currentIndexChanged);
  // The blank option is dropped but the repeated "A" stays, so four options give three items, and
  // "B" is still chosen.
  _set_master_type_combo_options(&box, {"A", " ", "B", "A"}, "- pilih -");
  ASSERT_EQ(box.count(), 3);
  EXPECT_EQ(box.itemText(0), "A");
  EXPECT_EQ(box.itemText(1), "B");
  EXPECT_EQ(box.itemText(2), "A");
  EXPECT_EQ(box.currentText(), "B");
  EXPECT_EQ(box.itemData(1), QVariant("B"));
  EXPECT_EQ(box.itemData(0, Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));
  EXPECT_EQ(changes.count(), 0);

  // An empty list leaves the placeholder as the only item, with empty data. Even though the chosen
  // "B" disappears here, no change signal goes out.
  _set_master_type_combo_options(&box, {}, "- pilih -");
  ASSERT_EQ(box.count(), 1);
  EXPECT_EQ(box.itemText(0), "- pilih -");
  EXPECT_EQ(box.currentData().toString(), "");
  EXPECT_EQ(changes.count(), 0);

  _set_master_type_combo_options(&box, {"A", "B"}, "-");
  // The wanted value is trimmed before the search. A value that is not in the box, like "Z" below,
  // leaves the current choice alone.
  _set_combo_to_data(&box, " B ");
  EXPECT_EQ(box.currentText(), "B");
  _set_combo_to_data(&box, "Z");
  EXPECT_EQ(box.currentText(), "B");
}

// Fills only the fields that the label and the product combo are tested on; the rest of the record
// keeps its defaults.
MaterialLibraryRecord material(long long id, const std::string& brand, const std::string& product,
                               const std::string& coverage = "", const std::string& thickness = "") {
  MaterialLibraryRecord row;
  row.id = id;
  row.brand = brand;
  row.product_name = product;
  row.coverage = coverage;
  row.thickness = thickness;
  return row;
}

TEST(ArchitectureUiHelpers, MaterialProductCombo) {
  // Empty parts vanish together with their separators: no " - " without a brand, and no empty slot
  // between the bars when the coverage is missing.
  EXPECT_EQ(_material_product_label(material(1, "", "Plester")), "Plester");
  EXPECT_EQ(_material_product_label(material(1, "MU", "Plester", "", "10 mm")), "MU - Plester | 10 mm");
  EXPECT_EQ(_material_product_label(material(1, " MU ", "Plester", "4 m2/sak", "10 mm")),
            "MU - Plester | 4 m2/sak | 10 mm");

  // Row 3 has a blank product, and rows 1 and 5 give the same label, so ids and not texts must
  // tell the items apart.
  const std::vector<MaterialLibraryRecord> rows{material(1, "MU", "Plester"), material(2, "Drymix", "Acian"),
                                                material(3, "X", "  "), material(4, "Drymix", "Plester"),
                                                material(5, "MU", "Plester")};
  QComboBox box;
  _set_material_product_combo_options(&box, rows, "- pilih -");
  ASSERT_EQ(box.count(), 4);  // the row without a product gets no item; equal labels stay two items
  EXPECT_EQ(box.itemText(0), box.itemText(3));
  box.setCurrentIndex(1);
  QSignalSpy changes(&box, &QComboBox::currentIndexChanged);
  _set_material_product_combo_options(&box, rows, "- pilih -");
  EXPECT_EQ(box.currentIndex(), 1);
  EXPECT_EQ(_selected_combo_row(&box).value("product_name").toString(), "Acian");
  EXPECT_EQ(_selected_combo_row(&box).value("id").toLongLong(), 2);
  EXPECT_EQ(changes.count(), 0);

  // Product and brand are compared without regard to case or outer blanks. Three rows carry this
  // product, and the brand decides for id 4.
  _select_material_product(&box, " plester ", "drymix");
  EXPECT_EQ(_selected_combo_row(&box).value("id").toLongLong(), 4);
  // With an unknown brand the product alone decides and its first row wins, id 1 and not 4 or 5.
  // An unknown product, as in the next call, changes nothing.
  _select_material_product(&box, "Plester", "Tidak Ada");
  EXPECT_EQ(_selected_combo_row(&box).value("id").toLongLong(), 1);
  _select_material_product(&box, "Semen", "");
  EXPECT_EQ(_selected_combo_row(&box).value("id").toLongLong(), 1);
  // Moves away from the first item so that the reset caused by an empty product name becomes
  // visible.
  box.setCurrentIndex(2);
  _select_material_product(&box, "", "");
  EXPECT_EQ(box.currentIndex(), 0);

  _set_material_product_combo_options(&box, {}, "- pilih -");
  ASSERT_EQ(box.count(), 1);
  // The placeholder carries no record, so callers get an empty map and not a row with blank
  // fields.
  EXPECT_TRUE(_selected_combo_row(&box).isEmpty());
}

}  // namespace
}  // namespace kalvoro::ui
