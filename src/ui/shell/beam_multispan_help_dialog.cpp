/*
 * Builds a fixed help dialog: a styled header, a scrolling column with an introduction, two
 * picture cards and one long rich-text explanation, and a close button below. The text is
 * assembled as an HTML string by small helpers that wrap literal paragraphs, formulas and lists
 * into table-based cards. Everything happens once in the constructor, where order matters: the
 * style sheet comes first, because the explanation's height is measured from its styled font and
 * then frozen. Every number in the text is typed by hand, so one changed example value must be
 * carried through all the cards that repeat it.
 */
#include "ui/shell/beam_multispan_help_dialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

#include "ui/kit/branding.h"
#include "ui/shell/help_dialog_header.h"
#include "ui/kit/window_fit.h"

namespace kalvoro::ui {

namespace {

// Most rules here select by object name, so they apply to widgets whose setObjectName matches,
// such as HelpScroll or ImageCard. Renaming a widget in the constructor without changing its rule
// silently drops its look. The HelpExplanation font size also feeds the height measurement further
// down.
constexpr const char* DIALOG_STYLE = R"(
QDialog { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #071833, stop:1 #132b4f); }
QLabel { color: #f0f5ff; }
QScrollArea#HelpScroll { border: 1px solid #cad4e3; border-radius: 16px; background: #f5f8fd; }
QWidget#HelpContent { background: #f5f8fd; }
QFrame#HelpCard, QFrame#ImageCard { background: #ffffff; border: 1px solid #d4ddeb; border-radius: 14px; }
QLabel#IntroLine { color: #22395a; font-size: 15px; background: transparent; border: none; }
QLabel#SectionHeading { color: #21426f; font-size: 19px; font-weight: bold; margin-top: 2px; background: transparent; }
QLabel#HelpImage { background: transparent; border: none; }
QTextBrowser#HelpExplanation { background: transparent; border: none; padding: 0px; color: #22395a; font-size: 15px; }
QPushButton {
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #5b77a6, stop:0.45 #466897, stop:1 #355884);
  color: #ffffff; font-weight: bold; font-size: 10px; border: 1px solid #2f4f79; border-top-color: #7f99c2;
  border-radius: 13px; padding: 8px 18px; min-width: 88px;
}
QPushButton:hover {
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #6b87b6, stop:0.45 #5376a8, stop:1 #3c628f);
}
)";

// Widget style sheets do not reach the inside of a text document, so the explanation carries its
// own rules in its head element. The table.grid and .formula rules serve the summary table and
// formula(); the card and note tables have no rule here and are styled inline.
constexpr const char* EXPLANATION_STYLE = R"(
body { font-family: 'Segoe UI', sans-serif; color: #22395a; font-size: 15px; line-height: 1.6; margin: 0; }
h3 { color: #21426f; font-size: 17px; margin-top: 4px; margin-bottom: 2px; }
p { margin-top: 4px; margin-bottom: 4px; }
ul { margin-top: 3px; margin-bottom: 5px; margin-left: 18px; }
li { margin-bottom: 4px; }
table.grid { border-collapse: collapse; margin-top: 4px; }
table.grid td, table.grid th { border: 1px solid #d7dfeb; padding: 8px 10px; font-size: 14px; text-align: left; vertical-align: top; }
table.grid th { background-color: #edf3fb; color: #1d385d; }
.formula { font-weight: bold; color: #1d3c66; }
)";

// A card is a one-cell table: the rich-text viewer draws table borders and backgrounds.
QString card(const QString& heading, const QString& body) {
  // The heading is escaped but the body is inserted as it is, so callers must pass finished HTML.
  // The inner cell turns its own border off, leaving just the outer table's line around the card.
  return "<table class=\"card\" width=\"100%\" cellspacing=\"0\" cellpadding=\"14\" "
         "style=\"background-color:#ffffff; border:1px solid #d4ddeb; border-color:#d4ddeb; margin-top:3px; "
         "margin-bottom:3px;\"><tr><td style=\"border:none;\"><h3>" +
         heading.toHtmlEscaped() + "</h3>" + body + "</td></tr></table>";
}

// Escapes its text, so a formula can hold characters such as < or & but no markup. para() and
// bullet_list() do the opposite.
QString formula(const QString& text) { return "<p class=\"formula\"><b>" + text.toHtmlEscaped() + "</b></p>"; }
QString para(const QString& html) { return "<p>" + html + "</p>"; }

// Entries go in unescaped because several of them contain <b> tags; a literal < or & in an entry
// has to be written as an entity.
QString bullet_list(const QStringList& items) {
  QString html = "<ul>";
  for (const QString& entry : items) html += "<li>" + entry + "</li>";
  return html + "</ul>";
}

}  // namespace

QString help_assets_dir() { return QDir(get_app_root()).filePath("ui/help_assets"); }

QString _build_beam_multispan_explanation_html() {
  // The style sheet is filled in before any card is appended. The cards contain width="100%", and
  // keeping them out of the string that arg() works on leaves their percent signs alone.
  QString html = QString("<html><head><style>%1</style></head><body>").arg(EXPLANATION_STYLE);

  // The values the later cards build on. Numbers follow Indonesian notation, a dot for thousands
  // and a comma for decimals, so 18.000 is eighteen thousand. With D = 16, 12D is 12 x 16 = 192,
  // 52D is 52 x 16 = 832, and half of that is 416.
  html += card("A. Nilai dasar yang dipakai system",
               bullet_list({"Total bentang = 18.000 mm", "Jumlah span = 3, sehingga tiap span = 6.000 mm",
                            "D16: 12D = 192 mm, 52D = 832 mm, 52D/2 = 416 mm",
                            "D10 stirrup: ukuran bersih = 250 x 550 mm, cutting list stirrup = 1.800 mm"}));

  // The single overlap of 832 is spread evenly over three segments, 832 / 3 = 277,33, while the
  // two hooks of 192 go to the outer segments. The exact parts add up to 6.469,33 + 6.277,33 +
  // 6.469,33 = 19.216; the displayed whole numbers add up to 19.215, which the last paragraph
  // explains.
  html += card("B. Mengapa Tul. Atas Kontinu menjadi 6469 mm, 6277 mm, 6469 mm",
               para("Tulangan atas kontinu dihitung sebagai satu batang menerus sepanjang tiga span, dengan hook di "
                    "kedua ujung luar dan satu overlap:") +
                   formula("(12D x 2) + L total + 52D = 192 + 192 + 18.000 + 832 = 19.216 mm") +
                   para("Sheet per segmen memecah panjang total itu ke tiga segmen export:") +
                   bullet_list({"B-01-1 = 6.000 + 277,33 + 192 = 6.469,33 mm, tampil sebagai <b>6469</b>",
                                "B-01-2 = 6.000 + 277,33 = 6.277,33 mm, tampil sebagai <b>6277</b>",
                                "B-01-3 sama dengan B-01-1, tampil sebagai <b>6469</b>"}) +
                   para("Jumlah angka yang tampil adalah 19.215 mm karena tiap segmen dibulatkan, sedangkan totalnya "
                        "tetap mewakili batang kontinu 19.216 mm."));

  // L in this formula is one span of 6.000, unlike "L total" in card B, which is the full 18.000.
  // So 0,25L is 1.500, and adding 192 and 416 gives 2.108.
  html += card("C. Mengapa Tul. Atas Tumpuan Ujung menjadi 2108 mm",
               para("Tulangan tambahan atas di tumpuan ujung diberi hook di ujung luar, masuk seperempat bentang, dan "
                    "setengah overlap:") +
                   formula("12D + 0,25L + 52D/2 = 192 + 1.500 + 416 = 2.108 mm") +
                   para("Karena itu B-01-1 dan B-01-3 memuat item <b>TUL. ATAS TUMPUAN UJUNG (4D16)</b> dengan cutting "
                        "length 2108 mm."));

  // The 3.832 here equals the one in card E because two quarter spans make half a span: 1.500 +
  // 1.500 = 3.000, plus 832 in both. The difference lies in the display, where this bar is halved
  // to 1.916 and card E's is shown whole.
  html += card("D. Mengapa Tul. Atas Tumpuan Tengah tampil 1916 mm",
               para("Di sketch manual, tulangan atas tumpuan tengah adalah satu batang utuh yang melewati support "
                    "internal:") +
                   formula("0,25L x 2 + 52D = 1.500 + 1.500 + 832 = 3.832 mm") +
                   para("Export per segmen membagi batang itu menjadi dua bagian, 3.832 / 2 = 1.916 mm, sehingga angka "
                        "<b>1916</b> tampil di kiri dan lagi di kanan support internal. Rule tulangannya sendiri tidak "
                        "berubah."));

  html += card("E. Mengapa Tul. Bawah Lapangan Tambahan menjadi 3832 mm",
               para("Tulangan tambahan bawah di lapangan mengambil setengah bentang ditambah overlap:") +
                   formula("0,5L + 52D = 3.000 + 832 = 3.832 mm") +
                   para("Overlap lapangan diambil penuh di kedua sisi, jadi 52D tidak dibagi dua dan tabel menampilkan "
                        "<b>3832</b> mm."));

  // D means 10 in this card, not the 16 of the main bars, so 20D is 200. The 50 subtracted from
  // each side is twice the 25 mm cover, giving 250 and 550.
  html += card("F. Mengapa Cutting Stirrup menjadi 1800 mm",
               para("Balok 300 x 600 dengan selimut 25 mm dan stirrup D10:") +
                   formula("2 x (300 - 50) + 2 x (600 - 50) + 20D = 2 x 250 + 2 x 550 + 200 = 1.800 mm") +
                   para("Karena itu sheet menampilkan <b>SIZE STIRRUP 250 x 550</b> dan <b>CUTTING 1800 mm</b>."));

  // Counts include the bar at both ends of a zone: 1.500 / 100 + 1 = 16 and 3.000 / 100 + 1 = 31.
  // As a check, the segments 32 + 31 + 31 = 94 match the zones 16 + 31 + 31 + 16 = 94.
  html += card("G. Mengapa Stirrup Support bisa 32 pcs dan 31 pcs",
               para("Setiap zona support ujung sebuah span panjangnya 1.500 mm dengan jarak 100 mm, sehingga berisi "
                    "16 pcs. Zona support internal panjangnya 3.000 mm dengan jarak 100 mm, sehingga berisi 31 pcs; "
                    "export per segmen membaginya ke dua span tetangga sebagai 16 + 15:") +
                   bullet_list({"B-01-1 = 16 (ujung kiri) + 16 (setengah support K2) = <b>32 pcs</b>",
                                "B-01-2 = 15 (dari K2) + 16 (dari K3) = <b>31 pcs</b>",
                                "B-01-3 = 15 (setengah support K3) + 16 (ujung kanan) = <b>31 pcs</b>"}) +
                   para("Totalnya tetap benar; pembagiannya tidak rata karena 31 tidak bisa dibagi dua."));

  // Repeats the results of cards B to G as plain text. A changed number there has to be changed
  // here as well, since nothing links the two.
  const QList<QPair<QString, QString>> summary_rows = {
      {"6469 / 6277 / 6469", "Pemecahan batang kontinu total 19.216 mm ke tiga segmen export."},
      {"2108", "Tulangan tumpuan ujung dengan rumus 12D + 0,25L + 52D/2."},
      {"1916", "Setengah dari batang tumpuan tengah 3.832 mm karena export ditampilkan per segmen."},
      {"3832", "Tulangan lapangan dengan rumus 0,5L + 52D, overlap tidak dibagi dua."},
      {"1800", "Cutting list stirrup beam 300 x 600 dengan cover 25 mm dan D10."},
      {"32 / 31", "Pembagian stirrup support internal 31 pcs ke dua segmen tetangga sebagai 16 + 15."},
  };
  QString table =
      "<table class=\"grid\" width=\"100%\" cellspacing=\"0\" cellpadding=\"8\"><tr><th>Item</th>"
      "<th>Makna pada export</th></tr>";
  for (const auto& [entry, meaning] : summary_rows) {
    // Both cells are escaped, so a row cannot carry markup such as <b>, unlike the list entries in
    // the cards above.
    table += "<tr><td>" + entry.toHtmlEscaped() + "</td><td>" + meaning.toHtmlEscaped() + "</td></tr>";
  }
  table += "</table>";
  html += card("H. Ringkasan pembacaan hasil export", table);

  // The closing note is written out rather than built with card(), because it has its own yellow
  // colours and no heading.
  html +=
      "<table class=\"note\" width=\"100%\" cellspacing=\"0\" cellpadding=\"11\" style=\"background-color:#fff8e2; "
      "border:1px solid #e6d192; border-color:#e6d192; margin-top:6px;\"><tr><td style=\"border:none; color:#5a4a1f;\">"
      "<b>Catatan penting:</b> sketch manual membaca sebagian tulangan sebagai satu batang utuh yang melewati support "
      "internal, sedangkan sheet per segmen menampilkan bagian-bagiannya per segmen agar cocok dengan baris elemen "
      "B-01-1, B-01-2, dan B-01-3. Angka seperti 1916 dan pembagian stirrup 32/31 adalah hasil pemecahan export, "
      "bukan perubahan rule penulangan.</td></tr></table>";

  html += "</body></html>";
  return html;
}

BeamMultispanHelpDialog::BeamMultispanHelpDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Beam Multispan - Kalvoro");
  setWindowIcon(create_brand_icon());
  // Both sizes are capped at the available screen area. On an area of 1366 x 728 the minimum
  // becomes 980 x 728 and the starting size 1080 x 728. The dialog has no native window yet, so
  // the screen is taken from the parent's window when that one exists.
  fit_window_to_screen(this, {1080, 820}, {980, 760});
  // Must stand before the children are built, because the heading heights and the explanation
  // height below are measured with the fonts this sheet sets.
  setStyleSheet(DIALOG_STYLE);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 24, 24, 20);
  layout->setSpacing(10);

  add_help_dialog_header(layout, this, "Beam Multispan",
                         "Panduan contoh 4 tumpuan, 3 span, total bentang 18 m untuk membantu user membaca hubungan antara sketch "
      "manual dan sheet BESI BETON.",
                         "font-size: 17px; font-weight: bold;");

  auto* scroll = new QScrollArea(this);
  scroll->setObjectName("HelpScroll");
  // Lets the content widget take the width of the scroll area instead of staying at its size hint.
  scroll->setWidgetResizable(true);
  auto* content = new QWidget(scroll);
  content->setObjectName("HelpContent");
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(14, 10, 14, 10);
  column->setSpacing(2);
  column->setAlignment(Qt::AlignTop);

  auto* intro = new QFrame(content);
  intro->setObjectName("HelpCard");
  auto* intro_layout = new QVBoxLayout(intro);
  intro_layout->setContentsMargins(14, 10, 14, 10);
  intro_layout->setSpacing(2);
  for (const char* line :
       {"<b>Kasus acuan:</b> 4 tumpuan kolom, 3 span, total bentang 18.000 mm, balok 300 x 600 mm, kolom 300 x 600 "
        "mm, tulangan utama D16, tumpuan 4/2, lapangan 2/4, stirrup support D10-100, stirrup midspan D10-150.",
        "<b>Urutan baca:</b> lihat sketch manual terlebih dahulu, lalu lihat output Excel, lalu cocokkan setiap "
        "angka cutting list dengan penjelasan di bawah."}) {
    auto* label = new QLabel(line, intro);
    label->setObjectName("IntroLine");
    // Rich text is set explicitly so the <b> lead-ins are drawn as bold, without relying on
    // automatic detection.
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    intro_layout->addWidget(label);
  }
  column->addWidget(intro);

  auto add_heading = [&](const QString& text) {
    auto* heading = new QLabel(text, content);
    heading->setObjectName("SectionHeading");
    // The name is set first so that sizeHint() already counts the heading's larger bold font. The
    // fixed height adds 6 pixels of air and keeps the layout from stretching the heading.
    heading->setFixedHeight(heading->sizeHint().height() + 6);
    column->addWidget(heading);
  };
  add_heading("1. Sketch Cutting List Rebar Multi Span");
  // The call fills two members at once: the card is returned, and its inner label is written
  // through the reference argument.
  cutting_list_card_ = build_image_card(BEAM_MULTISPAN_CUTTING_LIST_IMAGE, cutting_list_image_);
  column->addWidget(cutting_list_card_);
  add_heading("2. Output Excel Tabel Beam Multi Span");
  excel_card_ = build_image_card(BEAM_MULTISPAN_EXCEL_IMAGE, excel_image_);
  column->addWidget(excel_card_);
  add_heading("3. Penjelasan Detail Angka Cutting List");

  explanation_ = new QTextBrowser(content);
  explanation_->setObjectName("HelpExplanation");
  explanation_->setFrameShape(QFrame::NoFrame);
  // A clicked link would otherwise make the browser load its target in place of the guide.
  explanation_->setOpenLinks(false);
  explanation_->setOpenExternalLinks(false);
  explanation_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  explanation_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // With its own fill off, the viewport lets the pale content background show between the cards.
  explanation_->viewport()->setAutoFillBackground(false);
  // Laid out at a fixed width so the guide's height does not follow the window; only the
  // outer scroll area scrolls. A plain setTextWidth would be undone by the browser's own
  // relayout on every resize.
  // The height is measured now, so the style sheet's font must already be in place.
  explanation_->ensurePolished();
  // The document has its own default font, so text without a size in the HTML follows the widget's
  // styled font and the measured height fits what is drawn.
  explanation_->document()->setDefaultFont(explanation_->font());
  explanation_->setLineWrapMode(QTextEdit::FixedPixelWidth);
  explanation_->setLineWrapColumnOrWidth(BEAM_MULTISPAN_TEXT_WIDTH);
  explanation_->setHtml(_build_beam_multispan_explanation_html());
  // The dialog is not shown yet, so the width is also given to the document directly; size() on
  // the next line then reports the height of text wrapped at 900 pixels. The extra 24 pixels leave
  // room below the last line, which matters because both scroll bars are off.
  explanation_->document()->setTextWidth(BEAM_MULTISPAN_TEXT_WIDTH);
  explanation_->setFixedHeight(static_cast<int>(explanation_->document()->size().height()) + 24);
  column->addWidget(explanation_);
  column->addStretch(1);

  // The content already has its layout at this point; QScrollArea needs that, as a layout added
  // after setWidget() would leave the content invisible. The scroll area owns the content from
  // here on.
  scroll->setWidget(content);
  layout->addWidget(scroll, 1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  // A Close button has the reject role, so it arrives as rejected and ends the dialog the same way
  // as Escape.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons, 0, Qt::AlignRight);
}

QFrame* BeamMultispanHelpDialog::build_image_card(const QString& file_name, QLabel*& image_label) {
  // The dialog is a temporary parent; adding the card to the content column moves it under the
  // content widget.
  auto* frame = new QFrame(this);
  frame->setObjectName("ImageCard");
  auto* frame_layout = new QVBoxLayout(frame);
  frame_layout->setContentsMargins(4, 4, 4, 4);
  // Assigned before the file is read, so the caller's pointer is set even when no picture can be
  // loaded. The label then has no pixmap.
  image_label = new QLabel(frame);
  image_label->setObjectName("HelpImage");
  frame_layout->addWidget(image_label, 0, Qt::AlignHCenter | Qt::AlignTop);

  QImageReader reader(QDir(help_assets_dir()).filePath(file_name));
  // A file that is missing and one that cannot be decoded both give a null image, so one test
  // covers the two cases.
  const QImage image = reader.read();
  if (image.isNull()) {
    // A missing picture leaves its card empty; the rest of the guide still helps.
    frame->setFixedHeight(8);
    return frame;
  }
  // The height follows the picture's proportions: an image of 2020 x 1000 becomes 1010 x 500.
  const QPixmap scaled = QPixmap::fromImage(image).scaledToWidth(BEAM_MULTISPAN_IMAGE_WIDTH, Qt::SmoothTransformation);
  image_label->setPixmap(scaled);
  image_label->setFixedSize(scaled.size());
  // The 8 pixels are the layout's top and bottom margins of 4 each, so a picture 500 high gets a
  // card of 508. The empty card above keeps just those margins.
  frame->setFixedHeight(scaled.height() + 8);
  return frame;
}

}  // namespace kalvoro::ui
