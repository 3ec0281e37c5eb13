// The planner's workspace dialog: its frame, the Panels and Managers menus in the
// planner's top bar, "Simpan ke Form" and Cancel, and its first show maximised.
#include "ui/kit/window_fit.h"
#include "ui/architecture/room_plan_workspace_dialog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTableWidget>
#include <QToolButton>

#include <cstdlib>

#include "support/room_plan_documents.h"
#include "ui/architecture/room_plan_helpers.h"
#include "ui/kit/scripted_dialog_responder.h"

namespace kalvoro::ui {
namespace {

using Dialog = SmartRoomFloorPlannerWorkspaceDialog;

// Returns the labels of a button's menu in the order they are shown, so a comparison with a list
// checks the order as well as the names. The button must already have a menu, because the pointer
// is used unchecked.
QStringList menu_entries(QToolButton* button) {
  QStringList texts;
  for (QAction* action : button->menu()->actions()) texts << action->text();
  return texts;
}

TEST(RoomPlanWorkspaceDialog, FrameMenusAndTopBarPlaces) {
  Dialog dialog(test::two_room_plan());
  EXPECT_EQ(dialog.windowTitle(), "Deziv Adev Ozazi Rirevud Workspace");
  // The expected size goes through the same cap as the dialog's, so the check holds on any screen:
  // with an available area of 1366 x 728 both sides become 1366 x 728, not 1580 x 920.
  EXPECT_EQ(dialog.size(), capped_to_area(QSize(1580, 920), available_screen_area(&dialog)));
  EXPECT_EQ(dialog.planner_form->_draft.outer_segments.size(), 4u) << "restored from the given draft";
  EXPECT_EQ(dialog.planner_form->parentWidget(), &dialog);

  EXPECT_EQ(dialog.panels_btn->text(), "Panels");
  EXPECT_EQ(dialog.panels_btn->popupMode(), QToolButton::InstantPopup);
  EXPECT_EQ(menu_entries(dialog.panels_btn), QStringList({"Plan Setup", "Finish", "Warnings"}));
  EXPECT_EQ(dialog.managers_btn->text(), "Managers");
  EXPECT_EQ(menu_entries(dialog.managers_btn), QStringList({"Finish Template Manager"}));
  EXPECT_EQ(dialog.panels_btn->height(), 24);

  // Panels and Managers right after the plan code and floor fields; the dialog's two
  // buttons at the right end, after the planner's own.
  QHBoxLayout* bar = dialog.planner_form->top_bar_layout;
  // Layout positions count from zero, so 2 and 3 leave exactly two items, 0 and 1, before the
  // menus. Adding anything further left in the bar shifts both numbers.
  EXPECT_EQ(bar->indexOf(dialog.panels_btn), 2);
  EXPECT_EQ(bar->indexOf(dialog.managers_btn), 3);
  // The right end is measured from count(), so the planner can gain buttons of its own without
  // breaking this, as long as Cancel stays last and the save button next to last.
  EXPECT_EQ(bar->indexOf(dialog.cancel_btn), bar->count() - 1);
  EXPECT_EQ(bar->indexOf(dialog.save_to_form_btn), bar->count() - 2);
  EXPECT_GT(bar->indexOf(dialog.save_to_form_btn), bar->indexOf(dialog.planner_form->save_btn));

  // Each Panels entry opens the planner's panel of that name.
  dialog.panels_btn->menu()->actions()[2]->trigger();
  // The panel is looked up by its lowercase key, not by its menu label. The lookup has to follow
  // the trigger, and the assertion stops the test before an end iterator would be dereferenced.
  const auto found = dialog.planner_form->_planner_panel_dialogs.find("warnings");
  ASSERT_NE(found, dialog.planner_form->_planner_panel_dialogs.end());
  EXPECT_TRUE(found->second->isVisible());
  EXPECT_EQ(found->second->parentWidget(), &dialog);

  // The manager opens on the planner's current templates.
  ScriptedDialogResponder dialogs;
  // The answer is queued before the menu entry is triggered, since the manager opens and is
  // answered inside that call. The callback checks the live table, and its return value becomes
  // the manager's result. The cast to a reference throws if some other dialog opens.
  dialogs.push(ScriptedAnswer::dialog([](QDialog& manager) {
    EXPECT_EQ(dynamic_cast<room_plan::FinishTemplateManagerDialog&>(manager).table()->rowCount(), 4);
    return int(QDialog::Rejected);
  }));
  dialog.managers_btn->menu()->actions()[0]->trigger();
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].title, "Finish Template Manager");
}

TEST(RoomPlanWorkspaceDialog, SimpanKeFormKeepsThePlannerDraftAndCancelKeepsNothing) {
  // Starting from an empty object proves that what is saved later comes from the planner's state
  // at the click and not from the constructor's argument.
  Dialog saved(Json::object());
  EXPECT_TRUE(saved.planner_form->_draft.outer_segments.empty());
  saved.planner_form->restore_draft_data(test::two_room_plan());
  saved.planner_form->plan_code_top->setText("P-2");
  // Filling the planner alone must not publish anything; saved_data() stays empty until the save
  // button is clicked.
  EXPECT_TRUE(saved.saved_data().empty());
  saved.save_to_form_btn->click();
  EXPECT_EQ(saved.result(), QDialog::Accepted);
  EXPECT_EQ(saved.saved_data(), saved.planner_form->export_draft_data());
  EXPECT_EQ(saved.saved_data()["plan_code"], "P-2");

  // This draft is loaded but never edited, so Cancel closes at once and no scripted answer is
  // needed.
  Dialog cancelled(test::two_room_plan());
  cancelled.cancel_btn->click();
  EXPECT_EQ(cancelled.result(), QDialog::Rejected);
  EXPECT_TRUE(cancelled.saved_data().empty());
}

TEST(RoomPlanWorkspaceDialog, EscapeOnlyDisarmsAndCancelAsksWhileThePlanChanged) {
  // Declared before the dialogs so that it is destroyed after them and covers every question they
  // raise.
  ScriptedDialogResponder dialogs;
  Dialog dialog(test::two_room_plan());
  // A new QDialog's result() is already Rejected, so it cannot tell an open dialog from a
  // cancelled one. Counting finished signals can.
  QSignalSpy finished(&dialog, &QDialog::finished);
  dialog.planner_form->_handle_tool_action("outer");
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_EQ(dialog.planner_form->active_tool(), "select");
  // The first Escape put the armed tool back to "select". The second finds nothing armed and still
  // must not close the dialog, although QDialog closes on Escape by default.
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_EQ(finished.count(), 0);
  // A tool changed is no change of the plan: Cancel closes without asking.
  dialog.planner_form->_handle_tool_action("door");
  dialog.cancel_btn->click();
  EXPECT_EQ(finished.count(), 1);
  EXPECT_TRUE(dialogs.records().empty());

  Dialog changed(test::two_room_plan());
  changed.planner_form->plan_code_top->setText("P-9");
  // "Batal" answers the question by staying in the dialog, which is why the same dialog can be
  // asked again below with its edit intact.
  dialogs.push(ScriptedAnswer::click("Batal"));
  changed.cancel_btn->click();
  ASSERT_EQ(dialogs.records().size(), 1u);
  QStringList offered = dialogs.records()[0].options;
  // Sorted because only the set of choices matters here, not the order of the buttons.
  offered.sort();
  EXPECT_EQ(offered, (QStringList{"Batal", "Buang", "Simpan"}));
  EXPECT_TRUE(changed.saved_data().empty());
  dialogs.push(ScriptedAnswer::click("Simpan"));
  // Calling reject() directly must ask the same question as the Cancel button. Answering "Simpan"
  // turns the rejection into an accept, with the edited plan code in the saved data.
  changed.reject();
  EXPECT_EQ(changed.result(), QDialog::Accepted);
  EXPECT_EQ(changed.saved_data()["plan_code"], "P-9");

  Dialog discarded(test::two_room_plan());
  discarded.planner_form->plan_code_top->setText("P-10");
  dialogs.push(ScriptedAnswer::click("Buang"));
  discarded.cancel_btn->click();
  EXPECT_EQ(discarded.result(), QDialog::Rejected);
  EXPECT_TRUE(discarded.saved_data().empty());
  EXPECT_TRUE(dialogs.script_errors().empty());
}

TEST(RoomPlanWorkspaceDialog, FirstShowIsMaximisedLaterShowsKeepTheUsersState) {
  Dialog dialog(test::two_room_plan());
  dialog.show();
  QApplication::processEvents();
  EXPECT_TRUE(dialog.windowState() & Qt::WindowMaximized);
  // Runs only when the variable names a folder. It leaves the maximised state to grab at a fixed
  // size; the steps after it set the window state themselves, so the test ends the same way with
  // or without the picture.
  if (const char* keep = std::getenv("KALVORO_KEEP_GRABS")) {
    dialog.showNormal();
    dialog.resize(1580, 920);
    QApplication::processEvents();
    dialog.grab().save(QString(keep) + "/floor_finish_workspace.png");
  }
  dialog.hide();
  // Stands in for a user who restored the window. The second show must leave that state alone, so
  // maximising has to be tied to the first show and not to every one.
  dialog.setWindowState(Qt::WindowNoState);
  dialog.show();
  QApplication::processEvents();
  EXPECT_FALSE(dialog.windowState() & Qt::WindowMaximized);
}

}  // namespace
}  // namespace kalvoro::ui
