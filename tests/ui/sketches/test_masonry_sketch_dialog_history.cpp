// The masonry workspace's payload (against a golden file), saving with its button feedback,
// and the undo history.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <memory>

#include "support/sketch_canvas_driver.h"
#include "support/test_env.h"
#include "ui/kit/scripted_dialog_responder.h"
#include "ui/sketches/masonry_sketch_canvas.h"
#include "ui/sketches/masonry_sketch_dialog.h"

namespace kalvoro::ui {
namespace {

// Fixture for the payload, save and undo tests. The using declarations make these members public
// here, so a test can record a step, run an undo or take a snapshot directly instead of going
// through a widget. The inherited constructors let `create<ProbeDialog>` build it like the plain
// dialog.
class ProbeDialog : public MasonrySketchDialog {
 public:
  using MasonrySketchDialog::MasonrySketchDialog;
  using MasonrySketchDialog::_apply_to_form;
  using MasonrySketchDialog::_push_history;
  using MasonrySketchDialog::_snapshot;
  using MasonrySketchDialog::_undo_last_action;
};

// The dialog is built by the base's `create` with the probe as its type, and the caller's
// unique_ptr then owns it. Without arguments the sketch starts empty.
std::unique_ptr<ProbeDialog> make(const MasonrySketchOptions& options = {}) {
  return std::unique_ptr<ProbeDialog>(MasonrySketchDialog::create<ProbeDialog>(options));
}

// Holds just the end points, in metres. Length, direction and mark are left for the dialog to add
// when it takes the rows over; later tests read `length_m` and `base_mark` from `_segments`
// although no row here sets them.
Json segment_row(double sx, double sy, double ex, double ey) {
  return Json{{"start_x", sx}, {"start_y", sy}, {"end_x", ex}, {"end_y", ey}};
}

// Two walls with one marker of each kind and a finish on the second wall.
MasonrySketchOptions furnished_options() {
  MasonrySketchOptions options;
  // A 4 m wall along x and a 3 m wall up from its end. They share the corner (4, 0), which the
  // main column below names by its node key, both coordinates written with four decimals.
  options.segments = Json::array({segment_row(0, 0, 4, 0), segment_row(4, 0, 4, 3)});
  options.openings = Json::array({Json{{"segment_index", 0}, {"position_ratio", 0.5}, {"width_m", 0.9},
                                       {"height_m", 2.1}}});
  options.practical_columns = Json::array({Json{{"segment_index", 1}, {"position_ratio", 0.25}}});
  options.practical_beams = Json::array({Json{{"segment_index", 0}, {"position_ratio", 0.5}, {"length_m", 4.0}}});
  options.main_columns = Json::array({Json{{"node_key", "4.0000|0.0000"}, {"host_mode", "node"}, {"segment_index", 0}}});
  options.finish_assignments = Json::array({Json{{"segment_index", 1}, {"acian_enabled", true}}});
  options.segment_prefix = "MW";
  options.selected_segment_index = 1;
  // Index 7 names no segment, as there are just two, so the golden comparison also runs with a
  // stale entry in the selection.
  options.selected_segment_indices = {0, 1, 7};
  return options;
}

TEST(MasonrySketchPayload, MatchesTheGoldenFileKeyForKey) {
  auto dialog = make(furnished_options());
  // Blank but not empty: the mark then comes out as "MW", while the floor has no such fallback and
  // comes out as an empty string.
  dialog->mark_edit->setText("   ");
  dialog->floor_edit->setText("  ");
  const Json payload = dialog->get_sketch_payload();
  const Json golden = Json::parse(test::read_file(test::fixture_file("sketches/masonry_sketch_payload.json")));
  // Comparing the key names on their own makes a missing or extra key show up by name, before the
  // comparison of the whole payload prints everything.
  std::vector<std::string> keys, golden_keys;
  for (auto it = payload.begin(); it != payload.end(); ++it) keys.push_back(it.key());
  for (auto it = golden.begin(); it != golden.end(); ++it) golden_keys.push_back(it.key());
  EXPECT_EQ(keys, golden_keys);
  EXPECT_EQ(payload, golden) << payload.dump(2);
  EXPECT_EQ(payload["mark"], "MW");
  EXPECT_EQ(payload["floor"], "");
}

TEST(MasonrySketchPayload, TakesTheTrimmedFieldsAndIsACopy) {
  auto dialog = make(furnished_options());
  dialog->mark_edit->setText(" DK-1 ");
  dialog->floor_edit->setText(" Lantai 2 ");
  Json payload = dialog->get_sketch_payload();
  EXPECT_EQ(payload["mark"], "DK-1");
  EXPECT_EQ(payload["floor"], "Lantai 2");
  // Changes the payload after it was handed out; the dialog's own row must still end at 4.0.
  payload["segments"][0]["end_x"] = 99.0;
  EXPECT_EQ(dialog->_segments[0]["end_x"], 4.0);
}

TEST(MasonrySketchSave, EmitsThePayloadStaysOpenAndShowsTheFeedback) {
  auto dialog = make(furnished_options());
  // Shown on purpose: `isVisible()` is false for a dialog that was never shown, so the check that
  // saving leaves it open would fail.
  dialog->show();
  QSignalSpy applied(dialog.get(), &MasonrySketchDialog::applied);
  dialog->save_top_btn->click();
  ASSERT_EQ(applied.count(), 1);
  // The spy keeps each emission as a list of QVariants, so this is the first argument of the first
  // emission.
  EXPECT_EQ(applied.at(0).at(0).value<Json>(), dialog->get_sketch_payload());
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->save_top_btn->text(), "Data tersimpan");
  EXPECT_TRUE(dialog->save_top_btn->isDown());
  // The feedback has two parts of different length: the button comes up first, the text stays for
  // a second. Waiting at most 900 ms keeps this inside that second, so the next line can still
  // find the text. The wait also runs the event loop, without which no timer fires.
  QTRY_VERIFY_WITH_TIMEOUT(!dialog->save_top_btn->isDown(), 900);
  EXPECT_EQ(dialog->save_top_btn->text(), "Data tersimpan");

  // A second press restarts the second the text stays.
  dialog->save_top_btn->click();
  EXPECT_EQ(applied.count(), 2);
  EXPECT_TRUE(dialog->_save_feedback_timer->isActive());
  EXPECT_EQ(dialog->_save_feedback_timer->interval(), 1000);
  // Read right after the press: more than 900 of the 1000 ms are left because the countdown began
  // again rather than running on from the first press.
  EXPECT_GT(dialog->_save_feedback_timer->remainingTime(), 900);
  QTRY_COMPARE_WITH_TIMEOUT(dialog->save_top_btn->text(), QString("Simpan ke Form"), 3000);
  EXPECT_FALSE(dialog->save_top_btn->isDown());
}

}  // namespace
}  // namespace kalvoro::ui

namespace kalvoro::ui {
namespace {

// A row with a host and a position but no size, enough to be counted by the history test.
Json opening_on(int host) { return Json{{"segment_index", host}, {"position_ratio", 0.5}}; }

TEST(MasonrySketchUndo, KeepsTheLastFiftyStepsAndThenDoesNothing) {
  auto dialog = make(furnished_options());
  // Starts from zero, so the number of openings equals the number of changes made.
  dialog->_openings = Json::array();
  for (int change = 1; change <= 51; ++change) {
    // The step is recorded before the change, so the 51 snapshots hold 0, 1, ... 50 openings. The
    // limit of 50 drops the oldest, the one with 0.
    dialog->_push_history();
    dialog->_openings.push_back(opening_on(0));
  }
  EXPECT_EQ(dialog->_history.size(), 50u);
  for (int press = 1; press <= 50; ++press) dialog->undo_btn->click();
  // Fifty undos end at the oldest snapshot kept, which holds one opening; the empty state before
  // it can't be reached any more.
  EXPECT_EQ(dialog->_openings.size(), 1u);
  EXPECT_TRUE(dialog->_history.empty());
  dialog->undo_btn->click();
  EXPECT_EQ(dialog->_openings.size(), 1u);
}

TEST(MasonrySketchUndo, RestoresTheDefaultInputsButNotTheMarkOrTheSegmentInputs) {
  auto dialog = make(furnished_options());
  // These values go in before the snapshot and differ from the ones set after it, so a field that
  // undo skips shows up in the payload comparison.
  dialog->kp_width->setValue(175);
  dialog->bp_wiremesh->setChecked(true);
  dialog->wall_waste->setValue(0.0);
  dialog->plaster_thickness->setValue(0.0);
  dialog->plaster_mode->setCurrentIndex(dialog->plaster_mode->findData("instant_plaster"));
  const Json before = dialog->get_sketch_payload();
  dialog->_push_history();

  // From here on the model and the inputs move away from the snapshot. A single undo has to bring
  // back all of them except the mark, the segment length and the opening width.
  dialog->_segments[0]["end_x"] = 9.0;
  dialog->kp_width->setValue(250);
  dialog->bp_wiremesh->setChecked(false);
  dialog->wall_waste->setValue(7.5);
  dialog->plaster_thickness->setValue(20.0);
  dialog->plaster_mode->setCurrentIndex(dialog->plaster_mode->findData("conventional_plaster"));
  dialog->mark_edit->setText("DK");
  dialog->segment_length->setValue(2500);
  dialog->opening_width->setValue(1200);
  dialog->undo_btn->click();

  Json after = dialog->get_sketch_payload();
  EXPECT_EQ(after["mark"], "DK");
  // The mark is meant to differ, so it is evened out here and the rest of the payload can be
  // compared in one go.
  after["mark"] = before["mark"];
  EXPECT_EQ(after, before) << after.dump(1);
  EXPECT_EQ(dialog->wall_waste->value(), 0.0);  // a stored 0 is no missing value
  EXPECT_EQ(dialog->plaster_thickness->value(), 0.0);
  // The restored tick in `bp_wiremesh` goes with a disabled `bp_main_dia`, so undo has to bring
  // back the enabled state as well as the values.
  EXPECT_FALSE(dialog->bp_main_dia->isEnabled());
  EXPECT_EQ(dialog->segment_length->value(), 2500);
  EXPECT_EQ(dialog->opening_width->value(), 1200);
}

// Undo must cope with snapshots whose member values are missing or unusable. A width of 0 counts
// as missing and gives 100, and a grade of blanks gives K225. An empty object gives both defaults,
// while usable values such as 125 and K350 are taken as stored.
TEST(MasonrySketchUndo, MemberInputsFallBackAsStoredSnapshotsRequire) {
  struct Case {
    Json practical_defaults;
    int width;
    QString concrete;
  };
  const std::vector<Case> cases{
      {Json{{"width_mm", 0}, {"concrete", "K350"}}, 100, "K350"},  // a grade beyond the list stays its own entry
      {Json{{"width_mm", 125}, {"concrete", "  "}}, 125, "K225"},
      {Json::object(), 100, "K225"},
  };
  for (const Case& item : cases) {
    auto dialog = make();
    // A genuine snapshot with one entry swapped keeps the rest of the record complete. It is put
    // straight onto the history, as `_push_history` would record the dialog's present state
    // instead.
    Json snapshot = dialog->_snapshot();
    snapshot["practical_defaults"] = item.practical_defaults;
    dialog->_history.push_back(snapshot);
    dialog->_undo_last_action();
    EXPECT_EQ(dialog->kp_width->value(), item.width) << item.practical_defaults.dump();
    EXPECT_EQ(dialog->kp_concrete->currentData().toString(), item.concrete) << item.practical_defaults.dump();
    // No case stores a length, so this is the fallback each time.
    EXPECT_EQ(dialog->kp_length->value(), 4000);
  }
}

TEST(MasonrySketchUndo, ADragThatMovedNothingRestoresTheSameModel) {
  auto dialog = make(furnished_options());
  const Json before = dialog->get_sketch_payload();
  // The canvas announces a drag before anything has moved, and the dialog records its step at that
  // moment. A press without movement therefore leaves a step too, and undoing it must be harmless.
  emit dialog->canvas->drag_started();
  ASSERT_EQ(dialog->_history.size(), 1u);
  dialog->undo_btn->click();
  EXPECT_EQ(dialog->get_sketch_payload(), before);
}

TEST(MasonrySketchUndo, EditorChangesAndMarkChangesAreStepsOfTheirOwn) {
  auto dialog = make(furnished_options());
  // Records a step by hand and then changes the model, which gives the editor changes an older
  // step that they must not merge with or overwrite.
  dialog->_push_history();
  dialog->_openings = Json::array();  // the change before the editor's

  // Three changes of one field are one step; it keeps the state from before the first.
  dialog->acian_coverage->setValue(21.0);
  dialog->acian_coverage->setValue(22.0);
  dialog->acian_coverage->setValue(23.0);
  // The step pushed by hand plus one for the three coverage changes.
  EXPECT_EQ(dialog->_history.size(), 2u);
  // A different field ends the run of merged changes and gets its own step.
  dialog->wall_finish_enabled->setChecked(true);
  EXPECT_EQ(dialog->_history.size(), 3u);

  dialog->undo_btn->click();
  EXPECT_FALSE(dialog->wall_finish_enabled->isChecked());
  EXPECT_EQ(dialog->acian_coverage->value(), 23.0);
  dialog->undo_btn->click();
  // Back to the value from before 21, 22 and 23. The finish row of the selected segment has to
  // follow the input, as the next line checks.
  EXPECT_EQ(dialog->acian_coverage->value(), 20.0);
  EXPECT_EQ(dialog->_finish_assignments[0]["acian_coverage_per_bag"], 20.0);
  EXPECT_TRUE(dialog->_openings.empty());  // the change before stays until its own undo

  dialog->mark_edit->setText("DK");
  // `setText` doesn't emit `editingFinished`, so it is sent by hand, as when the user leaves the
  // field. One step was left after the two undos, and the mark change makes it two.
  emit dialog->mark_edit->editingFinished();
  EXPECT_EQ(dialog->_history.size(), 2u);
  dialog->undo_btn->click();
  for (const Json& row : dialog->_segments) EXPECT_EQ(row["base_mark"], "MW");
  EXPECT_TRUE(dialog->_openings.empty());
}

}  // namespace
}  // namespace kalvoro::ui

namespace kalvoro::ui {
namespace {

// Adds no access of its own: the command tests work through the buttons, the canvas signals and
// the members that are already public.
class CommandDialog : public MasonrySketchDialog {
 public:
  using MasonrySketchDialog::MasonrySketchDialog;
};

std::unique_ptr<CommandDialog> make_commands(const MasonrySketchOptions& options = {}) {
  return std::unique_ptr<CommandDialog>(MasonrySketchDialog::create<CommandDialog>(options));
}

// Three 4 m walls in a row along x, with nodes at 0, 4, 8 and 12. The beam's length of 1.0 differs
// from its host's 4 m on purpose, so a later 4.0 or 6.0 shows that it was taken from the wall.
MasonrySketchOptions collinear_walls() {
  MasonrySketchOptions options;
  options.segments = Json::array({segment_row(0, 0, 4, 0), segment_row(4, 0, 8, 0), segment_row(8, 0, 12, 0)});
  options.openings = Json::array({Json{{"segment_index", 2}, {"position_ratio", 0.3}}});
  options.practical_beams = Json::array({Json{{"segment_index", 1}, {"position_ratio", 0.5}, {"length_m", 1.0}}});
  options.finish_assignments = Json::array({Json{{"segment_index", 2}, {"acian_enabled", true}}});
  return options;
}

TEST(MasonrySketchCommands, DeleteRemovesTheSelectedWallsInOneUndoStep) {
  auto dialog = make_commands(collinear_walls());
  const Json before = dialog->get_sketch_payload();
  emit dialog->canvas->delete_segments_requested(QList<int>{0, 2});
  ASSERT_EQ(dialog->_segments.size(), 1u);
  // The middle wall is the one left. It ran from 4 to 8 and now runs from 0 to 4: the gap is
  // closed towards the start of the chain and the wall keeps its length. The opening went with
  // wall 2, while the beam on the middle wall stays and takes that wall's 4 m.
  EXPECT_EQ(dialog->_segments[0]["start_x"], 0.0);
  EXPECT_EQ(dialog->_segments[0]["end_x"], 4.0);
  EXPECT_TRUE(dialog->_openings.empty());
  EXPECT_EQ(dialog->_practical_beams[0]["length_m"], 4.0);
  EXPECT_EQ(dialog->_selected_segment_index, -1);
  EXPECT_EQ(dialog->_history.size(), 1u);
  dialog->undo_btn->click();
  EXPECT_EQ(dialog->get_sketch_payload(), before);
}

TEST(MasonrySketchCommands, RemovingWithNothingSelectedWarnsAndChangesNothing) {
  ScriptedDialogResponder responder;
  // Locals go in reverse order, so the dialog and this scope end before the responder they rely
  // on.
  ScopedDialogResponder scope(responder);
  auto dialog = make_commands(collinear_walls());
  dialog->remove_segment_btn->click();
  ASSERT_NE(responder.last(), nullptr);
  EXPECT_EQ(responder.last()->title, "Sketch MW");
  EXPECT_EQ(responder.last()->text, "Pilih segmen MW yang ingin dihapus terlebih dahulu.");
  EXPECT_EQ(dialog->_segments.size(), 3u);
  EXPECT_TRUE(dialog->_history.empty());
}

TEST(MasonrySketchCommands, ANewWallByAngleIsDiagonalAndTakesTheEditorsFinish) {
  auto dialog = make_commands();
  dialog->_finish_editor_defaults["mwAcianEnabled"] = true;
  dialog->acian_enabled->setChecked(true);
  dialog->segment_direction->setCurrentIndex(dialog->segment_direction->findData("by_angle"));
  dialog->segment_angle->setValue(45.0);
  dialog->segment_length->setValue(2000);
  // Counted after the editor was set up, since ticking a finish can record a step itself; the
  // check below then measures adding the wall alone.
  const size_t steps = dialog->_history.size();
  dialog->add_segment_btn->click();
  ASSERT_EQ(dialog->_segments.size(), 1u);
  const Json& row = dialog->_segments[0];
  EXPECT_EQ(row["direction"], "diagonal");
  EXPECT_DOUBLE_EQ(row["angle_deg"].get<double>(), 45.0);
  // 2000 mm at 45 degrees reaches 2 * cos(45°) = 1.41421 m along x, which is the square root of 2.
  EXPECT_NEAR(row["end_x"].get<double>(), std::sqrt(2.0), 1e-9);
  EXPECT_EQ(dialog->_history.size(), steps + 1);
  EXPECT_EQ(dialog->_selected_segment_index, 0);
  ASSERT_EQ(dialog->_finish_assignments.size(), 1u);
  EXPECT_EQ(dialog->_finish_assignments[0]["acian_enabled"], true);

  // The next wall starts at the selected end node.
  dialog->segment_direction->setCurrentIndex(dialog->segment_direction->findData("up"));
  dialog->add_segment_btn->click();
  // Looser than the check above because node keys carry four decimals: a start read as 1.4142 is
  // about 0.000014 off the exact end, which passes 1e-4 but not 1e-9.
  EXPECT_NEAR(dialog->_segments[1]["start_x"].get<double>(), std::sqrt(2.0), 1e-4);
  EXPECT_EQ(dialog->_segments[1]["direction"], "up");
}

TEST(MasonrySketchCommands, ResetEmptiesOnceAndAnEmptySketchTakesNoStep) {
  auto dialog = make_commands(collinear_walls());
  dialog->reset_btn->click();
  EXPECT_TRUE(dialog->_segments.empty());
  EXPECT_TRUE(dialog->_finish_assignments.empty());
  EXPECT_EQ(dialog->_history.size(), 1u);
  // Nothing is left to empty, so a second press must not add a step whose undo would appear to do
  // nothing.
  dialog->reset_btn->click();
  EXPECT_EQ(dialog->_history.size(), 1u);
}

TEST(MasonrySketchCommands, ADraggedChainSyncsBeamsAndTakesTheCanvasSelection) {
  auto dialog = make_commands(collinear_walls());
  Json rows = dialog->_segments;
  // Moves the node shared by walls 1 and 2 from 8 to 10 in both rows, as a drag would. `length_m`
  // is left as it was, so the 6.0 checked below has to be worked out again from the end points 4
  // and 10.
  rows[1]["end_x"] = 10.0;
  rows[2]["start_x"] = 10.0;
  emit dialog->canvas->segments_changed(rows);
  EXPECT_EQ(dialog->_segments[1]["length_m"], 6.0);
  EXPECT_EQ(dialog->_practical_beams[0]["length_m"], 6.0);
  EXPECT_FALSE(dialog->_selected_node_explicit);

  // Picking a node marks it as the user's own choice, and picking a segment afterwards takes that
  // mark away again.
  emit dialog->canvas->node_selected("4.0000|0.0000");
  EXPECT_TRUE(dialog->_selected_node_explicit);
  emit dialog->canvas->segment_selected(1);
  EXPECT_EQ(dialog->_selected_segment_index, 1);
  EXPECT_FALSE(dialog->_selected_node_explicit);
  // The input works in millimetres: the 6 m taken over from the host wall reads 6000.
  EXPECT_EQ(dialog->bp_length->value(), 6000);
}

}  // namespace
}  // namespace kalvoro::ui

namespace kalvoro::ui {
namespace {

// Fixture for the edit and query tests: opens up the segment edit, which otherwise starts from the
// canvas's context menu, and the node and start point lookups.
class EditDialog : public MasonrySketchDialog {
 public:
  using MasonrySketchDialog::MasonrySketchDialog;
  using MasonrySketchDialog::_current_nodes;
  using MasonrySketchDialog::_default_start_coords;
  using MasonrySketchDialog::_edit_segment;
  using MasonrySketchDialog::_format_node_key_display;
};

// Answers every prompt with what it offered, as a user who only presses OK.
class AcceptingResponder : public ScriptedDialogResponder {
 public:
  // Keeps the requests in the order they were made, so a test can check the titles, limits and
  // offered values of each prompt.
  std::vector<InputRequest> asked;
  InputAnswer input(const InputRequest& request) override {
    asked.push_back(request);
    // An item prompt is answered with the text of the preselected entry, not its index. The
    // request's number is a double, so the integer kind gets it converted to an int and any other
    // kind gets it unchanged.
    if (request.kind == DialogKind::ItemInput) return QVariant(request.items.value(request.current_item));
    if (request.kind == DialogKind::IntegerInput) return QVariant(static_cast<int>(request.value));
    return QVariant(request.value);
  }
};

TEST(MasonrySketchEdit, AnEditConfirmedWithoutChangesChangesNothing) {
  MasonrySketchOptions options;
  Json arc = segment_row(4, 0, 6, 0);
  arc["geometry_type"] = "arc";
  arc["arc_bulge_m"] = 1.0;
  options.segments = Json::array({segment_row(0, 0, 3, 3), arc});
  AcceptingResponder responder;
  ScopedDialogResponder scope(responder);
  auto dialog = std::unique_ptr<EditDialog>(MasonrySketchDialog::create<EditDialog>(options));
  const Json before = dialog->_segments;

  dialog->_edit_segment(0);
  // The fourth prompt, the angle, belongs to the "By Angle" direction this slanted wall is
  // offered; the arc lying along x is asked three questions.
  ASSERT_EQ(responder.asked.size(), 4u);
  EXPECT_EQ(responder.asked[0].title, "Sketch MW");
  EXPECT_EQ(responder.asked[0].items.value(responder.asked[0].current_item), "By Angle");
  EXPECT_EQ(responder.asked[1].label, "Length (mm):");
  EXPECT_EQ(responder.asked[1].minimum, 100);
  EXPECT_EQ(responder.asked[1].maximum, 999000);
  EXPECT_EQ(responder.asked[2].maximum, 20000);
  EXPECT_EQ(responder.asked[3].label, "Angle (deg):");
  EXPECT_DOUBLE_EQ(responder.asked[3].value, 45.0);
  // The wall is the square root of 18 m long, or 4242.64 mm. Rounded to 4243 mm it would end at
  // 3.0003 instead of 3, hence a tolerance of 1 mm.
  for (const char* key : {"start_x", "start_y", "end_x", "end_y"})
    EXPECT_NEAR(dialog->_segments[0][key].get<double>(), before[0][key].get<double>(), 1e-3) << key;
  EXPECT_EQ(dialog->_segments[0]["direction"], "diagonal");

  // Cleared so that the indexes below count the second edit's prompts from 0.
  responder.asked.clear();
  dialog->_edit_segment(1);
  ASSERT_EQ(responder.asked.size(), 3u);
  EXPECT_EQ(responder.asked[1].value, 2000);  // the chord, not the arc's length
  EXPECT_NEAR(dialog->_segments[1]["end_x"].get<double>(), 6.0, 1e-9);
  // The length prompt offered the chord, yet the stored length must stay what it was before;
  // taking the answer of 2000 as the arc's own length would change it.
  EXPECT_NEAR(dialog->_segments[1]["length_m"].get<double>(), before[1]["length_m"].get<double>(), 1e-9);
}

TEST(MasonrySketchEdit, AnEditMovesTheRestAndACancelTakesNoStep) {
  ScriptedDialogResponder responder;
  ScopedDialogResponder scope(responder);
  auto dialog = std::unique_ptr<EditDialog>(MasonrySketchDialog::create<EditDialog>(collinear_walls()));
  // The direction is answered and the next prompt cancelled. No step may be recorded until every
  // prompt has an answer, or undo would hold an empty step.
  responder.push(ScriptedAnswer::choose("Right")).push(ScriptedAnswer::cancel_any());
  dialog->_edit_segment(0);
  EXPECT_TRUE(dialog->_history.empty());

  responder.push(ScriptedAnswer::choose("Right")).push(ScriptedAnswer::number(6000)).push(ScriptedAnswer::number(3000));
  dialog->_edit_segment(1);
  EXPECT_EQ(dialog->_history.size(), 1u);
  // Wall 1 grows from 4 to 6 m and now ends at 10. The wall behind it shifts by the same 2 m, so
  // its end goes from 12 to 14, and the selected node is the edited wall's new end.
  EXPECT_NEAR(dialog->_segments[2]["end_x"].get<double>(), 14.0, 1e-9);
  EXPECT_EQ(dialog->_practical_beams[0]["length_m"], 6.0);
  EXPECT_EQ(dialog->_selected_segment_index, 1);
  EXPECT_EQ(dialog->_selected_node_key, QString("10.0000|0.0000"));

  // The menu choice has to be queued first, because the emit below opens the context menu and
  // takes the answer at once.
  responder.push(ScriptedAnswer::menu("Hapus MW"));
  emit dialog->canvas->segment_context_requested(0, QPoint(10, 10));
  EXPECT_EQ(dialog->_segments.size(), 2u);
  EXPECT_EQ(dialog->_history.size(), 2u);
}

}  // namespace
}  // namespace kalvoro::ui

namespace kalvoro::ui {
namespace {

TEST(MasonrySketchQueries, NodeKeysReadAsPointsAndNewWallsStartWhereExpected) {
  auto dialog = std::unique_ptr<EditDialog>(MasonrySketchDialog::create<EditDialog>(collinear_walls()));
  // A key is shown as a point with two decimals when both halves are numbers. Blank keys become a
  // dash, and text that can't be read as two numbers is shown unchanged.
  const std::vector<std::pair<QString, QString>> keys{
      {"", "-"}, {"  ", "-"}, {"abc", "abc"}, {"1.5|x", "1.5|x"}, {"1.2345|-0.5000", "(1.23, -0.50)"}};
  for (const auto& [key, shown] : keys) EXPECT_EQ(dialog->_format_node_key_display(key), shown) << key.toStdString();

  // Three walls have six ends, but neighbours share theirs, which leaves the nodes at 0, 4, 8 and
  // 12.
  EXPECT_EQ(dialog->_current_nodes().size(), 4u);
  EXPECT_EQ(dialog->_default_start_coords(), QPointF(12.0, 0.0));  // the last wall's end
  // The fields are set directly, one after another, to walk through the order of choice: a
  // selected node that exists in the chain wins, then the end of the selected wall, then the end
  // of the last wall.
  dialog->_selected_segment_index = 0;
  EXPECT_EQ(dialog->_default_start_coords(), QPointF(4.0, 0.0));
  dialog->_selected_node_key = QString("8.0000|0.0000");
  EXPECT_EQ(dialog->_default_start_coords(), QPointF(8.0, 0.0));
  dialog->_selected_node_key = QString("9.0000|0.0000");  // no node of the chain
  EXPECT_EQ(dialog->_default_start_coords(), QPointF(4.0, 0.0));
}

}  // namespace
}  // namespace kalvoro::ui

namespace kalvoro::ui {
namespace {

// The canvas of a workspace driven by the mouse, as a user drags: each gesture reaches the
// model through the canvas's signals and is one undo step.
TEST(MasonrySketchCanvasDrag, RealDragsReachTheModelAsOneStepEach) {
  MasonrySketchOptions options;
  options.segments = Json::array({segment_row(0, 0, 4, 0), segment_row(4, 0, 8, 0), segment_row(8, 0, 12, 0),
                                  segment_row(12, 0, 16, 0)});
  options.openings = Json::array({Json{{"segment_index", 3}, {"position_ratio", 0.3}}});
  options.practical_beams = Json::array({Json{{"segment_index", 1}, {"position_ratio", 0.5}, {"length_m", 1.0}}});
  options.finish_assignments = Json::array({Json{{"segment_index", 3}, {"acian_enabled", true}}});
  // The selected wall runs from 4 to 8, so its end handle is at (8, 0), where the first gestures
  // press.
  options.selected_segment_index = 1;
  auto dialog = make_commands(options);
  MasonrySketchCanvas& canvas = *dialog->canvas;
  // World points are turned into screen points with the mapping of the canvas's last paint. The
  // driver therefore has to paint before the first gesture and again once the model has changed,
  // or it would aim at old positions.
  test::SketchCanvasDriver driver(canvas, [&](const QPointF& world) { return canvas._screen_point_of_last_paint(world); });
  driver.paint();

  // Pressed and released on the end handle without moving: one step, and its undo gives the
  // same model back.
  const Json before = dialog->get_sketch_payload();
  driver.press({8, 0});
  driver.release({8, 0});
  ASSERT_EQ(dialog->_history.size(), 1u);
  EXPECT_EQ(dialog->get_sketch_payload()["segments"], before["segments"]);
  dialog->undo_btn->click();
  EXPECT_EQ(dialog->get_sketch_payload(), before);

  // The end dragged on: the neighbour follows and the beam takes its host's new length.
  driver.paint();
  driver.drag({8, 0}, {10, 0});
  // Wall 1 now runs from 4 to 10. Wall 2 gives way at its start and keeps its end at 12, so it is
  // 2 m long.
  EXPECT_NEAR(dialog->_segments[1]["length_m"].get<double>(), 6.0, 1e-9);
  EXPECT_NEAR(dialog->_segments[2]["start_x"].get<double>(), 10.0, 1e-9);
  EXPECT_NEAR(dialog->_practical_beams[0]["length_m"].get<double>(), 6.0, 1e-9);
  EXPECT_EQ(dialog->_history.size(), 1u);

  // Dragged onto the next node, the wall between shrinks to nothing and is dropped: the
  // opening and the finish of the last wall now name it by its new index.
  driver.paint();
  // Lands 5 pixels beside the node (4 across, 3 down), so the wall between shrinks to exactly
  // nothing only if the canvas snaps to the node. `move_at` and `release_at` take this screen
  // point as it is, while `press` takes a world point.
  const QPointF node = driver.screen({12, 0}) + QPointF(4, 3);
  driver.press({10, 0});
  driver.move_at(node, Qt::LeftButton);
  driver.release_at(node);
  ASSERT_EQ(dialog->_segments.size(), 3u);
  EXPECT_EQ(dialog->_openings[0]["segment_index"], 2);
  ASSERT_EQ(dialog->_finish_assignments.size(), 1u);
  EXPECT_EQ(dialog->_finish_assignments[0]["segment_index"], 2);
  // One step from the drag to 10 and one from this drag, although it also dropped a wall and
  // renumbered its followers. The single undo below has to bring back the wall and the old index 3
  // together.
  EXPECT_EQ(dialog->_history.size(), 2u);
  dialog->undo_btn->click();
  EXPECT_EQ(dialog->_segments.size(), 4u);
  EXPECT_EQ(dialog->_openings[0]["segment_index"], 3);
}

}  // namespace
}  // namespace kalvoro::ui
