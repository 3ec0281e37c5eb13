#pragma once
// ProjectReferencesDialog: the drawing files a project's quantities are taken from. It
// only links files (add, make primary, unlink) and opens them with the desktop's default
// application; the files themselves are never touched. Every change goes to the store at
// once, so however the dialog is closed, what was done stays.
#include <QDialog>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "core/store/store_records.h"

class QPushButton;
class QTableWidget;
class QWidget;

namespace kalvoro {
class Database;
}

namespace kalvoro::ui {

class ProjectReferencesDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr const char* SUPPORTED_FILTER =
      "Reference Files (*.pdf *.dwg *.jpg *.jpeg *.png);;All Files (*.*)";

  ProjectReferencesDialog(Database& db, long long project_id, const QString& project_name,
                          QWidget* parent = nullptr);

  void load_references();
  void add_references();
  void open_selected_reference();
  void set_primary_reference();
  void delete_selected_reference();
  std::optional<ReferenceRecord> _selected_reference() const;
  void _sync_buttons();

  Database& db;
  long long project_id = 0;
  QString project_name;
  std::vector<ReferenceRecord> references;
  QTableWidget* reference_table = nullptr;
  QPushButton* add_btn = nullptr;
  QPushButton* open_btn = nullptr;
  QPushButton* primary_btn = nullptr;
  QPushButton* remove_btn = nullptr;
  QPushButton* close_btn = nullptr;

 private:
  void build_ui();
  // Runs a store change; a failure is shown in a box instead of leaving the slot.
  bool run_store_change(const char* what, const std::function<void()>& change);
};

}  // namespace kalvoro::ui
