// The wall tab's form: its two embedded field forms reached through aliases, the two
// sketch slots, INPUT of one item per segment, the road through the real wall sketch run
// modally, drafts, the merge of saved sketches and the sketch PDF.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "support/test_env.h"
#include "ui/forms/retwall_form.h"
#include "ui/forms/wall_form.h"
#include "ui/forms/wall_form_legacy.h"
#include "ui/kit/scripted_dialog_responder.h"
#include "ui/sketches/wall_sketch_dialog.h"

namespace kalvoro::ui {
namespace {

// One drawn row, 3 m high and 0.2 m thick, with its length taken from the end points. The extras
// are written last, so they replace a default of the same key: {"thick_m", 0.6} overrides the 0.2.
Json segment(double x0, double y0, double x1, double y1, Json extra = Json::object()) {
  Json row{{"start_x", x0}, {"start_y", y0}, {"end_x", x1}, {"end_y", y1},
           {"length_m", std::hypot(x1 - x0, y1 - y0)}, {"base_mark", "W-01"}, {"height_m", 3.0}, {"thick_m", 0.2}};
  for (const auto& [key, value] : extra.items()) row[key] = value;
  return row;
}

// Rows without a mark get W-01-1, W-01-2 and so on by position; a mark passed in is kept. The
// lengths in the summary are fixed numbers that do not follow the rows, and the type is wall, so a
// test that needs a retaining wall has to overwrite wall_type.
Json wall_payload(Json rows, int selected = 0) {
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i].contains("mark")) rows[i]["mark"] = "W-01-" + std::to_string(i + 1);
  }
  return Json{{"wall_type", "wall"}, {"segments", rows}, {"selected_segment_index", selected},
              {"selected_node_key", nullptr}, {"template_props", {{"base_mark", "W-01"}}},
              {"summary", {{"wall_type", "wall"}, {"segment_count", rows.size()}, {"total_length", 3.0},
                           {"bounding_length_m", 1.0}, {"bounding_width_m", 1.0}, {"mark", "W-01"}}}};
}

std::unique_ptr<WallForm> make_form() { return std::unique_ptr<WallForm>(BaseForm::create<WallForm>()); }

// Returns what the spy has caught since it was made, oldest first. The tests do not clear their
// spies, so an index counts over earlier clicks too.
std::vector<Json> emitted(const QSignalSpy& spy) {
  std::vector<Json> out;
  for (const auto& args : spy) out.push_back(args.at(0).value<Json>());
  return out;
}

TEST(WallForm, BuildsAsASketchFirstFormWithAliasedFields) {
  const auto form = make_form();
  EXPECT_EQ(form->title, "Input Data Dinding (Wall / RetWall)");
  EXPECT_FALSE(form->prefers_local_add_button());
  ASSERT_NE(form->btn_add, nullptr);
  EXPECT_EQ(form->btn_add->text(), "INPUT WALL KE PROYEK");
  EXPECT_EQ(form->wallSketchSummaryLabel->text(), "Sketch wall kosong.");
  // Pointer equality: the alias hands out the embedded form's own widget, so a value set through
  // either name is the same value.
  EXPECT_EQ(form->field("wallMark"), form->_wall_form->wallMark);
  EXPECT_EQ(form->field("retMark"), form->_retwall_form->retMark);
  EXPECT_EQ(form->field("retConcrete"), form->_retwall_form->retConcrete);
  for (QGroupBox* group : form->_wall_form->findChildren<QGroupBox*>()) EXPECT_TRUE(group->isHidden());
  for (QGroupBox* group : form->_retwall_form->findChildren<QGroupBox*>()) EXPECT_TRUE(group->isHidden());
  EXPECT_TRUE(form->_retwall_form->isHidden());

  // Without a sketch the fields are the single item.
  QSignalSpy added(form.get(), &BaseForm::item_added);
  EXPECT_TRUE(form->on_add_clicked());
  ASSERT_EQ(added.count(), 1);
  const Json wall = emitted(added)[0];
  EXPECT_EQ(wall["wallMark"], "");
  EXPECT_EQ(wall["wallGrid"], "-");
  EXPECT_DOUBLE_EQ(wall["wallLength"].get<double>(), 5.0);
  EXPECT_DOUBLE_EQ(wall["wallThick"].get<double>(), 0.15);
  EXPECT_DOUBLE_EQ(wall["wallEmbedDepth"].get<double>(), 0.0);
  // A plain wall carries no element type, while a retaining wall names its own below; both leave
  // through the same signal.
  EXPECT_FALSE(wall.contains("__element_type__"));
  // The type is trimmed and compared without regard to case. Text that is not recognised falls
  // back to the plain wall, as the last check shows.
  form->set_wall_type(" RETWALL ");
  EXPECT_TRUE(form->_is_retwall_mode());
  EXPECT_TRUE(form->on_add_clicked());
  const Json ret = emitted(added)[1];
  EXPECT_EQ(ret["__element_type__"], "retwall");
  EXPECT_EQ(ret["retConcrete"], "K250");
  EXPECT_EQ(ret.size(), 35u);
  form->set_wall_type("anything");
  EXPECT_FALSE(form->_is_retwall_mode());
}

TEST(WallForm, TheFieldsAndTheSketchedItemsAreByteForByteTheStoredPayloads) {
  const Json stored = Json::parse(test::read_file(test::fixture_file("payloads/wall_payloads.json")));
  const auto form = make_form();
  // Comparing the dumps covers key order and the way numbers are written as well as the values.
  // The fixture's entries are reached by position, so inserting one before them shifts what is
  // compared.
  EXPECT_EQ(form->_wall_form->get_data().dump(), stored[12]["payload"].dump());
  EXPECT_EQ(form->_retwall_form->get_data().dump(), stored[20]["payload"].dump());

  QSignalSpy added(form.get(), &BaseForm::item_added);
  form->_apply_wall_sketch_payload(stored[13]["payload"]["wallSketchPayload"]);
  ASSERT_TRUE(form->on_add_clicked());
  ASSERT_EQ(added.count(), 2);
  EXPECT_EQ(emitted(added)[1].dump(), stored[13]["payload"].dump());

  // The type has to be switched before the payload is applied, because a payload of the type not
  // shown just fills its slot and leaves the fields alone.
  form->set_wall_type("retwall");
  form->_apply_wall_sketch_payload(stored[21]["payload"]["retwallSketchPayload"]);
  ASSERT_TRUE(form->on_add_clicked());
  // Two items from the wall and two from the retaining wall, since the same spy has counted from
  // the start; index 3 is the last of them.
  ASSERT_EQ(added.count(), 4);
  EXPECT_EQ(emitted(added)[3].dump(), stored[21]["payload"].dump());
}

TEST(WallForm, DrawnThroughTheRealSketchOneItemPerSegment) {
  ScriptedDialogResponder dialogs;
  const auto form = make_form();
  QSignalSpy added(form.get(), &BaseForm::item_added);
  bool ran = false;
  // The sketch runs modally inside the click on the open button, so the user's actions are queued
  // here beforehand and played while the dialog is up. If another dialog appears, ran stays false
  // and the assertion after the click stops the test.
  dialogs.push(ScriptedAnswer::dialog([&](QDialog& shown) {
    auto* sketch = qobject_cast<WallSketchDialog*>(&shown);
    if (!sketch) return int(QDialog::Rejected);
    ran = true;
    EXPECT_TRUE(sketch->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(sketch->mark_edit->text(), "W-01");
    EXPECT_DOUBLE_EQ(sketch->thick_input->value(), 150.0);  // composed from the fields
    // Three sides of a 1 m square: the total length is 3000 mm, but the extent is 1000 x 1000 mm.
    // The directions are looked up by item data, so the visible texts may change.
    for (const char* direction : {"right", "up", "left"}) {
      sketch->segment_direction->setCurrentIndex(sketch->segment_direction->findData(direction));
      QTest::mouseClick(sketch->add_segment_btn, Qt::LeftButton);
    }
    QTest::mouseClick(sketch->input_btn, Qt::LeftButton);
    // The dialog ends as rejected and the items are still there, so INPUT delivers them itself and
    // not through the dialog's result.
    return int(QDialog::Rejected);
  }));
  QTest::mouseClick(form->wallSketchOpenBtn, Qt::LeftButton);
  ASSERT_TRUE(ran);
  ASSERT_EQ(added.count(), 3);
  const std::vector<Json> items = emitted(added);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(items[i]["wallMark"], "W-01-" + std::to_string(i + 1));
    EXPECT_EQ(items[i]["wallBaseMark"], "W-01");
    EXPECT_DOUBLE_EQ(items[i]["wallLength"].get<double>(), 1.0);
    EXPECT_DOUBLE_EQ(items[i]["wallThick"].get<double>(), 0.15);
    EXPECT_EQ(items[i]["wallSketchPayload"].size(), 6u);
    EXPECT_EQ(items[i]["wallSketchPayload"], items[0]["wallSketchPayload"]);
  }
  EXPECT_EQ(form->wallSketchSummaryLabel->text(),
            "Mark W-01 | Wall: 3 segmen | L total 3000 mm | Bentang 1000 x 1000 mm");
  EXPECT_TRUE(form->supports_sketch_pdf_export());
  const QTemporaryDir folder;
  EXPECT_GT(QFileInfo(form->export_sketch_pdf_to_path(folder.filePath("w.pdf"))).size(), 1000);
}

TEST(WallForm, LoadedSegmentsKeepTheirValues) {
  const auto form = make_form();
  // A 300 mm segment: the hidden field holds its minimum, the item the segment's length.
  form->_apply_wall_sketch_payload(wall_payload(Json::array({segment(0, 0, 0.3, 0, {{"wall_d_vert_l1", 12}})})));
  EXPECT_DOUBLE_EQ(form->_wall_form->wallLength->value(), 500.0);
  EXPECT_DOUBLE_EQ(form->_build_wall_items_from_sketch()[0]["wallLength"].get<double>(), 0.3);
  // D12, which the field's list lacks, comes in as an extra entry and goes back unchanged.
  EXPECT_EQ(form->_wall_form->wall_d_vert_l1->currentText(), "D12");
  EXPECT_EQ(form->_wall_form->get_data()["wall_d_vert_l1"], 12);
  form->_reset_wall_sketch_payload();
  EXPECT_EQ(form->wallSketchSummaryLabel->text(), "Sketch wall kosong.");
  // The fields outlive the reset: the template for the next sketch is composed from them and still
  // carries the 12 loaded from the segment.
  EXPECT_EQ(form->_compose_wall_sketch_template_props()["wall_d_vert_l1"], 12);

  // A hand-back of the other type fills its slot only.
  const QString label = form->wallSketchSummaryLabel->text();
  // The form is showing the wall type while this payload is for a retaining wall. The slot takes
  // it, but the label and the retMark field stay as they were, and switching the type back and
  // forth must not lose it.
  Json ret = wall_payload(Json::array({segment(0, 0, 2, 0, {{"base_mark", "RW-01"}, {"mark", "RW-01-1"}})}));
  ret["wall_type"] = "retwall";
  form->_apply_wall_sketch_payload(ret);
  EXPECT_EQ(form->wallSketchSummaryLabel->text(), label);
  EXPECT_EQ(form->_retwall_sketch_payload["segments"].size(), 1u);
  EXPECT_EQ(form->_retwall_form->retMark->text(), "");
  form->set_wall_type("retwall");
  form->set_wall_type("wall");
  EXPECT_EQ(form->_retwall_sketch_payload["segments"].size(), 1u);
  EXPECT_EQ(form->_wall_form->get_data()["wall_d_vert_l1"], 12);
}

TEST(WallForm, EverySegmentIsCheckedOnItsOwnValues) {
  ScriptedDialogResponder dialogs;
  const auto form = make_form();
  QSignalSpy added(form.get(), &BaseForm::item_added);
  // The first segment is the one loaded; the second is as thick as it is high.
  form->_apply_wall_sketch_payload(
      wall_payload(Json::array({segment(0, 0, 1, 0), segment(1, 0, 2, 0, {{"thick_m", 0.6}, {"height_m", 0.6}})})));
  // Checking the loaded fields alone would pass, since they hold the valid first segment. The
  // second has 0.6 m for both thickness and height, and equal is already refused.
  EXPECT_FALSE(form->on_add_clicked());
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].title, "Validasi Error");
  EXPECT_EQ(dialogs.records()[0].text, "Tebal dinding harus lebih kecil dari tinggi dinding.");
  form->_apply_wall_sketch_payload(wall_payload(Json::array(
      {segment(0, 0, 1, 0), segment(1, 0, 2, 0, {{"wallLayer2Enabled", true}, {"wall_s_vert_l2", 425}})})));
  EXPECT_FALSE(form->on_add_clicked());
  EXPECT_EQ(dialogs.records()[1].text, "Spacing layer-2 vertikal terlalu jarang dibanding layer-1.");
  // The first segment was valid both times and still was not emitted, so one bad segment holds
  // back the whole input.
  EXPECT_EQ(added.count(), 0);
}

TEST(WallForm, SavedSketchesDraftsAndNotes) {
  const auto form = make_form();
  const auto result = [](long long id, const Json& rows) {
    engine::CalculationResult r;
    r.element_key = "wall";
    r.source_item_id = id;
    r.source_data = Json{{"wallSketchPayload", wall_payload(rows)}};
    return r;
  };
  // The segment from 0 to 1 is in both saved items. The slot ends with the two segments that item
  // 9 holds, not with three.
  form->sync_with_project_items({result(4, Json::array({segment(0, 0, 1, 0)})),
                                 result(9, Json::array({segment(0, 0, 1, 0), segment(1, 0, 2, 0)}))});
  EXPECT_EQ(form->_wall_sketch_payload["segments"].size(), 2u);
  form->sync_with_project_items({result(12, Json::array({segment(0, 0, 5, 0)}))});
  EXPECT_EQ(form->_wall_sketch_payload["segments"].size(), 2u);  // a slot with segments keeps its own

  // A draft in retaining-wall mode comes back with both slots and both field sets.
  Json ret = wall_payload(Json::array({segment(0, 0, 2, 0, {{"base_mark", "RW-03"}, {"mark", "RW-03-1"}})}));
  ret["wall_type"] = "retwall";
  form->set_wall_type("retwall");
  form->_apply_wall_sketch_payload(ret);  // the shown type: its segment loads into the fields
  // Set while the retaining wall is shown, to prove that a draft also carries the fields of the
  // type that is not shown.
  form->_wall_form->wallTopHostMark->setText("B-09");
  const Json draft = form->export_draft_data();
  EXPECT_EQ(draft["wallType"], "retwall");
  EXPECT_EQ(draft["__element_type__"], "retwall");
  EXPECT_EQ(draft["retMark"], "RW-03");
  EXPECT_EQ(draft["wallSketchPayload"].size(), 6u);
  EXPECT_EQ(draft["retwallSketchPayload"].size(), 6u);
  const auto restored = make_form();
  restored->restore_draft_data(draft);
  EXPECT_TRUE(restored->_is_retwall_mode());
  EXPECT_EQ(restored->_wall_sketch_payload["segments"].size(), 2u);
  EXPECT_EQ(restored->_retwall_sketch_payload["segments"].size(), 1u);
  EXPECT_EQ(restored->_retwall_form->retMark->text(), "RW-03");
  EXPECT_EQ(restored->_wall_form->wallTopHostMark->text(), "B-09");
  // The type is found in steps: without wallType the element type decides, and the flat draft
  // below has neither, so its retMark key alone must lead to the retaining wall.
  Json without_type = draft;
  without_type.erase("wallType");
  const auto by_element = make_form();
  by_element->restore_draft_data(without_type);
  EXPECT_TRUE(by_element->_is_retwall_mode());
  const auto flat = make_form();
  flat->restore_draft_data(Json{{"retMark", "RW-05"}});
  EXPECT_TRUE(flat->_is_retwall_mode());
  EXPECT_EQ(flat->_retwall_form->retMark->text(), "RW-05");

  // Seven segments of one mark: five segment texts, then the rest counted.
  Json rows = Json::array();
  for (int i = 0; i < 7; ++i) rows.push_back(segment(i, 0, i + 1, 0));
  const auto notes_form = make_form();
  notes_form->_apply_wall_sketch_payload(wall_payload(rows));
  const DrawingNoteRows notes = notes_form->_wall_sketch_info_rows();
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes[0].first, "Element");
  EXPECT_TRUE(notes[0].second.startsWith("W-01 | 200 x 3000 | 7 seg | ")) << notes[0].second.toStdString();
  // Without this flag a missing Segment row would pass unnoticed, because the loop would simply
  // check nothing.
  bool segment_row = false;
  for (const auto& [label, value] : notes) {
    if (label != "Segment") continue;
    segment_row = true;
    EXPECT_TRUE(value.startsWith("W-01-1 (1000 mm), W-01-2 (1000 mm)")) << value.toStdString();
    // Five of the seven segments are written out, which leaves 7 - 5 = 2 to be counted.
    EXPECT_TRUE(value.endsWith(", ... (+2)")) << value.toStdString();
  }
  EXPECT_TRUE(segment_row);
  if (const QString shots = qEnvironmentVariable("KALVORO_SCREENSHOT_DIR"); !shots.isEmpty()) {
    notes_form->resize(900, 420);
    notes_form->show();
    QCoreApplication::processEvents();
    notes_form->grab().save(shots + "/wall_form.png");
  }
}

}  // namespace
}  // namespace kalvoro::ui
