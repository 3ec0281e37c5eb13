// Routing a project to the workspace of its scope, leaving a project, "Hapus", "Logout"
// and closing.
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTabWidget>

#include "ui/kit/qt_printers.h"
#include "ui/architecture/architecture_main_window.h"
#include "ui/forms/base_form.h"
#include "ui/shell/main_window_test_support.h"

namespace kalvoro::ui {
namespace {

using test::settle;
using test::WorkspaceTest;

TEST_F(WorkspaceTest, ArchitectureProjectMovesToAnArchitectureWindow) {
  // The window opens the project whose id is stored under this key, so it starts with a structure
  // project.
  get_database().set_setting("last_project_id", make_project("Struktur"));
  MainWindow* structure = open_window();
  ASSERT_TRUE(structure->current_project_id().has_value());
  const long long architecture_project = make_project("Rumah Arsitek", "architecture");

  // A QPointer turns null when its object is destroyed, which is how the end of the old window can
  // be checked without touching it.
  QPointer<MainWindow> old_window(structure);
  structure->load_project(architecture_project);
  // Routing replaces the window instead of changing it, so the caller's pointer is of no further
  // use and the new window has to be fetched here. From now on "structure" is only compared, never
  // dereferenced.
  MainWindow* routed = _dravik_active_window();
  ASSERT_NE(routed, nullptr);
  ASSERT_NE(routed, structure);
  auto* architecture = qobject_cast<ArchitectureMainWindow*>(routed);
  ASSERT_NE(architecture, nullptr);
  EXPECT_EQ(architecture->windowTitle(), "Kalvoro - Architecture Workspace");
  EXPECT_TRUE(architecture->isVisible());
  ASSERT_TRUE(architecture->current_project_id().has_value());
  EXPECT_EQ(*architecture->current_project_id(), architecture_project);
  EXPECT_EQ(architecture->project_scope_label->text(), "Architecture");
  ASSERT_EQ(architecture->element_tabs->count(), 3);
  EXPECT_EQ(architecture->element_tabs->tabText(0), "Masonry Wall Finish");
  EXPECT_EQ(architecture->element_tabs->tabText(1), "Floor Finish");
  EXPECT_EQ(architecture->element_tabs->tabText(2), "Ceiling");

  // The old window is destroyed by work that is still pending when load_project returns, so the
  // events must run before the check.
  settle();
  EXPECT_TRUE(old_window.isNull());  // closed and destroyed
  // The stored id has followed the project, so the next start would open the architecture project.
  EXPECT_EQ(get_database().get_setting("last_project_id"), Json(architecture_project));
  // Exactly one architecture window.
  int architecture_windows = 0;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (qobject_cast<ArchitectureMainWindow*>(widget) && widget->isVisible()) ++architecture_windows;
  }
  EXPECT_EQ(architecture_windows, 1);
}

TEST_F(WorkspaceTest, StructureProjectInTheArchitectureWindowGoesBack) {
  auto* architecture = open_window<ArchitectureMainWindow>(WindowStart::for_routing);
  const long long structure_project = make_project("Gudang");
  QPointer<MainWindow> old_window(architecture);
  architecture->load_project(structure_project);
  MainWindow* routed = _dravik_active_window();
  ASSERT_NE(routed, nullptr);
  // An ArchitectureMainWindow is also a MainWindow, so only a failed cast shows that the project
  // went back to the plain structure window.
  EXPECT_EQ(qobject_cast<ArchitectureMainWindow*>(routed), nullptr);
  ASSERT_TRUE(routed->current_project_id().has_value());
  EXPECT_EQ(*routed->current_project_id(), structure_project);
  settle();
  EXPECT_TRUE(old_window.isNull());
}

TEST_F(WorkspaceTest, UnknownScopesStayInTheStructureWindow) {
  MainWindow* window = open_window();
  const long long odd = make_project("Taman", "landscape");
  // Cleared first, so that a routing to another window would show up as a pointer that is no
  // longer null.
  _set_dravik_active_window(nullptr);
  window->load_project(odd);
  EXPECT_EQ(_dravik_active_window(), nullptr);
  ASSERT_TRUE(window->current_project_id().has_value());
  EXPECT_EQ(*window->current_project_id(), odd);
  // False means that the project stays in this window. Blanks and letter case do not count in a
  // scope, and an empty scope is treated as structure.
  EXPECT_FALSE(window->_route_project_to_workspace("  STRUCTURE ", odd));
  EXPECT_FALSE(window->_route_project_to_workspace("", odd));
}

TEST_F(WorkspaceTest, ClosingStoresTheFormDrafts) {
  const long long project = make_project("Draft");
  get_database().set_setting("last_project_id", project);
  MainWindow* window = open_window();
  window->load_tab_form(0);
  // The form exists only because its tab was loaded on the line before; created_form does the
  // looking up by the tab's key.
  auto* mark = window->created_form("beam")->field_as<QLineEdit>("beamMark");
  ASSERT_NE(mark, nullptr);
  mark->setText("B-77");
  QPointer<MainWindow> guard(window);
  window->close();
  settle();
  EXPECT_TRUE(guard.isNull());
  // Read from the store after the window is gone, so the text can only have come from what closing
  // wrote: the form's key first, then the field's.
  const Json drafts = get_database().get_project_drafts(project);
  ASSERT_TRUE(drafts.contains("beam"));
  EXPECT_EQ(drafts["beam"]["beamMark"], "B-77");
}

TEST_F(WorkspaceTest, LogoutKeepsUnsavedDraftsAndLeavesTheProject) {
  const long long project = make_project("Keluar");
  get_database().set_setting("last_project_id", project);
  MainWindow* window = open_window();
  window->load_tab_form(0);
  window->created_form("beam")->field_as<QLineEdit>("beamMark")->setText("B-55");

  // The answer is queued before the call, because logout asks its question and waits for the reply
  // inside it.
  dialogs.push(ScriptedAnswer::press(QMessageBox::Yes));
  window->logout();
  // At least one record and not exactly one, since the new-project dialog that follows is recorded
  // as well.
  ASSERT_GE(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].title, "Konfirmasi");
  EXPECT_EQ(dialogs.records()[0].text, "Logout? Data telah tersimpan.");
  EXPECT_EQ(get_database().get_project_drafts(project)["beam"]["beamMark"], "B-55");
  EXPECT_FALSE(window->current_project_id().has_value());
  EXPECT_TRUE(window->_forms.empty());
  EXPECT_EQ(window->project_name_label->text(), "-");
  // The new-project dialog follows.
  EXPECT_FALSE(dialogs.records_of(DialogKind::ModalDialog).empty());
}

TEST_F(WorkspaceTest, LogoutAnsweredNoChangesNothing) {
  const long long project = make_project("Tetap");
  get_database().set_setting("last_project_id", project);
  MainWindow* window = open_window();
  // Answering No must end logout before the project is let go.
  dialogs.push(ScriptedAnswer::press(QMessageBox::No));
  window->logout();
  ASSERT_TRUE(window->current_project_id().has_value());
  EXPECT_EQ(*window->current_project_id(), project);
}

TEST_F(WorkspaceTest, ClearAllCountsEveryStoredItem) {
  Database& store = get_database();
  const long long project = make_project("Hapus");
  store.add_item(project, "beam", Json::object());
  store.add_item(project, "beam", Json::object());
  // Stored but left out of the window's items: the store holds three while the window shows two,
  // and the test rests on that difference.
  store.add_item(project, "bogus", Json::object());  // cannot be computed
  store.set_setting("last_project_id", project);
  MainWindow* window = open_window();
  // The start-up project's items are recomputed once the window has been painted.
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->current_items().size() == 2u; }, 2000));

  // Forgets any dialogs of the start-up, so that the one record below is the confirmation.
  dialogs.clear();
  dialogs.push(ScriptedAnswer::press(QMessageBox::Yes));
  window->clear_all_items();
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].kind, DialogKind::Warning);
  EXPECT_EQ(dialogs.records()[0].title, "Konfirmasi");
  // The question names 3, the number in the store, and not the 2 the window shows, because the
  // deletion also removes the item that cannot be computed.
  EXPECT_EQ(dialogs.records()[0].text, "Hapus semua 3 items?");
  EXPECT_EQ(store.get_item_count(project), 0);
  EXPECT_TRUE(window->current_items().empty());
  EXPECT_EQ(window->status_bar->currentMessage(), "All items deleted");
}

TEST_F(WorkspaceTest, ClearAllDoesNothingWithoutComputedItems) {
  Database& store = get_database();
  const long long project = make_project("Rusak");
  store.add_item(project, "bogus", Json::object());
  store.set_setting("last_project_id", project);
  MainWindow* window = open_window();
  dialogs.clear();
  // The only stored item cannot be computed, so the window's list is empty and the command ends
  // before asking; the item stays in the store.
  window->clear_all_items();
  EXPECT_TRUE(dialogs.records().empty());
  EXPECT_EQ(store.get_item_count(project), 1);

  dialogs.push(ScriptedAnswer::press(QMessageBox::No));
  store.add_item(project, "beam", Json::object());
  // The item was added directly to the store, so the window has to read its items again before
  // "clear all" finds one to ask about.
  window->load_items();
  window->clear_all_items();
  EXPECT_EQ(store.get_item_count(project), 2);  // answered No
}

TEST_F(WorkspaceTest, ClearingTheContextResetsFormsAndSidebar) {
  const long long project = make_project("Konteks");
  get_database().set_setting("last_project_id", project);
  MainWindow* window = open_window();
  window->load_tab_form(0);
  ASSERT_FALSE(window->_forms.empty());
  // Let the window's own first-tab timer run out first, so it cannot bring the beam
  // form back after the context is cleared on a slow machine.
  QTest::qWait(300);
  window->_clear_active_project_context("Selesai.");
  EXPECT_TRUE(window->_forms.empty());
  // The project is gone from the window but the scope label falls back to "Structure", the same as
  // before any project is opened.
  EXPECT_FALSE(window->current_project().has_value());
  EXPECT_EQ(window->project_scope_label->text(), "Structure");
  EXPECT_EQ(window->status_bar->currentMessage(), "Selesai.");
  EXPECT_EQ(window->drafts().all(), Json::object());
  // _forms is empty at once, but the form's widget may stay under its tab until its deferred
  // deletion has run.
  settle();
  EXPECT_EQ(window->_tab_widgets["beam"]->findChildren<BaseForm*>().size(), 0);
}

}  // namespace
}  // namespace kalvoro::ui
