// The success toast and keyboard navigation between toolbar, tab bar and form fields.
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QShortcut>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/kit/qt_printers.h"
#include "ui/forms/base_form.h"
#include "ui/shell/main_window_test_support.h"
#include "ui/shell/success_toast.h"

namespace kalvoro::ui {
namespace {

using test::WorkspaceTest;

// A form with a line edit, a combo box and a spin box in that focus order.
class FieldsForm : public BaseForm {
 public:
  FieldsForm() : BaseForm("stairs", "Fields") {}
  // The three pointers are null until build_form has run. The widgets belong to the group box once
  // they are added to its layout, so the form does not delete them itself.
  QLineEdit* mark = nullptr;
  QComboBox* model = nullptr;
  QSpinBox* count = nullptr;

 protected:
  // Creates, places and registers the fields in the same order: mark, model, count. The starting
  // values make a stray arrow key visible: the combo box stands on the first of three choices, and
  // the spin box on 5, away from both ends of its range.
  void build_form(QVBoxLayout* layout) override {
    QGroupBox* box = create_group_box("Data");
    auto* box_layout = new QVBoxLayout(box);
    mark = new QLineEdit("ST-01");
    model = new QComboBox;
    model->addItems({"straight", "L", "U"});
    count = new QSpinBox;
    count->setRange(0, 50);
    count->setValue(5);
    box_layout->addWidget(mark);
    box_layout->addWidget(model);
    box_layout->addWidget(count);
    register_field("stairsMark", mark);
    register_field("stair_model", model);
    register_field("stairsCount", count);
    layout->addWidget(box);
  }
};

// Puts FieldsForm on the "beam" tab and keeps the base class's definitions for the other tabs. The
// map key decides the tab, so it does not matter that the form calls itself "stairs".
class FieldsWindow : public MainWindow {
 public:
  std::map<QString, FormFactory> get_form_definitions() const override {
    auto definitions = MainWindow::get_form_definitions();
    definitions["beam"] = form_factory<FieldsForm>();
    return definitions;
  }
};

// The visible time is the total less the 850 ms fade, but at least 600: 2000 gives 1150, 2400
// gives 1550, and 1000 would leave 150 and so gives 600. The width stays between 220 and 420, with
// 300 as a case that meets neither limit.
TEST(SuccessToastTimings, VisibleTimeAndWidthRules) {
  EXPECT_EQ(SuccessToast::visible_time_for(2000), 1150);
  EXPECT_EQ(SuccessToast::visible_time_for(1000), 600);
  EXPECT_EQ(SuccessToast::visible_time_for(2400), 1550);
  EXPECT_EQ(SuccessToast::toast_width_for(10), 220);
  EXPECT_EQ(SuccessToast::toast_width_for(300), 306);
  EXPECT_EQ(SuccessToast::toast_width_for(2000), 420);
}

TEST(SuccessToastTimings, ShowsThenFadesAndHides) {
  QWidget host;
  host.resize(800, 600);
  // The host is shown because a child counts as visible only when its parents are. The toast is
  // declared after the host and so is destroyed first; the host would otherwise try to delete a
  // child that lives on the stack.
  host.show();
  SuccessToast toast(&host);
  EXPECT_EQ(toast.objectName(), "SuccessToast");
  // Clicks pass through the toast to the widgets beneath it, so it never blocks the work it
  // reports on.
  EXPECT_TRUE(toast.testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_EQ(toast.height(), 50);

  toast.show_message("Beam berhasil ditambahkan", 2000);
  EXPECT_TRUE(toast.isVisible());
  EXPECT_DOUBLE_EQ(toast.opacity_effect->opacity(), 1.0);
  EXPECT_TRUE(toast.hide_timer->isActive());
  EXPECT_TRUE(toast.hide_timer->isSingleShot());
  // 1150 ms of waiting and 850 ms of fading add up to the 2000 ms asked for.
  EXPECT_EQ(toast.hide_timer->interval(), 1150);
  EXPECT_EQ(toast.fade_animation->duration(), 850);
  EXPECT_EQ(toast.fade_animation->easingCurve().type(), QEasingCurve::InOutQuad);
  EXPECT_EQ(toast.message_label->text(), "Beam berhasil ditambahkan");

  toast.start_fade_out();  // what the timer does
  EXPECT_TRUE(toast._fading_out);
  EXPECT_EQ(toast.fade_animation->state(), QAbstractAnimation::Running);
  // A new message during the fade starts afresh.
  toast.show_message("Lagi", 1000);
  EXPECT_FALSE(toast._fading_out);
  EXPECT_EQ(toast.fade_animation->state(), QAbstractAnimation::Stopped);
  // 1000 - 850 would leave only 150 ms, so the lower limit of 600 applies; the short text likewise
  // gets the smallest width, 220.
  EXPECT_EQ(toast.hide_timer->interval(), 600);
  EXPECT_EQ(toast.width(), 220);

  toast.start_fade_out();
  // Jumps to the end of the animation, which then finishes at once, so the test need not wait for
  // the real fade.
  toast.fade_animation->setCurrentTime(850);  // the end of the fade
  EXPECT_FALSE(toast.isVisible());
  EXPECT_FALSE(toast._fading_out);
}

TEST_F(WorkspaceTest, ToastIsCentredAndNeverLeavesTheWindow) {
  MainWindow* window = open_window(WindowStart::for_routing);
  window->hide();  // a hidden window takes its new size at once
  // Without this the window's minimum size would hold back the resize to 300 x 200 further down.
  window->setMinimumSize(0, 0);
  window->resize(1000, 700);
  window->show_success_toast("Project berhasil disimpan");
  // Read only after the first message, because the toast does not exist before one is shown; the
  // second message moves and resizes this same object.
  SuccessToast* toast = window->success_toast;
  EXPECT_EQ(toast->x(), (window->width() - toast->width()) / 2);
  EXPECT_EQ(toast->y(), (window->height() - toast->height()) / 2);

  window->resize(300, 200);
  window->show_success_toast(QString(200, 'x'));
  EXPECT_EQ(toast->width(), 420);
  // Centring would give (300 - 420) / 2 = -60, so the left edge is held at 18 instead.
  EXPECT_EQ(toast->x(), 18);
}

// The toast is no part of the first painted window: the first action that succeeds builds
// it, over the window's frame, centred and showing that action's message.
TEST_F(WorkspaceTest, ToastIsBuiltByTheFirstActionThatSucceeds) {
  // The stored id makes the window open this project on start; recalculating needs a project to
  // succeed.
  get_database().set_setting("last_project_id", make_project("Gedung A"));
  MainWindow* window = open_window();
  window->hide();  // a hidden window takes its new size at once
  window->resize(1400, 900);
  // Runs the pending start-up work, so that the null check below also covers the loading of the
  // project.
  test::settle();
  ASSERT_TRUE(window->session().has_project());
  EXPECT_EQ(window->success_toast, nullptr);

  window->recalculate_existing_action->trigger();
  SuccessToast* toast = window->success_toast;
  ASSERT_NE(toast, nullptr);
  // Asking through the accessor returns the toast already built, not a second one.
  EXPECT_EQ(toast, window->success_toast_widget());
  EXPECT_EQ(toast->parentWidget(), window);
  EXPECT_EQ(window->children().last(), toast);  // raised over the frame
  // isVisible would be false here because the window itself is hidden; isHidden asks only whether
  // the toast was hidden.
  EXPECT_FALSE(toast->isHidden());
  EXPECT_EQ(toast->message_label->text(), "Semua item existing berhasil dihitung ulang");
  EXPECT_EQ(toast->x(), (window->width() - toast->width()) / 2);
  EXPECT_EQ(toast->y(), (window->height() - toast->height()) / 2);
}

TEST_F(WorkspaceTest, OperationSuccessShowsStatusAndToast) {
  MainWindow* window = open_window(WindowStart::for_routing);
  window->_show_operation_success("Project berhasil dipulihkan", "Project dipulihkan dari arsip: A");
  EXPECT_EQ(window->status_bar->currentMessage(), "Project dipulihkan dari arsip: A");
  EXPECT_TRUE(window->success_toast->isVisible());
  EXPECT_EQ(window->success_toast->message_label->text(), "Project berhasil dipulihkan");
  // Without a second argument the toast's text also goes to the status bar.
  window->_show_operation_success("Hanya toast");
  EXPECT_EQ(window->status_bar->currentMessage(), "Hanya toast");
}

TEST_F(WorkspaceTest, CtrlArrowsWrapAroundTheTabs) {
  MainWindow* window = open_window();
  // Index 6 is the last of the seven tabs, so one step right wraps to 0 and one step left from
  // there wraps back to 6.
  window->element_tabs->setCurrentIndex(6);
  QTest::keyClick(window->element_tabs->tabBar(), Qt::Key_Right);
  EXPECT_EQ(window->element_tabs->currentIndex(), 0);
  QTest::keyClick(window->element_tabs->tabBar(), Qt::Key_Left);
  EXPECT_EQ(window->element_tabs->currentIndex(), 6);
  // The argument is a step and not a tab index: from tab 6, a step of 1 lands on 0.
  EXPECT_TRUE(window->_switch_element_tab(1));
  EXPECT_EQ(window->element_tabs->currentIndex(), 0);
  // The key presses above are plain arrows sent to the tab bar; the Ctrl shortcuts are checked
  // only by their key sequences.
  EXPECT_EQ(window->_tab_next_shortcut->key(), QKeySequence("Ctrl+Right"));
  EXPECT_EQ(window->_tab_prev_shortcut->key(), QKeySequence("Ctrl+Left"));
}

TEST_F(WorkspaceTest, ToolbarArrowsSkipSketchPdfAndWrap) {
  MainWindow* window = open_window();
  // Keyboard focus is given only within the active window, and each check below reads the focused
  // widget.
  activate(window);
  // Without a project the output commands may be off; the walk is about the order.
  for (const auto& button : window->_toolbar_nav_buttons) button->setEnabled(true);
  // The sketch button is enabled too, which proves that it is skipped for not being in the arrow
  // order and not for being disabled.
  window->export_sketch_pdf_btn->setEnabled(true);
  QTest::keyClick(window->summary_btn, Qt::Key_Left);
  EXPECT_EQ(QApplication::focusWidget(), window->logout_btn);
  QTest::keyClick(window->export_pdf_btn, Qt::Key_Right);
  EXPECT_EQ(QApplication::focusWidget(), window->export_excel_btn);
  QTest::keyClick(window->export_excel_btn, Qt::Key_Down);
  EXPECT_EQ(QApplication::focusWidget(), window->element_tabs->tabBar());
  // Up goes to the first button, "Summary", and not back to the "Export Excel" button from which
  // Down was pressed.
  QTest::keyClick(window->element_tabs->tabBar(), Qt::Key_Up);
  EXPECT_EQ(QApplication::focusWidget(), window->summary_btn);
  // A disabled button is passed over.
  window->export_excel_btn->setEnabled(false);
  QTest::keyClick(window->export_pdf_btn, Qt::Key_Right);
  EXPECT_EQ(QApplication::focusWidget(), window->export_whatsapp_btn);
}

TEST_F(WorkspaceTest, UpOnTheTabBarReachesItWhenNoToolbarButtonIsUsable) {
  MainWindow* window = open_window();
  for (const auto& button : window->_toolbar_nav_buttons) button->setEnabled(false);
  // The event is handed straight to the filter, so that its return value can be read: false means
  // the key was not consumed and goes on to the tab bar.
  QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
  EXPECT_FALSE(window->eventFilter(window->element_tabs->tabBar(), &up));
  EXPECT_FALSE(window->_focus_toolbar_button(0));
}

TEST_F(WorkspaceTest, ArrowKeysMoveBetweenFormFieldsAndShiftReachesTheField) {
  auto* window = open_window<FieldsWindow>(WindowStart::for_routing);
  activate(window);
  // Tab 0 is the "beam" tab, so this builds the FieldsForm that FieldsWindow put there.
  window->load_tab_form(0);
  // FieldsForm has no Q_OBJECT macro, so qobject_cast cannot be used to tell it from its base
  // class.
  auto* form = dynamic_cast<FieldsForm*>(window->created_form("beam"));
  ASSERT_NE(form, nullptr);
  for (QWidget* field : std::initializer_list<QWidget*>{form->mark, form->model, form->count}) {
    // StrongFocus accepts Tab and clicks but not the mouse wheel, whereas combo and spin boxes
    // normally take focus from the wheel as well.
    EXPECT_EQ(field->focusPolicy(), Qt::StrongFocus);
  }

  form->mark->setFocus();
  QTest::keyClick(form->mark, Qt::Key_Down);
  EXPECT_EQ(QApplication::focusWidget(), form->model);
  QTest::keyClick(form->model, Qt::Key_Down);
  EXPECT_EQ(form->model->currentIndex(), 0);  // the choice stays
  // A spin box contains a line edit of its own, so either of the two may hold the focus; the next
  // key therefore goes to whichever widget has it.
  EXPECT_TRUE(QApplication::focusWidget() == form->count || form->count->isAncestorOf(QApplication::focusWidget()));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
  EXPECT_EQ(QApplication::focusWidget(), form->model);
  // Still 5: Up moved the focus and did not step the value to 6.
  EXPECT_EQ(form->count->value(), 5);

  QTest::keyClick(form->model, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(form->model->currentIndex(), 1);  // Shift+Down reaches the combo box
  EXPECT_EQ(QApplication::focusWidget(), form->model);

  // Installing again adds no second filter.
  window->_install_form_keyboard_navigation(form);
  // Shift+Down left the combo box on 1, so it is set back before checking that a plain Down still
  // leaves the choice alone.
  form->model->setCurrentIndex(0);
  QTest::keyClick(form->model, Qt::Key_Down);
  EXPECT_EQ(form->model->currentIndex(), 0);
}

}  // namespace
}  // namespace kalvoro::ui
