#pragma once
// A structure window on a fresh project of the temporary store, with stored items of
// several element types, a scripted dialog responder and a link opener that records
// every link instead of starting anything; and the readers of the workbook's rows.
#include <gtest/gtest.h>

#include <QLabel>
#include <QStatusBar>
#include <QUrl>

#include <cmath>
#include <string>
#include <vector>

#include "core/engine/constants.h"
#include "core/store/database.h"
#include "core/xlsx/workbook.h"
#include "support/element_payloads.h"
#include "support/test_env.h"
#include "ui/kit/scripted_dialog_responder.h"
#include "ui/shell/external_links.h"
#include "ui/shell/main_window.h"
#include "ui/shell/success_toast.h"

namespace kalvoro::ui::test_outputs {

using payload_fields = std::initializer_list<std::pair<const char*, Json>>;
inline Json payload(const char* type, payload_fields own) { return ::kalvoro::test::element_payload(type, own); }

// Whether some cell of the sheet holds the text.
inline bool sheet_has_text(const xlsx::Worksheet& sheet, const std::string& text) {
  for (int row = 1; row <= sheet.last_row(); ++row) {
    for (int column = 1; column <= sheet.last_column(); ++column) {
      if (xlsx::text_of(sheet.value(row, column)) == text) return true;
    }
  }
  return false;
}

// The numbers of the first row of a sheet whose column holds the text.
inline std::vector<double> numbers_of_row(const xlsx::Worksheet& sheet, int text_column, const std::string& text) {
  std::vector<double> numbers;
  for (int row = 1; row <= sheet.last_row(); ++row) {
    if (xlsx::text_of(sheet.value(row, text_column)) != text) continue;
    for (int column = 1; column <= sheet.last_column(); ++column) {
      if (auto number = xlsx::number_of(sheet.value(row, column))) numbers.push_back(*number);
    }
    break;
  }
  return numbers;
}

inline bool holds_near(const std::vector<double>& numbers, double expected, double tolerance) {
  for (double number : numbers) {
    if (std::abs(number - expected) <= tolerance) return true;
  }
  return false;
}

// Links handed to the desktop; answers from `accept` (true when it is shorter).
struct RecordingOpener {
  std::vector<QUrl> urls;
  std::vector<bool> accept;
  bool fallback_answer = true;
  DesktopUrlOpener opener() {
    return [this](const QUrl& url) {
      urls.push_back(url);
      const size_t at = urls.size() - 1;
      return at < accept.size() ? bool(accept[at]) : fallback_answer;
    };
  }
};

class WindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    db = &get_database();
    window = MainWindow::create<MainWindow>(WindowStart::for_routing);
  }

  void TearDown() override {
    if (window) {
      window->setAttribute(Qt::WA_DeleteOnClose, false);
      delete window;
    }
  }

  // A project with a beam, a column, a slab and a footing.
  long long make_project(const std::string& name = "Gedung Uji") {
    const long long id = db->create_project(name, "Bandung", std::string("2026-01-02"));
    db->add_item(id, "beam", ::kalvoro::test::beam_b01());
    db->add_item(id, "column", payload("column", {{"colMark", "C-01"}, {"colFloor", "GF"}}));
    db->add_item(id, "slab", payload("slab", {{"slabMark", "S-01"}, {"slabFloor", "Lt 1"}}));
    db->add_item(id, "footing", payload("footing", {{"footMark", "F-01"}, {"footFloor", "GF"}}));
    return id;
  }

  long long open_project(const std::string& name = "Gedung Uji") {
    const long long id = make_project(name);
    window->load_project(id);
    return id;
  }

  QString status() const { return window->status_bar ? window->status_bar->currentMessage() : QString(); }
  QString toast() const {
    return window->success_toast && window->success_toast->message_label ? window->success_toast->message_label->text()
                                                                         : QString();
  }
  bool toast_visible() const { return window->success_toast && window->success_toast->isVisible(); }

  Database* db = nullptr;
  MainWindow* window = nullptr;
  ScriptedDialogResponder dialogs;
  RecordingOpener links;
  ScopedDesktopUrlOpener opener_guard{links.opener()};
};

}  // namespace kalvoro::ui::test_outputs
