// The sketch-based wall finish form: a new form, the panel example through the workspace,
// the finish-type word groups, the layer states and their defaults, the checks, older
// host-linked payloads, edit mode, drafts and the sketch PDF.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>

#include <memory>

#include "core/common/errors.h"
#include "core/pdf/poppler_probe.h"
#include "support/form_grab.h"
#include "support/test_env.h"
#include "ui/architecture/architecture_forms.h"
#include "ui/kit/scripted_dialog_responder.h"

namespace kalvoro::ui {
namespace {

// Builds the wall finish form on its own, without a window, and drives it the way a user would:
// lists are loaded, combos changed, buttons clicked, and labels, message boxes and saved JSON read
// back. A sketch comes in either through the scripted workspace dialog or straight through the
// form's apply method. Finish types and material rows have to be supplied before a test chooses
// among them, because the layer defaults are taken from those rows. Payloads then travel through
// save, edit and draft calls to show what survives each trip.
std::unique_ptr<WallFinishForm> make_form() {
  return std::unique_ptr<WallFinishForm>(BaseForm::create<WallFinishForm>());
}

// Collects the result labels in display order: mark, floor, gross area, opening area, net area and
// perimeter.
QStringList row_texts(const HybridWallFinishForm& form) {
  QStringList texts;
  for (const QLabel* label : form.wfOutputLabels) texts << label->text();
  return texts;
}

// A closed 3 x 2.8 m panel with a 0.9 x 2.1 m opening, as the workspace hands it over.
Json panel_payload() {
  // Each edge starts where the one before it ends, and the last returns to 0,0, which is what
  // makes the boundary closed. The selected indexes come as a text and a null on purpose, to
  // exercise the tolerant reading of both.
  return Json::parse(R"({"segments": [
      {"start_x": 0, "start_y": 0, "end_x": 3, "end_y": 0, "length_m": 3, "direction": "right"},
      {"start_x": 3, "start_y": 0, "end_x": 3, "end_y": 2.8, "length_m": 2.8, "direction": "up"},
      {"start_x": 3, "start_y": 2.8, "end_x": 0, "end_y": 2.8, "length_m": 3, "direction": "left"},
      {"start_x": 0, "start_y": 2.8, "end_x": 0, "end_y": 0, "length_m": 2.8, "direction": "down"}],
    "voids": [{"center_x": 1.0, "center_y": 1.05, "width_m": 0.9, "length_m": 2.1, "height_m": 2.1}],
    "selected_segment_index": "2", "selected_void_index": null})");
}

// Scope, brand and thickness are the same for each row, so the tests depend only on the group,
// name and coverage passed in.
MaterialLibraryRecord material(long long id, const char* group, const char* name, const char* coverage) {
  MaterialLibraryRecord row;
  row.id = id;
  row.usage_scope = "wall_finish";
  row.material_group = group;
  row.brand = "Merek";
  row.product_name = name;
  row.coverage = coverage;
  row.thickness = "3 mm";
  return row;
}

std::vector<MaterialLibraryRecord> materials() {
  // Each adhesive group has exactly one row, which lets a count of one prove the filtering. The
  // second row's group differs in case and ends in a blank, yet must still be offered for the skim
  // coat; its coverage holds no number, which gives the zero case.
  return {material(1, "acian", "Acian Halus", "12,5 m2/sak"), material(2, "SkimCoat ", "Skim Polos", "tanpa angka"),
          material(3, "ht_adhesive", "Perekat HT A", "4 m2/sak"),
          material(4, "granite_adhesive", "Perekat Granit B", "3,5 m2/sak"),
          material(5, "stone_adhesive", "Perekat Batu C", "2 m2/sak")};
}

TEST(HybridWallFinishForm, NewFormAndThePanelThroughTheWorkspace) {
  // Declared before the form, so it is destroyed after it and can answer any dialog during the
  // form's whole life.
  ScriptedDialogResponder dialogs;
  auto form = make_form();
  EXPECT_EQ(form->wfSketchSummaryLabel->text(), "Sketch kosong.");
  EXPECT_EQ(row_texts(*form), (QStringList{"WF-01", "Lantai 1", "0.00", "0.00", "0.00", "0.00"}));
  for (QComboBox* mode : {form->wfPlasterMode, form->wfAcianMode, form->wfFinishMode}) {
    EXPECT_EQ(mode->currentText(), "Tidak dipakai");
  }
  EXPECT_EQ(form->wfPlasterInstantProduct->currentText(), "Custom / Manual");
  EXPECT_TRUE(form->wfPlasterMixRow->isHidden());
  EXPECT_TRUE(form->wfFinishProductRow->isHidden());
  // Page 0 holds the actions for a new item; loading a stored item switches to page 1.
  EXPECT_EQ(form->wfSketchActionStack->currentIndex(), 0);
  // The sketch is empty too at this point, so the message shows that the finish type is checked
  // before the sketch.
  form->btn_add->click();
  EXPECT_EQ(dialogs.last()->text, "Wall Finish Type belum tersedia. Isi dulu di Architecture Master Data.");

  // The drawing arrives through the workspace's applied signal, not through the dialog's result.
  // Returning Rejected proves that the form keeps the sketch even when the dialog is then closed
  // without being accepted.
  dialogs.push(ScriptedAnswer::dialog([&](QDialog& dialog) {
    auto& workspace = dynamic_cast<WallFinishSketchDialog&>(dialog);
    emit workspace.applied(panel_payload());
    return int(QDialog::Rejected);
  }));
  form->wfSketchOpenBtn->click();
  EXPECT_EQ(form->wfSketchSummaryLabel->text(), "Boundary: 4 edge | Void: 1 | Closed: Ya");
  // Gross 3 x 2.8 = 8.40, opening 0.9 x 2.1 = 1.89, net 8.40 - 1.89 = 6.51, perimeter 2 x (3 +
  // 2.8) = 11.60.
  EXPECT_EQ(row_texts(*form), (QStringList{"WF-01", "Lantai 1", "8.40", "1.89", "6.51", "11.60"}));
  // The text "2" has become a number, and the null has become -1 for no selection.
  EXPECT_EQ(form->_selected_sketch_segment_index, 2);
  EXPECT_EQ(form->_selected_sketch_void_index, -1);

  form->set_finish_type_options({"Cat Tembok"});
  const Json data = form->get_data();
  // Pins the number of keys and their order. The payload keeps the order of insertion: sorted by
  // name, "wfManualArea" would come before "wfMark".
  EXPECT_EQ(data.size(), 49u);
  EXPECT_EQ(data.begin().key(), "wfMark");
  EXPECT_NEAR(data["wfSketchNetAreaBaseM2"].get<double>(), 6.51, 1e-9);
  EXPECT_NEAR(data["wfSketchPerimeterM"].get<double>(), 11.6, 1e-9);
  // The stored type matters as well as the value: a whole or zero area must not turn into an
  // integer in the JSON.
  EXPECT_TRUE(data["wfManualArea"].is_number_float());
  EXPECT_EQ(data["wfType"], "Cat Tembok");
  EXPECT_EQ(data["wfApplySide"], "sketch");
  // With a finish type and a closed boundary in place nothing is left to refuse, and one click
  // must emit exactly one item.
  QSignalSpy added(form.get(), &BaseForm::item_added);
  form->btn_add->click();
  EXPECT_EQ(added.count(), 1);
}

TEST(HybridWallFinishForm, FinishTypeWordGroupsAndLayerDefaults) {
  ScriptedDialogResponder dialogs;
  auto form = make_form();
  // The material rows go in first, so that a finish type that switches the adhesive group finds
  // products to choose from.
  form->set_material_product_rows(materials());
  // A later row with the same trimmed name replaces the earlier one in its place.
  std::vector<WallFinishTypeRecord> types(5);
  // The third and fifth names differ only in their outer blanks, so five records leave four
  // entries, and the entry at index 2 carries the later record's category.
  const char* names[] = {"Cat Tembok", "Keramik 30x60", " Granit 60x60", "Batu Alam Andesit", "Granit 60x60 "};
  for (int i = 0; i < 5; ++i) types[i].type_name = names[i];
  types[4].finish_category = "later";
  form->set_finish_type_rows(types);
  ASSERT_EQ(form->_finish_type_rows_by_name.size(), 4u);
  EXPECT_EQ(form->_finish_type_rows_by_name[2].second.finish_category, "later");
  EXPECT_EQ(form->wfFinishMode->currentData(), "none");  // "Cat Tembok" changes nothing

  // A word in the type's name selects the adhesive group and switches the finish layer on; the
  // size or variety after that word plays no part.
  const std::pair<const char*, const char*> cases[] = {
      {"Keramik 30x60", "Perekat HT"}, {"Granit 60x60", "Perekat Granit"}, {"Batu Alam Andesit", "Perekat Batu Alam"}};
  for (const auto& [name, group] : cases) {
    // Changing the combo is enough, since the form reacts to the new choice itself; no separate
    // update call is needed.
    form->wfType->setCurrentIndex(form->wfType->findData(name));
    EXPECT_EQ(form->wfFinishMode->currentData(), "enabled") << name;
    EXPECT_EQ(form->wfFinishGroup->currentText(), group) << name;
    EXPECT_EQ(form->wfFinishProduct->count(), 1) << name;  // the group's rows only
  }
  EXPECT_EQ(form->wfFinishProduct->currentText().contains("Perekat Batu C"), true);
  // The loop ended on the stone type, whose only adhesive reads "2 m2/sak".
  EXPECT_DOUBLE_EQ(form->wfFinishCoveragePerBag->value(), 2.0);
  // A type without any of the known words leaves the layer and its group as they stand instead of
  // resetting them.
  form->wfType->setCurrentIndex(form->wfType->findData("Cat Tembok"));
  EXPECT_EQ(form->wfFinishGroup->currentText(), "Perekat Batu Alam");

  // The skim coat's default is the first number of its coverage text, decimal comma too.
  form->wfAcianMode->setCurrentIndex(form->wfAcianMode->findData("enabled"));
  EXPECT_EQ(form->wfAcianProduct->count(), 2);
  EXPECT_FALSE(form->wfAcianCoveragePerBag->isEnabled());
  EXPECT_DOUBLE_EQ(form->wfAcianCoveragePerBag->value(), 12.5);
  form->wfAcianProduct->setCurrentIndex(1);
  EXPECT_DOUBLE_EQ(form->wfAcianCoveragePerBag->value(), 0.0);

  // Plaster: the site mix at 2.5 cm until "Manual"; the mortar's coverage from the library.
  form->wfPlasterMode->setCurrentIndex(form->wfPlasterMode->findData("conventional_plaster"));
  EXPECT_FALSE(form->wfPlasterMixRow->isHidden());
  EXPECT_DOUBLE_EQ(form->wfPlasterThicknessCm->value(), 2.5);
  EXPECT_FALSE(form->wfPlasterThicknessCm->isEnabled());
  // Ticking "Manual" is what unlocks the thickness; before that the field only shows the default.
  form->wfPlasterThicknessManualCheck->setChecked(true);
  EXPECT_TRUE(form->wfPlasterThicknessCm->isEnabled());
  // The two plaster modes show different rows: the site mix has a ratio, the instant mortar a
  // coverage per bag, and the latter changes with the chosen product, from 2.0 to 4.0 here.
  form->wfPlasterMode->setCurrentIndex(form->wfPlasterMode->findData("instant_plaster"));
  EXPECT_TRUE(form->wfPlasterMixRow->isHidden());
  EXPECT_FALSE(form->wfPlasterCoverageRow->isHidden());
  EXPECT_DOUBLE_EQ(form->wfPlasterCoveragePerBag->value(), 2.0);
  form->wfPlasterInstantProduct->setCurrentIndex(form->wfPlasterInstantProduct->findData("sikawall_161"));
  EXPECT_DOUBLE_EQ(form->wfPlasterCoveragePerBag->value(), 4.0);
}

TEST(HybridWallFinishForm, ChecksAndPayloadInvariants) {
  ScriptedDialogResponder dialogs;
  auto form = make_form();
  form->set_finish_type_options({"Cat Tembok"});
  form->set_material_product_rows(materials());
  // The type list is filled this time, so the next check in line, the empty sketch, is the one
  // that answers.
  form->btn_add->click();
  EXPECT_EQ(dialogs.last()->text, "Sketch wall finish masih kosong. Tambah boundary terlebih dahulu.");
  Json open = panel_payload();
  // Removes the last edge, the one that led back to the start. An open boundary encloses nothing,
  // so the gross area falls to 0.00 even though three edges and the opening are still there.
  open["segments"].erase(3);
  form->_apply_sketch_payload(open);
  EXPECT_EQ(form->wfSketchSummaryLabel->text(), "Boundary: 3 edge | Void: 1 | Closed: Belum");
  EXPECT_EQ(form->wfOutputLabels[2]->text(), "0.00");
  form->btn_add->click();
  EXPECT_EQ(dialogs.last()->text, "Boundary wall finish harus tertutup sebelum disimpan.");
  // The closed panel is put back because the layer checks further down are reached only once the
  // sketch passes.
  form->_apply_sketch_payload(panel_payload());

  form->wfPlasterMode->setCurrentIndex(form->wfPlasterMode->findData("conventional_plaster"));
  // Needed to bring the thickness to zero at all, since without "Manual" the field is locked at
  // its default.
  form->wfPlasterThicknessManualCheck->setChecked(true);
  form->wfPlasterThicknessCm->setValue(0.0);
  // Calling validate directly runs the same checks and message boxes as the add button, without
  // emitting an item.
  EXPECT_FALSE(form->validate());
  EXPECT_EQ(dialogs.last()->text, "Thickness plaster harus > 0 cm.");
  form->wfPlasterThicknessCm->setValue(1.5);
  form->wfAcianMode->setCurrentIndex(1);
  form->wfAcianProduct->setCurrentIndex(1);  // no number in its coverage
  EXPECT_FALSE(form->validate());
  EXPECT_EQ(dialogs.last()->text, "Coverage acian harus > 0 m2/sak.");
  // Back to the product with a readable coverage; the form is now valid with the 1.5 cm plaster
  // still set.
  form->wfAcianProduct->setCurrentIndex(0);
  EXPECT_TRUE(form->validate());

  // The payload carries the plaster values twice, under the older keys and the newer ones. Both
  // sets have to agree in each mode, with the older thickness in millimetres: 1.5 cm pairs with 15
  // mm.
  for (const char* mode : {"none", "conventional_plaster", "instant_plaster"}) {
    form->wfPlasterMode->setCurrentIndex(form->wfPlasterMode->findData(mode));
    const Json data = form->get_data();
    EXPECT_DOUBLE_EQ(data["wfThicknessMm"].get<double>(), 10.0 * data["wfPlasterThicknessCm"].get<double>()) << mode;
    EXPECT_EQ(data["wfMaterialMode"], data["wfPlasterMode"]);
    EXPECT_EQ(data["wfInstantCoveragePerBag"], data["wfPlasterCoveragePerBag"]);
    EXPECT_EQ(data["wfMixRatio"], data["wfPlasterMixRatio"]);
  }
}

TEST(HybridWallFinishForm, OlderHostLinkedPayloadsKeepTheirValues) {
  ScriptedDialogResponder dialogs;
  auto form = make_form();
  form->set_finish_type_options({"Keramik 30x60"});
  form->set_material_product_rows(materials());
  // The host-linked form's keys only; its 15 mm is not the default, so it loads as Manual
  // and a re-save writes it back unchanged.
  form->load_saved_item_for_edit(
      4, Json{{"wfMark", "WF-02"}, {"wfType", "Keramik 30x60"}, {"wfMaterialMode", "conventional_plaster"},
              {"wfMixRatio", "1:5"}, {"wfThicknessMm", 15}, {"wfProductGroup", "granite_adhesive"},
              {"wfMaterialProduct", "Perekat Granit B"}, {"wfMaterialCoverage", "3,5 m2/sak"}, {"wfWaste", 10}});
  EXPECT_EQ(form->wfPlasterMode->currentText(), "Adukan biasa");
  // The stored "1:5" is matched to the combo's spaced spelling, so a difference in blanks does not
  // lose the ratio.
  EXPECT_EQ(form->wfPlasterMixRatio->currentText(), "1 : 5");
  EXPECT_TRUE(form->wfPlasterThicknessManualCheck->isChecked());
  EXPECT_DOUBLE_EQ(form->wfPlasterThicknessCm->value(), 1.5);
  EXPECT_EQ(form->wfFinishGroup->currentData(), "granite_adhesive");  // the stored group wins over the type's
  EXPECT_EQ(form->wfFinishMode->currentData(), "enabled");
  // Read from the stored text "3,5 m2/sak", with the comma as the decimal mark.
  EXPECT_DOUBLE_EQ(form->wfFinishCoveragePerBag->value(), 3.5);
  EXPECT_DOUBLE_EQ(form->wfWaste->value(), 10.0);
  // The older payload has no sketch keys, which must load as an empty sketch and not as an error.
  EXPECT_EQ(form->wfSketchSummaryLabel->text(), "Sketch kosong.");
  const Json saved = form->get_data();
  EXPECT_DOUBLE_EQ(saved["wfThicknessMm"].get<double>(), 15.0);
  EXPECT_EQ(saved["wfMaterialProduct"], "Perekat Granit B");

  // The default thickness, or a stored mode that is not "manual", takes the default.
  form->load_saved_item_for_edit(5, Json{{"wfMaterialMode", "conventional_plaster"}, {"wfThicknessMm", 25}});
  EXPECT_FALSE(form->wfPlasterThicknessManualCheck->isChecked());
  form->load_saved_item_for_edit(6, Json{{"wfPlasterMode", "conventional_plaster"}, {"wfPlasterThicknessCm", 4.0},
                                         {"wfPlasterThicknessMode", "default"}});
  EXPECT_DOUBLE_EQ(form->wfPlasterThicknessCm->value(), 2.5);
  // A text that is no number in a numeric field is reported as an input error and not quietly read
  // as zero.
  EXPECT_THROW(form->load_saved_item_for_edit(7, Json{{"wfWaste", "x"}}), InvalidInputError);
}

TEST(HybridWallFinishForm, EditModeDraftsAndPdf) {
  ScriptedDialogResponder dialogs;
  auto form = make_form();
  form->set_finish_type_options({"Keramik 30x60"});
  form->set_material_product_rows(materials());
  form->load_saved_item_for_edit(9, Json{{"wfMark", "WF-09"}, {"wfType", "Keramik 30x60"}});
  EXPECT_EQ(form->wfEditStatusLabel->text(), "Mode edit: WF-09");
  EXPECT_EQ(form->wfSketchActionStack->currentIndex(), 1);
  EXPECT_EQ(form->btn_add->text(), "UPDATE WALL_FINISH KE PROYEK");
  // Applying a sketch while editing marks the item as changed, and the status label switches from
  // naming the item to announcing a waiting update.
  form->_apply_sketch_payload(panel_payload());
  EXPECT_TRUE(form->has_pending_edit_changes());
  EXPECT_EQ(form->wfEditStatusLabel->text(), "Perubahan WF-09 siap diupdate.");
  // A draft describes the form's contents only. It leaves out the id of the item being edited, and
  // taking it must not count as saving, so the pending mark survives.
  const Json draft = form->export_draft_data();
  EXPECT_FALSE(draft.contains("_edit_item_id"));
  EXPECT_TRUE(form->has_pending_edit_changes());

  QSignalSpy added(form.get(), &BaseForm::item_added);
  // The edit page's own button emits the same signal as the add button. The payload now carries id
  // 9, which tells the receiver to update that item, and the pending mark is cleared.
  form->wfSketchCommitBtn->click();
  ASSERT_EQ(added.count(), 1);
  EXPECT_EQ(added.at(0).at(0).value<Json>()["_edit_item_id"], 9);
  EXPECT_FALSE(form->has_pending_edit_changes());
  form->clear_edit_mode();
  EXPECT_EQ(form->btn_add->text(), "TAMBAH WALL_FINISH KE PROYEK");

  auto restored = make_form();
  // The lists come before the draft, because the stored finish type has to be found among the
  // combo's options.
  restored->set_finish_type_options({"Keramik 30x60"});
  restored->set_material_product_rows(materials());
  restored->restore_draft_data(draft);
  EXPECT_FALSE(restored->has_pending_edit_changes());
  // Comparing whole payloads catches any field that a restore would drop or alter.
  EXPECT_EQ(restored->export_draft_data(), draft);

  // The page lists only the layers in use, with what the form holds.
  form->wfPlasterMode->setCurrentIndex(form->wfPlasterMode->findData("conventional_plaster"));
  const QString path = QString::fromStdString((test::make_temp_dir("wall_finish_pdf") / "WF.pdf").string());
  ASSERT_EQ(form->export_sketch_pdf_to_path(path), path);
  const std::string text = test::pdftotext(path.toStdString());
  // The net area and perimeter are the panel's. The 4.00 is the coverage of the adhesive that the
  // type's name selected, and the last text is the plaster mode switched on just above.
  for (const char* expected : {"WF-09", "Keramik", "Net 6.51", "11.60 m", "4.00 m2/sak",
                               "Adukan biasa"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
  // The skim coat was never switched on, so even its name must be missing from the page.
  EXPECT_EQ(text.find("Acian"), std::string::npos) << text;
  EXPECT_EQ(text.find("0.00 sak"), std::string::npos) << text;

  form->_clear_sketch();
  // With the sketch gone the export stops at a message and returns nullopt; no file prompt is
  // scripted for it.
  EXPECT_EQ(form->export_sketch_pdf(), std::nullopt);
  EXPECT_EQ(dialogs.last()->text, "Belum ada gambar sketch wall finish yang bisa diexport.");
}

// Saved for looking at: every layer in use, at the size a user sees the form.
TEST(HybridWallFinishForm, ScreenGrab) {
  ScriptedDialogResponder dialogs;
  auto form = make_form();
  form->set_material_product_rows(materials());
  std::vector<WallFinishTypeRecord> types(1);
  types[0].type_name = "Keramik 30x60";
  form->set_finish_type_rows(types);
  EXPECT_EQ(form->wfFinishMode->currentData(), "enabled");
  form->wfPlasterMode->setCurrentIndex(2);
  form->wfAcianMode->setCurrentIndex(1);
  form->_apply_sketch_payload(panel_payload());
  // Writes a picture and compares it with nothing, so a change in looks does not fail this test.
  test::save_grab(*form, "wall_finish_form", 1100, 820);
}

}  // namespace
}  // namespace kalvoro::ui
