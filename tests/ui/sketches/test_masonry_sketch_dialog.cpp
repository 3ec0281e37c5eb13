// The masonry sketch workspace built offscreen through create<>: the state its options
// become, what the widgets show after construction, the floating top panel, the finish
// editor's seeding (which must rewrite nothing stored), and the derived-dialog contract.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>

#include "support/test_env.h"
#include "ui/kit/scripted_dialog_responder.h"
#include "ui/kit/window_fit.h"
#include "ui/sketches/masonry_sketch_canvas.h"
#include "core/architecture/masonry_sketch_state.h"
#include "ui/sketches/masonry_sketch_dialog.h"
#include "ui/sketches/sketch_widget_style.h"

namespace kalvoro::ui {
namespace {

using architecture::MasonryWallPayload;

// The workspace with its protected operations in reach of the tests.
class ProbeDialog : public MasonrySketchDialog {
 public:
  using MasonrySketchDialog::MasonrySketchDialog;
  using MasonrySketchDialog::_current_finish_editor_state;
  using MasonrySketchDialog::_current_plaster_payload;
  using MasonrySketchDialog::_current_spec_payload;
  using MasonrySketchDialog::_handle_finish_editor_change;
  using MasonrySketchDialog::_position_top_canvas_panel;
};

// A derived sketch: its member is set in its constructor, and its overrides must already
// run inside initialise().
class DerivedDialog : public MasonrySketchDialog {
 public:
  // own_label gets its value only after the base constructor has returned, and a virtual call made
  // in that constructor would not reach this class. A log entry that holds "BW" therefore proves
  // that the override ran on a fully built object.
  explicit DerivedDialog(const MasonrySketchOptions& options) : MasonrySketchDialog(options), own_label("BW") {}
  QString own_label;
  // The log keeps the order of the calls, so a test can check which step came first and which came
  // last, not just that each one ran.
  QStringList calls;
  int initialise_ran = 0;

 protected:
  // The base runs first, so "after-base" can be the last entry only if every logged call of the
  // base's setup happened before it returned. A load put off to the event loop would land behind
  // it.
  void initialise() override {
    MasonrySketchDialog::initialise();
    ++initialise_ran;
    calls << "after-base";
  }
  // The entry is written before the base is called, so anything the base triggers in turn is
  // logged after it.
  void _sync_segment_angle_ui() override {
    calls << "angle:" + own_label;
    MasonrySketchDialog::_sync_segment_angle_ui();
  }
  void _load_finish_editor_from_selection() override {
    // The canvas pointer is tested at the moment of the call: "none" in the log would mean the
    // editor was loaded before the canvas existed.
    calls << "finish:" + own_label + ":" + (canvas ? "canvas" : "none");
    MasonrySketchDialog::_load_finish_editor_from_selection();
  }
};

// The rows form an open U: 3 m to the right, 2 m up, 3 m back. Each starts where the one before
// ends. The heights differ (3.2 and 3.0) so that a test can tell which segment a value came from,
// and the last row has none.
Json three_segments() {
  return Json::array({Json{{"start_x", 0.0}, {"start_y", 0.0}, {"end_x", 3.0}, {"end_y", 0.0}, {"height_m", 3.2}},
                      Json{{"start_x", 3.0}, {"start_y", 0.0}, {"end_x", 3.0}, {"end_y", 2.0}, {"height_m", 3.0}},
                      Json{{"start_x", 3.0}, {"start_y", 2.0}, {"end_x", 0.0}, {"end_y", 2.0}}});
}

// The unique_ptr takes over the raw pointer that create<> hands back, so each dialog dies with its
// test. Going through create<> rather than a bare constructor is what gets initialise() run.
std::unique_ptr<ProbeDialog> make(const MasonrySketchOptions& options = {}) {
  return std::unique_ptr<ProbeDialog>(MasonrySketchDialog::create<ProbeDialog>(options));
}

// The responder is set up before the dialog is made, so that a question asked during construction
// would end up in its records. An empty record is the proof that a plain opening asks nothing.
TEST(MasonrySketchDialog, NoOptionsGiveTheDefaultsAndAskNothing) {
  ScriptedDialogResponder dialogs;
  auto dialog = make();
  QSignalSpy applied(dialog.get(), &MasonrySketchDialog::applied);
  EXPECT_TRUE(dialogs.records().empty());
  EXPECT_EQ(applied.count(), 0);
  EXPECT_FALSE(dialog->isVisible());
  // The maximised state is only a flag here: it is set while the window is still hidden and takes
  // effect when the window is shown.
  EXPECT_TRUE(dialog->windowState() & Qt::WindowMaximized);
  EXPECT_EQ(dialog->windowTitle(), "Masonry Wall & Wall Finish Sketch Workspace");

  EXPECT_TRUE(dialog->_segments.empty());
  EXPECT_EQ(dialog->_segment_prefix, "MW");
  EXPECT_EQ(dialog->mark_edit->text(), "MW");
  EXPECT_EQ(dialog->floor_edit->text(), "");
  // The size fields hold millimetres while the options and stored rows hold metres, so a 4 m wall
  // reads 4000 here.
  EXPECT_EQ(dialog->segment_height->value(), 4000);
  EXPECT_EQ(dialog->wall_thickness->value(), 100);
  EXPECT_EQ(dialog->kp_length->value(), 4000);
  EXPECT_EQ(dialog->bp_length->value(), 1000);
  EXPECT_EQ(dialog->k_width->value(), 300);
  EXPECT_EQ(dialog->k_depth->value(), 600);
  EXPECT_EQ(dialog->kp_concrete->currentText(), "K225");
  EXPECT_EQ(dialog->wall_type_combo->currentData().toString(), "AAC 100");
  EXPECT_EQ(dialog->wall_core_material->text(), "AAC Block");
  EXPECT_DOUBLE_EQ(dialog->wall_coverage->value(), 10.0);
  // Coverage follows the wall type or product until the manual switch is set, so the field starts
  // locked.
  EXPECT_FALSE(dialog->wall_coverage->isEnabled());

  EXPECT_TRUE(dialog->plaster_enabled->isChecked());
  EXPECT_EQ(dialog->plaster_side->currentData().toString(), "both");
  EXPECT_EQ(dialog->plaster_mode->currentData().toString(), "conventional_plaster");
  EXPECT_DOUBLE_EQ(dialog->plaster_thickness->value(), 15.0);
  EXPECT_EQ(dialog->plaster_mix_ratio->currentData().toString(), "1:4");
  EXPECT_EQ(dialog->plaster_instant_product->currentData().toString(), "custom");
  // The product list matters only to the instant plaster mode. With conventional plaster the mix
  // ratio is open instead.
  EXPECT_FALSE(dialog->plaster_instant_product->isEnabled());

  EXPECT_FALSE(dialog->acian_enabled->isChecked());
  EXPECT_EQ(dialog->acian_side->currentData().toString(), "both");
  EXPECT_EQ(dialog->acian_height_mode->currentData().toString(), "full_wall");
  EXPECT_EQ(dialog->acian_custom_height->value(), 4000);
  EXPECT_DOUBLE_EQ(dialog->acian_coverage->value(), 20.0);
  EXPECT_FALSE(dialog->wall_finish_enabled->isChecked());
  EXPECT_EQ(dialog->wall_finish_side->currentData().toString(), "side_a");
  EXPECT_EQ(dialog->wall_finish_custom_height->value(), 1500);
  EXPECT_DOUBLE_EQ(dialog->wall_finish_waste->value(), 5.0);
  EXPECT_DOUBLE_EQ(dialog->wall_finish_coverage->value(), 4.0);
  // With both layers off there is nothing to describe, so the summary falls back to its text for a
  // segment without an assignment.
  EXPECT_EQ(dialog->segment_finish_summary->text(), "Segmen ini belum punya assignment acian / wall finish.");
  EXPECT_FALSE(dialog->_active_top_canvas_panel.has_value());
  EXPECT_TRUE(dialog->_history.empty());
}

// Each case changes one or a few options and is then checked against the same five fields, so a
// limit on one field that leaks into another shows up as well.
TEST(MasonrySketchDialog, OptionsBecomeTheFirstValuesOfTheFields) {
  struct Case {
    const char* name;
    MasonrySketchOptions options;
    // Wall height and column length are listed apart, although both come from
    // default_wall_height_m, because the two fields do not stop at the same upper limit.
    double height_mm, thickness_mm, kp_length_mm;
    QString mark;
    int kp_width;
  };
  MasonrySketchOptions zero_height;
  // Zero is a given value, not a missing one: it is raised to the fields' floor of 100 mm instead
  // of becoming the 4000 mm default.
  zero_height.default_wall_height_m = 0;
  MasonrySketchOptions nan_height;
  // NaN compares false with everything, so a plain range clamp cannot be relied on to catch it. It
  // must be replaced by the 4 m default before it reaches a field.
  nan_height.default_wall_height_m = std::numeric_limits<double>::quiet_NaN();
  MasonrySketchOptions thin;
  // 0.005 m is 5 mm, under the thickness field's floor, so the field shows 50.
  thin.wall_thickness_m = 0.005;
  MasonrySketchOptions tall;
  // 25 m is 25000 mm. The segment height stops at 20000, while the column length takes the full
  // 25000.
  tall.default_wall_height_m = 25.0;
  MasonrySketchOptions prefixed;
  // Prefix and mark hold nothing but spaces, so both count as not given and "MW" takes their
  // place.
  prefixed.segment_prefix = " ";
  prefixed.mark = "   ";
  // The zero width ends at 100. The depth of 180.7 loses its fraction and becomes 180, not 181,
  // which is checked after the loop.
  prefixed.practical_defaults = Json{{"width_mm", 0}, {"depth_mm", 180.7}};
  MasonrySketchOptions prefix_only;
  // With a prefix and no mark, the mark field takes the prefix, so "BW" shows there.
  prefix_only.segment_prefix = "BW";
  const Case cases[] = {
      {"zero height", zero_height, 100, 100, 100, "MW", 100},
      {"height that is no number", nan_height, 4000, 100, 4000, "MW", 100},
      {"thin wall", thin, 4000, 50, 4000, "MW", 100},
      {"tall wall", tall, 20000, 100, 25000, "MW", 100},
      {"blank mark", prefixed, 4000, 100, 4000, "MW", 100},
      {"prefix as mark", prefix_only, 4000, 100, 4000, "BW", 100},
  };
  for (const Case& c : cases) {
    // The checks are the same lines for each case, so the name in the trace is what tells a reader
    // which row failed.
    SCOPED_TRACE(c.name);
    auto dialog = make(c.options);
    EXPECT_EQ(dialog->segment_height->value(), c.height_mm);
    EXPECT_EQ(dialog->wall_thickness->value(), c.thickness_mm);
    EXPECT_EQ(dialog->kp_length->value(), c.kp_length_mm);
    EXPECT_EQ(dialog->mark_edit->text(), c.mark);
    EXPECT_EQ(dialog->kp_width->value(), c.kp_width);
  }
  // The table has no column for the column depth or the stored prefix, so the blank case is built
  // once more to check them.
  auto blank = make(prefixed);
  EXPECT_EQ(blank->kp_depth->value(), 180);
  EXPECT_EQ(blank->_segment_prefix, "MW");
}

TEST(MasonrySketchDialog, SelectionAndSpecificationAreNormalised) {
  MasonrySketchOptions options;
  options.segments = three_segments();
  // With three segments the valid indices are 0 to 2: 7 and -2 are dropped and the repeated 1
  // counts once, which leaves {1}.
  options.selected_segment_indices = {1, 7, -2, 1};
  // The stored name carries a plaster suffix that is no part of the wall type, so it is cut back
  // to "Clay Brick 120". The coverage text uses a decimal comma and must read as 8.5, not 8 or 85.
  options.spec_data = MasonryWallPayload::from_json(Json{{"mwTypeName", "Clay Brick 120 + Plaster 2 Side"}, {"mwAdhesiveCoverage", "8,5 m2/sak"}});
  auto dialog = make(options);
  EXPECT_EQ(dialog->_selected_segment_indices, (std::set<int>{1}));
  EXPECT_EQ(dialog->_spec_data["mwTypeName"], "Clay Brick 120");
  EXPECT_EQ(dialog->wall_type_combo->currentData().toString(), "Clay Brick 120");
  EXPECT_DOUBLE_EQ(dialog->_spec_data["mwCoveragePerBag"].get<double>(), 8.5);
  // The stored thickness (here the option's) goes back over the wall type's own.
  EXPECT_EQ(dialog->wall_thickness->value(), 100);
  EXPECT_EQ(dialog->wall_core_material->text(), "Clay Brick");
  // After opening, a change of type is an edit and brings the type's own 150 mm with it. While
  // loading, the stored thickness wins instead.
  dialog->wall_type_combo->setCurrentIndex(dialog->wall_type_combo->findData("Concrete Block 150"));
  EXPECT_EQ(dialog->wall_thickness->value(), 150);
  EXPECT_EQ(dialog->wall_core_material->text(), "Concrete Block");

  // An index past the last segment is kept as the primary index but never enters the set of
  // selected segments, so no edit can be aimed at a segment that does not exist.
  options.selected_segment_index = 7;
  options.selected_segment_indices.clear();
  auto outside = make(options);
  EXPECT_EQ(outside->_selected_segment_index, 7);
  EXPECT_TRUE(outside->_selected_segment_indices.empty());

  // A valid primary segment sets the practical lengths: its height of 3.2 m gives the column 3200,
  // and its run from x = 0 to x = 3 gives the beam 3000.
  options.selected_segment_index = 0;
  auto primary = make(options);
  EXPECT_EQ(primary->kp_length->value(), 3200);
  EXPECT_EQ(primary->bp_length->value(), 3000);
}

// Old or hand-entered records can hold names the lists lack and zeros that look like missing
// values. Opening and reading back must return both unchanged.
TEST(MasonrySketchDialog, StoredValuesAreKeptEvenWhenNoListOffersThem) {
  MasonrySketchOptions options;
  options.practical_defaults = Json{{"concrete", "K350"}};
  // Wiremesh takes the place of main bars in the beam, so the beam's diameter is locked. The
  // column's defaults have no wiremesh, so its own diameter stays open.
  options.practical_beam_defaults = Json{{"concrete", "K225"}, {"wiremesh", true}};
  // Waste and coverage are stored as 0 on purpose: code that treats zero as missing would put a
  // default in their place. Manual mode also keeps the wall type from filling in the coverage.
  options.spec_data = MasonryWallPayload::from_json(Json{{"mwTypeName", "Batako Lokal"}, {"mwWaste", 0}, {"mwCoreMaterial", "Batako"},
                           {"mwThickness", 0.14}, {"mwCoverageMode", "manual"}, {"mwCoveragePerBag", 0}});
  options.plaster_defaults = MasonryWallPayload::from_json(Json{{"mwPlasterMode", "spray_plaster"}, {"mwPlasterMixRatio", "1:6"},
                                  {"mwPlasterThicknessMm", 0}, {"mwPlasterCoveragePerBag", 0}});
  auto dialog = make(options);
  EXPECT_EQ(dialog->kp_concrete->currentText(), "K350");
  EXPECT_EQ(dialog->kp_concrete->count(), 7);
  EXPECT_EQ(dialog->bp_concrete->currentText(), "K225");
  EXPECT_FALSE(dialog->bp_main_dia->isEnabled());
  EXPECT_TRUE(dialog->kp_main_dia->isEnabled());
  EXPECT_DOUBLE_EQ(dialog->plaster_thickness->value(), 0.0);
  EXPECT_DOUBLE_EQ(dialog->plaster_coverage->value(), 0.0);

  // The payload closes the round trip: 0.14 m is shown as 140 mm and must come back as 0.14,
  // without drifting to a list type's thickness.
  const Json spec = dialog->_current_spec_payload();
  EXPECT_EQ(spec["mwTypeName"], "Batako Lokal");
  EXPECT_EQ(spec["mwCoreMaterial"], "Batako");
  EXPECT_DOUBLE_EQ(spec["mwThickness"].get<double>(), 0.14);
  EXPECT_DOUBLE_EQ(spec["mwWaste"].get<double>(), 0.0);
  EXPECT_EQ(spec["mwCoverageMode"], "manual");
  EXPECT_DOUBLE_EQ(spec["mwCoveragePerBag"].get<double>(), 0.0);
  const Json plaster = dialog->_current_plaster_payload();
  EXPECT_EQ(plaster["mwPlasterMode"], "spray_plaster");
  EXPECT_EQ(plaster["mwPlasterMixRatio"], "1:6");
  EXPECT_DOUBLE_EQ(plaster["mwPlasterThicknessMm"].get<double>(), 0.0);

  // A stored zero in a segment's row loads as zero.
  MasonrySketchOptions zero_row;
  zero_row.segments = three_segments();
  // The selected segment is the one the row below belongs to. With another selection the editor
  // would show its defaults of 20, 5 and 4, and the zeros would go untested.
  zero_row.selected_segment_index = 1;
  zero_row.finish_assignments = Json::array({Json{{"segment_index", 1},
                                                  {"acian_enabled", true},
                                                  {"acian_coverage_per_bag", 0},
                                                  {"wall_finish_enabled", true},
                                                  {"wall_finish_waste", 0},
                                                  {"wall_finish_coverage_per_bag", 0}}});
  auto zeros = make(zero_row);
  EXPECT_DOUBLE_EQ(zeros->acian_coverage->value(), 0.0);
  EXPECT_DOUBLE_EQ(zeros->wall_finish_waste->value(), 0.0);
  EXPECT_DOUBLE_EQ(zeros->wall_finish_coverage->value(), 0.0);
}

// Filling the widgets fires the same change signals as a user's edit. If loading did not hold
// those back, the editor would write its half-filled state over the stored rows and defaults.
TEST(MasonrySketchDialog, OpeningRewritesNoFinishDefaultsAndNoStoredAssignment) {
  MasonrySketchOptions options;
  options.segments = three_segments();
  // Two targets, but only segment 0 has a row. A write during opening would add a second row for
  // segment 2, which the size check below would catch.
  options.selected_segment_indices = {0, 2};
  options.selected_segment_index = 0;
  options.finish_assignments = Json::array({Json{{"segment_index", 0},
                                                 {"wall_finish_enabled", true},
                                                 {"wall_finish_material", "Keramik 30x30"},
                                                 {"wall_finish_size_label", "30x30"},
                                                 {"wall_finish_custom_height_m", 1.2},
                                                 {"wall_finish_waste", 3.0}}});
  // The defaults name another material and a template whose waste is 9, while the stored row says
  // 3. A mix-up between the two sources changes a checked value.
  options.finish_editor_defaults = MasonryWallPayload::from_json(Json{{"mwWallFinishTemplateMark", "T1"}, {"mwWallFinishMaterial", "Granit"}});
  // The trailing 7 is not an object and must be skipped, which leaves one template row.
  options.wall_finish_template_rows =
      Json::array({Json{{"template_mark", "T1"}, {"display", "Template 1"}, {"waste", 9}, {"material", "Granit"}}, 7});
  options.wall_finish_material_rows =
      Json::array({Json{{"material", "Granit"}, {"size_label", "60x60"}, {"waste", 8}},
                   Json{{"material", "Keramik 30x30"}, {"display", "Keramik"}}});
  auto dialog = make(options);
  // The dialog keeps the normalised form of the defaults, so the expected value goes through the
  // same function instead of being compared with the raw options.
  const Json expected_defaults =
      kalvoro::architecture::normalize_sketch_finish_editor_defaults(options.finish_editor_defaults, 4.0).values;
  EXPECT_EQ(dialog->_finish_editor_defaults, expected_defaults);
  ASSERT_EQ(dialog->_finish_assignments.size(), 1u);
  EXPECT_EQ(dialog->_finish_assignments[0]["segment_index"], 0);
  EXPECT_DOUBLE_EQ(dialog->_finish_assignments[0]["wall_finish_waste"].get<double>(), 3.0);
  EXPECT_EQ(dialog->_wall_finish_template_rows.size(), 1u);
  // The editor shows the primary segment's assignment.
  EXPECT_TRUE(dialog->wall_finish_enabled->isChecked());
  // The list shows a row's display text, while the assignment and the summary keep the material's
  // own name. That is why "Keramik" here and "Keramik 30x30" below are the same choice.
  EXPECT_EQ(dialog->wall_finish_material->currentText(), "Keramik");
  EXPECT_DOUBLE_EQ(dialog->wall_finish_waste->value(), 3.0);
  // The row names no side, so the summary shows the default Side A. Its height of 1.2 m is written
  // as 1200 mm.
  EXPECT_EQ(dialog->segment_finish_summary->text(), "Keramik 30x30 30x30 Side A H 1200 mm");

  // A real edit afterwards writes to both targets.
  dialog->acian_enabled->setChecked(true);
  // Segment 0 has its row changed and segment 2 gains one. Segment 1 is not selected and gets
  // none.
  ASSERT_EQ(dialog->_finish_assignments.size(), 2u);
  EXPECT_EQ(dialog->_finish_assignments[1]["segment_index"], 2);
  EXPECT_EQ(dialog->_finish_assignments[1]["acian_enabled"], true);
  // The switch belongs to the selected segments: segments without an assignment stay bare.
  EXPECT_EQ(dialog->_finish_editor_defaults["mwAcianEnabled"], false);

  // Choosing the template is an edit: it fills the fields and stores them.
  dialog->wall_finish_template->setCurrentIndex(1);
  // Index 0 is the placeholder, so index 1 is T1. Its waste of 9 replaces the stored 3 in the row
  // itself, not just in the field.
  EXPECT_DOUBLE_EQ(dialog->_finish_assignments[0]["wall_finish_waste"].get<double>(), 9.0);
  EXPECT_EQ(dialog->_finish_assignments[0]["wall_finish_material"], "Granit");
}

// With no segment selected there is no row to write to, so the switch goes to the defaults. With
// targets, as in the test before, the switch leaves the defaults alone.
TEST(MasonrySketchDialog, AnEditorChangeWithoutTargetsOnlySetsTheDefaults) {
  auto dialog = make();
  dialog->acian_enabled->setChecked(true);
  EXPECT_EQ(dialog->_finish_editor_defaults["mwAcianEnabled"], true);
  EXPECT_TRUE(dialog->_finish_assignments.empty());
  EXPECT_TRUE(dialog->acian_coverage->isEnabled());
  // The custom height opens only for a custom height mode. Switching the layer on leaves the mode
  // at full wall, so the field stays locked.
  EXPECT_FALSE(dialog->acian_custom_height->isEnabled());
  EXPECT_EQ(dialog->segment_finish_summary->text(), "Acian 2 Sides Full Wall");
}

TEST(MasonrySketchDialog, OnlyTheSpecificationTooltipsRemain) {
  auto dialog = make();
  QStringList tips;
  // findChildren searches all levels below the dialog but leaves out the dialog itself, so its own
  // tooltip is checked apart.
  for (QWidget* widget : dialog->findChildren<QWidget*>())
    if (!widget->toolTip().isEmpty()) tips << widget->toolTip();
  // An exact count catches a tooltip that was lost as well as one that slipped back in.
  EXPECT_EQ(tips.size(), 8);
  EXPECT_TRUE(dialog->toolTip().isEmpty());
  EXPECT_EQ(dialog->wall_coverage_manual->toolTip(), "Aktifkan bila coverage ingin diisi manual.");
  EXPECT_EQ(dialog->specification_group->toolTip(),
            "Pengaturan spesifikasi host masonry. Tooltip lain di workspace ini dimatikan agar tampilan tetap bersih.");
}

TEST(MasonrySketchDialog, TheTopPanelOpensBesideItsButtonAndToggles) {
  auto dialog = make();
  dialog->resize(1300, 696);
  dialog->show();
  // Positions and visibility are settled only once the window is really up, so the clicks and the
  // geometry checks wait for it.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));

  QTest::mouseClick(dialog->plaster_toolbar_btn, Qt::LeftButton);
  EXPECT_EQ(dialog->_active_top_canvas_panel, QString("plaster"));
  EXPECT_TRUE(dialog->plaster_toolbar_btn->isChecked());
  EXPECT_TRUE(dialog->plaster_group->isVisible());
  EXPECT_FALSE(dialog->finish_group->isVisible());
  // The panel is a direct child of the dialog, so the button's corner is mapped into the dialog's
  // coordinates before the two are compared.
  const QPoint corner = dialog->plaster_toolbar_btn->mapTo(dialog.get(), dialog->plaster_toolbar_btn->rect().topRight());
  // The panel leaves 8 px beside the button and lines up with its top edge. A top edge above the
  // dialog would be pulled down to 0.
  EXPECT_EQ(dialog->top_canvas_panel_body->pos(), QPoint(corner.x() + 8, std::max(0, corner.y())));
  EXPECT_GE(dialog->top_canvas_panel_body->width(), 224);

  // Clicking the other button swaps the content in one step: the old button is released and its
  // group hidden, with no need to close the panel first.
  QTest::mouseClick(dialog->finish_toolbar_btn, Qt::LeftButton);
  EXPECT_EQ(dialog->_active_top_canvas_panel, QString("finish"));
  EXPECT_FALSE(dialog->plaster_toolbar_btn->isChecked());
  EXPECT_TRUE(dialog->finish_toolbar_btn->isChecked());
  EXPECT_TRUE(dialog->finish_group->isVisible());
  EXPECT_FALSE(dialog->plaster_group->isVisible());

  // A second click on the button of the open panel closes it, and the stored panel name is cleared
  // along with the button's checked state.
  QTest::mouseClick(dialog->finish_toolbar_btn, Qt::LeftButton);
  EXPECT_FALSE(dialog->_active_top_canvas_panel.has_value());
  EXPECT_FALSE(dialog->finish_toolbar_btn->isChecked());
  EXPECT_FALSE(dialog->top_canvas_panel_body->isVisible());
}

TEST(MasonrySketchDialog, ThePanelIsClampedAndCutToTheDialog) {
  auto dialog = make();
  // The dialog's own minimum size depends on the screen, so it is lifted here to let the test
  // choose the size.
  dialog->setMinimumSize(0, 0);
  dialog->resize(1300, 696);
  dialog->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  QTest::mouseClick(dialog->finish_toolbar_btn, Qt::LeftButton);
  // The wanted size is read while the finish group is showing, since the hint depends on the
  // panel's content.
  const QSize hint = dialog->top_canvas_panel_body->sizeHint();
  // QRect::right() is the last pixel inside the rectangle, so 1 is added to get the true edge. At
  // a width of 1300 the panel must end at 1288 or before.
  EXPECT_LE(dialog->top_canvas_panel_body->geometry().right() + 1, dialog->width() - 12);
  EXPECT_LE(dialog->top_canvas_panel_body->height(), hint.height());

  // The layout cannot shrink below its minimum, so the placement is checked directly.
  dialog->setFixedSize(1300, 300);
  dialog->_position_top_canvas_panel();
  const int y = dialog->top_canvas_panel_body->y();
  // The height is what is left under the panel's top, less a 12 px margin, but at least 120 and at
  // most the wanted height. With y = 40 that leaves 248; with y = 200 only 88 would remain, so 120
  // applies.
  EXPECT_EQ(dialog->top_canvas_panel_body->height(), std::min(hint.height(), std::max(120, 300 - y - 12)));
}

TEST(MasonrySketchDialog, TheLayoutKeepsTheStructureDerivedSketchesRelyOn) {
  auto dialog = make();
  // qobject_cast gives null for a layout of another class, so each cast is asserted before use: a
  // changed structure then fails the test instead of crashing it.
  auto* root = qobject_cast<QVBoxLayout*>(dialog->layout());
  ASSERT_NE(root, nullptr);
  auto* title_row = qobject_cast<QHBoxLayout*>(root->itemAt(0)->layout());
  ASSERT_NE(title_row, nullptr);
  EXPECT_EQ(title_row->itemAt(0)->widget(), dialog->title_label);
  auto* body = qobject_cast<QGridLayout*>(root->itemAt(1)->layout());
  ASSERT_NE(body, nullptr);
  // The grid's middle column belongs to the canvas area, with the bottom strip in the row below
  // it. Derived sketches insert their widgets by these cells, so moving one breaks them.
  EXPECT_EQ(body->itemAtPosition(0, 0)->widget(), dialog->tool_panel);
  EXPECT_EQ(body->itemAtPosition(0, 2)->widget(), dialog->right_panel);
  EXPECT_EQ(body->itemAtPosition(1, 1)->widget(), dialog->bottom_strip);
  EXPECT_NE(qobject_cast<QGridLayout*>(dialog->segment_group->layout()), nullptr);
  EXPECT_EQ(dialog->segment_group->parentWidget(), dialog->tool_panel);
  EXPECT_NE(qobject_cast<QGridLayout*>(dialog->k_group->layout()), nullptr);
  EXPECT_EQ(dialog->k_group->parentWidget(), dialog->bottom_strip_body);
  EXPECT_NE(qobject_cast<QHBoxLayout*>(dialog->bottom_strip_body->layout()), nullptr);
  EXPECT_EQ(dialog->add_k_btn->parentWidget(), dialog->tool_panel);
  // The panel hangs on the dialog itself, not on a layout cell, so it can float over the canvas
  // without pushing other widgets aside.
  EXPECT_EQ(dialog->top_canvas_panel_body->parentWidget(), dialog.get());
  // The dialog is never shown here, so isVisible() would be false for every child. isHidden()
  // tells whether the label itself was hidden.
  EXPECT_TRUE(dialog->selection_label->isHidden());
  EXPECT_EQ(dialog->start_node_label->text(), "Titik awal MW berikutnya: node terakhir.");
  EXPECT_EQ(dialog->save_top_btn->text(), "Simpan ke Form");
}

TEST(MasonrySketchDialog, ThePrintPageReachesTheCanvasAndTheRefresh) {
  MasonrySketchOptions options;
  options.segments = three_segments();
  auto dialog = make(options);
  // The canvas is read by name through Qt's property system, without the dialog's class. Renaming
  // the property would still compile and fail only at run time.
  EXPECT_EQ(dialog->property("canvas").value<QWidget*>(), dialog->canvas);
  dialog->_segments = Json::array({three_segments()[0]});
  // The call goes by name too and returns true only if the method is known to the meta-object, so
  // _refresh_view must stay a slot or be marked invokable.
  EXPECT_TRUE(QMetaObject::invokeMethod(dialog.get(), "_refresh_view"));
  dialog->canvas->resize(600, 400);
  // grab() makes the canvas paint at once, so the shortened segment list is really drawn and not
  // just stored.
  dialog->canvas->grab();
  const auto* canvas = dialog->canvas;
  EXPECT_EQ(canvas->_selected_segment_index, -1);
}

TEST(MasonrySketchDialog, TheWindowIsSizedForItsScreen) {
  auto dialog = make();
  // The screen's area may be missing, so it is asserted before it is read.
  const std::optional<QRect> area = _available_screen_geometry(dialog.get());
  ASSERT_TRUE(area.has_value());
  const auto sizes = kalvoro::architecture::sketch_window_sizes(
      kalvoro::architecture::ScreenArea{area->width(), area->height()});
  // Never more than the screen offers.
  EXPECT_EQ(dialog->minimumSize(), capped_to_area(QSize(sizes.minimum_width, sizes.minimum_height), area));
}

// The canvas takes the height the toolbar and the bottom strip leave, so its lower part never
// lies under the strip: at the window a 1366 x 728 screen gives, and larger.
TEST(MasonrySketchDialog, TheCanvasEndsAboveTheBottomStrip) {
  MasonrySketchOptions options;
  options.segments = three_segments();
  auto dialog = make(options);
  // The dialog starts out maximised, and a maximised window would take the screen's size instead
  // of the sizes set below.
  dialog->setWindowState(Qt::WindowNoState);
  // Both sizes come from fixed screen areas, so the result does not depend on the machine that
  // runs the test.
  const auto small = kalvoro::architecture::sketch_window_sizes(kalvoro::architecture::ScreenArea{1366, 728});
  const auto large = kalvoro::architecture::sketch_window_sizes(kalvoro::architecture::ScreenArea{1920, 1040});
  // As on that screen, whatever screen the test runs on.
  dialog->setMinimumSize(small.minimum_width, small.minimum_height);
  dialog->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  // For each of the two screens, both the proposed window size and the full area are tried, since
  // the layout shares out its spare height anew at each size.
  for (const QSize size : {QSize(small.width, small.height), QSize(1366, 728), QSize(large.width, large.height),
                           QSize(1920, 1040)}) {
    // Width and height are packed into one number for the failure message: 1366 x 728 reads
    // 13660728.
    SCOPED_TRACE(size.width() * 10000 + size.height());
    dialog->resize(size);
    // A resize is laid out through events, so they are processed before any child's position is
    // read.
    QApplication::processEvents();
    // A minimum size larger than the wanted one would silently win, and the checks would then run
    // on another size than the trace names.
    ASSERT_EQ(dialog->size(), size);
    // Canvas and strip may have different parents, so both are mapped into the dialog's
    // coordinates before they are compared.
    const QRect canvas(dialog->canvas->mapTo(dialog.get(), QPoint(0, 0)), dialog->canvas->size());
    const QRect strip(dialog->bottom_strip->mapTo(dialog.get(), QPoint(0, 0)), dialog->bottom_strip->size());
    // bottom() is the last row inside the canvas, so the strict comparison lets the two touch but
    // not share a row.
    EXPECT_LT(canvas.bottom(), strip.top());
    EXPECT_LE(strip.bottom(), size.height());
    // Nearly all of the height left above the strip is the canvas's.
    EXPECT_GT(canvas.height(), strip.top() - 60);
    // With the variable set to a folder, the picture is kept for a look by eye. It is taken at the
    // smallest window only, where space is tightest.
    if (const char* keep = std::getenv("KALVORO_KEEP_GRABS"); keep && size == QSize(small.width, small.height))
      dialog->grab().save(QString(keep) + "/masonry_sketch_dialog_696.png");
  }
}

TEST(MasonrySketchDialog, SpecificationFieldsFollowProductAndWallType) {
  MasonrySketchOptions options;
  // Two products share a name and differ by brand, and the last has nothing but its name. Between
  // them they cover a readable coverage, an unreadable one and none at all.
  options.material_rows = Json::array(
      {Json{{"product_name", "Perekat AAC"}, {"brand", "Merek A"}, {"coverage", "12 m2/sak"}, {"package", "40 kg"},
            {"thickness", "3 mm"}},
       Json{{"product_name", "Perekat AAC"}, {"brand", "Merek B"}, {"coverage", "-"}},
       Json{{"product_name", "Perekat Polos"}}});
  options.spec_data = MasonryWallPayload::from_json(Json{{"mwAdhesiveProduct", "Perekat AAC"}, {"mwAdhesiveBrand", "Merek B"}});
  auto dialog = make(options);
  // The name alone fits two rows, so the brand decides. Merek B is the second row, and the
  // placeholder at index 0 moves it to 2.
  EXPECT_EQ(dialog->wall_adhesive_product->currentIndex(), 2);
  // No readable coverage: the wall type's (10.0 for AAC 100).
  EXPECT_DOUBLE_EQ(dialog->wall_coverage->value(), 10.0);
  EXPECT_EQ(dialog->wall_adhesive_info->text(), "Coverage: -");

  dialog->wall_adhesive_product->setCurrentIndex(1);
  EXPECT_DOUBLE_EQ(dialog->wall_coverage->value(), 12.0);
  EXPECT_EQ(dialog->wall_adhesive_info->text(), "40 kg | Coverage: 12 m2/sak | Ketebalan: 3 mm");
  dialog->wall_adhesive_product->setCurrentIndex(3);
  // The row gives no package, coverage or thickness to join, so a general text stands in for an
  // empty line.
  EXPECT_EQ(dialog->wall_adhesive_info->text(), "Produk terpilih.");
  dialog->wall_type_combo->setCurrentIndex(dialog->wall_type_combo->findData("Clay Brick 120"));
  // Neither the chosen product nor this wall type offers a coverage, so the field drops to 0
  // instead of keeping the last number.
  EXPECT_DOUBLE_EQ(dialog->wall_coverage->value(), 0.0);
  EXPECT_EQ(dialog->wall_thickness->value(), 120);

  dialog->wall_coverage_manual->setChecked(true);
  EXPECT_TRUE(dialog->wall_coverage->isEnabled());
  dialog->wall_coverage->setValue(7.25);
  // The product's 12 would fill the field in automatic mode. In manual mode the typed 7.25 must
  // survive the change of product.
  dialog->wall_adhesive_product->setCurrentIndex(1);
  EXPECT_DOUBLE_EQ(dialog->wall_coverage->value(), 7.25);
  const Json spec = dialog->_current_spec_payload();
  EXPECT_EQ(spec["mwCoverageMode"], "manual");
  EXPECT_EQ(spec["mwAdhesiveProduct"], "Perekat AAC");
  EXPECT_EQ(spec["mwAdhesiveBrand"], "Merek A");
  // The product's own coverage text is stored beside the manual figure, so the record shows both
  // what the product says and what was used.
  EXPECT_EQ(spec["mwAdhesiveCoverage"], "12 m2/sak");
  dialog->wall_thickness->setValue(50);
  // The field's 50 mm goes back into the payload as metres.
  EXPECT_DOUBLE_EQ(dialog->_current_spec_payload()["mwThickness"].get<double>(), 0.05);
}

TEST(MasonrySketchDialog, AProductTextGivesItsFirstNumberAsTheCoverage) {
  // The seeded product text, as the form reads it: 3.5, not the wall type's 10.0.
  MasonrySketchOptions options;
  // The text holds a sign before the number, a decimal comma and a second number, 10. Only the
  // first number counts, so the result is 3.5.
  options.material_rows = Json::array({Json{{"product_name", "NM-380 Perekat Bata Ringan"}, {"brand", "Nusamortar"},
                                            {"coverage", "± 3,5 m² / sak (bata 10 cm)"}}});
  options.spec_data = MasonryWallPayload::from_json(Json{{"mwAdhesiveProduct", "NM-380 Perekat Bata Ringan"}, {"mwAdhesiveBrand", "Nusamortar"},
                           {"mwAdhesiveCoverage", "± 3,5 m² / sak (bata 10 cm)"}});
  auto dialog = make(options);
  EXPECT_DOUBLE_EQ(dialog->wall_coverage->value(), 3.5);
  EXPECT_DOUBLE_EQ(dialog->_spec_data["mwCoveragePerBag"].get<double>(), 3.5);
  // Going to no product and back shows that the 3.5 is worked out again from the product's text,
  // not just left over from loading.
  dialog->wall_adhesive_product->setCurrentIndex(0);
  EXPECT_DOUBLE_EQ(dialog->wall_coverage->value(), 10.0);  // no product: the wall type's
  dialog->wall_adhesive_product->setCurrentIndex(1);
  EXPECT_DOUBLE_EQ(dialog->_current_spec_payload()["mwCoveragePerBag"].get<double>(), 3.5);
}

TEST(MasonrySketchDialog, PlasterControlsFollowModeAndProduct) {
  auto dialog = make();
  EXPECT_TRUE(dialog->plaster_mix_ratio->isEnabled());
  EXPECT_EQ(dialog->plaster_basis_label->text(), "Plaster default pasangan bata. Ubah sisi/material bila diperlukan.");
  // The mode decides which of two fields applies: the mix ratio is for plaster mixed on site, the
  // product list for instant plaster.
  dialog->plaster_mode->setCurrentIndex(dialog->plaster_mode->findData("instant_plaster"));
  EXPECT_FALSE(dialog->plaster_mix_ratio->isEnabled());
  EXPECT_TRUE(dialog->plaster_instant_product->isEnabled());
  // Choosing a listed product fills in its coverage and the basis line. The payload then carries
  // the product's label and reference thickness beside its key.
  dialog->plaster_instant_product->setCurrentIndex(dialog->plaster_instant_product->findData("demix_a3"));
  EXPECT_DOUBLE_EQ(dialog->plaster_coverage->value(), 20.0);
  EXPECT_EQ(dialog->plaster_basis_label->text(), "Basis produk: 1.5 mm / 20.00 m2 per sak");
  const Json plaster = dialog->_current_plaster_payload();
  EXPECT_EQ(plaster["mwPlasterInstantProduct"], "demix_a3");
  EXPECT_EQ(plaster["mwPlasterInstantProductLabel"], "Demix A3 (Acian Plester)");
  EXPECT_DOUBLE_EQ(plaster["mwPlasterReferenceThicknessMm"].get<double>(), 1.5);
  dialog->plaster_enabled->setChecked(false);
  // The fields are of different widget classes, and a braced list in a range-for needs one common
  // type, hence the casts.
  for (QWidget* field : {static_cast<QWidget*>(dialog->plaster_side), static_cast<QWidget*>(dialog->plaster_thickness),
                         static_cast<QWidget*>(dialog->plaster_coverage)})
    EXPECT_FALSE(field->isEnabled());
}

TEST(MasonrySketchDialog, TemplatesAndMaterialsFillTheEditorForTheTargets) {
  MasonrySketchOptions options;
  options.segments = three_segments();
  options.selected_segment_index = 1;
  // The template has no display text, so its mark is shown instead, and its empty custom height
  // must not overwrite the field's 1500. The row with a blank mark is left out of the list.
  options.wall_finish_template_rows =
      Json::array({Json{{"template_mark", "T-7"}, {"waste", 7.5}, {"coverage_per_bag", 5}, {"apply_side", "both"},
                        {"height_mode", "full_wall"}, {"custom_height_m", ""}},
                   Json{{"template_mark", " "}}});
  options.wall_finish_material_rows =
      Json::array({Json{{"material", "Granit"}, {"display", "Granit 60"}, {"size_label", "60x60"}, {"waste", 6}}});
  auto dialog = make(options);
  // One usable template and the placeholder make two entries.
  ASSERT_EQ(dialog->wall_finish_template->count(), 2);
  EXPECT_EQ(dialog->wall_finish_template->itemText(1), "T-7");
  EXPECT_EQ(dialog->wall_finish_material->itemText(0), "Ketik / pilih material");

  // Choosing a template also switches the wall finish on. Without that the edit would leave
  // segment 1 with no active layer and so with no row.
  dialog->wall_finish_template->setCurrentIndex(1);
  EXPECT_TRUE(dialog->wall_finish_enabled->isChecked());
  EXPECT_DOUBLE_EQ(dialog->wall_finish_waste->value(), 7.5);
  EXPECT_DOUBLE_EQ(dialog->wall_finish_coverage->value(), 5.0);
  EXPECT_EQ(dialog->wall_finish_custom_height->value(), 1500);
  ASSERT_EQ(dialog->_finish_assignments.size(), 1u);
  // The reference points into the dialog's own array, which later edits may rebuild. It is read
  // only before the next edit, and the checks after that index the array afresh.
  const Json& row = dialog->_finish_assignments[0];
  EXPECT_EQ(row["segment_index"], 1);
  EXPECT_EQ(row["wall_finish_side"], "both");
  EXPECT_EQ(row["wall_finish_template_mark"], "T-7");
  EXPECT_DOUBLE_EQ(row["wall_finish_waste"].get<double>(), 7.5);

  // The latest choice wins: the material's waste of 6 replaces the 7.5 that the template had set.
  dialog->wall_finish_material->setCurrentIndex(1);
  EXPECT_EQ(dialog->wall_finish_size->text(), "60x60");
  EXPECT_EQ(dialog->_finish_assignments[0]["wall_finish_material"], "Granit");
  EXPECT_DOUBLE_EQ(dialog->_finish_assignments[0]["wall_finish_waste"].get<double>(), 6.0);

  // Both layers off removes the segment's row.
  dialog->wall_finish_enabled->setChecked(false);
  EXPECT_TRUE(dialog->_finish_assignments.empty());
  EXPECT_EQ(dialog->segment_finish_summary->text(), "Segmen ini belum punya assignment acian / wall finish.");
}

TEST(MasonrySketchDialog, ANewMarkStartsANewFamilyAndKeepsTheDrawnOne) {
  MasonrySketchOptions options;
  options.segments = three_segments();
  auto dialog = make(options);
  dialog->mark_edit->setText("MW");
  // setText() does not emit editingFinished, so the signal is sent by hand to stand for the user
  // leaving the field.
  emit dialog->mark_edit->editingFinished();
  EXPECT_EQ(dialog->_segments[0]["base_mark"], "MW");

  dialog->mark_edit->setText(" DK ");
  emit dialog->mark_edit->editingFinished();
  EXPECT_EQ(dialog->_segment_prefix, "DK");
  EXPECT_EQ(dialog->canvas->_segment_prefix, "DK");
  // The rows came without a base mark and hold "MW" from before the change. Only segments drawn
  // later belong to the new family, so a rename must not touch these.
  for (const Json& row : dialog->_segments) EXPECT_EQ(row["base_mark"], "MW");

  // A blank mark is not accepted as a prefix, so the last valid one stays in force.
  dialog->mark_edit->setText("  ");
  emit dialog->mark_edit->editingFinished();
  EXPECT_EQ(dialog->_segment_prefix, "DK");
}

TEST(MasonrySketchDialog, TheWorkspaceClosesWhenItsLauncherGoesAway) {
  auto launcher = std::make_unique<QObject>();
  MasonrySketchOptions options;
  options.launcher = launcher.get();
  auto dialog = make(options);
  // The dialog only watches its launcher and does not own it. The reference turns null by itself
  // when the launcher is destroyed.
  EXPECT_EQ(dialog->_launcher.data(), launcher.get());
  dialog->show();
  QSignalSpy rejected(dialog.get(), &QDialog::rejected);
  // Destroying the launcher rejects the dialog within this very call, so the count is checked
  // without running the event loop.
  launcher.reset();
  EXPECT_EQ(rejected.count(), 1);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(dialog->_launcher.isNull());
}

TEST(MasonrySketchDialog, ADerivedDialogsOverridesRunDuringInitialise) {
  MasonrySketchOptions options;
  options.segment_prefix = "BW";
  std::unique_ptr<DerivedDialog> dialog(MasonrySketchDialog::create<DerivedDialog>(options));
  EXPECT_EQ(dialog->initialise_ran, 1);
  // The size is asserted first, because front() and back() on an empty list are not allowed.
  ASSERT_GE(dialog->calls.size(), 3);
  EXPECT_EQ(dialog->calls.front(), "angle:BW");
  EXPECT_TRUE(dialog->calls.contains("finish:BW:canvas"));
  EXPECT_EQ(dialog->calls.back(), "after-base");
  // The closing synchronisation and the first refresh each load the editor.
  EXPECT_EQ(dialog->calls.count("finish:BW:canvas"), 2);
}

TEST(MasonrySketchDialog, TheWorkspaceLooksWhole) {
  MasonrySketchOptions options;
  options.segments = three_segments();
  options.selected_segment_index = 0;
  options.material_rows = Json::array({Json{{"product_name", "Perekat AAC"}, {"display", "Perekat AAC 40 kg"},
                                            {"coverage", "10 m2/sak"}, {"package", "40 kg"}}});
  auto dialog = make(options);
  dialog->setWindowState(Qt::WindowNoState);
  // The fixed size makes the picture's width predictable for the check below.
  dialog->resize(1366, 728);
  dialog->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  QTest::mouseClick(dialog->finish_toolbar_btn, Qt::LeftButton);
  const QImage image = dialog->grab().toImage();
  EXPECT_EQ(image.width(), 1366);
  const std::filesystem::path out = test::temp_root() / "masonry_sketch_dialog.png";
  EXPECT_TRUE(image.save(QString::fromStdString(out.string())));
  // The picture in the test's temporary folder is always written. A second copy goes to the named
  // folder only when the variable is set.
  if (const char* keep = std::getenv("KALVORO_KEEP_GRABS")) image.save(QString(keep) + "/masonry_sketch_dialog.png");
  // The finish panel is still open, so this click swaps the panels, and the second picture shows
  // the plaster group after a change of mode.
  QTest::mouseClick(dialog->plaster_toolbar_btn, Qt::LeftButton);
  dialog->plaster_mode->setCurrentIndex(1);
  const QImage plaster = dialog->grab().toImage();
  EXPECT_TRUE(dialog->plaster_group->isVisible());
  if (const char* keep = std::getenv("KALVORO_KEEP_GRABS")) plaster.save(QString(keep) + "/masonry_sketch_plaster.png");
}

}  // namespace
}  // namespace kalvoro::ui
