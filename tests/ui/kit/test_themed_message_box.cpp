// The themed box: width rules on screens of several sizes, centring on the parent's
// screen, plain text, and the default button that Enter presses.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include "qt_printers.h"
#include "support/test_env.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/kit/themed_message_box.h"

namespace kalvoro::ui {
namespace {

// Set by the test that starts the child process and looked up by the test meant to run there, so
// both must use this one name.
constexpr const char* kChildVariable = "KALVORO_KIT_SCREEN_CHILD";

// Long enough to need wrapping, so the limits on the box and text widths come into play.
const QString kLongText =
    "Project ini sudah memiliki workbook Excel linked. Pilih 'Update Linked' untuk refresh workbook yang sama, "
    "atau 'Export Baru' untuk membuat workbook baru dan mengganti link project.";

// Finds the label by the object name that Qt gives it inside the box, and returns null if there is
// none.
QLabel* message_label(QMessageBox& box) { return box.findChild<QLabel*>("qt_msgbox_label"); }

// The targets match 52 percent of the screen width, held between 480 and 660: 1100 gives 572, 1920
// stops at 660 and 640 is raised to 480. The minimum is the target held between 520 and 580, so on
// small screens it is larger than the target. Without a screen the target is 620.
TEST(ThemedMessageBoxRules, TargetAndFittedWidths) {
  const struct {
    std::optional<QRect> area;
    int target;
    int minimum;
  } cases[] = {
      {QRect(0, 0, 1920, 1080), 660, 580}, {QRect(0, 0, 1100, 800), 572, 572},
      {QRect(0, 0, 1000, 700), 520, 520},  {QRect(0, 0, 900, 700), 480, 520},
      {QRect(0, 0, 640, 480), 480, 520},   {std::nullopt, 620, 580},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.area ? c.area->width() : 0);
    const int target = _target_box_width(c.area);
    EXPECT_EQ(target, c.target);
    EXPECT_EQ(message_box_widths(target, 32).minimum, c.minimum);
  }
  // The text gets less room as the second argument grows: from 32 to 200 it drops from 420 to 320.
  EXPECT_EQ(message_box_widths(660, 32).text_maximum, 420);
  EXPECT_EQ(message_box_widths(660, 200).text_maximum, 320);
  EXPECT_EQ(message_box_widths(480, 64).text_maximum, 300);
}

// The text mixes tags, an entity and bare ampersands. Read as rich text it would lose the tags and
// turn the entity into a single sign, so both labels have to be in plain mode.
TEST(ThemedMessageBoxLook, TextIsShownAsTyped) {
  auto box = _build_message_box(nullptr, QMessageBox::Warning, "Validasi Error", "Nilai <b>&amp; <& harus diisi",
                                QMessageBox::Ok, QMessageBox::NoButton);
  // Set after the box was built, so the second label must become plain as well without the caller
  // asking for it.
  box->setInformativeText("<i>detail</i> & lagi");
  box->show();
  QApplication::processEvents();
  QLabel* main_label = message_label(*box);
  QLabel* info_label = box->findChild<QLabel*>("qt_msgbox_informativelabel");
  ASSERT_NE(main_label, nullptr);
  ASSERT_NE(info_label, nullptr);
  EXPECT_EQ(main_label->textFormat(), Qt::PlainText);
  EXPECT_EQ(info_label->textFormat(), Qt::PlainText);
  EXPECT_EQ(main_label->text(), "Nilai <b>&amp; <& harus diisi");
  EXPECT_TRUE(main_label->wordWrap());
  EXPECT_TRUE(main_label->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
  EXPECT_FALSE(box->isSizeGripEnabled());
  EXPECT_FALSE(box->windowIcon().isNull());
  box->grab().save("/tmp/uikit-box-plain.png");
  box->close();
}

// The key goes to the box and not to a button, so it is the box that has to pass it on to its
// default. Yes and No each take a turn as default, which rules out a fixed choice or one by button
// order.
TEST(ThemedMessageBoxLook, EnterAnswersTheDefaultButton) {
  auto question = _build_message_box(nullptr, QMessageBox::Question, "Hapus", "Hapus item ini?",
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
  question->show();
  QApplication::processEvents();
  QTest::keyClick(question.get(), Qt::Key_Return);
  EXPECT_EQ(question->clickedButton(), question->button(QMessageBox::No));

  auto chosen = _build_message_box(nullptr, QMessageBox::Question, "Simpan", "Simpan perubahan?",
                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
  chosen->show();
  QApplication::processEvents();
  QTest::keyClick(chosen.get(), Qt::Key_Return);
  EXPECT_EQ(chosen->clickedButton(), chosen->button(QMessageBox::Yes));

  auto plain = _build_message_box(nullptr, QMessageBox::Information, "Info", "Selesai.", QMessageBox::Ok,
                                  QMessageBox::NoButton);
  // Without a requested default none is set, even when there is only one button.
  EXPECT_EQ(plain->defaultButton(), nullptr);
}

// The screen cases run in a child process whose offscreen platform has three screens.
TEST(ThemedMessageBoxOnScreens, WidthsFollowTheParentsScreen) {
  const std::filesystem::path dir = test::make_temp_dir("screens");
  const std::filesystem::path config = dir / "screens.json";
  // The screens stand side by side: the second starts at 1920 and the third at 1920 + 1100 = 3020.
  // The widths match rows of the rules test above, and the frames have no margins, so positions
  // can be compared directly.
  test::write_file(config, R"({
  "synchronousWindowSystemEvents": true,
  "windowFrameMargins": false,
  "screens": [
    {"name": "Wide", "x": 0, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
    {"name": "Laptop", "x": 1920, "y": 0, "width": 1100, "height": 800, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
    {"name": "Small", "x": 3020, "y": 0, "width": 900, "height": 700, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}
  ]
})");
  // The platform and its screens are chosen when the application object starts, so this process
  // cannot switch to them any more.
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(kChildVariable, "1");
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::MergedChannels);
  // The filter selects only the child test. Without it the child would run this test too and start
  // further children.
  child.start(QCoreApplication::applicationFilePath(),
              {"--gtest_filter=ThemedMessageBoxScreenChild.*", "-platform",
               "offscreen:configfile=" + QString::fromStdString(config.string())});
  // Waits for up to two minutes; a child that hangs makes the test fail instead of blocking the
  // run.
  ASSERT_TRUE(child.waitForFinished(120000));
  const QString output = QString::fromUtf8(child.readAll());
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  // The exit code is not enough, because a skipped test also ends with 0. The count of passed
  // tests shows that the child test really ran.
  EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

TEST(ThemedMessageBoxScreenChild, BoxOnEachScreen) {
  // In an ordinary run the three screens do not exist, so the test steps aside unless the variable
  // is set.
  if (qEnvironmentVariableIsEmpty(kChildVariable)) GTEST_SKIP() << "runs inside WidthsFollowTheParentsScreen";
  ASSERT_EQ(QGuiApplication::screens().size(), 3);

  const struct {
    // On "Laptop" both limits are 572, so the width must be exact. On "Small" the target of 480 is
    // raised to the minimum of 520, and "Wide" may take anything from 580 to 660.
    const char* screen;
    int minimum_width;
    int maximum_width;
    int text_width;
  } cases[] = {
      {"Wide", 580, 660, 420},
      {"Laptop", 572, 572, 332},
      {"Small", 520, 520, 300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen);
    QScreen* screen = nullptr;
    for (QScreen* candidate : QGuiApplication::screens()) {
      if (candidate->name() == c.screen) screen = candidate;
    }
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();

    QWidget parent;
    // Placed well inside the screen under test, so that the window belongs to it and not to a
    // neighbour.
    parent.setGeometry(area.x() + 40, area.y() + 40, 320, 200);
    parent.show();
    QApplication::processEvents();
    // If the parent were on another screen, the width checks below would measure the wrong case.
    ASSERT_EQ(parent.windowHandle()->screen(), screen);

    auto box = _build_message_box(&parent, QMessageBox::Information, "Export Excel", kLongText, QMessageBox::Ok,
                                  QMessageBox::NoButton);
    box->show();
    QApplication::processEvents();
    // A second round handles events that the first one posted, so the size and position are final
    // when they are measured.
    QApplication::processEvents();

    EXPECT_GE(box->width(), c.minimum_width);
    EXPECT_LE(box->width(), c.maximum_width);
    EXPECT_EQ(message_label(*box)->maximumWidth(), c.text_width);
    // Centred on the parent's screen, not on the primary one.
    const QPoint centre = box->frameGeometry().center();
    // One pixel of play allows for whole-number halves. For an area 1100 wide starting at 1920 the
    // middle is 2469, far from the primary screen's 959, so a box on the wrong screen cannot pass.
    EXPECT_LE(std::abs(centre.x() - area.center().x()), 1) << centre.x() << " vs " << area.center().x();
    EXPECT_LE(std::abs(centre.y() - area.center().y()), 1);
    box->grab().save(QString("/tmp/uikit-box-%1.png").arg(c.screen));
    box->close();
  }
}

}  // namespace
}  // namespace kalvoro::ui
