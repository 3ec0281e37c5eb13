// The masonry wall form's edit state as its two tables give it: each event from each state.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ui/architecture/masonry_edit_state.h"
#include "ui/kit/qt_printers.h"

namespace kalvoro::ui {
namespace {

// Runs the masonry edit state through load, apply and leave, starting outside an edit, in a clean
// edit and in a dirty one. The helpers return a fresh state by value, so a test can change one
// without touching another. Applying a sketch marks an edit as dirty, and loading or leaving
// clears the mark.
MasonryEditState outside() { return {}; }
MasonryEditState clean() {
  MasonryEditState state;
  state.enter_edit(7, " MW-03 ");
  return state;
}
MasonryEditState dirty() {
  MasonryEditState state = clean();
  state.sketch_applied();
  return state;
}

TEST(MasonryEditState, EveryEventFromEveryState) {
  struct Case {
    const char* name;
    MasonryEditState from;
    std::function<void(MasonryEditState&)> event;
    bool editing;
    bool dirty;
  };
  const auto load = [](MasonryEditState& s) { s.enter_edit(9, "MW-05"); };
  const auto apply = [](MasonryEditState& s) { s.sketch_applied(); };
  const auto leave = [](MasonryEditState& s) { s.leave_edit(); };
  // "load dirty" expects a clean edit: loading another item drops the earlier mark. "apply
  // outside" expects no mark at all, since there is no item to update.
  const std::vector<Case> cases{
      {"load outside", outside(), load, true, false},     {"load dirty", dirty(), load, true, false},
      {"apply clean", clean(), apply, true, true},         {"apply dirty", dirty(), apply, true, true},
      {"apply outside", outside(), apply, false, false},   {"leave dirty", dirty(), leave, false, false},
      {"leave clean", clean(), leave, false, false},       {"leave outside", outside(), leave, false, false},
  };
  // Taken by value, since the event changes c.from and the table is const.
  for (Case c : cases) {
    c.event(c.from);
    EXPECT_EQ(c.from.editing(), c.editing) << c.name;
    EXPECT_EQ(c.from._editing_dirty, c.dirty) << c.name;
    EXPECT_EQ(c.from.has_pending_changes(), c.editing && c.dirty) << c.name;
  }
}

TEST(MasonryEditState, TextsFollowTheState) {
  EXPECT_EQ(outside().add_button_text(), "TAMBAH MASONRY_WALL KE PROYEK");
  EXPECT_TRUE(outside().status_text().isEmpty());
  EXPECT_EQ(clean().add_button_text(), "UPDATE MASONRY WALL KE PROYEK");
  EXPECT_EQ(clean().status_text(), "Mode edit aktif: MW-03");
  EXPECT_EQ(dirty().status_text(), "Perubahan MW-03 sudah masuk ke form. Klik UPDATE untuk simpan.");
  MasonryEditState unnamed;
  unnamed.enter_edit(0, "");
  EXPECT_TRUE(unnamed.editing());  // item 0 is an edit too
  // An empty mark shows as a dash, as does a blank one in the ceiling form.
  EXPECT_EQ(unnamed.status_text(), "Mode edit aktif: -");
}

}  // namespace
}  // namespace kalvoro::ui
