// The multi-mark layer offscreen: marks, codes and records after construction, INPUT through
// the fake launcher, span editing with the scripted responder, supports and span properties.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "support/fake_sketch_launcher.h"
#include "support/typed_entry.h"
#include "ui/kit/scripted_dialog_responder.h"
#include "ui/sketches/masonry_sketch_canvas.h"
#include "ui/sketches/tie_beam_sketch_dialog.h"

namespace kalvoro::ui {
namespace {

using test::FakeSketchLauncher;

// Runs the tie-beam sketch dialog offscreen through a probe subclass whose using-declarations open
// the dialog's inner methods to the tests. Each test fills an options struct, builds the dialog
// from it, calls those methods directly and reads back the spans, the per-mark records, the
// committed marks and the sketch payload. INPUT ends in a fake launcher whose answer the test
// chooses, and message boxes go to a scripted responder, which must exist and hold its answers
// before the call that asks for them. Marks tie it together: a span names its mark, a record holds
// that mark's values, and changes to a mark withdraw its committed state.
class ProbeTieBeam : public LegacyTieBeamSketchDialog {
 public:
  using LegacyTieBeamSketchDialog::LegacyTieBeamSketchDialog;
  using LegacyTieBeamSketchDialog::_add_segment;
  using LegacyTieBeamSketchDialog::_apply_to_form;
  using LegacyTieBeamSketchDialog::_beam_mark_text;
  using LegacyTieBeamSketchDialog::PropertyRows;
  using LegacyTieBeamSketchDialog::_handle_segments_changed;
  using LegacyTieBeamSketchDialog::_has_uncommitted_segments_for_mark;
  using LegacyTieBeamSketchDialog::_normalize_mark_props;
  using LegacyTieBeamSketchDialog::_prompt_segment_edit;
  using LegacyTieBeamSketchDialog::_reassign_segment_mark;
  using LegacyTieBeamSketchDialog::_reassign_segment_mark_via_dialog;
  using LegacyTieBeamSketchDialog::_remove_selected_segment;
  using LegacyTieBeamSketchDialog::_reset_sketch;
  using LegacyTieBeamSketchDialog::_segment_properties_rows;
  using LegacyTieBeamSketchDialog::_segment_code;
  using LegacyTieBeamSketchDialog::_undo_last_action;
};

// A straight span in metres. The length is worked out from the ends, so the two cannot disagree:
// (4, 0) to (7.5, 0) gives 3.5. Direction, angle and height are left out, and an empty mark is
// stored as an empty string.
Json span(double x1, double y1, double x2, double y2, const std::string& mark) {
  return Json{{"start_x", x1}, {"start_y", y1}, {"end_x", x2}, {"end_y", y2},
              {"length_m", std::hypot(x2 - x1, y2 - y1)}, {"beam_mark", mark}};
}

// The factory hands back a raw pointer, and the unique_ptr takes ownership. In tests that declare
// a responder or launcher as a local first, the dialog is destroyed before them.
std::unique_ptr<ProbeTieBeam> make(TieBeamSketchOptions options = {}) {
  return std::unique_ptr<ProbeTieBeam>(MasonrySketchDialog::create<ProbeTieBeam>(options));
}

// Looks a row up by its label from the front, so the first match wins.
QString value_of(const ProbeTieBeam::PropertyRows& rows, const QString& label) {
  for (const auto& [key, value] : rows)
    if (key == label) return value;
  // A marker text instead of an empty one, so that a comparison with an expected value shows that
  // the row was absent rather than blank.
  return "<missing>";
}

// Checks what the constructor does with untidy options: blanks around a mark, blank committed
// marks, a record under a blank key, a span without a mark and a concrete grade that differs from
// the stored one.
TEST(TieBeamSketchDialog, ConstructionKeepsMarksRecordsAndUnlistedGrades) {
  TieBeamSketchOptions options;
  options.beam_mark = " TB-01 ";
  options.beam_concrete = "K450";
  // The two blank entries must be dropped, which leaves TB-02 as the one committed mark.
  options.committed_marks = {"TB-02", "  ", ""};
  // Both real records hold a bar count of 0, which must not be taken for "not set". The record
  // under the blank key is dropped, so two of the three remain.
  options.mark_props_map = Json{{"TB-01", Json{{"tie_mid_top_bar", 0}, {"tie_concrete", "K300"}}},
                                {" ", Json{{"beam_floor", "x"}}},
                                {"TB-02", Json{{"tie_support_top_bar", 0}}}};
  options.segments = Json::array({span(0, 0, 4, 0, "TB-01"), span(4, 0, 8, 0, "TB-02"), span(8, 0, 9, 0, "")});
  auto dialog = make(options);
  EXPECT_EQ(dialog->windowTitle(), "Tie Beam Sketch Workspace");
  EXPECT_EQ(dialog->_committed_marks, (std::set<QString>{"TB-02"}));
  ASSERT_EQ(dialog->_mark_props_map.size(), 2u);
  // A count of 0 the user set survives construction, the record's remembering and the payload.
  EXPECT_EQ(dialog->_mark_props_map["TB-01"]["tie_mid_top_bar"], 0);
  EXPECT_EQ(dialog->_mark_props_map["TB-02"]["tie_support_top_bar"], 0);
  EXPECT_EQ(dialog->get_sketch_payload()["tie_mid_top_bar"], 0);
  // The stored record's grade is applied; the argument's K450 stays as an extra entry.
  EXPECT_EQ(dialog->tie_concrete_input->findData("K450") >= 0, true);
  // The record's K300 wins over the K450 from the options because the record belongs to the mark
  // being shown.
  EXPECT_EQ(dialog->tie_concrete_input->currentData().toString(), "K300");
  // A row without a mark takes the current one; codes count each mark's rows.
  EXPECT_EQ(dialog->_segments[2]["beam_mark"], "TB-01");
  // A code is the mark plus the span's running number within that mark, not its row number. Rows 0
  // and 2 are TB-01 and give 1 and 2, while row 1 is the first of TB-02.
  EXPECT_EQ(dialog->_segment_code(0), "TB-01-1");
  EXPECT_EQ(dialog->_segment_code(1), "TB-02-1");
  EXPECT_EQ(dialog->_segment_code(2), "TB-01-2");
  // The canvas gets its labels through a resolver, which must agree with the dialog's own codes.
  EXPECT_EQ(dialog->canvas->_segment_label_resolver(1, dialog->_segments[1]), "TB-02-1");
  // TB-02 has a span but is committed, TB-01 has spans and is not. A blank mark answers false
  // although row 2 came in without one, since that row now belongs to TB-01.
  EXPECT_FALSE(dialog->_has_uncommitted_segments_for_mark("TB-02"));
  EXPECT_TRUE(dialog->_has_uncommitted_segments_for_mark("TB-01"));
  EXPECT_FALSE(dialog->_has_uncommitted_segments_for_mark(""));

  // Without a stored record nothing overrides the options, so the extra grade is itself the
  // selected one and reaches the payload.
  TieBeamSketchOptions unlisted;
  unlisted.beam_concrete = "K450";
  auto k450 = make(unlisted);
  EXPECT_EQ(k450->tie_concrete_input->currentData().toString(), "K450");
  EXPECT_EQ(k450->get_sketch_payload()["beam_concrete"], "K450");
  EXPECT_EQ(k450->canvas->_empty_hint_text, "Tambah TB pertama.");
}

// Mark values that are not whole millimetres. The layer shows no detail fields: a mark's B0
// and bar values come from its own record, else from the fallbacks, which follow the last
// mark shown. The B0 thickness is a real and comes back exactly; bars are whole millimetres
// by rule (a fraction is cut off).
TEST(TieBeamSketchDialog, MarkValuesThatAreNotWholeMillimetres) {
  // TB-01 is shown first and has no record, so its values come from the detail options. TB-02
  // brings a record with fractions in the thickness, the spacing, the bar count and the width.
  TieBeamSketchOptions options;
  options.beam_mark = "TB-01";
  options.detail.tie_b0_thick_m = 0.0125;
  options.detail.tie_bars.support_stirrup_space = 125;
  options.mark_props_map = Json{{"TB-02", Json{{"tie_b0_thick_m", 0.0175},
                                               {"tie_support_stirrup_space", 137.5},
                                               {"tie_mid_top_bar", 2.5},
                                               {"tie_form_type", "plywood"},
                                               {"beam_width_m", 0.2525}}}};
  auto dialog = make(options);

  // The payload is taken before any mark switch, while the fallbacks are still those of the
  // options. The formwork was not given, so it shows the default.
  const Json first = dialog->get_sketch_payload();
  EXPECT_EQ(first["tie_b0_thick_m"], 0.0125);
  EXPECT_EQ(first["tie_support_stirrup_space"], 125);
  EXPECT_EQ(first["tie_form_type"], "batako");

  test::retype(dialog->tie_mark_input, "TB-02");
  // Everything below reads the current mark's values, so the test stops here if the retyped mark
  // was not taken.
  ASSERT_EQ(dialog->_beam_mark, "TB-02");
  // 0.2525 m is 252.5 mm, and the width box shows it rounded up to 253, unlike the bar values,
  // which are cut.
  EXPECT_EQ(dialog->tie_width_input->value(), 253.0);
  const Json second = dialog->get_sketch_payload();
  EXPECT_EQ(second["tie_b0_thick_m"], 0.0175);
  // 137.5 is cut to 137 and, below, 2.5 bars to 2.
  EXPECT_EQ(second["tie_support_stirrup_space"], 137);
  EXPECT_EQ(second["tie_mid_top_bar"], 2);
  EXPECT_EQ(second["tie_form_type"], "plywood");
  // TB-01 came without a record but has one after the switch, filled with the values it was shown
  // with. Without it, TB-01 would pick up TB-02's 0.0175 as its fallback.
  EXPECT_EQ(second["mark_props_map"]["TB-01"]["tie_b0_thick_m"], 0.0125);

  // A new mark without a record of its own takes the values of the mark last shown.
  test::retype(dialog->tie_mark_input, "TB-03");
  ASSERT_EQ(dialog->_beam_mark, "TB-03");
  const Json third = dialog->get_sketch_payload();
  EXPECT_EQ(third["tie_b0_thick_m"], 0.0175);
  EXPECT_EQ(third["tie_support_stirrup_space"], 137);
  EXPECT_EQ(third["tie_mid_top_bar"], 2);
  EXPECT_EQ(third["tie_form_type"], "plywood");
  // Normalizing an empty record shows the fallbacks on their own: the values carried over from
  // TB-02, and the default B0 type, which no option or record here has set.
  const Json fallback = dialog->_normalize_mark_props(Json::object());
  EXPECT_EQ(fallback["tie_b0_thick_m"], 0.0175);
  EXPECT_EQ(fallback["tie_support_stirrup_space"], 137);
  EXPECT_EQ(fallback["tie_b0_type"], "screed_b0");

  // Going back shows the first mark's own record.
  test::retype(dialog->tie_mark_input, "TB-01");
  // 0.0125 and 125 come from the record kept for TB-01, although the fallbacks have moved on to
  // TB-02's values in the meantime.
  EXPECT_EQ(dialog->get_sketch_payload()["tie_b0_thick_m"], 0.0125);
  EXPECT_EQ(dialog->get_sketch_payload()["tie_support_stirrup_space"], 125);
}

// What a user sees of marks that take the workspace's B0, formwork and bar fallbacks, and
// what INPUT stores, pinned whole: the B0 is not whole millimetres, the formwork has blanks
// around it, the B0 type is blank, a count is 0; the second mark's record gives its own B0.
TEST(TieBeamSketchDialog, FallbackDetailsSeenAndStoredPinnedWhole) {
  ScriptedDialogResponder dialogs;
  FakeSketchLauncher launcher;
  // With a true answer each INPUT commits its mark and hands over the layout payload that is
  // compared below.
  launcher.answer = true;
  TieBeamSketchOptions options;
  options.beam_mark = "TB-01";
  options.launcher = &launcher;
  // 37.5 mm, chosen so that the payload (0.0375) and the rounded text of the summary line differ.
  options.detail.tie_b0_thick_m = 0.0375;
  options.detail.tie_form_type = " plywood ";
  // The blank type has to come out as "screed_b0", and the formwork above it without its blanks.
  options.detail.tie_b0_type = "";
  options.detail.tie_bars.support_stirrup_space = 112;
  // No top bars at mid-span while the diameter is still given: the properties show "Atas -", and
  // the payload keeps both the 0 and the 16.
  options.detail.tie_bars.mid_top_bar = 0;
  options.detail.tie_bars.mid_top_dia = 16;
  // The record sets just two keys. The rest of TB-02, such as the spacing of 112 and the plywood,
  // is filled in from the fallbacks.
  options.mark_props_map = Json{{"TB-02", Json{{"tie_b0_thick_m", 0.0625}, {"tie_mid_bot_dia", 19}}}};
  options.segments = Json::array({span(0, 0, 4, 0, "TB-01"), span(4, 0, 7.5, 0, "TB-02")});
  auto dialog = make(options);
  // Joins the rows into one string in their own order, so a lost, added, renamed or moved row
  // fails as surely as a changed value.
  auto seen = [&dialog](int index) {
    QStringList out;
    for (const auto& [label, value] : dialog->_segment_properties_rows(index)) out << label + "=" + value;
    return out.join("; ").toStdString();
  };

  // The sizes can be checked by hand for 0.25 x 0.40 x 4.0 m: concrete 0.25 x 0.4 x 4 = 0.400 m3,
  // formwork on two sides 2 x 0.4 x 4 = 3.20 m2, and the stirrup cut 2 x (250 + 400) = 1300 mm.
  EXPECT_EQ(seen(0),
      R"(Kode=TB-01-1; Panjang Segment=4000 mm; Panjang Segment Bersih=4000 mm; Ukuran Beam=250X400; )"
      R"(Tul Tumpuan=D13 4/4; Tul Lapangan=Atas - | Bawah D13 4; Stirrup Tumpuan=D10-112; )"
      R"(Stirrup Lapangan=D10-150; Qty Beton (m3)=0.400; Qty Formwork (m2)=3.20; Stirrup Size (D)=D10; )"
      R"(Cutting Stirrup (mm)=1300; Qty Stirrup (pcs)=32; Qty Main Rebar (Kg)=27.61; Mutu Beton=K250; )"
      R"(Pasir (m3)=0.196; Sement (sak)=3.20; Batu split (m3)=0.256)");
  // The second span's mark has a record of its own: it shows the same whichever mark is current.
  const std::string second_span =
      R"(Kode=TB-02-1; Panjang Segment=3500 mm; Panjang Segment Bersih=3500 mm; Ukuran Beam=250X400; )"
      R"(Tul Tumpuan=D13 4/4; Tul Lapangan=Atas - | Bawah D19 4; Stirrup Tumpuan=D10-112; )"
      R"(Stirrup Lapangan=D10-150; Qty Beton (m3)=0.350; Qty Formwork (m2)=2.80; Stirrup Size (D)=D10; )"
      R"(Cutting Stirrup (mm)=1300; Qty Stirrup (pcs)=28; Qty Main Rebar (Kg)=32.77; Mutu Beton=K250; )"
      R"(Pasir (m3)=0.172; Sement (sak)=2.80; Batu split (m3)=0.224)";
  // Read while TB-01 is still current and again after the switch to TB-02. The D19 bottom bars
  // come from the mark's own record and the D10-112 stirrups from the fallbacks.
  EXPECT_EQ(seen(1), second_span);
  dialog->_apply_to_form();
  ASSERT_EQ(launcher.tie_layout_payloads.size(), 1u);
  // Comparing the dumped text pins key order and number format as well as values. The spans have
  // gained direction, angle, height and base mark. Both marks' spans are stored, but the summary
  // covers the current mark alone: one segment, 4.0 m. TB-01 already stands among the committed
  // marks, so the commit comes before this payload is built.
  EXPECT_EQ(launcher.tie_layout_payloads[0].dump(),
      R"({"beam_floor":"","beam_grid":"","beam_concrete":"K250","beam_width_m":0.25,"beam_height_m":0.4,)"
      R"("beam_qty":1,"tie_b0_thick_m":0.0375,"tie_form_type":"plywood","tie_b0_type":"screed_b0",)"
      R"("tie_support_top_bar":4,"tie_support_top_dia":13,"tie_support_bot_bar":4,)"
      R"("tie_support_bot_dia":13,"tie_support_stirrup_dia":10,"tie_support_stirrup_space":112,)"
      R"("tie_mid_top_bar":0,"tie_mid_top_dia":16,"tie_mid_bot_bar":4,"tie_mid_bot_dia":13,)"
      R"("tie_mid_stirrup_dia":10,"tie_mid_stirrup_space":150,"beam_mark":"TB-01",)"
      R"("segments":[{"start_x":0.0,"start_y":0.0,"end_x":4.0,"end_y":0.0,"length_m":4.0,)"
      R"("beam_mark":"TB-01","direction":"right","angle_deg":0.0,"height_m":0.4,"geometry_type":"line",)"
      R"("base_mark":"TB"},{"start_x":4.0,"start_y":0.0,"end_x":7.5,"end_y":0.0,"length_m":3.5,)"
      R"("beam_mark":"TB-02","direction":"right","angle_deg":0.0,"height_m":0.4,"geometry_type":"line",)"
      R"("base_mark":"TB"}],"selected_segment_index":-1,"committed_marks":["TB-01"],)"
      R"("mark_props_map":{"TB-01":{"beam_floor":"","beam_grid":"","beam_concrete":"K250",)"
      R"("beam_width_m":0.25,"beam_height_m":0.4,"beam_qty":1,"tie_b0_thick_m":0.0375,)"
      R"("tie_form_type":"plywood","tie_b0_type":"screed_b0","tie_support_top_bar":4,)"
      R"("tie_support_top_dia":13,"tie_support_bot_bar":4,"tie_support_bot_dia":13,)"
      R"("tie_support_stirrup_dia":10,"tie_support_stirrup_space":112,"tie_mid_top_bar":0,)"
      R"("tie_mid_top_dia":16,"tie_mid_bot_bar":4,"tie_mid_bot_dia":13,"tie_mid_stirrup_dia":10,)"
      R"("tie_mid_stirrup_space":150},"TB-02":{"beam_floor":"","beam_grid":"","beam_concrete":"K250",)"
      R"("beam_width_m":0.25,"beam_height_m":0.4,"beam_qty":1,"tie_b0_thick_m":0.0625,)"
      R"("tie_form_type":"plywood","tie_b0_type":"screed_b0","tie_support_top_bar":4,)"
      R"("tie_support_top_dia":13,"tie_support_bot_bar":4,"tie_support_bot_dia":13,)"
      R"("tie_support_stirrup_dia":10,"tie_support_stirrup_space":112,"tie_mid_top_bar":0,)"
      R"("tie_mid_top_dia":16,"tie_mid_bot_bar":4,"tie_mid_bot_dia":19,"tie_mid_stirrup_dia":10,)"
      R"("tie_mid_stirrup_space":150}},"summary":{"beamMark":"TB-01","segmentCount":1,"totalLength":4.0,)"
      R"("supportCount":2,"beamWidthM":0.25,"beamHeightM":0.4,"beamConcrete":"K250","tieB0ThickM":0.0375,)"
      R"("tieFormType":"plywood"}})");
  // The thickness is rounded for display only: 37.5 mm reads 38 here, while the payload above
  // keeps 0.0375.
  EXPECT_EQ(dialog->_last_input_summary_text.toStdString(),
      R"(Input terakhir: TB-01 | 250x400 | L 4000 mm | K250 | Support 2 | B0 38 mm | Plywood)");

  test::retype(dialog->tie_mark_input, "TB-02");
  ASSERT_EQ(dialog->_beam_mark, "TB-02");
  EXPECT_EQ(seen(1), second_span);
  dialog->_apply_to_form();
  ASSERT_EQ(launcher.tie_layout_payloads.size(), 2u);
  // The second INPUT stores the same spans and records; its mark's values are its record's.
  const Json& first = launcher.tie_layout_payloads[0];
  // Both references are taken after the second INPUT, so no later payload can be added and move
  // the elements they refer to.
  const Json& second = launcher.tie_layout_payloads[1];
  EXPECT_EQ(second["segments"].dump(), first["segments"].dump());
  EXPECT_EQ(second["mark_props_map"].dump(), first["mark_props_map"].dump());
  const Json& record = second["mark_props_map"]["TB-02"];
  // A copy, because keys are erased from it. What is left after the loop is the part of the
  // payload that does not come from the mark's record.
  Json rest = second;
  for (const auto& [key, value] : record.items()) {
    // A key absent from the payload reads as null through this operator and fails the comparison,
    // with the key named, instead of ending the test.
    EXPECT_EQ(rest[key].dump(), value.dump()) << key;
    rest.erase(key);
  }
  rest.erase("segments");
  rest.erase("mark_props_map");
  // After the record, the spans and the record map are taken out, the mark, the selection, the
  // committed marks and the summary remain. TB-01 stays committed next to TB-02, and the length is
  // TB-02's 3.5 m.
  EXPECT_EQ(rest.dump(),
      R"({"beam_mark":"TB-02","selected_segment_index":-1,"committed_marks":["TB-01","TB-02"],)"
      R"("summary":{"beamMark":"TB-02","segmentCount":1,"totalLength":3.5,"supportCount":2,)"
      R"("beamWidthM":0.25,"beamHeightM":0.4,"beamConcrete":"K250","tieB0ThickM":0.0625,)"
      R"("tieFormType":"plywood"}})");
  // 62.5 mm reads 62 where 37.5 read 38: halves go to the even neighbour. Plain rounding up would
  // give 63.
  EXPECT_EQ(dialog->_last_input_summary_text.toStdString(),
      R"(Input terakhir: TB-02 | 250x400 | L 3500 mm | K250 | Support 2 | B0 62 mm | Plywood)");
  // A mark without a record of its own now falls back to the second mark's values.
  EXPECT_EQ(dialog->_normalize_mark_props(Json::object()).dump(), record.dump());
}

// Takes INPUT through its three outcomes in order: an empty sketch, a launcher that answers false
// and one that answers true. The launcher's call count runs on across them.
TEST(TieBeamSketchDialog, InputCommitsThroughTheLauncherOnlyOnTrue) {
  ScriptedDialogResponder dialogs;
  FakeSketchLauncher launcher;
  TieBeamSketchOptions options;
  options.beam_mark = "TB-01";
  options.launcher = &launcher;
  auto dialog = make(options);

  // With no spans INPUT stops at a warning, before the launcher is reached.
  dialog->_apply_to_form();
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].title, "Sketch TB");
  EXPECT_EQ(dialogs.records()[0].text, "Sketch tie beam belum dibuat atau masih kosong.");
  EXPECT_EQ(launcher.calls, 0);

  dialog->segment_length->setValue(800);
  dialog->_add_segment();
  QSignalSpy applied(dialog.get(), &MasonrySketchDialog::applied);
  // Starts at -1 so that a signal that never came (-1) can be told from one that came before the
  // launcher was called (0).
  int calls_when_applied = -1;
  QObject::connect(dialog.get(), &MasonrySketchDialog::applied, [&] { calls_when_applied = launcher.calls; });
  // A refusal still emits the signal and asks the launcher once, but commits nothing, hands over
  // no layout and shows no message.
  launcher.answer = false;
  dialogs.clear();
  dialog->_apply_to_form();
  EXPECT_EQ(applied.count(), 1);
  EXPECT_EQ(calls_when_applied, 0);  // applied comes first
  EXPECT_EQ(launcher.calls, 1);
  EXPECT_TRUE(dialogs.records().empty());
  EXPECT_TRUE(dialog->_committed_marks.empty());
  EXPECT_TRUE(launcher.tie_layout_payloads.empty());

  launcher.answer = true;
  dialog->_apply_to_form();
  EXPECT_EQ(launcher.calls, 2);
  EXPECT_EQ(dialog->_committed_marks, (std::set<QString>{"TB-01"}));
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].title, "Simpan ke Form");
  EXPECT_EQ(dialogs.records()[0].text, "Data tersimpan");
  ASSERT_EQ(launcher.tie_layout_payloads.size(), 1u);
  // The payload already lists the mark it is saving, so the commit precedes the hand-over.
  EXPECT_EQ(launcher.tie_layout_payloads[0]["committed_marks"], Json::array({"TB-01"}));
  EXPECT_EQ(dialog->_last_input_summary_text,
            "Input terakhir: TB-01 | 250x400 | L 800 mm | K250 | Support 2 | B0 50 mm | Batako");
  // The line on the last INPUT is added below the live summary, on a line of its own.
  EXPECT_TRUE(dialog->summary_label->text().endsWith("\n" + dialog->_last_input_summary_text));
  EXPECT_TRUE(dialog->isVisible() || !dialog->result());  // INPUT never closes it

  // The commit stands for the spans as they were sent, so adding one to the mark withdraws it.
  dialog->_add_segment();
  EXPECT_TRUE(dialog->_committed_marks.empty());
}

// The launcher may die before the dialog. The dialog must notice, close itself and from then on
// treat INPUT as having nowhere to go.
TEST(TieBeamSketchDialog, AGoneLauncherIsNeverCalledAndInputWarns) {
  ScriptedDialogResponder dialogs;
  // Held by pointer so that it can be destroyed in the middle of the test while the dialog lives
  // on.
  auto launcher = std::make_unique<FakeSketchLauncher>();
  TieBeamSketchOptions options;
  options.launcher = launcher.get();
  options.segments = Json::array({span(0, 0, 3, 0, "TB")});
  auto dialog = make(options);
  dialog->show();
  // The spy has to be in place before the launcher goes, since the rejection comes during its
  // destruction.
  QSignalSpy rejected(dialog.get(), &QDialog::rejected);
  launcher.reset();
  EXPECT_EQ(rejected.count(), 1);
  QSignalSpy applied(dialog.get(), &MasonrySketchDialog::applied);
  // The dialog object still exists after being rejected, so INPUT can be called. The sketch has a
  // span, so the warning cannot come from an empty one, and no signal goes out.
  dialog->_apply_to_form();
  EXPECT_EQ(applied.count(), 0);
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].title, "Sketch TB");
  EXPECT_TRUE(dialog->_committed_marks.empty());
}

// Adds one span by a fixed direction and one by angle, then asks the edit prompt on its own,
// without applying its answer to the sketch.
TEST(TieBeamSketchDialog, AddingEditingAndMovingSpans) {
  ScriptedDialogResponder dialogs;
  auto dialog = make();
  auto direction = [&](const QString& value) {
    // Chosen by the entry's stored value rather than its caption. A value not in the list gives
    // -1, which clears the choice.
    dialog->segment_direction->setCurrentIndex(dialog->segment_direction->findData(value));
  };
  direction("up");
  dialog->segment_length->setValue(1500);
  dialog->_add_segment();
  ASSERT_EQ(dialog->_segments.size(), 1u);
  EXPECT_NEAR(dialog->_segments[0]["end_x"].get<double>(), 0.0, 1e-12);
  // The box holds millimetres and the row metres: 1500 upwards from the origin ends at (0, 1.5).
  EXPECT_NEAR(dialog->_segments[0]["end_y"].get<double>(), 1.5, 1e-12);
  EXPECT_EQ(dialog->_segments[0]["direction"], "up");
  // The new span's end becomes the selected node. Its key is x and y with four decimals, joined by
  // a bar.
  EXPECT_EQ(dialog->_selected_node_key.value_or(""), "0.0000|1.5000");
  EXPECT_EQ(dialog->_segments[0]["beam_mark"], "TB");

  dialog->_reset_sketch();
  // The expected end below counts from the origin, so a node left selected by the first span must
  // not serve as the starting point.
  dialog->_selected_node_key.reset();
  direction("by_angle");
  dialog->segment_angle->setValue(30);
  dialog->segment_length->setValue(1000);
  dialog->_add_segment();
  // 1 m at 30 degrees ends at cos 30 = 0.8660 and sin 30 = 0.5. The tolerance of half a millimetre
  // allows for ends rounded to whole millimetres.
  EXPECT_NEAR(dialog->_segments[0]["end_x"].get<double>(), 0.866, 5e-4);
  EXPECT_NEAR(dialog->_segments[0]["end_y"].get<double>(), 0.5, 5e-4);
  // "by_angle" is a way of entering a span. The row stores the direction that results, here
  // "diagonal".
  EXPECT_EQ(dialog->_segments[0]["direction"], "diagonal");

  // The prompt: direction, length, and the angle only for By Angle; all "Sketch TB".
  dialogs.push(ScriptedAnswer::choose("By Angle")).push(ScriptedAnswer::number(2000)).push(ScriptedAnswer::number(45));
  const auto answer = dialog->_prompt_segment_edit(dialog->_segments[0]);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->direction, "by_angle");
  // The prompt asks in millimetres and answers in metres: 2000 becomes 2.0.
  EXPECT_DOUBLE_EQ(answer->length_m, 2.0);
  EXPECT_DOUBLE_EQ(answer->angle_deg, 45.0);
  ASSERT_EQ(dialogs.records().size(), 3u);
  for (const DialogRecord& record : dialogs.records()) EXPECT_EQ(record.title, "Sketch TB");
  // Cancelling at the length, after a direction was chosen, gives no answer at all rather than
  // half of one.
  dialogs.push(ScriptedAnswer::choose("Up")).push(ScriptedAnswer::cancel_any());
  EXPECT_FALSE(dialog->_prompt_segment_edit(dialog->_segments[0]).has_value());
}

// Follows one sketch through a change of mark, a change of height, a removal and its undo, so each
// step starts from the rows the one before left.
TEST(TieBeamSketchDialog, ReassigningRemovingAndHeights) {
  ScriptedDialogResponder dialogs;
  TieBeamSketchOptions options;
  options.beam_mark = "TB-01";
  // TB-03 has no spans here. It is the control that must stay committed while the other two are
  // changed.
  options.committed_marks = {"TB-01", "TB-02", "TB-03"};
  options.segments =
      Json::array({span(0, 0, 4, 0, "TB-01"), span(4, 0, 7, 0, "TB-02"), span(7, 0, 12, 0, "TB-01")});
  auto dialog = make(options);

  // The blanks around the typed mark must go, or the span would start a mark of its own.
  dialogs.push(ScriptedAnswer::type(" TB-02 "));
  dialog->_reassign_segment_mark_via_dialog(0);
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].title, "Ganti Type Code");
  EXPECT_EQ(dialogs.records()[0].text, "Type Code baru:");
  std::vector<std::string> marks;
  for (const Json& row : dialog->_segments) marks.push_back(row["beam_mark"].get<std::string>());
  EXPECT_EQ(marks, (std::vector<std::string>{"TB-02", "TB-02", "TB-01"}));
  // The span does not stay at row 0: it moves behind the last TB-02 row and stays selected. Row 1
  // starting at x = 0 proves that it is the moved one, since the original TB-02 span starts at 4.
  EXPECT_EQ(dialog->_selected_segment_index, 1);
  EXPECT_EQ(dialog->_beam_mark_text(), "TB-02");
  EXPECT_EQ(dialog->tie_mark_input->text(), "TB-02");
  EXPECT_DOUBLE_EQ(dialog->_segments[1]["start_x"].get<double>(), 0.0);
  // Both the mark that lost the span and the one that gained it are withdrawn.
  EXPECT_EQ(dialog->_committed_marks, (std::set<QString>{"TB-03"}));

  // A height change sets every span's height, but withdraws only the current mark.
  dialog->_committed_marks = {"TB-01", "TB-02"};
  dialog->tie_height_input->setValue(500);
  for (const Json& row : dialog->_segments) EXPECT_DOUBLE_EQ(row["height_m"].get<double>(), 0.5);
  EXPECT_EQ(dialog->_committed_marks, (std::set<QString>{"TB-01"}));

  // Removing leaves the gap and selects the span that moved into the place.
  dialog->_selected_segment_index = 1;
  dialog->_remove_selected_segment();
  ASSERT_EQ(dialog->_segments.size(), 2u);
  // Row 1 was the span from 0 to 4. The one from 7 to 12 moves up into its row with its
  // coordinates unchanged, so nothing is shifted along the axis to join up.
  EXPECT_DOUBLE_EQ(dialog->_segments[1]["start_x"].get<double>(), 7.0);
  EXPECT_DOUBLE_EQ(dialog->_segments[1]["end_x"].get<double>(), 12.0);
  EXPECT_EQ(dialog->_selected_segment_index, 1);
  dialog->_undo_last_action();
  EXPECT_EQ(dialog->_segments.size(), 3u);

  // With nothing selected the removal asks for a selection and leaves the rows alone.
  dialog->_selected_segment_index = -1;
  dialogs.clear();
  dialog->_remove_selected_segment();
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].text, "Pilih segmen TB yang ingin dihapus terlebih dahulu.");
  EXPECT_EQ(dialog->_segments.size(), 3u);

  // The Delete key on the canvas removes nothing (the masonry removal would close the gap).
  dialog->canvas->set_sketch_data(dialog->_segments, Json::array(), Json::array(), Json::array(), Json::array(),
                                  Json::array(), 0, {0});
  // The signal is emitted by hand, so no key press or focus is needed. The canvas was given row 0
  // as its selection first, so there is a span that could have been removed.
  emit dialog->canvas->delete_segments_requested({0});
  EXPECT_EQ(dialog->_segments.size(), 3u);
}

// Three spans joined end to end, 4 + 3 + 5 = 12 m. They share their inner nodes, so there are four
// supports and not six.
TEST(TieBeamSketchDialog, SupportChainAndSpanProperties) {
  TieBeamSketchOptions options;
  options.beam_mark = "TB-01";
  options.segments =
      Json::array({span(0, 0, 4, 0, "TB-01"), span(4, 0, 4, 3, "TB-01"), span(4, 3, 9, 3, "TB-01")});
  auto dialog = make(options);
  EXPECT_EQ(dialog->summary_label->text(),
            "TB-01: 3 seg | Length: 12000 mm | Support: 4 | Chain: S-1, S-2, S-3, S-4");
  EXPECT_EQ(dialog->get_sketch_payload()["summary"]["supportCount"], 4);

  const auto rows = dialog->_segment_properties_rows(0);
  ASSERT_EQ(rows.size(), 18u);
  EXPECT_EQ(value_of(rows, "Kode"), "TB-01-1");
  EXPECT_EQ(value_of(rows, "Panjang Segment"), "4000 mm");
  EXPECT_EQ(value_of(rows, "Panjang Segment Bersih"), "4000 mm");
  EXPECT_EQ(value_of(rows, "Ukuran Beam"), "250X400");
  EXPECT_EQ(value_of(rows, "Qty Beton (m3)"), "0.400");
  EXPECT_EQ(value_of(rows, "Qty Formwork (m2)"), "3.20");
  EXPECT_EQ(value_of(rows, "Tul Tumpuan"), "D13 4/4");
  // Top and bottom counts share one diameter here and are written "2/4". With no top bars the same
  // row is split into a top and a bottom part.
  EXPECT_EQ(value_of(rows, "Tul Lapangan"), "D13 2/4");
  EXPECT_EQ(value_of(rows, "Stirrup Tumpuan"), "D10-100");
  EXPECT_EQ(value_of(rows, "Stirrup Lapangan"), "D10-150");
  EXPECT_EQ(value_of(rows, "Stirrup Size (D)"), "D10");
  EXPECT_EQ(value_of(rows, "Mutu Beton"), "K250");
  EXPECT_NE(value_of(rows, "Qty Main Rebar (Kg)"), "0.00");
  // The last row is 2, so index 3 must give an empty list rather than an error.
  EXPECT_TRUE(dialog->_segment_properties_rows(3).empty());
}

TEST(TieBeamSketchDialog, TheWorkspaceLooksWhole) {
  TieBeamSketchOptions options;
  options.beam_mark = "TB-01";
  options.segments =
      Json::array({span(0, 0, 4, 0, "TB-01"), span(4, 0, 4, 3, "TB-01"), span(4, 3, 9, 3, "TB-02")});
  options.selected_segment_index = 1;
  auto dialog = make(options);
  // Window state and minimum size are cleared first, since either could keep the dialog from
  // taking the exact size the grab is checked for.
  dialog->setWindowState(Qt::WindowNoState);
  dialog->setMinimumSize(0, 0);
  dialog->resize(1300, 696);
  dialog->show();
  // Layout and visibility count only once the window is really up, so the test stops here if it
  // never appears.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  const QImage image = dialog->grab().toImage();
  EXPECT_EQ(image.size(), QSize(1300, 696));
  EXPECT_TRUE(dialog->tie_group->isVisible());
  EXPECT_FALSE(dialog->bottom_strip->isVisible());
  // The picture is written only when the variable names a folder. The checks do not depend on it.
  if (const char* keep = std::getenv("KALVORO_KEEP_GRABS")) image.save(QString(keep) + "/tie_beam_sketch_dialog.png");
}

}  // namespace
}  // namespace kalvoro::ui
