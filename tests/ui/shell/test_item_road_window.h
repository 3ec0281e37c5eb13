#pragma once
// A structure window whose tabs hold recording test forms, for the item road and draft
// tests. The forms record what the window hands them and can be told to fail.
#include <QApplication>
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/common/text.h"
#include "core/store/database.h"
#include "ui/forms/base_form.h"
#include "ui/shell/main_window.h"
#include "ui/shell/success_toast.h"

namespace kalvoro::ui::test {

class RecordingForm : public BaseForm {
 public:
  RecordingForm(const QString& element_type, const QString& title) : BaseForm(element_type, title) {}

  Json draft = Json::object();
  bool fail_export = false;
  bool fail_restore = false;
  int exit_in_after_item_added = 0;  // ends the process there with this code (a crash)
  std::vector<Json> restored;
  std::vector<Json> committed;  // after_item_added
  std::vector<std::size_t> synced_counts;

  Json get_data() override { return draft; }
  Json export_draft_data() override {
    if (fail_export) throw std::runtime_error("export rusak");
    return draft;
  }
  void restore_draft_data(const Json& data) override {
    if (fail_restore) throw std::runtime_error("restore rusak");
    restored.push_back(data);
    draft = data;
  }
  void after_item_added(const Json& data) override {
    if (exit_in_after_item_added) std::_Exit(exit_in_after_item_added);
    committed.push_back(data);
  }
  bool offers_sync_with_project_items() const override { return true; }
  void sync_with_project_items(const std::vector<engine::CalculationResult>& results) override {
    synced_counts.push_back(results.size());
  }
  // Emits the payload as the form's add action does.
  void submit(const Json& payload) { emit item_added(payload); }
};

// Whether the next form made for a key fails its restore (the form's own choice at birth).
inline std::vector<QString>& forms_failing_restore() {
  static std::vector<QString> keys;
  return keys;
}

class RecordingWindow : public MainWindow {
 public:
  RecordingWindow() = default;

  std::map<QString, FormFactory> get_form_definitions() const override {
    std::map<QString, FormFactory> definitions;
    for (const char* key : {"beam", "column", "roundcolumn", "slab", "wall", "stairs", "retwall", "footing", "tiebeam"}) {
      const QString form_key = key;
      definitions[form_key] = [form_key](QWidget*) {
        auto* form = BaseForm::create<RecordingForm>(form_key, form_key);
        auto& failing = forms_failing_restore();
        if (std::find(failing.begin(), failing.end(), form_key) != failing.end()) form->fail_restore = true;
        return static_cast<BaseForm*>(form);
      };
    }
    return definitions;
  }

  RecordingForm* form(const QString& key) const { return dynamic_cast<RecordingForm*>(created_form(key)); }
  // Shows the tab of a key, which creates its form and restores its draft once.
  RecordingForm* show_tab(const QString& key) {
    for (std::size_t i = 0; i < tab_names.size(); ++i) {
      if (tab_names[i].key == key) {
        element_tabs->setCurrentIndex(static_cast<int>(i));
        load_tab_form(static_cast<int>(i));
      }
    }
    return form(key);
  }
  QString status_text() const { return status_bar ? status_bar->currentMessage() : QString(); }
  // Whether the commit toast has been made (by a commit, or by the steps an open leaves for
  // after its paint).
  bool toast_made() const { return success_toast != nullptr; }
  QString toast_text() const {
    return success_toast && success_toast->message_label ? success_toast->message_label->text() : QString();
  }
};

inline RecordingWindow* make_window() {
  return MainWindow::create<RecordingWindow>(WindowStart::for_routing);
}

}  // namespace kalvoro::ui::test
