// The beam form offscreen: its empty state and the order of its checks, a workspace
// payload mirrored into the hidden fields and the payload it builds, the merge of stored
// beams, drafts, the one workspace window it keeps (driven through the workspace's model),
// the notes and the sketch PDF.
#include <gtest/gtest.h>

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

#include "core/common/errors.h"
#include "core/geometry/beam_sketch_rows.h"
#include "core/pdf/poppler_probe.h"
#include "support/sketch_canvas_driver.h"
#include "support/test_env.h"
#include "ui/forms/beam_form.h"
#include "ui/kit/scripted_dialog_responder.h"
#include "ui/sketches/beam_sketch_canvas.h"
#include "ui/sketches/beam_sketch_dialog.h"

namespace kalvoro::ui {
namespace {

// Pending events are processed before the form is handed out, so work queued during construction
// is done by the time a test reads the widgets.
std::unique_ptr<BeamForm> make_form() {
  std::unique_ptr<BeamForm> form(BaseForm::create<BeamForm>());
  QCoreApplication::processEvents();
  return form;
}

// A plain processEvents call does not deliver deferred deletes when no event loop is running, so
// they are sent explicitly first; the null receiver means all objects. Without this, a closed
// window would still exist when a test checks that its QPointer is null.
void flush_deletes() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

// The keys are listed by hand to fix the order of the result. The at call throws for a missing
// cell, so a renamed key fails the test instead of yielding an empty text.
QStringList cell_texts(const BeamForm& form) {
  QStringList texts;
  for (const char* key : {"mark", "floor", "grid", "size", "clear_len", "rebar", "beton", "formwork"}) {
    texts << form.beamOutputCells.at(key)->text();
  }
  return texts;
}

// Builds a horizontal span in metres. The length is x1 minus x0, so x1 must be the larger;
// span("B-01", 4, 7.5) has a length of 3.5.
Json span(const std::string& mark, double x0, double x1, double y = 0.0) {
  return Json{{"start_x", x0}, {"start_y", y}, {"end_x", x1}, {"end_y", y}, {"length_m", x1 - x0},
              {"beam_mark", mark}, {"shape", "line"}};
}

// A workspace payload of one active mark as the workspace hands it back.
Json workspace_payload(const std::string& mark, Json rows, Json summary_extra = Json::object()) {
  // Only rows of the given mark count, and entries that are not objects are skipped, since one
  // test slips a bare 7 into the list. Spans of 4 and 3.5 give a total of 7.5 and, with the fixed
  // deduction below, a clear length of 7.1.
  double total = 0.0;
  for (const Json& row : rows) {
    if (row.is_object() && row.value("beam_mark", std::string()) == mark) total += row.value("length_m", 0.0);
  }
  Json summary = {{"beamMark", mark}, {"beamFloor", "Lantai 2"}, {"beamGrid", "A/1-3"}, {"beamConcrete", "K300"},
                  {"beamWidthM", 0.3}, {"beamHeightM", 0.5}, {"beamQty", 1}, {"segmentCount", 2},
                  {"totalLength", total}, {"concreteClearLength", total - 0.4}, {"formworkLength", total - 0.4},
                  {"supportCount", 3}, {"supportMarks", Json::array({"S-1", "S-2", "S-3"})},
                  {"startSupportMark", "S-1"}, {"endSupportMark", "S-3"},
                  {"internalSupportMarks", Json::array({"S-2"})}, {"missingSupportNodeProps", 0}};
  // Extras are written last and replace a default of the same name. That is how a test turns
  // missingSupportNodeProps from 0 into 1 without rebuilding the summary.
  for (const auto& [key, value] : summary_extra.items()) summary[key] = value;
  // The same beam is described twice, in snake case here and in camel case in the summary, so a
  // test that overrides one side leaves the other at its default. The segment and support counts
  // are constants and do not follow the rows passed in.
  return Json{{"beam_mark", mark}, {"beam_floor", "Lantai 2"}, {"beam_grid", "A/1-3"}, {"beam_concrete", "K300"},
              {"beam_width_m", 0.3}, {"beam_height_m", 0.5}, {"beam_qty", 1}, {"beam_slab_thick_m", 0.0},
              {"beam_support_top_bar", 4}, {"beam_support_top_dia", 16}, {"beam_support_bot_bar", 2},
              {"beam_support_bot_dia", 16}, {"beam_support_stirrup_dia", 10}, {"beam_support_stirrup_space", 100},
              {"beam_mid_top_bar", 2}, {"beam_mid_top_dia", 16}, {"beam_mid_bot_bar", 4}, {"beam_mid_bot_dia", 16},
              {"beam_mid_stirrup_dia", 10}, {"beam_mid_stirrup_space", 150}, {"segments", rows},
              {"support_nodes", Json::array()}, {"active_segments", Json::array()},
              {"committed_marks", Json::array()}, {"mark_props_map", Json::object()},
              {"selected_segment_index", 0}, {"selected_node_key", "0.0000|0.0000"}, {"summary", summary}};
}

// Each step repairs the fault reported before it and introduces the next one, so the messages also
// pin the order of the checks. Moving a step changes which refusal comes first.
TEST(BeamFormStates, ANewFormIsEmptyAndRefusesInputUntilASketchIsSound) {
  ScriptedDialogResponder dialogs;
  auto form = make_form();
  EXPECT_EQ(form->element_type, "beam");
  EXPECT_FALSE(form->prefers_local_add_button());
  EXPECT_TRUE(form->offers_sync_with_project_items());
  EXPECT_EQ(cell_texts(*form), QStringList(8, QString()));
  EXPECT_EQ(form->beamLayoutSummary->text(), "Sketch kosong.");
  // The hidden groups hold the real input fields. They take the values of an applied sketch and
  // supply those of the payload, although the user sees only the output cells and the sketch
  // section.
  for (QGroupBox* group : form->beamHiddenGroups) EXPECT_TRUE(group->isHidden()) << group->title().toStdString();
  EXPECT_TRUE(form->beamMark->isReadOnly());
  EXPECT_FALSE(form->beamConcrete->isEnabled());
  EXPECT_EQ(form->beamMark->text(), "");
  EXPECT_EQ(form->beamMark->placeholderText(), "B-01");

  // Dialog records pile up over the whole test, so the count is compared with the one taken before
  // the call and only the newest warning is read. The spy is new for each call for the same
  // reason. A failed ASSERT leaves just this lambda, not the test.
  const auto refused_with = [&](const char* text) {
    const size_t before = dialogs.records_of(DialogKind::Warning).size();
    QSignalSpy emitted(form.get(), &BaseForm::item_added);
    EXPECT_FALSE(form->on_add_clicked());
    EXPECT_EQ(emitted.count(), 0);
    const auto warnings = dialogs.records_of(DialogKind::Warning);
    ASSERT_EQ(warnings.size(), before + 1);
    EXPECT_EQ(warnings.back().title, "Validasi Error");
    EXPECT_EQ(warnings.back().text, text);
  };
  refused_with("Mode Sketch Workspace aktif, tetapi sketch beam belum dibuat atau masih kosong.");
  form->_apply_beam_layout_payload(
      workspace_payload("B-01", Json::array({span("B-01", 0, 4), span("B-01", 4, 7.5)}),
                        {{"missingSupportNodeProps", 1}}));
  refused_with("Masih ada support node beam yang belum dilengkapi ukuran kolom/support.");
  form->_apply_beam_layout_payload(workspace_payload("B-01", Json::array({span("B-01", 0, 4), span("B-01", 4, 7.5)})));
  // The sketch height of 0.5 m is 500 mm, so 500 is the first refused slab thickness and 499 the
  // last accepted one. The value is set after the payload is applied because applying it writes
  // the slab field too.
  form->beamSlabThick->setValue(500);
  refused_with("Tebal pelat tidak boleh >= tinggi balok.");
  form->beamSlabThick->setValue(499);
  for (QSpinBox* box : {form->beamSupportTopBar, form->beamSupportBotBar, form->beamMidTopBar, form->beamMidBotBar}) {
    box->setValue(0);
  }
  refused_with("Minimal harus ada 1 batang tulangan utama.");
  // One bar in any of the four positions is enough; the other three counts stay at 0.
  form->beamMidBotBar->setValue(1);
  // A support spacing of 150 against 100 at midspan is refused. Raising midspan to 150 makes them
  // equal, which is allowed, and the add then succeeds.
  form->beamSupportStirrupSpace->setValue(150);
  form->beamMidStirrupSpace->setValue(100);
  refused_with("Spacing stirrup tumpuan harus <= spacing lapangan.");
  form->beamMidStirrupSpace->setValue(150);
  QSignalSpy emitted(form.get(), &BaseForm::item_added);
  EXPECT_TRUE(form->on_add_clicked());
  EXPECT_EQ(emitted.count(), 1);
}

TEST(BeamFormPayload, AnAppliedSketchFillsTheFieldsAndThePayload) {
  ScriptedDialogResponder dialogs;
  auto form = make_form();
  // The rows mix the active mark with a second mark and an entry that is no object. The active
  // mark owns 4 m and 8.3456 m, which gives the centreline of 12.3456 m.
  Json payload = workspace_payload("B-01", Json::array({span("B-01", 0, 4), span("B-02", 0, 3, 5), 7,
                                                        span("B-01", 4, 12.3456)}));
  payload["summary"]["supportCount"] = 4;
  payload["summary"]["endSupportMark"] = "S-4";
  payload["summary"]["internalSupportMarks"] = Json::array({"S-2", "S-3"});
  payload["summary"]["totalLength"] = 12.3456;
  payload["summary"]["concreteClearLength"] = 11.9;
  // A null formwork length must not turn into 0. The payload is expected to carry 11.9, the same
  // as the clear length.
  payload["summary"]["formworkLength"] = nullptr;
  payload["summary"]["beamConcrete"] = "K450";  // not in the list: kept as an extra entry
  payload["beam_mid_top_bar"] = 0;             // a mark without midspan top bars
  payload["beam_support_top_dia"] = 12;
  payload["committed_marks"] = Json::array({" B-1 ", "", "B-2"});
  form->_apply_beam_layout_payload(payload);

  EXPECT_EQ(form->beamOutputCells.at("size")->text(), "300X500");
  EXPECT_EQ(form->beamOutputCells.at("mark")->text(), "B-01");
  EXPECT_EQ(form->beamOutputCells.at("clear_len")->text(), "11.90");
  EXPECT_NE(form->beamOutputCells.at("beton")->text(), "");
  EXPECT_EQ(form->beamLayoutSummary->text(),
            "B-01: 2 seg | Centerline: 12.35 m\nClear: 11.90 m | Support: 4");
  EXPECT_EQ(form->beamLeftHostMark->text(), "S-1");
  EXPECT_EQ(form->beamRightHostMark->text(), "S-4");
  EXPECT_EQ(form->beamInternalHostMarks->text(), "S-2, S-3");
  EXPECT_EQ(form->beamSupportCount->value(), 4);
  EXPECT_EQ(form->beamSlabThick->value(), 0.0) << "a sketch without a slab writes 0";
  EXPECT_EQ(form->beamMidTopBar->value(), 0);
  EXPECT_EQ(form->beamConcrete->currentText(), "K450");
  EXPECT_EQ(form->beamSupportTopDia->currentText(), "D12");

  const Json data = form->get_data();
  std::vector<std::string> keys;
  // The comparison is on order as well as content, so the Json type has to keep insertion order. A
  // key added to get_data must be added at the same position in the expected list.
  for (const auto& item : data.items()) keys.push_back(item.key());
  const std::vector<std::string> expected = {
      "beamMark", "beamFloor", "beamGrid", "beamQty", "beamInputMode", "beamConcrete", "beamLength",
      "beamConcreteLength", "beamFormworkLength", "beamWidth", "beamHeight", "beamSlabThick", "beamSupportCount",
      "beamHookOverlap", "beamBarLength", "beamHookType", "beamSupportTopBar", "beamSupportTopDia",
      "beamSupportBotBar", "beamSupportBotDia", "beamSupportStirrupDia", "beamSupportStirrupSpace", "beamMidTopBar",
      "beamMidTopDia", "beamMidBotBar", "beamMidBotDia", "beamMidStirrupDia", "beamMidStirrupSpace",
      "beamLeftHostMark", "beamRightHostMark", "beamInternalHostMarks", "beamOnGround", "beamB0Thick",
      "beamSketchSegments", "beamSketchWorkspaceSegments", "beamSketchSupportNodes", "beamSketchSummary",
      "beamSketchCommittedMarks", "beamSketchMarkProps"};
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(data["beamMark"], "B-01");
  EXPECT_EQ(data["beamFloor"], "Lantai 2");
  EXPECT_EQ(data["beamConcrete"], "K450");
  // The length passes through a field in whole millimetres: 12.3456 m is 12345.6 mm, rounds to
  // 12346 and returns as 12.346 m. The unrounded value survives only in the sketch data.
  EXPECT_DOUBLE_EQ(data["beamLength"].get<double>(), 12.346) << "whole millimetres";
  EXPECT_DOUBLE_EQ(data["beamConcreteLength"].get<double>(), 11.9);
  EXPECT_DOUBLE_EQ(data["beamFormworkLength"].get<double>(), 11.9);
  EXPECT_DOUBLE_EQ(data["beamSlabThick"].get<double>(), 0.0);
  EXPECT_EQ(data["beamSupportTopDia"], 12);
  EXPECT_EQ(data["beamMidTopBar"], 0);
  EXPECT_EQ(data["beamHookType"], 12);
  EXPECT_EQ(data["beamInputMode"], "sketch");
  EXPECT_EQ(data["beamHookOverlap"], true);
  EXPECT_EQ(data["beamSketchSegments"].size(), 2u) << "only the active mark's rows";
  // Four entries went in and the bare 7 was dropped, while the span of B-02 stays because the
  // workspace list covers all marks.
  EXPECT_EQ(data["beamSketchWorkspaceSegments"].size(), 3u);
  EXPECT_EQ(data["beamSketchCommittedMarks"], Json::array({"B-1", "B-2"}));
  EXPECT_TRUE(form->supports_sketch_pdf_export());

  // A reset forgets the sketch; the fields keep their values.
  form->beamLayoutResetBtn->click();
  EXPECT_EQ(form->beamLayoutSummary->text(), "Sketch kosong.");
  EXPECT_EQ(cell_texts(*form), QStringList(8, QString()));
  EXPECT_EQ(form->beamMark->text(), "B-01");
  EXPECT_FALSE(form->supports_sketch_pdf_export());
  const Json empty = form->get_data();
  EXPECT_EQ(empty["beamSketchSummary"], Json::object());
  // With the sketch gone there is no clear length to report, so the concrete length equals the
  // full beam length.
  EXPECT_DOUBLE_EQ(empty["beamConcreteLength"].get<double>(), empty["beamLength"].get<double>());
}

// Mimics a saved beam: its own spans are stored separately from the complete workspace it was
// drawn in. Each row has to be an object with a beam_mark, because the lookup on a const value
// does not tolerate a missing key.
engine::CalculationResult stored_beam(long long id, const std::string& mark, Json rows) {
  engine::CalculationResult result;
  result.element_key = "beam";
  result.source_item_id = id;
  Json active = Json::array();
  for (const Json& row : rows) {
    if (row["beam_mark"] == mark) active.push_back(row);
  }
  result.source_data = Json{{"beamMark", mark}, {"beamWidth", 0.3}, {"beamHeight", 0.5}, {"beamSlabThick", 0.12},
                            {"beamSupportTopBar", 4}, {"beamMidTopBar", 0}, {"beamSketchSegments", active},
                            {"beamSketchWorkspaceSegments", rows},
                            {"beamSketchSummary", Json{{"beamMark", mark}, {"totalLength", 4.0}}}};
  return result;
}

// The three stored workspaces hold five spans, but B-01 appears in each of them and is merged into
// one, leaving three. B-03 ends up last although its result comes first, and the active mark is
// B-02, taken from the last result.
TEST(BeamFormMerge, TheStoredBeamsFillAnEmptyFormAndNeverReplaceItsOwnSketch) {
  auto form = make_form();
  const std::vector<engine::CalculationResult> results = {
      stored_beam(3, "B-03", Json::array({span("B-01", 0, 4), span("B-03", 0, 4, 6)})),
      stored_beam(4, "B-01", Json::array({span("B-01", 0, 4)})),
      stored_beam(5, "B-02", Json::array({span("B-01", 0, 4), span("B-02", 0, 4, 3)})),
  };
  form->sync_with_project_items(results);
  const Json& kept = form->_beam_sketch_payload;
  ASSERT_EQ(kept["segments"].size(), 3u);
  EXPECT_EQ(kept["segments"][2]["beam_mark"], "B-03");
  EXPECT_EQ(kept["committed_marks"], Json::array({"B-01", "B-02", "B-03"}));
  EXPECT_EQ(form->beamMark->text(), "B-02");
  EXPECT_EQ(form->beamMidTopBar->value(), 0) << "a stored 0 stays 0";
  EXPECT_EQ(form->beamSlabThick->value(), 120.0);

  const Json own = workspace_payload("B-09", Json::array({span("B-09", 0, 2)}));
  form->_apply_beam_layout_payload(own);
  // The form now holds a sketch of its own, so the same stored beams that filled it before change
  // nothing.
  form->sync_with_project_items(results);
  EXPECT_EQ(form->_beam_sketch_payload["summary"]["beamMark"], "B-09");
  // An empty project is the exception: it clears the payload even when the form drew the sketch
  // itself.
  form->sync_with_project_items({});
  EXPECT_TRUE(form->_beam_sketch_payload.empty());
  EXPECT_EQ(form->beamLayoutSummary->text(), "Sketch kosong.");
}

TEST(BeamFormDrafts, ADraftRestoresTheSketchOrTheFieldsAlone) {
  auto form = make_form();
  form->_apply_beam_layout_payload(workspace_payload("B-01", Json::array({span("B-01", 0, 4), span("B-01", 4, 7.5)})));
  // This call records the active mark as committed. It has to come before the export, or the draft
  // would lack B-01 among its committed marks.
  form->after_item_added();
  const Json draft = form->export_draft_data();
  EXPECT_EQ(draft["beamSketchCommittedMarks"], Json::array({"B-01"}));

  auto restored = make_form();
  restored->restore_draft_data(draft);
  EXPECT_EQ(restored->_beam_sketch_payload["segments"], form->_beam_sketch_payload["segments"]);
  // The selection is not part of a draft, so the original index 0 comes back as -1, meaning that
  // no span is selected.
  EXPECT_EQ(restored->_beam_sketch_payload["selected_segment_index"], -1);
  EXPECT_EQ(restored->_beam_sketch_payload["committed_marks"], Json::array({"B-01"}));
  EXPECT_EQ(restored->get_data()["beamSketchSummary"], draft["beamSketchSummary"]);
  EXPECT_EQ(restored->beamLayoutSummary->text(), form->beamLayoutSummary->text());

  auto fields_only = make_form();
  // Without sketch keys the draft goes to the plain fields and no payload is created. The beam
  // form treats bad numbers differently from the generic restore: "x" moves the bar length to its
  // minimum, where the generic one leaves the box unchanged.
  fields_only->restore_draft_data(Json{{"beamMark", "B-05"}, {"beamLength", 3.2}, {"beamBarLength", "x"}});
  EXPECT_TRUE(fields_only->_beam_sketch_payload.empty());
  EXPECT_EQ(fields_only->beamMark->text(), "B-05");
  EXPECT_EQ(fields_only->beamLength->value(), 3200.0);
  EXPECT_EQ(fields_only->beamBarLength->value(), 6000.0) << "not a number reads as 0, held to the range";
}

// ---- The workspace window -------------------------------------------------------------------

TEST(BeamFormWorkspace, OneParentlessWindowIsReusedAndRebuiltFromTheKeptPayload) {
  // Declared before the form so that it is destroyed after it and can still answer a dialog raised
  // while the form is torn down.
  ScriptedDialogResponder dialogs;
  auto form = make_form();
  form->_apply_beam_layout_payload(workspace_payload("B-01", Json::array({span("B-01", 0, 4), span("B-01", 4, 7.5)})));
  form->beamLayoutOpenBtn->click();
  // The window deletes itself on close, so it is watched through a QPointer; a raw pointer would
  // dangle after the close below.
  QPointer<BeamSketchDialog> first = form->_beam_layout_window;
  ASSERT_TRUE(first);
  EXPECT_EQ(first->parentWidget(), nullptr);
  EXPECT_FALSE(first->isModal());
  EXPECT_TRUE(first->testAttribute(Qt::WA_DeleteOnClose));
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(first->_selected_segment_index, 0) << "a kept index 0 still selects the first span";
  // The span goes straight into the window and is not handed back to the form. The window
  // therefore has three spans while the kept payload has two, which tells a reused window from a
  // rebuilt one.
  first->_segments.push_back(span("B-01", 7.5, 9));  // an edit in the open window
  form->_open_beam_layout_dialog();
  EXPECT_EQ(form->_beam_layout_window, first) << "reused as it stands";
  EXPECT_EQ(first->_segments.size(), 3u);

  first->close();
  // Closing only schedules the deletion, so it has to be flushed before the pointers can be seen
  // to be null.
  flush_deletes();
  EXPECT_FALSE(first);
  EXPECT_FALSE(form->_beam_layout_window);
  form->_open_beam_layout_dialog();
  ASSERT_TRUE(form->_beam_layout_window);
  EXPECT_EQ(form->_beam_layout_window->_segments.size(), 2u) << "rebuilt from the kept payload";
  EXPECT_EQ(form->_beam_layout_window->_selected_segment_index, 0);

  // A form the window discards takes its workspace with it.
  QPointer<BeamSketchDialog> second = form->_beam_layout_window;
  // With no parent, the window is not deleted by Qt's ownership tree; the form has to dispose of
  // it when it goes.
  form.reset();
  flush_deletes();
  EXPECT_FALSE(second);
}

TEST(BeamFormWorkspace, AnInputInTheWorkspaceHandsThePayloadBackAndCommits) {
  ScriptedDialogResponder dialogs;
  auto form = make_form();
  form->beamLayoutOpenBtn->click();
  BeamSketchDialog* window = form->_beam_layout_window;
  ASSERT_NE(window, nullptr);
  window->tie_mark_input->setText("B-01");
  window->_segments = beam_sketch::_normalize_beam_segments(
      Json::array({span("B-01", 0, 4), span("B-01", 4, 7.5)}), 0.5);
  // Two spans that meet at x = 4 have three nodes, not four. Each node needs its support
  // properties, stored under the key that _node_key makes from its coordinates, or the input would
  // be refused for incomplete supports.
  for (const auto& [x, y] : {std::pair{0.0, 0.0}, std::pair{4.0, 0.0}, std::pair{7.5, 0.0}}) {
    window->_support_node_props[beam_sketch::_node_key(x, y)] =
        Json{{"support_type", "column"}, {"width_mm", 400}, {"depth_mm", 400}, {"diameter_mm", 400}, {"axis", "x"}};
  }
  // The spans and supports were written directly into the members, past the widgets that normally
  // trigger an update, so the refresh is called by hand.
  window->_refresh_view();
  QSignalSpy emitted(form.get(), &BaseForm::item_added);
  window->save_top_btn->click();
  // The streamed message is evaluated only when the assertion fails, so reading the first record
  // is never attempted on an empty list.
  ASSERT_TRUE(dialogs.records_of(DialogKind::Warning).empty()) << dialogs.records_of(DialogKind::Warning)[0].text.toStdString();
  ASSERT_EQ(emitted.count(), 1);
  const Json payload = emitted[0][0].value<Json>();
  EXPECT_EQ(payload["beamMark"], "B-01");
  EXPECT_DOUBLE_EQ(payload["beamLength"].get<double>(), 7.5);
  EXPECT_LT(payload["beamConcreteLength"].get<double>(), 7.5) << "cut at the column faces";
  EXPECT_EQ(payload["beamSketchSegments"].size(), 2u);
  EXPECT_EQ(payload["beamSketchSupportNodes"].size(), 3u);
  EXPECT_EQ(payload["beamSupportCount"], 3);
  // Support marks are numbered along the beam, so the outer nodes give S-1 and S-3 as hosts and
  // the shared node S-2 as the internal one.
  EXPECT_EQ(form->beamLeftHostMark->text(), "S-1");
  EXPECT_EQ(form->beamRightHostMark->text(), "S-3");
  EXPECT_EQ(form->beamInternalHostMarks->text(), "S-2");
}

// findData gives -1 for an unknown value, and setting that index would clear the selection. The
// assertion stops before that, but it returns only from this helper, so the calling test carries
// on.
void select_datum(QComboBox* combo, const QVariant& datum) {
  const int index = combo->findData(datum);
  ASSERT_GE(index, 0) << datum.toString().toStdString();
  combo->setCurrentIndex(index);
}

TEST(BeamFormWorkspace, TheFieldsReachTheWorkspaceAndABeamDrawnThereIsStoredAsEver) {
  ScriptedDialogResponder dialogs;
  auto form = make_form();
  // The mark field is read-only for the user, but setText still works on it from code.
  form->beamMark->setText("B-07");
  form->beamFloor->setText("Lantai 3");
  form->beamGrid->setText("C/2-5");
  select_datum(form->beamConcrete, "K300");
  form->beamQty->setValue(2);
  form->beamWidth->setValue(250);
  form->beamHeight->setValue(450);
  form->beamSlabThick->setValue(130);
  form->beamSupportTopBar->setValue(5);
  select_datum(form->beamSupportTopDia, 19);
  form->beamMidBotBar->setValue(0);
  select_datum(form->beamMidStirrupDia, 8);
  form->beamMidStirrupSpace->setValue(175);
  form->beamLayoutOpenBtn->click();
  BeamSketchDialog* window = form->_beam_layout_window;
  ASSERT_NE(window, nullptr);

  // Every field the form hands over shows in the workspace, a bar count of 0 included.
  EXPECT_EQ(window->tie_mark_input->text(), "B-07");
  EXPECT_EQ(window->tie_floor_input->text(), "Lantai 3");
  EXPECT_EQ(window->tie_grid_input->text(), "C/2-5");
  EXPECT_EQ(window->tie_concrete_input->currentData().toString(), "K300");
  EXPECT_EQ(window->tie_width_input->value(), 250);
  EXPECT_EQ(window->tie_height_input->value(), 450);
  EXPECT_EQ(window->beam_slab_thick_input->value(), 130);
  EXPECT_EQ(window->beam_support_top_bar_input->value(), 5);
  EXPECT_EQ(window->beam_support_top_dia_input->currentData().toInt(), 19);
  EXPECT_EQ(window->beam_mid_bot_bar_input->value(), 0);
  EXPECT_EQ(window->beam_mid_stirrup_dia_input->currentData().toInt(), 8);
  EXPECT_EQ(window->beam_mid_stirrup_space_input->value(), 175);

  // Two spans to the right, then a column on each node through "Terapkan Node".
  window->segment_length->setValue(4000);
  window->add_segment_btn->click();
  // The second span continues from the end of the first, so 4000 and 3000 mm put the nodes at 0, 4
  // and 7 m, where the clicks below go.
  window->segment_length->setValue(3000);
  window->add_segment_btn->click();
  ASSERT_EQ(window->_segments.size(), 2u);
  window->beam_support_width_input->setValue(350);
  // This button works as a switch: while it is on, a click on a node assigns the support. It is
  // pressed again later so that a click picks a span instead.
  window->beam_support_apply_btn->click();
  BeamSketchCanvas* canvas = window->beam_canvas();
  // Clicks are given in metres and turned into screen points with the transform of the last paint.
  // The canvas must have been painted before a click, and again after anything that may have
  // changed the view.
  test::SketchCanvasDriver driver(*canvas,
                                  [canvas](const QPointF& w) { return canvas->_screen_point_of_last_paint(w); });
  for (const QPointF node : {QPointF(0, 0), QPointF(4, 0), QPointF(7, 0)}) {
    driver.paint();
    driver.click(node);
  }
  EXPECT_EQ(window->_support_node_props.size(), 3u);
  // The second span picked on the canvas and bent into an arc.
  window->beam_support_apply_btn->click();
  driver.paint();
  // The point 5.5 is halfway between the nodes at 4 and 7, so the click hits the second span and
  // neither of its supports.
  driver.click(QPointF(5.5, 0));
  ASSERT_EQ(window->_selected_segment_index, 1);
  window->beam_left_arc_btn->click();
  ASSERT_EQ(window->_segments[1]["shape"], "arc");

  QSignalSpy emitted(form.get(), &BaseForm::item_added);
  window->save_top_btn->click();
  ASSERT_TRUE(dialogs.records_of(DialogKind::Warning).empty())
      << dialogs.records_of(DialogKind::Warning)[0].text.toStdString();
  ASSERT_EQ(emitted.count(), 1);
  // The stored item, key order included, as the form has always stored it.
  const Json payload = emitted[0][0].value<Json>();
  // The comparison is on text, so key order, number formatting and the final newline all count. A
  // change to the stored payload shows up here even if its values are equal.
  EXPECT_EQ(payload.dump(2) + "\n", test::read_file(test::fixture_file("payloads/beam_workspace_input.json")));
}

// ---- Notes and the sketch PDF ---------------------------------------------------------------

TEST(BeamFormPdf, TheSketchPageCarriesOneNoteBlockPerMark) {
  ScriptedDialogResponder dialogs;
  auto form = make_form();
  // The two export routes report an empty sketch differently: the one with a dialog informs the
  // user and returns nothing, while the one given a path throws.
  EXPECT_EQ(form->export_sketch_pdf(), std::nullopt);
  ASSERT_EQ(dialogs.records_of(DialogKind::Information).size(), 1u);
  EXPECT_EQ(dialogs.records_of(DialogKind::Information)[0].text, "Belum ada gambar sketch beam yang bisa diexport.");
  EXPECT_THROW(form->export_sketch_pdf_to_path("x.pdf"), InvalidInputError);

  Json payload = workspace_payload("B-01", Json::array({span("B-01", 0, 4), span("B-01", 4, 7.5)}));
  payload["committed_marks"] = Json::array({"B-01"});
  payload["summary"]["beamConcrete"] = "K250";
  form->_apply_beam_layout_payload(payload);
  const DrawingNoteRows rows = form->_beam_sketch_info_rows();
  ASSERT_FALSE(rows.empty());
  EXPECT_TRUE(rows.front().second.startsWith("B-01 | 300 x 500 mm | 2 seg | ")) << rows.front().second.toStdString();

  const auto folder = test::make_temp_dir("beam_form_pdf");
  const QString path = QString::fromStdString((folder / "beam.pdf").string());
  // The answer has to be queued before the export, which asks for the target path and takes the
  // scripted one.
  dialogs.push(ScriptedAnswer::path(path));
  EXPECT_EQ(form->export_sketch_pdf(), path);
  const std::string text = test::pdftotext(folder / "beam.pdf");
  EXPECT_EQ(test::pdfinfo_field(test::pdfinfo(folder / "beam.pdf"), "Title"), "Sketch Beam | B-01");
  // A span is labelled with its mark and its number within that mark. Lengths have two decimals,
  // and the total of 7.50 m is 4 plus 3.5.
  EXPECT_NE(text.find("Segment B-01-1 (4.00 m),"), std::string::npos) << text;
  EXPECT_NE(text.find("Panjang 7.50 m"), std::string::npos) << text;
  EXPECT_EQ(form->_beam_layout_window, nullptr) << "the export never touches the open window";
}

// ---- Looks -----------------------------------------------------------------------------------

TEST(BeamFormLooks, TheTwoSectionsStandWholeOneAboveTheOther) {
  auto form = make_form();
  form->_apply_beam_layout_payload(workspace_payload("B-01", Json::array({span("B-01", 0, 4), span("B-01", 4, 7.5)})));
  form->resize(1300, 600);
  form->show();
  // Handling one round of events can post new layout requests, so several rounds are run before
  // any geometry is read.
  for (int round = 0; round < 5; ++round) QCoreApplication::processEvents();
  EXPECT_LE(form->beamOutputGroup->geometry().bottom(), form->beamLayoutGroup->geometry().top());
  // The two-line summary and the wrapped hint keep their whole height inside the group.
  const QRect summary = form->beamLayoutSummary->geometry();
  const QRect hint = form->beamLayoutHint->geometry();
  EXPECT_LE(summary.bottom(), hint.top());
  // For a label that wraps, the needed height depends on the width it was given, so the check asks
  // for the height at the actual width.
  EXPECT_GE(hint.height(), form->beamLayoutHint->heightForWidth(hint.width()));
  EXPECT_LE(hint.bottom(), form->beamLayoutGroup->contentsRect().bottom());
  for (const auto& [key, cell] : form->beamOutputCells) {
    EXPECT_GE(cell->width(), cell->sizeHint().width()) << key.toStdString();
  }
  // The picture is written only when the environment variable names a folder; an ordinary run
  // leaves no file.
  if (const QString shots = qEnvironmentVariable("KALVORO_SCREENSHOT_DIR"); !shots.isEmpty()) {
    form->grab().save(shots + "/beam_form.png");
  }
}

}  // namespace
}  // namespace kalvoro::ui
