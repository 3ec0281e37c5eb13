// The wall form's mode, its two embedded field forms with their aliases, the slots and
// INPUT.
#include "ui/forms/wall_form.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/common/convert.h"
#include "core/common/text.h"
#include "core/geometry/wall_sketch_rows.h"
#include "ui/forms/retwall_form.h"
#include "ui/forms/sketch_form_sections.h"
#include "ui/forms/wall_form_legacy.h"
#include "ui/forms/wall_form_rules.h"
#include "ui/kit/action_guard.h"
#include "ui/kit/themed_dialogs.h"

namespace kalvoro::ui {

namespace {

constexpr int kModeComboWidth = 180;

// Every field of an embedded form becomes a field of the wall form under the same key.
void alias_fields(WallForm& form, const BaseForm& embedded) {
  // The same widget is registered, not a copy, so a value set through the wall form is the value
  // the embedded form reads in its own get_data().
  for (const QString& name : embedded.field_names()) form.register_field(name, embedded.field(name));
}

void hide_sections(const BaseForm& embedded) {
  // The search is recursive and each group is hidden explicitly, so showing the embedded form
  // later does not bring its sections back.
  for (QGroupBox* group : embedded.findChildren<QGroupBox*>()) group->hide();
}

}  // namespace

WallForm::WallForm(QWidget* parent) : BaseForm("wall", "Input Data Dinding (Wall / RetWall)", parent, false) {}

void WallForm::build_form(QVBoxLayout* layout) {
  _section_grid_pack_left = true;
  // Both slots must be filled before the sync at the end of this method, which builds the summary
  // from the active one.
  _wall_sketch_payload = wall_form::_empty_wall_sketch_payload("wall");
  _retwall_sketch_payload = wall_form::_empty_wall_sketch_payload("retwall");

  wallModeGroup = create_group_box("Jenis Dinding");
  auto* mode_row = new QHBoxLayout(wallModeGroup);
  auto* mode_label = new QLabel("Tipe Input:");
  mode_label->setStyleSheet("font-weight: 700;");
  wallTypeMode = new QComboBox;
  // The item data, not the visible text, is what _is_retwall_mode() and set_wall_type() compare
  // with.
  wallTypeMode->addItem("Wall", "wall");
  wallTypeMode->addItem("RetWall", "retwall");
  wallTypeMode->setFixedWidth(kModeComboWidth);
  wallTypeMode->setProperty(COMPACT_WIDTH_PROPERTY, kModeComboWidth);
  wallTypeMode->view()->setMinimumWidth(kModeComboWidth);
  mode_row->addWidget(mode_label);
  mode_row->addWidget(wallTypeMode);
  mode_row->addStretch(1);
  wallModeGroup->setProperty(SECTION_SPAN_PROPERTY, 2);
  wallModeGroup->setProperty(SECTION_ALIGNMENT_PROPERTY, int(Qt::AlignLeft));
  wallModeGroup->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
  layout->addWidget(wallModeGroup);

  SketchWorkspaceTexts texts;
  texts.empty_summary = "Sketch wall kosong.";
  const SketchWorkspaceGroup sketch = build_sketch_workspace_group(*this, texts);
  wallSketchGroup = sketch.group;
  wallSketchOpenBtn = sketch.open_button;
  wallSketchResetBtn = sketch.reset_button;
  wallSketchSummaryLabel = sketch.summary;
  if (sketch.hint) sketch.hint->hide();
  layout->addWidget(wallSketchGroup);

  // Built in the section grid, where they are placed: a built form moved there resolves its styles again.
  _wall_form = BaseForm::create<WallFormLegacy>(layout->parentWidget(), true);
  _retwall_form = BaseForm::create<RetWallForm>(layout->parentWidget(), true);
  for (BaseForm* embedded : {static_cast<BaseForm*>(_wall_form), static_cast<BaseForm*>(_retwall_form)}) {
    embedded->setProperty(SECTION_SPAN_PROPERTY, 2);
    layout->addWidget(embedded);
    alias_fields(*this, *embedded);
    hide_sections(*embedded);
  }
  _retwall_form->hide();

  // Connected after the combo has been filled, so adding the first item does not run the sync
  // while the embedded forms are still null. The direct call at the end sets the starting state.
  connect(wallTypeMode, &QComboBox::currentIndexChanged, this,
          [this] { run_user_action(this, [this] { _sync_wall_type_visibility(); }); });
  connect_user_action(wallSketchOpenBtn, this, [this] { _open_wall_sketch_dialog(); });
  connect_user_action(wallSketchResetBtn, this, [this] { _reset_wall_sketch_payload(); });
  _sync_wall_type_visibility();
}

// ---- mode ----------------------------------------------------------------------------------

bool WallForm::_is_retwall_mode() const {
  // Before build_form() there is no combo yet, and the form then counts as being in wall mode.
  return wallTypeMode && wallTypeMode->currentData().toString() == "retwall";
}

void WallForm::set_wall_type(const QString& wall_type) {
  // The text is normalised first: " RetWall " selects the retaining wall, and an unknown word
  // selects the wall.
  const QString target = to_qstring(wall_form::_wall_type_of(Json(to_utf8(wall_type))));
  const int index = wallTypeMode->findData(target);
  if (index >= 0 && index != wallTypeMode->currentIndex()) {
    wallTypeMode->setCurrentIndex(index);  // the index change runs the sync
  } else {
    // Setting the index a combo already has emits no signal, so the sync is called directly.
    _sync_wall_type_visibility();
  }
}

void WallForm::_sync_wall_type_visibility() {
  const bool ret = _is_retwall_mode();
  if (_wall_form) _wall_form->setVisible(!ret);
  if (_retwall_form) _retwall_form->setVisible(ret);
  // The layout is refreshed from the event loop, after the current handler has finished switching
  // visibility. With this form as context, the pending call is dropped if the form is destroyed
  // first.
  if (_section_grid_layout) QTimer::singleShot(0, this, [this] { refresh_section_layout(); });
  _update_wall_sketch_summary();
  emit sketch_export_state_changed();
}

// ---- slots and items -----------------------------------------------------------------------

const Json& WallForm::_active_wall_sketch_payload() const {
  return _is_retwall_mode() ? _retwall_sketch_payload : _wall_sketch_payload;
}

Json WallForm::_wall_sketch_storage_payload(const QString& wall_type) const {
  // The requested type picks the slot, whichever type is on screen.
  const std::string type = wall_form::_wall_type_of(Json(to_utf8(wall_type)));
  return wall_form::_wall_sketch_storage_payload(type == "retwall" ? _retwall_sketch_payload : _wall_sketch_payload,
                                                 type);
}

Json WallForm::_build_wall_items_from_sketch() {
  return wall_form::_build_wall_items_from_sketch(_wall_sketch_payload, _wall_form->get_data());
}

Json WallForm::_build_retwall_items_from_sketch() {
  return wall_form::_build_retwall_items_from_sketch(_retwall_sketch_payload, _retwall_form->get_data());
}

void WallForm::set_slot(const Json& slot) {
  // A slot is filed under its own type, not the shown mode. The comparison is exact, so the type
  // must already be normalised: "RetWall" with capitals would land in the wall slot.
  if (value_text(slot, geometry::wall_sketch::wall_sketch_keys::wall_type.key) == "retwall") {
    _retwall_sketch_payload = slot;
  } else {
    _wall_sketch_payload = slot;
  }
  emit sketch_export_state_changed();
}

Json WallForm::get_data() {
  if (_is_retwall_mode()) {
    Json data = _retwall_form->get_data();
    // The tag sets a retaining wall apart from a wall; wall data goes out as the embedded form
    // gives it.
    data["__element_type__"] = "retwall";
    return data;
  }
  return _wall_form->get_data();
}

bool WallForm::validate() {
  // Each segment carries its own sizes and spacings, so every item INPUT will emit is
  // checked on its own values; without a sketch the fields are the one item.
  const bool ret = _is_retwall_mode();
  const Json items = ret ? _build_retwall_items_from_sketch() : _build_wall_items_from_sketch();
  // An empty list means nothing is sketched, so the embedded form checks its own fields.
  if (items.empty()) return ret ? _retwall_form->validate() : _wall_form->validate();
  for (const Json& item : items) {
    const auto problem = ret ? wall_form::_retwall_item_problem(item) : wall_form::_wall_item_problem(item);
    // The first faulty segment ends the check with one warning, and on_add_clicked() then emits
    // nothing, not even for the segments before it.
    if (problem) {
      themed_warning(this, "Validasi Error", to_qstring(*problem));
      return false;
    }
  }
  return true;
}

bool WallForm::on_add_clicked() {
  if (!validate()) return false;
  // The whole list first: each emission is committed by the window before it returns.
  const Json items = _is_retwall_mode() ? _build_retwall_items_from_sketch() : _build_wall_items_from_sketch();
  // With no sketch, INPUT still adds one item, taken from the fields of the shown type.
  if (items.empty()) {
    emit item_added(get_data());
    return true;
  }
  // The loop runs over a local list, so a receiver that changes the slot or the fields during an
  // emission does not alter the items still to come.
  for (const Json& item : items) emit item_added(item);
  return true;
}

}  // namespace kalvoro::ui
