// The beam workspace offscreen: construction with the fake launcher, the panels and their
// widths, the mark guard through the scripted responder, the span menu's enable table,
// INPUT and the payload numbers, and grabs at two screen sizes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLayout>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWindowStateChangeEvent>

#include <cmath>
#include <memory>

#include "core/geometry/beam_sketch_rows.h"
#include "support/fake_sketch_launcher.h"
#include "support/form_grab.h"
#include "support/typed_entry.h"
#include "ui/kit/scripted_dialog_responder.h"
#include "ui/sketches/beam_sketch_canvas.h"
#include "ui/sketches/beam_sketch_dialog.h"

namespace kalvoro::ui {
namespace {

using test::FakeSketchLauncher;
namespace bs = kalvoro::beam_sketch;

class ProbeBeam : public BeamSketchDialog {
 public:
  using BeamSketchDialog::BeamSketchDialog;
  using BeamSketchDialog::_apply_to_form;
  using BeamSketchDialog::_beam_mark_text;
  using BeamSketchDialog::_build_segment_context_menu;
  using BeamSketchDialog::_handle_mark_changed;
  using BeamSketchDialog::_normalize_mark_props;
  using BeamSketchDialog::_restore_after_minimize;
  using BeamSketchDialog::_segment_clear_length_m;
  using BeamSketchDialog::_show_segment_context_menu;
  using BeamSketchDialog::SegmentMenu;
  using BeamSketchDialog::PropertyRows;
  using BeamSketchDialog::_remove_selected_segment;
  using BeamSketchDialog::_segment_properties_rows;
  using BeamSketchDialog::_undo_last_action;
};

Json span(double x1, double y1, double x2, double y2, const std::string& mark = "") {
  Json row{{"start_x", x1}, {"start_y", y1}, {"end_x", x2}, {"end_y", y2}, {"length_m", std::hypot(x2 - x1, y2 - y1)}};
  if (!mark.empty()) row["beam_mark"] = mark;
  return row;
}

Json node(double x, double y, Json props) {
  props["node_key"] = bs::_node_key(x, y);
  return props;
}

std::unique_ptr<ProbeBeam> make(BeamSketchOptions options = {}) {
  return std::unique_ptr<ProbeBeam>(MasonrySketchDialog::create<ProbeBeam>(options));
}

TEST(BeamSketchDialog, OpensAsTheBeamWorkspace) {
  FakeSketchLauncher launcher;
  BeamSketchOptions options;
  options.launcher = &launcher;
  options.beam_qty = 3;
  options.beam_concrete = "K450";
  options.segments = Json::array({span(0, 0, 4, 0), span(4, 0, 4, 3)});
  options.support_nodes = Json::array({node(0, 0, Json{{"support_type", "round"}, {"width_mm", 350}}),
                                       Json{{"support_type", "column"}, {"width_mm", 500}}, Json("not a row")});
  auto dialog = make(options);
  EXPECT_EQ(dialog->windowTitle(), "Beam Sketch Workspace");
  EXPECT_TRUE(dialog->windowState() & Qt::WindowMaximized);
  EXPECT_FALSE(dialog->isModal());
  EXPECT_EQ(dialog->parentWidget(), nullptr);
  ASSERT_NE(dialog->beam_canvas(), nullptr);
  EXPECT_EQ(dialog->canvas->_empty_hint_text, "Tambah Beam pertama.");

  // An empty mark is "B"; unmarked rows take it and the mark table knows only "B".
  EXPECT_EQ(dialog->tie_mark_input->text(), "B");
  EXPECT_EQ(dialog->tie_mark_input->placeholderText(), "B-01");
  for (const Json& row : dialog->_segments) EXPECT_EQ(row["beam_mark"], "B");
  ASSERT_EQ(dialog->_mark_props_map.size(), 1u);
  EXPECT_TRUE(dialog->_mark_props_map.contains("B"));

  // A round support of width 350 is 350 across; the row without a key is ignored.
  ASSERT_EQ(dialog->_support_node_props.size(), 1u);
  const Json& round = dialog->_support_node_props.begin()->second;
  EXPECT_EQ(round["support_type"], "column_round");
  EXPECT_EQ(round["diameter_mm"], 350);
  EXPECT_EQ(round["width_mm"], 350);
  EXPECT_EQ(round["depth_mm"], 350);

  // A stored grade the list lacks stays as an extra entry.
  EXPECT_EQ(dialog->tie_concrete_input->currentData().toString(), "K450");
  const Json payload = dialog->get_sketch_payload();
  EXPECT_EQ(payload["beam_concrete"], "K450");
  // The launcher's quantity is carried, not replaced by 1.
  EXPECT_EQ(payload["beam_qty"], 3);
  EXPECT_EQ(payload["summary"]["beamQty"], 3);
  EXPECT_EQ(payload["beam_mark"], "B");
}

TEST(BeamSketchDialog, PanelsAndTheirLayout) {
  auto dialog = make();
  dialog->setWindowState(Qt::WindowNoState);
  dialog->setMinimumSize(0, 0);
  dialog->resize(1366, 728);
  dialog->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  QApplication::processEvents();

  const std::pair<QGroupBox*, int> groups[] = {{dialog->segment_group, 537},
                                               {dialog->beam_support_node_group, 205},
                                               {dialog->beam_support_group, 262},
                                               {dialog->beam_mid_group, 262}};
  for (const auto& [group, width] : groups) {
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->isVisible()) << group->title().toStdString();
    EXPECT_EQ(group->width(), width) << group->title().toStdString();
    EXPECT_EQ(group->parentWidget(), dialog->bottom_panels_host);
    EXPECT_TRUE(test::fields_outside(*group).isEmpty()) << group->title().toStdString();
  }
  EXPECT_EQ(dialog->segment_group->title(), "Segmen Beam");
  EXPECT_EQ(dialog->bottom_panels_scroll->height(), 139);
  EXPECT_EQ(dialog->bottom_panels_scroll->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  // The four groups with their margins and spacing need 1296 px: the strip scrolls below it.
  EXPECT_EQ(dialog->bottom_panels_host->layout()->minimumSize().width(), 1296);

  // Draw and the canvas side by side; no masonry panel, marker strip or title shows.
  EXPECT_TRUE(dialog->beam_actions_group->isVisible());
  EXPECT_EQ(dialog->beam_actions_group->width(), 112);
  EXPECT_EQ(dialog->beam_actions_group->parentWidget(), dialog->beam_canvas_side_panel);
  EXPECT_EQ(dialog->canvas->parentWidget(), dialog->beam_canvas_row_host);
  EXPECT_TRUE(dialog->canvas->isVisible());
  for (QWidget* hidden : {static_cast<QWidget*>(dialog->tool_panel), static_cast<QWidget*>(dialog->right_panel),
                          static_cast<QWidget*>(dialog->bottom_strip), dialog->top_canvas_toolbar,
                          static_cast<QWidget*>(dialog->title_label)})
    EXPECT_FALSE(hidden->isVisible());
  EXPECT_EQ(dialog->save_top_btn->text(), "INPUT");
  EXPECT_EQ(dialog->save_top_btn->toolTip(), "Input ke Form");
  QStringList order;
  for (int i = 0; i < dialog->beam_actions_group->layout()->count(); ++i)
    if (auto* button = qobject_cast<QPushButton*>(dialog->beam_actions_group->layout()->itemAt(i)->widget()))
      order << button->text();
  EXPECT_EQ(order, (QStringList{"Tambah Beam", "Terapkan Node", "Hapus Beam", "INPUT", "Undo", "Cancel", "Reset",
                                "Ortho On"}));
  // INPUT is the only gold button.
  for (QPushButton* button : dialog->findChildren<QPushButton*>())
    EXPECT_EQ(button->styleSheet().contains("#e0c35d"), button == dialog->save_top_btn) << button->text().toStdString();

  // The support editor shows its cards by type.
  dialog->beam_support_type_input->setCurrentIndex(dialog->beam_support_type_input->findData("beam"));
  EXPECT_TRUE(dialog->beam_support_type_card->isVisible());
  for (QWidget* card : {dialog->beam_support_width_card, dialog->beam_support_depth_card,
                        dialog->beam_support_axis_card, dialog->beam_support_diameter_card})
    EXPECT_FALSE(card->isVisible());
  dialog->beam_support_type_input->setCurrentIndex(dialog->beam_support_type_input->findData("column_round"));
  EXPECT_TRUE(dialog->beam_support_diameter_card->isVisible());
  EXPECT_FALSE(dialog->beam_support_width_card->isVisible());

  dialog->resize(1200, 728);
  QApplication::processEvents();
  EXPECT_TRUE(dialog->bottom_panels_scroll->horizontalScrollBar()->maximum() > 0);
  // The bar sits below the groups, not over their lower edge.
  EXPECT_GE(dialog->bottom_panels_scroll->viewport()->height(), 139);
}

TEST(BeamSketchDialog, MinimisingAndRestoringBringsItBackMaximised) {
  auto dialog = make();
  dialog->setWindowState(Qt::WindowNoState);
  dialog->_restore_after_minimize();
  EXPECT_TRUE(dialog->windowState() & Qt::WindowMaximized);
  // The restore is scheduled by the change from minimised.
  dialog->setWindowState(Qt::WindowMinimized);
  dialog->setWindowState(Qt::WindowNoState);
  QWindowStateChangeEvent change(Qt::WindowMinimized);
  QApplication::sendEvent(dialog.get(), &change);
  QApplication::processEvents();
  EXPECT_TRUE(dialog->windowState() & Qt::WindowMaximized);
}

TEST(BeamSketchDialog, TheMarkGuard) {
  ScriptedDialogResponder dialogs;
  FakeSketchLauncher launcher;
  BeamSketchOptions options;
  options.launcher = &launcher;
  options.beam_mark = "B-01";
  options.segments = Json::array({span(0, 0, 5, 0, "B-01"), span(0, 3, 5, 3, "B-02")});
  options.committed_marks = {"B-02"};
  options.mark_props_map = Json{{"B-02", Json{{"beam_floor", "Lantai 3"}, {"beam_mid_bot_bar", 6}}}};
  auto dialog = make(options);

  // Blanks around the same mark change nothing.
  dialog->tie_mark_input->setText("  B-01 ");
  dialog->_handle_mark_changed();
  EXPECT_TRUE(dialogs.records().empty());
  EXPECT_EQ(dialog->_beam_mark, "B-01");

  dialog->tie_mark_input->setText("B-02");
  dialog->_handle_mark_changed();
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].title, "Sketch Beam");
  EXPECT_EQ(dialogs.records()[0].text,
            "B-01 belum diinput ke proyek. Klik tombol INPUT di workspace beam dulu sebelum lanjut ke mark "
            "berikutnya.");
  EXPECT_EQ(dialog->tie_mark_input->text(), "B-01");
  EXPECT_EQ(dialog->_beam_mark, "B-01");

  // Once committed, leaving loads the other mark's details.
  dialog->_committed_marks.insert("B-01");
  dialog->tie_mark_input->setText("B-02");
  dialog->_handle_mark_changed();
  EXPECT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialog->_beam_mark, "B-02");
  EXPECT_EQ(dialog->tie_floor_input->text(), "Lantai 3");
  EXPECT_EQ(dialog->beam_mid_bot_bar_input->value(), 6);

  // A new mark keeps the panel's values as its details; a cleared box means "B".
  dialog->_committed_marks.insert("B-02");
  dialog->tie_mark_input->setText("B-03");
  dialog->_handle_mark_changed();
  EXPECT_EQ(dialog->_mark_props_map["B-03"]["beam_mid_bot_bar"], 6);
  dialog->tie_mark_input->clear();
  dialog->_handle_mark_changed();
  EXPECT_EQ(dialog->_beam_mark, "B");
  EXPECT_EQ(dialog->_beam_mark_text(), "B");

  // The Delete key on the canvas deletes nothing.
  dialog->canvas->setFocus();
  QSignalSpy deleted(dialog->canvas, &MasonrySketchCanvas::delete_segments_requested);
  dialog->canvas->_selected_segment_index = 0;
  QTest::keyClick(dialog->canvas, Qt::Key_Delete);
  EXPECT_EQ(dialog->_segments.size(), 2u);
}

// Mark values that are not whole millimetres. The bars are whole millimetres by rule (a
// fraction is cut off) and the slab box shows whole millimetres; the B0 thickness, which has
// no box here, is a real and must come back exactly, in the payload and as the fallback of
// marks without values of their own.
TEST(BeamSketchDialog, MarkValuesThatAreNotWholeMillimetres) {
  BeamSketchOptions options;
  options.beam_mark = "B-01";
  options.beam_slab_thick_m = 0.1175;
  options.tie_b0_thick_m = 0.0175;
  options.mark_props_map = Json{{"B-01", Json{{"beam_support_stirrup_space", 137.5},
                                              {"beam_mid_stirrup_space", 162.5},
                                              {"beam_support_top_bar", 3.5},
                                              {"beam_mid_bot_dia", 19.5},
                                              {"beam_slab_thick_m", 0.1225},
                                              {"tie_b0_thick_m", 0.0125}}},
                                {"B-03", Json{{"tie_b0_thick_m", 0.0225}}}};
  auto dialog = make(options);

  EXPECT_EQ(dialog->beam_support_stirrup_space_input->value(), 137);
  EXPECT_EQ(dialog->beam_mid_stirrup_space_input->value(), 162);
  EXPECT_EQ(dialog->beam_support_top_bar_input->value(), 3);
  EXPECT_EQ(dialog->beam_mid_bot_dia_input->currentData().toInt(), 19);
  // The slab box shows whole millimetres: 122.5 mm (0.1225 m in binary is a hair above) shows 123.
  EXPECT_EQ(dialog->beam_slab_thick_input->value(), 123.0);

  const Json payload = dialog->get_sketch_payload();
  EXPECT_EQ(payload["beam_support_stirrup_space"], 137);
  EXPECT_EQ(payload["beam_mid_stirrup_space"], 162);
  EXPECT_EQ(payload["beam_support_top_bar"], 3);
  EXPECT_EQ(payload["beam_mid_bot_dia"], 19);
  EXPECT_EQ(payload["mark_props_map"]["B-01"]["tie_b0_thick_m"], 0.0125);
  EXPECT_EQ(payload["mark_props_map"]["B-01"]["beam_slab_thick_m"], 0.123);

  // What a mark without values of its own falls back to: the last shown mark's values.
  const Json fallback = dialog->_normalize_mark_props(Json::object());
  EXPECT_EQ(fallback["beam_support_stirrup_space"], 137);
  EXPECT_EQ(fallback["beam_mid_stirrup_space"], 162);
  EXPECT_EQ(fallback["beam_support_top_bar"], 3);
  EXPECT_EQ(fallback["beam_mid_bot_dia"], 19);
  EXPECT_EQ(fallback["beam_slab_thick_m"], 0.123);
  EXPECT_EQ(fallback["tie_b0_thick_m"], 0.0125);

  // A new mark takes the panel; the B0 thickness has no field and comes from the fallbacks.
  test::retype(dialog->tie_mark_input, "B-02");
  ASSERT_EQ(dialog->_beam_mark, "B-02");
  const Json second = dialog->get_sketch_payload();
  EXPECT_EQ(second["beam_support_stirrup_space"], 137);
  EXPECT_EQ(second["mark_props_map"]["B-02"]["tie_b0_thick_m"], 0.0125);
  EXPECT_EQ(second["mark_props_map"]["B-02"]["beam_slab_thick_m"], 0.123);
  EXPECT_EQ(second["mark_props_map"]["B-01"]["tie_b0_thick_m"], 0.0125);

  // The user sets another spacing; going back shows the first mark's own values again.
  test::retype(dialog->beam_support_stirrup_space_input, "175");
  EXPECT_EQ(dialog->get_sketch_payload()["beam_support_stirrup_space"], 175);
  test::retype(dialog->tie_mark_input, "B-01");
  ASSERT_EQ(dialog->_beam_mark, "B-01");
  EXPECT_EQ(dialog->beam_support_stirrup_space_input->value(), 137);
  EXPECT_EQ(dialog->_normalize_mark_props(Json::object())["beam_support_stirrup_space"], 137);
  EXPECT_EQ(dialog->get_sketch_payload()["mark_props_map"]["B-02"]["beam_support_stirrup_space"], 175);

  // Leaving a mark for one with a record of its own keeps the left mark's B0 thickness.
  test::retype(dialog->tie_mark_input, "B-03");
  ASSERT_EQ(dialog->_beam_mark, "B-03");
  const Json third = dialog->get_sketch_payload();
  EXPECT_EQ(third["mark_props_map"]["B-03"]["tie_b0_thick_m"], 0.0225);
  EXPECT_EQ(third["mark_props_map"]["B-01"]["tie_b0_thick_m"], 0.0125);
  EXPECT_EQ(dialog->_normalize_mark_props(Json::object())["tie_b0_thick_m"], 0.0225);
}

TEST(BeamSketchDialog, SpanMenuEnableTable) {
  Json arc = span(0, 4, 4, 4);
  arc["shape"] = "arc";
  Json circle = span(6, 0, 8, 0);
  circle["shape"] = "circle";
  Json detached = span(0, 8, 4, 8);
  detached["start_detached"] = true;
  BeamSketchOptions options;
  options.segments = Json::array({span(0, 0, 4, 0), arc, circle, span(4, 0, 4, 3), detached});
  auto dialog = make(options);
  BeamSketchCanvas* beam = dialog->beam_canvas();
  ASSERT_NE(beam, nullptr);

  struct Case {
    int index;
    int previous;
    bool insert_child, extend, trim, stretch;
  };
  const Case cases[] = {
      {0, -1, true, false, true, true},  // a line, nothing selected before
      {0, 3, true, true, true, true},    // another line selected before
      {0, 0, true, false, true, true},   // itself selected before
      {0, 1, true, false, true, true},   // an arc selected before
      {1, 0, false, false, false, true}, // an arc
      {2, 0, false, false, true, false}, // a circle
  };
  for (const Case& c : cases) {
    beam->_segment_context_previous_selection = c.previous;
    ProbeBeam::SegmentMenu menu = dialog->_build_segment_context_menu(c.index);
    ASSERT_NE(menu.menu, nullptr);
    QStringList texts;
    for (QAction* action : menu.menu->actions()) texts << action->text();
    EXPECT_EQ(texts, (QStringList{"Lihat Properties", "Edit Segment", "Insert Node Balok Anak", "Ganti Type Code...",
                                  "Extend", "Trim", "Explode", "Stretch Beam", "Joint Beam", "Hapus Beam"}));
    EXPECT_EQ(menu.insert_child->isEnabled(), c.insert_child) << c.index << "/" << c.previous;
    EXPECT_EQ(menu.extend->isEnabled(), c.extend) << c.index << "/" << c.previous;
    EXPECT_EQ(menu.trim->isEnabled(), c.trim) << c.index << "/" << c.previous;
    EXPECT_EQ(menu.stretch_start->isEnabled(), c.stretch) << c.index;
    EXPECT_EQ(menu.stretch_end->isEnabled(), c.stretch) << c.index;
    EXPECT_TRUE(menu.properties->isEnabled() && menu.edit->isEnabled() && menu.explode->isEnabled() &&
                menu.remove->isEnabled());
  }
  ProbeBeam::SegmentMenu joints = dialog->_build_segment_context_menu(4);
  EXPECT_EQ(joints.joint_start->text(), "Sambungkan Ujung Awal");
  EXPECT_EQ(joints.joint_end->text(), "Lepas Joint Ujung Akhir");
  EXPECT_EQ(dialog->_build_segment_context_menu(9).menu, nullptr);

  // "Hapus Beam" through the menu removes that span.
  ScriptedDialogResponder dialogs;
  dialogs.push(ScriptedAnswer::menu("Hapus Beam"));
  dialog->_show_segment_context_menu(3, QPoint());
  EXPECT_EQ(dialog->_segments.size(), 4u);
}

TEST(BeamSketchDialog, InputThroughTheLauncher) {
  ScriptedDialogResponder dialogs;
  FakeSketchLauncher launcher;
  BeamSketchOptions options;
  options.launcher = &launcher;
  options.beam_mark = "B-01";
  options.segments = Json::array({span(0, 0, 5, 0, "B-02")});
  auto dialog = make(options);
  QObject::connect(dialog.get(), &MasonrySketchDialog::applied, &launcher, &FakeSketchLauncher::record);

  // Spans of another mark do not count: the current mark is empty.
  dialog->_apply_to_form();
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].title, "Sketch Beam");
  EXPECT_EQ(dialogs.records()[0].text, "Sketch beam belum dibuat atau masih kosong.");
  EXPECT_EQ(launcher.calls, 0);
  EXPECT_TRUE(launcher.payloads.empty());

  dialog->_segments.push_back(span(0, 3, 6, 3, "B-01"));
  launcher.answer = false;
  dialogs.clear();
  dialog->_apply_to_form();
  ASSERT_EQ(launcher.payloads.size(), 1u);
  EXPECT_EQ(launcher.payloads_at_call, (std::vector<size_t>{1}));  // applied came first
  EXPECT_EQ(launcher.payloads[0]["summary"]["totalLength"], 6.0);
  EXPECT_FALSE(dialog->_committed_marks.contains("B-01"));
  EXPECT_TRUE(dialogs.records().empty());

  launcher.answer = true;
  dialog->_apply_to_form();
  EXPECT_EQ(launcher.calls, 2);
  EXPECT_TRUE(dialog->_committed_marks.contains("B-01"));
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].title, "Simpan ke Form");
  EXPECT_EQ(dialogs.records()[0].text, "Data tersimpan");
  // The beam workspace hands the payload over once.
  EXPECT_TRUE(launcher.tie_layout_payloads.empty());
  EXPECT_EQ(dialog->get_sketch_payload()["committed_marks"], Json::array({"B-01"}));
}

TEST(BeamSketchDialog, PayloadNumbersFromTheSupports) {
  const Json rect{{"support_type", "column"}, {"width_mm", 300}, {"depth_mm", 600}, {"axis", "x"}};
  BeamSketchOptions options;
  options.beam_mark = "B-01";
  options.segments = Json::array({span(0, 0, 6, 0, "B-01"), span(6, 0, 12, 0, "B-01"), span(0, 5, 6, 5, "B-02")});
  options.support_nodes = Json::array({node(0, 0, rect), node(6, 0, rect), node(0, 5, rect)});
  auto dialog = make(options);
  EXPECT_NEAR(dialog->_segment_clear_length_m(dialog->_segments[0]), 5.7, 1e-9);
  Json summary = dialog->get_sketch_payload()["summary"];
  EXPECT_EQ(summary["startSupportMark"], "S-1");
  EXPECT_EQ(summary["endSupportMark"], "S-3");
  EXPECT_EQ(summary["internalSupportMarks"], Json::array({"S-2"}));
  // (12, 0) of this mark has no props; (6, 5) of B-02 is not counted.
  EXPECT_EQ(summary["missingSupportNodeProps"], 1);
  EXPECT_NEAR(summary["concreteClearLength"].get<double>(), 5.7 + 5.85, 1e-9);
  const Json payload = dialog->get_sketch_payload();
  EXPECT_EQ(payload["support_nodes"].size(), 3u);
  EXPECT_EQ(payload["active_segments"].size(), 2u);
}

TEST(BeamSketchDialog, ArcsKeepTheirCurveLengthAndSpansShowTheirProperties) {
  Json arc = span(0, 0, 10, 0, "B-01");
  arc["shape"] = "arc";
  BeamSketchOptions options;
  options.beam_mark = "B-01";
  options.segments = Json::array({span(0, -3, 0, 0, "B-01"), arc});
  options.support_nodes = Json::array({node(0, 0, Json{{"support_type", "column"}}),
                                       node(10, 0, Json{{"support_type", "column"}})});
  auto dialog = make(options);
  const double curve = dialog->_segments[1]["length_m"].get<double>();
  EXPECT_GT(curve, 10.0);
  dialog->tie_height_input->setValue(650);
  EXPECT_NEAR(dialog->_segments[1]["length_m"].get<double>(), curve, 1e-9);
  dialog->_selected_segment_index = 0;
  dialog->_remove_selected_segment();
  ASSERT_EQ(dialog->_segments.size(), 1u);
  EXPECT_NEAR(dialog->_segments[0]["length_m"].get<double>(), curve, 1e-9);
  dialog->_undo_last_action();
  ASSERT_EQ(dialog->_segments.size(), 2u);
  EXPECT_NEAR(dialog->_segments[1]["length_m"].get<double>(), curve, 1e-9);

  const ProbeBeam::PropertyRows rows = dialog->_segment_properties_rows(1);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0].second, "B-01-2");
  // The clear length takes half a 300 mm face off each end (the chord runs along x).
  EXPECT_EQ(rows[2].first, "Panjang Segment Bersih");
  EXPECT_EQ(rows[2].second, QString::fromStdString(bs::_properties_mm_text(curve - 0.3)));
  EXPECT_TRUE(dialog->_segment_properties_rows(7).empty());
}

// Spans of 4 m and 3 m between 300 mm columns: each span's properties count its stirrups on
// its clear 3.7 m and 2.7 m, as its row of the stored beam does: 2 x 10 + 13 and 2 x 7 + 10.
TEST(BeamSketchDialog, SpanPropertiesCountTheStirrupsOfTheClearSpan) {
  BeamSketchOptions options;
  options.beam_mark = "B-01";
  options.segments = Json::array({span(0, 0, 4, 0, "B-01"), span(4, 0, 7, 0, "B-01")});
  options.support_nodes = Json::array({node(0, 0, Json{{"support_type", "column"}}),
                                       node(4, 0, Json{{"support_type", "column"}}),
                                       node(7, 0, Json{{"support_type", "column"}})});
  auto dialog = make(options);
  const auto stirrups = [&](int index) {
    for (const auto& [label, value] : dialog->_segment_properties_rows(index)) {
      if (label == "Qty Stirrup (pcs)") return value;
    }
    return QString();
  };
  EXPECT_EQ(stirrups(0), "33");
  EXPECT_EQ(stirrups(1), "24");
}

TEST(BeamSketchDialog, TheWorkspaceLooksWhole) {
  BeamSketchOptions options;
  options.beam_mark = "B-01";
  options.segments = Json::array({span(0, 0, 6, 0, "B-01"), span(6, 0, 6, 4, "B-01"), span(6, 4, 12, 4, "B-02")});
  options.support_nodes = Json::array(
      {node(6, 4, Json{{"support_type", "column_round"}}), node(0, 0, Json{{"support_type", "column"}})});
  options.selected_segment_index = 1;
  auto dialog = make(options);
  dialog->setWindowState(Qt::WindowNoState);
  dialog->setMinimumSize(0, 0);
  for (const QSize size : {QSize(1366, 728), QSize(1920, 1080)}) {
    const QImage image = test::save_grab(*dialog, QStringLiteral("beam_sketch_dialog_%1").arg(size.width()),
                                         size.width(), size.height());
    EXPECT_EQ(image.size(), size);
    // On a full HD screen every bottom group shows without scrolling.
    if (size.width() == 1920) {
      EXPECT_EQ(dialog->bottom_panels_scroll->horizontalScrollBar()->maximum(), 0);
    }
    // The canvas keeps the height the strip leaves.
    EXPECT_GT(dialog->canvas->height(), size.height() - 139 - 40);
  }
}

}  // namespace
}  // namespace kalvoro::ui
