// Dialog headers and cards.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "ui/kit/dialog_ui_helpers.h"
#include "ui/kit/info_card_helpers.h"

namespace kalvoro::ui {
namespace {

// Both headers go into the same layout, so the counts add up: the title alone makes 1, then a
// title with its note makes 3 and puts the note at index 2.
TEST(DialogHeader, NoteOnlyWhenGiven) {
  QWidget host;
  auto* layout = new QVBoxLayout(&host);
  const auto [title, note] = add_dialog_header_block(*layout, "Setup Proyek Baru");
  EXPECT_EQ(layout->count(), 1);
  EXPECT_EQ(title->text(), "Setup Proyek Baru");
  EXPECT_EQ(note, nullptr);

  const auto [title2, note2] = add_dialog_header_block(*layout, "Pengaturan", "Berlaku untuk semua project.");
  EXPECT_EQ(layout->count(), 3);
  ASSERT_NE(note2, nullptr);
  EXPECT_EQ(layout->itemAt(2)->widget(), note2);
  EXPECT_TRUE(note2->wordWrap());
  // Looks for the colour anywhere in the style sheet, so the rest of the title's styling may
  // change freely.
  EXPECT_NE(title2->styleSheet().indexOf("#203a63"), -1);
}

TEST(InfoCards, PreviewBrowserKeepsLinksInside) {
  // The browser is made without a parent, so the test has to own it.
  std::unique_ptr<QTextBrowser> browser(create_readonly_preview_browser());
  EXPECT_TRUE(browser->isReadOnly());
  EXPECT_FALSE(browser->openLinks());
  EXPECT_FALSE(browser->openExternalLinks());
  EXPECT_EQ(browser->minimumHeight(), 120);
}

TEST(InfoCards, DualLineCardLayout) {
  const DualLineSummaryCard card = create_dual_line_summary_card();
  // Only the card is put under ownership; deleting a widget also deletes its layout and child
  // widgets.
  std::unique_ptr<QWidget> owner(card.card);
  auto* layout = qobject_cast<QVBoxLayout*>(card.card->layout());
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->contentsMargins(), QMargins(10, 8, 10, 8));
  EXPECT_EQ(layout->spacing(), 4);
  EXPECT_TRUE(card.first_line->text().isEmpty());
  EXPECT_TRUE(card.second_line->wordWrap());
  card.first_line->setText("Total beton: 12.500 m³");
  card.second_line->setText("Besi: 1,234.50 kg");
  // Renders the filled card to a picture for looking at; no expectation depends on it.
  card.card->resize(320, 70);
  card.card->grab().save("/tmp/uikit-dual-card.png");

  std::unique_ptr<QLabel> info(create_info_card_label());
  EXPECT_EQ(info->text(), "-");
  EXPECT_TRUE(info->wordWrap());
}

}  // namespace
}  // namespace kalvoro::ui
