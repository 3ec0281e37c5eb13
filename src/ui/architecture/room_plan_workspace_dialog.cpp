/*
 * Hosts one room planner form in a window and hands its plan back as a JSON draft. The constructor
 * builds the form, adds the menu and action buttons, restores the caller's draft and then records
 * a snapshot of the plan. Closing compares a fresh snapshot with the recorded one to decide
 * whether the user has to be asked. Saving exports the draft first and accepts afterwards, so
 * after an accepted run saved_data holds the plan.
 */
#include "ui/architecture/room_plan_workspace_dialog.h"

#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>
#include <vector>

#include "ui/architecture/room_plan_helpers.h"
#include "ui/kit/action_guard.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/kit/window_fit.h"

namespace kalvoro::ui {
namespace {

constexpr const char* kMenuButtonStyle =
    "QToolButton { background: #edf2fa; color: #203a63; border: 1px solid #c9d3e4; border-radius: 10px;"
    " font-size: 11px; font-weight: 700; padding: 4px 10px; }"
    "QToolButton:hover { background: #dfe8f5; }"
    "QToolButton::menu-indicator { image: none; width: 0px; }";

constexpr const char* kMenuStyle =
    "QMenu { background: #ffffff; border: 1px solid #d6dfeb; padding: 6px; color: #203a63; font-size: 11px;"
    " font-weight: 600; }"
    "QMenu::item { padding: 6px 18px 6px 12px; border-radius: 6px; }"
    "QMenu::item:selected { background: #edf2fa; }";

// A tool button whose menu opens at once on a click; each entry runs its action.
QToolButton* menu_button(const QString& text, QWidget* parent,
                         const std::vector<std::pair<QString, std::function<void()>>>& entries) {
  auto* button = new QToolButton(parent);
  button->setText(text);
  button->setFixedHeight(24);
  button->setCursor(Qt::PointingHandCursor);
  button->setPopupMode(QToolButton::InstantPopup);
  button->setStyleSheet(kMenuButtonStyle);
  auto* menu = new QMenu(button);
  menu->setStyleSheet(kMenuStyle);
  for (const auto& [label, action] : entries) {
    // The action is captured by value because the entries are temporaries of the caller, gone long
    // before a click. The window is looked up at click time, so it is the one holding the button
    // then, even if the button was moved after this call.
    QObject::connect(menu->addAction(label), &QAction::triggered, button,
                     [button, action] { run_user_action(button->window(), action); });
  }
  button->setMenu(menu);
  return button;
}

}  // namespace

SmartRoomFloorPlannerWorkspaceDialog::SmartRoomFloorPlannerWorkspaceDialog(const Json& draft, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(WINDOW_TITLE);
  fit_window_to_screen(this, {DEFAULT_WIDTH, DEFAULT_HEIGHT}, {0, 0});
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 12, 12, 12);
  layout->setSpacing(10);

  // Made with the dialog as parent, so the planner's panel dialogs belong to this window.
  planner_form = SmartRoomFloorPlannerWorkspaceForm::create(this);
  layout->addWidget(planner_form, 1);

  SmartRoomFloorPlannerWorkspaceForm* form = planner_form;
  panels_btn = menu_button("Panels", this,
                           {{"Plan Setup", [form] { form->open_workspace_panel("plan"); }},
                            {"Finish", [form] { form->open_workspace_panel("finish"); }},
                            {"Warnings", [form] { form->open_workspace_panel("warnings"); }}});
  managers_btn =
      menu_button("Managers", this, {{"Finish Template Manager", [form] { form->_open_finish_template_manager(); }}});
  save_to_form_btn = room_plan::_tool_button("Simpan ke Form", true);
  cancel_btn = room_plan::_tool_button("Cancel");
  planner_form->attach_workspace_menu_buttons({panels_btn, managers_btn});
  planner_form->attach_workspace_dialog_actions({save_to_form_btn, cancel_btn});
  connect(save_to_form_btn, &QPushButton::clicked, this, [this] { run_user_action(this, [this] { save_to_form(); }); });
  connect(cancel_btn, &QPushButton::clicked, this, &QDialog::reject);

  if (draft.is_object() && !draft.empty()) planner_form->restore_draft_data(draft);
  // Taken after the restore and from the planner itself, not from the draft, so anything the
  // restore adds or rewrites does not count as a change by the user.
  opened_state_ = plan_state();
}

Json SmartRoomFloorPlannerWorkspaceDialog::plan_state() {
  Json state = planner_form->export_draft_data();
  // Picking another tool must not count as a change to the plan. save_to_form exports without this
  // step.
  state.erase("selected_tool");
  return state;
}

void SmartRoomFloorPlannerWorkspaceDialog::reject() {
  // Starts as true so that a comparison that fails before the assignment leads to the question,
  // not to a silent close.
  bool changed = true;
  run_user_action(this, [&] { changed = plan_state() != opened_state_; });
  if (!changed) {
    QDialog::reject();
    return;
  }
  // Any answer other than save or discard falls through and leaves the window open.
  const UnsavedChangesChoice choice = ask_unsaved_changes(
      this, WINDOW_TITLE, "Denah punya perubahan yang belum disimpan ke form.\n\nSimpan ke form sebelum menutup planner?");
  if (choice == UnsavedChangesChoice::save) {
    run_user_action(this, [this] { save_to_form(); });
  } else if (choice == UnsavedChangesChoice::discard) {
    QDialog::reject();
  }
}

void SmartRoomFloorPlannerWorkspaceDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Escape) {
    QDialog::keyPressEvent(event);
    return;
  }
  // QDialog would turn Escape into reject, so the key stops here and never closes the window.
  event->accept();
  planner_form->cancel_active_tool();
}

void SmartRoomFloorPlannerWorkspaceDialog::save_to_form() {
  // If the export throws, accept is not reached and saved_data_ keeps its earlier value.
  saved_data_ = planner_form->export_draft_data();
  accept();
}

void SmartRoomFloorPlannerWorkspaceDialog::showEvent(QShowEvent* event) {
  // Only the first show maximises; a window the user has since resized keeps its state when it is
  // shown again.
  if (!shown_before_) {
    shown_before_ = true;
    setWindowState(windowState() | Qt::WindowMaximized);
  }
  QDialog::showEvent(event);
}

}  // namespace kalvoro::ui
