// Handing a project to the other workspace, leaving a project, closing, the success toast
// and keyboard navigation between toolbar, tab bar and form fields.
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QShortcut>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <exception>

#include "core/common/debug_log.h"
#include "core/common/text.h"
#include "ui/forms/base_form.h"
#include "ui/kit/action_guard.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/shell/main_window.h"
#include "ui/shell/success_toast.h"
#include "ui/shell/workspace_helpers.h"
#include "ui/shell/workspace_registry.h"

namespace kalvoro::ui {

namespace {

// Dynamic property set on a field once _install_form_keyboard_navigation has prepared it.
// eventFilter reads the same property to tell form fields from everything else it watches.
constexpr const char* NAVIGATION_FIELD_PROPERTY = "_kalvoro_navigation_field";

// qobject_cast gives null for a type that does not match, so one hit is enough. Asking for
// QAbstractSpinBox covers integer, decimal and date editors through their shared base class.
bool is_navigation_widget(QWidget* widget) {
  return qobject_cast<QLineEdit*>(widget) || qobject_cast<QComboBox*>(widget) ||
         qobject_cast<QAbstractSpinBox*>(widget) || qobject_cast<QCheckBox*>(widget);
}

// The null test comes first because the toolbar entries are QPointers, which turn null when their
// button is destroyed. isVisible() is also false when a parent is hidden.
bool usable(QAbstractButton* button) { return button && button->isVisible() && button->isEnabled(); }

}  // namespace

// ---- Toast and operation feedback -------------------------------------------------------

SuccessToast* MainWindow::success_toast_widget() {
  // Created on first use, with the window as parent, so Qt deletes the toast together with the
  // window. Code that must not create one tests success_toast directly, as _position_success_toast
  // does.
  if (!success_toast) success_toast = new SuccessToast(this);
  return success_toast;
}

void MainWindow::show_success_toast(const QString& message, int duration_ms) {
  success_toast_widget()->show_message(message, duration_ms);
  // Placed after the message is set, because centring reads the toast's current width and height.
  _position_success_toast();
}

void MainWindow::_position_success_toast() {
  if (!success_toast) return;
  // Centres the toast but keeps it at least 18 pixels from the left and top edges. A 300 wide
  // toast in a 1000 wide window lands at x = 350; in a 320 wide window the centre would be 10, so
  // 18 is used.
  const int x = std::max(18, (width() - success_toast->width()) / 2);
  const int y = std::max(18, (height() - success_toast->height()) / 2);
  success_toast->move(x, y);
}

void MainWindow::_show_operation_success(const QString& toast_text, const QString& status_text, int duration_ms) {
  if (status_bar) {
    // The status text gets 1200 ms more than the toast and no less than 3500 ms: a duration of
    // 2000 gives 3500, one of 3000 gives 4200. An empty status text falls back to the toast text.
    status_bar->showMessage(status_text.isEmpty() ? toast_text : status_text, std::max(3500, duration_ms + 1200));
  }
  show_success_toast(toast_text, duration_ms);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // Centring depends on the window size, so it is repeated on each resize. The call does nothing
  // until a toast has been made.
  _position_success_toast();
}

// ---- Leaving a project and closing ------------------------------------------------------

void MainWindow::_clear_active_project_context(const QString& status_text) {
  // Nothing is saved here, and both the forms and drafts_ are emptied. A caller that wants to keep
  // the input must call _save_project_drafts first, as logout does.
  pending_project_reload_ = nullptr;
  _reset_loaded_forms();
  session_.clear();
  drafts_.clear();
  if (project_name_label) project_name_label->setText("-");
  if (project_loc_label) project_loc_label->setText("-");
  if (project_date_label) project_date_label->setText("-");
  // The scope label keeps a real value instead of "-", because the window still belongs to its
  // workspace when no project is open.
  if (project_scope_label) project_scope_label->setText(scope_display_name(workspace_scope()));
  _sync_excel_ui_state();
  _sync_reference_sidebar_state();
  if (!status_text.isEmpty() && status_bar) status_bar->showMessage(status_text, 5000);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // A failure to save is logged and closing goes on, so a store error cannot keep the window open
  // or let an exception escape from a Qt event handler.
  try {
    _save_project_drafts();
  } catch (const std::exception& error) {
    debug_log(std::string("[UI ERROR] Failed to persist drafts during close: ") + error.what());
  }
  QMainWindow::closeEvent(event);
}

bool MainWindow::_route_project_to_workspace(const QString& scope, long long project_id) {
  const QString target_scope = normalize_workspace_scope(scope);
  // False here means that nothing was done and the project belongs in this window. The scope is
  // normalized first, so that different spellings of this workspace do not open a second window.
  if (target_scope == workspace_scope()) return false;
  const QString lead = QString("Gagal membuka workspace %1:\n").arg(scope_display_name(target_scope));
  return run_user_action(this, [&] {
    MainWindow* target = create_workspace_window(target_scope, WindowStart::for_routing);
    _set_dravik_active_window(target);
    target->show();
    target->load_project(project_id);
    // Set before close(), so that whatever runs during closing already sees the handover. An
    // exception from the steps above skips these last lines, and this window then stays open.
    session_handed_over_ = true;
    close();
    // Deletion waits for the event loop, so this lambda and the code that called it can still
    // finish on a live window.
    deleteLater();
  }, "Routing Workspace Gagal", lead);
}

void MainWindow::clear_all_items() {
  if (!current_project_id() || item_result_count() == 0) return;
  // Every stored item goes, including those that failed to compute, so the question
  // counts what the store holds rather than the computed results.
  long long count = static_cast<long long>(item_result_count());
  try {
    // The larger number is shown: 8 computed results with 10 stored items asks about 10. If the
    // store cannot be counted, the question falls back to the number of results.
    count = std::max(count, db->get_item_count(*current_project_id()));
  } catch (const std::exception& error) {
    debug_log(std::string("[UI ERROR] Failed to count items: ") + error.what());
  }
  const auto answer = themed_warning(this, "Konfirmasi", QString("Hapus semua %1 items?").arg(count),
                                     QMessageBox::Yes | QMessageBox::No);
  if (answer != QMessageBox::Yes) return;
  run_user_action(this, [&] {
    db->delete_all_items(*current_project_id());
    // Reloading from the store brings the window in line with the deletion. If either call throws,
    // the success text below is not shown.
    load_items();
    if (status_bar) status_bar->showMessage("All items deleted");
  }, "Error", "Failed to delete items: ");
}

void MainWindow::logout() {
  if (themed_question(this, "Konfirmasi", "Logout? Data telah tersimpan.") != QMessageBox::Yes) return;
  // The question promises the data is kept: store what the forms hold before they go.
  _save_project_drafts();
  _clear_active_project_context("Logout berhasil. Belum ada project aktif.");
  show_project_setup();
}

// ---- Keyboard navigation ----------------------------------------------------------------

void MainWindow::_install_keyboard_navigation() {
  _tab_prev_shortcut = new QShortcut(QKeySequence("Ctrl+Left"), this);
  _tab_next_shortcut = new QShortcut(QKeySequence("Ctrl+Right"), this);
  // Window context lets the shortcuts work wherever the focus is inside this window, including in
  // a form field.
  _tab_prev_shortcut->setContext(Qt::WindowShortcut);
  _tab_next_shortcut->setContext(Qt::WindowShortcut);
  connect(_tab_prev_shortcut, &QShortcut::activated, this, [this] { run_user_action(this, [this] { _switch_element_tab(-1); }); });
  connect(_tab_next_shortcut, &QShortcut::activated, this, [this] { run_user_action(this, [this] { _switch_element_tab(1); }); });
}

void MainWindow::_install_form_keyboard_navigation(BaseForm* form) {
  if (!form) return;
  for (QWidget* widget : form->findChildren<QWidget*>()) {
    if (!is_navigation_widget(widget)) continue;
    // Fields already marked are skipped, so the method can run again on the same form and prepare
    // just the fields added since.
    if (widget->property(NAVIGATION_FIELD_PROPERTY).toBool()) continue;
    // Strong focus accepts Tab and click but not the mouse wheel, so scrolling over a field does
    // not move the focus into it.
    widget->setFocusPolicy(Qt::StrongFocus);
    widget->setProperty(NAVIGATION_FIELD_PROPERTY, true);
    widget->installEventFilter(this);
  }
}

// Routes arrow keys by the watched object: toolbar button, then tab bar, then marked form field.
// True consumes the key. False from a helper lets the watched widget handle the key itself.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QMainWindow::eventFilter(watched, event);
  auto* key_event = static_cast<QKeyEvent*>(event);
  const int key = key_event->key();
  try {
    if (auto* button = qobject_cast<QAbstractButton*>(watched);
        button && std::any_of(_toolbar_nav_buttons.begin(), _toolbar_nav_buttons.end(),
                              [&](const auto& entry) { return entry.data() == button; })) {
      if (key == Qt::Key_Right) return _move_toolbar_focus(button, 1);
      if (key == Qt::Key_Left) return _move_toolbar_focus(button, -1);
      if (key == Qt::Key_Down) return _focus_tab_bar();
      return QMainWindow::eventFilter(watched, event);
    }
    if (element_tabs && watched == element_tabs->tabBar()) {
      if (key == Qt::Key_Right) return _switch_element_tab(1, true);
      if (key == Qt::Key_Left) return _switch_element_tab(-1, true);
      if (key == Qt::Key_Up) return _focus_toolbar_button(0);
      return QMainWindow::eventFilter(watched, event);
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && widget->property(NAVIGATION_FIELD_PROPERTY).toBool()) {
      // Arrow keys from the numeric keypad carry KeypadModifier, so it is masked out before the
      // test. Combinations with other modifiers stay with the field, such as Alt+Down, which opens
      // a combo box list.
      const Qt::KeyboardModifiers modifiers = key_event->modifiers() & ~Qt::KeypadModifier;
      if (modifiers == Qt::NoModifier) {
        if (key == Qt::Key_Down) return _focus_adjacent_form_field(widget, true);
        if (key == Qt::Key_Up) return _focus_adjacent_form_field(widget, false);
      }
    }
  } catch (const std::exception& error) {
    debug_log(std::string("[UI ERROR] keyboard navigation: ") + error.what());
  }
  return QMainWindow::eventFilter(watched, event);
}

bool MainWindow::_focus_adjacent_form_field(QWidget* field, bool forward) {
  BaseForm* form = _get_current_form();
  if (!form || !field) return false;
  // move_focus works from the form's current focus, so the field that received the key has to hold
  // it first.
  if (!field->hasFocus()) field->setFocus(Qt::OtherFocusReason);
  QWidget* before = QApplication::focusWidget();
  const bool moved = form->move_focus(forward);
  // Success needs a real change of focus. If the focus stays put, false hands the key back to the
  // field, and a spin box then steps its value as usual.
  return moved && QApplication::focusWidget() != before;
}

bool MainWindow::_focus_toolbar_button(int start_index) {
  const int count = static_cast<int>(_toolbar_nav_buttons.size());
  if (count == 0) return false;
  for (int offset = 0; offset < count; ++offset) {
    // Tries each button once, starting at start_index and wrapping at the end. With four buttons
    // and the first two disabled, a start of 0 focuses index 2.
    const int index = ((start_index + offset) % count + count) % count;
    QAbstractButton* button = _toolbar_nav_buttons[index].data();
    if (usable(button)) {
      button->setFocus(Qt::TabFocusReason);
      return true;
    }
  }
  return false;
}

bool MainWindow::_move_toolbar_focus(QAbstractButton* button, int step) {
  const int count = static_cast<int>(_toolbar_nav_buttons.size());
  int position = -1;
  for (int i = 0; i < count; ++i) {
    if (_toolbar_nav_buttons[i].data() == button) position = i;
  }
  if (position < 0) return _focus_toolbar_button(0);
  for (int distance = 1; distance <= count; ++distance) {
    // The remainder of a negative number is negative in C++, so count is added before the second
    // remainder. From position 0 of 5 with step -1, the first candidate is (-1 + 5) % 5 = 4. The
    // last distance comes back to the starting button.
    const int index = ((position + step * distance) % count + count) % count;
    QAbstractButton* candidate = _toolbar_nav_buttons[index].data();
    if (usable(candidate)) {
      candidate->setFocus(Qt::TabFocusReason);
      return true;
    }
  }
  return false;
}

bool MainWindow::_focus_tab_bar() {
  if (!element_tabs || element_tabs->count() == 0) return false;
  element_tabs->tabBar()->setFocus(Qt::TabFocusReason);
  return true;
}

bool MainWindow::_switch_element_tab(int step, bool focus_tab_bar) {
  if (!element_tabs || element_tabs->count() == 0) return false;
  const int count = element_tabs->count();
  const int current = std::max(0, element_tabs->currentIndex());
  // Wraps at both ends: with 6 tabs, a step of 1 from tab 5 gives 0, and a step of -1 from tab 0
  // gives 5.
  const int next = ((current + step) % count + count) % count;
  if (next != element_tabs->currentIndex()) element_tabs->setCurrentIndex(next);
  // Used when the key came from the tab bar: holding the focus there lets the next arrow key
  // switch tabs again.
  if (focus_tab_bar) element_tabs->tabBar()->setFocus(Qt::TabFocusReason);
  return true;
}

}  // namespace kalvoro::ui
