// The wall finish panel workspace offscreen: metre inputs, openings with their height,
// the payload without no-skirting edges, its boxes and menus, and the look.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include <memory>

#include "ui/kit/scripted_dialog_responder.h"
#include "ui/sketches/floor_finish_sketch_canvas.h"
#include "ui/sketches/wall_finish_sketch_dialog.h"

namespace kalvoro::ui {
namespace {

// Drives the wall finish sketch dialog through its input fields and handlers, then checks the
// stored edges and openings, the labels and the emitted payload. The tests build a panel edge by
// edge or seed it through options, and an opening is accepted once the boundary is closed. Prompts
// are answered from a queue that must be filled before the call that opens them. Lengths are in
// metres throughout.
constexpr double kTolerance = 1e-9;

// The using-declarations make these inherited handlers public, so a test can call them directly
// instead of finding the button or menu behind each one.
class ProbeWallFinish : public WallFinishSketchDialog {
 public:
  using WallFinishSketchDialog::WallFinishSketchDialog;
  using FloorFinishSketchDialog::_add_segment;
  using FloorFinishSketchDialog::_add_void;
  using FloorFinishSketchDialog::_apply_to_form;
  using FloorFinishSketchDialog::_close_boundary;
  using FloorFinishSketchDialog::_show_segment_context_menu;
  using FloorFinishSketchDialog::_show_void_context_menu;
};

// The raw pointer from create is owned by the unique_ptr, so the dialog is destroyed at the end of
// the test.
std::unique_ptr<ProbeWallFinish> open(const WallFinishSketchOptions& options = {}) {
  return std::unique_ptr<ProbeWallFinish>(FloorFinishSketchDialog::create<ProbeWallFinish>(options));
}

// The fields are filled before _add_segment, which takes its direction and length from them. The
// direction must be one of the combo's data values, since findData returns -1 otherwise and the
// selection would be cleared.
void add_edge(ProbeWallFinish& dialog, const QString& direction, double metres) {
  dialog.segment_direction->setCurrentIndex(dialog.segment_direction->findData(direction));
  dialog.segment_length->setValue(metres);
  dialog._add_segment();
}

TEST(WallFinishSketchDialog, TypesMetresAndStartsAtTenCentimetres) {
  auto dialog = open();
  EXPECT_EQ(dialog->windowTitle(), "Wall Finish Sketch Workspace");
  EXPECT_DOUBLE_EQ(dialog->segment_length->value(), 0.1);
  EXPECT_DOUBLE_EQ(dialog->void_width->value(), 0.1);
  EXPECT_DOUBLE_EQ(dialog->void_length->value(), 0.1);
  EXPECT_EQ(dialog->segment_length->suffix(), " m");
  EXPECT_TRUE(dialog->toggle_no_skirting_btn->isHidden());
  // Nothing was typed, so the edge comes from the starting values of the fields: 0.1 m to the
  // right.
  dialog->_add_segment();
  ASSERT_EQ(dialog->_segments.size(), 1u);
  EXPECT_NEAR(dialog->_segments[0]["length_m"].get<double>(), 0.1, kTolerance);

  // The first edge ended at (0.10, 0.00), so 45 m up from there puts the next start at (0.10,
  // 45.00).
  add_edge(*dialog, "up", 45.00);
  EXPECT_NEAR(dialog->_segments[1]["length_m"].get<double>(), 45.0, kTolerance);
  EXPECT_EQ(dialog->selection_label->text(), "Segmen terpilih: E-2 | 45.00 m");
  EXPECT_EQ(dialog->node_label->text(), "Titik awal panel berikutnya: (0.10, 45.00)");
}

TEST(WallFinishSketchDialog, OpeningsNeedAClosedPanelAndKeepTheirHeight) {
  ScriptedDialogResponder dialogs;
  auto dialog = open();
  add_edge(*dialog, "right", 4.0);
  add_edge(*dialog, "up", 3.0);
  add_edge(*dialog, "left", 4.0);
  EXPECT_EQ(dialog->output_status_label->text(), "Perimeter: 11.00 m | Boundary: belum tertutup");
  // Three edges of 4, 3 and 4 m leave the left side open, so the request must end in one warning
  // and store no opening.
  dialog->_add_void();
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].kind, DialogKind::Warning);
  EXPECT_EQ(dialogs.records()[0].title, "Wall Finish Sketch");
  EXPECT_EQ(dialogs.records()[0].text, "Boundary harus tertutup sebelum menambah opening / cutout.");
  EXPECT_TRUE(dialog->_voids.empty());

  // Closing adds the missing 3 m edge back to the origin, which takes the perimeter from 11 to 14
  // m.
  dialog->_close_boundary();
  EXPECT_EQ(dialog->output_status_label->text(), "Perimeter: 14.00 m | Boundary: tertutup");
  dialog->void_width->setValue(1.20);
  dialog->void_length->setValue(2.10);
  dialog->_add_void();
  ASSERT_EQ(dialog->_voids.size(), 1u);
  // This reference points into the dialog's own list, so no opening may be added or removed while
  // it is in use.
  const Json& opening = dialog->_voids[0];
  EXPECT_NEAR(opening["width_m"].get<double>(), 1.2, kTolerance);
  EXPECT_NEAR(opening["length_m"].get<double>(), 2.1, kTolerance);
  // The height repeats the length field, so the two must stay equal: 2.1 m each.
  EXPECT_NEAR(opening["height_m"].get<double>(), 2.1, kTolerance);
  // With no position given, the opening lands in the middle of the 4 by 3 m panel, at (2.0, 1.5).
  EXPECT_NEAR(opening["center_x"].get<double>(), 2.0, kTolerance);
  EXPECT_NEAR(opening["center_y"].get<double>(), 1.5, kTolerance);
  // The net area is 4 x 3 = 12.00 less 1.20 x 2.10 = 2.52, which leaves 9.48.
  EXPECT_EQ(dialog->boundary_status_label->text(), "Gross Area: 12.00 m2 | Void Area: 2.52 m2 | Net Area: 9.48 m2");

  QSignalSpy applied(dialog.get(), &FloorFinishSketchDialog::applied);
  dialog->_apply_to_form();
  ASSERT_EQ(applied.count(), 1);
  const Json payload = applied.at(0).at(0).value<Json>();
  EXPECT_FALSE(payload.contains("no_skirting_segments"));
  EXPECT_EQ(payload.size(), 6u);
  EXPECT_EQ(payload["summary"]["panel_count"], 4);
  // No edge is excluded from skirting here, so both totals are the full perimeter.
  EXPECT_EQ(payload["summary"]["skirting_m"], payload["summary"]["perimeter_m"]);
}

TEST(WallFinishSketchDialog, CutoutMenuEditsWidthAndHeight) {
  ScriptedDialogResponder dialogs;
  WallFinishSketchOptions options;
  options.segments = Json::array({Json{{"direction", "right"}, {"length_m", 4.0}}, Json{{"direction", "up"}, {"length_m", 3.0}},
                                  Json{{"direction", "left"}, {"length_m", 4.0}}, Json{{"direction", "down"}, {"length_m", 3.0}}});
  // The opening is seeded without height_m, so the height checked below has to be supplied by the
  // dialog.
  options.voids = Json::array({Json{{"center_x", 1.0}, {"center_y", 1.0}, {"width_m", 0.8}, {"length_m", 1.5}}});
  auto dialog = open(options);
  // Answers are used in the order the prompts appear: the menu, then width, then height.
  dialogs.push(ScriptedAnswer::menu("Edit Cutout")).push(ScriptedAnswer::number(0.9)).push(ScriptedAnswer::number(1.5));
  dialog->_show_void_context_menu(0, {});
  ASSERT_EQ(dialogs.records().size(), 3u);
  EXPECT_EQ(dialogs.records()[0].options, (QStringList{"Edit Cutout", "Hapus Void"}));
  EXPECT_EQ(dialogs.records()[1].text, "Width (m):");
  EXPECT_EQ(dialogs.records()[2].text, "Height (m):");
  EXPECT_EQ(dialogs.records()[2].title, "Wall Finish Sketch");
  EXPECT_NEAR(dialog->_voids[0]["height_m"].get<double>(), 1.5, kTolerance);
  EXPECT_NEAR(dialog->_voids[0]["width_m"].get<double>(), 0.9, kTolerance);

  // The records were not cleared, so this menu is record 3, the direction choice record 4 and the
  // length prompt record 5.
  dialogs.push(ScriptedAnswer::menu("Edit Edge")).push(ScriptedAnswer::choose("Right")).push(ScriptedAnswer::number(5.0));
  dialog->_show_segment_context_menu(0, {});
  EXPECT_EQ(dialogs.records()[3].options, (QStringList{"Edit Edge", "Hapus Edge"}));
  EXPECT_EQ(dialogs.records()[5].text, "Length (m):");
  EXPECT_NEAR(dialog->_segments[0]["length_m"].get<double>(), 5.0, kTolerance);
  // The edge grew from 4 to 5 m, and the opening's centre shifts by the same 1 m, from 1.0 to 2.0.
  EXPECT_NEAR(dialog->_voids[0]["center_x"].get<double>(), 2.0, kTolerance);  // moved with the later edges
  // Catches any mismatch between the script and the prompts that the checks above did not notice.
  EXPECT_TRUE(dialogs.script_errors().isEmpty()) << dialogs.script_errors().join("; ").toStdString();
}

TEST(WallFinishSketchDialogLooks, Grab) {
  WallFinishSketchOptions options;
  options.segments = Json::array({Json{{"direction", "right"}, {"length_m", 6.0}}, Json{{"direction", "up"}, {"length_m", 3.2}},
                                  Json{{"direction", "left"}, {"length_m", 6.0}}, Json{{"direction", "down"}, {"length_m", 3.2}}});
  options.voids = Json::array({Json{{"center_x", 1.5}, {"center_y", 1.05}, {"width_m", 0.9}, {"length_m", 2.1}, {"height_m", 2.1}}});
  options.selected_void_index = 0;
  auto dialog = open(options);
  // Clears a maximised state first, so that the size set next is the one that gets grabbed.
  dialog->setWindowState(Qt::WindowNoState);
  dialog->resize(1280, 820);
  dialog->show();
  QCoreApplication::processEvents();
  // The picture is written only when the variable names a folder; an ordinary run checks just the
  // summary.
  if (const QString folder = qEnvironmentVariable("KALVORO_SCREENSHOT_DIR"); !folder.isEmpty())
    dialog->grab().save(folder + "/wall_finish_sketch_dialog.png");
  EXPECT_EQ(dialog->summary_label->text(), "Edge: 4 | Void: 1 | Closed: Ya");
}

}  // namespace
}  // namespace kalvoro::ui
