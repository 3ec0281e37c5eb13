// The read-only help dialogs: the rules document built from the engine's constants, its
// multi-span figure, and the beam multi-span guide with and without its two images.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include "ui/kit/window_fit.h"
#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/engine/constants.h"
#include "support/test_env.h"
#include "ui/kit/branding.h"
#include "ui/kit/qt_printers.h"
#include "ui/shell/beam_multispan_help_dialog.h"
#include "ui/shell/rules_dialog.h"

namespace kalvoro::ui {
namespace {

// Saves a picture of the dialog when KALVORO_DIALOG_GRAB_DIR names a folder, so its look
// can be checked by eye.
void grab_if_asked(QWidget& dialog, const QString& name) {
  // An unset variable and an empty one both read as an empty string, so an ordinary run returns
  // here: the dialog is not shown by this helper and no picture is written.
  const QString folder = qEnvironmentVariable("KALVORO_DIALOG_GRAB_DIR");
  if (folder.isEmpty()) return;
  dialog.show();
  // The pending layout and paint events have to run before the grab, or the picture could show the
  // dialog before its widgets have taken their places.
  QCoreApplication::processEvents();
  dialog.grab().save(QDir(folder).filePath(name + ".png"));
}

// Every table of the document whose first cell reads `first_header`, as rows of texts.
void collect_tables(QTextFrame* frame, std::vector<QTextTable*>& tables) {
  // childFrames gives the direct children only, so the function calls itself for each child. A
  // table is added before the tables nested inside it, which keeps the list in reading order.
  for (QTextFrame* child : frame->childFrames()) {
    if (auto* table = qobject_cast<QTextTable*>(child)) tables.push_back(table);
    collect_tables(child, tables);
  }
}

// Finds a table by the text of its first cell, not by its position, so a new section in the
// document does not break the callers. The header row is left out, rows of several matching tables
// are joined, and no match gives an empty vector, which the callers' size assertions catch before
// they index it.
std::vector<QStringList> table_rows(QTextDocument& document, const QString& first_header) {
  std::vector<QStringList> rows;
  std::vector<QTextTable*> tables;
  collect_tables(document.rootFrame(), tables);
  for (QTextTable* table : tables) {
    if (table->cellAt(0, 0).firstCursorPosition().block().text().trimmed() != first_header) continue;
    for (int row = 1; row < table->rows(); ++row) {
      QStringList cells;
      for (int column = 0; column < table->columns(); ++column) {
        QTextCursor cursor = table->cellAt(row, column).firstCursorPosition();
        // The selection runs from the first to the last position of the cell, so a cell of several
        // blocks is read whole. The header test above looks at the first block only.
        cursor.setPosition(table->cellAt(row, column).lastCursorPosition().position(), QTextCursor::KeepAnchor);
        cells << cursor.selectedText().trimmed();
      }
      rows.push_back(cells);
    }
  }
  return rows;
}

// Holds the app root for one scope. The destructor sets an empty root and not the one that was
// there before, so nested guards would not bring back the outer folder.
class AppRootGuard {
 public:
  explicit AppRootGuard(const QString& folder) { set_app_root(folder); }
  ~AppRootGuard() { set_app_root({}); }
};

// ---- Rules -------------------------------------------------------------------------------

TEST(RulesDialog, TablesFollowTheConstantsInStoredOrder) {
  QTextDocument document;
  document.setHtml(_build_rules_html());

  const auto covers = table_rows(document, "Elemen");
  // An assertion and not an expectation, because the loop below indexes both lists with the same
  // counter.
  ASSERT_EQ(covers.size(), engine::CONCRETE_COVER.size());
  for (std::size_t i = 0; i < covers.size(); ++i) {
    // The comparison goes position by position, so a table with the right entries in another order
    // fails.
    EXPECT_EQ(covers[i][0], to_qstring(engine::CONCRETE_COVER[i].key));
  }
  auto cover_of = [&](const char* key) {
    for (const QStringList& row : covers) {
      if (row[0] == key) return row[1];
    }
    // A missing key gives an empty string, so the expectation fails with a readable difference
    // instead of an index out of range.
    return QString();
  };
  EXPECT_EQ(cover_of("beam"), "2.5 cm");
  EXPECT_EQ(cover_of("stairs"), "2.0 cm");
  EXPECT_EQ(cover_of("footing"), "5.0 cm");

  const auto steel = table_rows(document, "Diameter");
  ASSERT_EQ(steel.size(), engine::STEEL_WEIGHT.size());
  EXPECT_EQ(steel[0], (QStringList{"D8", "0.395"}));
  EXPECT_EQ(steel[2], (QStringList{"D12", "0.888"}));
  EXPECT_EQ(steel.back(), (QStringList{"D32", "6.313"}));

  const auto mix = table_rows(document, "Mutu");
  ASSERT_EQ(mix.size(), 14u);
  // The columns are written differently: the second drops a zero decimal (17.5 but 20), while the
  // third keeps it (6.0). The fifth shows 0.67 and, for K300, 0.6. The cells are compared as text,
  // so a change of number format fails here too.
  EXPECT_EQ(mix[0], (QStringList{"K175", "17.5", "6.0", "0.52", "0.67", "215"}));
  EXPECT_EQ(mix[1], (QStringList{"K200", "20", "6.8", "0.52", "0.67", "215"}));
  EXPECT_EQ(mix[5], (QStringList{"K300", "30", "9.2", "0.46", "0.6", "215"}));
  EXPECT_EQ(mix[13][0], "K500");
}

TEST(RulesDialog, FragmentsJoinWithBlanksExceptBeforePunctuation) {
  QTextDocument document;
  document.setHtml(_build_rules_html());
  // Plain text drops the tags, so a sentence put together from several fragments can be searched
  // as the reader sees it. A lost blank would give "adalah12 m." and a surplus one "12 m .", and
  // neither matches.
  const QString text = document.toPlainText();
  for (const char* expected : {
           "Panjang batang standar yang dipakai aplikasi adalah 12 m.",
           "adalah BJTP 240 dan BJTD 390, dengan default engine saat ini BJTD 390.",
           "Sudut stirrup = 2D per sudut", "Hook stirrup = 6D per ujung", "Hook tulangan utama = 12D per ujung",
           "Jumlah batang / stirrup dihitung dengan rumus: floor(panjang / spacing) + 1.",
           "memakai basis mix K175.", "Default Bex Settings aplikasi saat ini: beton 5%, besi 5%, bekisting 10%.",
           "dihitung 0.25L + 52D/2, lalu ujung luarnya diberi 12D.",
       }) {
    EXPECT_TRUE(text.contains(expected)) << expected;
  }
  // The text describes the defaults: it is the same on every build of the document.
  EXPECT_EQ(_build_rules_html(), _build_rules_html());
}

TEST(RulesDialog, OpensWithItsFigureAndNeverFollowsLinks) {
  RulesDialog dialog;
  EXPECT_EQ(dialog.windowTitle(), "Rules - Kalvoro");
  // Its sizes, never more than the screen offers.
  EXPECT_EQ(dialog.minimumSize(), capped_to_area(QSize(860, 700), available_screen_area(&dialog)));
  EXPECT_EQ(dialog.size(), capped_to_area(QSize(940, 760), available_screen_area(&dialog)));
  // Both switches matter: the first keeps the viewer from moving to a clicked link by itself, the
  // second from handing an outside address to the desktop's browser.
  EXPECT_FALSE(dialog.viewer()->openLinks());
  EXPECT_FALSE(dialog.viewer()->openExternalLinks());
  EXPECT_TRUE(dialog.viewer()->isReadOnly());
  const QVariant figure =
      dialog.viewer()->document()->resource(QTextDocument::ImageResource, QUrl(MULTISPAN_FIGURE_URL));
  // A resource that is missing under this address converts to a null image, which is the case
  // caught here. The text alone would not show it.
  EXPECT_FALSE(figure.value<QImage>().isNull());
  EXPECT_TRUE(dialog.viewer()->toPlainText().contains("9. Detail Balok Multi-span (Auto Detailing)"));
  grab_if_asked(dialog, "rules_dialog");
  // Moves to the end of the text so that the second picture shows the last sections; the first one
  // shows the top.
  dialog.viewer()->verticalScrollBar()->setValue(dialog.viewer()->verticalScrollBar()->maximum());
  grab_if_asked(dialog, "rules_dialog_end");
}

TEST(RulesDialog, FigureIsAValidDrawingOfTheFourSupports) {
  const QString svg = _build_multispan_figure_svg();
  QSvgRenderer renderer(svg.toUtf8());
  ASSERT_TRUE(renderer.isValid());
  EXPECT_EQ(renderer.viewBoxF(), QRectF(0, 0, 980, 300));
  for (const char* text : {">K1<", ">K4<", ">Tumpuan ujung: 12D + 0.25L + 52D/2<", ">Midspan tambahan: 0.5L + 52D<"}) {
    // The angle brackets in the searched texts tie each match to the whole content of an element,
    // so ">K1<" is not satisfied by a longer label that merely contains K1.
    EXPECT_TRUE(svg.contains(text)) << text;
  }
  // The blank after the tag name keeps other elements that begin with the same letters, such as
  // linearGradient, out of the count.
  EXPECT_EQ(svg.count("<line "), 9);
  // The requested width equals the width of the view box, so the scale is 1 and the height must
  // come out as 300.
  const QImage image = _render_multispan_figure(980);
  EXPECT_EQ(image.size(), QSize(980, 300));
}

// ---- Beam multi-span guide -------------------------------------------------------------

TEST(BeamMultispanHelp, ShowsBothImagesScaledToTheCardWidth) {
  // Declared before the dialog, so the root is in place while the dialog is built and is reset
  // only after the dialog has been destroyed.
  AppRootGuard root(QString::fromStdString(test::bin_data_file("").string()));
  // A precondition: without the picture in this folder the checks below would fail for a reason
  // that has nothing to do with the dialog.
  ASSERT_TRUE(QFileInfo::exists(QDir(help_assets_dir()).filePath(BEAM_MULTISPAN_CUTTING_LIST_IMAGE)));
  BeamMultispanHelpDialog dialog;
  EXPECT_EQ(dialog.windowTitle(), "Beam Multispan - Kalvoro");
  EXPECT_EQ(dialog.minimumSize(), capped_to_area(QSize(980, 760), available_screen_area(&dialog)));
  EXPECT_EQ(dialog.size(), capped_to_area(QSize(1080, 820), available_screen_area(&dialog)));
  for (auto [label, card] : {std::pair{dialog.cutting_list_image(), dialog.cutting_list_card()},
                             std::pair{dialog.excel_image(), dialog.excel_card()}}) {
    const QPixmap pixmap = label->pixmap();
    ASSERT_FALSE(pixmap.isNull());
    EXPECT_EQ(pixmap.width(), BEAM_MULTISPAN_IMAGE_WIDTH);
    EXPECT_EQ(label->size(), pixmap.size());
    // The card is 8 pixels taller than its picture. The test without images relies on the same
    // figure: a picture height of 0 leaves at most 8.
    EXPECT_EQ(card->height(), pixmap.height() + 8);
  }
  grab_if_asked(dialog, "beam_multispan_help");
}

TEST(BeamMultispanHelp, OpensWithEmptyCardsWhenTheImagesAreMissing) {
  const auto empty = test::make_temp_dir("no_help_images");
  AppRootGuard root(QString::fromStdString(empty.string()));
  BeamMultispanHelpDialog dialog;
  EXPECT_TRUE(dialog.cutting_list_image()->pixmap().isNull());
  EXPECT_TRUE(dialog.excel_image()->pixmap().isNull());
  EXPECT_LE(dialog.cutting_list_card()->height(), 8);
  // Section H is the last lettered heading, so finding it shows that the explanation is filled in
  // although both pictures are missing.
  EXPECT_TRUE(dialog.explanation()->toPlainText().contains("H. Ringkasan pembacaan hasil export"));
  grab_if_asked(dialog, "beam_multispan_help_without_images");
}

TEST(BeamMultispanHelp, ExplanationHeightDoesNotFollowTheWindow) {
  BeamMultispanHelpDialog dialog;
  QTextBrowser* explanation = dialog.explanation();
  EXPECT_FALSE(explanation->openLinks());
  EXPECT_EQ(explanation->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(explanation->document()->textWidth(), BEAM_MULTISPAN_TEXT_WIDTH);
  const int height = explanation->height();
  // With the scroll bar switched off, text that does not fit could not be scrolled to, so the
  // height must cover the whole document plus 24. The cast cuts the fraction: a document 1500.6
  // high gives 1500 + 24 = 1524.
  EXPECT_EQ(height, static_cast<int>(explanation->document()->size().height()) + 24);
  // Much wider than the opening size of 1080 by 820. If the text width followed the window, the
  // lines would break later and the document would become shorter.
  dialog.resize(1800, 1200);
  dialog.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(explanation->height(), height);
}

TEST(BeamMultispanHelp, ExplanationCarriesEveryCardAndTheSummaryTable) {
  QTextDocument document;
  // The sums expected below belong together: 12D = 192 means D = 16, so 52D = 832, and three spans
  // of 6.000 make 18.000. The pieces 6469 + 6277 + 6469 add up to 19.215, one less than the stated
  // total, because 6000 + 192 + 832/3 = 6469.33 is shown without its fraction.
  document.setHtml(_build_beam_multispan_explanation_html());
  const QString text = document.toPlainText();
  for (const char* expected : {
           "A. Nilai dasar yang dipakai system", "Jumlah span = 3, sehingga tiap span = 6.000 mm",
           "B. Mengapa Tul. Atas Kontinu menjadi 6469 mm, 6277 mm, 6469 mm",
           "(12D x 2) + L total + 52D = 192 + 192 + 18.000 + 832 = 19.216 mm",
           "C. Mengapa Tul. Atas Tumpuan Ujung menjadi 2108 mm", "12D + 0,25L + 52D/2 = 192 + 1.500 + 416 = 2.108 mm",
           "D. Mengapa Tul. Atas Tumpuan Tengah tampil 1916 mm", "0,25L x 2 + 52D = 1.500 + 1.500 + 832 = 3.832 mm",
           "E. Mengapa Tul. Bawah Lapangan Tambahan menjadi 3832 mm", "0,5L + 52D = 3.000 + 832 = 3.832 mm",
           "F. Mengapa Cutting Stirrup menjadi 1800 mm",
           "2 x (300 - 50) + 2 x (600 - 50) + 20D = 2 x 250 + 2 x 550 + 200 = 1.800 mm",
           "G. Mengapa Stirrup Support bisa 32 pcs dan 31 pcs", "H. Ringkasan pembacaan hasil export",
           "Catatan penting:",
       }) {
    EXPECT_TRUE(text.contains(expected)) << expected;
  }
  const auto rows = table_rows(document, "Item");
  // Six rows without the header, which table_rows has already skipped.
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0], (QStringList{"6469 / 6277 / 6469", "Pemecahan batang kontinu total 19.216 mm ke tiga segmen export."}));
  EXPECT_EQ(rows[5][0], "32 / 31");
}

}  // namespace
}  // namespace kalvoro::ui
