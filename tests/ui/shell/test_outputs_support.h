#pragma once
// A structure window on a fresh project of the temporary store, with stored items of
// several element types, a scripted dialog responder and a link opener that records
// every link instead of starting anything; the readers of the workbook's rows, and the
// check that the exported workbook and PDF report carry a set of totals.
#include <gtest/gtest.h>

#include <QLabel>
#include <QStatusBar>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/common/numbers.h"
#include "core/engine/constants.h"
#include "core/pdf/poppler_probe.h"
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

// The bar and stirrup rows of the workbook's schedule under each element: (sub-element,
// cutting or stirrup count) as the sheet shows them.
struct ScheduleLine {
  std::string element, sub;
  double cutting = 0.0;
  double stirrups = 0.0;
};

inline std::vector<ScheduleLine> schedule_lines(const xlsx::Worksheet& sheet) {
  std::vector<ScheduleLine> lines;
  std::string element;
  for (int row = 1; row <= sheet.last_row(); ++row) {
    if (const std::string text = xlsx::text_of(sheet.value(row, 3)); !text.empty()) element = text;
    const std::string sub = xlsx::text_of(sheet.value(row, 7));
    if (element.empty() || sub.empty()) continue;
    ScheduleLine line{element, sub};
    line.cutting = xlsx::number_of(sheet.value(row, 11)).value_or(0.0);
    line.stirrups = xlsx::number_of(sheet.value(row, 13)).value_or(0.0);
    lines.push_back(line);
  }
  return lines;
}

// Exports the window's workbook and PDF report into the folder (named after the stem) and
// checks that they carry the totals: the workbook's concrete total and nett steel, the
// report's marks, its concrete with loss and each diameter's weight with loss.
inline void expect_outputs_carry(MainWindow& window, ScriptedDialogResponder& dialogs,
                                 const std::filesystem::path& folder, const std::string& stem,
                                 const engine::AggregatedTotals& totals, const std::vector<std::string>& marks) {
  const auto file = [&](const char* suffix) { return QString::fromStdString((folder / (stem + suffix)).string()); };
  dialogs.push(ScriptedAnswer::path(file(".xlsx")));
  window.export_excel();
  dialogs.push(ScriptedAnswer::path(file(".pdf")));
  window.export_pdf();
  ASSERT_TRUE(dialogs.records_of(DialogKind::Critical).empty()) << dialogs.records_of(DialogKind::Critical)[0].text.toStdString();
  double steel_nett = 0.0;
  for (const auto& [dia, steel] : totals.steel_by_dia) steel_nett += steel.total_weight;
  const xlsx::Workbook workbook = xlsx::Workbook::open(folder / (stem + ".xlsx"), xlsx::OpenMode::read_only);
  EXPECT_TRUE(holds_near(numbers_of_row(workbook.sheet("BETON"), 2, "TOTAL"), round_half_even(totals.volume_nett, 3), 0.0015))
      << "concrete total " << totals.volume_nett;
  const std::vector<double> steel_row = numbers_of_row(workbook.sheet("BESI BETON"), 7, "TOTAL BESI NETT / BBS (kg)");
  ASSERT_FALSE(steel_row.empty());
  EXPECT_NEAR(steel_row.front(), steel_nett, std::max(0.01, steel_nett * 0.005));
  const std::string pdf = ::kalvoro::test::pdftotext(folder / (stem + ".pdf"));
  for (const std::string& mark : marks) EXPECT_NE(pdf.find(mark), std::string::npos) << mark;
  EXPECT_NE(pdf.find(format_fixed(totals.volume_with_loss, 3)), std::string::npos) << totals.volume_with_loss;
  for (const auto& [dia, steel] : totals.steel_by_dia) {
    EXPECT_NE(pdf.find(format_fixed(steel.total_weight_with_loss, 2)), std::string::npos) << dia;
  }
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
