// The architecture window's item road: every stored item computed by the architecture
// engine, a form's payload committed by the smart commit rules under the element type of
// the form that sent it, the masonry master data, and the saved-sketch edit flow.
#include <QStatusBar>
#include <QTabWidget>

#include <exception>
#include <memory>
#include <utility>

#include "core/architecture/calculation_road.h"
#include "core/common/text.h"
#include "core/geometry/segment_rows.h"
#include "ui/architecture/architecture_main_window.h"
#include "ui/architecture/masonry_master_data.h"
#include "ui/architecture/saved_item_picker_dialogs.h"
#include "ui/architecture/saved_sketch_edit.h"
#include "ui/forms/base_form.h"
#include "ui/kit/action_guard.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/shell/family_template_manager.h"
#include "ui/shell/smart_commit_helpers.h"

namespace kalvoro::ui {

namespace {

constexpr int kWarningStatusMs = 8000;
constexpr int kNoChangeStatusMs = 3500;
constexpr int kEditLoadedStatusMs = 4500;

// The texts of the saved-sketch edit flow of one element type.
struct EditFlowTexts {
  const char* form_key;
  const char* box_title;
  const char* pending;
  const char* nothing_saved;
  const char* tab_missing;
  const char* form_not_ready;
  const char* loaded_status;
  const char* loaded_toast;
};

constexpr EditFlowTexts kMasonryEditTexts{
    "masonry_wall",
    "Edit Masonry Sketch",
    "Perubahan sketch terbaru sudah masuk ke form, tetapi belum diupdate ke project. Klik UPDATE MASONRY WALL KE "
    "PROYEK terlebih dahulu atau Batal Edit sebelum memuat sketch tersimpan lain.",
    "Belum ada item Masonry Wall & Wall Finish yang tersimpan.",
    "Tab Masonry Wall & Wall Finish tidak ditemukan.",
    "Form Masonry Wall & Wall Finish belum siap untuk edit item.",
    "Item Masonry Wall & Wall Finish dimuat ke form untuk direvisi.",
    "Sketch tersimpan berhasil dimuat"};

constexpr EditFlowTexts kCeilingEditTexts{
    "ceiling",
    "Edit Ceiling Sketch",
    "Perubahan sketch terbaru sudah masuk ke form, tetapi belum diupdate ke project. Klik UPDATE CEILING KE PROYEK "
    "terlebih dahulu atau Batal Edit sebelum memuat sketch tersimpan lain.",
    "Belum ada item Ceiling yang tersimpan.",
    "Tab Ceiling tidak ditemukan.",
    "Form Ceiling belum siap untuk edit item.",
    "Item Ceiling dimuat ke form untuk direvisi.",
    "Sketch ceiling berhasil dimuat"};

void leave_edit_mode(BaseForm* form) {
  if (auto* editing = dynamic_cast<SavedSketchEditForm*>(form)) editing->clear_edit_mode();
}

template <class Picker>
void pick_and_load(ArchitectureMainWindow& window, const EditFlowTexts& texts, std::vector<ItemRecord> items) {
  const QString key = texts.form_key;
  Picker picker(std::move(items), &window);
  if (exec_dialog(picker) != QDialog::Accepted) return;
  const std::optional<ItemRecord> chosen = picker.get_selected_item();
  if (!chosen) return;
  int tab_index = -1;
  for (int index = 0; index < static_cast<int>(window.tab_names.size()); ++index) {
    if (window.tab_names[index].key == key) tab_index = index;
  }
  if (tab_index < 0 || !window.element_tabs) {
    themed_warning(&window, texts.box_title, texts.tab_missing);
    return;
  }
  window.element_tabs->setCurrentIndex(tab_index);
  auto* form = dynamic_cast<SavedSketchEditForm*>(window.get_form(key));
  if (!form) {
    themed_warning(&window, texts.box_title, texts.form_not_ready);
    return;
  }
  form->load_saved_item_for_edit(chosen->id, chosen->data.is_object() ? chosen->data : Json::object());
  if (window.status_bar) window.status_bar->showMessage(texts.loaded_status, kEditLoadedStatusMs);
  window.show_success_toast(texts.loaded_toast, 1800);
}

template <class Picker>
void run_edit_flow(ArchitectureMainWindow& window, const EditFlowTexts& texts,
                   std::vector<ItemRecord> (ArchitectureMainWindow::*list)() const) {
  run_user_action(&window, [&] {
    if (!window.current_project_id() || !window.current_project()) {
      themed_information(&window, texts.box_title, "Belum ada project architecture aktif.");
      return;
    }
    auto* form = dynamic_cast<SavedSketchEditForm*>(window.get_form(texts.form_key));
    // A revision that reached the form but is not committed is never overwritten.
    if (form && form->has_pending_edit_changes()) {
      themed_information(&window, texts.box_title, texts.pending);
      return;
    }
    std::vector<ItemRecord> items = (window.*list)();
    if (items.empty()) {
      themed_information(&window, texts.box_title, texts.nothing_saved);
      return;
    }
    pick_and_load<Picker>(window, texts, std::move(items));
  });
}

}  // namespace

// ---- loading -----------------------------------------------------------------------------------

QStringList ArchitectureMainWindow::load_items() {
  // Taken out first, so that a load that fails leaves no results behind.
  architecture::RecordedArchitectureCalculation previous = std::exchange(_architecture_calculation, {});
  if (!current_project_id()) {
    session().forget_reported_issues();
    _sync_excel_ui_state();
    return {};
  }
  try {
    // The store's own list, read only: a copy of every payload would cost more than the read.
    const std::shared_ptr<const std::vector<ItemRecord>> view = db->get_items_view(*current_project_id());
    const std::vector<ItemRecord>& items = *view;
    _sync_family_templates_from_items(items);
    // A commit changes one row: the results of every item whose row and inputs are as the
    // last load computed them are reused.
    std::vector<architecture::ArchitectureItemSource> sources;
    sources.reserve(items.size());
    for (const ItemRecord& item : items) sources.push_back({item.id, item.element_type, &item.data, item.revision});
    _architecture_calculation = architecture::recalculate_architecture_items(sources, std::move(previous));
    QStringList issues;
    for (const std::string& issue : _architecture_calculation.calculation.issues) issues << to_qstring(issue);
    // The whole list is the signature: the same issues again only show on the status line.
    const bool repeated = !issues.isEmpty() && session().reported_issues() == issues;
    if (session().issues_are_new(issues)) {
      _warn_item_load_failures(issues);
    } else if (repeated && status_bar) {
      status_bar->showMessage(QString("Peringatan: %1 item architecture gagal dimuat.").arg(issues.size()),
                              kWarningStatusMs);
    }
    _refresh_calculation_bank_dialog();
    _sync_excel_ui_state();
    return issues;
  } catch (const std::exception& error) {
    _sync_excel_ui_state();
    return {to_qstring(error.what())};
  }
}

// ---- commit ------------------------------------------------------------------------------------

std::optional<TabDefinition> ArchitectureMainWindow::_commit_tab() const {
  // A form's sketch may stay open beside the window while another tab is current: the
  // payload belongs to the form that sent it.
  if (_item_added_sender) {
    for (const auto& [key, form] : _forms) {
      if (form != _item_added_sender) continue;
      for (const TabDefinition& tab : tab_names) {
        if (tab.key == key) return tab;
      }
    }
  }
  const int index = element_tabs ? element_tabs->currentIndex() : -1;
  if (index < 0 || index >= static_cast<int>(tab_names.size())) return std::nullopt;
  return tab_names[index];
}

void ArchitectureMainWindow::on_item_added(const Json& payload) {
  if (!current_project_id()) {
    themed_warning(this, "Error", "Tidak ada proyek aktif!");
    return;
  }
  const std::optional<TabDefinition> tab = _commit_tab();
  if (!tab) {
    themed_warning(this, "Error", "Tab aktif tidak dikenali.");
    return;
  }
  const QString element_type = tab->key;
  const QString label = tab->title;
  Json data = payload.is_object() ? payload : Json::object();
  std::optional<long long> edit_item_id;
  if (const auto found = data.find("_edit_item_id"); found != data.end()) {
    const long long id = geometry::segment::_safe_index(*found, 0);
    if (id != 0) edit_item_id = id;
    data.erase(found);
  }

  run_user_action(this, [&] {
    // Every write of the commit (the item, the family templates, the drafts) in one
    // synchronised transaction, all of them or none.
    std::optional<CommittedItem> committed;
    try {
      db->in_one_transaction([&] { committed = _commit_item(element_type, data, edit_item_id); },
                             Database::WhenBodyFails::write_nothing);
    } catch (...) {
      // The results and the held drafts may hold what was undone: both are read again
      // from the store. The commit's template was not saved either.
      drafts().reread(*db, *current_project_id());
      family_templates().take_commit();
      load_items();
      // Putting the template back into the form may have ended its edit: the revision
      // goes back into it, editing the same item, so that sending it again updates that
      // item rather than adding another.
      if (auto* editing = dynamic_cast<SavedSketchEditForm*>(created_form(element_type)); editing && edit_item_id) {
        editing->load_saved_item_for_edit(*edit_item_id, data);
      }
      throw;
    }
    // Only a commit that went through is told as done.
    if (!committed) {
      if (status_bar) {
        status_bar->showMessage(QString("Tidak ada perubahan pada %1. Input tidak diulang.").arg(label),
                                kNoChangeStatusMs);
      }
      if (edit_item_id) leave_edit_mode(created_form(element_type));
      show_success_toast(label + " tidak berubah, sistem tidak input ulang", 2200);
      return;
    }
    if (status_bar) {
      QString status = QString("Project: %1 | Items: %2")
                           .arg(current_project() ? to_qstring(current_project()->name) : QString("-"))
                           .arg(architecture_items().size());
      if (!committed->issues.isEmpty()) status += QString(" | Warning: %1 item gagal dimuat").arg(committed->issues.size());
      status_bar->showMessage(status);
    }
    leave_edit_mode(created_form(element_type));
    if (committed->updated) {
      show_success_toast(label + " berhasil diupdate", 2200);
    } else {
      show_success_toast(label + " berhasil ditambahkan", 2000);
    }
  }, "Error", "Failed to save item: ");
}

std::optional<ArchitectureMainWindow::CommittedItem> ArchitectureMainWindow::_commit_item(
    const QString& element_type, const Json& data, std::optional<long long> edit_item_id) {
  // The plan reads the store's own list, let go before the write, which may then change that
  // list in place instead of copying it.
  const CommitPlan plan = resolve_smart_commit_action(*db->get_items_view(*current_project_id()),
                                                      to_utf8(element_type), data, edit_item_id);
  const Json clean = sanitize_payload(data);
  QString action = to_qstring(plan.action).trimmed().toLower();
  if (action.isEmpty()) action = "insert";
  if (action == "noop") return std::nullopt;

  CommittedItem committed;
  committed.updated = action == "update" && plan.item_id.has_value();
  if (committed.updated) {
    db->update_item(*plan.item_id, to_utf8(element_type), clean);
  } else {
    db->add_item(*current_project_id(), to_utf8(element_type), clean);
  }
  // The reload's learning saves the payload's template and its family as the last used
  // after the items' own, in the same write: saved apart, the whole template store would
  // be written twice. A reload that did not get as far leaves that to this commit.
  family_templates().save_with_next_learning(element_type, clean);
  committed.issues = load_items();
  const QPointer<BaseForm> form = created_form(element_type);
  if (form) form->after_item_added(clean);
  if (const std::optional<FamilyTemplates::SavedTemplate> saved = family_templates().take_commit()) {
    if (!saved->family.isEmpty() && form) {
      apply_family_template_payload_to_form(form, element_type, saved->family, saved->template_payload);
    }
  } else if (const QString family = save_family_template(db, element_type, clean); !family.isEmpty()) {
    save_last_used_family(db, element_type, family);
    if (form) apply_family_template_to_form(db, form, element_type, family);
  }
  _save_project_drafts();
  return committed;
}

// ---- master data -------------------------------------------------------------------------------

void ArchitectureMainWindow::_load_architecture_material_library() {
  _masonry_material_rows.clear();
  if (!db) return;
  try {
    _masonry_material_rows = db->list_architecture_material_library("masonry_wall");
  } catch (const std::exception&) {
    // Without a readable library the masonry form offers its placeholder product.
    _masonry_material_rows.clear();
  }
}

void ArchitectureMainWindow::_apply_master_data_to_form(const QString& form_key, BaseForm* form) {
  if (form_key != "masonry_wall") return;
  if (auto* receiver = dynamic_cast<MasonryMasterDataReceiver*>(form)) {
    receiver->set_material_product_rows(_masonry_material_rows);
    const Json templates = _list_masonry_wall_finish_family_templates();
    receiver->set_wall_finish_template_rows(templates);
    receiver->set_wall_finish_material_rows(_wall_finish_material_rows_of(templates));
  }
}

void ArchitectureMainWindow::_refresh_master_data_forms() {
  if (BaseForm* form = created_form("masonry_wall")) _apply_master_data_to_form("masonry_wall", form);
}

// ---- saved-sketch editing ----------------------------------------------------------------------

std::vector<ItemRecord> ArchitectureMainWindow::_list_saved_items(const std::string& element_type) const {
  std::vector<ItemRecord> matching;
  if (!db || !current_project_id()) return matching;
  for (ItemRecord& item : db->get_items(*current_project_id())) {
    if (to_qstring(item.element_type).trimmed() == to_qstring(element_type)) matching.push_back(std::move(item));
  }
  return matching;
}

std::vector<ItemRecord> ArchitectureMainWindow::_list_saved_masonry_wall_items() const {
  return _list_saved_items("masonry_wall");
}

std::vector<ItemRecord> ArchitectureMainWindow::_list_saved_ceiling_items() const { return _list_saved_items("ceiling"); }

void ArchitectureMainWindow::edit_saved_masonry_wall_item() {
  run_edit_flow<MasonrySavedItemPickerDialog>(*this, kMasonryEditTexts,
                                              &ArchitectureMainWindow::_list_saved_masonry_wall_items);
}

void ArchitectureMainWindow::edit_saved_ceiling_item() {
  run_edit_flow<CeilingSavedItemPickerDialog>(*this, kCeilingEditTexts, &ArchitectureMainWindow::_list_saved_ceiling_items);
}

}  // namespace kalvoro::ui
