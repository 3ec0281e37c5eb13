// The workspace frame: toolbar, sidebar, menus with their shortcuts, and the global theme.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolTip>

#include <algorithm>
#include <functional>

#include "ui/kit/branding.h"
#include "ui/kit/qt_printers.h"
#include "ui/shell/main_window_test_support.h"
#include "ui/shell/success_toast.h"

namespace kalvoro::ui {
namespace {

using test::WorkspaceTest;

// Collects the button captions in layout order. The logo label, and spacers or nested layouts
// (whose widget() is null), fail the cast and are passed over; qobject_cast accepts a null
// pointer.
QStringList toolbar_captions(MainWindow* window) {
  QStringList captions;
  for (int i = 0; i < window->toolbar_layout->count(); ++i) {
    if (auto* button = qobject_cast<QPushButton*>(window->toolbar_layout->itemAt(i)->widget())) {
      captions << button->text();
    }
  }
  return captions;
}

// Compares two lists: ten captions in the layout, nine in the arrow-key order. "Sketch PDF" is the
// one missing from the second list, so a new button has to be added to one or both of them here.
TEST_F(WorkspaceTest, ToolbarButtonsAndTheirArrowKeyOrder) {
  MainWindow* window = open_window();
  EXPECT_EQ(toolbar_captions(window), (QStringList{"Summary", "Baru", "Export PDF", "Sketch PDF", "Export Excel",
                                                   "WhatsApp", "Update Excel", "Open Excel", "Hapus", "Logout"}));
  QStringList order;
  for (const auto& button : window->_toolbar_nav_buttons) order << button->text();
  EXPECT_EQ(order, (QStringList{"Summary", "Baru", "Export PDF", "Export Excel", "WhatsApp", "Update Excel",
                                "Open Excel", "Hapus", "Logout"}));
  EXPECT_EQ(window->toolbar->height(), 60);
  // The expected width is worked out from the button's own size hints, because those depend on the
  // font and style of the machine that runs the test. NarrowClearButtonWidth checks the rule
  // itself with fixed numbers.
  EXPECT_EQ(window->clear_top_btn->width(),
            MainWindow::clear_button_width(window->clear_top_btn->sizeHint().width(),
                                           window->clear_top_btn->minimumSizeHint().width()));
  EXPECT_GE(window->clear_top_btn->height(), 34);
}

// The toolbar leaves the logo's tagline out because it shows only the logo's top: what it
// shows of the logo is what the whole logo shows there.
TEST_F(WorkspaceTest, ToolbarShowsTheHeaderLogoAsDrawnWithItsTagline) {
  MainWindow* window = open_window();
  // Lays the toolbar out at once, because logo->y() below is only meaningful after the layout has
  // placed the label.
  window->toolbar->layout()->activate();
  auto* logo = qobject_cast<QLabel*>(window->toolbar_layout->itemAt(0)->widget());
  ASSERT_NE(logo, nullptr);
  const QImage shown = logo->pixmap().toImage();
  // The full logo is loaded with the size the toolbar is expected to use; the size check below
  // must hold before the two pictures can be compared row by row.
  const QImage whole = load_brand_header_logo_pixmap(192, 62).toImage();
  ASSERT_EQ(shown.size(), whole.size());
  // Rows from the logo's top to the toolbar's lower edge, but no more than the picture has. With a
  // toolbar 60 high, a logo at y = 4 and a picture of 62 rows, this is min(62, 56) = 56.
  const int visible_rows = std::min(shown.height(), window->toolbar->height() - logo->y());
  ASSERT_GT(visible_rows, 0);
  EXPECT_EQ(shown.copy(0, 0, shown.width(), visible_rows), whole.copy(0, 0, whole.width(), visible_rows));
  EXPECT_NE(shown, whole);  // the tagline, below the toolbar's edge, is left out
}

// The cases fit this rule: take the largest of the preferred width, the minimum width and 66,
// round 80% of it, subtract 26 and keep at least 44. The widths 87, 88 and 89 surround the point
// where the result first rises above 44, and 88 and 89 would each give one more if the product
// were rounded up. The last case has a minimum above the preferred width, so the minimum is the
// base: 150 * 0.8 = 120.
TEST(WorkspaceFrame, NarrowClearButtonWidth) {
  const struct {
    int preferred;
    int minimum;
    int expected;
  } cases[] = {
      {40, 30, 44},    // base 66: round(52.8) = 53, then 53 - 26 = 27, kept at 44
      {87, 60, 44},    // round(69.6) = 70 -> 44
      {88, 60, 44},    // round(70.4) = 70 -> 44
      {89, 60, 45},    // round(71.2) = 71 -> 45
      {120, 150, 94},  // base 150: 120 - 26
  };
  for (const auto& entry : cases) {
    EXPECT_EQ(MainWindow::clear_button_width(entry.preferred, entry.minimum), entry.expected) << entry.preferred;
  }
}

// No project is made here, so the sidebar has to show its placeholders: dashes for the project's
// data, "Structure" as the default scope, and both reference buttons disabled since there is no
// project whose pictures they could open.
TEST_F(WorkspaceTest, SidebarBeforeAnyProject) {
  MainWindow* window = open_window();
  EXPECT_EQ(window->project_display->title(), "Data Proyek");
  EXPECT_EQ(window->excel_link_display->title(), "Excel Linked");
  EXPECT_EQ(window->reference_display->title(), "Referensi Gambar");
  EXPECT_EQ(window->project_name_label->text(), "-");
  EXPECT_EQ(window->project_loc_label->text(), "-");
  EXPECT_EQ(window->project_date_label->text(), "-");
  EXPECT_EQ(window->project_scope_label->text(), "Structure");
  EXPECT_EQ(window->excel_link_status_label->text(), "Belum ada project aktif");
  EXPECT_EQ(window->change_excel_link_btn->text(), "Ganti Link Workbook");
  EXPECT_EQ(window->reference_count_label->text(), "0 file");
  EXPECT_EQ(window->reference_status_label->text(), "Belum ada project aktif");
  EXPECT_FALSE(window->reference_open_btn->isEnabled());
  EXPECT_FALSE(window->reference_manage_btn->isEnabled());
  EXPECT_EQ(window->reference_open_btn->text(), "Buka Utama");
  EXPECT_EQ(window->reference_manage_btn->text(), "Kelola");
  // The two bounds together keep the sidebar between 270 and 320 pixels, whatever width the
  // window's layout would like to give it.
  EXPECT_GE(window->sidebar->minimumWidth(), 270);
  EXPECT_LE(window->sidebar->maximumWidth(), 320);
}

// The linked workbook's folder can be selected with the mouse, to be copied.
TEST_F(WorkspaceTest, LinkedWorkbookFolderCanBeSelectedWithTheMouse) {
  MainWindow* window = open_window();
  // A maximised window gets its size from the platform, so that state is dropped before the
  // resize.
  window->setWindowState(Qt::WindowNoState);
  window->resize(1600, 1000);
  window->show();
  QLabel* folder = window->excel_link_path_label;
  folder->setText("/data/proyek/rab.xlsx");
  // Lets the window be shown, styled and laid out first; the label's height and font metrics are
  // read right after this.
  QApplication::processEvents();

  const QPoint start(0, folder->height() / 2);
  // The width of the folder's text plus two pixels puts the release just past the folder's last
  // letter, so the drag takes in all of "/data/proyek" and stops before the file name.
  const QPoint end(folder->fontMetrics().horizontalAdvance("/data/proyek") + 2, folder->height() / 2);
  QTest::mouseMove(folder, start);
  // The order matters: the selection grows only while the pointer moves with the button held down,
  // so the second move lies between press and release.
  QTest::mousePress(folder, Qt::LeftButton, {}, start);
  QTest::mouseMove(folder, end);
  QTest::mouseRelease(folder, Qt::LeftButton, {}, end);
  EXPECT_TRUE(folder->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
  EXPECT_EQ(folder->selectedText(), "/data/proyek");
}

TEST_F(WorkspaceTest, StatusBarNamesTheStoreBeforeAProjectIsChosen) {
  MainWindow* window = open_window(WindowStart::for_routing);
  // The expected text is built from the store's own path, so the test holds wherever the store was
  // opened.
  EXPECT_EQ(window->status_bar->currentMessage(),
            "Ready | Database: " + QString::fromStdString(get_database().db_path()));
}

TEST_F(WorkspaceTest, MenusEntriesAndShortcuts) {
  // The two lists of each menu run in parallel: shortcut i belongs to entry i, and "" means no
  // shortcut. The empty entry in "File", between "Rules" and "Keluar", is a separator, which is
  // also an action and so needs its own "" among the shortcuts. Twelve entries there need twelve
  // shortcuts.
  MainWindow* window = open_window();
  const struct {
    const char* menu;
    QStringList entries;
    QStringList shortcuts;
  } expected[] = {
      {"File",
       {"Proyek Baru", "Open Project", "Open Project File...", "Save Project", "Save Project As",
        "Backup Project to File", "Import Project from File", "Restore Archived Project", "Delete Project", "Rules",
        "", "Keluar"},
       {"Ctrl+N", "Ctrl+O", "Ctrl+Shift+O", "Ctrl+S", "Ctrl+Shift+S", "", "", "", "", "", "", "Alt+F4"}},
      {"Tools",
       {"Summary", "Export PDF", "Export Sketch PDF", "Export Excel", "Export WhatsApp", "Update Excel", "Open Excel",
        "Change Linked Excel File"},
       {"", "", "", "", "", "", "", ""}},
      {"Setting", {"Bex Setting", "Recalculate All Existing Items"}, {"", ""}},
      {"Help", {"Cek Update", "Beam Multispan"}, {"", ""}},
  };
  const QList<QAction*> menus = window->menuBar()->actions();
  // Fatal, because the loop below indexes both the menus and the expected table up to 3.
  ASSERT_EQ(menus.size(), 4);
  for (int m = 0; m < 4; ++m) {
    SCOPED_TRACE(expected[m].menu);
    EXPECT_EQ(menus[m]->text(), expected[m].menu);
    QStringList entries;
    QStringList shortcuts;
    for (QAction* action : menus[m]->menu()->actions()) {
      entries << action->text();
      // PortableText spells a shortcut the same on every platform and in every language; the
      // native form would not match strings such as "Ctrl+Shift+O" everywhere.
      shortcuts << action->shortcut().toString(QKeySequence::PortableText);
    }
    EXPECT_EQ(entries, expected[m].entries);
    EXPECT_EQ(shortcuts, expected[m].shortcuts);
  }
  // Ties the window's action members to their entries by caption; other tests trigger or inspect
  // the actions through such members instead of searching the menus.
  EXPECT_EQ(window->rules_action->text(), "Rules");
  EXPECT_EQ(window->summary_action->text(), "Summary");
  EXPECT_EQ(window->bex_setting_action->text(), "Bex Setting");
  EXPECT_EQ(window->recalculate_existing_action->text(), "Recalculate All Existing Items");
  EXPECT_EQ(window->check_update_action->text(), "Cek Update");
  EXPECT_EQ(window->beam_multispan_help_action->text(), "Beam Multispan");
  EXPECT_EQ(window->change_excel_link_action->text(), "Change Linked Excel File");
}

// The lightest pixel of a part of a picture: the text colour on the dark menus and toolbar.
int lightest(const QImage& image, const QRect& area) {
  // Takes the maximum instead of an average, since the edges of letters blend into the background
  // and only their cores show the full text colour.
  int best = 0;
  // Clips the area, so that pixelColor is never asked for a point outside the picture. An area
  // wholly outside leaves nothing to loop over and gives 0.
  const QRect inside = area.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) best = std::max(best, image.pixelColor(x, y).lightness());
  }
  return best;
}

// A project without items: the outputs that need items are disabled, and their entries and
// buttons are painted dim where the enabled ones are bright.
TEST_F(WorkspaceTest, DisabledMenuEntriesAndToolbarButtonsLookDisabled) {
  make_project("Kosong");
  MainWindow* window = open_window();
  // The output commands may also be off when no project is open. This makes sure that the missing
  // items are the reason tested here.
  ASSERT_TRUE(window->current_project_id().has_value());
  window->setWindowState(Qt::WindowNoState);
  window->resize(1600, 1000);
  window->show();
  QApplication::processEvents();

  // Index 1 is "Tools", in the menu order that MenusEntriesAndShortcuts checks.
  QMenu* tools = window->menuBar()->actions()[1]->menu();
  ASSERT_FALSE(window->export_excel_action->isEnabled());
  ASSERT_TRUE(window->summary_action->isEnabled());
  // The menu is painted without being opened. Polishing applies the style sheet and adjustSize
  // then fits the menu to its entries, so the grabbed picture and actionGeometry agree on where
  // each entry lies.
  tools->ensurePolished();
  tools->adjustSize();
  const QImage menu = tools->grab().toImage();
  // An enabled entry serves as the reference: it must be bright itself, and each disabled one must
  // stay more than 50 below it. With a reference of 240, a disabled entry has to be under 190.
  const int enabled = lightest(menu, tools->actionGeometry(window->summary_action));
  EXPECT_GT(enabled, 220);
  // "Export PDF" is in neither this list nor the button list below, and the sketch output is
  // checked only as a menu entry, not as a button.
  for (QAction* action : {window->export_sketch_pdf_action, window->export_excel_action,
                          window->export_whatsapp_action, window->update_excel_action, window->open_excel_action}) {
    SCOPED_TRACE(action->text().toStdString());
    EXPECT_FALSE(action->isEnabled());
    EXPECT_LT(lightest(menu, tools->actionGeometry(action)), enabled - 50);
  }

  const QImage bar = window->toolbar->grab().toImage();
  // geometry() counts from the button's parent, which has to be the toolbar for the rectangle to
  // fit the toolbar's picture.
  const int enabled_button = lightest(bar, window->summary_btn->geometry());
  EXPECT_GT(enabled_button, 220);
  for (QPushButton* button : {window->export_excel_btn, window->export_whatsapp_btn, window->update_excel_btn,
                              window->open_excel_btn}) {
    SCOPED_TRACE(button->text().toStdString());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_LT(lightest(bar, button->geometry()), enabled_button - 50);
  }
  // Pictures are written only when the variable names a folder. The results of save() are not
  // checked, so a folder that cannot be written does not fail the test.
  if (const QString folder = qEnvironmentVariable("KALVORO_SCREENSHOT_DIR"); !folder.isEmpty()) {
    menu.save(QDir(folder).filePath("tools_menu_empty_project.png"));
    window->grab().save(QDir(folder).filePath("window_empty_project.png"));
  }
}

// The frame's buttons share the sheets of the toolbar and the sidebar: each kind keeps its
// own look in every state, and the red "Hapus" button takes none of the blue buttons' rules.
TEST_F(WorkspaceTest, FrameButtonsKeepTheirLookInEveryState) {
  make_project("Kosong");
  MainWindow* window = open_window();
  window->setWindowState(Qt::WindowNoState);
  window->resize(1600, 1000);
  window->show();
  QApplication::processEvents();

  enum class State { normal, hover, pressed, disabled };
  // The background just under the top border, above the caption.
  const auto colour_of = [](QPushButton* button, State state) {
    // The enabled state is put back at the end, so that each measurement leaves the button as it
    // found it and the cases do not depend on their order.
    const bool enabled = button->isEnabled();
    button->setEnabled(state != State::disabled);
    // A real pointer move is needed for the style sheet's hover rules to apply.
    if (state == State::hover) QTest::mouseMove(button, button->rect().center());
    // setDown gives the pressed look without emitting clicked, so no command runs while the
    // colours are measured.
    button->setDown(state == State::pressed);
    const QColor colour = button->grab().toImage().pixelColor(button->width() / 2, 3);
    button->setDown(false);
    // Parks the pointer in the window's lower left corner; otherwise the button would still look
    // hovered in the next measurement.
    if (state == State::hover) QTest::mouseMove(button->window(), QPoint(1, button->window()->height() - 2));
    button->setEnabled(enabled);
    return colour;
  };
  // The limits keep the looks apart. (30, 80, 140) is blue: 140 > 30 + 30 and its lightness is 85.
  // (240, 245, 250) is light with 245 and not blue, since 250 is not above 270. No colour can be
  // both blue and light, as one needs a lightness under 170 and the other over 225.
  const auto blue = [](const QColor& c) { return c.blue() > c.red() + 30 && c.lightness() < 170; };
  const auto red = [](const QColor& c) { return c.red() > c.blue() + 60; };
  const auto light = [](const QColor& c) { return c.lightness() > 225; };

  // The normal colours are measured before the table is built, because the checks for hover,
  // pressed and disabled compare against them and hold them by reference.
  const QColor toolbar_normal = colour_of(window->summary_btn, State::normal);
  const QColor clear_normal = colour_of(window->clear_top_btn, State::normal);
  const QColor side_normal = colour_of(window->reference_manage_btn, State::normal);
  const struct {
    const char* name;
    QPushButton* button;
    State state;
    // std::function lets plain checks and lambdas that capture a reference colour stand in one
    // table.
    std::function<bool(const QColor&)> looks_right;
  } cases[] = {
      {"toolbar normal", window->summary_btn, State::normal, blue},
      {"toolbar hover: lighter", window->summary_btn, State::hover,
       [&](const QColor& c) { return blue(c) && c.lightness() > toolbar_normal.lightness(); }},
      {"toolbar pressed: darker", window->summary_btn, State::pressed,
       [&](const QColor& c) { return blue(c) && c.lightness() < toolbar_normal.lightness(); }},
      {"toolbar disabled: recessed", window->summary_btn, State::disabled,
       [&](const QColor& c) { return c.lightness() < toolbar_normal.lightness(); }},
      {"clear normal", window->clear_top_btn, State::normal, red},
      {"clear hover: unchanged", window->clear_top_btn, State::hover,
       [&](const QColor& c) { return c == clear_normal; }},
      {"clear pressed", window->clear_top_btn, State::pressed, red},
      {"sidebar normal", window->reference_manage_btn, State::normal, light},
      {"sidebar hover", window->reference_manage_btn, State::hover,
       [&](const QColor& c) { return light(c) && c != side_normal; }},
      {"sidebar disabled", window->reference_manage_btn, State::disabled, light},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Measured afresh for each case; on failure the message gives the colour as a hex value beside
    // the case's name.
    const QColor colour = colour_of(c.button, c.state);
    EXPECT_TRUE(c.looks_right(colour)) << colour.name().toStdString();
  }
}

TEST_F(WorkspaceTest, CommandsThatFailNeverEscapeTheirButton) {
  MainWindow* window = open_window();
  // Drops what was recorded while the window opened, so the single record expected below can only
  // come from the click.
  dialogs.clear();
  window->summary_btn->click();  // not built yet: an information box, nothing thrown
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].title, "Summary");
}

TEST_F(WorkspaceTest, GlobalThemeKeepsOneTooltipBlock) {
  auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
  // A rule that is already on the application stands in for a foreign style sheet; the theme has
  // to be added behind it, not put in its place.
  application->setStyleSheet("QLabel#Keep { color: red; }");
  MainWindow* window = open_window();
  // Applied twice on purpose: appending the tooltip block each time would make the count below
  // exceed one.
  window->apply_global_theme();
  window->apply_global_theme();
  const QString sheet = application->styleSheet();
  EXPECT_TRUE(sheet.startsWith("QLabel#Keep { color: red; }"));
  EXPECT_EQ(sheet.count("QToolTip {"), 1);
  // One colour is read from the active group and the other from the disabled group, so a palette
  // set for just one group would not pass.
  EXPECT_EQ(QToolTip::palette().color(QPalette::Active, QPalette::ToolTipBase), QColor("#f8fbff"));
  EXPECT_EQ(QToolTip::palette().color(QPalette::Disabled, QPalette::ToolTipText), QColor("#132b48"));
  EXPECT_TRUE(window->styleSheet().contains("QMenuBar"));
  // The application object outlives this test, so its sheet is emptied to keep the red label rule
  // out of later tests.
  application->setStyleSheet("");
}

}  // namespace
}  // namespace kalvoro::ui
