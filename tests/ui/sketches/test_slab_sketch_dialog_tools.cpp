// The slab workspace's tools offscreen, answered by the scripted responder: drawing and
// closing, Trim and Extend from the menu and the tool buttons, Arc, Circle, the voids and
// void polygon drafting, and every refusal with its box.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>

#include "core/geometry/boundary_slab.h"
#include "ui/kit/scripted_dialog_responder.h"
#include "ui/sketches/slab_sketch_canvas.h"
#include "ui/sketches/slab_sketch_dialog.h"

namespace kalvoro::ui {
namespace {

namespace boundary = kalvoro::geometry::boundary;
// Absolute tolerance in metres. The looser 1e-4 and 1e-6 further down go with expected values that
// are themselves rounded.
constexpr double kTolerance = 1e-9;

// Makes the members used here callable from the tests; everything else goes through the dialog's
// buttons and fields. The unnamed namespace keeps it apart from the class of the same name in the
// other dialog test.
class ProbeSlab : public SlabSketchDialog {
 public:
  using SlabSketchDialog::SlabSketchDialog;
  using SlabSketchDialog::_add_segment;
  using SlabSketchDialog::_close_boundary;
  using SlabSketchDialog::_segment_selected;
  using SlabSketchDialog::_show_segment_context_menu;
  using SlabSketchDialog::_undo_last_action;
};

std::unique_ptr<ProbeSlab> open(const SlabSketchOptions& options = {}) {
  return std::unique_ptr<ProbeSlab>(FloorFinishSketchDialog::create<ProbeSlab>(options));
}

// Picks the direction by its data value, not its visible label; an unknown value makes findData
// return -1 and clears the selection. The edge joins the boundary, or the void draft while that
// mode is on.
void draw(ProbeSlab& dialog, const QString& direction, double length_mm) {
  dialog.segment_direction->setCurrentIndex(dialog.segment_direction->findData(direction));
  dialog.segment_length->setValue(length_mm);
  dialog._add_segment();
}

// Draws edge by edge, as a user would, so the dialog comes back with history steps, unlike one
// opened from rows. The last edge ends where the first began, so the boundary is already closed.
std::unique_ptr<ProbeSlab> rectangle() {
  auto dialog = open();
  draw(*dialog, "right", 4000);
  draw(*dialog, "up", 3000);
  draw(*dialog, "left", 4000);
  draw(*dialog, "down", 3000);
  return dialog;
}

// Edges by index: 0 bottom, 1 right, 2 the inner horizontal from (4, 2) to (2, 2), 3 the inner
// vertical, 4 top, 5 left. The modulo joins the last corner to the first. The area is 4 x 2 plus 2
// x 2, or 12 m2.
Json l_shape() {
  const double p[][2] = {{0, 0}, {4, 0}, {4, 2}, {2, 2}, {2, 4}, {0, 4}};
  Json rows = Json::array();
  for (int i = 0; i < 6; ++i)
    rows.push_back(Json{{"start_x", p[i][0]}, {"start_y", p[i][1]}, {"end_x", p[(i + 1) % 6][0]},
                        {"end_y", p[(i + 1) % 6][1]}});
  return rows;
}

// Asks the dialog for a summary on each call, so it follows the latest edit or undo.
double gross(const ProbeSlab& dialog) { return dialog._summary()["gross_area_m2"].get<double>(); }

TEST(SlabSketchTools, DrawsAndClosesRectangles) {
  ScriptedDialogResponder dialogs;
  auto dialog = rectangle();
  EXPECT_TRUE(dialog->_summary()["boundary_closed"].get<bool>());
  // Closing a closed boundary must do nothing at all: no extra edge, no history step and no box.
  const size_t steps = dialog->_history.size();
  dialog->_close_boundary();
  EXPECT_EQ(dialog->_segments.size(), 4u);
  EXPECT_EQ(dialog->_history.size(), steps);

  auto open_three = open();
  draw(*open_three, "right", 4000);
  draw(*open_three, "up", 3000);
  draw(*open_three, "left", 4000);
  open_three->close_boundary_btn->click();
  ASSERT_EQ(open_three->_segments.size(), 4u);
  // The three edges end at (0, 3), so the closing edge has to run from there down to the origin.
  EXPECT_EQ(open_three->_segments[3]["start_y"].get<double>(), 3.0);
  EXPECT_EQ(open_three->_segments[3]["end_y"].get<double>(), 0.0);
  EXPECT_EQ(open_three->_selected_segment_index, 3);
  // A node key is the x and y of the point in metres with four decimals, joined by a bar. The new
  // edge's end node becomes the selected one.
  EXPECT_EQ(open_three->_selected_node_key, QString("0.0000|0.0000"));
  EXPECT_TRUE(dialogs.records().empty());
}

TEST(SlabSketchTools, ExtendAndTrimOnTheLShape) {
  ScriptedDialogResponder dialogs;
  auto dialog = open({.segments = l_shape()});
  EXPECT_DOUBLE_EQ(gross(*dialog), 12.0);
  // Trim and Extend take two steps: the menu entry arms the operation with its source edge, and
  // the next selected edge becomes the target.
  dialogs.push(ScriptedAnswer::menu("Extend Dari Akhir"));
  dialog->_show_segment_context_menu(2, {});
  EXPECT_EQ(dialogs.records()[0].options, (QStringList{"Edit Edge", "Hapus Edge", "Extend Dari Awal",
                                                       "Extend Dari Akhir", "Trim Dari Awal", "Trim Dari Akhir"}));
  ASSERT_TRUE(dialog->_armed_edge_operation.has_value());
  dialog->_segment_selected(2);  // the source itself leaves it armed
  ASSERT_TRUE(dialog->_armed_edge_operation.has_value());
  // Edge 2 lies on y = 2 and meets the left edge, x = 0, at (0, 2), halfway along it.
  dialog->_segment_selected(5);
  EXPECT_FALSE(dialog->_armed_edge_operation.has_value());
  // The 10 m2 fits edge 3 following the moved node, so that it runs from (0, 2) to (2, 4): the 4 x
  // 2 rectangle gives 8 and the triangle (0, 2), (2, 4), (0, 4) gives 2.
  EXPECT_DOUBLE_EQ(gross(*dialog), 10.0);
  EXPECT_EQ(dialog->_selected_node_key, QString("0.0000|2.0000"));
  EXPECT_EQ(dialog->_selected_segment_index, 2);
  dialog->_undo_last_action();
  EXPECT_DOUBLE_EQ(gross(*dialog), 12.0);
  // The menu is the only record: a successful extend raises no box.
  EXPECT_EQ(dialogs.records().size(), 1u);

  struct Refusal {
    const char* entry;
    int source;
    int target;
    const char* text;
  };
  // The first crosses x = 0 beyond the end of edge 2, not ahead of its start. The second meets
  // edge 1 at (4, 0), its corner and not the middle of its span. The third pairs the parallel
  // lines y = 0 and y = 4, which never meet.
  const Refusal refusals[] = {
      {"Extend Dari Awal", 2, 5, "Extend dari awal hanya valid jika titik potong berada di luar bentang awal."},
      {"Trim Dari Akhir", 0, 1, "Target Trim/Extend harus dipotong di tengah bentangnya."},
      {"Extend Dari Akhir", 0, 4, "Edge target tidak berpotongan dengan garis edge sumber."},
  };
  for (const Refusal& r : refusals) {
    // Resets the records so that the menu is record 0 and the refusal record 1. A refusal leaves
    // the shape alone, so all three cases can run on the same dialog.
    dialogs.clear();
    const Json before = dialog->_segments;
    const size_t steps = dialog->_history.size();
    dialogs.push(ScriptedAnswer::menu(r.entry));
    dialog->_show_segment_context_menu(r.source, {});
    dialog->_segment_selected(r.target);
    ASSERT_EQ(dialogs.records().size(), 2u) << r.entry;
    EXPECT_EQ(dialogs.records()[1].kind, DialogKind::Warning);
    EXPECT_EQ(dialogs.records()[1].title, "Sketch Slab");
    EXPECT_EQ(dialogs.records()[1].text, r.text);
    EXPECT_EQ(dialog->_segments, before);
    EXPECT_EQ(dialog->_history.size(), steps);
    // A refused target also disarms the operation, whereas selecting the source edge keeps it
    // armed.
    EXPECT_FALSE(dialog->_armed_edge_operation.has_value());
  }

  // The buttons arm the end the selected node names, else the end.
  struct Button {
    // A pointer to member, so that one loop can click either button on the same dialog.
    QPushButton* ProbeSlab::*button;
    const char* node;
    const char* mode;
    const char* endpoint;
  };
  // Edge 2 starts at (4, 2) and ends at (2, 2), so the first two nodes name its start and its end.
  // The origin lies on neither, and the end is taken.
  const Button buttons[] = {{&ProbeSlab::extend_btn, "4.0000|2.0000", "extend", "start"},
                            {&ProbeSlab::trim_btn, "2.0000|2.0000", "trim", "end"},
                            {&ProbeSlab::extend_btn, "0.0000|0.0000", "extend", "end"}};
  for (const Button& b : buttons) {
    // Selection is set directly before each click. No target follows, so the shape does not
    // change, and each click replaces what the previous one armed.
    dialog->_selected_segment_index = 2;
    dialog->_selected_node_key = QString(b.node);
    ((*dialog).*(b.button))->click();
    ASSERT_TRUE(dialog->_armed_edge_operation.has_value()) << b.node;
    EXPECT_EQ((*dialog->_armed_edge_operation)["mode"], b.mode);
    EXPECT_EQ((*dialog->_armed_edge_operation)["endpoint"], b.endpoint) << b.node;
    EXPECT_EQ((*dialog->_armed_edge_operation)["source_index"], 2);
  }
}

TEST(SlabSketchTools, ArcAndCircle) {
  ScriptedDialogResponder dialogs;
  auto dialog = rectangle();
  dialog->_selected_segment_index = 0;
  dialog->arc_btn->click();
  // The control point sits over the middle of the 4 m edge, 0.88 m (0.22 of its length) towards
  // the inside of the slab.
  EXPECT_NEAR(dialog->_segments[0]["control_x"].get<double>(), 2.0, kTolerance);
  EXPECT_NEAR(dialog->_segments[0]["control_y"].get<double>(), 0.88, kTolerance);
  Json dragged = dialog->_segments;
  // Stands in for a dragged midpoint. Pressing Arc again puts the control point back at its
  // default height of 0.88.
  dragged[0]["control_y"] = 1.7;
  dialog->_segments = boundary::_normalize_slab_segments(dragged);
  dialog->arc_btn->click();
  EXPECT_NEAR(dialog->_segments[0]["control_y"].get<double>(), 0.88, kTolerance);

  auto circle = open();
  circle->segment_length->setValue(100);
  circle->circle_btn->click();
  // A circle is built from four edges that count as a closed boundary. For a typed 100 mm the
  // first one starts at (0.2, 0), and that start node is selected.
  ASSERT_EQ(circle->_segments.size(), 4u);
  EXPECT_NEAR(circle->_segments[0]["start_x"].get<double>(), 0.2, kTolerance);
  EXPECT_EQ(circle->_selected_segment_index, 0);
  EXPECT_EQ(circle->_selected_node_key, QString("0.2000|0.0000"));
  EXPECT_TRUE(circle->_summary()["boundary_closed"].get<bool>());
  EXPECT_TRUE(dialogs.records().empty());
}

TEST(SlabSketchTools, VoidsAndVoidPolygons) {
  ScriptedDialogResponder dialogs;
  auto dialog = rectangle();
  dialog->void_btn->click();
  dialog->void_circle_btn->click();
  ASSERT_EQ(dialog->_voids.size(), 2u);
  // Compares the whole row, so an extra key would fail as well. The centre is the middle of the 4
  // x 3 m box.
  EXPECT_EQ(dialog->_voids[0], (Json{{"shape", "rect"}, {"center_x", 2.0}, {"center_y", 1.5}, {"width_m", 0.5},
                                     {"length_m", 0.5}}));
  EXPECT_NEAR(boundary::_slab_void_area(dialog->_voids[0]), 0.25, kTolerance);
  // The area of a circle with radius 0.25: pi x 0.0625 = 0.196350, hence the looser tolerance.
  EXPECT_NEAR(boundary::_slab_void_area(dialog->_voids[1]), 0.196350, 1e-6);
  EXPECT_EQ(dialog->_selected_void_index, 1);
  // Cleared directly, without a history step, so that the polygon drawn next gets index 0.
  dialog->_voids = Json::array();

  dialog->void_poly_btn->click();
  EXPECT_TRUE(dialog->_void_poly_mode);
  EXPECT_EQ(dialog->void_poly_btn->text(), "Void Poly On");
  // From the box's middle the draft runs (2, 1.5), (3, 1.5), (3, 2.5). The close button finishes
  // the draft here, not the boundary.
  draw(*dialog, "right", 1000);
  draw(*dialog, "up", 1000);
  dialog->close_boundary_btn->click();
  ASSERT_EQ(dialog->_voids.size(), 1u);
  // A reference into the dialog's own list. The undo below empties that list, so poly must not be
  // read after it.
  const Json& poly = dialog->_voids[0];
  EXPECT_EQ(poly["points"].size(), 4u);
  // The centre is the mean of the three corners: x = (2 + 3 + 3) / 3 = 2.6667 and y = (1.5 + 1.5 +
  // 2.5) / 3 = 1.8333. The area is half of 1 x 1.
  EXPECT_NEAR(poly["center_x"].get<double>(), 2.6667, 1e-4);
  EXPECT_NEAR(poly["center_y"].get<double>(), 1.8333, 1e-4);
  EXPECT_NEAR(boundary::_slab_void_area(poly), 0.5, kTolerance);
  EXPECT_FALSE(dialog->_void_poly_mode);
  EXPECT_EQ(dialog->_selected_void_index, 0);
  // One undo takes back the whole closing: the void goes, and the mode returns with the two edges
  // that were drawn.
  dialog->_undo_last_action();
  EXPECT_TRUE(dialog->_void_poly_mode);
  EXPECT_EQ(dialog->_draft_void_segments.size(), 2u);
  EXPECT_TRUE(dialog->_voids.empty());

  // Switching off asks, No preset; No keeps the draft, Yes drops it.
  dialogs.push(ScriptedAnswer::press(QMessageBox::No));
  dialog->void_poly_btn->click();
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].kind, DialogKind::Question);
  EXPECT_EQ(dialogs.records()[0].text, "Batalkan draft Void Poly yang sedang digambar?");
  EXPECT_EQ(dialogs.records()[0].default_button, QMessageBox::No);
  EXPECT_TRUE(dialog->_void_poly_mode);
  EXPECT_EQ(dialog->_draft_void_segments.size(), 2u);
  dialogs.push(ScriptedAnswer::press(QMessageBox::Yes));
  dialog->void_poly_btn->click();
  EXPECT_FALSE(dialog->_void_poly_mode);
  EXPECT_TRUE(dialog->_draft_void_segments.empty());

  // A collinear draft keeps its three edges and stays drafting.
  dialogs.clear();
  dialog->void_poly_btn->click();
  // Both edges lie on one line, so the closing edge runs back over them and the area is 0.
  draw(*dialog, "right", 500);
  draw(*dialog, "right", 500);
  dialog->close_boundary_btn->click();
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].kind, DialogKind::Warning);
  EXPECT_EQ(dialogs.records()[0].text, "Void Poly harus menghasilkan area yang valid.");
  EXPECT_TRUE(dialog->_void_poly_mode);
  EXPECT_EQ(dialog->_draft_void_segments.size(), 3u);
}

// Every refusal: one box titled "Sketch Slab" of its kind with its text, and nothing changed.
TEST(SlabSketchTools, RefusalsChangeNothing) {
  // make builds the starting state and act does the one thing that must be refused. They are kept
  // apart so that the loop can take its snapshots between the two.
  struct Case {
    const char* name;
    std::function<std::unique_ptr<ProbeSlab>()> make;
    std::function<void(ProbeSlab&)> act;
    DialogKind kind;
    const char* text;
  };
  auto one_edge = [] {
    auto dialog = open();
    draw(*dialog, "right", 4000);
    return dialog;
  };
  auto arced = [] {
    auto dialog = rectangle();
    // The Arc button works on the selected edge and refuses when there is none, so edge 0 is
    // selected first.
    dialog->_selected_segment_index = 0;
    dialog->arc_btn->click();
    dialog->_history.clear();
    return dialog;
  };
  const Case cases[] = {
      {"close", one_edge, [](ProbeSlab& d) { d.close_boundary_btn->click(); }, DialogKind::Information,
       "Boundary minimal membutuhkan 2 edge sebelum ditutup."},
      {"arm while drafting", rectangle,
       [](ProbeSlab& d) {
         // Entering the mode is allowed here because the rectangle is closed. No draft edge is
         // drawn, so the mode by itself must block the Extend button.
         d.void_poly_btn->click();
         d._selected_segment_index = 0;
         d.extend_btn->click();
       },
       DialogKind::Warning, "Selesaikan dulu draft Void Poly sebelum memakai Trim/Extend."},
      {"arm an arc", arced,
       [](ProbeSlab& d) {
         d._selected_segment_index = 0;
         d.trim_btn->click();
       },
       DialogKind::Information, "Trim/Extend aman saat ini hanya untuk edge lurus."},
      {"buttons without an edge", rectangle,
       [](ProbeSlab& d) {
         // -1 stands for no selected edge.
         d._selected_segment_index = -1;
         d.extend_btn->click();
       },
       DialogKind::Information,
       "Pilih dulu edge yang ingin diproses, lalu klik node ujungnya jika ingin menentukan Awal/Akhir."},
      {"arc without an edge", rectangle,
       [](ProbeSlab& d) {
         d._selected_segment_index = -1;
         d.arc_btn->click();
       },
       DialogKind::Information, "Pilih dulu edge yang ingin diubah menjadi arc."},
      {"circle with edges", one_edge, [](ProbeSlab& d) { d.circle_btn->click(); }, DialogKind::Information,
       "Mode Circle saat ini membuat slab lingkaran penuh. Reset boundary dulu agar circle mudah digambar."},
      {"void on an open chain", one_edge, [](ProbeSlab& d) { d.void_btn->click(); }, DialogKind::Warning,
       "Boundary harus tertutup sebelum menambah void."},
      {"void circle on an open chain", one_edge, [](ProbeSlab& d) { d.void_circle_btn->click(); }, DialogKind::Warning,
       "Boundary harus tertutup sebelum menambah void."},
      {"void poly on an open chain", one_edge, [](ProbeSlab& d) { d.void_poly_btn->click(); }, DialogKind::Warning,
       "Boundary harus tertutup sebelum masuk mode Void Poly."},
      {"void poly with one edge",
       [] {
         // The closed rectangle lets the mode start, and a single draft edge is one short of the
         // two needed to close a void.
         auto dialog = rectangle();
         dialog->void_poly_btn->click();
         draw(*dialog, "right", 500);
         return dialog;
       },
       [](ProbeSlab& d) { d.close_boundary_btn->click(); }, DialogKind::Information,
       "Void Poly minimal membutuhkan 2 edge sebelum ditutup."},
  };
  for (const Case& c : cases) {
    auto dialog = c.make();
    // Created after make, so the setup is not counted and the single record expected below belongs
    // to act.
    ScriptedDialogResponder dialogs;
    const size_t steps_before = dialog->_history.size();
    // Copies, not references, so they keep the old state while act works on the dialog.
    const Json before = dialog->_segments;
    const Json draft_before = dialog->_draft_void_segments;
    c.act(*dialog);
    ASSERT_EQ(dialogs.records().size(), 1u) << c.name;
    EXPECT_EQ(dialogs.records()[0].kind, c.kind) << c.name;
    EXPECT_EQ(dialogs.records()[0].title, "Sketch Slab") << c.name;
    EXPECT_EQ(dialogs.records()[0].text, c.text) << c.name;
    EXPECT_EQ(dialog->_segments, before) << c.name;
    EXPECT_TRUE(dialog->_voids.empty()) << c.name;
    EXPECT_EQ(dialog->_history.size(), steps_before) << c.name;
    // Compared only when the setup drew a draft, which just the last case does. The other cases
    // start without draft edges.
    if (!draft_before.empty()) {
      EXPECT_EQ(dialog->_draft_void_segments, draft_before) << c.name;
    }
    EXPECT_FALSE(dialog->_armed_edge_operation.has_value()) << c.name;
  }
}

}  // namespace
}  // namespace kalvoro::ui

namespace kalvoro::ui {
namespace {

// Shows a finished void polygon and a second one still being drawn in the same picture.
TEST(SlabSketchToolsLooks, GrabWhileDrafting) {
  auto dialog = rectangle();
  dialog->void_poly_btn->click();
  draw(*dialog, "right", 1000);
  draw(*dialog, "up", 1000);
  dialog->close_boundary_btn->click();
  // Closing the first polygon left the mode, so it has to be switched on again before the next
  // draft.
  dialog->void_poly_btn->click();
  // Again from the box's middle: (2, 1.5) to (0.8, 1.5) to (0.8, 0.7), which stays inside the slab
  // and on the other side from the first triangle.
  draw(*dialog, "left", 1200);
  draw(*dialog, "down", 800);
  dialog->setWindowState(Qt::WindowNoState);
  dialog->resize(1280, 820);
  dialog->show();
  // Handles the pending show and resize events first, so that the picture has the final size and
  // layout.
  QCoreApplication::processEvents();
  if (const QString folder = qEnvironmentVariable("KALVORO_SCREENSHOT_DIR"); !folder.isEmpty())
    dialog->grab().save(folder + "/slab_sketch_dialog_drafting.png");
  // Holds with or without a screenshot folder: showing and grabbing the dialog must not end the
  // draft.
  EXPECT_EQ(dialog->void_poly_btn->text(), "Void Poly On");
}

}  // namespace
}  // namespace kalvoro::ui
