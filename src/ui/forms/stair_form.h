#pragma once
// The form of a stair: flight 1 with its bars and, for an L or U stair, the landing
// ("bordes"), typed in by hand or derived from a stair profile (floor height, rise,
// tread, step counts, landing) whose geometry and comfort review the form shows and
// writes into the manual fields, so the stair calculation reads the same keys in both
// modes. The profile rules are pure (core/geometry/stair_profile.h); this class only
// reads its widgets, calls them and shows the result. A stair has no sketch: the form's
// own INPUT button adds it.
#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/engine/payload_keys.h"
#include "core/geometry/stair_profile.h"
#include "ui/forms/base_form.h"

class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTextBrowser;

namespace kalvoro::ui {

class StairForm : public BaseForm {
  Q_OBJECT

 public:
  explicit StairForm(QWidget* parent = nullptr);

  Json get_data() override;
  void restore_draft_data(const Json& data) override;
  bool validate() override;

  bool _is_profile_mode() const;

  // The sections, in the order of the section grid.
  QGroupBox* stairInfoGroup = nullptr;
  QGroupBox* stairProfileGroup = nullptr;
  QGroupBox* stairGeometryGroup = nullptr;
  QGroupBox* stairManualDimGroup = nullptr;
  QGroupBox* stairFlightTopGroup = nullptr;
  QGroupBox* stairFlightBottomGroup = nullptr;
  QGroupBox* stairFlightBegelGroup = nullptr;
  QGroupBox* stairLandingDimGroup = nullptr;
  QGroupBox* stairLandingTopGroup = nullptr;
  QGroupBox* stairLandingBottomGroup = nullptr;
  QGroupBox* stairLandingBegelGroup = nullptr;

  // "Data Umum".
  QLineEdit* stairsMark = nullptr;
  QLabel* stairModelLabel = nullptr;
  QComboBox* stair_model = nullptr;
  QLineEdit* stairsFloor = nullptr;
  QLineEdit* stairsGrid = nullptr;
  QSpinBox* stairsQty = nullptr;
  QComboBox* stairsInputMode = nullptr;

  // Flight 1 and the landing; lengths shown in mm, carried in m.
  QComboBox* stairsConcrete = nullptr;
  QDoubleSpinBox* stairsWidth = nullptr;
  QDoubleSpinBox* stairsRiser = nullptr;
  QDoubleSpinBox* stairsTread = nullptr;
  QDoubleSpinBox* stairsSpan = nullptr;
  QDoubleSpinBox* stairsThick = nullptr;
  QSpinBox* stairsSteps = nullptr;
  QDoubleSpinBox* stairsLandingLength = nullptr;
  QDoubleSpinBox* stairsLandingWidth = nullptr;
  QDoubleSpinBox* stairsLandingThick = nullptr;

  // Bars: diameters and spacings in whole mm.
  QComboBox* f1_d_ut_atas = nullptr;
  QSpinBox* f1_s_ut_atas = nullptr;
  QComboBox* f1_d_ut_bawah = nullptr;
  QSpinBox* f1_s_ut_bawah = nullptr;
  QComboBox* f1_d_bg = nullptr;
  QSpinBox* f1_s_bg = nullptr;
  QComboBox* land_d_ut_atas = nullptr;
  QSpinBox* land_s_ut_atas = nullptr;
  QComboBox* land_d_ut_bawah = nullptr;
  QSpinBox* land_s_ut_bawah = nullptr;
  QComboBox* land_d_bg = nullptr;
  QSpinBox* land_s_bg = nullptr;

  // The profile inputs.
  QComboBox* stairProfileType = nullptr;
  QComboBox* stairProfileConcrete = nullptr;
  QDoubleSpinBox* stairProfileFloorHeight = nullptr;
  QDoubleSpinBox* stairProfileWidth = nullptr;
  QDoubleSpinBox* stairProfileRise = nullptr;
  QDoubleSpinBox* stairProfileTread = nullptr;
  QLabel* stairProfileStepCountLabel = nullptr;
  QSpinBox* stairProfileStepCount = nullptr;
  QLabel* stairProfileFlight1Label = nullptr;
  QSpinBox* stairProfileFlight1Steps = nullptr;
  QDoubleSpinBox* stairProfileWaistThickness = nullptr;
  QLabel* stairProfileFlight2Label = nullptr;
  QSpinBox* stairProfileFlight2Steps = nullptr;
  QLabel* stairProfileLandingLabel = nullptr;
  QDoubleSpinBox* stairProfileLandingLength = nullptr;
  QPushButton* stairProfileResetButton = nullptr;
  QPushButton* stairProfileSeedButton = nullptr;

  // The profile outputs.
  QLabel* stairOutTotalRise = nullptr;
  QLabel* stairOutTotalRun = nullptr;
  QLabel* stairOutSlope = nullptr;
  QLabel* stairOutAngle = nullptr;
  QLabel* stairOutHeightGap = nullptr;
  QLabel* stairProfileStatus = nullptr;
  QTextBrowser* stairProfilePreview = nullptr;
  QLabel* stairProfileWarnings = nullptr;
  QLabel* stairProfileSummary = nullptr;

  // Form state besides the widgets.
  std::optional<stair_profile::ManualFields> _stairs_manual_seed;
  bool _last_stair_profile_mode = false;
  std::optional<stair_profile::LegacySync> _profile_legacy_sync;
  std::vector<QWidget*> _stair_profile_widgets;

  // The profile operations.
  stair_profile::StairProfile _collect_stair_profile_payload() const;
  stair_profile::StairProfileReview _build_stair_profile_review(const stair_profile::StairProfile& profile) const;
  void _sync_profile_to_manual_fields();
  void _update_stair_profile_preview();
  void _set_stair_profile_field_values(const Json& values);
  void _reset_stair_profile_fields();
  stair_profile::ManualFields _capture_stair_manual_fields() const;
  void _seed_stair_profile_from_manual();

  void _post_build_stair_setup();
  void _sync_stair_mode_visibility();

 protected:
  void build_form(QVBoxLayout* layout) override;

 private:
  QGroupBox* build_info_group();
  QGroupBox* build_profile_group();
  QGroupBox* build_geometry_group();
  QGroupBox* build_manual_group();
  QGroupBox* build_landing_group();
  QGroupBox* build_bar_group(const QString& title, const engine::KeyDescriptor& dia_key,
                             const engine::KeyDescriptor& space_key, int space_min,
                             int space_max, QComboBox*& dia, QSpinBox*& space);
  // The profile inputs by record key, in the order their values are set.
  struct ProfileInput {
    std::string_view key;  // of the profile record
    const char* name;
    QWidget* widget;
  };
  std::vector<ProfileInput> profile_inputs() const;
  // Registers each field under its key and gives it the text or number input style.
  void register_styled_fields(std::initializer_list<std::pair<const engine::KeyDescriptor&, QWidget*>> fields);
  void style_field(QWidget* widget);
  void connect_signals();
};

}  // namespace kalvoro::ui
