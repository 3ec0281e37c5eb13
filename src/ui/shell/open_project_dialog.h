#pragma once
// OpenProjectDialog: lists the stored projects (active or archived) so one can be chosen
// to open or restore; the active list can also delete a project for good. Run it through
// exec_dialog (the dialog seam); it is accepted only with selected_project_id set.
#include <QDialog>
#include <QString>
#include <QStringList>

#include <optional>

class QPushButton;
class QTableWidget;
class QWidget;

namespace kalvoro {
class Database;
}

namespace kalvoro::ui {

// A list table: the headers, whole-row single selection, no editing, no row-number column,
// alternating row colours as asked.
QTableWidget* _create_selection_list_table(const QStringList& headers, QWidget* parent = nullptr,
                                           bool alternating_rows = true);

struct OpenProjectDialogOptions {
  bool show_archived = false;
  QString title_text = "Open Project";
  QString subtitle_text = "Pilih project yang sudah tersimpan di database aplikasi.";
  QString action_text = "Open";
  bool allow_delete = false;  // honoured only for the active list
  std::optional<long long> current_project_id;
};

class OpenProjectDialog : public QDialog {
  Q_OBJECT

 public:
  explicit OpenProjectDialog(Database& db, QWidget* parent = nullptr, OpenProjectDialogOptions options = {});

  void load_projects();
  // The id carried by the current row, or absent.
  std::optional<long long> get_selected_project_id() const;
  void on_open_clicked();
  void on_delete_clicked();

  std::optional<long long> selected_project_id;
  QTableWidget* project_table = nullptr;
  QPushButton* open_btn = nullptr;
  QPushButton* delete_btn = nullptr;  // nullptr without delete

 private:
  void build_ui();
  void refresh_buttons();
  QString cell_text(int row, int column, const QString& fallback) const;

  Database& db_;
  OpenProjectDialogOptions options_;
};

}  // namespace kalvoro::ui
