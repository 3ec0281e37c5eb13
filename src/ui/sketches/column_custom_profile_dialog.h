#pragma once
// ColumnCustomProfileDialog: the modal editor of a column's custom cross-section. The user
// draws the outline one side at a time (global axes or axes that follow the last side),
// corrects a side by clicking its length label, drags nodes on the preview, starts from an
// L or T template, picks the insert vertex, and keeps named profiles in the store's
// library. Accepted, it hands back a CustomProfileRecord, or no record for "back to a
// rectangular column"; rejected, nothing.
//
// Two-phase construction, as every sketch dialog: the constructor only stores the
// options; create<T>(options) constructs and then runs initialise(), which builds the
// window, fills the library and seeds the outline. The rules (sides, axes, templates, the
// record, the status texts) live in core/geometry/column_custom_profile_editor.h. A store
// failure in a library action is shown in the themed critical box and leaves the outline,
// the name and the list as they were.
#include <QDialog>

#include <optional>
#include <utility>
#include <vector>

#include "core/common/json.h"
#include "core/geometry/column_custom_profile.h"
#include "core/store/store_records.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kalvoro {
class Database;
}

namespace kalvoro::ui {

class ColumnCustomProfileCanvas;

struct ColumnCustomProfileDialogOptions {
  Database* db = nullptr;        // the project store holding the library; given by the opener
  Json initial_profile = nullptr;  // a record, or a map of width_m and depth_m only
  QWidget* parent = nullptr;
};

class ColumnCustomProfileDialog : public QDialog {
  Q_OBJECT
  Q_PROPERTY(QWidget* canvas READ canvas_widget)

 public:
  // Constructs and initialises an editor; the only way editors are made.
  template <class T = ColumnCustomProfileDialog>
  static T* create(const ColumnCustomProfileDialogOptions& options) {
    T* dialog = new T(options);
    try {
      static_cast<ColumnCustomProfileDialog*>(dialog)->initialise();
    } catch (...) {
      delete dialog;
      throw;
    }
    return dialog;
  }

  // Stores the options only; make editors with create<T>(options).
  explicit ColumnCustomProfileDialog(const ColumnCustomProfileDialogOptions& options);

  // After acceptance: the record of "Gunakan Profile", or none for "Kembali Persegi".
  std::optional<CustomProfileRecord> result_profile() const { return _result_profile; }
  QWidget* canvas_widget() const;
  Q_INVOKABLE void _refresh_view();

  // The editor's actions, as its buttons run them.
  void _reload_library();
  void _load_selected_library_profile();
  void _delete_selected_library_profile();
  void _save_current_profile_to_library();
  void _apply_current_profile();
  void _reset_to_rectangular();
  void _add_boundary_segment();
  void _edit_segment_length_from_label(int segment_index);
  void _close_boundary();
  void _reset_boundary();
  void _apply_template(char kind, bool record = true);
  void _refresh_stats();
  // The library row selected in the combo, or none on the placeholder.
  const StoredCustomProfile* selected_library_row() const;

  ColumnCustomProfileCanvas* canvas = nullptr;
  QComboBox* profile_combo = nullptr;
  QPushButton* load_btn = nullptr;
  QPushButton* delete_btn = nullptr;
  QLineEdit* name_edit = nullptr;
  QComboBox* segment_direction = nullptr;
  QComboBox* axis_mode = nullptr;
  QDoubleSpinBox* segment_length = nullptr;
  QLabel* segment_angle_label = nullptr;
  QDoubleSpinBox* segment_angle = nullptr;
  QPushButton* add_segment_btn = nullptr;
  QPushButton* close_shape_btn = nullptr;
  QLabel* node_label = nullptr;
  QPushButton* template_l_btn = nullptr;
  QPushButton* template_t_btn = nullptr;
  QPushButton* set_insert_btn = nullptr;
  QPushButton* undo_btn = nullptr;
  QPushButton* reset_btn = nullptr;
  QLabel* insert_node_label = nullptr;
  QLabel* stats_label = nullptr;
  QPushButton* back_to_rectangle_btn = nullptr;
  QPushButton* save_library_btn = nullptr;
  QPushButton* use_profile_btn = nullptr;
  QPushButton* cancel_btn = nullptr;

 protected:
  virtual void initialise();

 private:
  void build_ui();
  void connect_ui();
  void _set_canvas_points(const ProfilePoints& points, bool record = true);
  void refresh_axis_preview();
  void refresh_direction_fields();
  void refresh_library_buttons();
  bool local_axes() const;

  Database* _db = nullptr;
  Json _initial_profile;
  std::optional<CustomProfileRecord> _result_profile;
  double _template_width_m = 0.4;
  double _template_depth_m = 0.4;
  std::vector<StoredCustomProfile> _library_rows;
};

}  // namespace kalvoro::ui
