// The floor finish and ceiling workspaces offscreen: drawing and closing a boundary,
// voids, no-skirting edges and their renumbering, undo and reset, the payload with its
// save feedback, the boxes and menus (answered by the scripted responder), the sketch PDF
// and the look.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "core/geometry/boundary_chain.h"
#include "core/pdf/poppler_probe.h"
#include "support/sketch_canvas_driver.h"
#include "support/test_env.h"
#include "ui/kit/scripted_dialog_responder.h"
#include "ui/sketches/ceiling_sketch_dialog.h"
#include "ui/sketches/floor_finish_sketch_canvas.h"
#include "ui/sketches/floor_finish_sketch_dialog.h"
#include "ui/sketches/structure_sketch_pdf.h"

namespace kalvoro::ui {
namespace {

namespace boundary = kalvoro::geometry::boundary;
// Absolute slack in metres for void centres and sizes, which the dialog computes; edge ends are
// compared exactly.
constexpr double kTolerance = 1e-9;

// The workspace with its commands in reach of the tests.
class ProbeDialog : public FloorFinishSketchDialog {
 public:
  using FloorFinishSketchDialog::FloorFinishSketchDialog;
  using FloorFinishSketchDialog::_add_segment;
  using FloorFinishSketchDialog::_add_void;
  using FloorFinishSketchDialog::_apply_to_form;
  using FloorFinishSketchDialog::_close_boundary;
  using FloorFinishSketchDialog::_delete_selected_segment;
  using FloorFinishSketchDialog::_reset_sketch;
  using FloorFinishSketchDialog::_show_segment_context_menu;
  using FloorFinishSketchDialog::_show_void_context_menu;
  using FloorFinishSketchDialog::_toggle_no_skirting;
  using FloorFinishSketchDialog::_undo_last_action;
};

// The commands are re-exported from FloorFinishSketchDialog, which the ceiling workspace inherits
// them from; the constructors come from CeilingSketchDialog itself.
class ProbeCeiling : public CeilingSketchDialog {
 public:
  using CeilingSketchDialog::CeilingSketchDialog;
  using FloorFinishSketchDialog::_add_void;
  using FloorFinishSketchDialog::_apply_to_form;
  using FloorFinishSketchDialog::_close_boundary;
  using FloorFinishSketchDialog::_show_segment_context_menu;
  using FloorFinishSketchDialog::_toggle_no_skirting;
};

// The unique_ptr takes over the dialog that the factory hands back, so it goes with the test's
// scope. Options cannot be deduced from the default argument, so a test without settings still
// passes an empty options object.
template <class T, class Options>
std::unique_ptr<T> open(const Options& options = {}) {
  return std::unique_ptr<T>(FloorFinishSketchDialog::create<T>(options));
}

// Coordinates are in metres, while the dialog's length field and labels use millimetres: 4000 in
// the field becomes 4.0 here.
Json edge(double sx, double sy, double ex, double ey) {
  return Json{{"start_x", sx}, {"start_y", sy}, {"end_x", ex}, {"end_y", ey}};
}

// A 4 x 3 m loop in drawing order: bottom, right, top, left. Each end is the next start and the
// last returns to (0, 0). Indices count from 0 and labels from 1, so index 1 is E-2, the 3 m right
// side. The perimeter is 14 m.
Json rectangle() {
  return Json::array({edge(0, 0, 4, 0), edge(4, 0, 4, 3), edge(4, 3, 0, 3), edge(0, 3, 0, 0)});
}

// Goes through the same fields a user fills in, then the command. The direction is looked up by
// the item's data, not its shown text; an unknown one gives index -1 and leaves the combo without
// a choice.
void add_edge(ProbeDialog& dialog, const QString& direction, double length_mm) {
  dialog.segment_direction->setCurrentIndex(dialog.segment_direction->findData(direction));
  dialog.segment_length->setValue(length_mm);
  dialog._add_segment();
}

TEST(FloorFinishSketchDialog, DrawsAndClosesABoundaryWithAVoid) {
  ScriptedDialogResponder dialogs;
  auto dialog = open<ProbeDialog>(FloorFinishSketchOptions{});
  EXPECT_EQ(dialog->windowTitle(), "Floor Finish Sketch Workspace");
  EXPECT_EQ(dialog->node_label->text(), "Titik awal boundary berikutnya: (0, 0) mm");
  add_edge(*dialog, "right", 4000);
  add_edge(*dialog, "up", 3000);
  // The next edge starts where the last one ended. "up" adds to y, so 4000 right and 3000 up end
  // at (4000, 3000).
  EXPECT_EQ(dialog->node_label->text(), "Titik awal boundary berikutnya: (4000, 3000) mm");
  EXPECT_EQ(dialog->selection_label->text(), "Segmen terpilih: E-2 | 3000 mm");
  dialog->_add_void();  // still open
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].kind, DialogKind::Warning);
  EXPECT_EQ(dialogs.records()[0].text, "Boundary harus tertutup sebelum menambah void.");

  dialog->_close_boundary();
  // Closing adds the missing edge from (4, 3) back to (0, 0). It is 5 m long, which gives a 3-4-5
  // triangle: area 4 * 3 / 2 = 6 m2 and perimeter 4 + 3 + 5 = 12 m.
  ASSERT_EQ(dialog->_segments.size(), 3u);
  EXPECT_EQ(dialog->_segments[2]["end_x"].get<double>(), 0.0);
  // A node's key is its x and y in metres with four decimals, joined by a bar. After closing, the
  // start node is the selected one.
  EXPECT_EQ(dialog->_selected_node_key, QString("0.0000|0.0000"));
  EXPECT_EQ(dialog->summary_label->text(), "Edge: 3 | Void: 0 | Closed: Ya");
  EXPECT_EQ(dialog->boundary_status_label->text(), "Gross Area: 6.00 m2 | Void Area: 0.00 m2 | Net Area: 6.00 m2");
  EXPECT_EQ(dialog->output_status_label->text(), "Perimeter: 12000 mm | Skirting: 12000 mm");
  const size_t steps = dialog->_history.size();
  dialog->_close_boundary();  // the ends meet: nothing, no box
  EXPECT_EQ(dialog->_history.size(), steps);
  EXPECT_EQ(dialogs.records().size(), 1u);

  dialog->_add_void();
  ASSERT_EQ(dialog->_voids.size(), 1u);
  // The new void sits in the middle of the boundary's extent, x 0 to 4 and y 0 to 3, and not at
  // the triangle's centroid (2.67, 1). Its 1 m2 comes off the gross area: 6 - 1 = 5.
  EXPECT_NEAR(dialog->_voids[0]["center_x"].get<double>(), 2.0, kTolerance);
  EXPECT_NEAR(dialog->_voids[0]["center_y"].get<double>(), 1.5, kTolerance);
  EXPECT_NEAR(dialog->_voids[0]["width_m"].get<double>(), 1.0, kTolerance);
  EXPECT_EQ(dialog->_selected_void_index, 0);
  EXPECT_EQ(dialog->boundary_status_label->text(), "Gross Area: 6.00 m2 | Void Area: 1.00 m2 | Net Area: 5.00 m2");
}

TEST(FloorFinishSketchDialog, RefusalsShowTheirBoxes) {
  ScriptedDialogResponder dialogs;
  auto dialog = open<ProbeDialog>(FloorFinishSketchOptions{});
  QSignalSpy applied(dialog.get(), &FloorFinishSketchDialog::applied);
  dialog->_apply_to_form();
  dialog->_close_boundary();
  dialog->_toggle_no_skirting();
  // This must be an ASSERT, because the loop below indexes three records and would read past the
  // end if a box were missing.
  ASSERT_EQ(dialogs.records().size(), 3u);
  struct Expected {
    DialogKind kind;
    const char* text;
  };
  const Expected expected[] = {{DialogKind::Warning, "Sketch boundary masih kosong."},
                               {DialogKind::Information, "Boundary minimal membutuhkan 2 edge sebelum ditutup."},
                               {DialogKind::Information, "Pilih edge boundary terlebih dahulu."}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(dialogs.records()[i].kind, expected[i].kind);
    EXPECT_EQ(dialogs.records()[i].title, "Floor Finish Sketch");
    EXPECT_EQ(dialogs.records()[i].text, expected[i].text);
  }
  // A refused command has to leave no trace: no signal reaches the form and no undo step is
  // recorded.
  EXPECT_EQ(applied.count(), 0);
  EXPECT_TRUE(dialog->_history.empty());
}

TEST(FloorFinishSketchDialog, DeletingAnEdgeRenumbersNoSkirtingAndMovesVoids) {
  FloorFinishSketchOptions options;
  options.segments = rectangle();
  // Indices 1 and 3 are the two 3 m sides, hence 6000 mm in the label. The -2 matches no edge and
  // is not counted.
  options.no_skirting_segments = {1, 3, -2};
  options.voids = Json::array({Json{{"center_x", 2.0}, {"center_y", 1.5}, {"width_m", 1.0}, {"length_m", 1.0}}});
  auto dialog = open<ProbeDialog>(options);
  EXPECT_EQ(dialog->no_skirting_label->text(), "No-Skirting Edge: 2 | Non-skirting total: 6000 mm");
  dialog->_delete_selected_segment(1);
  // Mark 1 goes with its edge and mark 3 becomes 2, since the edges after the gap move up one
  // place.
  EXPECT_EQ(dialog->_no_skirting_segments, (std::set<int>{2}));
  ASSERT_EQ(dialog->_segments.size(), 3u);
  EXPECT_EQ(dialog->_segments[1]["start_x"].get<double>(), 4.0);  // E-3 moved back to (4, 0)
  EXPECT_EQ(dialog->_segments[1]["start_y"].get<double>(), 0.0);
  // The void moves with the edges that follow the deleted one. E-3 started at (4, 3) and now
  // starts at (4, 0), a shift of -3 in y, so the centre goes from 1.5 to -1.5.
  EXPECT_NEAR(dialog->_voids[0]["center_y"].get<double>(), -1.5, kTolerance);
  EXPECT_EQ(dialog->_selected_segment_index, 1);

  dialog->_delete_selected_segment(2);  // the last: no void moves, the new last is selected
  EXPECT_NEAR(dialog->_voids[0]["center_y"].get<double>(), -1.5, kTolerance);
  EXPECT_EQ(dialog->_selected_segment_index, 1);
  // The remaining mark, 2, belonged to the edge just deleted.
  EXPECT_TRUE(dialog->_no_skirting_segments.empty());
  dialog->_delete_selected_segment(9);  // no such edge: nothing
  EXPECT_EQ(dialog->_segments.size(), 2u);
}

// A drag that squeezes an edge to nothing drops it from the chain; the marks of the edges
// after it move up with them, as after a deletion.
TEST(FloorFinishSketchDialog, EdgeDroppedByADragRenumbersNoSkirting) {
  FloorFinishSketchOptions options;
  options.segments = rectangle();
  options.no_skirting_segments = {2, 3};
  options.selected_segment_index = 0;
  auto dialog = open<ProbeDialog>(options);
  auto* canvas = dialog->canvas;
  test::SketchCanvasDriver driver(*canvas, [canvas](const QPointF& world) { return canvas->screen_of(world); });
  driver.paint();
  // The drop point is 10 mm short of (4, 3), so the edge must go even when the pointer does not
  // land exactly on its other end.
  driver.drag({4.0, 0.0}, {4.0, 2.99});  // the end of E-1 onto (4, 3): E-2 goes
  ASSERT_EQ(dialog->_segments.size(), 3u);
  // With index 1 gone, marks 2 and 3 become 1 and 2 and still name the same top and left sides.
  EXPECT_EQ(dialog->_no_skirting_segments, (std::set<int>{1, 2}));
  EXPECT_EQ(dialog->_selected_segment_index, 0);
  // The whole drag counts as one undo step, however many moves it took, so a single undo brings
  // back both the edge and the old marks.
  EXPECT_EQ(dialog->_history.size(), 1u);
  dialog->_undo_last_action();
  EXPECT_EQ(dialog->_segments.size(), 4u);
  EXPECT_EQ(dialog->_no_skirting_segments, (std::set<int>{2, 3}));
}

TEST(FloorFinishSketchDialog, UndoKeepsFortyStepsAndResetCanBeUndone) {
  auto dialog = open<ProbeDialog>(FloorFinishSketchOptions{});
  dialog->_reset_sketch();  // empty: nothing recorded
  EXPECT_TRUE(dialog->_history.empty());
  // Each step holds the state before its change, so 41 edges record states with 0 to 40 edges. The
  // limit of 40 drops the oldest, the empty one. Forty undos then reach the state with one edge,
  // and the five extra ones find nothing to take back.
  for (int i = 0; i < 41; ++i) add_edge(*dialog, "right", 1000);
  EXPECT_EQ(dialog->_history.size(), 40u);
  for (int i = 0; i < 45; ++i) dialog->_undo_last_action();
  EXPECT_EQ(dialog->_segments.size(), 1u);  // the state after the first change

  dialog->_reset_sketch();
  EXPECT_TRUE(dialog->_segments.empty());
  EXPECT_EQ(dialog->selection_label->text(), "Segmen terpilih: belum ada.");
  dialog->_undo_last_action();
  EXPECT_EQ(dialog->_segments.size(), 1u);
}

TEST(FloorFinishSketchDialog, MenusEditEdgesAndVoids) {
  ScriptedDialogResponder dialogs;
  FloorFinishSketchOptions options;
  options.segments = rectangle();
  options.voids = Json::array({Json{{"center_x", 2.0}, {"center_y", 1.5}, {"width_m", 1.0}, {"length_m", 1.0}}});
  auto dialog = open<ProbeDialog>(options);
  // The answers are queued in the order the prompts appear: the menu entry, the direction, then
  // the length. All of them must be in place before the menu opens.
  dialogs.push(ScriptedAnswer::menu("Edit Edge"))
      .push(ScriptedAnswer::choose("Right"))
      .push(ScriptedAnswer::number(5000));
  dialog->_show_segment_context_menu(0, {});
  ASSERT_EQ(dialogs.records().size(), 3u);
  EXPECT_EQ(dialogs.records()[0].options, (QStringList{"Edit Edge", "Hapus Edge", "Toggle No-Skirting"}));
  EXPECT_EQ(dialogs.records()[2].text, "Length (mm):");
  EXPECT_EQ(dialogs.records()[2].title, "Floor Finish Sketch");
  // The end of E-1 goes from (4, 0) to (5, 0), and the void follows by the same 1 m, from x 2 to
  // 3. The four edges no longer return to their start, so the summary reads as open.
  EXPECT_NEAR(dialog->_voids[0]["center_x"].get<double>(), 3.0, kTolerance);
  EXPECT_EQ(dialog->summary_label->text(), "Edge: 4 | Void: 1 | Closed: Belum");
  EXPECT_EQ(dialog->_selected_node_key, QString("5.0000|0.0000"));

  // The width is asked first, then the length. Both are typed in millimetres and stored in metres,
  // so 2000 and 500 become 2.0 and 0.5.
  dialogs.push(ScriptedAnswer::menu("Edit Void")).push(ScriptedAnswer::number(2000)).push(ScriptedAnswer::number(500));
  dialog->_show_void_context_menu(0, {});
  EXPECT_NEAR(dialog->_voids[0]["width_m"].get<double>(), 2.0, kTolerance);
  EXPECT_NEAR(dialog->_voids[0]["length_m"].get<double>(), 0.5, kTolerance);

  const size_t steps = dialog->_history.size();
  dialogs.push(ScriptedAnswer::menu("Edit Edge")).push(ScriptedAnswer::cancel_any());
  dialog->_show_segment_context_menu(1, {});  // cancelled: no step
  EXPECT_EQ(dialog->_history.size(), steps);

  dialogs.push(ScriptedAnswer::menu("Hapus Void"));
  dialog->_show_void_context_menu(0, {});
  EXPECT_TRUE(dialog->_voids.empty());
  // Fails with the responder's own messages if it noted an error while answering the prompts.
  EXPECT_TRUE(dialogs.script_errors().isEmpty()) << dialogs.script_errors().join("; ").toStdString();
}

TEST(FloorFinishSketchDialog, SaveEmitsThePayloadAndHoldsTheFeedback) {
  FloorFinishSketchOptions options;
  options.segments = rectangle();
  options.no_skirting_segments = {3, 1};
  options.selected_segment_index = 2;
  auto dialog = open<ProbeDialog>(options);
  QSignalSpy applied(dialog.get(), &FloorFinishSketchDialog::applied);
  // Two presses 500 ms apart: each must emit, and the second comes while the first one's feedback
  // is still showing.
  dialog->save_btn->click();
  QTest::qWait(500);
  dialog->save_btn->click();
  ASSERT_EQ(applied.count(), 2);
  const Json payload = applied.at(1).at(0).value<Json>();
  std::vector<std::string> keys;
  for (const auto& item : payload.items()) keys.push_back(item.key());
  // The order of the keys is checked as well as their names, so reordering the payload breaks this
  // test.
  EXPECT_EQ(keys, (std::vector<std::string>{"segments", "voids", "no_skirting_segments", "selected_segment_index",
                                            "selected_void_index", "selected_node_key", "summary"}));
  // The marks were given as 3, 1 and come out ascending, because the dialog keeps them in a
  // std::set.
  EXPECT_EQ(payload["no_skirting_segments"], Json::array({1, 3}));
  EXPECT_EQ(payload["selected_segment_index"], 2);
  EXPECT_TRUE(payload["selected_node_key"].is_null());
  // Perimeter 14 m less the two marked 3 m sides leaves 8 m of skirting.
  EXPECT_EQ(payload["summary"]["skirting_m"].get<double>(), 8.0);
  EXPECT_EQ(payload["summary"].size(), 12u);

  EXPECT_EQ(dialog->save_btn->text(), "Data tersimpan");
  QTest::qWait(700);  // 1200 ms after the first press, 700 after the second
  // The second press must restart the wait. The next check finds the text restored about 1150 ms
  // after a press, so a wait counted from the first press would already have ended here.
  EXPECT_EQ(dialog->save_btn->text(), "Data tersimpan");
  QTest::qWait(450);
  EXPECT_EQ(dialog->save_btn->text(), "Simpan ke Form");
  EXPECT_FALSE(dialog->save_btn->isDown());
}

TEST(CeilingSketchDialog, HasNoNoSkirtingAndTitlesEveryBox) {
  ScriptedDialogResponder dialogs;
  auto dialog = open<ProbeCeiling>(CeilingSketchOptions{});
  EXPECT_EQ(dialog->windowTitle(), "Ceiling Sketch Workspace");
  // isHidden is used because the dialog is never shown: isVisible would be false for any child,
  // while isHidden tells which ones were hidden explicitly.
  EXPECT_TRUE(dialog->toggle_no_skirting_btn->isHidden());
  EXPECT_TRUE(dialog->no_skirting_label->isHidden());
  EXPECT_EQ(dialog->output_status_label->text(), "Perimeter: 0 mm");
  EXPECT_EQ(dialog->canvas->_empty_message, "Tambah boundary ceiling pertama.");
  dialog->_apply_to_form();
  dialog->_close_boundary();

  dialog->segment_length->setValue(4000);
  dialog->add_segment_btn->click();
  dialog->segment_direction->setCurrentIndex(dialog->segment_direction->findData("up"));
  dialog->segment_length->setValue(3000);
  dialog->add_segment_btn->click();
  dialog->_add_void();
  dialog->close_boundary_btn->click();
  EXPECT_EQ(dialog->output_status_label->text(), "Perimeter: 12000 mm");
  dialogs.push(ScriptedAnswer::menu("Hapus Edge"));
  dialog->_show_segment_context_menu(0, {});
  // The ceiling's edge menu lacks the no-skirting entry that the floor finish menu has.
  ASSERT_EQ(dialogs.records_of(DialogKind::ContextMenu).size(), 1u);
  EXPECT_EQ(dialogs.records_of(DialogKind::ContextMenu)[0].options, (QStringList{"Edit Edge", "Hapus Edge"}));

  QSignalSpy applied(dialog.get(), &FloorFinishSketchDialog::applied);
  dialog->_apply_to_form();
  ASSERT_EQ(applied.count(), 1);
  EXPECT_EQ(applied.at(0).at(0).value<Json>()["no_skirting_segments"], Json::array());
  // These two loops would pass with no boxes at all; the record count at the end makes sure that
  // the boxes did appear.
  for (const DialogRecord& record : dialogs.records_of(DialogKind::Warning))
    EXPECT_EQ(record.title, "Ceiling Sketch");
  for (const DialogRecord& record : dialogs.records_of(DialogKind::Information))
    EXPECT_EQ(record.title, "Ceiling Sketch");
  EXPECT_EQ(dialogs.records().size(), 4u);  // empty save, close, void on an open boundary, the menu
}

// An event filter that notes the print contract each time the canvas paints.
class PaintProbe : public QObject {
 public:
  bool print_mode = false;
  double text_multiplier = 0.0;
  double view_scale = 0.0;

 protected:
  // The values are read during the paint because the export puts the canvas back afterwards. Later
  // paints overwrite earlier ones. Returning false lets the canvas handle the event as usual.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      print_mode = watched->property("_pdf_export_mode").toBool();
      text_multiplier = watched->property("_pdf_drawing_text_scale_multiplier").toDouble();
      view_scale = watched->property("_view_scale").toDouble();
    }
    return false;
  }
};

TEST(FloorFinishSketchDialogLooks, SketchPdfOfAnUnshownDialog) {
  FloorFinishSketchOptions options;
  options.segments = rectangle();
  auto dialog = open<ProbeDialog>(options);
  // A zoom other than 1 makes both halves visible: the page must be painted at 1.0, and the user's
  // 3.0 must be back afterwards.
  dialog->canvas->_view_scale = 3.0;
  PaintProbe probe;
  dialog->canvas->installEventFilter(&probe);
  const auto path = test::make_temp_dir("floor_finish_pdf") / "FF_Sketch.pdf";
  export_structure_sketch_pdf_from_dialog(dialog.get(), QString::fromStdString(path.string()), "Floor Finish");
  // The probe starts at false and zero, so these checks also fail if the export never paints the
  // canvas.
  EXPECT_TRUE(probe.print_mode);
  EXPECT_DOUBLE_EQ(probe.text_multiplier, 1.3);
  EXPECT_DOUBLE_EQ(probe.view_scale, 1.0);
  EXPECT_FALSE(dialog->canvas->_pdf_export_mode);
  EXPECT_DOUBLE_EQ(dialog->canvas->_view_scale, 3.0);
  EXPECT_EQ(test::pdf_page_count(path), 1);
  const std::string text = test::pdftotext(path);
  // Finding the last edge's label and a length in the extracted text shows that they are written
  // as real text, not as a picture.
  EXPECT_NE(text.find("E-4"), std::string::npos);
  EXPECT_NE(text.find("4000 mm"), std::string::npos);
  // The copy is optional and does not affect the result. QFile::copy does not overwrite, so an
  // existing file in that folder stays as it is.
  if (const QString folder = qEnvironmentVariable("KALVORO_SCREENSHOT_DIR"); !folder.isEmpty())
    QFile::copy(QString::fromStdString(path.string()), folder + "/floor_finish_sketch.pdf");
}

TEST(FloorFinishSketchDialogLooks, Grab) {
  FloorFinishSketchOptions options;
  options.segments = rectangle();
  options.no_skirting_segments = {2};
  options.selected_segment_index = 1;
  options.voids = Json::array({Json{{"center_x", 2.0}, {"center_y", 1.5}, {"width_m", 1.0}, {"length_m", 0.8}}});
  auto dialog = open<ProbeDialog>(options);
  // Clears a maximised or full-screen state first, so that the fixed size below takes effect and
  // the pictures stay comparable.
  dialog->setWindowState(Qt::WindowNoState);
  dialog->resize(1280, 820);
  dialog->show();
  // Lets the pending show, layout and paint events run before the grab.
  QCoreApplication::processEvents();
  if (const QString folder = qEnvironmentVariable("KALVORO_SCREENSHOT_DIR"); !folder.isEmpty())
    dialog->grab().save(folder + "/floor_finish_sketch_dialog.png");
  EXPECT_EQ(dialog->summary_label->text(), "Edge: 4 | Void: 1 | Closed: Ya");
}

}  // namespace
}  // namespace kalvoro::ui
