// The slab workspace offscreen with the fake launcher: construction from rows, the INPUT
// guards and the road to the form, the slab properties in and out, undo and reset of the
// void polygon draft, the edge edits and the look.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include <memory>

#include "core/geometry/boundary_slab.h"
#include "core/geometry/slab_sketch_props.h"
#include "support/fake_sketch_launcher.h"
#include "ui/kit/scripted_dialog_responder.h"
#include "ui/sketches/slab_sketch_canvas.h"
#include "ui/sketches/slab_sketch_dialog.h"

namespace kalvoro::ui {
namespace {

namespace boundary = kalvoro::geometry::boundary;
using FakeLauncher = test::FakeSketchLauncher;
// Absolute tolerance in metres for coordinates that passed through arithmetic. Texts, counts and
// values expected back unchanged are compared exactly instead.
constexpr double kTolerance = 1e-9;

// The using-declarations make the named members callable from the tests, and the inherited
// constructors let create<ProbeSlab> build this class like the real dialog. Apart from the
// recording override below, it runs the dialog's own behaviour.
class ProbeSlab : public SlabSketchDialog {
 public:
  using SlabSketchDialog::SlabSketchDialog;
  using SlabSketchDialog::_add_segment;
  using SlabSketchDialog::_apply_to_form;
  using SlabSketchDialog::_close_boundary;
  using SlabSketchDialog::_handle_segment_dimension_request;
  using SlabSketchDialog::_reset_sketch;
  using SlabSketchDialog::_set_void_poly_mode;
  using SlabSketchDialog::_show_segment_context_menu;
  using SlabSketchDialog::_show_void_context_menu;
  using SlabSketchDialog::_undo_last_action;

  // The rows the edge prompt was given.
  std::vector<Json> prompted;

 protected:
  // Records the row first and then defers to the base class, so the real prompt still runs and
  // still takes its scripted answers. Returning an answer here would cut that code out of the
  // test.
  std::optional<BoundaryEdgeAnswer> _prompt_segment_edit(const Json& row) override {
    prompted.push_back(row);
    return SlabSketchDialog::_prompt_segment_edit(row);
  }
};

// The caller owns the dialog, which is destroyed at the end of its scope. Called without options
// it gives an empty sketch.
std::unique_ptr<ProbeSlab> open(const SlabSketchOptions& options = {}) {
  return std::unique_ptr<ProbeSlab>(FloorFinishSketchDialog::create<ProbeSlab>(options));
}

// The rows hold directions and lengths but no coordinates, so the dialog has to chain them itself.
// Right 4, up 3, left 4 and down 3 lead back to the start: a closed 4 x 3 m rectangle.
Json chained_rectangle() {
  return Json::array({Json{{"direction", "right"}, {"length_m", 4.0}}, Json{{"direction", "up"}, {"length_m", 3.0}},
                      Json{{"direction", "left"}, {"length_m", 4.0}}, Json{{"direction", "down"}, {"length_m", 3.0}}});
}

// Restores an environment variable when it leaves.
class ScopedPlatform {
 public:
  // The member initialiser runs before the constructor body, so the old value is read before it is
  // overwritten.
  explicit ScopedPlatform(const char* value) : old_(qgetenv("QT_QPA_PLATFORM")) { qputenv("QT_QPA_PLATFORM", value); }
  // Runs on every way out of the scope, including the early return of a failed ASSERT, so one
  // test's platform does not leak into the next.
  ~ScopedPlatform() { qputenv("QT_QPA_PLATFORM", old_); }

 private:
  QByteArray old_;
};

TEST(SlabSketchDialog, OpensFromChainedRowsAndEmpty) {
  auto dialog = open({.segments = chained_rectangle()});
  EXPECT_EQ(dialog->windowTitle(), "Slab Sketch Workspace");
  ASSERT_EQ(dialog->_segments.size(), 4u);
  // The chain must come back to the origin: x is 0 + 4 - 4 and y is 0 + 3 - 3.
  EXPECT_NEAR(dialog->_segments[3]["end_x"].get<double>(), 0.0, kTolerance);
  EXPECT_NEAR(dialog->_segments[3]["end_y"].get<double>(), 0.0, kTolerance);
  // The box is given in mm and the areas in m2: 4 x 3 = 12.00 gross, and with no void the net is
  // the same.
  EXPECT_EQ(dialog->data_summary->text(), "Boundary: 4000 x 3000 mm | Gross: 12.00 m2 | Void: 0.00 m2 | Net: 12.00 m2");

  auto empty = open();
  EXPECT_EQ(empty->canvas->_empty_message, "Tambah boundary slab pertama.");
  EXPECT_EQ(empty->data_summary->text(), "Boundary slab belum tertutup.");
  EXPECT_EQ(empty->ortho_btn->text(), "Ortho On");
  // The dialog is not shown in this test, so isVisible would be false in both states. isVisibleTo
  // asks whether the widget would appear once its ancestor did. The angle field has to follow the
  // direction choice.
  EXPECT_FALSE(empty->segment_angle_host->isVisibleTo(empty.get()));
  empty->segment_direction->setCurrentIndex(empty->segment_direction->findData("by_angle"));
  EXPECT_TRUE(empty->segment_angle_host->isVisibleTo(empty.get()));
}

// Each _apply_to_form call is set up to stop at one guard, and the recorded texts prove their
// order. The sketch is also empty on the first call, so getting the draft message there shows that
// the draft guard comes before the empty one.
TEST(SlabSketchDialog, InputGuardsInOrder) {
  ScriptedDialogResponder dialogs;
  // Declared before the dialog and therefore destroyed after it, so the pointer held as
  // launcher_form stays valid for the dialog's whole life.
  FakeLauncher form;
  auto dialog = open({.launcher_form = &form});
  QObject::connect(dialog.get(), &FloorFinishSketchDialog::applied, &form, &FakeLauncher::record);
  // The mode alone blocks INPUT; no draft edge has been drawn yet.
  dialog->_set_void_poly_mode(true);
  dialog->_apply_to_form();
  dialog->_set_void_poly_mode(false);
  dialog->_apply_to_form();
  // One 4000 mm edge makes the sketch neither empty nor closed, which leads to the third guard.
  dialog->segment_length->setValue(4000);
  dialog->_add_segment();
  dialog->_apply_to_form();
  // A closed chain of collinear edges encloses nothing.
  auto collinear = open({.segments = Json::array({Json{{"direction", "right"}, {"length_m", 2.0}},
                                                  Json{{"direction", "right"}, {"length_m", 2.0}},
                                                  Json{{"direction", "left"}, {"length_m", 4.0}}}),
                         .launcher_form = &form});
  // x runs 0, 2, 4 and back to 0, so the chain passes the closed check and only the area guard is
  // left to stop it.
  collinear->_apply_to_form();
  const char* expected[] = {"Selesaikan atau batalkan dulu draft Void Poly sebelum INPUT.", "Sketch slab masih kosong.",
                            "Boundary slab harus tertutup sebelum diinput ke form.",
                            "Area slab dari sketch harus lebih besar dari 0."};
  // Three boxes come from the first dialog and the fourth from the collinear one. ASSERT is needed
  // because the loop indexes the records.
  ASSERT_EQ(dialogs.records().size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(dialogs.records()[i].kind, DialogKind::Warning);
    EXPECT_EQ(dialogs.records()[i].title, "Sketch Slab");
    EXPECT_EQ(dialogs.records()[i].text, expected[i]);
  }
  // Only the first dialog has its signal connected to the form, while the call count covers both
  // dialogs.
  EXPECT_TRUE(form.payloads.empty());
  EXPECT_EQ(form.calls, 0);
}

TEST(SlabSketchDialog, InputHandsThePayloadThenAddsThroughTheForm) {
  ScriptedDialogResponder dialogs;
  FakeLauncher form;
  // Answers for the coming clicks in order: accept, refuse, accept. The first two clicks run
  // offscreen, and the third is the one that may show the box.
  form.answers = {true, false, true};
  auto dialog = open({.segments = chained_rectangle(),
                      .slab_props = engine::SlabPayload::from_json(Json{{"slabMark", "S-02"}}),
                      .launcher_form = &form});
  // The payload reaches the fake through this signal, whereas the add goes through launcher_form.
  // Without the connection no payloads would be recorded.
  QObject::connect(dialog.get(), &FloorFinishSketchDialog::applied, &form, &FakeLauncher::record);
  dialog->input_btn->click();
  dialog->input_btn->click();
  ASSERT_EQ(form.payloads.size(), 2u);
  EXPECT_EQ(form.calls, 2);
  // Each entry is the number of payloads recorded when the add was called. Adding before emitting
  // would give {0, 1} instead.
  EXPECT_EQ(form.payloads_at_call, (std::vector<size_t>{1, 2}));  // applied first, then the add
  // Pressing INPUT leaves the sketch as it was, so the second payload equals the first.
  EXPECT_EQ(form.payloads[0], form.payloads[1]);
  const Json& payload = form.payloads[0];
  // The keys are read in iteration order, so their order is checked too. The expected list is not
  // alphabetical, which means Json has to keep insertion order.
  std::vector<std::string> keys;
  for (const auto& item : payload.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"segments", "voids", "selected_segment_index", "selected_void_index",
                                            "selected_node_key", "summary", "slab_props"}));
  // One property went in and fifteen come out: the payload carries the full set, not just what the
  // caller supplied.
  EXPECT_EQ(payload["slab_props"].size(), 15u);
  EXPECT_EQ(payload["slab_props"]["slabMark"], "S-02");
  EXPECT_EQ(payload["summary"]["gross_area_m2"].get<double>(), 12.0);
  EXPECT_TRUE(dialogs.records().empty());  // offscreen: no box

  {
    // Only the variable changes; the running Qt application keeps the platform it started with.
    // The dialog therefore has to read the variable at the time of the click.
    ScopedPlatform minimal("minimal");
    dialog->input_btn->click();  // the form says yes: the box shows under "minimal"
  }
  {
    // Surrounding spaces and mixed case must still count as offscreen, so the record count below
    // stays at one.
    ScopedPlatform offscreen(" OffScreen ");
    dialog->input_btn->click();
  }
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].kind, DialogKind::Information);
  EXPECT_EQ(dialogs.records()[0].title, "Simpan ke Form");
  EXPECT_EQ(dialogs.records()[0].text, "Data tersimpan");

  {
    ScopedPlatform minimal("minimal");
    form.answers = {false};  // the form refused: no box even where boxes show
    dialog->input_btn->click();
  }
  EXPECT_EQ(dialogs.records().size(), 1u);

  // Without a launcher the payload still goes out, and nothing else happens.
  auto alone = open({.segments = chained_rectangle()});
  QSignalSpy applied(alone.get(), &FloorFinishSketchDialog::applied);
  // Lasts to the end of the test. Under "minimal" a box could show, so the unchanged record count
  // means that none is raised without a launcher.
  ScopedPlatform minimal("minimal");
  alone->_apply_to_form();
  EXPECT_EQ(applied.count(), 1);
  EXPECT_EQ(dialogs.records().size(), 1u);
}

TEST(SlabSketchDialog, PropertiesInAndOut) {
  // Values on and beyond the limits. Thicknesses come in as metres and are edited in mm, so 0.05
  // becomes 50 and is raised to 70, and 0.4 becomes 400 and is cut to 300. The y-direction keys
  // are left out on purpose to bring up the defaults.
  const Json props{{"slabMark", "  S-01  "},  {"slabFloor", "LT2"},      {"slabQty", 0},
                   {"slabConcrete", "K450"},  {"slabThick", 0.05},       {"slabOnGround", false},
                   {"slabB0Thick", 0.4},      {"slab_d_atas_x", 22},     {"slab_s_atas_x", 0},
                   {"slab_d_bawah_x", 16},    {"slab_s_bawah_x", 600},   {"extra", "kept by the form"}};
  auto dialog = open({.segments = chained_rectangle(), .slab_props = engine::SlabPayload::from_json(props)});
  // The field shows the mark with its spaces; they are trimmed only when the properties are
  // collected.
  EXPECT_EQ(dialog->meta_mark->text(), "  S-01  ");
  EXPECT_EQ(dialog->meta_qty->value(), 1);
  EXPECT_EQ(dialog->meta_concrete->currentText(), "K450");
  EXPECT_DOUBLE_EQ(dialog->meta_thick->value(), 70.0);
  EXPECT_DOUBLE_EQ(dialog->meta_b0->value(), 300.0);
  EXPECT_FALSE(dialog->meta_b0->isEnabled());
  EXPECT_EQ(dialog->top_x_dia->currentText(), "D22");
  // A spacing of 0 comes up as 150, while 600 is cut to 500.
  EXPECT_EQ(dialog->top_x_spacing->value(), 150);
  EXPECT_EQ(dialog->bottom_x_spacing->value(), 500);
  // Neither y diameter was supplied, so these are the defaults, and they differ between top and
  // bottom.
  EXPECT_EQ(dialog->top_y_dia->currentText(), "D10");
  EXPECT_EQ(dialog->bottom_y_dia->currentText(), "D13");

  // Collecting reads the fields, not the original properties, so limited values go out: 0.05 m in,
  // 0.07 m back. Diameters return as plain numbers, 22 and not "D22".
  const Json out = dialog->_collect_slab_props();
  EXPECT_EQ(out["slabMark"], "S-01");
  EXPECT_EQ(out["slabConcrete"], "K450");
  EXPECT_EQ(out["slab_d_atas_x"], 22);
  EXPECT_EQ(out["slab_d_bawah_x"], 16);
  EXPECT_DOUBLE_EQ(out["slabB0Thick"].get<double>(), 0.3);  // greyed, still sent
  EXPECT_DOUBLE_EQ(out["slabThick"].get<double>(), 0.07);
  EXPECT_EQ(out["slabQty"], 1);
  dialog->meta_on_ground->setChecked(true);
  EXPECT_TRUE(dialog->meta_b0->isEnabled());
  dialog->ortho_btn->click();
  EXPECT_EQ(dialog->ortho_btn->text(), "Ortho Off");
}

TEST(SlabSketchDialog, UndoRestoresTheDraftAndResetOfNothingRecordsNothing) {
  auto dialog = open({.segments = chained_rectangle()});
  // Opening from rows records no step, so the reset is the only entry in the history.
  dialog->_reset_sketch();
  EXPECT_EQ(dialog->_history.size(), 1u);  // a drawn sketch: one step
  dialog->_undo_last_action();
  EXPECT_EQ(dialog->_segments.size(), 4u);
  auto empty = open();
  empty->_reset_sketch();
  EXPECT_TRUE(empty->_history.empty());

  // While this mode is on, _add_segment extends the void draft and leaves the boundary alone.
  dialog->_set_void_poly_mode(true);
  dialog->segment_length->setValue(1000);
  dialog->_add_segment();  // draft edge from the box's middle (2, 1.5)
  ASSERT_EQ(dialog->_draft_void_segments.size(), 1u);
  EXPECT_NEAR(dialog->_draft_void_segments[0]["start_x"].get<double>(), 2.0, kTolerance);
  EXPECT_EQ(dialog->void_poly_btn->text(), "Void Poly On");
  dialog->_add_segment();
  // Reset drops both draft edges and leaves the mode. One undo has to bring back edges, mode and
  // button label together, or the dialog would show a draft it could not continue.
  dialog->_reset_sketch();
  EXPECT_FALSE(dialog->_void_poly_mode);
  EXPECT_TRUE(dialog->_draft_void_segments.empty());
  dialog->_undo_last_action();
  EXPECT_TRUE(dialog->_void_poly_mode);
  EXPECT_EQ(dialog->_draft_void_segments.size(), 2u);
  EXPECT_EQ(dialog->void_poly_btn->text(), "Void Poly On");
  EXPECT_EQ(dialog->_segments.size(), 4u);

  // Each added edge records a step, so 45 of them run past the limit and the history stays at 40.
  for (int i = 0; i < 45; ++i) dialog->_add_segment();
  EXPECT_EQ(dialog->_history.size(), 40u);
}

TEST(SlabSketchDialog, EdgeEditsMoveVoidsAndTypedLengths) {
  ScriptedDialogResponder dialogs;
  const Json voids = Json::array(
      {Json{{"shape", "poly"}, {"center_x", 1.0}, {"center_y", 1.0},
            {"points", Json::array({Json{{"x", 0.5}, {"y", 0.5}}, Json{{"x", 1.5}, {"y", 0.5}}, Json{{"x", 1.0}, {"y", 1.5}}})}}});
  auto dialog = open({.segments = chained_rectangle(), .voids = voids});
  // Stretching edge 0 from 4000 to 5000 mm shifts what follows by 1 m: the next edge starts at x =
  // 5, and the void's first point goes from 0.5 to 1.5.
  dialogs.push(ScriptedAnswer::number(5000));
  dialog->_handle_segment_dimension_request(0);
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].text, "Panjang Edge (mm):");
  EXPECT_NEAR(dialog->_segments[1]["start_x"].get<double>(), 5.0, kTolerance);
  EXPECT_NEAR(dialog->_voids[0]["points"][0]["x"].get<double>(), 1.5, kTolerance);
  EXPECT_EQ(dialog->_selected_segment_index, 0);

  // An arc keeps its control point; the prompt proposes the chord, so an unchanged OK
  // changes nothing.
  Json arc_rows = chained_rectangle();
  // Normalising first gives the rows coordinates. The second pass, after the shape becomes "arc",
  // fills in the arc's own values, such as the curve length.
  auto arcs = open({.segments = boundary::_normalize_slab_segments(arc_rows)});
  Json rows = arcs->_segments;
  rows[0]["shape"] = "arc";
  arcs->_segments = boundary::_normalize_slab_segments(rows);
  const Json before = arcs->_segments;
  // Answers are queued in the order the dialog asks: menu entry, direction, length.
  dialogs.push(ScriptedAnswer::menu("Edit Edge")).push(ScriptedAnswer::choose("Right")).push(ScriptedAnswer::number(4000));
  arcs->_show_segment_context_menu(0, {});
  ASSERT_EQ(arcs->prompted.size(), 1u);
  // The row stores the curve length, over 4.1 m, but the prompt must offer the 4.0 m chord.
  // Offering the curve would lengthen the edge on a plain OK.
  EXPECT_NEAR(arcs->prompted[0]["length_m"].get<double>(), 4.0, kTolerance);  // the chord
  EXPECT_GT(before[0]["length_m"].get<double>(), 4.1);  // the curve
  EXPECT_EQ(dialogs.last()->text, "Length (mm):");
  EXPECT_EQ(arcs->_segments, before);
  EXPECT_TRUE(boundary::_slab_sketch_summary(arcs->_segments, Json::array())["boundary_closed"].get<bool>());
  // Typing on the dimension itself is refused for an arc, although Edit Edge on the same arc
  // worked just above.
  dialogs.push(ScriptedAnswer::number(0));
  arcs->_handle_segment_dimension_request(0);
  EXPECT_EQ(dialogs.last()->text, "Edit angka dimensi langsung untuk Arc belum diaktifkan. Gunakan drag midpoint Arc.");
}

TEST(SlabSketchDialog, VoidSizesByShape) {
  ScriptedDialogResponder dialogs;
  // One void for each way of sizing: a circle by radius, a polygon not at all, and a row without a
  // shape, which is handled as a rectangle.
  const Json voids = Json::array(
      {Json{{"shape", "circle"}, {"center_x", 2.0}, {"center_y", 1.5}, {"radius_m", 0.3}},
       Json{{"shape", "poly"}, {"points", Json::array({Json{{"x", 1}, {"y", 1}}, Json{{"x", 2}, {"y", 1}}, Json{{"x", 1}, {"y", 2}}})}},
       Json{{"center_x", 1.0}, {"center_y", 1.0}, {"width_m", 0.5}, {"length_m", 0.5}}});
  auto dialog = open({.segments = chained_rectangle(), .voids = voids});
  dialogs.push(ScriptedAnswer::menu("Edit Void")).push(ScriptedAnswer::number(400));
  dialog->_show_void_context_menu(0, {});
  // Record 0 is the context menu, so the number prompt is record 1. The 400 typed in mm is stored
  // as 0.4 m.
  EXPECT_EQ(dialogs.records()[1].text, "Radius Void (mm):");
  EXPECT_NEAR(dialog->_voids[0]["radius_m"].get<double>(), 0.4, kTolerance);
  // Counted after the circle edit, so that a step recorded by the refused polygon edit would show.
  const size_t steps = dialog->_history.size();
  dialogs.push(ScriptedAnswer::menu("Edit Void"));
  dialog->_show_void_context_menu(1, {});
  EXPECT_EQ(dialogs.last()->kind, DialogKind::Information);
  EXPECT_EQ(dialogs.last()->text, "Void Poly saat ini bisa dipindah atau dihapus. Edit ukuran langsung belum diaktifkan.");
  EXPECT_EQ(dialog->_history.size(), steps);
  // A rectangle asks for two sizes. Both answers are 100, so the test does not depend on which one
  // is asked first.
  dialogs.push(ScriptedAnswer::menu("Edit Void")).push(ScriptedAnswer::number(100)).push(ScriptedAnswer::number(100));
  dialog->_show_void_context_menu(2, {});
  EXPECT_NEAR(dialog->_voids[2]["width_m"].get<double>(), 0.1, kTolerance);
  EXPECT_NEAR(dialog->_voids[2]["length_m"].get<double>(), 0.1, kTolerance);
  for (const DialogRecord& record : dialogs.records()) {
    if (record.kind != DialogKind::ContextMenu) {
      EXPECT_EQ(record.title, "Sketch Slab");
    }
  }
  // Streams the responder's messages, so a failure here tells what went wrong with the script.
  EXPECT_TRUE(dialogs.script_errors().isEmpty()) << dialogs.script_errors().join("; ").toStdString();
}

TEST(SlabSketchDialogLooks, Grab) {
  // The rows need coordinates before edge 2, the top one, can become an arc, and a second pass
  // then works out the curve.
  Json rows = boundary::_normalize_slab_segments(chained_rectangle());
  rows[2]["shape"] = "arc";
  rows = boundary::_normalize_slab_segments(rows);
  const Json voids =
      Json::array({Json{{"shape", "rect"}, {"center_x", 1.0}, {"center_y", 1.0}, {"width_m", 0.8}, {"length_m", 0.6}},
                   Json{{"shape", "circle"}, {"center_x", 3.0}, {"center_y", 1.6}, {"radius_m", 0.35}}});
  auto dialog = open({.segments = rows, .voids = voids, .selected_segment_index = 2, .selected_void_index = 0,
                      .slab_props = engine::SlabPayload::from_json(Json{{"slabMark", "S-01"}, {"slabFloor", "LT1"}})});
  // Clears a maximised or full-screen state, which could override the fixed size set next.
  dialog->setWindowState(Qt::WindowNoState);
  dialog->resize(1280, 820);
  dialog->show();
  // Lets the pending show, resize and layout events run before the picture is taken.
  QCoreApplication::processEvents();
  // The picture is written only when the variable names a folder, which must already exist because
  // save does not create it. Otherwise only the text check below counts.
  if (const QString folder = qEnvironmentVariable("KALVORO_SCREENSHOT_DIR"); !folder.isEmpty())
    dialog->grab().save(folder + "/slab_sketch_dialog.png");
  // Only the width is fixed here, because the arc on the top edge can change the height of the
  // box.
  EXPECT_TRUE(dialog->data_summary->text().startsWith("Boundary: 4000 x "));
}

}  // namespace
}  // namespace kalvoro::ui
