// The action guard: a user action that fails shows one themed critical box with the
// caller's title and lead, never lets the failure out, and says whether the action ran.
#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <QWidget>

#include <stdexcept>

#include "core/common/errors.h"
#include "ui/kit/action_guard.h"
#include "ui/kit/scripted_dialog_responder.h"

namespace kalvoro::ui {
namespace {

TEST(ActionGuard, ShowsTheFailureInOneCriticalBoxAndAnswersWhetherTheActionRan) {
  struct Case {
    std::function<void()> action;
    QString title;
    QString lead;
    bool ran;
    QString box_text;  // empty: no box
  };
  // The failures are the program's own error, a standard exception and a thrown value that is no
  // exception at all. The last has no message to read, so a fixed text follows the lead.
  const std::vector<Case> cases = {
      {[] {}, "Export PDF Gagal", "Gagal export PDF:\n", true, {}},
      {[] { throw OperationError("File terkunci."); }, "Export PDF Gagal", "Gagal export PDF:\n", false,
       "Gagal export PDF:\nFile terkunci."},
      {[] { throw std::runtime_error("boom"); }, "Error", {}, false, "boom"},
      {[] { throw 42; }, "Error", "Failed to add item: ", false, "Terjadi kesalahan yang tidak dikenal."},
  };
  QWidget parent;
  for (const Case& c : cases) {
    // Made anew for each case and before the action runs, so the records start empty and a single
    // entry belongs to this action.
    ScriptedDialogResponder dialogs;
    EXPECT_EQ(run_user_action(&parent, c.action, c.title, c.lead), c.ran) << c.box_text.toStdString();
    if (c.box_text.isEmpty()) {
      EXPECT_TRUE(dialogs.records().empty());
      // A success must leave no box, and there is no record to look at below.
      continue;
    }
    ASSERT_EQ(dialogs.records().size(), 1u);
    EXPECT_EQ(dialogs.records()[0].kind, DialogKind::Critical);
    EXPECT_EQ(dialogs.records()[0].title, c.title);
    EXPECT_EQ(dialogs.records()[0].text, c.box_text);
  }
}

TEST(ActionGuard, ConnectedButtonsAndActionsRunGuarded) {
  ScriptedDialogResponder dialogs;
  QWidget parent;
  auto* button = new QPushButton("Hapus", &parent);
  auto* action = new QAction("Summary", &parent);
  int runs = 0;
  // The count goes up before the throw, so it proves the handler was entered even though it
  // failed.
  connect_user_action(button, &parent, [&] {
    ++runs;
    throw OperationError("Gagal menghapus.");
  });
  connect_user_action(action, &parent, [&] { ++runs; });
  button->click();
  action->trigger();
  EXPECT_EQ(runs, 2);
  // The one box is the button's; the action succeeds and adds none. No title was passed, so the
  // default is shown.
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].title, "Error");
  EXPECT_EQ(dialogs.records()[0].text, "Gagal menghapus.");
}

}  // namespace
}  // namespace kalvoro::ui
