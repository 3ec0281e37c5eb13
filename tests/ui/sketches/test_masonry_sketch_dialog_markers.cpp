// The masonry workspace's marker commands (OP, KP, BP, K over an apply scope, the marker
// menu), ARC and FILLET, the per-segment finish commands and the segment menu, answered by
// the scripted responder.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "support/test_env.h"
#include "ui/kit/scripted_dialog_responder.h"
#include "ui/sketches/masonry_sketch_canvas.h"
#include "ui/sketches/masonry_sketch_dialog.h"

namespace kalvoro::ui {
namespace {

// The inherited constructors let create<MarkerDialog> build this type from the options. The using
// declarations make the two scoped add commands and the node preference lookup public here, so
// tests can call them without going through a button and its scope prompt.
class MarkerDialog : public MasonrySketchDialog {
 public:
  using MasonrySketchDialog::MasonrySketchDialog;
  using MasonrySketchDialog::_add_main_columns_to_segments;
  using MasonrySketchDialog::_add_openings_to_segments;
  using MasonrySketchDialog::_preferred_main_column_node_key;
};

// The returned pointer owns the dialog. Each test declares its responder first, so the dialog is
// destroyed before the responder that answers its prompts.
std::unique_ptr<MarkerDialog> make(const MasonrySketchOptions& options) {
  return std::unique_ptr<MarkerDialog>(MasonrySketchDialog::create<MarkerDialog>(options));
}

// Coordinates and height are in metres, while the dialog's inputs and messages use millimetres:
// the default 3.0 is the "3000 mm" in the KP refusal. No length or geometry type is given, so
// values tests read back from _segments come from the dialog.
Json line(double sx, double sy, double ex, double ey, double height_m = 3.0) {
  return Json{{"start_x", sx}, {"start_y", sy}, {"end_x", ex}, {"end_y", ey}, {"height_m", height_m}};
}

// Walls of 4, 4 and 5 m run end to start through (0,0), (4,0), (8,0) and (8,5), giving four nodes
// with both ends open. The last wall is vertical, which the rotation check relies on. Passing -1
// means no active segment.
MasonrySketchOptions open_chain(int selected = 0) {
  MasonrySketchOptions options;
  options.segments = Json::array({line(0, 0, 4, 0), line(4, 0, 8, 0), line(8, 0, 8, 5)});
  options.selected_segment_index = selected;
  return options;
}

// Keeps row order, so comparing the result also checks the order in which markers were placed, not
// just where they ended up.
std::vector<double> ratios(const Json& rows) {
  std::vector<double> out;
  for (const Json& row : rows) out.push_back(row["position_ratio"].get<double>());
  return out;
}

TEST(MasonrySketchMarkers, OpeningsSpreadAlongTheActiveSegmentOneStepEach) {
  ScriptedDialogResponder responder;
  auto dialog = make(open_chain());
  dialog->opening_width->setValue(900);
  dialog->opening_height->setValue(2100);
  for (int i = 0; i < 5; ++i) {
    // The answer is queued before the click because the click runs the prompt to its end. The text
    // must match an option exactly, including the segment code or count in brackets.
    responder.push(ScriptedAnswer::choose("Segmen aktif (MW-1)"));
    dialog->add_opening_btn->click();
  }
  EXPECT_EQ(responder.records()[0].title, "Tambah OP");
  EXPECT_EQ(responder.records()[0].text, "Terapkan ke:");
  EXPECT_EQ(responder.records()[0].options,
            QStringList({"Segmen aktif (MW-1)", "Semua segmen terpilih (1)", "Semua segmen (3)"}));
  ASSERT_EQ(dialog->_openings.size(), 5u);
  // The first opening takes the middle, and later ones try multiples of 0.12 from the start. The
  // fourth multiple, 0.48, is passed over because it lies only 0.02 from the one at 0.5, so the
  // fifth opening lands on 0.6.
  EXPECT_EQ(ratios(dialog->_openings), (std::vector<double>{0.5, 0.12, 0.24, 0.36, 0.6}));
  // Compares the whole row, so an added or missing key fails too. The inputs 900 and 2100 mm are
  // stored as 0.9 and 2.1 m.
  EXPECT_EQ(dialog->_openings[0], (Json{{"segment_index", 0}, {"width_m", 0.9}, {"height_m", 2.1}, {"qty", 1},
                                        {"position_ratio", 0.5}}));
  EXPECT_EQ(dialog->_history.size(), 5u);
  // A run in which no wall was skipped stays silent; the summary appears only when there is
  // something to explain.
  EXPECT_EQ(responder.records_of(DialogKind::Information).size(), 0u);

  // Cancelled scope: nothing, no step.
  responder.push(ScriptedAnswer::cancel_any());
  dialog->add_kp_btn->click();
  EXPECT_TRUE(dialog->_practical_columns.empty());
  EXPECT_EQ(dialog->_history.size(), 5u);
}

TEST(MasonrySketchMarkers, ScopedAddsSkipWhatDoesNotFitAndSayWhy) {
  ScriptedDialogResponder responder;
  MasonrySketchOptions none = open_chain(-1);
  auto unselected = make(none);
  // No scope answer is queued: without an active segment the command warns before it asks where to
  // apply.
  unselected->add_bp_btn->click();
  ASSERT_NE(responder.last(), nullptr);
  EXPECT_EQ(responder.last()->title, "Sketch BP");
  EXPECT_EQ(responder.last()->text, "Pilih segmen MW terlebih dahulu sebelum menambah BP.");

  // Twelve walls: two of 2 m take a 2 m opening (exactly as wide fits), ten of 1.999 m are skipped.
  MasonrySketchOptions options;
  options.segments = Json::array();
  double x = 0.0;
  for (int i = 0; i < 12; ++i) {
    // With the 2 m walls first, their ends fall on exactly 0, 2 and 4, so the "exactly as wide"
    // comparison is not disturbed by floating-point rounding in the running sum.
    const double length = i < 2 ? 2.0 : 1.999;
    options.segments.push_back(line(x, 0, x + length, 0));
    x += length;
  }
  options.selected_segment_index = 0;
  auto dialog = make(options);
  dialog->opening_width->setValue(2000);
  dialog->opening_height->setValue(2000);
  // Drops the earlier BP warning, so the record counts and indexes below concern only this
  // dialog's run.
  responder.clear();
  responder.push(ScriptedAnswer::choose("Semua segmen (12)"));
  dialog->add_opening_btn->click();
  EXPECT_EQ(dialog->_openings.size(), 2u);
  ASSERT_EQ(responder.records_of(DialogKind::Information).size(), 1u);
  const QStringList lines = responder.records_of(DialogKind::Information)[0].text.split('\n');
  EXPECT_EQ(lines[0], "2 segmen berhasil diproses.");
  EXPECT_EQ(lines[2], "Segmen yang dilewati:");
  EXPECT_EQ(lines[3], "- MW-3: lebar OP 2000 mm > panjang host 1999 mm");
  // Three leading lines (summary, blank, heading), at most eight reasons, then one closing line:
  // 12 in all.
  EXPECT_EQ(lines.size(), 3 + 8 + 1);
  // Ten walls were skipped and eight are listed, which leaves two for the closing count.
  EXPECT_EQ(lines.back(), "... (+2 segmen lain)");

  // Nothing fits any more: a warning, no step.
  const size_t steps = dialog->_history.size();
  dialog->opening_width->setValue(5000);
  // Called directly, so no scope prompt appears. The false result means no wall took an opening,
  // and it goes with a warning instead of the information summary and with an unchanged history.
  EXPECT_FALSE(dialog->_add_openings_to_segments({0, 1}));
  EXPECT_EQ(responder.last()->kind, DialogKind::Warning);
  EXPECT_EQ(responder.last()->title, "Sketch OP");
  EXPECT_EQ(responder.last()->text, "Tidak ada segmen yang bisa diproses.\n"
                                    "- MW-1: lebar OP 5000 mm > panjang host 2000 mm\n"
                                    "- MW-2: lebar OP 5000 mm > panjang host 2000 mm");
  EXPECT_EQ(dialog->_history.size(), steps);

  // A KP taller than its wall is skipped by its height.
  dialog->kp_length->setValue(3500);
  responder.push(ScriptedAnswer::choose("Segmen aktif (MW-1)"));
  // KP length is measured against the wall's height, not its run: 3500 mm exceeds the default 3 m
  // height, while the host's 2 m length plays no part in the message.
  dialog->add_kp_btn->click();
  EXPECT_TRUE(dialog->_practical_columns.empty());
  EXPECT_EQ(responder.last()->text, "Tidak ada segmen yang bisa diproses.\n- MW-1: panjang KP 3500 mm > tinggi host 3000 mm");
}

TEST(MasonrySketchMarkers, MainColumnsTakeFreeNodesAndNeverShareOne) {
  ScriptedDialogResponder responder;
  auto dialog = make(open_chain());
  // Captures the dialog by reference and rereads its rows on each call, so the same helper shows
  // the state after every click, in insertion order.
  auto node_keys = [&] {
    std::vector<std::string> keys;
    for (const Json& row : dialog->_main_columns) keys.push_back(row["node_key"].get<std::string>());
    return keys;
  };
  responder.push(ScriptedAnswer::choose("Semua segmen (3)"));
  dialog->add_k_btn->click();
  // Each wall offers its end node first, so three walls fill (4,0), (8,0) and (8,5) without a
  // clash. A key is x|y in metres with four decimals, and tests must spell it exactly that way.
  EXPECT_EQ(node_keys(), (std::vector<std::string>{"4.0000|0.0000", "8.0000|0.0000", "8.0000|5.0000"}));
  EXPECT_TRUE(responder.records_of(DialogKind::Information).empty());
  // The column takes its wall's direction: MW-3 runs from (8,0) straight up to (8,5), hence 90
  // degrees.
  EXPECT_EQ(dialog->_main_columns[2]["rotation_deg"], 90.0);
  EXPECT_EQ(dialog->_main_columns[0]["host_mode"], "node");

  responder.push(ScriptedAnswer::choose("Semua segmen (3)"));
  dialog->add_k_btn->click();
  EXPECT_EQ(node_keys().size(), 4u);
  // On the second run MW-1 finds its end node taken and falls back to its start, (0,0). MW-2 and
  // MW-3 have both nodes occupied, so they are reported as skipped.
  EXPECT_EQ(node_keys()[3], "0.0000|0.0000");
  ASSERT_EQ(responder.records_of(DialogKind::Information).size(), 1u);
  EXPECT_EQ(responder.records_of(DialogKind::Information)[0].text,
            "1 segmen berhasil diproses.\n\nSegmen yang dilewati:\n"
            "- MW-2: node start/end sudah terisi kolom K atau tidak valid.\n"
            "- MW-3: node start/end sudah terisi kolom K atau tidak valid.");

  const size_t steps = dialog->_history.size();
  responder.push(ScriptedAnswer::choose("Semua segmen (3)"));
  dialog->add_k_btn->click();
  EXPECT_EQ(node_keys().size(), 4u);
  EXPECT_EQ(responder.last()->kind, DialogKind::Warning);
  EXPECT_TRUE(responder.last()->text.endsWith("- MW-3: node start/end sudah terisi kolom K atau tidak valid."));
  // Three line breaks mean a heading and three reasons: all four nodes are now full, so each of
  // the three walls is refused.
  EXPECT_EQ(responder.last()->text.count('\n'), 3);
  EXPECT_EQ(dialog->_history.size(), steps);

  // Two scoped walls ending at one node: the second takes its other node.
  MasonrySketchOptions meeting;
  meeting.segments = Json::array({line(0, 0, 4, 0), line(8, 0, 4, 0)});
  auto pair = make(meeting);
  // Both walls prefer (4,0). The second must see the column placed a moment earlier in the same
  // run, otherwise two columns would share the node; it goes to its start at (8,0).
  EXPECT_TRUE(pair->_add_main_columns_to_segments({0, 1}));
  ASSERT_EQ(pair->_main_columns.size(), 2u);
  EXPECT_EQ(pair->_main_columns[0]["node_key"], "4.0000|0.0000");
  EXPECT_EQ(pair->_main_columns[1]["node_key"], "8.0000|0.0000");

  // A node the user clicked on the active segment wins over its end node.
  auto chosen = make(open_chain());
  // Emitting the canvas signal stands in for a mouse click on the node and drives the dialog
  // through its normal connection.
  emit chosen->canvas->node_selected("0.0000|0.0000");
  EXPECT_EQ(chosen->_preferred_main_column_node_key(0, true), "0.0000|0.0000");
  // With the second argument false the clicked node is ignored and the lookup returns the wall's
  // end node again.
  EXPECT_EQ(chosen->_preferred_main_column_node_key(0, false), "4.0000|0.0000");
  responder.push(ScriptedAnswer::choose("Segmen aktif (MW-1)"));
  chosen->add_k_btn->click();
  EXPECT_EQ(chosen->_main_columns[0]["node_key"], "0.0000|0.0000");
}

TEST(MasonrySketchMarkers, TheMarkerMenuEditsRotatesAndDeletes) {
  ScriptedDialogResponder responder;
  MasonrySketchOptions options = open_chain();
  options.main_columns = Json::array({Json{{"segment_index", 0}, {"host_mode", "node"}, {"node_key", "4.0000|0.0000"},
                                           {"axis", "x"}, {"rotation_deg", 0.0}, {"width_mm", 300}, {"depth_mm", 600}}});
  options.openings = Json::array({Json{{"segment_index", 0}, {"position_ratio", 0.5}, {"width_m", 1.0}, {"height_m", 2.0}}});
  auto dialog = make(options);

  // Answers are used in the order the prompts come: menu entry, two sizes, then rotation. Both
  // sizes are 400, so this test would not notice if width and depth were swapped.
  responder.push(ScriptedAnswer::menu("Edit K")).push(ScriptedAnswer::number(400)).push(ScriptedAnswer::number(400));
  responder.push(ScriptedAnswer::number(-180.0));
  emit dialog->canvas->marker_context_requested("main_column", 0, QPoint(5, 5));
  // This reference points into the responder's records, so it must be read before the clear()
  // further down.
  const DialogRecord& menu = responder.records()[0];
  EXPECT_EQ(menu.options, QStringList({"Edit K", "Rotate K...", "Hapus K"}));
  // The typed -180 is stored as the equivalent 180, so one orientation does not end up with two
  // different values.
  EXPECT_EQ(dialog->_main_columns[0]["rotation_deg"], 180.0);
  EXPECT_EQ(dialog->_main_columns[0]["width_mm"], 400);
  // Three prompts, but a single undo step for the whole edit.
  EXPECT_EQ(dialog->_history.size(), 1u);

  responder.clear();
  responder.push(ScriptedAnswer::menu("Reset Rotate K (Sumbu Segmen)"));
  emit dialog->canvas->marker_context_requested("main_column", 0, QPoint(5, 5));
  // The reset entry is offered now because the column stands at 180 degrees; the first menu,
  // opened at 0, did not have it.
  EXPECT_EQ(responder.records()[0].options, QStringList({"Edit K", "Rotate K...", "Reset Rotate K (Sumbu Segmen)", "Hapus K"}));
  EXPECT_EQ(dialog->_main_columns[0]["rotation_deg"], 0.0);

  responder.push(ScriptedAnswer::menu("Rotate K...")).push(ScriptedAnswer::number(45.0));
  emit dialog->canvas->marker_context_requested("main_column", 0, QPoint(5, 5));
  EXPECT_EQ(responder.last()->title, "Rotate K");
  EXPECT_EQ(dialog->_main_columns[0]["rotation_deg"], 45.0);

  // An opening edited wider than its wall is refused with its figures.
  responder.push(ScriptedAnswer::menu("Edit OP")).push(ScriptedAnswer::number(4500)).push(ScriptedAnswer::number(2000));
  const size_t steps = dialog->_history.size();
  emit dialog->canvas->marker_context_requested("opening", 0, QPoint(5, 5));
  // The limit is the host wall's length: MW-1 is 4 m long, so 4500 mm is refused and the history
  // stays as it was.
  EXPECT_EQ(responder.last()->text, "Lebar opening (4500 mm) tidak boleh lebih besar dari lebar dinding host (4000 mm).");
  EXPECT_EQ(dialog->_history.size(), steps);
  responder.push(ScriptedAnswer::menu("Hapus OP"));
  emit dialog->canvas->marker_context_requested("opening", 0, QPoint(5, 5));
  EXPECT_TRUE(dialog->_openings.empty());
  const size_t asked = responder.records().size();
  emit dialog->canvas->marker_context_requested("opening", 3, QPoint(5, 5));  // outside the list: no menu
  EXPECT_EQ(responder.records().size(), asked);
}

}  // namespace
}  // namespace kalvoro::ui

namespace kalvoro::ui {
namespace {

// Keeps every input request, to read the value a prompt offered.
class RecordingResponder : public ScriptedDialogResponder {
 public:
  // One copy per numeric prompt, oldest first, so back() is the latest one. It holds the offered
  // value, minimum and decimals that the tests check.
  std::vector<InputRequest> asked;
  // Stores the request before handing it to the scripted base, which still supplies the answer and
  // keeps its own record; scripted behaviour is therefore unchanged.
  InputAnswer input(const InputRequest& request) override {
    asked.push_back(request);
    return ScriptedDialogResponder::input(request);
  }
};

TEST(MasonrySketchShapes, ArcSuggestsByLengthAndZeroMakesALineAgain) {
  RecordingResponder responder;
  MasonrySketchOptions options;
  options.segments = Json::array({line(0, 0, 5, 0), line(5, 0, 5.5, 0), line(5.5, 0, 25.5, 0)});
  options.practical_beams = Json::array({Json{{"segment_index", 0}, {"position_ratio", 0.5}, {"length_m", 1.0}}});
  auto dialog = make(options);
  // The options set no active segment, so the button warns instead of asking for a bulge.
  dialog->arc_btn->click();
  EXPECT_EQ(responder.last()->text, "Pilih segmen MW yang ingin diubah menjadi arc terlebih dahulu.");
  EXPECT_TRUE(dialog->_history.empty());

  // The walls are 5, 0.5 and 20 m long. The first suggestion is 18% of its length; the same share
  // would give 0.09 m and 3.6 m for the others, where 0.2 and 2.5 are offered instead, so the
  // suggestion is bounded at both ends.
  const std::vector<std::pair<int, double>> suggested{{0, 0.9}, {1, 0.2}, {2, 2.5}};
  for (const auto& [index, bulge] : suggested) {
    // Sets the selection field directly, skipping the canvas, since the arc command reads the
    // index when clicked.
    dialog->_selected_segment_index = index;
    responder.push(ScriptedAnswer::cancel_any());
    dialog->arc_btn->click();
    EXPECT_EQ(responder.last()->title, "ARC");
    EXPECT_EQ(responder.last()->text, "Bulge / offset (m, + kiri / - kanan):");
    EXPECT_NEAR(responder.asked.back().value, bulge, 1e-12) << index;
    EXPECT_EQ(responder.asked.back().minimum, -100.0);
    EXPECT_EQ(responder.asked.back().decimals, 2);
  }
  EXPECT_TRUE(dialog->_history.empty());

  dialog->_selected_segment_index = 0;
  responder.push(ScriptedAnswer::number(1.0));
  dialog->arc_btn->click();
  EXPECT_EQ(dialog->_segments[0]["geometry_type"], "arc");
  // The 1 m beam is resized along with its wall. A 5 m chord with a 1 m rise has a radius of 3.625
  // m and an arc length of about 5.52 m, hence more than 5.
  EXPECT_GT(dialog->_practical_beams[0]["length_m"].get<double>(), 5.0);
  EXPECT_EQ(dialog->_history.size(), 1u);
  responder.push(ScriptedAnswer::number(0.0));
  dialog->arc_btn->click();
  EXPECT_DOUBLE_EQ(responder.asked.back().value, 1.0);  // an arc offers its own bulge
  EXPECT_EQ(dialog->_segments[0]["geometry_type"], "line");
  // Back on a straight line, the length is the distance between the unchanged endpoints, not the
  // arc length.
  EXPECT_DOUBLE_EQ(dialog->_segments[0]["length_m"].get<double>(), 5.0);
}

TEST(MasonrySketchShapes, FilletInsertsTheArcAndRefusalsTakeNoStep) {
  ScriptedDialogResponder responder;
  MasonrySketchOptions options;
  // Three sides of a rectangle, 4, 3 and 4 m long, with corners at (4,0) and (4,3). The opening on
  // the middle wall and the column on the first corner show what the fillet does to dependent
  // markers.
  options.segments = Json::array({line(0, 0, 4, 0), line(4, 0, 4, 3), line(4, 3, 0, 3)});
  options.openings = Json::array({Json{{"segment_index", 1}, {"position_ratio", 0.5}}});
  options.main_columns = Json::array({Json{{"segment_index", 0}, {"host_mode", "node"}, {"node_key", "4.0000|0.0000"}}});
  auto dialog = make(options);

  dialog->fillet_btn->click();
  EXPECT_EQ(responder.last()->title, "FILLET");
  EXPECT_EQ(responder.last()->text, "Pilih node sudut yang menghubungkan tepat 2 segmen MW terlebih dahulu.");
  emit dialog->canvas->node_selected("4.0000|0.0000");
  // At a right angle the fillet trims each wall by its radius, so 5 m cannot come off walls of 4
  // and 3 m.
  responder.push(ScriptedAnswer::number(5000));
  dialog->fillet_btn->click();
  EXPECT_EQ(responder.last()->text, "Radius terlalu besar untuk panjang segmen yang terhubung.");
  EXPECT_TRUE(dialog->_history.empty());

  responder.push(ScriptedAnswer::number(1000));
  dialog->fillet_btn->click();
  ASSERT_EQ(dialog->_segments.size(), 4u);
  EXPECT_EQ(dialog->_history.size(), 1u);
  // The arc goes in between the two trimmed walls, at index 1, and becomes the active segment.
  EXPECT_EQ(dialog->_selected_segment_index, 1);
  // The selected corner no longer exists as a node, so keeping its key would leave a selection
  // that points at nothing.
  EXPECT_FALSE(dialog->_selected_node_key);
  // The rise of a 90-degree arc with a 1 m radius is 1 - cos 45° = 0.2929. It is negative because
  // the arc from (3,0) to (4,1) bulges to the right of its direction, towards the old corner.
  EXPECT_NEAR(dialog->_segments[1]["arc_bulge_m"].get<double>(), -0.2929, 1e-4);
  // A quarter circle of radius 1 m: π/2 = 1.5708.
  EXPECT_NEAR(dialog->_segments[1]["length_m"].get<double>(), 1.5708, 1e-4);
  // Inserting the arc at index 1 moves the middle wall to index 2, and its opening must follow or
  // it would end up on the arc.
  EXPECT_EQ(dialog->_openings[0]["segment_index"], 2);
  // The corner is gone: its column moved to the nearest node left, on its own there.
  ASSERT_EQ(dialog->_main_columns.size(), 1u);
  // The trimmed ends (3,0) and (4,1) are both 1 m from the old corner, so the distance is a tie;
  // the check only asks that the key has changed.
  EXPECT_NE(dialog->_main_columns[0]["node_key"], "4.0000|0.0000");
  EXPECT_EQ(dialog->_main_columns[0]["host_mode"], "node");
  // Saves a picture only when the environment variable names a folder. It runs before the undo,
  // while the arc is still there to be seen.
  if (const QString folder = qEnvironmentVariable("KALVORO_SCREENSHOT_DIR"); !folder.isEmpty()) {
    dialog->setWindowState(Qt::WindowNoState);
    dialog->resize(1366, 728);
    dialog->show();
    dialog->grab().save(folder + "/masonry_sketch_fillet.png");
  }
  // One undo brings back the segments and the column's node together, so both belong to the same
  // step.
  dialog->undo_btn->click();
  EXPECT_EQ(dialog->_segments.size(), 3u);
  EXPECT_EQ(dialog->_main_columns[0]["node_key"], "4.0000|0.0000");
}

TEST(MasonrySketchShapes, EveryFilletRefusalShowsItsTextAndTakesNoStep) {
  // The arc starts where the straight wall ends, so the chain direction is valid and only its
  // shape can cause the refusal.
  Json arc = line(4, 0, 4, 3);
  arc["geometry_type"] = "arc";
  arc["arc_bulge_m"] = 0.5;
  struct Case {
    Json rows;
    QString node;
    // Zero means the refusal comes before the radius prompt, so no answer is queued; a positive
    // value is typed into that prompt.
    int radius_mm;
    QString text;
  };
  // The cases are, in order: a node with only one wall, two walls that both end at the node, an
  // arc neighbour, two walls in one straight line, and a 1 m radius against a 0.8 m wall. Only the
  // last two depend on a radius being entered.
  const std::vector<Case> cases{
      {Json::array({line(0, 0, 4, 0), line(4, 0, 4, 3)}), "0.0000|0.0000", 0,
       "Pilih node sudut yang menghubungkan tepat 2 segmen MW terlebih dahulu."},
      {Json::array({line(0, 0, 4, 0), line(4, 3, 4, 0)}), "4.0000|0.0000", 0,
       "FILLET saat ini hanya mendukung sudut end-to-start pada rantai segmen MW."},
      {Json::array({line(0, 0, 4, 0), arc}), "4.0000|0.0000", 0, "FILLET saat ini hanya mendukung dua segmen lurus."},
      {Json::array({line(0, 0, 4, 0), line(4, 0, 8, 0)}), "4.0000|0.0000", 500, "Sudut node tidak valid untuk fillet."},
      {Json::array({line(0, 0, 4, 0), line(4, 0, 4, 0.8)}), "4.0000|0.0000", 1000,
       "Radius terlalu besar untuk panjang segmen yang terhubung."},
  };
  for (const Case& item : cases) {
    // A fresh responder for each case keeps answers and records from carrying over into the next
    // one.
    ScriptedDialogResponder responder;
    MasonrySketchOptions options;
    options.segments = item.rows;
    auto dialog = make(options);
    emit dialog->canvas->node_selected(item.node);
    if (item.radius_mm > 0) responder.push(ScriptedAnswer::number(item.radius_mm));
    dialog->fillet_btn->click();
    ASSERT_NE(responder.last(), nullptr);
    EXPECT_EQ(responder.last()->kind, DialogKind::Warning) << item.text.toStdString();
    EXPECT_EQ(responder.last()->title, "FILLET");
    EXPECT_EQ(responder.last()->text, item.text);
    EXPECT_TRUE(dialog->_history.empty()) << item.text.toStdString();
    EXPECT_EQ(dialog->_segments.size(), item.rows.size());
  }
}

}  // namespace
}  // namespace kalvoro::ui

namespace kalvoro::ui {
namespace {

// Gives the three walls different finish states: MW-1 has acian and a material, MW-2 only a
// material, and MW-3 has no row at all.
MasonrySketchOptions finished_wall() {
  MasonrySketchOptions options = open_chain();
  options.finish_assignments = Json::array(
      {Json{{"segment_index", 0}, {"acian_enabled", true}, {"wall_finish_enabled", true},
            {"wall_finish_material", "Keramik"}, {"wall_finish_size_label", "30x30"}},
       Json{{"segment_index", 1}, {"wall_finish_enabled", true}, {"wall_finish_material", "Granit"}}});
  return options;
}

TEST(MasonrySketchSegmentMenu, OffersTheFinishEntriesBySegmentState) {
  ScriptedDialogResponder responder;
  auto dialog = make(finished_wall());
  responder.push(ScriptedAnswer::cancel_any());
  emit dialog->canvas->segment_context_requested(0, QPoint(1, 1));
  // MW-1 has both finishes, so the menu offers to change or remove the material and to switch
  // acian off, where a bare wall gets the add and enable entries.
  EXPECT_EQ(responder.last()->options,
            QStringList({"Lihat Properties", "Edit MW", "Buka Editor Finish",
                         "Ubah Material Finish...", "Nonaktifkan Acian", "Hapus Material Finish",
                         "Hapus Semua Finish Segmen", "Hapus MW"}));
  EXPECT_TRUE(dialog->_history.empty());

  responder.push(ScriptedAnswer::menu("Aktifkan Acian"));
  emit dialog->canvas->segment_context_requested(2, QPoint(1, 1));
  EXPECT_TRUE(responder.last()->options.contains("Tambah Material Finish..."));
  // MW-3 had no finish row, so enabling acian creates one. The right-click also makes that wall
  // the active segment.
  ASSERT_EQ(dialog->_finish_assignments.size(), 3u);
  EXPECT_EQ(dialog->_finish_assignments[2]["acian_enabled"], true);
  EXPECT_EQ(dialog->_selected_segment_index, 2);
  EXPECT_EQ(dialog->_history.size(), 1u);

  // Clearing the material keeps an acian row, and removes a row with nothing left.
  responder.push(ScriptedAnswer::menu("Hapus Material Finish"));
  emit dialog->canvas->segment_context_requested(0, QPoint(1, 1));
  EXPECT_EQ(dialog->_finish_assignments[0]["wall_finish_enabled"], false);
  EXPECT_EQ(dialog->_finish_assignments[0]["acian_enabled"], true);
  responder.push(ScriptedAnswer::menu("Hapus Material Finish"));
  emit dialog->canvas->segment_context_requested(1, QPoint(1, 1));
  // MW-2 held only a material, so its whole row goes. The loop looks at segment_index because a
  // row's position says nothing reliable about its wall once rows can be removed.
  for (const Json& row : dialog->_finish_assignments) EXPECT_NE(row["segment_index"], 1);

  responder.push(ScriptedAnswer::menu("Buka Editor Finish"));
  emit dialog->canvas->segment_context_requested(0, QPoint(1, 1));
  EXPECT_EQ(dialog->_active_top_canvas_panel, QString("finish"));
  EXPECT_EQ(dialog->_selected_segment_index, 0);
}

TEST(MasonrySketchSegmentMenu, TheMaterialPromptTypesOrChoosesARow) {
  ScriptedDialogResponder responder;
  auto typed = make(finished_wall());
  // These options have no material rows, so the prompt takes free text; with rows present, as
  // below, it becomes a choice list.
  responder.push(ScriptedAnswer::menu("Ubah Material Finish...")).push(ScriptedAnswer::type("Marmer"));
  emit typed->canvas->segment_context_requested(0, QPoint(1, 1));
  // Record 0 is the context menu, so the prompt is record 1.
  const DialogRecord& prompt = responder.records()[1];
  EXPECT_EQ(prompt.kind, DialogKind::TextInput);
  EXPECT_EQ(prompt.title, "Finish Segment MW");
  EXPECT_EQ(prompt.text, "Material finish untuk MW-1:");
  EXPECT_EQ(typed->_finish_assignments[0]["wall_finish_material"], "Marmer");

  MasonrySketchOptions options = finished_wall();
  options.wall_finish_material_rows = Json::array(
      {Json{{"material", "Keramik"}, {"display", "Keramik 30x30"}, {"size_label", "30x30"}, {"waste", 5}},
       Json{{"material", "Granit Tile"}, {"display", "Granit 60x60"}, {"size_label", "60x60"}, {"waste", 7.5}}});
  auto chosen = make(options);
  responder.clear();
  responder.push(ScriptedAnswer::menu("Ubah Material Finish...")).push(ScriptedAnswer::choose("Granit 60x60"));
  emit chosen->canvas->segment_context_requested(0, QPoint(1, 1));
  EXPECT_EQ(responder.records()[1].kind, DialogKind::ItemInput);
  EXPECT_EQ(responder.records()[1].options, QStringList({"Keramik 30x30", "Granit 60x60"}));
  const Json& row = chosen->_finish_assignments[0];
  // The list shows the display text, but the row stores the material behind it, along with that
  // entry's size and waste. Saving the label would have given "Granit 60x60".
  EXPECT_EQ(row["wall_finish_material"], "Granit Tile");
  EXPECT_EQ(row["wall_finish_size_label"], "60x60");
  EXPECT_EQ(row["wall_finish_waste"], 7.5);
  EXPECT_EQ(chosen->_history.size(), 1u);
}

TEST(MasonrySketchSegmentMenu, PropertiesOpenTitledWithTheSegmentCode) {
  ScriptedDialogResponder responder;
  MasonrySketchOptions options = finished_wall();
  options.practical_columns = Json::array({Json{{"segment_index", 1}, {"position_ratio", 0.3}}});
  options.main_columns = Json::array({Json{{"segment_index", 1}, {"host_mode", "node"}, {"node_key", "8.0000|0.0000"}}});
  auto dialog = make(options);
  QString shown_header;
  // The callback runs with the properties box in hand and its return value serves as the dialog
  // result. It writes to shown_header by reference, so that variable must outlive the emit below.
  responder.push(ScriptedAnswer::menu("Lihat Properties")).push(ScriptedAnswer::dialog([&](QDialog& box) {
    shown_header = box.windowTitle();
    box.show();
    if (const QString folder = qEnvironmentVariable("KALVORO_SCREENSHOT_DIR"); !folder.isEmpty())
      box.grab().save(folder + "/masonry_segment_properties.png");
    return int(QDialog::Accepted);
  }));
  emit dialog->canvas->segment_context_requested(1, QPoint(1, 1));
  EXPECT_EQ(responder.last()->kind, DialogKind::ModalDialog);
  // Upper-casing the title first leaves its letter case out of the check; only the wording and the
  // segment code count.
  EXPECT_EQ(shown_header.toUpper(), "MASONRY PROPERTIES - MW-2");
  // Viewing properties changes nothing, so it must not add an undo step.
  EXPECT_TRUE(dialog->_history.empty());
}

}  // namespace
}  // namespace kalvoro::ui
