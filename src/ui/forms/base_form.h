#pragma once
// BaseForm: the base of every element input form and the protocol through which the
// workspace windows, the family templates and the sketch dialogs talk to a form (the
// sketches see only its SketchLauncher side).
//
// It is made of parts: the form protocol here; the fields by payload key in FieldBinder
// (a form registers each input widget under the payload key it stands for,
// register_field("colMark", edit), and defaults, drafts and family templates find
// widgets by those names, millimetre boxes showing metres x 1000); the option lists in
// option_lists.h; the section grid (form_sections.cpp); the style sheets in the kit.
//
// Two-phase construction. The constructor only stores its arguments; initialise() builds
// the frame and calls the overridable build_form, refresh_section_layout and
// apply_defaults, so every override of the form actually built runs. Always make forms
// with BaseForm::create<T>(...), which constructs and then initialises. A derived form
// sets the fields its overrides need in its own constructor.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/common/json.h"
#include "core/engine/payload_keys.h"
#include "core/engine/records.h"
#include "ui/forms/field_binder.h"
#include "ui/kit/form_styles.h"
#include "ui/sketches/sketch_launcher.h"

class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace kalvoro::ui {

class BaseForm : public QWidget, public SketchLauncher {
  Q_OBJECT
  Q_INTERFACES(kalvoro::ui::SketchLauncher)

 public:
  // Options and layout constants.
  static const QStringList CONCRETE_OPTIONS;
  static const std::vector<int> MAIN_DIA_OPTIONS;
  static const std::vector<int> STIRRUP_DIA_OPTIONS;
  static constexpr const char* LIGHT_CARD_GRADIENT = form_styles::LIGHT_CARD_GRADIENT;
  static constexpr int GROUP_RADIUS = form_styles::GROUP_RADIUS;
  static constexpr int FIELD_WIDTH_STANDARD = 116;
  static constexpr int FIELD_WIDTH_EXTENDED = 116;
  static constexpr int LABEL_COL_MIN = 82;
  static constexpr int FIELD_COL_MIN = 116;
  static constexpr int SPAN_TAIL_COL_MIN = 8;
  static constexpr int UNIT_COL_MIN = 20;

  // Properties read on a section widget and on combo boxes.
  static constexpr const char* SECTION_SPAN_PROPERTY = "_section_span_columns";
  static constexpr const char* SECTION_ALIGNMENT_PROPERTY = "_section_alignment";
  static constexpr const char* COMPACT_WIDTH_PROPERTY = "dravik_compact_width";
  // Set on a widget whose grid keeps its own columns and spacing (an output strip).
  static constexpr const char* KEEP_GRID_COLUMNS_PROPERTY = "_keep_grid_columns";

  // Constructs and initialises a form; the only way forms are made.
  template <class T, class... Args>
  static T* create(Args&&... args) {
    T* form = new T(std::forward<Args>(args)...);
    try {
      static_cast<BaseForm*>(form)->initialise();
    } catch (...) {
      delete form;
      throw;
    }
    return form;
  }

  ~BaseForm() override;

  QString element_type;
  QString title;
  bool _embedded_mode = false;
  QScrollArea* _form_scroll_area = nullptr;
  QPushButton* btn_add = nullptr;  // only on forms that are not embedded
  std::optional<bool> _family_template_applying;  // absent until first set

  // Section grid state (see refresh_section_layout).
  std::vector<QPointer<QWidget>> _section_widgets;
  QWidget* _section_grid_host = nullptr;
  QGridLayout* _section_grid_layout = nullptr;
  int _section_grid_columns = 2;
  int _section_grid_max_columns = 2;
  bool _section_grid_pack_left = false;

  // ---- Fields by payload key ----------------------------------------------------
  // Registers (or re-points) a field; the first registration fixes its place in the order.
  void register_field(const QString& name, QWidget* widget);
  // The same under the key of a payload table.
  void register_field(const engine::KeyDescriptor& key, QWidget* widget);
  // Sets the key values of a payload struct from the fields registered under their keys.
  template <class Payload>
  void collect_fields(Payload& payload) const {
    fields_.collect(payload.key_values());
  }
  QWidget* field(const QString& name) const;
  template <class W>
  W* field_as(const QString& name) const {
    return qobject_cast<W*>(field(name));
  }
  // The registered names in registration order.
  QStringList field_names() const;

  // ---- The form protocol ----------------------------------------------------------
  virtual void apply_defaults();
  virtual Json get_data();
  virtual Json export_draft_data();
  virtual void restore_draft_data(const Json& data);
  // Shows the first problem in a "Validasi Error" warning and returns false.
  virtual bool validate();
  virtual bool prefers_local_add_button();
  // Emits item_added with get_data once and returns true when validate passes.
  bool on_add_clicked() override;
  virtual void after_item_added(const Json& data = nullptr);
  virtual bool supports_sketch_pdf_export();
  // The written PDF path, or nothing. Failures are raised to the caller.
  virtual std::optional<QString> export_sketch_pdf(QWidget* parent = nullptr);
  // Forms that follow the project's stored items answer true and take the results.
  virtual bool offers_sync_with_project_items() const { return false; }
  virtual void sync_with_project_items(const std::vector<engine::CalculationResult>& results);

  // ---- Layout (sections, compact sizes, grids) --------------------------------------
  // Places the sections that `source` (a column of `grid_host`'s grid, taken down here)
  // gathered into `grid_host`'s grid, added to `target`.
  void _reflow_sections(QWidget* grid_host, QVBoxLayout* source, QVBoxLayout* target);
  virtual void refresh_section_layout();
  void _apply_compact_widget_sizes(QWidget* container);
  void _apply_left_input_alignment(QWidget* container);
  void _normalize_grid_layouts(QWidget* container);
  // "field", "label", "unit" or "span_tail".
  static QString _detect_grid_column_role(QGridLayout* grid, int column);
  QLabel* _build_rebar_side_label(const QString& text);
  void _configure_rebar_inline_layout(QGridLayout* grid);
  QGroupBox* create_group_box(const QString& title, const QString& color = "blue");
  QString create_input_style(bool is_number = false) const;

  // ---- Option lists ---------------------------------------------------------------
  // Whole numbers as they are; texts like "D16" or " d16 " as the digits after dropping
  // every D; anything else (16.0, "16mm", "") gives -1.
  static int _parse_dia_value(const Json& value);
  static bool _is_dia_attr(const QString& name);
  static bool _is_stirrup_attr(const QString& name);
  static void _set_combo_string_items(QComboBox* combo, const QStringList& items, const QString& fallback);
  static void _set_combo_dia_items(QComboBox* combo, const std::vector<int>& values);
  void _normalize_standard_option_lists();
  static void populate_formwork_combo(QComboBox* combo);
  static void populate_lantai_kerja_combo(QComboBox* combo);

  // Moves the keyboard focus to the next or previous widget of the focus chain.
  bool move_focus(bool forward) { return focusNextPrevChild(forward); }

  // The tick image of ticked check boxes, as an absolute path with forward slashes.
  static QString checkbox_tick_image_path();

 signals:
  void item_added(const kalvoro::Json& payload);
  // The form's sketch changed whether it can be exported as PDF; the hosting window
  // re-checks its sketch-PDF controls.
  void sketch_export_state_changed();

 protected:
  BaseForm(const QString& element_type, const QString& title, QWidget* parent = nullptr, bool embedded = false);

  // Builds the frame, then applies the defaults. Called once by create().
  virtual void initialise();
  void setup_ui();
  // The form's section boxes, added as widgets to the given layout. Its parentWidget() is
  // where they are placed: a section built there (an embedded form) is not moved again.
  virtual void build_form(QVBoxLayout* layout);
  void build_add_button(QVBoxLayout* layout);

 private:
  FieldBinder fields_;
  bool initialised_ = false;
};

// A function that makes one form of class T, built inside `parent` when T takes one (a form
// built where it is shown resolves its style sheets once); the windows' form definitions
// hold these.
template <class T>
std::function<BaseForm*(QWidget* parent)> form_factory() {
  return [](QWidget* parent) -> BaseForm* {
    if constexpr (std::is_constructible_v<T, QWidget*>) {
      return BaseForm::create<T>(parent);
    } else {
      return BaseForm::create<T>();
    }
  };
}

}  // namespace kalvoro::ui
