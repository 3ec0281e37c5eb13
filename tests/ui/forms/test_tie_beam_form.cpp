// The tie-beam form offscreen: its empty state and layout, a workspace payload mirrored into
// the hidden fields without cutting its values, reset, drafts and the merge of saved tie
// beams, the drawing notes, the one non-modal workspace with its INPUT road, and its looks.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>

#include <memory>

#include "core/engine/records.h"
#include "core/pdf/poppler_probe.h"
#include "support/test_env.h"
#include "ui/forms/tie_beam_form.h"
#include "ui/kit/qt_printers.h"
#include "ui/kit/scripted_dialog_responder.h"
#include "core/geometry/beam_sketch_rows.h"
#include "ui/sketches/tie_beam_workspace.h"

namespace kalvoro::ui {
namespace {

// Builds the form through BaseForm::create and then delivers the events queued during
// construction, so a test reads a settled form. The caller owns it and may end its life early with
// reset(), as the workspace test does.
std::unique_ptr<TieBeamForm> make_form() {
  std::unique_ptr<TieBeamForm> form(BaseForm::create<TieBeamForm>());
  QCoreApplication::processEvents();
  return form;
}

// Keys of the strip's cells in the order cell_texts reads them. The tests compare the result with
// QStringList(10, QString()), so a key added or removed here has to change that number as well.
const char* const kCellKeys[] = {"mark", "floor", "grid", "size", "rebar",
                                 "beton", "batako", "plywood", "screed", "plastik"};

QStringList cell_texts(const TieBeamForm& form) {
  QStringList texts;
  for (const char* key : kCellKeys) texts << form.tieOutputCells.at(key)->text();
  return texts;
}

// One drawn row along y = 0. The length is x2 - x1, so x1 must be the smaller end: span(4, 6,
// "TB-01") gives a length_m of 2.
Json span(double x1, double x2, const std::string& mark) {
  return Json{{"start_x", x1}, {"start_y", 0.0}, {"end_x", x2},          {"end_y", 0.0},
              {"length_m", x2 - x1}, {"beam_mark", mark}, {"shape", "line"}};
}

// A workspace payload of TB-01 at 250 x 400 mm over rows of 4 and 2 m, three supports.
Json workspace_payload() {
  // The figures under summary are written by hand and not derived from segments, so a test that
  // swaps the rows must also change the summary if the two are to agree. Here the 4 m and 2 m rows
  // of TB-01 give the totalLength of 6, while the 3 m row of TB-02 belongs to another mark and
  // stays out of segmentCount. Mark, sizes and quantity stand both at the top level and in the
  // summary, which lets a test drop one of the two.
  return Json{{"beam_mark", "TB-01"},
              {"beam_floor", "GF"},
              {"beam_grid", "A/1-3"},
              {"beam_concrete", "K300"},
              {"beam_width_m", 0.25},
              {"beam_height_m", 0.4},
              {"beam_qty", 1},
              {"tie_b0_thick_m", 0.05},
              {"tie_form_type", "batako"},
              {"tie_b0_type", "screed_b0"},
              {"tie_support_top_bar", 3},
              {"tie_support_top_dia", 16},
              {"segments", Json::array({span(0, 4, "TB-01"), span(4, 6, "TB-01"), span(10, 13, "TB-02")})},
              {"support_nodes", Json::array({Json{{"node_key", "0|0"}, {"support_type", "column"}}})},
              {"active_segments", Json::array()},
              {"committed_marks", Json::array({"TB-02"})},
              {"mark_props_map", Json{{"TB-01", Json{{"beam_width_m", 0.25}, {"beam_height_m", 0.4}}}}},
              {"selected_segment_index", 0},
              {"selected_node_key", "0|0"},
              {"main_columns", Json::array()},
              {"main_column_defaults", Json{{"width_mm", 300}, {"depth_mm", 600}}},
              {"summary", Json{{"beamMark", "TB-01"},
                               {"beamFloor", "GF"},
                               {"beamGrid", "A/1-3"},
                               {"beamConcrete", "K300"},
                               {"beamWidthM", 0.25},
                               {"beamHeightM", 0.4},
                               {"beamQty", 1},
                               {"segmentCount", 2},
                               {"totalLength", 6.0},
                               {"supportCount", 3},
                               {"startSupportMark", "S-1"},
                               {"endSupportMark", "S-3"},
                               {"internalSupportMarks", Json::array({"S-2"})},
                               {"missingSupportNodeProps", 0}}}};
}

TEST(TieBeamForm, ANewFormIsEmptyAndRefusesInput) {
  ScriptedDialogResponder dialogs;
  auto form = make_form();
  EXPECT_EQ(form->element_type, "tiebeam");
  EXPECT_EQ(form->tieLayoutSummary->text(), "Sketch kosong.");
  EXPECT_EQ(cell_texts(*form), QStringList(10, QString()));
  EXPECT_FALSE(form->prefers_local_add_button());
  EXPECT_FALSE(form->supports_sketch_pdf_export());

  const Json data = form->get_data();
  // The same 38 keys are listed by name in PayloadKeysInOrderWithTheActiveMarksRows; a key added
  // to the payload has to be added there and counted here.
  EXPECT_EQ(data.size(), 38u);
  EXPECT_DOUBLE_EQ(data["tieLength"].get<double>(), 3.0);
  EXPECT_DOUBLE_EQ(data["tieWidth"].get<double>(), 0.3);
  EXPECT_DOUBLE_EQ(data["tieHeight"].get<double>(), 0.5);
  EXPECT_DOUBLE_EQ(data["tieB0Thick"].get<double>(), 0.05);
  EXPECT_EQ(data["tieFormType"], "batako");
  EXPECT_EQ(data["tieB0Type"], "screed_b0");
  EXPECT_EQ(data["tieSupportBotBar"], 4);
  EXPECT_EQ(data["tieSupportTopDia"], 13);
  EXPECT_EQ(data["tieConcrete"], "K250");
  EXPECT_EQ(data["tieMark"], "");

  QSignalSpy added(form.get(), &BaseForm::item_added);
  form->btn_add->click();
  EXPECT_EQ(added.count(), 0);
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].title, "Validasi Error");
  EXPECT_EQ(dialogs.records()[0].text,
            "Mode Sketch Workspace aktif, tetapi sketch tie beam belum dibuat atau masih kosong.");

  // No sketch, nothing to export.
  dialogs.clear();
  // An empty sketch is answered here with a message and nullopt, whereas export_sketch_pdf_to_path
  // throws in the same state, as the drawing notes test shows.
  EXPECT_EQ(form->export_sketch_pdf(), std::nullopt);
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].title, "Export Sketch PDF");
  EXPECT_EQ(dialogs.records()[0].text, "Belum ada gambar sketch tie beam yang bisa diexport.");

  // The base's two columns: the strip spans both, the workspace takes the left half.
  QGridLayout* grid = form->_section_grid_layout;
  ASSERT_NE(grid, nullptr);
  int row = -1, column = -1, row_span = 0, column_span = 0;
  grid->getItemPosition(grid->indexOf(form->tieOutputGroup), &row, &column, &row_span, &column_span);
  EXPECT_EQ(column_span, 2);
  grid->getItemPosition(grid->indexOf(form->tieLayoutGroup), &row, &column, &row_span, &column_span);
  EXPECT_EQ(column, 0);
  EXPECT_EQ(column_span, 1);
  // isHidden tells whether the group itself was hidden. isVisible would be false for these groups
  // in either case, because the form is not shown in this test.
  for (QGroupBox* group : form->tieHiddenGroups) EXPECT_TRUE(group->isHidden()) << group->title().toStdString();
}

TEST(TieBeamForm, AnAppliedSketchFillsTheFieldsWithoutCuttingThem) {
  auto form = make_form();
  Json payload = workspace_payload();
  form->_apply_tie_layout_payload(payload);
  EXPECT_EQ(form->tieLayoutSummary->text(),
            "TB-01: 2 seg | Length: 6000 mm | Support: 3\nChain: S-1 -> S-3 | Tengah: S-2");
  // Worked from 6 m of 0.25 x 0.40 m: concrete 6 x 0.25 x 0.40 = 0.600 m3, formwork on both sides
  // 2 x 6 x 0.40 = 4.80 m2, working floor 6 x 0.25 = 1.50 m2. The form type is batako, so the
  // whole formwork area lands in that cell and plywood shows 0.00.
  EXPECT_EQ(form->tieOutputCells.at("size")->text(), "0.25 x 0.40");
  EXPECT_EQ(form->tieOutputCells.at("beton")->text(), "0.600");
  EXPECT_EQ(form->tieOutputCells.at("plywood")->text(), "0.00");
  EXPECT_EQ(form->tieOutputCells.at("batako")->text(), "4.80");
  EXPECT_EQ(form->tieOutputCells.at("screed")->text(), "1.50");
  EXPECT_TRUE(form->supports_sketch_pdf_export());
  Json data = form->get_data();
  EXPECT_EQ(data["tieMark"], "TB-01");
  EXPECT_EQ(data["tieConcrete"], "K300");
  EXPECT_EQ(data["tieStartHostMark"], "S-1");
  EXPECT_EQ(data["tieEndHostMark"], "S-3");
  EXPECT_EQ(data["tieInternalHostMarks"], "S-2");
  EXPECT_EQ(data["tieSupportCount"], 3);
  EXPECT_EQ(data["tieSupportTopBar"], 3);
  EXPECT_EQ(data["tieSupportTopDia"], 16);
  // The active mark's rows and the full drawing are kept apart: two rows of TB-01 for the item,
  // three rows with TB-02 among them for the workspace.
  EXPECT_EQ(data["tieSketchSegments"].size(), 2u);
  EXPECT_EQ(data["tieSketchWorkspaceSegments"].size(), 3u);
  EXPECT_EQ(form->_tie_sketch_payload["selected_segment_index"], 0) << "the first span stays selected";
  EXPECT_FALSE(form->_tie_sketch_payload.contains("selected_node_key"));

  // A 120 m chain of 25 supports on a 30 mm B0, three of them, without midspan top bars, with
  // bars and a grade the lists lack: every value arrives whole.
  payload["summary"]["totalLength"] = 120.0;
  payload["summary"]["supportCount"] = 25;
  // The quantity has two sources. With beamQty gone from the summary, the 3 has to come from
  // beam_qty at the top level.
  payload["summary"].erase("beamQty");
  payload["beam_qty"] = 3;
  payload["tie_b0_thick_m"] = 0.03;
  // Zero is a real bar count here and not a missing value, so it must overwrite the field.
  payload["tie_mid_top_bar"] = 0;
  payload["tie_mid_bot_dia"] = 12;
  payload["summary"]["beamConcrete"] = "K450";
  payload["segments"] = Json::array({span(0, 120, "TB-01")});
  form->_apply_tie_layout_payload(payload);
  data = form->get_data();
  EXPECT_DOUBLE_EQ(data["tieLength"].get<double>(), 120.0);
  EXPECT_EQ(data["tieSupportCount"], 25);
  EXPECT_DOUBLE_EQ(data["tieB0Thick"].get<double>(), 0.03);
  EXPECT_EQ(data["tieQty"], 3);
  EXPECT_EQ(data["tieMidTopBar"], 0);
  EXPECT_EQ(data["tieMidBotDia"], 12);
  EXPECT_EQ(data["tieConcrete"], "K450");
  EXPECT_DOUBLE_EQ(data["tieSketchSegments"][0]["length_m"].get<double>(), 120.0);

  // A B0 of 0 leaves the field's; an unknown formwork is kept as it came; a summary without a
  // mark follows the field.
  payload["tie_b0_thick_m"] = 0;
  payload["tie_form_type"] = "bamboo";
  payload["summary"].erase("beamMark");
  payload["summary"]["supportCount"] = 1;
  form->_apply_tie_layout_payload(payload);
  // This check and the one on the support count lean on the payload applied before: the fields
  // still hold 30 mm and 25 supports from it, which shows that a B0 of 0 and a count of 1 left
  // them alone.
  EXPECT_DOUBLE_EQ(form->get_data()["tieB0Thick"].get<double>(), 0.03);
  EXPECT_EQ(form->get_data()["tieFormType"], "bamboo");
  EXPECT_EQ(form->get_data()["tieSupportCount"], 25) << "one support leaves the count";
  // Typing a mark redraws the summary at once when the sketch has no mark of its own. The text
  // still says 2 seg because that number comes from the summary's segmentCount, though segments
  // now holds one row. Just the start is compared, since a support count of 1 turns the second
  // line into the request for a joint.
  form->tieMark->setText("TB-05");
  EXPECT_TRUE(form->tieLayoutSummary->text().startsWith("TB-05: 2 seg | Length: 120000 mm | Support: 1\n"))
      << form->tieLayoutSummary->text().toStdString();

  // Reset forgets the sketch, the fields keep their values.
  form->tieLayoutResetBtn->click();
  EXPECT_EQ(form->tieLayoutSummary->text(), "Sketch kosong.");
  EXPECT_EQ(cell_texts(*form), QStringList(10, QString()));
  EXPECT_EQ(form->get_data()["tieQty"], 3);
}

TEST(TieBeamForm, DraftsAndTheSavedTieBeams) {
  auto form = make_form();
  // A draft without a sketch restores the fields, the sizes from metres.
  form->restore_draft_data(Json{{"tieMark", "TB-04"}, {"tieB0Thick", 0.07}, {"tieWidth", 0.35}, {"tieMidTopBar", 0}});
  EXPECT_EQ(form->_tie_sketch_payload, Json::object());
  Json data = form->get_data();
  EXPECT_EQ(data["tieMark"], "TB-04");
  EXPECT_DOUBLE_EQ(data["tieB0Thick"].get<double>(), 0.07);
  EXPECT_DOUBLE_EQ(data["tieWidth"].get<double>(), 0.35);
  EXPECT_EQ(data["tieMidTopBar"], 0);

  // A draft of the form's own export takes the sketch road and gives the same payload back.
  form->_apply_tie_layout_payload(workspace_payload());
  const Json exported = form->export_draft_data();
  auto other = make_form();
  other->restore_draft_data(exported);
  Json restored = other->get_data();
  EXPECT_EQ(restored, exported);
  // The selection does not travel with a draft: the source form holds index 0, the restored one
  // starts at -1 with no row selected.
  EXPECT_EQ(other->_tie_sketch_payload["selected_segment_index"], -1);

  // After a commit the mark joins the committed marks, sorted.
  other->after_item_added();
  EXPECT_EQ(other->_tie_sketch_payload["committed_marks"], Json::array({"TB-01", "TB-02"}));

  // The saved tie beams fill an empty form; a form's own sketch is never replaced; without
  // saved sketches the kept one goes.
  engine::CalculationResult saved;
  saved.element_key = "tiebeam";
  saved.source_item_id = 7;
  saved.source_data = exported;
  saved.source_data["tieMark"] = "TB-01";
  auto fresh = make_form();
  fresh->sync_with_project_items({saved});
  EXPECT_EQ(fresh->tieLayoutSummary->text(), form->tieLayoutSummary->text());
  EXPECT_EQ(fresh->get_data()["tieSketchWorkspaceSegments"].size(), 3u);
  // TB-02 comes from the committed marks stored in the saved item and TB-01 from the item's own
  // mark, so both sources are joined.
  EXPECT_EQ(fresh->_tie_sketch_payload["committed_marks"], Json::array({"TB-01", "TB-02"}));
  saved.source_data["tieSketchWorkspaceSegments"] = Json::array({span(0, 9, "TB-09")});
  fresh->sync_with_project_items({saved});
  EXPECT_EQ(fresh->get_data()["tieSketchWorkspaceSegments"].size(), 3u);
  fresh->sync_with_project_items({});
  EXPECT_EQ(fresh->tieLayoutSummary->text(), "Sketch kosong.");
}

// Value of the nth row with the given label, counted from 0. The countdown runs just for matching
// labels: with nth = 1 the first match lowers it to 0 and the second is returned. The placeholder
// makes a missing label fail with a readable text instead of passing for an empty value.
QString note(const DrawingNoteRows& rows, const QString& label, int nth = 0) {
  for (const auto& [key, value] : rows) {
    if (key == label && nth-- == 0) return value;
  }
  return "<missing>";
}

TEST(TieBeamForm, DrawingNotesOneBlockPerMark) {
  auto form = make_form();
  Json payload = workspace_payload();
  payload["committed_marks"] = Json::array({"TB-01"});
  form->_apply_tie_layout_payload(payload);
  DrawingNoteRows rows = form->_tie_sketch_info_rows();
  EXPECT_TRUE(note(rows, "Element").startsWith("TB-01 | 250x400 | 2 seg | ")) << note(rows, "Element").toStdString();
  EXPECT_EQ(note(rows, "Panjang"), "6000 mm");
  EXPECT_EQ(note(rows, "Segment"), "TB-01-1 (4000 mm), TB-01-2 (2000 mm)");
  EXPECT_EQ(note(rows, "Lantai Kerja"), "screed_b0 | 50 mm");
  EXPECT_EQ(note(rows, "Form Type"), "batako");
  EXPECT_EQ(note(rows, "Floor"), "GF");

  Json seven = Json::array();
  // Seven rows of 1.0005 m, about 1000.5 mm, which the notes print as 1000 mm. Six rows are
  // written out and the rest are counted, hence the (+1).
  for (int k = 0; k < 7; ++k) seven.push_back(span(k, k + 1.0005, "TB-01"));
  payload["segments"] = seven;
  form->_apply_tie_layout_payload(payload);
  rows = form->_tie_sketch_info_rows();
  EXPECT_EQ(note(rows, "Segment"),
            "TB-01-1 (1000 mm), TB-01-2 (1000 mm), TB-01-3 (1000 mm), TB-01-4 (1000 mm), TB-01-5 (1000 mm), "
            "TB-01-6 (1000 mm), ... (+1)");

  // The page: proposed under the mark, titled with it, the notes beside the drawing.
  ScriptedDialogResponder dialogs;
  const auto folder = test::make_temp_dir("tie_beam_form_pdf");
  const QString path = QString::fromStdString((folder / "sloof.pdf").string());
  // The answer has to be queued before the export, which asks for the path while it runs.
  dialogs.push(ScriptedAnswer::path(path));
  EXPECT_EQ(form->export_sketch_pdf(), path);
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_TRUE(dialogs.records()[0].directory.contains("TB-01_Sketch_")) << dialogs.records()[0].directory.toStdString();
  EXPECT_EQ(test::pdf_page_count(folder / "sloof.pdf"), 1);
  EXPECT_EQ(test::pdfinfo_field(test::pdfinfo(folder / "sloof.pdf"), "Title"), "Sketch Tie Beam | TB-01");
  EXPECT_NE(test::pdftotext(folder / "sloof.pdf").find("TB-01-6 (1000 mm)"), std::string::npos);
  if (const QString shots = qEnvironmentVariable("KALVORO_SCREENSHOT_DIR"); !shots.isEmpty()) {
    QFile::copy(path, shots + "/tie_beam_sketch.pdf");
  }
  form->_reset_tie_layout_payload();
  EXPECT_THROW(form->export_sketch_pdf_to_path(path), std::exception);
}

TEST(TieBeamForm, OneWorkspaceWhoseInputCommitsAndHandsBackAFreshPayload) {
  ScriptedDialogResponder dialogs;
  auto form = make_form();
  form->tieLayoutOpenBtn->click();
  // A QPointer turns null when the dialog is deleted. The checks on closing the window and on
  // destroying the form depend on that; a raw pointer would dangle.
  QPointer<TieBeamSketchDialog> workspace = form->_tie_layout_window;
  ASSERT_NE(workspace, nullptr);
  EXPECT_EQ(workspace->parentWidget(), nullptr) << "a window of its own";
  EXPECT_FALSE(workspace->isModal());
  EXPECT_TRUE(workspace->testAttribute(Qt::WA_DeleteOnClose));
  form->tieLayoutOpenBtn->click();
  EXPECT_EQ(form->_tie_layout_window, workspace) << "reused while open";

  // The window's family-template restore rebuilds the kept payload between the two applies.
  std::vector<Json> committed;
  // The handler runs while the workspace's INPUT is still under way. It stores the item, marks it
  // as committed and then restores the form from its own draft, which rebuilds the kept payload
  // and loses the selection. The form is also the context object, so the connection ends with it.
  QObject::connect(form.get(), &BaseForm::item_added, form.get(), [&](const Json& payload) {
    committed.push_back(payload);
    form->after_item_added(payload);
    form->restore_draft_data(form->export_draft_data());
  });
  workspace->tie_mark_input->setText("TB-01");
  // setText does not emit editingFinished, so the test emits it the way leaving the field would.
  Q_EMIT workspace->tie_mark_input->editingFinished();
  workspace->tie_qty_input->setValue(3);
  // The inputs take millimetres while the nodes are in metres: 4000 and 2000 put the chain's nodes
  // at x = 0, 4 and 6, where the loop below adds the columns.
  workspace->segment_length->setValue(4000);
  workspace->add_segment_btn->click();
  workspace->segment_length->setValue(2000);
  workspace->add_segment_btn->click();
  for (double x : {0.0, 4.0, 6.0}) {
    workspace->_support_node_props[beam_sketch::_node_key(x, 0.0)] =
        Json{{"support_type", "column"}, {"width_mm", 300}, {"depth_mm", 300}, {"diameter_mm", 300}, {"axis", "x"}};
  }
  workspace->_refresh_view();
  workspace->save_top_btn->click();
  ASSERT_EQ(committed.size(), 1u) << (dialogs.last() ? dialogs.last()->text.toStdString() : "");
  EXPECT_EQ(committed[0]["tieMark"], "TB-01");
  EXPECT_EQ(committed[0]["tieQty"], 3);
  EXPECT_DOUBLE_EQ(committed[0]["tieLength"].get<double>(), 6.0);
  EXPECT_EQ(committed[0]["tieSketchSegments"].size(), 2u);
  ASSERT_NE(dialogs.last(), nullptr);
  EXPECT_EQ(dialogs.last()->text, "Data tersimpan");
  // The fresh payload: the input mark committed, the workspace's selection kept.
  EXPECT_EQ(form->_tie_sketch_payload["committed_marks"], Json::array({"TB-01"}));
  // Compared with the workspace's own index, because the handler's draft restore does not carry a
  // selection; the value has to arrive with the payload applied after the commit.
  EXPECT_EQ(form->_tie_sketch_payload["selected_segment_index"], workspace->_selected_segment_index);
  EXPECT_EQ(form->_tie_sketch_payload["main_column_defaults"], Json({{"width_mm", 300}, {"depth_mm", 600}}));
  EXPECT_EQ(form->get_data()["tieQty"], 3);

  // Closed, it is rebuilt from the kept payload: spans, committed marks, and a kept first
  // span stays selected.
  workspace->close();
  // WA_DeleteOnClose deletes through a deferred event, which waits for an event loop this test
  // does not run. Sending that event by hand deletes the dialog here, so the form's pointer can be
  // checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(form->_tie_layout_window, nullptr);
  form->_tie_sketch_payload["selected_segment_index"] = 0;
  form->tieLayoutOpenBtn->click();
  workspace = form->_tie_layout_window;
  ASSERT_NE(workspace, nullptr);
  EXPECT_EQ(workspace->_segments.size(), 2u);
  EXPECT_EQ(workspace->_support_node_props.size(), 3u) << "the support nodes come back with it";
  EXPECT_EQ(workspace->_committed_marks, (std::set<QString>{"TB-01"}));
  EXPECT_EQ(workspace->_selected_segment_index, 0);

  // The workspace goes with its form.
  form.reset();
  // The dialog has no parent, so Qt does not delete it along with the form; the form has to see to
  // that itself. The flush covers a deletion that is merely scheduled.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(workspace, nullptr);
}

TEST(TieBeamForm, TheFormLooksWhole) {
  auto form = make_form();
  form->_apply_tie_layout_payload(workspace_payload());
  form->resize(1400, 600);
  form->show();
  // The layout gets its real sizes once the form is shown and its events are handled; the width
  // and height checks below rely on that.
  QCoreApplication::processEvents();
  for (const char* key : kCellKeys) {
    QLabel* cell = form->tieOutputCells.at(key);
    EXPECT_GE(cell->width(), cell->sizeHint().width()) << key;
  }
  // The height a wrapped text needs depends on its width, so the limit is taken at the label's
  // actual width.
  EXPECT_GE(form->tieLayoutSummary->height(), form->tieLayoutSummary->heightForWidth(form->tieLayoutSummary->width()));
  // The workspace takes the left half of its row, the right half stays empty.
  QGridLayout* grid = form->_section_grid_layout;
  // The group sits in column 0 and is measured against the empty column 1; the equal widths
  // checked next make that exactly the left half.
  EXPECT_EQ(form->tieLayoutGroup->width(), grid->cellRect(1, 1).width());
  EXPECT_EQ(grid->cellRect(1, 0).width(), grid->cellRect(1, 1).width());
  if (const QString shots = qEnvironmentVariable("KALVORO_SCREENSHOT_DIR"); !shots.isEmpty()) {
    form->grab().save(shots + "/tie_beam_form.png");
  }
}

}  // namespace
}  // namespace kalvoro::ui
