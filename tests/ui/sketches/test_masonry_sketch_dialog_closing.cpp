// Closing the masonry workspace: Escape cancels only what is armed, and "Cancel" asks
// "Simpan", "Buang" or "Batal" while the drawing holds changes not yet saved to the form.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "ui/kit/scripted_dialog_responder.h"
#include "ui/sketches/masonry_sketch_canvas.h"
#include "ui/sketches/masonry_sketch_dialog.h"

namespace kalvoro::ui {
namespace {

std::unique_ptr<MasonrySketchDialog> make() {
  return std::unique_ptr<MasonrySketchDialog>(MasonrySketchDialog::create<MasonrySketchDialog>(MasonrySketchOptions{}));
}

TEST(MasonrySketchClosing, EscapeCancelsTheArmedHandleAndNeverCloses) {
  ScriptedDialogResponder dialogs;
  auto dialog = make();
  dialog->add_segment_btn->click();
  QSignalSpy finished(dialog.get(), &QDialog::finished);
  dialog->canvas->arm_stretch_handle(0, "end");
  ASSERT_TRUE(dialog->canvas->stretch_handle_armed());
  QTest::keyClick(dialog.get(), Qt::Key_Escape);
  EXPECT_FALSE(dialog->canvas->stretch_handle_armed());
  QTest::keyClick(dialog.get(), Qt::Key_Escape);
  EXPECT_EQ(finished.count(), 0);
  EXPECT_EQ(dialog->_segments.size(), 1u);
  EXPECT_TRUE(dialogs.records().empty());
}

TEST(MasonrySketchClosing, CancelAsksWhileChangesAreUnsaved) {
  ScriptedDialogResponder dialogs;
  auto dialog = make();
  QSignalSpy finished(dialog.get(), &QDialog::finished);
  QSignalSpy applied(dialog.get(), &MasonrySketchDialog::applied);

  // Nothing drawn: closes at once.
  dialog->cancel_top_btn->click();
  EXPECT_EQ(finished.count(), 1);
  EXPECT_TRUE(dialogs.records().empty());

  // Drawn: "Batal" stays, "Buang" closes keeping nothing.
  dialog->add_segment_btn->click();
  dialogs.push(ScriptedAnswer::click("Batal"));
  dialog->cancel_top_btn->click();
  ASSERT_EQ(dialogs.records().size(), 1u);
  QStringList offered = dialogs.records()[0].options;
  offered.sort();
  EXPECT_EQ(offered, (QStringList{"Batal", "Buang", "Simpan"}));
  EXPECT_EQ(finished.count(), 1);
  dialogs.push(ScriptedAnswer::click("Buang"));
  dialog->cancel_top_btn->click();
  EXPECT_EQ(finished.count(), 2);
  EXPECT_EQ(applied.count(), 0);

  // "Simpan" hands the drawing to the form before closing.
  dialog->add_segment_btn->click();
  dialogs.push(ScriptedAnswer::click("Simpan"));
  dialog->reject();
  ASSERT_EQ(applied.count(), 1);
  EXPECT_EQ(applied.at(0).at(0).value<Json>()["segments"].size(), 2u);
  EXPECT_EQ(finished.count(), 3);

  // Saved and only the selection changed since: closes without asking.
  dialogs.clear();
  dialog->save_top_btn->click();
  dialog->_selected_segment_index = 0;
  dialog->reject();
  EXPECT_EQ(finished.count(), 4);
  EXPECT_TRUE(dialogs.records_of(DialogKind::CustomMessageBox).empty());
  EXPECT_TRUE(dialogs.script_errors().empty());
}

}  // namespace
}  // namespace kalvoro::ui
