// The tie-beam workspace offscreen: its captions and five bottom groups, the tie payload,
// the blank mark meaning "TB" throughout, INPUT with the second hand-over only on a true
// answer, the per-mark details across mark switches, and grabs at two screen sizes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLayout>
#include <QScrollBar>
#include <QTest>

#include <cmath>
#include <memory>

#include "core/geometry/beam_sketch_rows.h"
#include "support/fake_sketch_launcher.h"
#include "support/form_grab.h"
#include "ui/kit/scripted_dialog_responder.h"
#include "ui/sketches/beam_sketch_canvas.h"
#include "ui/sketches/tie_beam_workspace.h"

namespace kalvoro::ui {
namespace {

using test::FakeSketchLauncher;

// Exercises the fuller tie-beam workspace, which has its own fields for quantity, B0, formwork and
// bars, through a probe that opens its inner methods. Options go in, widgets and marks are
// changed, and the results are read from the widgets, the per-mark records and the payload.
// Leaving a mark stores its widget values in its record, and entering one loads them back. INPUT
// emits its signal first, then asks the launcher, and commits and hands over the tie layout on a
// true answer; the tests connect the signal to the same fake launcher to see that order.
class ProbeTie : public TieBeamSketchDialog {
 public:
  using TieBeamSketchDialog::TieBeamSketchDialog;
  using TieBeamSketchDialog::_apply_to_form;
  using TieBeamSketchDialog::_handle_mark_changed;
  using TieBeamSketchDialog::_segment_properties_calc_data;
};

// Without a mark the key is left out altogether, so the dialog has to supply the current one.
Json span(double x1, double y1, double x2, double y2, const std::string& mark = "") {
  Json row{{"start_x", x1}, {"start_y", y1}, {"end_x", x2}, {"end_y", y2}, {"length_m", std::hypot(x2 - x1, y2 - y1)}};
  if (!mark.empty()) row["beam_mark"] = mark;
  return row;
}

// The raw pointer from the factory is owned by the unique_ptr from here on. Default options give
// an empty sketch under the mark "TB".
std::unique_ptr<ProbeTie> make(TieBeamWorkspaceOptions options = {}) {
  return std::unique_ptr<ProbeTie>(MasonrySketchDialog::create<ProbeTie>(options));
}

TEST(TieBeamWorkspace, OpensWithItsCaptionsAndFiveGroups) {
  // Built through the public factory without options, to see the defaults a caller gets. The
  // second dialog below is the probe, which is resized and measured.
  std::unique_ptr<TieBeamSketchDialog> made(create_tie_beam_workspace());
  EXPECT_TRUE(made->_is_workspace_tiebeam_variant());
  EXPECT_EQ(made->windowTitle(), "Tie Beam Sketch Workspace");
  EXPECT_TRUE(made->windowState() & Qt::WindowMaximized);
  EXPECT_EQ(made->canvas->_segment_prefix, "TB");
  EXPECT_EQ(made->canvas->_empty_hint_text, "Tambah TB pertama.");
  EXPECT_EQ(made->tie_mark_input->text(), "TB");
  EXPECT_EQ(made->tie_mark_input->placeholderText(), "TB-01");
  EXPECT_EQ(made->add_segment_btn->text(), "Tambah Beam");
  EXPECT_EQ(made->save_top_btn->text(), "INPUT");

  auto dialog = make();
  // The workspace opens maximized, so that state and the minimum size are lifted before a fixed
  // size can hold.
  dialog->setWindowState(Qt::WindowNoState);
  dialog->setMinimumSize(0, 0);
  dialog->resize(1366, 728);
  dialog->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  // Pending layout events have to run before the widths are read.
  QApplication::processEvents();
  // The titles in their order from left to right, each with the least width in pixels expected at
  // a window width of 1366.
  const std::pair<QString, int> expected[] = {{"Segmen TB", 456},    {"Support Node", 174}, {"B0 / Formwork", 223},
                                              {"Zona Tumpuan", 223}, {"Zona Lapangan", 223}};
  QLayout* row = dialog->bottom_panels_host->layout();
  ASSERT_EQ(row->count(), 5);
  for (int i = 0; i < 5; ++i) {
    auto* group = qobject_cast<QGroupBox*>(row->itemAt(i)->widget());
    // The cast gives null for any other widget, and the lines below use the pointer.
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title(), expected[i].first);
    // The scaled widths where the fields fit; wider where they would be cut.
    EXPECT_GE(group->width(), expected[i].second) << expected[i].first.toStdString();
    EXPECT_TRUE(group->isVisible());
    EXPECT_TRUE(test::fields_outside(*group).isEmpty()) << expected[i].first.toStdString();
  }
  EXPECT_EQ(row->itemAt(1)->widget()->width(), 205);  // the support editor keeps its beam width
  // "Qty" in place of "Tebal Slab"; the slab box is in no panel.
  EXPECT_TRUE(dialog->tie_qty_input->isVisible());
  EXPECT_FALSE(dialog->beam_slab_thick_input->isVisible());
  EXPECT_EQ(dialog->tie_b0_thick_input->minimum(), 10);
  EXPECT_EQ(dialog->tie_b0_thick_input->maximum(), 300);
  // The box works in whole millimetres and clamps to its range: 5 becomes 10 and, below, 450
  // becomes 300.
  dialog->tie_b0_thick_input->setValue(5);
  EXPECT_EQ(dialog->tie_b0_thick_input->value(), 10);
  dialog->tie_b0_thick_input->setValue(450);
  EXPECT_EQ(dialog->tie_b0_thick_input->value(), 300);
  EXPECT_EQ(dialog->tie_form_type_input->currentData().toString(), "batako");
  EXPECT_EQ(dialog->tie_b0_type_input->currentData().toString(), "screed_b0");
}

// The payload must use the tie-beam keys and drop the general beam ones, both at the top level and
// in what the span calculation is given.
TEST(TieBeamWorkspace, PayloadInTieBeamTerms) {
  TieBeamWorkspaceOptions options;
  options.beam_qty = 3;
  options.detail.tie_b0_thick_m = 0.07;
  options.detail.tie_form_type = "plywood";
  options.detail.tie_bars.mid_top_bar = 0;
  // No mark is set in the options, so the first span falls to "TB". The second keeps TB-02 and
  // must stay out of TB's total.
  options.segments = Json::array({span(0, 0, 4, 0), span(4, 0, 8, 0, "TB-02")});
  // The node at the origin has a support type and nothing more, which the summary counts as one
  // node with missing properties.
  options.support_nodes =
      Json::array({Json{{"node_key", kalvoro::beam_sketch::_node_key(0, 0)}, {"support_type", "column"}}});
  auto dialog = make(options);
  const Json payload = dialog->get_sketch_payload();
  EXPECT_EQ(payload["beam_mark"], "TB");
  EXPECT_EQ(payload["summary"]["beamMark"], "TB");
  EXPECT_EQ(payload["beam_qty"], 3);
  EXPECT_EQ(payload["summary"]["beamQty"], 3);
  EXPECT_EQ(payload["tie_b0_thick_m"], 0.07);
  EXPECT_EQ(payload["tie_form_type"], "plywood");
  EXPECT_EQ(payload["tie_mid_top_bar"], 0);
  EXPECT_EQ(payload["tie_support_top_dia"], 13);
  EXPECT_EQ(payload["main_column_defaults"], (Json{{"width_mm", 300}, {"depth_mm", 600}}));
  EXPECT_FALSE(payload.contains("beam_slab_thick_m"));
  // The bar values go out under tie_ names, so none of their beam_ twins may remain at the top
  // level.
  for (const char* key : {"beam_support_top_bar", "beam_support_top_dia", "beam_support_bot_bar", "beam_support_bot_dia",
                          "beam_support_stirrup_dia", "beam_support_stirrup_space", "beam_mid_top_bar",
                          "beam_mid_top_dia", "beam_mid_bot_bar", "beam_mid_bot_dia", "beam_mid_stirrup_dia",
                          "beam_mid_stirrup_space"})
    EXPECT_FALSE(payload.contains(key)) << key;
  // The summary, in contrast, keeps its slab thickness key next to the tie ones.
  for (const char* key : {"beamSlabThickM", "tieB0ThickM", "tieFormType", "tieB0Type"})
    EXPECT_TRUE(payload["summary"].contains(key)) << key;
  EXPECT_EQ(payload["summary"]["tieB0ThickM"], 0.07);
  // 4.0 and not 8.0: the summary counts the current mark's spans.
  EXPECT_EQ(payload["summary"]["totalLength"], 4.0);
  EXPECT_EQ(payload["summary"]["missingSupportNodeProps"], 1);
  // The tie keys of the mark's record follow the widgets; the span properties use the
  // tie-beam calculation's keys.
  EXPECT_EQ(payload["mark_props_map"]["TB"]["tie_b0_thick_m"], 0.07);
  EXPECT_EQ(payload["mark_props_map"]["TB"]["beam_qty"], 3);
  const Json calc = dialog->_segment_properties_calc_data(0, dialog->_segments[0],
                                                          payload["mark_props_map"]["TB"], 3.85);
  // The calculation gets the span's code, mark plus running number, and not the bare mark.
  EXPECT_EQ(calc["tieMark"], "TB-1");
  EXPECT_EQ(calc["tieQty"], 3);
}

// An empty mark box must mean the same mark in the records, the payload, the summary and the
// commit. Otherwise details and spans would end up under different marks.
TEST(TieBeamWorkspace, ABlankMarkIsTBThroughout) {
  ScriptedDialogResponder dialogs;
  FakeSketchLauncher launcher;
  TieBeamWorkspaceOptions options;
  options.launcher = &launcher;
  options.beam_mark = "TB-05";
  options.committed_marks = {"TB-05"};
  // The lengths differ, 4 m and 5 m, so the total tells which mark's spans were counted.
  options.segments = Json::array({span(0, 0, 4, 0, "TB-05"), span(0, 2, 5, 2, "TB")});
  auto dialog = make(options);
  dialog->tie_qty_input->setValue(2);
  // Clearing the box moves to "TB": the details and the spans are both under "TB".
  dialog->tie_mark_input->clear();
  // Called by hand because clearing the box from code emits no editingFinished.
  dialog->_handle_mark_changed();
  EXPECT_EQ(dialog->_beam_mark, "TB");
  EXPECT_TRUE(dialog->_mark_props_map.contains("TB"));
  EXPECT_FALSE(dialog->_mark_props_map.contains("B"));
  // Cleared again without the handler, so the payload has to read an empty box itself.
  dialog->tie_mark_input->clear();
  const Json payload = dialog->get_sketch_payload();
  EXPECT_EQ(payload["beam_mark"], "TB");
  EXPECT_EQ(payload["summary"]["beamMark"], "TB");
  // The 5 m of the span already marked "TB". The TB-05 span keeps its mark and is not counted.
  EXPECT_EQ(payload["summary"]["totalLength"], 5.0);
  dialog->_apply_to_form();
  EXPECT_TRUE(dialog->_committed_marks.contains("TB"));
  ASSERT_EQ(launcher.tie_layout_payloads.size(), 1u);
  EXPECT_TRUE(launcher.tie_layout_payloads[0]["mark_props_map"].contains("TB"));
}

TEST(TieBeamWorkspace, InputHandsOverASecondTimeOnlyOnTrue) {
  ScriptedDialogResponder dialogs;
  FakeSketchLauncher launcher;
  TieBeamWorkspaceOptions options;
  options.launcher = &launcher;
  options.beam_mark = "TB-01";
  // The one span belongs to another mark, so INPUT for TB-01 counts as empty although the sketch
  // is not.
  options.segments = Json::array({span(0, 0, 4, 0, "TB-02")});
  auto dialog = make(options);
  // The signal's payloads land in the same fake as the launcher calls, which lets the fake note
  // how many had arrived at each call.
  QObject::connect(dialog.get(), &MasonrySketchDialog::applied, &launcher, &FakeSketchLauncher::record);

  dialog->_apply_to_form();
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].title, "Sketch TB");
  EXPECT_EQ(dialogs.records()[0].text, "Sketch tie beam belum dibuat atau masih kosong.");
  EXPECT_EQ(launcher.calls, 0);

  // Put straight into the rows, past the add button, to give TB-01 its first span.
  dialog->_segments.push_back(span(0, 3, 6, 3, "TB-01"));
  dialogs.clear();
  launcher.answer = false;
  dialog->_apply_to_form();
  EXPECT_EQ(launcher.payloads.size(), 1u);
  // One payload was already there when the launcher was called, so the signal comes first. The
  // false answer then stops the commit, the second hand-over and the message.
  EXPECT_EQ(launcher.payloads_at_call, (std::vector<size_t>{1}));
  EXPECT_FALSE(dialog->_committed_marks.contains("TB-01"));
  EXPECT_TRUE(launcher.tie_layout_payloads.empty());
  EXPECT_TRUE(dialogs.records().empty());

  launcher.answer = true;
  dialog->_apply_to_form();
  EXPECT_TRUE(dialog->_committed_marks.contains("TB-01"));
  ASSERT_EQ(launcher.tie_layout_payloads.size(), 1u);
  // The second hand-over is built after the commit and lists TB-01, while the signal's payload of
  // the same INPUT still has an empty list.
  EXPECT_EQ(launcher.tie_layout_payloads[0]["committed_marks"], Json::array({"TB-01"}));
  EXPECT_EQ(launcher.payloads.back()["committed_marks"], Json::array());  // emitted before the commit
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].title, "Simpan ke Form");
  EXPECT_EQ(dialogs.records()[0].text, "Data tersimpan");
}

// Changes TB-01 in the widgets, goes to TB-02, whose record came with the options, and returns.
// Neither mark may take over the other's values.
TEST(TieBeamWorkspace, MarkDetailsSurviveMarkSwitches) {
  ScriptedDialogResponder dialogs;
  TieBeamWorkspaceOptions options;
  options.beam_mark = "TB-01";
  options.mark_props_map = Json{{"TB-02", Json{{"beam_concrete", "K450"}, {"beam_qty", 4}, {"tie_b0_thick_m", 0.08},
                                               {"tie_form_type", "plywood"}, {"tie_mid_bot_bar", 0}}}};
  auto dialog = make(options);
  dialog->tie_qty_input->setValue(2);
  dialog->tie_b0_thick_input->setValue(60);
  dialog->beam_support_top_bar_input->setValue(7);
  // Setting the text does not by itself count as finished editing, so the handler is called after
  // it, as on the way back.
  dialog->tie_mark_input->setText("TB-02");
  dialog->_handle_mark_changed();
  EXPECT_EQ(dialog->tie_concrete_input->currentData().toString(), "K450");
  EXPECT_EQ(dialog->tie_qty_input->value(), 4);
  EXPECT_EQ(dialog->tie_b0_thick_input->value(), 80);
  EXPECT_EQ(dialog->tie_form_type_input->currentData().toString(), "plywood");
  // A stored count of 0 must show as 0 and not as the default.
  EXPECT_EQ(dialog->beam_mid_bot_bar_input->value(), 0);
  EXPECT_EQ(dialog->get_sketch_payload()["beam_concrete"], "K450");

  dialog->tie_mark_input->setText("TB-01");
  dialog->_handle_mark_changed();
  // These were typed in and never saved explicitly, so they come back only because leaving the
  // mark stored them.
  EXPECT_EQ(dialog->tie_qty_input->value(), 2);
  EXPECT_EQ(dialog->tie_b0_thick_input->value(), 60);
  EXPECT_EQ(dialog->beam_support_top_bar_input->value(), 7);
  // The record holds each bar count under a tie_ and a beam_ key, and the two must agree.
  EXPECT_EQ(dialog->_mark_props_map["TB-01"]["tie_support_top_bar"], 7);
  EXPECT_EQ(dialog->_mark_props_map["TB-01"]["beam_support_top_bar"], 7);
  EXPECT_TRUE(dialogs.records().empty());
}

// Draws the workspace at a laptop and a full HD size. The grab must come out at exactly the size
// asked for, so no minimum width may force the window wider.
TEST(TieBeamWorkspace, TheWorkspaceLooksWhole) {
  TieBeamWorkspaceOptions options;
  options.beam_mark = "TB-01";
  options.segments = Json::array({span(0, 0, 5, 0, "TB-01"), span(5, 0, 5, 4, "TB-01"), span(5, 4, 10, 4, "TB-02")});
  auto dialog = make(options);
  dialog->setWindowState(Qt::WindowNoState);
  dialog->setMinimumSize(0, 0);
  for (const QSize size : {QSize(1366, 728), QSize(1920, 1080)}) {
    const QImage image = test::save_grab(*dialog, QStringLiteral("tie_beam_workspace_%1").arg(size.width()),
                                         size.width(), size.height());
    EXPECT_EQ(image.size(), size);
    // On a full HD screen every bottom group shows without scrolling.
    if (size.width() == 1920) {
      // A scroll range of 0 means that the five groups fit side by side. The smaller size is
      // allowed to scroll.
      EXPECT_EQ(dialog->bottom_panels_scroll->horizontalScrollBar()->maximum(), 0);
    }
  }
}

}  // namespace
}  // namespace kalvoro::ui
