#pragma once
// The calculation settings panel and the dialog that hosts it.
//
// The settings (loss factors, steel grade, reuse factors, splice overlap, covers) are one
// set for the whole installation, kept in the store's settings row. The panel is a view
// of that row: it loads from the store, saves every change at once and announces each
// save through settings_changed. The window keeps one panel and shows it only inside
// BexSettingsDialog.
#include <QDialog>
#include <QGroupBox>

#include <utility>

#include "core/common/json.h"
#include "core/engine/records.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QShowEvent;
class QSpinBox;

namespace kalvoro {
class Database;
}

namespace kalvoro::ui {

class BexSettingsPanel : public QGroupBox {
  Q_OBJECT

 public:
  static constexpr double DEFAULT_COVER_ABOVE_GROUND_CM = 2.5;
  static constexpr double DEFAULT_COVER_BURIED_CM = 7.0;
  static constexpr double DEFAULT_SPLICE_OVERLAP_FACTOR = 1.3;
  static constexpr int DEFAULT_STEEL_GRADE = 390;

  // Builds the widgets, loads the stored settings (without saving) and then saves on
  // every change. Without a store the panel shows the defaults and saves nothing.
  explicit BexSettingsPanel(Database* store, QWidget* parent = nullptr);

  engine::LossFactors get_loss_factors() const;
  engine::ReuseFactors get_reuse_factors() const;
  // The splice combo's factor; 1.3 when it has none.
  double get_splice_overlap_factor() const;
  // (above ground, buried) in cm; a 0 gives the default cover.
  std::pair<double, double> get_cover_defaults_cm() const;
  // The steel combo's grade (240 or 390).
  int steel_grade_value() const;

  // Fills the widgets from the store; saving stays off while it runs. A failure is
  // logged and leaves the widgets set so far with their new values.
  void load_settings();
  // Saves the current values and emits settings_changed. A failed save is logged and
  // reported to the user once per run of failures; the widgets keep the user's values.
  void save_settings();
  // The settings map of the current widget values (ten keys).
  Json _settings_payload() const;

  Database* db = nullptr;
  bool _loading_settings = false;
  bool _save_failure_reported = false;

  QDoubleSpinBox* loss_concrete = nullptr;
  QDoubleSpinBox* loss_steel = nullptr;
  QDoubleSpinBox* loss_formwork = nullptr;
  QComboBox* steel_grade = nullptr;
  QSpinBox* reuse_plywood = nullptr;
  QSpinBox* reuse_wood = nullptr;
  QComboBox* splice_overlap_combo = nullptr;
  QDoubleSpinBox* cover_above_ground = nullptr;
  QDoubleSpinBox* cover_buried = nullptr;

 signals:
  // A copy of the settings map just saved.
  void settings_changed(const kalvoro::Json& settings);

 private:
  void build_widgets();
  void connect_saving();
};

class BexSettingsDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr const char* HINT_TEXT =
      "Pengaturan Bex disimpan otomatis dan langsung dipakai pada seluruh perhitungan output. "
      "Default: splice 1,3LD, cover atas tanah 2,5 cm, cover tertanam/tanah 7 cm.";

  // Takes the panel over as its child.
  explicit BexSettingsDialog(BexSettingsPanel* panel, QWidget* parent = nullptr);

  BexSettingsPanel* panel = nullptr;
  QLabel* hint_label = nullptr;

 protected:
  // Reloads the panel, fits the size to the contents and centres on the parent window.
  void showEvent(QShowEvent* event) override;
};

}  // namespace kalvoro::ui
