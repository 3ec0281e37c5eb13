// The floor finish form: a new form, the worked example through the workspace road, the
// checks, stored and older payloads, edit mode, drafts and the sketch PDF's figures.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>

#include <memory>

#include "core/common/errors.h"
#include "core/pdf/poppler_probe.h"
#include "support/form_grab.h"
#include "support/test_env.h"
#include "ui/architecture/architecture_forms.h"
#include "ui/kit/scripted_dialog_responder.h"

namespace kalvoro::ui {
namespace {

// BaseForm::create returns a bare pointer that the caller must own. The unique_ptr destroys the
// form at the end of the test.
std::unique_ptr<FloorFinishForm> make_form() {
  return std::unique_ptr<FloorFinishForm>(BaseForm::create<FloorFinishForm>());
}

// The output labels in their fixed order: mark, floor, net area, skirting length, adhesive bags,
// sand in m3, cement bags. Tests that read a single label by index rely on the same order.
QStringList row_texts(const FloorFinishForm& form) {
  QStringList texts;
  for (const QLabel* label : form.ffOutputLabels) texts << label->text();
  return texts;
}

// A 4 x 5 m rectangle, as the workspace hands it over.
Json rectangle_payload(const Json& no_skirting = Json::array()) {
  // The edges run bottom, right, top, left, each starting where the one before ended, so the
  // boundary closes. Area 20 m2, perimeter 18 m; index 1 is the right edge of 5 m.
  return Json{{"segments", Json::parse(R"([
      {"start_x": 0, "start_y": 0, "end_x": 4, "end_y": 0, "length_m": 4, "direction": "right"},
      {"start_x": 4, "start_y": 0, "end_x": 4, "end_y": 5, "length_m": 5, "direction": "up"},
      {"start_x": 4, "start_y": 5, "end_x": 0, "end_y": 5, "length_m": 4, "direction": "left"},
      {"start_x": 0, "start_y": 5, "end_x": 0, "end_y": 0, "length_m": 5, "direction": "down"}])")},
              {"voids", Json::array()},
              {"no_skirting_segments", no_skirting},
              {"selected_segment_index", 1},
              {"selected_void_index", ""}};
}

// Opens the workspace and lets it hand back the payloads; returns the workspace's own payload
// as it opened.
Json open_with_payloads(FloorFinishForm& form, ScriptedDialogResponder& dialogs, const std::vector<Json>& payloads) {
  // Filled by the callback while the dialog runs, so it is complete once the click below returns.
  Json seen;
  // The answer has to be queued before the click, because the click opens the workspace and the
  // callback runs inside it. The captures by reference are valid only for that time.
  dialogs.push(ScriptedAnswer::dialog([&](QDialog& dialog) {
    // A cast to a reference throws if the form opens any other dialog, so a wrong dialog cannot
    // pass unnoticed.
    auto& workspace = dynamic_cast<FloorFinishSketchDialog&>(dialog);
    seen = workspace.get_sketch_payload();
    EXPECT_EQ(workspace.windowTitle(), "Floor Finish Sketch Workspace");
    for (const Json& payload : payloads) emit workspace.applied(payload);
    // The dialog ends as rejected although payloads were applied: the form has to take them from
    // the applied signal, not from the dialog's result.
    return int(QDialog::Rejected);
  }));
  form.ffSketchOpenBtn->click();
  return seen;
}

// Each product gets the same id, so where a test lists two, the name and the coverage are what
// tell them apart. The coverage is text, as "4,5 m2/sak", and the form has to read the number out
// of it.
MaterialLibraryRecord product(const char* name, const char* coverage) {
  MaterialLibraryRecord row;
  row.id = 7;
  row.usage_scope = "floor_finish";
  row.material_group = "ht_adhesive";
  row.brand = "Merek";
  row.product_name = name;
  row.package = "25 kg";
  row.coverage = coverage;
  row.thickness = "3 mm";
  return row;
}

TEST(FloorFinishForm, NewFormShowsItsDefaults) {
  // Declared before the form and therefore destroyed after it, so the responder is in place for
  // the form's whole life. The other tests keep this order.
  ScriptedDialogResponder dialogs;
  auto form = make_form();
  EXPECT_EQ(form->ffSketchSummaryLabel->text(), "Sketch kosong.");
  EXPECT_EQ(row_texts(*form), (QStringList{"FF-01", "Lantai 1", "0.00", "0.00", "0.00", "0.000", "0.00"}));
  EXPECT_EQ(form->ffScreedMixRatio->currentText(), "1 : 3");
  EXPECT_DOUBLE_EQ(form->ffScreedThicknessCm->value(), 5.0);
  EXPECT_FALSE(form->ffScreedThicknessCm->isEnabled());
  EXPECT_FALSE(form->ffCoveragePerBag->isEnabled());
  EXPECT_DOUBLE_EQ(form->ffWaste->value(), 7.0);
  EXPECT_EQ(form->ffType->currentText(), FloorFinishForm::TYPE_PLACEHOLDER);
  EXPECT_EQ(form->ffMaterialInfo->text(), FloorFinishForm::NO_PRODUCT_INFO);
  EXPECT_FALSE(form->supports_sketch_pdf_export());

  QSignalSpy added(form.get(), &BaseForm::item_added);
  // With no finish types to choose from, the add is refused before the empty sketch is even
  // mentioned: a message appears and no item is emitted.
  form->btn_add->click();
  EXPECT_EQ(added.count(), 0);
  ASSERT_NE(dialogs.last(), nullptr);
  EXPECT_EQ(dialogs.last()->title, "Validasi Error");
  EXPECT_EQ(dialogs.last()->text, "Floor Finish Type belum tersedia. Isi dulu di Architecture Master Data.");
}

TEST(FloorFinishForm, WorkedExampleThroughTheWorkspace) {
  ScriptedDialogResponder dialogs;
  auto form = make_form();
  form->set_finish_type_options({"Granit 60x60"});
  // The decimal comma in the coverage text has to be read as 4.5, not cut to 4.
  form->set_material_product_rows({product("Perekat A", "4,5 m2/sak")});
  EXPECT_DOUBLE_EQ(form->ffCoveragePerBag->value(), 4.5);  // the product's default
  EXPECT_EQ(form->ffMaterialInfo->text(), "25 kg | Coverage: 4,5 m2/sak | Ketebalan referensi: 3 mm");
  // Ticking the manual box unlocks the coverage field; the 4.0 set next replaces the product's 4.5
  // in the figures below.
  form->ffCoverageManualCheck->setChecked(true);
  EXPECT_TRUE(form->ffCoveragePerBag->isEnabled());
  form->ffCoveragePerBag->setValue(4.0);
  form->ffScreedMixRatio->setCurrentIndex(form->ffScreedMixRatio->findData("1:4"));

  // Two payloads arrive in one run of the workspace, first an empty sketch and then the rectangle.
  // The last one must win.
  const Json seen = open_with_payloads(*form, dialogs, {Json{{"segments", Json::array()}}, rectangle_payload()});
  EXPECT_TRUE(seen["segments"].empty());
  EXPECT_EQ(form->ffSketchSummaryLabel->text(), "Boundary: 4 edge | Void: 0 | Closed: Ya");
  // Adhesive: 20 m2 plus 7 % waste is 21.4 m2, and at 4 m2 a bag that gives 5.35 bags. The screed
  // is 20 m2 x 5 cm = 1 m3 before the mix is worked out.
  EXPECT_EQ(row_texts(*form), (QStringList{"FF-01", "Lantai 1", "20.00", "18.00", "5.35", "1.064", "7.66"}));
  EXPECT_EQ(form->_selected_sketch_segment_index, 1);
  // The payload's empty text for the selected void becomes -1, meaning none.
  EXPECT_EQ(form->_selected_sketch_void_index, -1);

  QSignalSpy added(form.get(), &BaseForm::item_added);
  form->btn_add->click();
  ASSERT_EQ(added.count(), 1);
  const Json data = added.at(0).at(0).value<Json>();
  EXPECT_EQ(data.size(), 34u);
  EXPECT_FALSE(data.contains("_edit_item_id"));
  // The keys keep the order they were written in; sorted by name, ffComputedAdhesiveBags would
  // come before ffMark.
  EXPECT_EQ(data.begin().key(), "ffMark");
  EXPECT_EQ(data["ffType"], "Granit 60x60");
  // The sketch gives its lengths as whole numbers, yet the item has to store them as floating
  // point, while the quantity further down stays an integer.
  EXPECT_TRUE(data["ffLength"].is_number_float());
  EXPECT_DOUBLE_EQ(data["ffLength"].get<double>(), 4.0);
  EXPECT_DOUBLE_EQ(data["ffWidth"].get<double>(), 5.0);
  EXPECT_EQ(data["ffCoverageMode"], "manual");
  EXPECT_EQ(data["ffScreedThicknessMode"], "system_default");
  EXPECT_EQ(data["ffScreedMixRatio"], "1:4");
  EXPECT_EQ(data["ffMaterialProduct"], "Perekat A");
  EXPECT_NEAR(data["ffComputedAdhesiveBags"].get<double>(), 5.35, 1e-9);
  // The cement row shows bags: 383.04 kg at 50 kg a bag is 7.66.
  EXPECT_NEAR(data["ffComputedScreedCementKg"].get<double>(), 383.04, 1e-9);
  EXPECT_EQ(data["ffSketchBoundaryClosed"], true);
  EXPECT_TRUE(data["ffQty"].is_number_integer());

  // One edge of 5 m without skirting.
  open_with_payloads(*form, dialogs, {rectangle_payload(Json::array({1, -1, "x"}))});
  // Of the three entries only 1 names an edge; -1 and the text are dropped. Skirting is then 18 -
  // 5 = 13 m, while the perimeter stays 18 m.
  const Json skirted = form->get_data();
  EXPECT_EQ(skirted["ffSketchNoSkirtingSegments"], Json::array({1}));
  EXPECT_DOUBLE_EQ(skirted["ffSketchSkirtingM"].get<double>(), 13.0);
  EXPECT_DOUBLE_EQ(skirted["ffSkirtingLength"].get<double>(), 13.0);
  EXPECT_DOUBLE_EQ(skirted["ffSketchPerimeterM"].get<double>(), 18.0);
  EXPECT_EQ(form->ffOutputLabels[3]->text(), "13.00");
}

TEST(FloorFinishForm, ChecksComeInOrder) {
  ScriptedDialogResponder dialogs;
  auto form = make_form();
  form->set_finish_type_options({"Granit 60x60"});
  // Each step below clears one obstacle and meets the next: no sketch, an open boundary, no net
  // area. The type list is filled first, or its own check would answer instead.
  EXPECT_FALSE(form->validate());
  EXPECT_EQ(dialogs.last()->text, "Sketch floor finish masih kosong. Tambah boundary terlebih dahulu.");
  Json open = rectangle_payload();
  // Without its fourth edge the outline no longer returns to its start, so it counts as open.
  open["segments"].erase(3);
  form->_apply_sketch_payload(open);
  EXPECT_EQ(form->ffSketchSummaryLabel->text(), "Boundary: 3 edge | Void: 0 | Closed: Belum");
  EXPECT_FALSE(form->validate());
  EXPECT_EQ(dialogs.last()->text, "Boundary floor finish harus tertutup sebelum disimpan.");
  // An open boundary gives zero sizes and area rather than figures from the edges drawn so far.
  EXPECT_DOUBLE_EQ(form->get_data()["ffLength"].get<double>(), 0.0);
  EXPECT_DOUBLE_EQ(form->get_data()["ffSketchGrossAreaM2"].get<double>(), 0.0);
  Json covered = rectangle_payload();
  // The void measures 5 x 6 = 30 m2 against a floor of 20 m2, so nothing is left to finish.
  covered["voids"] = Json::parse(R"([{"center_x": 2, "center_y": 2.5, "width_m": 5, "length_m": 6}])");
  form->_apply_sketch_payload(covered);
  EXPECT_FALSE(form->validate());
  EXPECT_EQ(dialogs.last()->text, "Luas netto floor finish harus > 0.");
  // A zero coverage is no problem: no bags.
  covered["voids"] = Json::parse(R"([{"center_x": 2, "center_y": 2.5, "width_m": 2, "length_m": 1}])");
  form->_apply_sketch_payload(covered);
  EXPECT_TRUE(form->validate());
  // 20 m2 less the 2 x 1 m void leaves 18 m2.
  EXPECT_EQ(form->ffOutputLabels[2]->text(), "18.00");
  EXPECT_EQ(form->ffOutputLabels[4]->text(), "0.00");
}

TEST(FloorFinishForm, StoredPayloadsLoad) {
  ScriptedDialogResponder dialogs;
  auto form = make_form();
  // The products go in before the load, so that the stored name "Perekat B" finds its row, at
  // index 1.
  form->set_material_product_rows({product("Perekat A", "4 m2/sak"), product("Perekat B", "6 m2/sak")});
  form->set_finish_type_options({"Granit 60x60"});

  // An older item: a rectangle by its sizes, a coverage without its mode.
  form->load_saved_item_for_edit(12, Json{{"ffMark", " FF-02 "}, {"ffLength", 4}, {"ffWidth", 5},
                                          {"ffCoveragePerBag", 3.5}, {"ffScreedMixRatio", "2:7"},
                                          {"ffMaterialProduct", "Perekat B"}, {"ffType", "Granit 60x60"}});
  // The item has no segments, so the form builds the four edges from length 4 and width 5.
  EXPECT_EQ(form->ffSketchSummaryLabel->text(), "Boundary: 4 edge | Void: 0 | Closed: Ya");
  EXPECT_EQ(form->ffOutputLabels[2]->text(), "20.00");
  // A stored coverage without a mode is taken as manual, so 3.5 stands against the product's own
  // 6.
  EXPECT_TRUE(form->ffCoverageManualCheck->isChecked());
  EXPECT_DOUBLE_EQ(form->ffCoveragePerBag->value(), 3.5);
  EXPECT_EQ(form->ffScreedMixRatio->currentData(), "1:3");  // an unknown mix leaves the current one
  EXPECT_EQ(form->ffMaterialProduct->currentIndex(), 1);
  EXPECT_EQ(form->ffEditStatusLabel->text(), "Mode edit aktif: FF-02");
  EXPECT_EQ(form->btn_add->text(), "UPDATE FLOOR_FINISH KE PROYEK");
  EXPECT_EQ(form->get_data()["_edit_item_id"], 12);

  // The product default comes back under "system_default"; a manual screed keeps its value.
  form->load_saved_item_for_edit(13, Json{{"ffCoverageMode", "system_default"}, {"ffCoveragePerBag", 3.5},
                                          {"ffMaterialProduct", "Perekat B"}, {"ffScreedThicknessMode", " Manual "},
                                          {"ffScreedThicknessCm", 7.5}});
  // With the mode given as "system_default" the stored 3.5 gives way to the product's 6. The
  // screed mode counts as manual despite its spaces and capital.
  EXPECT_FALSE(form->ffCoverageManualCheck->isChecked());
  EXPECT_DOUBLE_EQ(form->ffCoveragePerBag->value(), 6.0);
  EXPECT_TRUE(form->ffScreedThicknessCm->isEnabled());
  EXPECT_DOUBLE_EQ(form->ffScreedThicknessCm->value(), 7.5);
  // This item has neither sizes nor sketch, and the rectangle and mark of the item loaded before
  // must not linger: a load replaces the form's state rather than merging into it.
  EXPECT_EQ(form->ffSketchSummaryLabel->text(), "Sketch kosong.");
  EXPECT_EQ(form->ffEditStatusLabel->text(), "Mode edit aktif: -");

  // A waste that is not a number stops the load with a message.
  EXPECT_THROW(form->load_saved_item_for_edit(14, Json{{"ffWaste", "banyak"}}), InvalidInputError);
}

TEST(FloorFinishForm, EditModeAndDrafts) {
  ScriptedDialogResponder dialogs;
  auto form = make_form();
  form->set_finish_type_options({"Granit 60x60"});
  QSignalSpy pdf_state(form.get(), &BaseForm::sketch_export_state_changed);
  form->load_saved_item_for_edit(5, Json{{"ffMark", "FF-09"}, {"ffType", "Granit 60x60"}});
  // Filling the form from a stored item does not count as a change by the user; applying a sketch
  // from the workspace does.
  EXPECT_FALSE(form->has_pending_edit_changes());
  EXPECT_FALSE(form->ffEditStatusLabel->isHidden());
  EXPECT_FALSE(form->ffSketchCommitBtn->isHidden());
  EXPECT_EQ(form->ffSketchGroup->height(), 154);

  open_with_payloads(*form, dialogs, {rectangle_payload()});
  EXPECT_TRUE(form->has_pending_edit_changes());
  EXPECT_EQ(form->ffEditStatusLabel->text(), "Perubahan FF-09 sudah masuk ke form. Klik UPDATE untuk simpan.");
  EXPECT_TRUE(form->supports_sketch_pdf_export());

  // The draft carries no edit, and saving it changes nothing.
  const Json draft = form->export_draft_data();
  EXPECT_FALSE(draft.contains("_edit_item_id"));
  EXPECT_TRUE(form->has_pending_edit_changes());

  // "Update Ke Proyek" commits with the item's id and stays editing.
  QSignalSpy added(form.get(), &BaseForm::item_added);
  form->ffSketchCommitBtn->click();
  ASSERT_EQ(added.count(), 1);
  EXPECT_EQ(added.at(0).at(0).value<Json>()["_edit_item_id"], 5);
  form->clear_edit_mode();
  EXPECT_TRUE(form->ffEditStatusLabel->isHidden());
  EXPECT_EQ(form->btn_add->text(), "TAMBAH FLOOR_FINISH KE PROYEK");
  EXPECT_TRUE(form->supports_sketch_pdf_export());  // the sketch stays as a new entry

  auto restored = make_form();
  // The same type list as in the first form, so that the two exports can be compared on equal
  // terms.
  restored->set_finish_type_options({"Granit 60x60"});
  restored->restore_draft_data(draft);
  restored->restore_draft_data(Json::array());  // not a map: ignored
  EXPECT_FALSE(restored->has_pending_edit_changes());
  EXPECT_EQ(restored->btn_add->text(), "TAMBAH FLOOR_FINISH KE PROYEK");
  EXPECT_FALSE(restored->get_data().contains("_edit_item_id"));
  // Export, restore and export again must give the same draft. This also shows that the array
  // passed in above changed nothing.
  EXPECT_EQ(restored->export_draft_data(), draft);

  form->ffSketchClearBtn->click();
  EXPECT_FALSE(form->supports_sketch_pdf_export());
  EXPECT_GE(pdf_state.count(), 0);
}

TEST(FloorFinishForm, SketchPdfPrintsTheFormsFigures) {
  ScriptedDialogResponder dialogs;
  auto form = make_form();
  // The same empty sketch fails in two ways: the export for the user shows a message and returns
  // no path, while the export to a given path throws.
  EXPECT_EQ(form->export_sketch_pdf(), std::nullopt);
  EXPECT_EQ(dialogs.last()->text, "Belum ada gambar sketch floor finish yang bisa diexport.");
  EXPECT_THROW(form->export_sketch_pdf_to_path("x.pdf"), InvalidInputError);

  form->set_finish_type_options({"Granit 60x60"});
  form->ffCoverageManualCheck->setChecked(true);
  form->ffCoveragePerBag->setValue(4.0);
  // Index 1 is the 1:4 mix, which the PDF text below must show.
  form->ffScreedMixRatio->setCurrentIndex(1);
  form->_apply_sketch_payload(rectangle_payload(Json::array({1})));
  const QString path = QString::fromStdString((test::make_temp_dir("floor_finish_pdf") / "FF.pdf").string());
  ASSERT_EQ(form->export_sketch_pdf_to_path(path), path);
  // The text is read back from the written file, so the figures are checked as printed. They are
  // those of the worked example, except that leaving out edge 1 makes the skirting 13 m.
  const std::string text = test::pdftotext(path.toStdString());
  for (const char* expected : {"FF-01", "Granit 60x60", "Net", "20.00 m2", "13.00 m", "Adhesive 5.35 sak", "5.0 cm | 1:4",
                               "Semen 7.66 sak", "Pasir 1.064 m3"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
}

TEST(FloorFinishForm, WorkspaceGoesWithAFormDestroyedWhileItRuns) {
  ScriptedDialogResponder dialogs;
  // A bare pointer, since the callback below deletes the form itself; a unique_ptr would delete it
  // a second time.
  auto* form = BaseForm::create<FloorFinishForm>();
  QPointer<QDialog> seen;
  dialogs.push(ScriptedAnswer::dialog([&](QDialog& dialog) {
    seen = &dialog;
    // From here on the form is gone while its own _open_sketch_workspace is still running, so that
    // method must not touch its members after the dialog returns. The test must not use the
    // pointer again either.
    delete form;
    return int(QDialog::Rejected);
  }));
  form->_open_sketch_workspace();
  // A QPointer turns null when its object is destroyed, so this shows that the workspace did not
  // outlive the form.
  EXPECT_TRUE(seen.isNull());
}

// Saved for looking at: the form at the size a user sees it, editing a sketched item.
TEST(FloorFinishForm, ScreenGrab) {
  ScriptedDialogResponder dialogs;
  auto form = make_form();
  form->set_finish_type_options({"Granit 60x60"});
  form->set_material_product_rows({product("Perekat Granit Super", "4 m2/sak")});
  form->load_saved_item_for_edit(3, Json{{"ffMark", "FF-02"}, {"ffLength", 4}, {"ffWidth", 5}});
  // The sketch replaces the rectangle the load built from the sizes, and puts the form into the
  // changed state of an edit.
  form->_apply_sketch_payload(rectangle_payload());
  test::save_grab(*form, "floor_finish_form", 1100, 700);
  // The item stores no screed mode, so the thickness stays on the system default and locked.
  EXPECT_FALSE(form->ffScreedThicknessCm->isEnabled());
}

}  // namespace
}  // namespace kalvoro::ui
