// The visible frame of the workspace: toolbar, sidebar, status bar, menus and theme. The
// frame only lays out controls and binds them to the window's commands.
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/common/text.h"
#include "ui/kit/action_guard.h"
#include "ui/kit/branding.h"
#include "ui/shell/main_window.h"
#include "ui/shell/workspace_helpers.h"

namespace kalvoro::ui {

namespace {

// A style sheet comment, so Qt's parser skips it. apply_global_theme searches the application
// sheet for this exact text and cuts the sheet there before appending the rules again; everything
// behind the marker therefore belongs to that method.
const char* const TOOLTIP_STYLE_MARKER = "/* kalvoro-global-tooltip */";

// Shared by the toolbar, the clear button and the application sheet, so one change here reaches
// all three. The first two take the text when setup_ui runs, the application sheet on the next
// apply_global_theme.
QString tooltip_rules() {
  return "QToolTip { background-color: #f8fbff; color: #132b48; border: 1px solid #9cb3d3;"
         " border-radius: 10px; padding: 6px 9px; font-size: 14px;"
         " font-family: \"SF Pro Text\", \"Helvetica Neue\", \"Segoe UI\"; font-weight: 500; }";
}

// The toolbar's own buttons carry this property; the clear button, styled on its own, does
// not, so that none of these rules reach it.
const char* const TOOLBAR_BUTTON_PROPERTY = "workspaceToolbarButton";

// One sheet on the toolbar for all its buttons: a sheet of its own on each button costs a
// parse and a style of its own per button.
QString toolbar_style() {
  // The selectors repeat two names as plain text: the object name given in setup_ui and the value
  // of TOOLBAR_BUTTON_PROPERTY. Renaming either elsewhere leaves the buttons or the bar unstyled
  // without an error. The disabled rule stands last because hover, pressed and disabled weigh the
  // same and the later one wins.
  return "#WorkspaceToolbar { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #253c62,"
         " stop:0.45 #1e3254, stop:1 #182b49); }"
         "QPushButton[workspaceToolbarButton=\"true\"] { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #5b77a6, stop:0.45 #466897,"
         " stop:1 #355884); color: white; font-weight: bold; font-size: 12px; border: 1px solid #2f4f79;"
         " border-top-color: #7f99c2; border-radius: 13px; padding: 6px 12px; min-width: 64px; }"
         "QPushButton[workspaceToolbarButton=\"true\"]:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #6b87b6, stop:0.45 #5376a8,"
         " stop:1 #3c628f); }"
         "QPushButton[workspaceToolbarButton=\"true\"]:pressed { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #355884, stop:1 #27456d); }"
         // Recessed into the dark toolbar with dim text: clearly not clickable.
         "QPushButton[workspaceToolbarButton=\"true\"]:disabled { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #3f5577, stop:1 #33486a);"
         " color: #8798b3; border: 1px solid #2b4063; border-top-color: #4b6184; }" +
         tooltip_rules();
}

// Set on the button itself, so a bare QPushButton selector reaches nothing else. The horizontal
// padding is 0 because setup_ui fixes the button to the narrow width from clear_button_width, and
// side padding would take that room from the caption.
QString clear_button_style() {
  return "QPushButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ea5f65, stop:0.45 #da4550,"
         " stop:1 #c7343d); color: white; font-weight: bold; font-size: 12px; border: 1px solid #ab2c34;"
         " border-radius: 13px; padding: 4px 0px; }"
         "QPushButton:pressed { background: #b63038; }"
         "QPushButton:disabled { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #8a5a66, stop:1 #744a57);"
         " color: #c5aab2; border: 1px solid #66404c; }" +
         tooltip_rules();
}

// One sheet on the sidebar for its group boxes, their labels and its buttons, for the same
// reason as the toolbar's.
QString sidebar_style() {
  // The gradient is bound to the object name so that it stays on the panel, while the type
  // selectors below reach every button, group box and label inside. Labels are transparent to let
  // the group box gradient show through. A label that needs another look sets a sheet of its own,
  // which wins over this one.
  return "#WorkspaceSidebar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f2f5fb, stop:1 #e8edf6);"
         " border-right: 1px solid #c8d0df; }"
         "QPushButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #e9eff8);"
         " color: #1f3558; font-weight: 600; border: 1px solid #b8c6dc; border-radius: 10px; padding: 5px 10px; }"
         "QPushButton:hover { background: #f3f7fd; border-color: #8ea5c8; }"
         "QPushButton:disabled { color: #a3afc1; background: #eef2f8; border-color: #d3dbe7; }"
         "QGroupBox { font-weight: bold; font-size: 13px; color: #1f3558; border: 1px solid #d4ddeb;"
         " border-radius: 18px; margin-top: 8px; padding: 14px 10px 10px 10px;"
         " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #edf3fb); }"
         "QGroupBox::title { subcontrol-origin: margin; left: 12px; padding: 2px 8px; color: #1f3558; }"
         "QLabel { color: #1f3558; background: transparent; }";
}

// A label whose text can be selected once the pointer is over it: a label that can be
// selected lays its text out as a document, several times over as the sidebar is sized,
// and looks the same either way, so it becomes one only when a user may select.
class SelectableWhenPointedAt : public QObject {
 public:
  // The label becomes the parent of this object, so a label that is never pointed at still takes
  // its filter down with it and the caller needs no handle.
  explicit SelectableWhenPointedAt(QLabel* label) : QObject(label) { label->installEventFilter(this); }

 protected:
  // Works once: the first Enter event turns selection on, unhooks the filter and schedules its
  // deletion. Other events pass through untouched until then.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Enter) {
      // The cast holds because the constructor installs the filter on a QLabel and nowhere else.
      auto* label = static_cast<QLabel*>(watched);
      label->removeEventFilter(this);
      label->setTextInteractionFlags(Qt::TextSelectableByMouse);
      // Deleted from the event loop, since this object is still running its own eventFilter here.
      deleteLater();
    }
    // False also for the Enter event, so the label still handles it itself.
    return false;
  }
};

// Word wrap lets a long name or path grow downwards; without it the text would ask for more width
// than the sidebar's maximum of 320 allows.
QLabel* value_label(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  return label;
}

}  // namespace

// Takes the larger of the two hints, at least 66, scales it to 80 percent and takes 26 off, with
// 44 as the lowest answer. Hints of 120 and 90 give 96 - 26 = 70; hints of 80 and 70 give 64 - 26
// = 38, which is raised to 44.
int WindowTexts::clear_button_width(int preferred_width, int minimum_preferred_width) {
  const int base = std::max({preferred_width, minimum_preferred_width, 66});
  const int scaled = static_cast<int>(std::lround(0.8 * base));
  return std::max(44, std::max(52, scaled) - 26);
}

// Builds the central widget from top to bottom, then the status bar, and only then measures,
// installs keyboard handling and syncs. The steps at the end work on the handles filled in above
// them, so a new control belongs before them. Qt's parent links own all the widgets; the members
// are only handles.
void MainWindow::setup_ui() {
  auto* central = new QWidget(this);
  auto* main_layout = new QVBoxLayout(central);
  main_layout->setContentsMargins(0, 0, 0, 0);
  main_layout->setSpacing(0);
  setCentralWidget(central);

  // Toolbar.
  toolbar = new QWidget(central);
  // The #WorkspaceToolbar selector in toolbar_style matches this name.
  toolbar->setObjectName("WorkspaceToolbar");
  toolbar->setFixedHeight(60);
  // Has Qt paint the style sheet's background on a plain QWidget.
  toolbar->setAttribute(Qt::WA_StyledBackground, true);
  toolbar->setStyleSheet(toolbar_style());
  toolbar_layout = new QHBoxLayout(toolbar);
  // The top margin of 7 inside the fixed height of 60 leaves the 53 rows counted below, so
  // changing either number changes how much of the logo shows.
  toolbar_layout->setContentsMargins(12, 7, 16, 7);
  toolbar_layout->setSpacing(8);
  // The logo is taller than the toolbar's inside: the toolbar shows its top 53 rows, above
  // the tagline, so the tagline is left out, and its text is not laid out at start-up.
  toolbar_layout->addWidget(create_header_logo_label(192, 62, toolbar, BrandTagline::left_out), 0,
                            Qt::AlignVCenter);
  // Takes the spare width, which keeps the logo at the left and pushes the buttons to the right
  // edge.
  toolbar_layout->addStretch();

  // The order of this list is the order in which the buttons are added below. Emptied first, so
  // that no entry of an earlier build stays in it.
  _toolbar_nav_buttons.clear();
  // With in_order the button can take focus by click and Tab, sends its events through this
  // window's eventFilter and joins the navigation list. Without it the button still runs its
  // command, but has no place in that list.
  const auto add_button = [&](const QString& caption, std::function<void()> command, bool in_order) {
    auto* button = new QPushButton(caption, toolbar);
    // Set before the button is first polished: Qt evaluates property selectors then and does not
    // restyle a widget by itself when the property changes later.
    button->setProperty(TOOLBAR_BUTTON_PROPERTY, true);
    button->setCursor(Qt::PointingHandCursor);
    connect_user_action(button, this, std::move(command));
    toolbar_layout->addWidget(button);
    if (in_order) {
      button->setFocusPolicy(Qt::StrongFocus);
      button->installEventFilter(this);
      _toolbar_nav_buttons.emplace_back(button);
    }
    return button;
  };
  // Each command is looked up when the button is pressed, so for the virtual operations a derived
  // window's replacement runs without binding the button again.
  summary_btn = add_button("Summary", [this] { show_summary(); }, true);
  new_project_btn = add_button("Baru", [this] { new_project(); }, true);
  export_pdf_btn = add_button("Export PDF", [this] { export_pdf(); }, true);
  export_sketch_pdf_btn = add_button("Sketch PDF", [this] { export_sketch_pdf(); }, false);
  export_excel_btn = add_button("Export Excel", [this] { export_excel(); }, true);
  export_whatsapp_btn = add_button("WhatsApp", [this] { export_whatsapp(); }, true);
  update_excel_btn = add_button("Update Excel", [this] { update_excel(); }, true);
  open_excel_btn = add_button("Open Excel", [this] { open_excel(); }, true);
  clear_top_btn = add_button("Hapus", [this] { clear_all_items(); }, true);
  // An invalid QVariant removes the property, so the toolbar's selectors no longer match. A sheet
  // on the button alone would not be enough: it overrides only what it names, and the toolbar's
  // hover look and min-width of 64px would remain, the latter against a fixed width that may be as
  // small as 44.
  clear_top_btn->setProperty(TOOLBAR_BUTTON_PROPERTY, QVariant());
  clear_top_btn->setStyleSheet(clear_button_style());
  logout_btn = add_button("Logout", [this] { logout(); }, true);
  main_layout->addWidget(toolbar);

  // Sidebar and content.
  main_splitter = new QSplitter(Qt::Horizontal, central);
  main_splitter->setHandleWidth(4);
  main_splitter->setStyleSheet(
      "QSplitter::handle { background: #cdd6e6; } QSplitter::handle:hover { background: #aebcd5; }");
  // Built inside the splitter: a part built apart and then moved in resolves its style
  // twice, once more for the whole part when it is moved.
  sidebar = create_sidebar(main_splitter);
  // Left to derived code paths through the tab and form definitions; here it only has to be a
  // child of the splitter.
  content_area = create_content_area(main_splitter);
  // Both parts are already children of the splitter, so these calls do not reparent them; they
  // settle the order, sidebar on the left and content on the right.
  main_splitter->addWidget(sidebar);
  main_splitter->addWidget(content_area);
  // The splitter scales these to the width it really has. The 285 lies within the 270 to 320 that
  // create_sidebar allows.
  main_splitter->setSizes({285, 1315});
  // The stretch gives the splitter all the height that the fixed toolbar leaves.
  main_layout->addWidget(main_splitter, 1);

  status_bar = new QStatusBar(this);
  setStatusBar(status_bar);

  // Measured last: the first text measured waits for the font database, which start-up
  // fills aside while the widgets above are made.
  {
    // Both hints depend on the caption and on the padding and font of the clear button's own
    // sheet, so they are read after that sheet has been set.
    const QSize hint = clear_top_btn->sizeHint();
    const QSize minimum_hint = clear_top_btn->minimumSizeHint();
    clear_top_btn->setFixedWidth(clear_button_width(hint.width(), minimum_hint.width()));
    clear_top_btn->setFixedHeight(std::max(hint.height(), 34));
  }
  _install_keyboard_navigation();
  _sync_toolbar_add_button();
  // Replaces the placeholder texts and states from the build with those of the current project, or
  // of none.
  _sync_excel_ui_state();
  _sync_reference_sidebar_state();
}

// Fills the window's label and button handles as it goes and returns the panel for the caller to
// place. A second call would point those handles at the new panel.
QWidget* MainWindow::create_sidebar(QWidget* parent) {
  auto* panel = new QWidget(parent);
  panel->setObjectName("WorkspaceSidebar");
  panel->setAttribute(Qt::WA_StyledBackground, true);
  panel->setMinimumWidth(270);
  panel->setMaximumWidth(320);
  panel->setStyleSheet(sidebar_style());
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->setSpacing(10);

  // Project data.
  project_display = new QGroupBox("Data Proyek", panel);
  auto* project_form = new QFormLayout(project_display);
  project_name_label = value_label("-", project_display);
  project_loc_label = value_label("-", project_display);
  project_date_label = value_label("-", project_display);
  // The virtual call answers for the derived window because the frame is built from initialise,
  // after construction; from the base constructor it would give this class's own scope.
  project_scope_label = value_label(scope_display_name(workspace_scope()), project_display);
  project_form->addRow("Nama:", project_name_label);
  project_form->addRow("Lokasi:", project_loc_label);
  project_form->addRow("Tanggal:", project_date_label);
  project_form->addRow("Scope:", project_scope_label);
  layout->addWidget(project_display);

  // Linked workbook.
  excel_link_display = new QGroupBox("Excel Linked", panel);
  auto* excel_grid = new QGridLayout(excel_link_display);
  excel_link_status_title_label = new QLabel("Status", excel_link_display);
  excel_link_status_label = value_label("Belum ada project aktif", excel_link_display);
  // In the look the sync at the end of setup_ui gives the status lines, so that they are
  // styled once rather than again after the sidebar has been polished.
  excel_link_status_label->setStyleSheet(status_label_style("#9a6f12"));
  excel_link_file_title_label = new QLabel("File", excel_link_display);
  excel_link_name_label = value_label("-", excel_link_display);
  excel_link_last_export_title_label = new QLabel("Last Export", excel_link_display);
  excel_link_last_export_label = value_label("-", excel_link_display);
  excel_link_last_export_label->setMinimumHeight(34);
  excel_link_path_title_label = new QLabel("Lokasi File", excel_link_display);
  excel_link_path_label = value_label("-", excel_link_display);
  new SelectableWhenPointedAt(excel_link_path_label);
  // Names the font size alone, so colour and background still come from the sidebar's sheet.
  excel_link_path_label->setStyleSheet("font-size: 10px;");
  excel_grid->addWidget(excel_link_status_title_label, 0, 0);
  excel_grid->addWidget(excel_link_status_label, 0, 1);
  excel_grid->addWidget(excel_link_file_title_label, 1, 0);
  excel_grid->addWidget(excel_link_name_label, 1, 1);
  excel_grid->addWidget(excel_link_last_export_title_label, 2, 0);
  excel_grid->addWidget(excel_link_last_export_label, 2, 1);
  // The path's title and text span both columns, as do the rows below, which gives a long path the
  // full width to wrap in.
  excel_grid->addWidget(excel_link_path_title_label, 3, 0, 1, 2);
  excel_grid->addWidget(excel_link_path_label, 4, 0, 1, 2);
  change_excel_link_btn = new QPushButton("Ganti Link Workbook", excel_link_display);
  change_excel_link_btn->setMinimumHeight(32);
  connect_user_action(change_excel_link_btn, this, [this] { change_linked_excel_file(); });
  excel_grid->addWidget(change_excel_link_btn, 5, 0, 1, 2);
  excel_grid->setColumnStretch(1, 1);
  layout->addWidget(excel_link_display);

  // Drawing references.
  reference_display = new QGroupBox("Referensi Gambar", panel);
  auto* reference_layout = new QVBoxLayout(reference_display);
  // Made without a parent because reference_layout takes it over in addLayout further down. Its
  // labels name the group box as parent themselves, so they are owned from the start.
  auto* reference_form = new QFormLayout;
  reference_count_label = value_label("0 file", reference_display);
  reference_primary_label = value_label("-", reference_display);
  reference_primary_type_label = value_label("-", reference_display);
  reference_status_label = value_label("Belum ada file referensi", reference_display);
  reference_status_label->setStyleSheet(status_label_style("#9a6f12"));
  reference_form->addRow("Total File", reference_count_label);
  reference_form->addRow("File Utama", reference_primary_label);
  reference_form->addRow("Tipe", reference_primary_type_label);
  reference_form->addRow("Status", reference_status_label);
  reference_layout->addLayout(reference_form);
  auto* reference_buttons = new QHBoxLayout;
  reference_open_btn = new QPushButton("Buka Utama", reference_display);
  reference_manage_btn = new QPushButton("Kelola", reference_display);
  for (QPushButton* button : {reference_open_btn, reference_manage_btn}) {
    button->setMinimumHeight(32);
    reference_buttons->addWidget(button);
  }
  connect_user_action(reference_open_btn, this, [this] { open_primary_reference(); });
  connect_user_action(reference_manage_btn, this, [this] { manage_project_references(); });
  reference_layout->addLayout(reference_buttons);
  layout->addWidget(reference_display);

  // Keeps the three groups at the top at their natural height when the window is tall.
  layout->addStretch();
  return panel;
}

// Builds the four menus and keeps handles only for the entries stored in members; the others are
// reached through their menu alone. The commands are the same entry points the toolbar uses, so
// both ways behave alike.
void MainWindow::setup_menu_bar() {
  QMenuBar* bar = menuBar();
  const auto add_entry = [&](QMenu* menu, const QString& caption, const QKeySequence& shortcut,
                             std::function<void()> command) {
    QAction* action = menu->addAction(caption);
    // Entries passed {} have an empty sequence and get no shortcut.
    if (!shortcut.isEmpty()) action->setShortcut(shortcut);
    connect_user_action(action, this, std::move(command));
    return action;
  };

  QMenu* file_menu = bar->addMenu("File");
  add_entry(file_menu, "Proyek Baru", QKeySequence("Ctrl+N"), [this] { new_project(); });
  add_entry(file_menu, "Open Project", QKeySequence("Ctrl+O"), [this] { open_project(); });
  add_entry(file_menu, "Open Project File...", QKeySequence("Ctrl+Shift+O"), [this] { open_project_file_dialog(); });
  add_entry(file_menu, "Save Project", QKeySequence("Ctrl+S"), [this] { save_project(); });
  add_entry(file_menu, "Save Project As", QKeySequence("Ctrl+Shift+S"), [this] { save_project_as(); });
  add_entry(file_menu, "Backup Project to File", {}, [this] { backup_project_to_file(); });
  add_entry(file_menu, "Import Project from File", {}, [this] { import_project_from_file(); });
  add_entry(file_menu, "Restore Archived Project", {}, [this] { restore_archived_project(); });
  add_entry(file_menu, "Delete Project", {}, [this] { delete_project(); });
  rules_action = add_entry(file_menu, "Rules", {}, [this] { show_rules_dialog(); });
  file_menu->addSeparator();
  // Goes through close(), so closeEvent runs just as it does for the title bar's button.
  add_entry(file_menu, "Keluar", QKeySequence("Alt+F4"), [this] { close(); });

  QMenu* tools_menu = bar->addMenu("Tools");
  summary_action = add_entry(tools_menu, "Summary", {}, [this] { show_summary(); });
  export_pdf_action = add_entry(tools_menu, "Export PDF", {}, [this] { export_pdf(); });
  export_sketch_pdf_action = add_entry(tools_menu, "Export Sketch PDF", {}, [this] { export_sketch_pdf(); });
  export_excel_action = add_entry(tools_menu, "Export Excel", {}, [this] { export_excel(); });
  export_whatsapp_action = add_entry(tools_menu, "Export WhatsApp", {}, [this] { export_whatsapp(); });
  update_excel_action = add_entry(tools_menu, "Update Excel", {}, [this] { update_excel(); });
  open_excel_action = add_entry(tools_menu, "Open Excel", {}, [this] { open_excel(); });
  change_excel_link_action =
      add_entry(tools_menu, "Change Linked Excel File", {}, [this] { change_linked_excel_file(); });
  // Runs once the Tools entries exist, so that the handles assigned just above are there for the
  // syncs to work on.
  _sync_excel_ui_state();
  _sync_sketch_export_ui_state();

  QMenu* setting_menu = bar->addMenu("Setting");
  bex_setting_action = add_entry(setting_menu, "Bex Setting", {}, [this] { show_bex_settings_dialog(); });
  recalculate_existing_action =
      add_entry(setting_menu, "Recalculate All Existing Items", {}, [this] { recalculate_all_existing_items(); });

  QMenu* help_menu = bar->addMenu("Help");
  check_update_action = add_entry(help_menu, "Cek Update", {}, [this] { check_for_updates_manual(); });
  beam_multispan_help_action =
      add_entry(help_menu, "Beam Multispan", {}, [this] { show_beam_multispan_help_dialog(); });
}

// Set on the window, so it reaches the menus and the combo box lists below it. Sheets set on the
// toolbar and the sidebar lie nearer to their widgets and win where both name a property.
QString WindowTexts::workspace_style_sheet() {
  return
      "QMainWindow { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #eef2f8, stop:1 #e3e9f3); }"
      "QMenuBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #2a4167, stop:1 #1b2f50);"
      " color: #f5f8ff; border-bottom: 1px solid #13233e; font-size: 12px; font-weight: 600; }"
      "QMenuBar::item { background: transparent; padding: 5px 10px; border-radius: 6px; }"
      "QMenuBar::item:selected { background: rgba(255, 255, 255, 0.14); }"
      "QMenu { background: #20385e; color: #f2f6ff; border: 1px solid #3d5882; }"
      "QMenu::item { padding: 6px 22px; }"
      "QMenu::item:selected { background: #375780; }"
      // Entries that ignore clicks must look it: dim text, and no highlight under the pointer.
      "QMenu::item:disabled { color: #7f92b1; }"
      "QMenu::item:disabled:selected { background: transparent; }"
      "QMenuBar::item:disabled { color: #7f92b1; }"
      "QStatusBar { background: #eef2f8; color: #334d71; border-top: 1px solid #cad4e4; font-size: 11px; }"
      "QComboBox QAbstractItemView { background: white; color: #1e3250; selection-background-color: #2f5ea8;"
      " selection-color: white; }"
      "QComboBox QAbstractItemView::item { min-height: 22px; }";
}

// Works at two levels: the tooltip palette, tooltip font and application sheet hold for the whole
// process, the last step for this window alone. It may run again, for instance for a second
// window, without the tooltip rules piling up.
void MainWindow::apply_global_theme() {
  // Starts from the present palette, so roles not named below keep their colours.
  QPalette palette = QToolTip::palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    for (QPalette::ColorRole role : {QPalette::ToolTipBase, QPalette::Base, QPalette::Window}) {
      palette.setColor(group, role, QColor("#f8fbff"));
    }
    for (QPalette::ColorRole role : {QPalette::ToolTipText, QPalette::Text, QPalette::WindowText}) {
      palette.setColor(group, role, QColor("#132b48"));
    }
    palette.setColor(group, QPalette::Mid, QColor("#9cb3d3"));
  }
  QToolTip::setPalette(palette);
  // QFont counts in points while tooltip_rules gives its size in pixels, so this 13 and the 14px
  // there are different units.
  QFont tooltip_font("Segoe UI", 13);
  tooltip_font.setWeight(QFont::Medium);
  QToolTip::setFont(tooltip_font);

  // The cast gives nullptr when there is no QApplication, and the application sheet is then left
  // out.
  if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance())) {
    QString sheet = application->styleSheet();
    const int marker = sheet.indexOf(TOOLTIP_STYLE_MARKER);
    // Drops the block of an earlier call and keeps what stood before it. From a sheet "A" the
    // first call makes "A", a newline, the marker and the rules; the second cuts back to "A" with
    // its newline, adds no further one and ends with the same text.
    if (marker >= 0) sheet.truncate(marker);
    if (!sheet.isEmpty() && !sheet.endsWith('\n')) sheet += '\n';
    sheet += QString(TOOLTIP_STYLE_MARKER) + "\n" + tooltip_rules() + "\n";
    // Makes Qt restyle every widget of the application, which costs more the more of them exist.
    application->setStyleSheet(sheet);
  }

  setStyleSheet(workspace_style_sheet());
}

}  // namespace kalvoro::ui
