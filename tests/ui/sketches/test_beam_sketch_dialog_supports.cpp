// The beam workspace's support nodes offscreen: the canvas's node maps and the blink of
// missing nodes, the "Support Node" editor and its "Terapkan Node" apply mode, child-beam
// nodes through the scripted prompt, and the table's upkeep after span edits.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <cmath>
#include <memory>

#include "core/geometry/beam_sketch_rows.h"
#include "support/fake_sketch_launcher.h"
#include "ui/kit/scripted_dialog_responder.h"
#include "ui/sketches/beam_host_anchor_dialog.h"
#include "ui/sketches/beam_sketch_canvas.h"
#include "ui/sketches/beam_sketch_dialog.h"

namespace kalvoro::ui {
namespace {

using test::FakeSketchLauncher;
namespace bs = kalvoro::beam_sketch;

// Drives the support-node side of a beam sketch dialog and checks the stored props, the canvas's
// status maps and the recorded message boxes. The probe class makes the dialog's handlers
// callable, and a helper builds a dialog from span rows and optional support rows. The usual path
// is to select a node, choose a type, apply, and then read _support_node_props. Selection has to
// come first, because applying works on the selected node and otherwise ends in a message. Canvas
// signals and maps use QString keys, while the props table is read with the same text as plain
// string literals.
class ProbeBeam : public BeamSketchDialog {
 public:
  using BeamSketchDialog::BeamSketchDialog;
  using BeamSketchDialog::_add_segment;
  using BeamSketchDialog::_handle_node_selection;
  using BeamSketchDialog::_insert_child_beam_anchor;
  using BeamSketchDialog::_persist_selected_support_node;
  using BeamSketchDialog::_prompt_insert_child_beam_anchor;
  using BeamSketchDialog::_remove_selected_segment;
  using BeamSketchDialog::_reset_sketch;
  using BeamSketchDialog::_toggle_missing_node_blink;
  using BeamSketchDialog::_undo_last_action;
};

// The length is worked out from the end points, so span(6, 0, 6, 4) gets length_m 4. The default
// mark equals the beam_mark that make() passes, so a span without an explicit mark belongs to the
// dialog's current beam.
Json span(double x1, double y1, double x2, double y2, const std::string& mark = "B-01") {
  return Json{{"start_x", x1}, {"start_y", y1}, {"end_x", x2}, {"end_y", y2},
              {"length_m", std::hypot(x2 - x1, y2 - y1)}, {"beam_mark", mark}};
}

// The returned pointer owns the dialog. Canvas pointers and Json references taken from it are
// valid only while it lives.
std::unique_ptr<ProbeBeam> make(const Json& segments, const Json& support_nodes = Json::array()) {
  BeamSketchOptions options;
  options.beam_mark = "B-01";
  options.segments = segments;
  options.support_nodes = support_nodes;
  return std::unique_ptr<ProbeBeam>(MasonrySketchDialog::create<ProbeBeam>(options));
}

// Looks the entry up by its item data, not its visible caption. An unknown type gives index -1,
// which clears the combo box instead of failing the test here.
void choose_type(ProbeBeam& dialog, const QString& type) {
  dialog.beam_support_type_input->setCurrentIndex(dialog.beam_support_type_input->findData(type));
}

// Gives the four-decimal form used in the literals, so key(6, 0) is "6.0000|0.0000".
QString key(double x, double y) { return QString::fromStdString(bs::_node_key(x, y)); }

TEST(BeamSketchSupports, CurrentChainNodesBlinkWhileMissing) {
  // Both spans touch (6, 0), which counts for B-01 through the first one. (6, 4) lies on B-02
  // alone, so it must not appear in the status map.
  auto dialog = make(Json::array({span(0, 0, 6, 0), span(6, 0, 6, 4, "B-02")}),
                     Json::array({Json{{"node_key", "0.0000|0.0000"}, {"support_type", "column"}}}));
  BeamSketchCanvas* canvas = dialog->beam_canvas();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(dialog->_missing_node_blink_timer->interval(), 420);
  EXPECT_TRUE(dialog->_missing_node_blink_timer->isActive());
  // Nodes of B-02 have no state.
  EXPECT_EQ(canvas->_node_status_map,
            (std::map<QString, QString>{{key(0, 0), "applied"}, {key(6, 0), "missing"}}));
  EXPECT_EQ(canvas->_node_support_type_map, (std::map<QString, QString>{{key(0, 0), "column"}}));

  // The starting phase is read, not assumed, and the slot is called by hand, so the check holds
  // for either phase and needs no waiting on the timer.
  const bool phase = canvas->_missing_node_blink_on;
  dialog->_toggle_missing_node_blink();
  EXPECT_EQ(canvas->_missing_node_blink_on, !phase);
  dialog->_toggle_missing_node_blink();
  EXPECT_EQ(canvas->_missing_node_blink_on, phase);

  // Once nothing is missing the phase rests on.
  dialog->_handle_node_selection(key(6, 0));
  // Switching apply mode on gives the selected node its props at once, and that turns the last
  // missing node into an applied one.
  dialog->beam_support_apply_btn->setChecked(true);
  dialog->_toggle_missing_node_blink();
  dialog->_toggle_missing_node_blink();
  EXPECT_TRUE(canvas->_missing_node_blink_on);
  EXPECT_EQ(canvas->_node_status_map.at(key(6, 0)), "applied");
}

TEST(BeamSketchSupports, EditorShowsTheFieldsOfTheTypeAndAppliesThem) {
  auto dialog = make(Json::array({span(0, 0, 6, 0), span(6, 0, 6, 4)}));
  // Has to exist before a call that opens a message box: it records the box and lets the call
  // return without a user.
  ScriptedDialogResponder dialogs;
  // No node is selected yet, so this ends in the message and stores nothing.
  dialog->_persist_selected_support_node();
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].title, "Support Node");
  EXPECT_EQ(dialogs.records()[0].text, "Klik node support pada sketch terlebih dahulu.");
  EXPECT_EQ(dialog->beam_support_node_group->toolTip(), "Klik node support pada sketch.");

  // Emitting the canvas signal takes the same route as a pick on the sketch. (6, 0) is the second
  // node along the chain (0, 0), (6, 0), (6, 4), hence S-2.
  emit dialog->beam_canvas()->node_selected(key(6, 0));
  EXPECT_EQ(dialog->beam_selected_node_label->text(), "Node aktif: S-2 (belum diterapkan)");
  choose_type(*dialog, "column_round");
  dialog->beam_support_diameter_input->setValue(400);
  // isVisibleTo tells whether the card would show if the dialog were shown, so it also works on a
  // dialog that is not on screen.
  EXPECT_TRUE(dialog->beam_support_diameter_card->isVisibleTo(dialog.get()));
  EXPECT_FALSE(dialog->beam_support_width_card->isVisibleTo(dialog.get()));
  dialog->beam_support_apply_btn->click();
  // Only the diameter was entered. The 400 is stored as width and depth too, and the axis is "x"
  // although this test never picks one.
  const Json& round = dialog->_support_node_props.at("6.0000|0.0000");
  EXPECT_EQ(round["support_type"], "column_round");
  EXPECT_EQ(round["width_mm"], 400);
  EXPECT_EQ(round["depth_mm"], 400);
  EXPECT_EQ(round["diameter_mm"], 400);
  EXPECT_EQ(round["axis"], "x");
  EXPECT_EQ(dialog->beam_support_node_group->toolTip(), "Node aktif: S-2 (sudah diterapkan)");
  // The second click switches apply mode off again. Left on, it would give the round column to (0,
  // 0) as soon as that node is selected below.
  dialog->beam_support_apply_btn->click();

  // A "Balok Induk" node shows only the type card, and applying it takes no undo step.
  emit dialog->beam_canvas()->node_selected(key(0, 0));
  choose_type(*dialog, "beam");
  // Counted after the type is chosen, so the comparison covers the apply click alone.
  const size_t steps = dialog->_history.size();
  dialog->beam_support_apply_btn->click();
  EXPECT_EQ(dialog->_history.size(), steps);
  EXPECT_EQ(dialog->_support_node_props.at("0.0000|0.0000")["support_type"], "beam");
  // Going to (6, 4) and back makes the editor load (0, 0) afresh, so the cards checked below
  // belong to a reselected node and not just to the combo box change.
  emit dialog->beam_canvas()->node_selected(key(6, 4));
  emit dialog->beam_canvas()->node_selected(key(0, 0));
  EXPECT_TRUE(dialog->beam_support_type_card->isVisibleTo(dialog.get()));
  for (QWidget* card : {dialog->beam_support_axis_card, dialog->beam_support_width_card,
                        dialog->beam_support_depth_card, dialog->beam_support_diameter_card})
    EXPECT_FALSE(card->isVisibleTo(dialog.get()));
}

TEST(BeamSketchSupports, ApplyModeGivesNodesWithoutPropsTheLastProps) {
  auto dialog = make(Json::array({span(0, 0, 4, 0), span(4, 0, 8, 0), span(8, 0, 8, 4)}),
                     Json::array({Json{{"node_key", "8.0000|0.0000"}, {"support_type", "column"},
                                       {"width_mm", 700}, {"depth_mm", 700}}}));
  emit dialog->beam_canvas()->node_selected(key(0, 0));
  choose_type(*dialog, "column");
  dialog->beam_support_width_input->setValue(450);
  dialog->beam_support_depth_input->setValue(550);
  dialog->beam_support_apply_btn->click();  // on: the selected node takes the props at once
  ASSERT_TRUE(dialog->beam_support_apply_btn->isChecked());
  // With apply mode on, each selection also applies. (8, 0) already has props and must keep its
  // 700; visited last, it cannot influence what the other two receive.
  for (const QString& node : {key(4, 0), key(8, 4), key(8, 0)}) emit dialog->beam_canvas()->node_selected(node);
  for (const char* node : {"0.0000|0.0000", "4.0000|0.0000", "8.0000|4.0000"}) {
    EXPECT_EQ(dialog->_support_node_props.at(node)["width_mm"], 450) << node;
    EXPECT_EQ(dialog->_support_node_props.at(node)["depth_mm"], 550) << node;
  }
  EXPECT_EQ(dialog->_support_node_props.at("8.0000|0.0000")["width_mm"], 700);
  // Applying touched node props only: the three spans were neither split nor extended.
  EXPECT_EQ(dialog->_segments.size(), 3u);
  EXPECT_EQ(dialog->beam_support_apply_btn->toolTip(), "Mode Terapkan Node aktif");
}

TEST(BeamSketchSupports, ChildBeamNodeFromThePrompt) {
  // Declared before the dialog, so it is destroyed after it.
  FakeSketchLauncher launcher;
  auto dialog = make(Json::array({span(0, 0, 6, 0)}));
  dialog->_committed_marks.insert("B-01");
  ScriptedDialogResponder dialogs;
  QString offered_code;
  // Runs while the prompt is open, in place of the user. The cast to a reference throws if some
  // other dialog appears, and offered_code is captured by reference, so it must outlive the prompt
  // call.
  dialogs.push(ScriptedAnswer::dialog([&offered_code](QDialog& shown) {
    auto& prompt = dynamic_cast<BeamHostAnchorDialog&>(shown);
    offered_code = prompt.reference_input->itemText(0);
    prompt.reference_input->setCurrentIndex(0);
    // 1234 mm from the start of the span is 1.234 m, and the node lands at x = 1.23, so the key is
    // "1.2300|0.0000".
    prompt.distance_input->setValue(1234);
    return static_cast<int>(QDialog::Accepted);
  }));
  // Ratio 0.8 on the 6 m span would be x = 4.8; the distance entered in the prompt decides the
  // position instead.
  dialog->_prompt_insert_child_beam_anchor(0, 0.8);
  EXPECT_EQ(offered_code, "B-01-1 Awal");
  EXPECT_EQ(dialog->_selected_node_key, key(1.23, 0));
  const Json& anchor = dialog->_support_node_props.at("1.2300|0.0000");
  EXPECT_EQ(anchor["kind"], "anchor");
  EXPECT_EQ(anchor["support_type"], "beam");
  EXPECT_FALSE(dialog->_committed_marks.contains("B-01"));
  EXPECT_EQ(dialog->beam_canvas()->_virtual_support_nodes.count(key(1.23, 0)), 1u);

  // "Tambah Beam" starts the child beam at the new node.
  dialog->_add_segment();
  ASSERT_EQ(dialog->_segments.size(), 2u);
  EXPECT_DOUBLE_EQ(dialog->_segments[1]["start_x"].get<double>(), 1.23);
  EXPECT_DOUBLE_EQ(dialog->_segments[1]["start_y"].get<double>(), 0.0);

  // "Kolom Persegi" on the anchor splits the host there and leaves a column node.
  dialog->_handle_node_selection(key(1.23, 0));
  choose_type(*dialog, "column");
  // Inserting the anchor withdrew this mark, so it is committed again to show that the split
  // withdraws it as well.
  dialog->_committed_marks.insert("B-01");
  dialog->_persist_selected_support_node();
  // The host from 0 to 6 becomes two spans meeting at 1.23, which together with the child beam
  // makes three.
  ASSERT_EQ(dialog->_segments.size(), 3u);
  EXPECT_DOUBLE_EQ(dialog->_segments[0]["end_x"].get<double>(), 1.23);
  EXPECT_EQ(dialog->_support_node_props.at("1.2300|0.0000")["support_type"], "column");
  EXPECT_FALSE(dialog->_support_node_props.at("1.2300|0.0000").contains("kind"));
  EXPECT_FALSE(dialog->_committed_marks.contains("B-01"));

  // At distance 0 only the start node is selected.
  EXPECT_EQ(dialog->_insert_child_beam_anchor(0, "start", 0), key(0, 0));
  EXPECT_EQ(dialog->_selected_segment_index, 0);
  EXPECT_EQ(dialog->_support_node_props.count("0.0000|0.0000"), 0u);
}

TEST(BeamSketchSupports, ChildBeamNodesOnlyOnStraightSpans) {
  Json arc = span(0, 0, 6, 0);
  arc["shape"] = "arc";
  auto dialog = make(Json::array({arc}));
  ScriptedDialogResponder dialogs;
  // Refused before any prompt opens: no answer is scripted, and the only record is the message.
  dialog->_prompt_insert_child_beam_anchor(0, 0.5);
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].title, "Sketch Beam");
  EXPECT_EQ(dialogs.records()[0].text, "Insert Node Balok Anak saat ini tersedia untuk balok lurus.");
  EXPECT_TRUE(dialog->_support_node_props.empty());
}

TEST(BeamSketchSupports, SpanEditsDropPropsAndUndoBringsSpansBackMissing) {
  auto dialog = make(Json::array({span(0, 0, 6, 0), span(6, 0, 6, 4)}),
                     Json::array({Json{{"node_key", "6.0000|4.0000"}, {"support_type", "column"}},
                                  Json{{"node_key", "0.0000|0.0000"}, {"support_type", "column"}}}));
  ScriptedDialogResponder dialogs;
  // The selection lives in an index and a set. Both are written here so that they agree before the
  // removal.
  dialog->_selected_segment_index = 1;
  dialog->_selected_segment_indices = {1};
  dialog->_remove_selected_segment();
  // (6, 4) lost its only span and so its props, while (0, 0) still ends the remaining span and
  // keeps them.
  EXPECT_EQ(dialog->_support_node_props.count("6.0000|4.0000"), 0u);
  EXPECT_EQ(dialog->_support_node_props.count("0.0000|0.0000"), 1u);

  dialog->_reset_sketch();
  EXPECT_TRUE(dialog->_support_node_props.empty());
  dialog->_undo_last_action();
  ASSERT_EQ(dialog->_segments.size(), 1u);
  // Undo restores the one span that was left before the reset, but not the props, so even (0, 0),
  // once a column, is missing again. The size check below keeps an empty map from passing this
  // loop.
  for (const auto& [node, state] : dialog->beam_canvas()->_node_status_map) EXPECT_EQ(state, "missing") << node.toStdString();
  EXPECT_EQ(dialog->beam_canvas()->_node_status_map.size(), 2u);
}

}  // namespace
}  // namespace kalvoro::ui
