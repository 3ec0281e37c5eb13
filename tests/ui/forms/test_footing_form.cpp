// The footing form offscreen: its empty, manual and sketched states, the output strip,
// the payloads it emits, templates, drafts, the sketch it opens and its sketch PDF.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>

#include <memory>

#include "core/pdf/poppler_probe.h"
#include "support/test_env.h"
#include "ui/forms/footing_form.h"
#include "ui/forms/footing_form_rules.h"
#include "ui/forms/form_values.h"
#include "ui/kit/qt_printers.h"
#include "ui/kit/scripted_dialog_responder.h"
#include "ui/sketches/footing_sketch_dialog.h"

namespace kalvoro::ui {
namespace {

std::unique_ptr<FootingForm> make_form() {
  std::unique_ptr<FootingForm> form(BaseForm::create<FootingForm>());
  QCoreApplication::processEvents();  // the refreshes queued after construction
  return form;
}

QStringList cell_texts(const FootingForm& form) {
  QStringList texts;
  for (const char* key : {"mark", "floor", "grid", "footings", "size", "beton", "formwork", "rebar", "b0"}) {
    texts << form.footOutputCells.at(key)->text();
  }
  return texts;
}

// A sketched footing row as the sketch hands it back.
Json footing_row(const char* mark, std::initializer_list<std::pair<const char*, Json>> changes = {}) {
  Json row{{"mark", mark},          {"footFloor", "Lantai 1"}, {"footConcrete", "K250"},  {"footLength", 2.0},
           {"footWidth", 2.0},      {"footThick", 0.3},        {"footB0Thick", 0.05},     {"foot_d_atas_x", 13},
           {"foot_s_atas_x", 150},  {"foot_d_atas_y", 13},     {"foot_s_atas_y", 150},    {"foot_d_bawah_x", 16},
           {"foot_s_bawah_x", 150}, {"foot_d_bawah_y", 16},    {"foot_s_bawah_y", 150},   {"footFormType", "Plywood"},
           {"footB0Type", "screed_b0"}};
  for (const auto& [key, value] : changes) row[key] = value;
  return row;
}

Json sketch_of(Json footings, Json template_props = Json::object()) {
  return Json{{"axis_segments", Json::array({Json{{"start", {0.0, 0.0}}, {"end", {0.0, 6.0}}, {"direction", "up"},
                                                  {"length_m", 6.0}, {"angle_deg", 0.0}}})},
              {"x_axes", {0.0, 6.0}},
              {"y_axes", {0.0, 6.0}},
              {"footings", std::move(footings)},
              {"selected_footing_index", -1},
              {"template_props", std::move(template_props)},
              {"summary", {{"x_axis_count", 2}, {"y_axis_count", 2}, {"node_count", 4}, {"footing_count", 1},
                           {"gross_footing_area_m2", 4.0}, {"bounding_length_m", 6.0}, {"bounding_width_m", 6.0}}}};
}

TEST(FootingFormStates, ANewFormIsEmptyAndCommitsTheManualDefaults) {
  ScriptedDialogResponder dialogs;
  auto form = make_form();
  EXPECT_EQ(form->element_type, "footing");
  EXPECT_FALSE(form->prefers_local_add_button());
  EXPECT_EQ(cell_texts(*form), QStringList(9, QString()));
  EXPECT_EQ(form->footLayoutSummary->text(), "Sketch footing kosong.");
  EXPECT_EQ(form->export_draft_data(), Json::object());
  EXPECT_FALSE(form->supports_sketch_pdf_export());
  for (QGroupBox* group : form->footFieldGroups) EXPECT_TRUE(group->isHidden()) << group->title().toStdString();
  EXPECT_EQ(form->footFormType->currentData().toString(), "batako");

  // The toolbar INPUT clicks the hidden add button.
  QSignalSpy added(form.get(), &BaseForm::item_added);
  form->btn_add->click();
  ASSERT_EQ(added.count(), 1);
  const Json expected{{"footMark", ""},         {"footFloor", "-"},        {"footGrid", "-"},
                      {"footQty", 1},           {"footConcrete", "K250"},  {"footLength", 2.5},
                      {"footWidth", 2.5},       {"footThick", 0.3},        {"foot_d_atas_x", 13},
                      {"foot_s_atas_x", 150},   {"foot_d_atas_y", 13},     {"foot_s_atas_y", 150},
                      {"foot_d_bawah_x", 16},   {"foot_s_bawah_x", 150},   {"foot_d_bawah_y", 16},
                      {"foot_s_bawah_y", 150},  {"footB0Thick", 0.05},     {"footFormType", "batako"},
                      {"footB0Type", "screed_b0"}, {"footGeometrySource", "manual"}};
  EXPECT_EQ(added[0][0].value<Json>().dump(), expected.dump());
  EXPECT_TRUE(dialogs.records().empty());
}

TEST(FootingFormCommit, TheManualPayloadIsStoredAsTheFieldsReadBack) {
  // Marks and floors trimmed, a blank floor as "-", a combo entry without a datum by its
  // text and a diameter entry by its millimetres, the sizes in metres.
  auto form = make_form();
  form->footMark->setText("  F-07 ");
  form->footFloor->setText("   ");
  form->footQty->setValue(3);
  select_combo_value(form->footConcrete, Json("K-777"));
  form->footLength->setValue(1800);
  form->footWidth->setValue(2200);
  form->footThick->setValue(450);
  select_combo_value(form->foot_d_atas_x, Json("19"), ExtraEntryText::diameter);
  form->foot_d_bawah_y->addItem("D22");
  form->foot_d_bawah_y->setCurrentIndex(form->foot_d_bawah_y->count() - 1);
  form->foot_s_atas_x->setValue(125);
  form->foot_s_atas_y->setValue(100);
  form->foot_s_bawah_x->setValue(175);
  form->foot_s_bawah_y->setValue(200);
  form->footB0Thick->setValue(80);
  form->footFormType->setCurrentIndex(form->footFormType->findData("plywood"));
  form->footB0Type->addItem("Pasir");
  form->footB0Type->setCurrentIndex(form->footB0Type->count() - 1);
  EXPECT_EQ(form->get_data().dump(),
            R"({"footMark":"F-07","footFloor":"-","footGrid":"-","footQty":3,"footConcrete":"K-777",)"
            R"("footLength":1.8,"footWidth":2.2,"footThick":0.45,"foot_d_atas_x":19,"foot_s_atas_x":125,)"
            R"("foot_d_atas_y":13,"foot_s_atas_y":100,"foot_d_bawah_x":16,"foot_s_bawah_x":175,)"
            R"("foot_d_bawah_y":22,"foot_s_bawah_y":200,"footB0Thick":0.08,"footFormType":"plywood",)"
            R"("footB0Type":"Pasir","footGeometrySource":"manual"})");
}

TEST(FootingFormStrip, SketchedAndManualFigures) {
  auto form = make_form();
  form->_apply_foot_sketch_payload(sketch_of(Json::array({footing_row("F-01-1")})));
  EXPECT_EQ(cell_texts(*form), QStringList({"F-01-1", "Lantai 1", "AsX 2 / AsY 2", "1", "2.00 x 2.00 x 0.30", "1.200",
                                            "2.40", "159.69", "0.200"}));
  EXPECT_EQ(form->footLayoutSummary->text(),
            "Grid footing: As X 2 | As Y 2 | Node: 4 | Footing: 1\nBentang: 6000 x 6000 mm | Area total footing: 4.00 m2");

  auto manual = make_form();
  manual->footMark->setText("F-01");
  EXPECT_EQ(cell_texts(*manual), QStringList({"F-01", "-", "-", "1", "2500 x 2500 x 300", "1.875", "3.00", "238.45",
                                              "0.312"}));
  EXPECT_EQ(manual->footLayoutSummary->text(), "Manual footing: 2500 x 2500 x 300 mm");
  // A footing too long to splice only zeroes the quantities.
  manual->_apply_foot_sketch_payload(sketch_of(Json::array({footing_row("F-01-1", {{"footLength", 1e12}})})));
  EXPECT_EQ(cell_texts(*manual).mid(5), QStringList({"0.000", "0.00", "0.00", "0.000"}));
  EXPECT_EQ(manual->footOutputCells.at("mark")->text(), "F-01-1");
}

TEST(FootingFormCommit, EverySketchedFootingInRowOrder) {
  ScriptedDialogResponder dialogs;
  auto form = make_form();
  form->_apply_foot_sketch_payload(sketch_of(Json::array(
      {footing_row("F-01-1", {{"node_axes", {0, 2}}}), footing_row("F-01-2"), footing_row("F-02-1")})));
  QSignalSpy added(form.get(), &BaseForm::item_added);
  EXPECT_TRUE(form->on_add_clicked());
  ASSERT_EQ(added.count(), 3);
  const char* marks[] = {"F-01-1", "F-01-2", "F-02-1"};
  for (int i = 0; i < 3; ++i) {
    const Json payload = added[i][0].value<Json>();
    EXPECT_EQ(payload["footMark"], marks[i]);
    EXPECT_EQ(payload["footQty"], 1);
    EXPECT_EQ(payload["footSketchFootingCount"], 3);
    EXPECT_EQ(payload["footGeometrySource"], "interactive_sketch");
  }
  EXPECT_EQ(added[0][0].value<Json>()["footGrid"], "AS1/AS1");
  EXPECT_EQ(added[1][0].value<Json>()["footGrid"], "N02");
  EXPECT_EQ(form->get_data(), added[0][0].value<Json>());

  // One B0 as thick as its footing stops every footing.
  form->_apply_foot_sketch_payload(
      sketch_of(Json::array({footing_row("F-01-1"), footing_row("F-01-2", {{"footB0Thick", 0.3}})})));
  added.clear();
  EXPECT_FALSE(form->on_add_clicked());
  EXPECT_EQ(added.count(), 0);
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].title, "Validasi Error");
  EXPECT_EQ(dialogs.records()[0].text, "Tebal B0 footing harus lebih kecil dari tebal footing.");
}

// Each emission reloads the project and puts a family template back into the form before
// the next one; the later footings are the ones the sketch held when INPUT was pressed.
TEST(FootingFormCommit, AReappliedTemplateDoesNotChangeTheLaterFootings) {
  auto form = make_form();
  form->_apply_foot_sketch_payload(sketch_of(Json::array({footing_row("F-01-1", {{"foot_d_atas_x", nullptr}}),
                                                          footing_row("F-01-2", {{"foot_d_atas_x", nullptr}})})));
  std::vector<Json> seen;
  QObject::connect(form.get(), &BaseForm::item_added, form.get(), [&](const Json& payload) {
    seen.push_back(payload);
    Json merged = form->export_draft_data();
    merged["foot_d_atas_x"] = 22;
    merged["footDraftSketchPayload"]["footings"] = Json::array({footing_row("F-09-1")});
    form->restore_draft_data(merged);
  });
  EXPECT_TRUE(form->on_add_clicked());
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1]["footMark"], "F-01-2");
  EXPECT_EQ(seen[1]["foot_d_atas_x"], 13);
}

TEST(FootingFormTemplate, SketchTemplatesReachTheHiddenFields) {
  auto form = make_form();
  const Json props{{"footFloor", ""},      {"footConcrete", "K300"}, {"footLength", 12.0},  {"footWidth", 0.2},
                   {"footThick", 0},       {"footB0Thick", 0.075},   {"footFormType", "Batako"},
                   {"footB0Type", "plastik_cor"}, {"foot_d_atas_x", 12}, {"foot_d_atas_y", "D19"},
                   {"foot_d_bawah_x", 22}, {"foot_s_atas_x", 125},   {"foot_s_atas_y", ""}, {"foot_s_bawah_x", "rapat"}};
  form->footFormType->setCurrentIndex(0);
  form->_apply_foot_sketch_payload(sketch_of(Json::array({footing_row("F-03-1", {{"footFormType", "Batako"}})}), props));
  EXPECT_EQ(form->footFloor->text(), "-");
  EXPECT_EQ(form->footConcrete->currentData().toString(), "K300");
  EXPECT_EQ(form->footLength->value(), 10000.0) << "the box's own maximum";
  EXPECT_EQ(form->footWidth->value(), 500.0) << "never below the smallest size";
  EXPECT_EQ(form->footThick->value(), 300.0) << "a zero leaves the field";
  EXPECT_EQ(form->footB0Thick->value(), 75.0);
  EXPECT_EQ(form->footFormType->currentData().toString(), "batako");
  EXPECT_EQ(form->footB0Type->currentData().toString(), "plastik_cor");
  // A sketched D12 becomes an extra entry of its hidden combo instead of leaving D13.
  EXPECT_EQ(form->foot_d_atas_x->currentText(), "D12");
  EXPECT_EQ(form->foot_d_atas_x->currentData().toInt(), 12);
  EXPECT_EQ(form->foot_d_atas_x->count(), 10);
  EXPECT_EQ(form->foot_d_atas_y->currentData().toInt(), 13) << "a value that is no number leaves the field";
  EXPECT_EQ(form->foot_d_bawah_x->currentData().toInt(), 22);
  EXPECT_EQ(form->foot_s_atas_x->value(), 125);
  EXPECT_EQ(form->foot_s_atas_y->value(), 150);
  EXPECT_EQ(form->foot_s_bawah_x->value(), 150);
  EXPECT_EQ(form->footMark->text(), "F-03-1");
  EXPECT_EQ(form->footQty->value(), 1);
  EXPECT_EQ(form->get_data()["footFormType"], "Batako") << "the sketched payload carries the sketch's text";

  // Reset keeps the fields, so the manual footing carries the template, its D12 included.
  form->_reset_foot_sketch_payload();
  EXPECT_EQ(form->footLayoutSummary->text(), "Manual footing: 10000 x 500 x 300 mm");
  EXPECT_EQ(form->get_data()["foot_d_atas_x"], 12);
  EXPECT_EQ(form->get_data()["footMark"], "F-03-1");
}

TEST(FootingFormTemplate, ResetShowsTheTemplateSizes) {
  auto form = make_form();
  form->_apply_foot_sketch_payload(sketch_of(
      Json::array({footing_row("F-01-1")}), {{"footLength", 2.0}, {"footWidth", 2.0}, {"footThick", 0.3}}));
  form->footLayoutResetBtn->click();
  EXPECT_EQ(form->footLayoutSummary->text(), "Manual footing: 2000 x 2000 x 300 mm");
  EXPECT_EQ(form->_foot_sketch_payload, footing_form::empty_sketch());
  EXPECT_EQ(form->footOutputCells.at("mark")->text(), "F-01-1");
}

TEST(FootingFormDrafts, TheKeptSketchTravelsWithTheDraft) {
  auto form = make_form();
  Json sketch = sketch_of(Json::array({footing_row("F-01-1", {{"x_index", 0}, {"y_index", 0}}), footing_row("F-01-2")}));
  sketch["selected_footing_index"] = 0;
  form->_apply_foot_sketch_payload(sketch);
  const Json draft = form->export_draft_data();
  EXPECT_EQ(draft["footMark"], "F-01-1");
  EXPECT_FALSE(draft.contains("footGrid"));
  EXPECT_EQ(draft["footDraftSketchPayload"]["selected_footing_index"], 0);
  EXPECT_EQ(draft["footDraftSketchPayload"]["footings"].size(), 2u);

  auto restored = make_form();
  restored->restore_draft_data(draft);
  EXPECT_EQ(restored->_foot_sketch_payload["selected_footing_index"], 0);
  EXPECT_EQ(restored->export_draft_data(), draft);
  EXPECT_TRUE(restored->supports_sketch_pdf_export());
  std::unique_ptr<FootingSketchDialog> reopened(restored->_create_foot_layout_dialog());
  EXPECT_EQ(reopened->_selected_footing_index, 0) << "the first footing opens selected";
  EXPECT_EQ(reopened->_footings.size(), 2u);
  EXPECT_EQ(reopened->_axis_segments.size(), 1u);

  // A floor "-" without a mark is the empty floor; a stored 12 is kept as an extra entry.
  auto plain = make_form();
  plain->restore_draft_data(Json{{"footFloor", "-"}, {"footMark", ""}, {"foot_d_bawah_y", 12}});
  EXPECT_TRUE(plain->footFloor->text().isEmpty());
  EXPECT_EQ(plain->foot_d_bawah_y->currentText(), "D12");
  EXPECT_EQ(plain->get_data()["foot_d_bawah_y"], 12);
  EXPECT_EQ(plain->footLayoutSummary->text(), "Manual footing: 2500 x 2500 x 300 mm");
}

TEST(FootingFormSketchPdf, NotesGroupByBaseMarkAndThePageIsWritten) {
  ScriptedDialogResponder dialogs;
  auto form = make_form();
  EXPECT_FALSE(form->export_sketch_pdf().has_value());
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].title, "Export Sketch PDF");
  EXPECT_EQ(dialogs.records()[0].text, "Belum ada gambar sketch footing yang bisa diexport.");
  EXPECT_THROW(form->export_sketch_pdf_to_path("unused.pdf"), std::exception);

  form->_apply_foot_sketch_payload(
      sketch_of(Json::array({footing_row("F-02-1"), footing_row("F-01-1"), footing_row("F-01-2")})));
  QStringList elements;
  for (const auto& [label, value] : form->_foot_sketch_info_rows()) {
    if (label == "Element") elements << value;
    if (label == "Lantai Kerja") {
      EXPECT_EQ(value, "screed_b0 | 50 mm");
    }
  }
  ASSERT_EQ(elements.size(), 2);
  EXPECT_TRUE(elements[0].startsWith("F-01 | 2000x2000x300 | 2 pcs | 2.40 m3")) << elements[0].toStdString();
  EXPECT_TRUE(elements[1].startsWith("F-02 | 2000x2000x300 | 1 pcs")) << elements[1].toStdString();

  const auto folder = test::make_temp_dir("footing_form_pdf");
  const QString path = QString::fromStdString((folder / "footing.pdf").string());
  dialogs.push(ScriptedAnswer::path(path));
  EXPECT_EQ(form->export_sketch_pdf(), path);
  EXPECT_EQ(test::pdf_page_count(folder / "footing.pdf"), 1);
  const std::string text = test::pdftotext(folder / "footing.pdf");
  EXPECT_EQ(test::pdfinfo_field(test::pdfinfo(folder / "footing.pdf"), "Title"), "Sketch Footing | F-02-1");
  EXPECT_NE(text.find("F-02"), std::string::npos);
}

TEST(FootingFormLooks, GrabAtARealSize) {
  auto form = make_form();
  form->_apply_foot_sketch_payload(
      sketch_of(Json::array({footing_row("F-01-1"), footing_row("F-01-2", {{"footLength", 1.5}, {"footWidth", 1.5}}),
                             footing_row("F-02-3", {{"footFloor", "Lantai 2"}})})));
  form->resize(1280, 560);
  form->show();
  QCoreApplication::processEvents();
  const QImage image = form->grab().toImage();
  EXPECT_EQ(image.width(), 1280);
  for (const auto& [key, cell] : form->footOutputCells) {
    EXPECT_LE(cell->fontMetrics().horizontalAdvance(cell->text()) + 12, cell->width()) << key.toStdString();
  }
  auto empty = make_form();
  empty->resize(1280, 560);
  empty->show();
  QCoreApplication::processEvents();
  const QImage empty_image = empty->grab().toImage();
  for (QGroupBox* section : {empty->footOutputGroup, empty->footLayoutGroup}) {
    EXPECT_LE(section->geometry().right(), empty->width()) << "the empty strip fits the form";
  }
  if (const QString folder = qEnvironmentVariable("KALVORO_SCREENSHOT_DIR"); !folder.isEmpty()) {
    image.save(folder + "/footing_form.png");
    empty_image.save(folder + "/footing_form_empty.png");
  }
}

}  // namespace
}  // namespace kalvoro::ui
