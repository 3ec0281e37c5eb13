// Construction, the start-up project, the element tabs and their lazily created forms.
#include "ui/shell/main_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFont>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>
#include <functional>
#include <utility>

#include "core/common/convert.h"
#include "core/common/debug_log.h"
#include "core/common/errors.h"
#include "core/common/text.h"
#include "ui/forms/base_form.h"
#include "ui/forms/beam_form.h"
#include "ui/forms/column_form.h"
#include "ui/forms/footing_form.h"
#include "ui/forms/retwall_form.h"
#include "ui/forms/round_column_form.h"
#include "ui/forms/slab_form.h"
#include "ui/forms/stair_form.h"
#include "ui/forms/tie_beam_form.h"
#include "ui/forms/wall_form.h"
#include "ui/kit/action_guard.h"
#include "ui/kit/branding.h"
#include "ui/kit/headless.h"
#include "ui/kit/kept_size_tab_bar.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/kit/window_fit.h"
#include "ui/shell/success_toast.h"

namespace kalvoro::ui {

namespace {

QPointer<MainWindow>& active_window_slot() {
  static QPointer<MainWindow> window;
  return window;
}

QString error_text(const std::exception& error) { return to_qstring(error.what()); }

}  // namespace

MainWindow* _dravik_active_window() { return active_window_slot().data(); }
void _set_dravik_active_window(MainWindow* window) { active_window_slot() = window; }

MainWindow* create_main_window(const QString& startup_project_file, std::function<void()> await_store) {
  auto* window = new MainWindow(startup_project_file);
  window->await_store_ = std::move(await_store);
  return MainWindow::_initialised(window, WindowStart::with_startup_project);
}

MainWindow::MainWindow(const QString& startup_project_file_argument, QWidget* parent)
    : QMainWindow(parent),
      startup_project_file(startup_project_file_argument.trimmed()),
      outputs_(session_, [this] { return _output_factors(); }),
      update_check_(new UpdateCheck(this)) {
  setAttribute(Qt::WA_DeleteOnClose);
  connect(update_check_, &UpdateCheck::finished, this, &MainWindow::update_check_finished);
}

MainWindow::~MainWindow() = default;

MainWindow* MainWindow::_initialised(MainWindow* window, WindowStart start) {
  try {
    window->initialise(start);
  } catch (...) {
    delete window;
    throw;
  }
  return window;
}

void MainWindow::initialise(WindowStart start) {
  debug_log("[UI] Initializing MainWindow...");
  install_themed_messagebox();
  QApplication::setFont(QFont("Segoe UI", 10));
  setWindowTitle("Kalvoro - Structure Workspace");
  setWindowIcon(create_brand_icon());
  fit_window_to_screen(this, {1600, 1000}, {1400, 900});

  try {
    // Its settings come with the settings panel, built after the first paint.
    calculator = std::make_unique<engine::Calculator>();
  } catch (const std::exception& error) {
    themed_critical(this, "Calculator Error", "Failed to initialize calculator:\n" + error_text(error));
    throw;
  }

  try {
    // The theme before the widgets: each widget then resolves its style once, as it is
    // parented into the window, instead of once more for the whole window afterwards.
    apply_global_theme();
    setup_ui();
    setup_menu_bar();
    connect(this, &MainWindow::update_check_finished, this,
            [this](const UpdateCheckResult& result, bool silent) {
              run_user_action(this, [&] { _handle_update_check_result(result, silent); });
            });
  } catch (const std::exception& error) {
    themed_critical(this, "UI Error", "Failed to setup UI:\n" + error_text(error));
    throw;
  }

  // The widgets need no store: the entry point opens it aside while they are built, and
  // waits for it here. Its failure is the entry point's to report.
  if (await_store_) std::exchange(await_store_, nullptr)();
  try {
    db = &get_database();
    session_.set_store(db);
    update_check_->set_store(db);
    family_templates_.set_store(db);
  } catch (const std::exception& error) {
    debug_log(std::string("[UI ERROR] Failed to initialize database: ") + error.what());
    themed_critical(this, "Database Error", "Failed to initialize database:\n" + error_text(error));
    throw;
  }
  status_bar->showMessage("Ready | Database: " + to_qstring(db->db_path()));
  _store_taken();

  if (start == WindowStart::with_startup_project) _initialize_startup_project_state();
  // The start-up step may have handed the session to another workspace's window, which
  // closed this one: it stays closed then, and checks for no updates of its own, so that
  // closing that window ends the program.
  if (session_handed_over_) {
    debug_log("[UI] Session handed over during start-up; window stays closed");
    return;
  }

  // The settings panel is never on screen: it is built once the window has been painted.
  // Whatever reads the settings earlier (the deferred reload too) builds it through the
  // accessor.
  _after_first_paint([this] { bex_settings_panel(); });
  showMaximized();
  debug_log("[UI] Window shown");

  if (!_is_noninteractive_ui_mode()) {
    QTimer::singleShot(1800, this, [this] { run_user_action(this, [this] { check_for_updates_silent(); }); });
  }
}

bool MainWindow::_is_noninteractive_ui_mode() { return is_headless_platform(); }

// ---- Start-up project ---------------------------------------------------------------------

namespace {

// Calls `painted` once, when the watched widget has been painted, and then goes.
class FirstPaintWatch : public QObject {
 public:
  FirstPaintWatch(QWidget* watched, std::function<void()> painted) : QObject(watched), painted_(std::move(painted)) {
    watched->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && painted_) {
      watched->removeEventFilter(this);
      std::exchange(painted_, nullptr)();
      deleteLater();
    }
    return false;
  }

 private:
  std::function<void()> painted_;
};

}  // namespace

void MainWindow::_initialize_startup_project_state() {
  const bool headless = _is_noninteractive_ui_mode();
  if (!startup_project_file.isEmpty()) {
    try {
      open_project_file_from_path(startup_project_file, true, !headless);
      return;
    } catch (const std::exception& error) {
      debug_log(std::string("[UI ERROR] Failed to open startup project file: ") + error.what());
      if (headless) throw;
      themed_critical(this, "Open Project File Gagal",
                      "Gagal membuka file project startup:\n" + error_text(error));
    }
  }
  if (headless) {
    try {
      if (const auto project = _resolve_startup_project()) {
        load_startup_project(project->id);
      } else {
        _clear_active_project_context("Mode non-interaktif aktif. Project startup tidak dibuka otomatis.");
      }
    } catch (const std::exception& error) {
      debug_log(std::string("[UI ERROR] Startup project (headless): ") + error.what());
      throw;
    }
    return;
  }
  _run_startup_project_flow();
}

std::optional<ProjectRecord> MainWindow::_resolve_startup_project() {
  const Json stored = db->get_setting("last_project_id");
  if (!stored.is_null() && !(stored.is_string() && trim(stored.get<std::string>()).empty())) {
    long long project_id = 0;
    if (stored.is_number_integer()) {
      project_id = stored.get<long long>();
    } else if (stored.is_number_float() && stored.get<double>() == static_cast<double>(static_cast<long long>(stored.get<double>()))) {
      project_id = static_cast<long long>(stored.get<double>());
    } else if (stored.is_string()) {
      bool ok = false;
      project_id = to_qstring(stored.get<std::string>()).trimmed().toLongLong(&ok);
      if (!ok) throw InvalidInputError("last_project_id bukan bilangan bulat: " + stored.get<std::string>());
    } else {
      throw InvalidInputError("last_project_id bukan bilangan bulat: " + stored.dump());
    }
    if (auto project = db->get_project(project_id)) return project;
  }
  return db->get_active_project();
}

void MainWindow::_run_startup_project_flow() {
  run_user_action(this, [&] {
    if (const auto project = _resolve_startup_project()) {
      load_startup_project(project->id);
    } else {
      show_project_setup();
    }
  }, "Error", "Failed to initialize startup project flow: ");
}

// ---- Tabs and forms --------------------------------------------------------------------------

std::vector<TabDefinition> MainWindow::get_tab_definitions() const {
  return {
      {"beam", "Beam"},       {"column", "Column"},   {"slab", "Slab"},
      {"wall", "Wall"},       {"stairs", "Stair"},    {"footing", "Footing"},
      {"tiebeam", "Tie Beam / Sloof"},
  };
}

std::map<QString, FormFactory> MainWindow::get_form_definitions() const {
  return {
      {"beam", form_factory<BeamForm>()},
      {"column", form_factory<ColumnForm>()},
      {"roundcolumn", form_factory<RoundColumnForm>()},
      {"slab", form_factory<SlabForm>()},
      {"wall", form_factory<WallForm>()},
      {"stairs", form_factory<StairForm>()},
      {"retwall", form_factory<RetWallForm>()},
      {"footing", form_factory<FootingForm>()},
      {"tiebeam", form_factory<TieBeamForm>()},
  };
}

QWidget* MainWindow::create_content_area(QWidget* parent) {
  auto* area = new QWidget(parent);
  auto* layout = new QVBoxLayout(area);
  layout->setContentsMargins(6, 10, 6, 6);

  element_tabs = new KeptSizeTabWidget(area);
  element_tabs->setDocumentMode(true);
  element_tabs->setStyleSheet(
      "QTabWidget::pane { border: none; }"
      "QTabBar::tab { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f7f9fd, stop:1 #e4eaf4);"
      " color: #1f3558; border: 1px solid #c8d2e2; border-bottom: none; border-top-left-radius: 10px;"
      " border-top-right-radius: 10px; padding: 7px 16px; margin-right: 3px; font-weight: 600; }"
      "QTabBar::tab:selected { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #294574, stop:1 #1d355c);"
      " color: #f5f8ff; border-color: #1d355c; }"
      "QTabBar::tab:hover:!selected { background: #eef3fb; }");

  tab_names = get_tab_definitions();
  for (const TabDefinition& definition : tab_names) {
    auto* page = new QWidget;
    auto* page_layout = new QVBoxLayout(page);
    page_layout->setContentsMargins(0, 0, 0, 0);
    element_tabs->addTab(page, definition.title);
    _tab_widgets[definition.key] = page;
  }
  connect(element_tabs, &QTabWidget::currentChanged, this,
          [this](int index) { run_user_action(this, [&] { on_tab_changed(index); }); });
  element_tabs->setFocusPolicy(Qt::StrongFocus);
  element_tabs->tabBar()->setFocusPolicy(Qt::StrongFocus);
  element_tabs->tabBar()->installEventFilter(this);
  layout->addWidget(element_tabs);

  QTimer::singleShot(200, this, [this] { run_user_action(this, [this] { load_tab_form(0); }); });
  return area;
}

BaseForm* MainWindow::created_form(const QString& form_key) const {
  for (const auto& [key, form] : _forms) {
    if (key == form_key) return form.data();
  }
  return nullptr;
}

BaseForm* MainWindow::get_form(const QString& form_key) {
  if (BaseForm* existing = created_form(form_key)) return existing;
  BaseForm* loaded = nullptr;
  run_user_action(this, [&] {
    const auto definitions = get_form_definitions();
    const auto found = definitions.find(form_key);
    if (found == definitions.end() || !found->second) return;
    BaseForm* form = found->second(std::exchange(_form_page, nullptr));
    if (!form) return;
    // Drop a stale entry whose form was destroyed.
    std::erase_if(_forms, [&](const auto& entry) { return entry.first == form_key; });
    _forms.emplace_back(form_key, form);
    _install_form_keyboard_navigation(form);
    if (form->btn_add) {
      bool show_local = true;
      try {
        show_local = form->prefers_local_add_button();
      } catch (const std::exception&) {
        show_local = true;
      }
      form->btn_add->setVisible(show_local);
    }
    QPointer<BaseForm> guarded(form);
    connect(form, &BaseForm::item_added, this, [this, guarded](const Json& payload) {
      run_user_action(this, [&] {
        const QPointer<BaseForm> previous = _item_added_sender;
        _item_added_sender = guarded;
        try {
          on_item_added(payload);
        } catch (...) {
          _item_added_sender = previous;
          throw;
        }
        _item_added_sender = previous;
      });
    });
    // Only while the form is shown in this window: a form hosted elsewhere does not
    // drive this window's sketch-PDF controls.
    connect(form, &BaseForm::sketch_export_state_changed, this, [this, guarded] {
      if (guarded && guarded->window() == this) _sync_sketch_export_ui_state(guarded);
    });
    _wire_family_template_recall(form_key, form);
    debug_log("[UI] Form loaded: " + to_utf8(form_key));
    loaded = form;
  }, "Error", QString("Failed to load form %1: ").arg(form_key));
  return loaded;
}

void MainWindow::load_startup_project(long long project_id) {
  {
    const QScopedValueRollback<bool> deferring(defer_project_reload_, true);
    load_project(project_id);
  }
  // The window's first paint shows the project's own texts, its link state and the commands
  // its stored items allow; the rest of the load (its items, the status bar) runs once that
  // paint is done. A tab's form that comes first runs it before itself.
  if (pending_project_reload_) _after_first_paint([this] { _run_pending_project_reload(); });
}

bool MainWindow::_after_first_paint(std::function<void()> step) {
  if (!status_bar) return false;
  new FirstPaintWatch(status_bar, [window = QPointer<MainWindow>(this), step = std::move(step)] {
    QTimer::singleShot(0, window, [window, step] {
      if (window) step();
    });
  });
  return true;
}

void MainWindow::load_tab_form(int index) {
  // A form is synchronised with the project's results and its family templates.
  _run_pending_project_reload();
  if (index < 0 || index >= static_cast<int>(tab_names.size())) return;
  const TabDefinition& definition = tab_names[index];
  QWidget* holder = _tab_widgets.count(definition.key) ? _tab_widgets[definition.key] : nullptr;
  if (!holder) return;
  BaseForm* existing = created_form(definition.key);
  if (existing && existing->parentWidget() == holder) {
    _sync_toolbar_add_button();
    return;
  }
  BaseForm* form = nullptr;
  {
    // A form made for this tab is built on its page, where its styles resolve once.
    const QScopedValueRollback<QWidget*> page(_form_page, holder);
    form = get_form(definition.key);
  }
  if (form) {
    const bool opened = run_user_action(this, [&] {
      if (form->offers_sync_with_project_items()) form->sync_with_project_items(current_items());
      _apply_project_draft_to_form(definition.key, form);
      _apply_predicted_family_to_form(definition.key, form);
      // At its page's size from the start: a form laid out at another size first can keep
      // a scroll bar that the same form built before the window was shown does not have.
      form->resize(holder->size());
      holder->layout()->addWidget(form);
      form->show();
    }, "Error", QString("Gagal membuka tab %1:\n").arg(definition.title));
    if (!opened) return;
  }
  _sync_toolbar_add_button();
}

void MainWindow::on_tab_changed(int index) { load_tab_form(index); }

BaseForm* MainWindow::_get_current_form() const {
  if (!element_tabs) return nullptr;
  const int index = element_tabs->currentIndex();
  if (index < 0 || index >= static_cast<int>(tab_names.size())) return nullptr;
  return created_form(tab_names[index].key);
}

void MainWindow::_sync_toolbar_add_button() { _sync_sketch_export_ui_state(_get_current_form()); }

void MainWindow::_sync_sketch_export_ui_state(BaseForm* form) {
  BaseForm* active = form ? form : _get_current_form();
  bool can_export = false;
  if (active) {
    try {
      can_export = active->supports_sketch_pdf_export();
    } catch (const std::exception& error) {
      debug_log(std::string("[UI ERROR] supports_sketch_pdf_export: ") + error.what());
      can_export = false;
    }
  }
  const QString tooltip = can_export ? "Export gambar sketch aktif ke file PDF."
                                     : "Form aktif tidak memiliki sketch yang bisa diexport ke PDF.";
  if (export_sketch_pdf_action) {
    export_sketch_pdf_action->setEnabled(can_export);
    export_sketch_pdf_action->setToolTip(tooltip);
  }
  if (export_sketch_pdf_btn) {
    export_sketch_pdf_btn->setEnabled(can_export);
    export_sketch_pdf_btn->setToolTip(tooltip);
  }
}

}  // namespace kalvoro::ui
