// The masonry wall form's sketch road: the workspace it opens, the payloads it takes back
// (through a workspace that emits scripted payloads), the edit texts and drafts, and the
// road from the workspace to a stored item in the architecture window.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QStatusBar>

#include <memory>
#include <set>

#include "core/common/errors.h"
#include "core/pdf/poppler_probe.h"
#include "support/sketch_canvas_driver.h"
#include "support/test_env.h"

#include "ui/architecture/architecture_main_window.h"
#include "ui/architecture/masonry_wall_form.h"
#include "ui/kit/qt_printers.h"
#include "ui/kit/scripted_dialog_responder.h"
#include "ui/shell/main_window_test_support.h"
#include "ui/sketches/masonry_sketch_canvas.h"

namespace kalvoro::ui {
namespace {

// The unique_ptr takes over the raw pointer from the factory. The tests declare their dialog
// responder before the form, so the form is destroyed first.
std::unique_ptr<MasonryWallForm> make_form() {
  return std::unique_ptr<MasonryWallForm>(BaseForm::create<MasonryWallForm>());
}

// Opens the form's workspace and lets it hand back each payload in turn.
std::vector<Json> open_with_payloads(MasonryWallForm& form, ScriptedDialogResponder& dialogs,
                                     const std::vector<Json>& payloads) {
  // The script below fills this by reference while the click runs. If no dialog opens it stays
  // empty, which the callers notice through their size check or through at().
  std::vector<Json> seen_options;
  dialogs.push(ScriptedAnswer::dialog([&](QDialog& dialog) {
    // The cast to a reference throws if some other dialog opens, so a wrong dialog can't pass
    // unnoticed.
    auto& workspace = dynamic_cast<MasonrySketchDialog&>(dialog);
    // Read before the first payload is emitted, so it shows what the form handed in and nothing
    // that a payload changed.
    seen_options.push_back(workspace.get_sketch_payload());
    // The signal is raised directly, which lets a test send malformed rows that drawing by hand
    // would not produce.
    for (const Json& payload : payloads) emit workspace.applied(payload);
    // The payloads reach the form through the signal, so they must count even though the dialog
    // ends as rejected.
    return int(QDialog::Rejected);
  }));
  // The answer has to be queued before this click, because the dialog runs inside it. The lambda's
  // references to local variables are valid for the same reason.
  form.mwWorkspaceOpenBtn->click();
  return seen_options;
}

// One scripted session covers the way in and the way back; two direct payloads then separate keys
// that are missing from keys that are present but empty.
TEST(MasonryWallFormSketch, WorkspaceOpensWithTheFormsStateAndItsPayloadsApply) {
  ScriptedDialogResponder dialogs;
  auto form = make_form();
  // Ticked first so that two things become visible: the session still starts with the finish off,
  // and the null in the payload leaves the tick alone.
  form->mwCeramicEnabled->setChecked(true);
  // The payload mixes good and unusable values on purpose: a segment without a height, a selection
  // holding a text and a negative index, a null switch, and a finish assignment that isn't an
  // object.
  const std::vector<Json> seen = open_with_payloads(
      *form, dialogs,
      {Json::parse(R"({"mark": "MW-07", "floor": "Lantai 2", "segment_prefix": "MW-07",
          "segments": [{"length_m": 4.0, "height_m": 3.0}, {"length_m": 2.5}],
          "openings": [{"segment_index": 0, "width_m": 0.9, "height_m": 2.1, "qty": 1}],
          "selected_segment_index": 1, "selected_segment_indices": [0, "x", -2],
          "mwTypeName": "Clay Brick 120", "mwWaste": 0, "mwPlasterThicknessMm": 0,
          "mwWallFinishEnabled": false, "mwCeramicEnabled": null, "mwWallFinishMaterial": "Granit",
          "mwWallFinishSizeLabel": "600x600", "mwWallFinishWaste": 0,
          "finish_assignments": ["no row", {"segment_index": 0, "wall_finish_enabled": true,
            "wall_finish_material": "Marmer", "wall_finish_size_label": "300x300", "wall_finish_waste": 3}]})")});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0]["mark"], "MW-01");
  EXPECT_EQ(seen[0]["floor"], "Lantai 1");
  // The form's wall finish seeds the editor's settings, but a session starts with no finish.
  EXPECT_EQ(seen[0]["mwCeramicEnabled"], false);

  EXPECT_EQ(form->mwMark->text(), "MW-07");
  EXPECT_EQ(form->mwFloor->text(), "Lantai 2");
  EXPECT_DOUBLE_EQ(form->mwThickness->value(), 120.0);  // the wall type's defaults
  // The user's zeros reach the form.
  EXPECT_DOUBLE_EQ(form->mwWaste->value(), 0.0);
  EXPECT_DOUBLE_EQ(form->mwPlasterThicknessMm->value(), 0.0);
  EXPECT_DOUBLE_EQ(form->mwCeramicWaste->value(), 0.0);
  // A present null under the leading name leaves the flag.
  EXPECT_TRUE(form->mwCeramicEnabled->isChecked());
  EXPECT_EQ(form->_wall_finish_material_text(), "Granit");
  // The text entry is dropped; only the assignment that is an object is stored.
  EXPECT_EQ(form->_sketch_finish_assignments.size(), 1u);
  EXPECT_EQ(form->_selected_sketch_segment_index, 1);
  // From [0, "x", -2] only 0 is usable, and the primary index 1 is added to the set.
  EXPECT_EQ(form->_selected_sketch_segment_indices, (std::set<int>{0, 1}));
  // Segments that arrive without a family take the payload's segment prefix.
  EXPECT_EQ(form->_sketch_segments[1]["base_mark"], "MW-07");
  // The length is 4.0 + 2.5 = 6.5 m. The second segment has no height and counts with 3 m, giving
  // 6.5 x 3 = 19.50 m2 gross, and the opening is 0.9 x 2.1 = 1.89 m2.
  EXPECT_EQ(form->mwWorkspaceSummaryLabel->text(),
            "MW 2 seg | L 6500 mm | Gross 19.50 m2 | H 3000 mm | OP 1.89 m2 | KP 0 | BP 0 | K 0");
  EXPECT_DOUBLE_EQ(form->mwLength->value(), 6500.0);
  // The assignment's finish and the form's own finish join the item's materials.
  ASSERT_EQ(form->_workspace_material_db_rows.size(), 2u);
  // Rows from the assignments come before the form's own finish, so the order of this list matters
  // as well as its content.
  EXPECT_EQ(form->_workspace_material_db_rows[0].display, "Marmer | 300x300");
  EXPECT_EQ(form->_workspace_material_db_rows[1].display, "Granit | 600x600");

  // Floor and mark: a present empty floor clears it, a missing one keeps it; an empty mark
  // and prefix keep the mark. The wall finish switch follows its second name alone.
  form->mwCeramicEnabled->setChecked(false);
  form->_apply_sketch_payload(Json{{"floor", ""}, {"mark", ""}, {"segment_prefix", ""}, {"mwWallFinishEnabled", true}});
  EXPECT_EQ(form->mwFloor->text(), "");
  EXPECT_EQ(form->mwMark->text(), "MW-07");
  // The leading name is absent here, so the second one is read. In the first payload the null
  // under the leading name was present, and the false under the second name had no effect.
  EXPECT_TRUE(form->mwCeramicEnabled->isChecked());
  form->mwFloor->setText("Lantai 3");
  form->_apply_sketch_payload(Json::object());
  EXPECT_EQ(form->mwFloor->text(), "Lantai 3");
  // Neither of the last two payloads has segments, and the form ends with an empty sketch instead
  // of keeping the earlier drawing. The length box follows it down to 0.
  EXPECT_EQ(form->mwWorkspaceSummaryLabel->text(), "Sketch kosong.");
  EXPECT_DOUBLE_EQ(form->mwLength->value(), 0.0);
}

// A segment's family is fixed when it is drawn. Renaming the form's mark afterwards changes where
// new segments go, not where the old ones belong.
TEST(MasonryWallFormSketch, MarkChangesKeepDrawnSegmentsInTheirFamily) {
  ScriptedDialogResponder dialogs;
  auto form = make_form();
  form->_apply_sketch_payload(Json::parse(R"({"segments": [{"length_m": 4.0}, {"length_m": 2.0}]})"));
  EXPECT_EQ(form->_sketch_segment_prefix, "MW-01");
  form->mwMark->setText("MW-02");
  // In Qt, setText does not emit editingFinished, so the end of the user's typing has to be raised
  // by hand.
  emit form->mwMark->editingFinished();
  EXPECT_EQ(form->_sketch_segments[0]["base_mark"], "MW-01");
  // An empty payload list opens the workspace only to read what it was given; nothing is applied
  // to the form.
  const std::vector<Json> seen = open_with_payloads(*form, dialogs, {});
  EXPECT_EQ(seen.at(0)["mark"], "MW-02");  // new segments belong to MW-02
  // Both drawn segments belong to MW-01 while the current mark is MW-02, so none is active.
  EXPECT_TRUE(form->_active_masonry_segment_indexes().empty());
  EXPECT_EQ(form->get_data()["mwSketchTotalLengthM"], 6.0);  // both families count
}

// The checks run in order and stop at the first failure: an empty sketch is reported before the
// finish scope is looked at. Each step below removes one problem to uncover the next.
TEST(MasonryWallFormSketch, ValidationShowsTheFirstProblem) {
  ScriptedDialogResponder dialogs;
  auto form = make_form();
  EXPECT_FALSE(form->on_add_clicked());
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].title, "Validasi Error");
  EXPECT_EQ(dialogs.records()[0].text, "Sketch masonry wall masih kosong. Tambah segmen MW terlebih dahulu.");
  form->_apply_sketch_payload(Json::parse(R"({"segments": [{"length_m": 2.0, "height_m": 3.0}]})"));
  // The entry is found by its stored data rather than its visible label, so the test doesn't
  // depend on the wording or the order of the list.
  form->mwFinishScope->setCurrentIndex(form->mwFinishScope->findData("selected_segment"));
  EXPECT_FALSE(form->validate());
  EXPECT_EQ(dialogs.records().back().text,
            "Finish scope dipilih ke segmen tertentu, tetapi belum ada segmen host yang dipilih di sketch masonry.");
  // The sketch has one segment, so index 0 is a valid host and the scope check passes.
  form->_selected_sketch_segment_index = 0;
  EXPECT_TRUE(form->validate());
  // The preview is the engine's, without an edit id.
  const auto preview = form->_preview_masonry_result();
  // The preview is optional, so the test has to stop here when it is empty, before the
  // dereferences below.
  ASSERT_TRUE(preview.has_value());
  EXPECT_EQ(preview->mark, "MW-01");
  EXPECT_GT(preview->area_net, 0.0);
}

// Follows one form through loading for edit, changing, cancelling, restoring a draft and
// resetting, and checks at each stage whether the edit id is still part of the data.
TEST(MasonryWallFormSketch, EditTextsAndDrafts) {
  ScriptedDialogResponder dialogs;
  auto form = make_form();
  form->_apply_sketch_payload(Json::parse(R"({"segments": [{"length_m": 4.0, "height_m": 3.0}]})"));
  // Starting from the form's own data gives a complete item; the lines below then change only the
  // keys under test.
  Json stored = form->get_data();
  stored["mwMark"] = "MW-03";
  // The stored name carries a plaster suffix. After loading, the box shows plain "AAC 100", so the
  // suffix doesn't survive as part of the type name.
  stored["mwTypeName"] = "AAC 100 + Plaster 2 Side";
  stored["mwPlasterThicknessMm"] = 0;
  // With the mode missing, the stored coverage of 7.5 is enough for the form to switch to manual.
  // StoredItemReader shows the other case, where an explicit mode wins over the number.
  stored.erase("mwCoverageMode");
  stored["mwCoveragePerBag"] = 7.5;
  form->load_saved_item_for_edit(7, stored);
  EXPECT_EQ(form->btn_add->text(), "UPDATE MASONRY WALL KE PROYEK");
  EXPECT_EQ(form->mwEditStatusLabel->text(), "Mode edit aktif: MW-03");
  EXPECT_EQ(form->get_data()["_edit_item_id"], 7);
  EXPECT_EQ(form->mwTypeName->currentText(), "AAC 100");
  EXPECT_DOUBLE_EQ(form->mwPlasterThicknessMm->value(), 0.0);  // a stored 0 stays 0
  EXPECT_TRUE(form->mwCoverageManualCheck->isChecked());
  EXPECT_DOUBLE_EQ(form->mwCoveragePerBag->value(), 7.5);
  // Loading moves many boxes and even shortens the type name, yet none of that may count as a
  // change by the user.
  EXPECT_FALSE(form->has_pending_edit_changes());
  form->_apply_sketch_payload(Json::parse(R"({"segments": [{"length_m": 5.0}]})"));
  EXPECT_TRUE(form->has_pending_edit_changes());
  EXPECT_EQ(form->mwEditStatusLabel->text(), "Perubahan MW-03 sudah masuk ke form. Klik UPDATE untuk simpan.");
  // The draft leaves the edit id out even while the form is in edit mode, whereas get_data
  // includes it.
  EXPECT_FALSE(form->export_draft_data().contains("_edit_item_id"));

  // Cancelling ends the edit mode and clears the status text, but it isn't an undo: the sketch and
  // the values stay in the form.
  form->mwSketchCancelEditBtn->click();
  EXPECT_EQ(form->btn_add->text(), "TAMBAH MASONRY_WALL KE PROYEK");
  EXPECT_TRUE(form->mwEditStatusLabel->text().isEmpty());
  EXPECT_FALSE(form->get_data().contains("_edit_item_id"));
  EXPECT_EQ(form->mwMark->text(), "MW-03");  // the loaded values stay

  // A draft ends outside edit mode and brings the sketch and the plaster thickness back.
  form->load_saved_item_for_edit(9, stored);
  // An item was loaded under id 9 just before, so there is an edit mode for the draft to end.
  form->restore_draft_data(stored);
  EXPECT_FALSE(form->get_data().contains("_edit_item_id"));
  EXPECT_EQ(form->_sketch_segments.size(), 1u);
  EXPECT_DOUBLE_EQ(form->mwPlasterThicknessMm->value(), 0.0);
  // Export is offered only while there is a sketch, which makes this flag a handy probe for the
  // two resets below.
  EXPECT_TRUE(form->supports_sketch_pdf_export());
  // A reset has no undo: it asks first, and "No" keeps the sketch.
  dialogs.push(ScriptedAnswer::press(QMessageBox::No));
  form->mwWorkspaceClearBtn->click();
  // Filtering by kind keeps other message boxes out of the count.
  ASSERT_EQ(dialogs.records_of(DialogKind::Question).size(), 1u);
  EXPECT_EQ(dialogs.records_of(DialogKind::Question)[0].title, "Reset Workspace");
  EXPECT_EQ(dialogs.records_of(DialogKind::Question)[0].text,
            "Hapus semua segmen, marker dan finish sketch masonry dari form ini?\n\n"
            "Reset tidak bisa dibatalkan dengan Undo.");
  EXPECT_TRUE(form->supports_sketch_pdf_export());
  dialogs.push(ScriptedAnswer::press(QMessageBox::Yes));
  form->mwWorkspaceClearBtn->click();
  EXPECT_FALSE(form->supports_sketch_pdf_export());
  // An empty sketch resets without a question.
  form->mwSketchClearBtn->click();
  // The count stays at the two questions asked earlier, so the third click asked nothing.
  EXPECT_EQ(dialogs.records_of(DialogKind::Question).size(), 2u);
  EXPECT_EQ(form->mwWorkspaceSummaryLabel->text(), "Sketch kosong.");
}

// Reads stored items that are incomplete, partly unreadable or older, and checks which values are
// kept and which are replaced.
TEST(MasonryWallFormSketch, StoredItemReader) {
  ScriptedDialogResponder dialogs;
  auto form = make_form();
  // Segments without a family join the stored prefix; stored zeros stay zeros.
  form->load_saved_item_for_edit(3, Json::parse(R"({"mwMark": "MW-05", "mwSketchSegmentPrefix": "MW-05",
      "mwSketchSegments": [{"length_m": 2.0}, "no row", {"length_m": 1.0, "segment_prefix": "MW-06"}],
      "mwWaste": 0, "mwMortarCoeff": 0, "mwCoverageMode": "system_default", "mwCoveragePerBag": 0,
      "mwWallFinishWaste": 0, "mwThickness": "tebal", "mwHeight": 2.8, "mwPracticalLengthM": 0,
      "mwPracticalColumnWidthMm": 120.7})"));
  // The text entry is dropped, so the row that was third in the list is now at index 1.
  ASSERT_EQ(form->_sketch_segments.size(), 2u);
  EXPECT_EQ(form->_sketch_segments[0]["base_mark"], "MW-05");
  // A segment's own prefix wins over the item's stored prefix MW-05.
  EXPECT_EQ(form->_sketch_segments[1]["base_mark"], "MW-06");
  EXPECT_DOUBLE_EQ(form->mwWaste->value(), 0.0);
  // The form holds this value in a field of its own and hands it back through get_data, as the
  // last check of this block shows. Losing the 0 would change the item on its next save.
  EXPECT_DOUBLE_EQ(form->_legacy_mortar_coeff, 0.0);
  EXPECT_DOUBLE_EQ(form->mwCeramicWaste->value(), 0.0);
  EXPECT_FALSE(form->mwCoverageManualCheck->isChecked());
  EXPECT_DOUBLE_EQ(form->mwCoveragePerBag->value(), 10.0);  // outside manual: the default comes back
  EXPECT_DOUBLE_EQ(form->mwThickness->value(), 50.0);  // an unreadable length: the box's minimum
  // Items store metres while the box shows millimetres, so 2.8 becomes 2800.
  EXPECT_DOUBLE_EQ(form->mwHeight->value(), 2800.0);
  // Unlike the waste and the mortar coefficient, a practical column length of 0 isn't kept: it
  // comes back as 3.0 m.
  EXPECT_EQ(form->_practical_column_defaults["length_m"], 3.0);
  // The width is held in whole millimetres, and 120.7 is cut to 120 rather than rounded up.
  EXPECT_EQ(form->_practical_column_defaults["width_mm"], 120);
  EXPECT_EQ(form->get_data()["mwMortarCoeff"], 0.0);

  // An older item without sketch rows: its height shows, the sketch is empty and the add is
  // refused until a sketch is drawn.
  form->restore_draft_data(Json::parse(R"({"mwMark": "MW-09", "mwLength": 4.0, "mwHeight": 3.0})"));
  EXPECT_DOUBLE_EQ(form->mwHeight->value(), 3000.0);
  // The stored length of 4.0 isn't shown, because the length box follows the sketch and the sketch
  // is empty.
  EXPECT_DOUBLE_EQ(form->mwLength->value(), 0.0);
  EXPECT_EQ(form->mwWorkspaceSummaryLabel->text(), "Sketch kosong.");
  EXPECT_FALSE(form->on_add_clicked());
  EXPECT_EQ(dialogs.records().back().text, "Sketch masonry wall masih kosong. Tambah segmen MW terlebih dahulu.");
  // The form was editing item 3 until the draft was restored, so the add wording shows that the
  // edit mode has ended.
  EXPECT_EQ(form->btn_add->text(), "TAMBAH MASONRY_WALL KE PROYEK");

  // A list is no draft.
  form->load_saved_item_for_edit(4, form->get_data());
  // The array must be ignored as a whole. If it were handled like an empty draft, it would end the
  // edit that was just started.
  form->restore_draft_data(Json::array({1, 2}));
  EXPECT_TRUE(form->get_data().contains("_edit_item_id"));
  // A reset keeps the edit as it was.
  form->_apply_sketch_payload(Json::parse(R"({"segments": [{"length_m": 1.0}]})"));
  dialogs.push(ScriptedAnswer::press(QMessageBox::Yes));
  form->mwWorkspaceClearBtn->click();
  // Clearing the sketch counts as a change to the item being edited, so there is still something
  // to save.
  EXPECT_TRUE(form->has_pending_edit_changes());
}

// Without a sketch, the interactive export shows a message and returns no path, while the variant
// that is given a path throws. With a sketch, the test goes through the note rows, the proposed
// file names and the written page.
TEST(MasonryWallFormSketch, SketchPdfPageWithItsNotes) {
  ScriptedDialogResponder dialogs;
  auto form = make_form();
  EXPECT_EQ(form->export_sketch_pdf(), std::nullopt);
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].title, "Export Sketch PDF");
  EXPECT_EQ(dialogs.records()[0].text, "Belum ada gambar sketch masonry wall yang bisa diexport.");
  EXPECT_THROW(form->export_sketch_pdf_to_path("/tmp/none.pdf"), InvalidInputError);

  // Two walls meet at a right angle at (4, 0), with one opening halfway along the first.
  form->_apply_sketch_payload(Json::parse(R"({"segments": [
      {"start_x": 0, "start_y": 0, "end_x": 4, "end_y": 0, "length_m": 4.0, "height_m": 3.0},
      {"start_x": 4, "start_y": 0, "end_x": 4, "end_y": 2.5, "length_m": 2.5, "height_m": 3.0}],
    "openings": [{"segment_index": 0, "width_m": 0.9, "height_m": 2.1, "qty": 1, "position_ratio": 0.5}]})"));
  const DrawingNoteRows notes = form->_masonry_sketch_info_rows();
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes[0].first, "Element");
  // The net area is the gross area less the opening: 6.5 x 3.0 = 19.50, minus 0.9 x 2.1 = 1.89,
  // leaves 17.61 m2.
  EXPECT_EQ(notes[0].second, "MW-01 | AAC 100 | t100 mm | 2 seg | 17.61 m2");
  // Finds a note by its label, so the checks don't depend on the order of the rows. A missing
  // label gives an empty text, which then fails the comparison.
  const auto row = [&notes](const QString& label) {
    for (const auto& [key, value] : notes) {
      if (key == label) return value;
    }
    return QString();
  };
  EXPECT_EQ(row("Panjang"), "6.50 m");
  EXPECT_EQ(row("Floor"), "Lantai 1");

  // The proposed names: the mark made safe, else "Masonry"; the page title keeps "MW".
  const QString date = QDate::currentDate().toString("yyyyMMdd");
  // Cancelling ends the export without writing, but the record still holds the proposed name,
  // which is all that this part needs.
  dialogs.push(ScriptedAnswer::cancel_any());
  form->mwMark->setText("MW 01/A");
  EXPECT_EQ(form->export_sketch_pdf(), std::nullopt);
  // The space and the slash both become underscores; a slash left in the name would be read as a
  // folder.
  EXPECT_EQ(QFileInfo(dialogs.records().back().directory).fileName(), "MW_01_A_Sketch_" + date + ".pdf");
  form->mwMark->clear();
  dialogs.push(ScriptedAnswer::cancel_any());
  form->export_sketch_pdf();
  EXPECT_EQ(QFileInfo(dialogs.records().back().directory).fileName(), "Masonry_Sketch_" + date + ".pdf");

  const QString path = QString::fromStdString((::kalvoro::test::make_temp_dir("masonry_pdf") / "MW.PDF").string());
  dialogs.push(ScriptedAnswer::path(path));
  // The chosen name already ends in "PDF" in capitals, and the path comes back unchanged, with no
  // second suffix.
  ASSERT_EQ(form->export_sketch_pdf(), path);
  const std::string info = ::kalvoro::test::pdfinfo(path.toStdString());
  EXPECT_EQ(::kalvoro::test::pdfinfo_field(info, "Pages"), "1");
  // The mark was cleared above, so this is the title for a form without a mark.
  EXPECT_EQ(::kalvoro::test::pdfinfo_field(info, "Title"), "MW Sketch");
  const std::string text = ::kalvoro::test::pdftotext(path.toStdString());
  EXPECT_NE(text.find("AAC 100 | t100"), std::string::npos) << text;
  EXPECT_NE(text.find("Lantai 1"), std::string::npos) << text;
}

using test::WorkspaceTest;

// Drives the real workspace with its own boxes and buttons instead of scripted payloads, then
// follows the result through the form and the window into the database.
TEST_F(WorkspaceTest, WorkspaceToStoredItemThroughTheArchitectureWindow) {
  const long long project = make_project("Rumah Arsitek", "architecture");
  auto* window = open_window<ArchitectureMainWindow>(WindowStart::for_routing);
  window->load_project(project);
  auto* form = dynamic_cast<MasonryWallForm*>(window->get_form("masonry_wall"));
  ASSERT_NE(form, nullptr);

  dialogs.push(ScriptedAnswer::dialog([](QDialog& dialog) {
    auto& workspace = dynamic_cast<MasonrySketchDialog&>(dialog);
    workspace.segment_length->setValue(4000);
    workspace.segment_height->setValue(3000);
    workspace.add_segment_btn->click();
    // Only the length is changed between the two adds. The height stays at 3000 for the second
    // segment, which the gross area of 19.50 m2 below relies on.
    workspace.segment_length->setValue(2500);
    workspace.add_segment_btn->click();
    // The opening is put straight into the workspace's list, so placing it by mouse isn't part of
    // this test.
    workspace._openings = Json::parse(R"([{"segment_index": 0, "width_m": 0.9, "height_m": 2.1, "qty": 1,
                                           "position_ratio": 0.5}])");
    workspace.save_top_btn->click();
    return int(QDialog::Rejected);  // closed after "Simpan ke Form"
  }));
  form->mwWorkspaceOpenBtn->click();
  // Problems inside the script are collected by the responder, so they have to be asked for before
  // the results are trusted.
  ASSERT_TRUE(dialogs.script_errors().empty());
  // The text equals the one in the scripted payload test: the same lengths, heights and opening
  // give the same summary on either road.
  EXPECT_EQ(form->mwWorkspaceSummaryLabel->text(),
            "MW 2 seg | L 6500 mm | Gross 19.50 m2 | H 3000 mm | OP 1.89 m2 | KP 0 | BP 0 | K 0");

  form->btn_add->click();
  const std::vector<ItemRecord> items = get_database().get_items(project);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].element_type, "masonry_wall");
  EXPECT_EQ(items[0].data["mwMark"], "MW-01");
  EXPECT_EQ(items[0].data["mwFloor"], "Lantai 1");
  EXPECT_EQ(items[0].data["mwSketchSegments"].size(), 2u);
  EXPECT_DOUBLE_EQ(items[0].data["mwPlasterThicknessMm"].get<double>(), 15.0);
  // The window's re-application of the family template keeps the form's values.
  EXPECT_DOUBLE_EQ(form->mwPlasterThicknessMm->value(), 15.0);
  EXPECT_EQ(form->_sketch_segments.size(), 2u);

  // A second click with nothing changed must not add a copy: the project still holds one item and
  // the status bar says that there is no change.
  form->btn_add->click();
  EXPECT_EQ(get_database().get_items(project).size(), 1u);
  EXPECT_TRUE(window->statusBar()->currentMessage().startsWith("Tidak ada perubahan"))
      << window->statusBar()->currentMessage().toStdString();
}

// The form's mark, floor, height, thickness and selection reach the workspace as its first
// values, and a session that changes nothing hands them back: INPUT then finds nothing to
// store.
TEST_F(WorkspaceTest, FormValuesOpenTheWorkspaceAndAnUnchangedSessionStoresTheSamePayload) {
  const long long project = make_project("Rumah Arsitek", "architecture");
  auto* window = open_window<ArchitectureMainWindow>(WindowStart::for_routing);
  window->load_project(project);
  auto* form = dynamic_cast<MasonryWallForm*>(window->get_form("masonry_wall"));
  ASSERT_NE(form, nullptr);
  // The mark, the floor and the thickness differ from what a new form shows, so a workspace that
  // opened with its own defaults would be noticed.
  form->mwMark->setText("MW-04");
  emit form->mwMark->editingFinished();
  form->mwFloor->setText("Lantai 3");
  form->mwHeight->setValue(3200);
  form->mwThickness->setValue(150);

  // The values are copied out while the dialog is open, because the checks run after it has
  // closed.
  struct Seen {
    QString mark, floor;
    double height_m = 0.0, thickness_mm = 0.0, segment_height_mm = 0.0;
    std::set<int> selection;
  };
  const auto seen_of = [](const MasonrySketchDialog& workspace) {
    return Seen{workspace.mark_edit->text(),       workspace.floor_edit->text(),
                workspace._default_wall_height_m,  workspace.wall_thickness->value(),
                workspace.segment_height->value(), workspace._selected_segment_indices};
  };
  Seen first;
  dialogs.push(ScriptedAnswer::dialog([&](QDialog& dialog) {
    auto& workspace = dynamic_cast<MasonrySketchDialog&>(dialog);
    // Read before any input, so it holds the opening state and not the effect of the segments
    // added next.
    first = seen_of(workspace);
    workspace.segment_length->setValue(4000);
    workspace.add_segment_btn->click();
    workspace.segment_length->setValue(2500);
    workspace.add_segment_btn->click();
    workspace.save_top_btn->click();
    return int(QDialog::Rejected);
  }));
  form->mwWorkspaceOpenBtn->click();
  ASSERT_TRUE(dialogs.script_errors().empty());
  EXPECT_EQ(first.mark, "MW-04");
  EXPECT_EQ(first.floor, "Lantai 3");
  // The form's height is in millimetres and the workspace's default wall height in metres, so 3200
  // arrives as 3.2, while the segment box below shows 3200 again.
  EXPECT_DOUBLE_EQ(first.height_m, 3.2);
  EXPECT_DOUBLE_EQ(first.segment_height_mm, 3200.0);
  EXPECT_DOUBLE_EQ(first.thickness_mm, 150.0);
  EXPECT_TRUE(first.selection.empty());

  form->btn_add->click();
  std::vector<ItemRecord> items = get_database().get_items(project);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].data["mwMark"], "MW-04");
  EXPECT_EQ(items[0].data["mwFloor"], "Lantai 3");
  ASSERT_EQ(items[0].data["mwSketchSegments"].size(), 2u);

  // A session that looks at the drawing, picks the selected segment again and saves. The
  // first reopening takes the selected segment's height and length into the KP and BP
  // inputs; from then on a session hands back what it was given.
  const auto look_and_save = [&]() {
    Seen seen;
    dialogs.push(ScriptedAnswer::dialog([&](QDialog& dialog) {
      auto& workspace = dynamic_cast<MasonrySketchDialog&>(dialog);
      seen = seen_of(workspace);
      // A negative index means that nothing is selected. The script then closes without saving,
      // and the empty selection fails the comparison in the loop below instead of the row access
      // going out of range.
      const int picked = workspace._selected_segment_index;
      if (picked < 0) return int(QDialog::Rejected);
      const Json& row = workspace._segments[static_cast<size_t>(picked)];
      // The midpoint lies on the wall and away from both ends, in the drawing's own coordinates;
      // the driver turns it into a screen position.
      const QPointF middle((row["start_x"].get<double>() + row["end_x"].get<double>()) / 2.0,
                           (row["start_y"].get<double>() + row["end_y"].get<double>()) / 2.0);
      MasonrySketchCanvas& canvas = *workspace.canvas;
      ::kalvoro::test::SketchCanvasDriver driver(
          canvas, [&](const QPointF& w) { return canvas._screen_point_of_last_paint(w); });
      // The mapping to the screen uses the last paint, so the canvas has to be painted before the
      // click.
      driver.paint();
      driver.click(middle);
      workspace.save_top_btn->click();
      return int(QDialog::Rejected);
    }));
    form->mwWorkspaceOpenBtn->click();
    EXPECT_TRUE(dialogs.script_errors().empty());
    form->btn_add->click();
    return seen;
  };
  // Both sessions run completely, one after the other, before the first comparison. The second one
  // therefore opens with what the first one saved.
  for (const Seen& seen : {look_and_save(), look_and_save()}) {
    EXPECT_EQ(seen.mark, "MW-04");
    EXPECT_EQ(seen.floor, "Lantai 3");
    EXPECT_DOUBLE_EQ(seen.height_m, 3.2);
    EXPECT_DOUBLE_EQ(seen.thickness_mm, 150.0);
    // The segment added last, at index 1, was selected when the first session was saved, and
    // picking it again keeps the selection as it was.
    EXPECT_EQ(seen.selection, (std::set<int>{1}));
  }
  items = get_database().get_items(project);
  ASSERT_EQ(items.size(), 1u);
  // These are the height and the length of the selected second segment, 3.2 m and 2.5 m, as taken
  // over by the first reopening.
  EXPECT_EQ(items[0].data["mwPracticalLengthM"], 3.2);
  EXPECT_EQ(items[0].data["mwPracticalBeamLengthM"], 2.5);
  // This is the message from the last click on add, so the second look found nothing to store.
  EXPECT_TRUE(window->statusBar()->currentMessage().startsWith("Tidak ada perubahan"))
      << window->statusBar()->currentMessage().toStdString();
}

TEST_F(WorkspaceTest, DraftSurvivesAProjectSwitchAndTheToolbarWritesTheSketchPdf) {
  const long long first = make_project("Rumah A", "architecture");
  const long long second = make_project("Rumah B", "architecture");
  auto* window = open_window<ArchitectureMainWindow>(WindowStart::for_routing);
  window->load_project(first);
  auto* form = dynamic_cast<MasonryWallForm*>(window->get_form("masonry_wall"));
  ASSERT_NE(form, nullptr);
  form->_apply_sketch_payload(Json::parse(R"({"mark": "MW-04", "segments": [
      {"start_x": 0, "start_y": 0, "end_x": 3, "end_y": 0, "length_m": 3.0, "height_m": 3.0}]})"));
  // The form's own data is loaded back under an id, simply to put the form into edit mode before
  // the switch.
  form->load_saved_item_for_edit(7, form->get_data());
  ASSERT_TRUE(form->get_data().contains("_edit_item_id"));

  window->load_project(second);
  ::kalvoro::test::settle();
  window->load_project(first);
  ::kalvoro::test::settle();
  // The form is fetched again by name, so the checks look at the one that the window uses after
  // the switches and not at the earlier pointer.
  form = dynamic_cast<MasonryWallForm*>(window->get_form("masonry_wall"));
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->mwMark->text(), "MW-04");
  EXPECT_EQ(form->_sketch_segments.size(), 1u);
  EXPECT_FALSE(form->get_data().contains("_edit_item_id"));  // outside edit mode

  // The chosen path has no suffix, so the export has to add ".pdf" itself, as the next lines
  // check.
  const QString path = QString::fromStdString((::kalvoro::test::make_temp_dir("masonry_toolbar") / "MW-04").string());
  dialogs.push(ScriptedAnswer::path(path));
  window->export_sketch_pdf();
  const QString written = path + ".pdf";
  // The test stops here if no file was written, since both PDF checks below need to read it.
  ASSERT_TRUE(QFileInfo::exists(written));
  EXPECT_EQ(::kalvoro::test::pdfinfo_field(::kalvoro::test::pdfinfo(written.toStdString()), "Pages"), "1");
  const std::string text = ::kalvoro::test::pdftotext(written.toStdString());
  // The restored mark and the wall type stand together on the page, so the PDF was made from the
  // draft that came back.
  EXPECT_NE(text.find("MW-04 | AAC 100"), std::string::npos) << text;
}

}  // namespace
}  // namespace kalvoro::ui
