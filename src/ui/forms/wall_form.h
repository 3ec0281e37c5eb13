#pragma once
// WallForm: the Wall tab, entering walls and retaining walls through one sketch-first form.
// A mode selector chooses the type; the form embeds the two field forms (WallFormLegacy,
// RetWallForm) with every section hidden and reaches their fields through aliases under
// the payload keys. It keeps one wall sketch payload per type (the slots), opens the wall
// sketch modally, and on INPUT emits one item per sketched segment of the shown type.
//
// The item builders, the template props, the segment load and the summary text are pure
// (wall_form_rules.h); this class keeps the slots and the widgets. The mode, the slots
// and INPUT are in wall_form.cpp; the sketch road, drafts, the project merge and the
// sketch PDF in wall_form_sketch.cpp.
#include <optional>

#include "ui/forms/base_form.h"
#include "ui/sketches/structure_sketch_pdf.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace kalvoro::ui {

// The wall form's draft: the shown type and each type's own draft, beside the payload of the
// type shown and each type's sketch (under the payloads' own sketch keys).
namespace wall_draft_keys {
inline constexpr const char* wall_type = "wallType";
inline constexpr const char* wall_draft = "wallDraft";
inline constexpr const char* retwall_draft = "retwallDraft";
}  // namespace wall_draft_keys

class RetWallForm;
class WallFormLegacy;
class WallSketchDialog;

class WallForm : public BaseForm {
  Q_OBJECT

 public:
  explicit WallForm(QWidget* parent = nullptr);

  Json get_data() override;
  bool validate() override;
  bool prefers_local_add_button() override { return false; }
  bool on_add_clicked() override;
  Json export_draft_data() override;
  void restore_draft_data(const Json& data) override;
  bool offers_sync_with_project_items() const override { return true; }
  void sync_with_project_items(const std::vector<engine::CalculationResult>& results) override;
  bool supports_sketch_pdf_export() override;
  std::optional<QString> export_sketch_pdf(QWidget* parent = nullptr) override;
  QString export_sketch_pdf_to_path(const QString& path);

  // Brings "retwall" (any case, blanks around) or else "wall" forward.
  Q_INVOKABLE void set_wall_type(const QString& wall_type);
  bool _is_retwall_mode() const;
  void _sync_wall_type_visibility();

  const Json& _active_wall_sketch_payload() const;
  Json _wall_sketch_storage_payload(const QString& wall_type) const;
  Json _build_wall_items_from_sketch();
  Json _build_retwall_items_from_sketch();
  Json _compose_wall_sketch_template_props();
  // A new sketch of the shown type, not yet shown; parent: this form when none is given.
  WallSketchDialog* _create_wall_sketch_dialog(QWidget* parent = nullptr);
  void _open_wall_sketch_dialog();
  void _apply_wall_sketch_payload(const Json& payload);
  void _load_wall_sketch_segment_into_form(const Json& payload);
  void _reset_wall_sketch_payload();
  void _update_wall_sketch_summary();
  DrawingNoteRows _wall_sketch_info_rows();

  QGroupBox* wallModeGroup = nullptr;
  QComboBox* wallTypeMode = nullptr;
  QGroupBox* wallSketchGroup = nullptr;
  QPushButton* wallSketchOpenBtn = nullptr;
  QPushButton* wallSketchResetBtn = nullptr;
  QLabel* wallSketchSummaryLabel = nullptr;
  WallFormLegacy* _wall_form = nullptr;
  RetWallForm* _retwall_form = nullptr;
  Json _wall_sketch_payload;
  Json _retwall_sketch_payload;

 protected:
  void build_form(QVBoxLayout* layout) override;

 private:
  void set_slot(const Json& slot);
};

}  // namespace kalvoro::ui
