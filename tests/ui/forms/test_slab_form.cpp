// The slab form offscreen: its empty state and the sketch it seeds, an INPUT from the real
// sketch, the slab properties the sketch hands back, validation, reset, drafts, the
// drawing notes and the sketch PDF, and its looks.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>

#include <memory>

#include "core/pdf/poppler_probe.h"
#include "support/test_env.h"
#include "ui/forms/slab_form.h"
#include "ui/kit/qt_printers.h"
#include "ui/kit/scripted_dialog_responder.h"
#include "ui/sketches/slab_sketch_dialog.h"

namespace kalvoro::ui {
namespace {

std::unique_ptr<SlabForm> make_form() {
  std::unique_ptr<SlabForm> form(BaseForm::create<SlabForm>());
  // Without this the queued refreshes would still be pending, and a test could read output that a
  // later event changes.
  QCoreApplication::processEvents();  // the refreshes queued after construction
  return form;
}

QStringList cell_texts(const SlabForm& form) {
  QStringList texts;
  // The order of the keys fixes the order of the returned texts. A missing key makes at throw, so
  // a renamed cell fails loudly here.
  for (const char* key : {"mark", "floor", "host", "size", "area", "rebar", "beton", "formwork", "b0"}) {
    texts << form.slabOutputCells.at(key)->text();
  }
  return texts;
}

// A drawn slab as the sketch hands it back: an L by W rectangle with the given voids.
Json sketch_payload(double length, double width, Json voids = Json::array(), Json props = Json::object()) {
  // Four sides in drawing order, right, up, left, down, which bring the outline back to its start.
  // Lengths are in metres, unlike the millimetres of the form's widgets.
  const Json rows = Json::array({Json{{"direction", "right"}, {"length_m", length}},
                                 Json{{"direction", "up"}, {"length_m", width}},
                                 Json{{"direction", "left"}, {"length_m", length}},
                                 Json{{"direction", "down"}, {"length_m", width}}});
  // Voids count as width times length, and a void without these keys adds nothing. A void of 1 by
  // 0.5 in a slab of 7.25 by 3.5 gives gross 25.375, void 0.5 and net 24.875.
  double void_area = 0.0;
  for (const Json& row : voids) void_area += row.value("width_m", 0.0) * row.value("length_m", 0.0);
  const double gross = length * width;
  // An index of -1 stands for no selection. The summary is computed here and not by the sketch, so
  // tests can alter single figures in it without touching the rows.
  return Json{{"segments", rows},
              {"voids", voids},
              {"selected_segment_index", -1},
              {"selected_void_index", -1},
              {"selected_node_key", nullptr},
              {"summary", {{"segment_count", 4}, {"void_count", voids.size()}, {"boundary_closed", true},
                           {"perimeter_m", 2 * (length + width)}, {"gross_area_m2", gross},
                           {"void_area_m2", void_area}, {"net_area_base_m2", gross - void_area},
                           {"bounding_length_m", length}, {"bounding_width_m", width}}},
              {"slab_props", std::move(props)}};
}

// Clears the seeded rectangle, draws right L, up W, left L, down W and presses INPUT.
void draw_rectangle_and_input(SlabSketchDialog& sketch, double length_mm, double width_mm) {
  // The dialog opens with a seeded rectangle; without the reset the new edges would be added to
  // its four.
  sketch.reset_btn->click();
  for (const auto& [direction, length] : {std::pair{"right", length_mm}, std::pair{"up", width_mm},
                                          std::pair{"left", length_mm}, std::pair{"down", width_mm}}) {
    // Direction and length are set before the click, because each click on add turns the current
    // inputs into one edge.
    sketch.segment_direction->setCurrentIndex(sketch.segment_direction->findData(direction));
    sketch.segment_length->setValue(length);
    sketch.add_segment_btn->click();
  }
  sketch.input_btn->click();
}

TEST(SlabFormStates, ANewFormIsEmptyAndSeedsTheDefaultRectangle) {
  ScriptedDialogResponder dialogs;
  auto form = make_form();
  EXPECT_EQ(form->element_type, "slab");
  EXPECT_EQ(form->title, "Input Data Pelat (Slab)");
  EXPECT_FALSE(form->prefers_local_add_button());
  // Nine empty texts, one for each key that cell_texts reads.
  EXPECT_EQ(cell_texts(*form), QStringList(9, QString()));
  EXPECT_EQ(form->slabLayoutSummary->text(), "Sketch kosong.");
  EXPECT_FALSE(form->supports_sketch_pdf_export());
  // The form has not been shown, so isVisible would be false for any group. isHidden tells apart
  // the groups that were hidden on purpose.
  for (QGroupBox* group : form->slabHiddenGroups) EXPECT_TRUE(group->isHidden()) << group->title().toStdString();
  EXPECT_FALSE(form->slabHostGroup->isHidden());
  EXPECT_EQ(form->slabLayoutOpenBtn->text(), "Buka / Edit Sketch Workspace");

  // Creating the dialog from an empty form is what seeds the rectangle of 5 by 4 metres; the
  // form's own summary still reports an empty sketch.
  std::unique_ptr<SlabSketchDialog> sketch(form->_create_slab_layout_dialog());
  const Json summary = sketch->_summary();
  EXPECT_EQ(sketch->_segments.size(), 4u);
  EXPECT_TRUE(summary["boundary_closed"].get<bool>());
  EXPECT_DOUBLE_EQ(summary["bounding_length_m"].get<double>(), 5.0);
  EXPECT_DOUBLE_EQ(summary["bounding_width_m"].get<double>(), 4.0);
  const char* directions[] = {"right", "up", "left", "down"};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(sketch->_segments[i]["direction"], directions[i]) << i;
  // The same properties, in whatever order each side lists them.
  EXPECT_EQ(nlohmann::json::parse(sketch->_collect_slab_props().dump()),
            nlohmann::json::parse(slab_form::sketch_props(form->fields()).dump()));
  // The thickness is shown in millimetres here too; the committed payload of the next test holds
  // the same default as 0.12.
  EXPECT_EQ(sketch->meta_thick->value(), 120.0);
  EXPECT_EQ(sketch->meta_concrete->currentData().toString(), "K250");
  EXPECT_EQ(sketch->top_x_dia->currentData().toInt(), 10);
  EXPECT_EQ(sketch->bottom_y_dia->currentData().toInt(), 13);

  // Closing the sketch without INPUT changes nothing.
  dialogs.push(ScriptedAnswer::dialog([](QDialog&) { return int(QDialog::Rejected); }));
  // The answer is queued before the click because the modal dialog opens and closes within it.
  form->slabLayoutOpenBtn->click();
  EXPECT_EQ(dialogs.records_of(DialogKind::ModalDialog).size(), 1u);
  EXPECT_EQ(form->slabLayoutSummary->text(), "Sketch kosong.");
  EXPECT_EQ(cell_texts(*form), QStringList(9, QString()));
}

TEST(SlabFormSketch, AnInputFromTheSketchCommitsTheDrawnSlabAndResetTurnsItManual) {
  ScriptedDialogResponder dialogs;
  auto form = make_form();
  QSignalSpy added(form.get(), &BaseForm::item_added);
  // The script runs inside the click below, while the dialog is open, so it can draw with the real
  // widgets of the sketch.
  dialogs.push(ScriptedAnswer::dialog([&](QDialog& shown) {
    auto* sketch = qobject_cast<SlabSketchDialog*>(&shown);
    if (sketch) draw_rectangle_and_input(*sketch, 7250, 3500);
    // The dialog reports Rejected even though INPUT was pressed, yet the slab is committed: the
    // commit comes from the button press and does not depend on the dialog's result.
    return int(QDialog::Rejected);
  }));
  form->slabLayoutOpenBtn->click();
  // On failure the message carries the text of the first recorded dialog, which tells a refused
  // validation from a signal that never came.
  ASSERT_EQ(added.count(), 1) << (dialogs.records().empty() ? "" : dialogs.records()[0].text.toStdString());
  const Json payload = added[0][0].value<Json>();
  const char* keys[] = {"slabMark", "slabFloor", "slabGrid", "slabQty", "slabConcrete", "slabLength", "slabWidth",
                        "slabThick", "slabB0Thick", "slabOnGround", "slab_d_atas_x", "slab_s_atas_x",
                        "slab_d_atas_y", "slab_s_atas_y", "slab_d_bawah_x", "slab_s_bawah_x", "slab_d_bawah_y",
                        "slab_s_bawah_y", "slabHostBeamMarks", "slabGeometrySource", "slabSketchSegments",
                        "slabSketchVoids", "slabSketchSummary", "slabSketchBoundaryClosed", "slabSketchGrossAreaM2",
                        "slabSketchVoidAreaM2", "slabSketchNetAreaM2", "slabSketchPerimeterM",
                        "slabSketchBoundingLengthM", "slabSketchBoundingWidthM"};
  // The size must match before the loop, which steps through keys by position and would otherwise
  // run past its end.
  ASSERT_EQ(payload.size(), std::size(keys));
  size_t position = 0;
  // Checks the order of the keys, not just their presence, so moving a field within the payload
  // fails here.
  for (const auto& item : payload.items()) EXPECT_EQ(item.key(), keys[position++]);
  EXPECT_EQ(payload["slabLength"], 7.25);
  EXPECT_EQ(payload["slabWidth"], 3.5);
  EXPECT_EQ(payload["slabGeometrySource"], "interactive_sketch");
  EXPECT_EQ(payload["slabGrid"], "-");
  EXPECT_EQ(payload["slabThick"], 0.12);
  EXPECT_EQ(payload["slabSketchSegments"].size(), 4u);
  // The host cell counts edges and voids, here 4 and 0. The area of 7.25 by 3.5 is 25.375 and is
  // shown with two decimals as 25.38.
  EXPECT_EQ(form->slabOutputCells.at("host")->text(), "Sketch-4E/0V");
  EXPECT_EQ(form->slabOutputCells.at("size")->text(), "7250 x 3500 x 120");
  EXPECT_EQ(form->slabOutputCells.at("area")->text(), "25.38");
  EXPECT_EQ(form->slabLayoutSummary->text(),
            "Sketch slab: 4 edge | Void: 0 | Closed: Ya\n"
            "Size: 7250 x 3500 mm | Gross: 25.38 m2 | Void: 0.00 m2 | Net: 25.38 m2");
  EXPECT_TRUE(form->supports_sketch_pdf_export());

  // The reset drops the drawing but keeps its bounding size as manual input, so length and width
  // stay at 7.25 and 3.5 while the source turns to manual and the sketch summary becomes empty.
  form->slabLayoutResetBtn->click();
  EXPECT_EQ(form->slabLayoutSummary->text(), "Manual panel: 7250 x 3500 mm | Area: 25.38 m2");
  EXPECT_EQ(form->slabOutputCells.at("host")->text(), "Manual");
  const Json manual = form->get_data();
  EXPECT_EQ(manual["slabGeometrySource"], "manual");
  EXPECT_EQ(manual["slabLength"], 7.25);
  EXPECT_EQ(manual["slabWidth"], 3.5);
  EXPECT_EQ(manual["slabSketchSummary"], Json::object());
  // The PDF export needs a drawing, so it is no longer on offer once the sketch is gone.
  EXPECT_FALSE(form->supports_sketch_pdf_export());
}

TEST(SlabFormCommit, ThePayloadIsStoredAsTheFieldsAndTheSketchReadBack) {
  // Untrimmed texts, a grade the list lacks by its text, a diameter entry without a datum by
  // its millimetres, the sizes in metres; then the same slab sketched, whose bounding sizes
  // and summary figures are the payload's.
  auto form = make_form();
  form->slabMark->setText(" S-07 ");
  form->slabFloor->setText("Lt 3 ");
  form->slabQty->setValue(2);
  form->slabHostBeamMarks->setText("B-01, B-02");
  // addItem without user data leaves currentData invalid, which forces the payload to take the
  // grade from the text.
  form->slabConcrete->addItem("K-777");
  form->slabConcrete->setCurrentIndex(form->slabConcrete->count() - 1);
  form->slabLength->setValue(6200);
  form->slabWidth->setValue(3100);
  form->slabThick->setValue(150);
  form->slabOnGround->setChecked(true);
  form->slabB0Thick->setValue(80);
  // The same for a diameter: the entry has no datum, so 22 has to come from the text D22.
  form->slab_d_bawah_y->addItem("D22");
  form->slab_d_bawah_y->setCurrentIndex(form->slab_d_bawah_y->count() - 1);
  form->slab_s_atas_x->setValue(125);
  form->slab_s_bawah_x->setValue(175);
  // Whole texts are compared so that key order, untrimmed spaces and number forms are pinned
  // together: 6200 becomes 6.2, and the unused sketch figures are written as 0.0, not 0.
  EXPECT_EQ(form->get_data().dump(),
            "{\"slabMark\":\" S-07 \",\"slabFloor\":\"Lt 3 \",\"slabGrid\":\"-\",\"slabQty\":2,\"slabConcrete\":\"K-777\","
            "\"slabLength\":6.2,\"slabWidth\":3.1,\"slabThick\":0.15,\"slabB0Thick\":0.08,\"slabOnGround\":true,\"slab_d_atas_x\":10,"
            "\"slab_s_atas_x\":125,\"slab_d_atas_y\":10,\"slab_s_atas_y\":150,\"slab_d_bawah_x\":13,\"slab_s_bawah_x\":175,"
            "\"slab_d_bawah_y\":22,\"slab_s_bawah_y\":150,\"slabHostBeamMarks\":\"B-01, B-02\",\"slabGeometrySource\":\"manual\","
            "\"slabSketchSegments\":[],\"slabSketchVoids\":[],\"slabSketchSummary\":{},\"slabSketchBoundaryClosed\":false,"
            "\"slabSketchGrossAreaM2\":0.0,\"slabSketchVoidAreaM2\":0.0,\"slabSketchNetAreaM2\":0.0,\"slabSketchPerimeterM\":0.0,"
            "\"slabSketchBoundingLengthM\":0.0,\"slabSketchBoundingWidthM\":0.0}");

  // Applied on top of the manual values. The sketch replaces length and width, 6200 by 3100 giving
  // way to 7.25 by 3.5, while thickness, marks and bars stay, since the properties handed over are
  // empty.
  form->_apply_slab_sketch_payload(sketch_payload(7.25, 3.5, Json::array({Json{{"shape", "rect"}, {"center_x", 2},
                                                                                {"center_y", 1}, {"width_m", 1},
                                                                                {"length_m", 0.5}}})));
  // The rows come back exactly as they were handed in: the void's centre stays the integers 2 and
  // 1. The figures after the summary repeat it, for example 21.5 as the perimeter from 2 * (7.25 +
  // 3.5).
  EXPECT_EQ(form->get_data().dump(),
            "{\"slabMark\":\" S-07 \",\"slabFloor\":\"Lt 3 \",\"slabGrid\":\"-\",\"slabQty\":2,\"slabConcrete\":\"K-777\","
            "\"slabLength\":7.25,\"slabWidth\":3.5,\"slabThick\":0.15,\"slabB0Thick\":0.08,\"slabOnGround\":true,"
            "\"slab_d_atas_x\":10,\"slab_s_atas_x\":125,\"slab_d_atas_y\":10,\"slab_s_atas_y\":150,\"slab_d_bawah_x\":13,"
            "\"slab_s_bawah_x\":175,\"slab_d_bawah_y\":22,\"slab_s_bawah_y\":150,\"slabHostBeamMarks\":\"B-01, B-02\","
            "\"slabGeometrySource\":\"interactive_sketch\",\"slabSketchSegments\":[{\"direction\":\"right\",\"length_m\":7.25},"
            "{\"direction\":\"up\",\"length_m\":3.5},{\"direction\":\"left\",\"length_m\":7.25},{\"direction\":\"down\","
            "\"length_m\":3.5}],\"slabSketchVoids\":[{\"shape\":\"rect\",\"center_x\":2,\"center_y\":1,\"width_m\":1,"
            "\"length_m\":0.5}],\"slabSketchSummary\":{\"segment_count\":4,\"void_count\":1,\"boundary_closed\":true,"
            "\"perimeter_m\":21.5,\"gross_area_m2\":25.375,\"void_area_m2\":0.5,\"net_area_base_m2\":24.875,\"bounding_length_m\":7.25,"
            "\"bounding_width_m\":3.5},\"slabSketchBoundaryClosed\":true,\"slabSketchGrossAreaM2\":25.375,\"slabSketchVoidAreaM2\":0.5,"
            "\"slabSketchNetAreaM2\":24.875,\"slabSketchPerimeterM\":21.5,\"slabSketchBoundingLengthM\":7.25,\"slabSketchBoundingWidthM\":3.5}");
}

TEST(SlabFormSketch, TheSketchPropertiesReachTheFields) {
  auto form = make_form();
  form->slabHostBeamMarks->setText("B-01, B-02");
  form->slabThick->setValue(150);
  // The cases share one form and build on each other, so their order matters. The thickness starts
  // at 150 mm; the first case asks for 50 and ends at 70, and the second expects that 70 to
  // remain.
  const struct {
    const char* what;
    Json props;
    double thick_mm;
    double b0_mm;
  } cases[] = {
      {"thin values are raised", {{"slabThick", 0.05}, {"slabB0Thick", 0.03}}, 70, 50},
      {"a missing thickness keeps the current one", {{"slabMark", "S-02"}}, 70, 50},
      {"values in range", {{"slabThick", 0.2}, {"slabB0Thick", 0.1}}, 200, 100},
      {"a zero thickness keeps the current one", {{"slabThick", 0}, {"slabB0Thick", ""}}, 200, 100},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.what);
    // Properties come in metres and the fields hold millimetres: 0.2 becomes 200. Zero and an
    // empty string both count as not given, which is why the last case still finds 200 and 100.
    form->_apply_slab_sketch_payload(sketch_payload(6.0, 4.0, Json::array(), entry.props));
    EXPECT_EQ(form->slabThick->value(), entry.thick_mm);
    EXPECT_EQ(form->slabB0Thick->value(), entry.b0_mm);
    EXPECT_EQ(form->slabHostBeamMarks->text(), "B-01, B-02") << "the sketch does not carry the host marks";
  }

  // Quantity, grade, diameters and spacings; values the lists lack leave the field.
  form->_apply_slab_sketch_payload(sketch_payload(
      6.0, 4.0, Json::array(),
      {{"slabMark", "S-03"}, {"slabQty", 0}, {"slabConcrete", "K600"}, {"slabOnGround", true}, {"slab_d_atas_x", 12},
       {"slab_d_bawah_y", 16}, {"slab_s_atas_y", 200}, {"slab_s_bawah_x", ""}}));
  EXPECT_EQ(form->slabMark->text(), "S-03");
  EXPECT_EQ(form->slabFloor->text(), "");
  // A quantity of 0 ends up as 1.
  EXPECT_EQ(form->slabQty->value(), 1);
  // K600 is not in the slab's list, so K250 stays; likewise the diameter 12 below leaves 10 in
  // place, while the listed 16 is taken.
  EXPECT_EQ(form->slabConcrete->currentData().toString(), "K250");
  EXPECT_TRUE(form->slabOnGround->isChecked());
  EXPECT_EQ(form->slab_d_atas_x->currentData().toInt(), 10);
  EXPECT_EQ(form->slab_d_bawah_y->currentData().toInt(), 16);
  EXPECT_EQ(form->slab_s_atas_y->value(), 200);
  // An empty spacing leaves the field at its 150 instead of being read as zero.
  EXPECT_EQ(form->slab_s_bawah_x->value(), 150);
  // A slab on ground has no formwork.
  EXPECT_EQ(form->slabOutputCells.at("formwork")->text(), "0.00");
  // The slab on ground loses its formwork but still has a b0 quantity, so the two cells must not
  // be zeroed together.
  EXPECT_NE(form->slabOutputCells.at("b0")->text(), "0.000");

  // A selection of the first edge opens the next sketch with the first edge selected.
  Json first = sketch_payload(6.0, 4.0);
  // Index 0 is a real selection and must not be mistaken for a missing value, while the empty
  // string for the void has to turn into -1.
  first["selected_segment_index"] = 0;
  first["selected_void_index"] = "";
  form->_apply_slab_sketch_payload(first);
  EXPECT_EQ(form->_slab_sketch_payload["selected_segment_index"], 0);
  EXPECT_EQ(form->_slab_sketch_payload["selected_void_index"], -1);
  // The payload carried a null node key, which is dropped from the stored sketch instead of being
  // kept as null.
  EXPECT_FALSE(form->_slab_sketch_payload.contains("selected_node_key"));
  std::unique_ptr<SlabSketchDialog> next(form->_create_slab_layout_dialog());
  EXPECT_EQ(next->_selected_segment_index, 0);
  EXPECT_EQ(next->_selected_void_index, -1);
}

TEST(SlabFormValidation, TheFirstProblemInOrderIsShown) {
  auto form = make_form();
  // Changes only the summary and leaves the four drawn edges alone. The expected messages
  // therefore depend on the summary figures: the case with two edges still carries four rows.
  const auto summary_with = [](std::initializer_list<std::pair<const char*, Json>> changes) {
    Json payload = sketch_payload(5.0, 4.0);
    for (const auto& [key, value] : changes) payload["summary"][key] = value;
    return payload;
  };
  // The first two cases also have a spacing of 325, which is over the limit; seeing the boundary
  // message shows that the outline is checked before the spacing. The last two cases put the limit
  // between 325 and an allowed 300.
  const struct {
    const char* what;
    Json sketch;
    int spacing;
    const char* text;  // nullptr: passes
  } cases[] = {
      {"open before spacing", summary_with({{"boundary_closed", false}}), 325,
       "Boundary slab pada Sketch Workspace harus tertutup sebelum disimpan."},
      {"two edges", summary_with({{"segment_count", 2}}), 325, "Boundary slab minimal membutuhkan 3 edge."},
      {"no area", summary_with({{"gross_area_m2", 0.0}}), 150, "Area sketch slab harus lebih besar dari 0."},
      {"spacing above 300", sketch_payload(5.0, 4.0), 325, "Spacing tulangan slab disarankan <= 300 mm."},
      {"spacing of 300", sketch_payload(5.0, 4.0), 300, nullptr},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.what);
    // A new responder for each case, as is the spy below, so the counts start from zero although
    // the form is reused.
    ScriptedDialogResponder dialogs;
    form->_apply_slab_sketch_payload(entry.sketch);
    // A single one of the spacing fields over the limit is enough for the refusal.
    form->slab_s_bawah_y->setValue(entry.spacing);
    QSignalSpy added(form.get(), &BaseForm::item_added);
    // The return value, the signal and the dialog have to agree: a refusal returns false, emits
    // nothing and shows one message; a pass returns true, emits once and shows none.
    EXPECT_EQ(form->on_add_clicked(), entry.text == nullptr);
    EXPECT_EQ(added.count(), entry.text == nullptr ? 1 : 0);
    if (!entry.text) {
      EXPECT_TRUE(dialogs.records().empty());
      // A passing case has no dialog record, so the checks that read the first one are skipped.
      continue;
    }
    ASSERT_EQ(dialogs.records().size(), 1u);
    EXPECT_EQ(dialogs.records()[0].title, "Validasi Error");
    EXPECT_EQ(dialogs.records()[0].text, entry.text);
  }
}

TEST(SlabFormDrafts, TheSketchRoadRestoresTheHostMarksWhenTheDraftCarriesThem) {
  auto form = make_form();
  form->_apply_slab_sketch_payload(sketch_payload(
      6.0, 4.0, Json::array({Json{{"shape", "rect"}, {"center_x", 3.0}, {"center_y", 2.0}, {"width_m", 1.0},
                                  {"length_m", 1.0}}}),
      {{"slabMark", "S-07"}, {"slabFloor", "Lantai 2"}, {"slabThick", 0.15}}));
  // Typed into the form after the sketch is applied, because the sketch does not carry the host
  // marks. This is what makes the restore below depend on the draft's own key.
  form->slabHostBeamMarks->setText("B-01, B-02");
  const Json draft = form->export_draft_data();
  EXPECT_EQ(draft, form->get_data());

  auto restored = make_form();
  restored->restore_draft_data(draft);
  EXPECT_EQ(restored->slabMark->text(), "S-07");
  EXPECT_EQ(restored->slabHostBeamMarks->text(), "B-01, B-02");
  // Equality of the whole payload covers the sketch rows, the summary and the plain fields in one
  // comparison.
  EXPECT_EQ(restored->get_data(), draft);
  EXPECT_EQ(restored->slabOutputCells.at("host")->text(), "Sketch-4E/1V");

  // Without the key the marks stay as they are.
  Json without = draft;
  without.erase("slabHostBeamMarks");
  // A value that differs from the draft's B-01, B-02 shows that the missing key really leaves the
  // field alone, and does not clear it or bring back the earlier text.
  restored->slabHostBeamMarks->setText("B-09");
  restored->restore_draft_data(without);
  EXPECT_EQ(restored->slabHostBeamMarks->text(), "B-09");

  // A draft without sketch rows restores every field, host marks included.
  auto manual = make_form();
  // The draft is partial and its segment list is empty, so the fields are restored directly. The
  // width is not given and stays at 4000 mm, which makes the area 6.5 * 4 = 26.00.
  manual->restore_draft_data(Json{{"slabMark", "S-01"}, {"slabHostBeamMarks", "B-03"}, {"slabLength", 6.5},
                                  {"slab_d_atas_x", 16}, {"slabSketchSegments", Json::array()}});
  EXPECT_EQ(manual->slabHostBeamMarks->text(), "B-03");
  EXPECT_EQ(manual->slabLength->value(), 6500.0);
  EXPECT_EQ(manual->slab_d_atas_x->currentData().toInt(), 16);
  EXPECT_EQ(manual->slabLayoutSummary->text(), "Manual panel: 6500 x 4000 mm | Area: 26.00 m2");
  // A draft that is not an object must neither throw nor reset the fields restored just before.
  manual->restore_draft_data(Json::array());  // ignored
  EXPECT_EQ(manual->slabMark->text(), "S-01");
}

TEST(SlabFormSketchPdf, NotesAndThePage) {
  ScriptedDialogResponder dialogs;
  auto form = make_form();
  // Without a drawing the interactive export tells the user and returns an empty optional. The
  // variant that takes a path, called further down, throws instead and leaves reporting to its
  // caller.
  EXPECT_FALSE(form->export_sketch_pdf().has_value());
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].title, "Export Sketch PDF");
  EXPECT_EQ(dialogs.records()[0].text, "Belum ada gambar sketch slab yang bisa diexport.");
  EXPECT_THROW(form->export_sketch_pdf_to_path("unused.pdf"), std::exception);

  form->_apply_slab_sketch_payload(sketch_payload(
      6.0, 4.0, Json::array({Json{{"shape", "rect"}, {"center_x", 3.0}, {"center_y", 2.0}, {"width_m", 1.0},
                                  {"length_m", 1.0}}}),
      {{"slabQty", 3}, {"slabConcrete", "K300"}, {"slabThick", 0.15}, {"slabFloor", " Lantai 3 "}}));
  const DrawingNoteRows rows = form->_slab_sketch_info_rows();
  // Rows 0 to 6 are read below, so at least seven must exist before indexing.
  ASSERT_GE(rows.size(), 7u);
  EXPECT_EQ(rows[0].first, "Element");
  // The volume is the net area times thickness times quantity: 23 * 0.15 * 3 = 10.35. No mark was
  // given to the form, and the row still starts with S-01.
  EXPECT_TRUE(rows[0].second.startsWith("S-01 | t150 | 1 area | 10.35 m3")) << rows[0].second.toStdString();
  // Takes rows 1 to 5, as the end of the range is exclusive. The perimeter follows from 2 * (6 +
  // 4) metres, written as 20000 mm, and the floor appears trimmed.
  const DrawingNoteRows details(rows.begin() + 1, rows.begin() + 6);
  EXPECT_EQ(details, (DrawingNoteRows{{"Floor", "Lantai 3"},
                                      {"Area", "Gross 24.00 m2 | Void 1.00 m2 | Net 23.00 m2"},
                                      {"Perimeter", "20000 mm"},
                                      {"Mutu Beton", "K300 | Qty 3"},
                                      {"On Ground", "Tidak"}}));
  EXPECT_TRUE(rows[6].first.startsWith("D")) << rows[6].first.toStdString();
  // A blank floor leaves its row out.
  form->slabFloor->clear();
  // With the floor row gone the area moves up from index 2 to index 1, so code reading these rows
  // cannot rely on fixed positions.
  EXPECT_EQ(form->_slab_sketch_info_rows()[1].first, "Area");

  const auto folder = test::make_temp_dir("slab_form_pdf");
  const QString path = QString::fromStdString((folder / "slab.pdf").string());
  // The path stands in for the user's choice in the save dialog and has to be queued before the
  // export asks for it.
  dialogs.push(ScriptedAnswer::path(path));
  // The returned path signals success; the following lines then read the written file itself for
  // its page count, title and mark.
  EXPECT_EQ(form->export_sketch_pdf(), path);
  EXPECT_EQ(test::pdf_page_count(folder / "slab.pdf"), 1);
  EXPECT_EQ(test::pdfinfo_field(test::pdfinfo(folder / "slab.pdf"), "Title"), "Sketch Slab | Slab");
  EXPECT_NE(test::pdftotext(folder / "slab.pdf").find("S-01"), std::string::npos);
  if (const QString shots = qEnvironmentVariable("KALVORO_SCREENSHOT_DIR"); !shots.isEmpty()) {
    QFile::copy(path, shots + "/slab_sketch.pdf");
  }
}

TEST(SlabFormLooks, GrabAtARealSize) {
  auto form = make_form();
  form->_apply_slab_sketch_payload(sketch_payload(
      7.25, 3.5, Json::array({Json{{"shape", "rect"}, {"center_x", 3.0}, {"center_y", 2.0}, {"width_m", 1.0},
                                   {"length_m", 1.0}}}),
      {{"slabMark", "S-01"}, {"slabFloor", "Lantai 2"}}));
  form->slabHostBeamMarks->setText("B-01, B-02, B-03");
  // Size, show and event processing come before any measuring, because the cells get their final
  // widths only once the layout has run.
  form->resize(1280, 560);
  form->show();
  QCoreApplication::processEvents();
  const QImage image = form->grab().toImage();
  // The image is measured in device pixels, so this equality with the widget's width holds at a
  // pixel ratio of 1.
  EXPECT_EQ(image.width(), 1280);
  for (const auto& [key, cell] : form->slabOutputCells) {
    // The text width plus 12 pixels for the edges must fit in the cell; otherwise the output would
    // be cut off at this window size.
    EXPECT_LE(cell->fontMetrics().horizontalAdvance(cell->text()) + 12, cell->width()) << key.toStdString();
  }
  EXPECT_LE(form->slabHostBeamMarks->fontMetrics().horizontalAdvance(form->slabHostBeamMarks->text()) + 16,
            form->slabHostBeamMarks->width());
  // The right edge of the three visible sections must stay within the form's 1280 pixels, so
  // nothing needs sideways scrolling.
  for (QGroupBox* section : {form->slabOutputGroup, form->slabLayoutGroup, form->slabHostGroup}) {
    EXPECT_LE(section->geometry().right(), form->width()) << section->title().toStdString();
  }
  if (const QString folder = qEnvironmentVariable("KALVORO_SCREENSHOT_DIR"); !folder.isEmpty()) {
    image.save(folder + "/slab_form.png");
  }
}

}  // namespace
}  // namespace kalvoro::ui
