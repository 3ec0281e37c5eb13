#pragma once
// ProjectSetupDialog: asks for a project's name, location, start date and scope. The
// project commands use it to create a project, to save a copy and to confirm Save
// Project. Run it through exec_dialog (the dialog seam); it is accepted only through the
// confirm button, after the name was checked.
#include <QDialog>
#include <QString>

#include "core/common/json.h"
#include "core/store/store_records.h"

class QCalendarWidget;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;
class QWidget;

namespace kalvoro::ui {

inline constexpr const char* PROJECT_SETUP_DEFAULT_TITLE = "Setup Proyek Baru - Kalvoro";
inline constexpr const char* PROJECT_SETUP_DEFAULT_CONFIRM = "Lanjutkan";

class ProjectSetupDialog : public QDialog {
  Q_OBJECT

 public:
  // initial_data: a project data map (name, location, date, scope) or a whole project
  // record's map; null or empty applies nothing.
  explicit ProjectSetupDialog(QWidget* parent = nullptr, const Json& initial_data = Json(),
                              const QString& title = PROJECT_SETUP_DEFAULT_TITLE,
                              const QString& confirm_text = PROJECT_SETUP_DEFAULT_CONFIRM,
                              bool allow_scope_edit = true);

  void set_data(const Json& data);
  void set_data(const ProjectRecord& project) { set_data(project.to_json()); }
  // name (trimmed), location (trimmed, "-" when empty), date ("yyyy-MM-dd"), scope.
  Json get_data() const;

  // The confirm button: refuses an empty name with a warning, else accepts.
  void on_ok();
  // The "Kalender" button: shows the calendar pop-up below the date row, or hides it.
  void toggle_date_calendar();

  QLineEdit* name_input = nullptr;
  QLineEdit* location_input = nullptr;
  QDateEdit* date_input = nullptr;
  QPushButton* date_picker_btn = nullptr;
  QCalendarWidget* date_calendar = nullptr;
  QComboBox* scope_input = nullptr;
  QLabel* scope_hint = nullptr;
  QLabel* heading_label = nullptr;
  QLabel* footer_label = nullptr;
  QPushButton* cancel_btn = nullptr;
  QPushButton* ok_btn = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void build_ui(const QString& title, const QString& confirm_text, bool allow_scope_edit);
  void centre_on_screen();

  QWidget* date_row_ = nullptr;
  bool centred_once_ = false;
};

}  // namespace kalvoro::ui
