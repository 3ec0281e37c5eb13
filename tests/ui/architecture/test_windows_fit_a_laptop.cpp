// The windows a user meets in an architecture project, at a 1366 x 768 laptop's available
// area: each can be made as small as that area without cutting anything off, so its
// commands stay in reach when it is not maximised.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLayout>

#include <cstdlib>
#include <memory>

#include "support/room_plan_documents.h"
#include "ui/architecture/architecture_main_window.h"
#include "ui/architecture/room_plan_workspace_dialog.h"
#include "ui/kit/window_fit.h"
#include "ui/shell/main_window_test_support.h"
#include "ui/sketches/masonry_sketch_dialog.h"

namespace kalvoro::ui {
namespace {

using test::WorkspaceTest;

const QRect kLaptop(0, 0, 1366, 728);  // 1366 x 768 less a 40 px task bar

// The least size the window's content needs, and the window at the laptop's size.
void expect_fits(QWidget& window, const char* name) {
  SCOPED_TRACE(name);
  window.setWindowState(Qt::WindowNoState);
  window.setMinimumSize(capped_to_area(window.minimumSize(), kLaptop));
  if (window.layout()) window.layout()->activate();
  const QSize needed = window.minimumSizeHint().expandedTo(window.minimumSize());
  EXPECT_LE(needed.width(), kLaptop.width());
  EXPECT_LE(needed.height(), kLaptop.height());
  window.resize(kLaptop.size());
  QApplication::processEvents();
  if (const char* keep = std::getenv("KALVORO_KEEP_GRABS")) window.grab().save(QString(keep) + "/" + name + ".png");
}

TEST(WindowFit, SizesAreCappedAtTheArea) {
  EXPECT_EQ(capped_to_area(QSize(1400, 900), kLaptop), QSize(1366, 728));
  EXPECT_EQ(capped_to_area(QSize(800, 600), kLaptop), QSize(800, 600));
  EXPECT_EQ(capped_to_area(QSize(1400, 900), std::nullopt), QSize(1400, 900));
}

TEST_F(WorkspaceTest, ArchitectureWindowAndItsWorkspacesFitALaptop) {
  auto* window = open_window<ArchitectureMainWindow>(WindowStart::for_routing);
  window->load_project(make_project("Rumah Kecil", "architecture"));
  expect_fits(*window, "architecture_window");

  std::unique_ptr<MasonrySketchDialog> masonry(MasonrySketchDialog::create<MasonrySketchDialog>(MasonrySketchOptions{}));
  expect_fits(*masonry, "masonry_workspace");

  SmartRoomFloorPlannerWorkspaceDialog planner(::kalvoro::test::two_room_plan());
  expect_fits(planner, "room_planner");
}

}  // namespace
}  // namespace kalvoro::ui
