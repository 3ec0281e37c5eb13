/*
 * Builds the rules text as one HTML string and shows it in a viewer with a Close button. Small
 * helpers escape the raw text and wrap it in markup, so the builder can append nine numbered
 * sections in order, mixing typed sentences with rows read from engine tables. The single picture
 * takes another path: it is written as SVG, painted into an image and registered with the viewer
 * under the URL that the HTML names. The constructor ties both paths together, and the free
 * functions keep no state, so each call builds its result anew.
 */
#include "ui/shell/rules_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

#include <initializer_list>

#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/engine/constants.h"
#include "ui/kit/branding.h"
#include "ui/shell/help_dialog_header.h"
#include "ui/kit/window_fit.h"

namespace kalvoro::ui {

namespace {

// One piece of a paragraph: plain, bold, italic or a formula shown as code.
struct Fragment {
  // The enumerators double as the choice of tag in join(); a new kind needs a case in that switch,
  // or its text is dropped from the page without an error.
  enum Kind { plain, bold, italic, code } kind = plain;
  QString text;
};
// One-letter makers keep the long sentences below readable. They take raw text, as join() does the
// escaping; markup passed here would show up as literal tags.
Fragment t(const QString& text) { return {Fragment::plain, text}; }
Fragment b(const QString& text) { return {Fragment::bold, text}; }
Fragment i(const QString& text) { return {Fragment::italic, text}; }
Fragment c(const QString& text) { return {Fragment::code, text}; }

// Fragments joined by one blank; one that starts with "." or "," follows directly.
QString join(std::initializer_list<Fragment> fragments) {
  QString html;
  bool first = true;
  for (const Fragment& fragment : fragments) {
    // Escaped before the tags are added, so a "<" or "&" in a formula cannot break the page while
    // the tags themselves stay live.
    const QString escaped = fragment.text.toHtmlEscaped();
    // The test reads the raw text. For example t("adalah"), b("12 m"), t(".") gives "adalah <b>12
    // m</b>.", with a blank before the bold part and none before the full stop. Other signs, such
    // as ":" or ")", do get a blank when they open a fragment.
    if (!first && !fragment.text.startsWith('.') && !fragment.text.startsWith(',')) html += ' ';
    first = false;
    switch (fragment.kind) {
      case Fragment::plain: html += escaped; break;
      case Fragment::bold: html += "<b>" + escaped + "</b>"; break;
      case Fragment::italic: html += "<i>" + escaped + "</i>"; break;
      case Fragment::code: html += "<code>" + escaped + "</code>"; break;
    }
  }
  return html;
}

QString paragraph(std::initializer_list<Fragment> fragments) { return "<p>" + join(fragments) + "</p>"; }
QString item(std::initializer_list<Fragment> fragments) { return "<li>" + join(fragments) + "</li>"; }
// Entries go in unescaped, so they must be finished markup from item(); raw text here would skip
// the escaping.
QString list(std::initializer_list<QString> items) {
  QString html = "<ul>";
  for (const QString& entry : items) html += entry;
  return html + "</ul>";
}
QString heading(const QString& text) { return "<h2>" + text.toHtmlEscaped() + "</h2>"; }

// A card is a one-cell table: the viewer draws table borders and backgrounds, not boxes.
QString card(const QString& body, const char* kind = "card") {
  // White is the fallback: a kind other than "note" or "warning" keeps these colours, and its name
  // still ends up as the table's class.
  const char* background = "#ffffff";
  const char* border = "#d5ddeb";
  if (QString(kind) == "note") {
    background = "#eef4ff";
    border = "#cad8ed";
  } else if (QString(kind) == "warning") {
    background = "#fff6df";
    border = "#ecd59a";
  }
  // The body is finished HTML and must not be escaped again. All four values go into one arg()
  // call, which replaces the markers in a single pass, so a "%1" inside the body would stay as
  // text. The border colour fills both places marked %3.
  return QString(
             "<table class=\"%1\" width=\"100%\" cellspacing=\"0\" cellpadding=\"12\" "
             "style=\"background-color:%2; border:1px solid %3; border-color:%3; margin-bottom:12px;\">"
             "<tr><td style=\"border:none;\">%4</td></tr></table>")
      .arg(kind, background, border, body);
}

// Headers and cells are raw text and are escaped here. Row lengths are not compared with the
// header, so the caller must give each row its cells in header order.
QString data_table(const QStringList& headers, const QList<QStringList>& rows) {
  QString html = "<table class=\"data\" width=\"100%\" cellspacing=\"0\" cellpadding=\"6\"><tr>";
  for (const QString& header : headers) html += "<th>" + header.toHtmlEscaped() + "</th>";
  html += "</tr>";
  for (const QStringList& row : rows) {
    html += "<tr>";
    for (const QString& cell : row) html += "<td>" + cell.toHtmlEscaped() + "</td>";
    html += "</tr>";
  }
  return html + "</table>";
}

QString text_of(const std::string& text) { return to_qstring(text); }

QString bend_code(std::string_view key) {
  // A key without an allowance is shown as zero instead of failing, so the keys passed in must
  // match the engine's spelling exactly.
  const std::optional<double> value = engine::bend_allowance(key);
  return text_of(number_text(value.value_or(0.0))) + "D";
}

// The table.data rules reach the tables made by data_table(), through their class. Cards carry
// their colours inline, so a change here leaves them as they are.
constexpr const char* DOCUMENT_STYLE = R"(
body { font-family: 'Segoe UI', sans-serif; color: #22395a; font-size: 13px; line-height: 1.45; }
h2 { color: #15345c; font-size: 18px; margin-top: 16px; margin-bottom: 8px; border-bottom: 2px solid #d2ad45; }
table.data { border-collapse: collapse; }
table.data th { background-color: #203d67; color: #ffffff; border: 1px solid #d3dbe8; padding: 7px 8px; font-size: 12px; }
table.data td { background-color: #ffffff; border: 1px solid #d3dbe8; padding: 6px 8px; font-size: 12px; }
code { background-color: #edf2f9; color: #173157; font-family: Consolas, monospace; }
)";

// Set on the dialog itself, this sheet also styles its child labels, viewer and buttons. It
// governs the widgets, while the text inside the viewer follows the document's own style.
constexpr const char* DIALOG_STYLE = R"(
QDialog { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #071833, stop:1 #132b4f); }
QLabel { color: #f0f5ff; }
QTextBrowser {
  background: #f5f8fd; border: 1px solid #cad4e3; border-radius: 16px; padding: 12px;
  color: #22395a; font-size: 11px; selection-background-color: #2f5ea8;
}
QPushButton {
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #5b77a6, stop:0.45 #466897, stop:1 #355884);
  color: #ffffff; font-weight: 700; font-size: 10px; border: 1px solid #2f4f79; border-top-color: #7f99c2;
  border-radius: 13px; padding: 8px 18px; min-width: 88px;
}
QPushButton:hover {
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #6b87b6, stop:0.45 #5376a8, stop:1 #3c628f);
}
)";

}  // namespace

QString _build_multispan_figure_svg() {
  QString svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 980 300\" width=\"980\" height=\"300\">"
      "<rect x=\"1\" y=\"1\" width=\"978\" height=\"298\" rx=\"14\" ry=\"14\" fill=\"#ffffff\" stroke=\"#d3dbe8\"/>"
      "<g font-family=\"Segoe UI, sans-serif\" font-size=\"12\" fill=\"#203d67\">";
  // Appends straight to the SVG string, so the order of calls is the paint order: what is added
  // later lies on top.
  auto line = [&](int x1, int y1, int x2, int y2, const char* colour, int width) {
    svg += QString("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"%5\" stroke-width=\"%6\"/>")
               .arg(x1)
               .arg(y1)
               .arg(x2)
               .arg(y2)
               .arg(colour)
               .arg(width);
  };
  // The y value is the text's baseline and x its left end. The content is filled in last, so a
  // percent sign in it cannot be taken for a marker of a later arg().
  auto text = [&](int x, int y, const QString& content) {
    svg += QString("<text x=\"%1\" y=\"%2\">%3</text>").arg(x).arg(y).arg(content.toHtmlEscaped());
  };
  line(80, 220, 900, 220, "#2a3f63", 2);
  line(80, 40, 900, 40, "#d7ad45", 3);
  for (int y : {130, 160, 190}) line(80, y, 900, y, "#8c9bb5", 2);
  // Four supports split the 820 units from 80 to 900 into three equal spans of about 273. The
  // label positions below are these values less 12, which roughly centres the two-character names;
  // move both arrays together.
  const int supports[] = {80, 353, 626, 900};
  for (int x : supports) line(x, 220, x, 245, "#2a3f63", 2);
  const int support_labels[] = {68, 341, 614, 888};
  for (int k = 0; k < 4; ++k) text(support_labels[k], 262, QString("K%1").arg(k + 1));
  const int zone_x[] = {132, 215, 321, 405, 489, 595, 678, 761, 867};
  const char* zone_text[] = {"1500", "3000", "1500"};
  // The three texts repeat for each span: k = 4 gives 4 % 3 = 1, so "3000" stands at x = 489, the
  // middle of the second span.
  for (int k = 0; k < 9; ++k) text(zone_x[k], 24, zone_text[k % 3]);
  const int bar_x[] = {103, 210, 317, 425, 532, 639, 746, 853};
  const char* top_bars[] = {"4D16", "2D16", "4D16", "4D16", "2D16", "4D16", "2D16", "4D16"};
  const char* bottom_bars[] = {"2D16", "4D16", "2D16", "2D16", "4D16", "2D16", "4D16", "2D16"};
  // The bound is fixed at eight, so the position array and both text arrays must keep eight
  // entries each; a shorter one would be read past its end.
  for (int k = 0; k < 8; ++k) {
    text(bar_x[k], 72, top_bars[k]);
    text(bar_x[k], 112, bottom_bars[k]);
  }
  // These captions repeat by hand the formulas of section 9 in the HTML, where 52D/2 + 52D/2 is
  // written out instead of 52D. Change both places together.
  text(70, 150, "Tumpuan ujung: 12D + 0.25L + 52D/2");
  text(286, 150, "Support tengah: 0.25L + 0.25L + 52D");
  text(672, 150, "Midspan tambahan: 0.5L + 52D");
  text(97, 286, "Stirrup: support 0.25L @ support spacing, lapangan 0.5L @ midspan spacing, berulang tiap bentang.");
  // Closes the group and the root opened in the first string; without it the SVG is not
  // well-formed and the renderer cannot load it.
  svg += "</g></svg>";
  return svg;
}

QImage _render_multispan_figure(int width) {
  // Multiplied before dividing, as integer division would otherwise lose the ratio: 1640 * 300 /
  // 980 gives 502, while 1640 / 980 * 300 would give 300. A width under 4 gives a height of 0 and
  // so an empty image.
  const int height = width * 300 / 980;
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised pixels. Clearing them to transparent keeps the area outside
  // the figure's rounded corners free of noise.
  image.fill(Qt::transparent);
  QSvgRenderer renderer(_build_multispan_figure_svg().toUtf8());
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter, QRectF(0, 0, width, height));
  return image;
}

QString _build_rules_html() {
  // The style sheet is the one value put in through arg() at this level. Everything after it is
  // appended, so the percent signs in the loss formulas need no care.
  QString html = QString("<html><head><style>%1</style></head><body>").arg(DOCUMENT_STYLE);

  html += card(paragraph({b("Standar utama yang dirujuk aplikasi:"),
                          t("SNI 2847:2019 untuk beton bertulang dan SNI 7656:2012 untuk mix design beton. Di "
                            "beberapa bagian, aplikasi juga memakai"),
                          i("engineering override"), t("yang dikunci sesuai kebutuhan workflow project.")}),
               "note");

  html += heading("1. Standar Acuan");
  // The bar length comes from the engine constant, shown without decimals; the standards and steel
  // grades beside it are typed text that must be updated by hand.
  html += card(list({
      item({b("SNI 2847:2019"),
            t("dipakai untuk hook, development length, lap splice, stirrup/tie, spiral, dan selimut beton.")}),
      item({b("SNI 7656:2012"),
            t("dipakai untuk konversi volume beton ke kebutuhan semen, pasir, split, dan air.")}),
      item({t("Panjang batang standar yang dipakai aplikasi adalah"),
            b(text_of(format_fixed(engine::STANDARD_BAR_LENGTH, 0)) + " m"), t(".")}),
      item({t("Mutu baja yang tersedia di Bex Settings adalah"), b("BJTP 240"), t("dan"), b("BJTD 390"),
            t(", dengan default engine saat ini"), b("BJTD 390"), t(".")}),
  }));

  html += heading("2. Tulangan Utama, Hook, dan Overlap");
  // The bend allowances are read from the engine; the other formulas are typed. With the override,
  // a D16 bar has Ld = 40 x 16 = 640 mm and an overlap of 52 x 16 = 832 mm.
  html += card(paragraph({b("Formula Ld umum"), t("yang tersedia di engine:")}) +
               paragraph({c("Ld = (fy x db) / (1.1 x lambda x sqrt(fc'))"),
                          t("lalu dikalikan faktor top bar bila diperlukan, dengan minimum"), c("max(300 mm, 12db)"),
                          t(".")}) +
               paragraph({b("Formula overlap splice:")}) +
               list({item({t("Class A ="), c("1.0 x Ld")}), item({t("Class B ="), c("1.3 x Ld")})}) +
               paragraph({b("Override yang aktif untuk tulangan utama balok, kolom, kolom bulat, dan tie beam:")}) +
               list({item({c("Ld = 40D")}), item({c("Overlap = 1.3 x 40D = 52D")}),
                     item({t("Hook longitudinal standar ="), c("2 x 12D"), t("untuk 2 ujung.")})}) +
               paragraph({b("Bend allowance"), t("yang dipakai dari konstanta aplikasi:")}) +
               list({item({t("Sudut stirrup ="), c(bend_code("stirrupCorner")), t("per sudut")}),
                     item({t("Hook stirrup ="), c(bend_code("stirrupHook")), t("per ujung")}),
                     item({t("Hook tulangan utama ="), c(bend_code("mainBarHook")), t("per ujung")})}));

  html += heading("3. Jumlah Batang, Stirrup, dan Spiral");
  // Text alone, with nothing calculated here. As a check of the tie formula: b = 300, h = 500, c =
  // 40 and D = 10 give 2 x 220 + 2 x 420 + 200 = 1480 mm.
  html += card(list({
      item({t("Jumlah batang / stirrup dihitung dengan rumus:"), c("floor(panjang / spacing) + 1"), t(".")}),
      item({t("Panjang stirrup / tie dihitung dengan rumus:"), c("2 x (b - 2c) + 2 x (h - 2c) + 20D"), t(".")}),
      item({t("Komponen"), c("20D"), t("berasal dari"), c("4 x 2D + 2 x 6D"), t(".")}),
      item({t("Spiral kolom bulat dihitung dari diameter inti:"), c("Dcore = D - 2c - dia spiral"), t(".")}),
      item({t("Panjang spiral ="), c("pi x Dcore x jumlah putaran + 2 x 6D"), t(".")}),
      item({t("Jumlah putaran spiral ="), c("ceil(H / pitch) + 1"), t(".")}),
  }));

  html += heading("4. Selimut Beton yang Dipakai Aplikasi");
  QList<QStringList> cover_rows;
  for (const auto& entry : engine::CONCRETE_COVER) {
    // The factor 100 turns the engine's value into the centimetres shown, so 0.04 reads "4.0 cm".
    // The element key is printed as the engine spells it.
    cover_rows << QStringList{to_qstring(entry.key), text_of(format_fixed(entry.cover * 100.0, 1)) + " cm"};
  }
  html += data_table({"Elemen", "Selimut"}, cover_rows);

  html += heading("5. Berat Baja per Meter");
  QList<QStringList> steel_rows;
  for (const auto& entry : engine::STEEL_WEIGHT) {
    // Three decimals are forced so that the column stays even, whatever precision the constant was
    // written with.
    steel_rows << QStringList{QString("D%1").arg(entry.dia), text_of(format_fixed(entry.kg_per_m, 3))};
  }
  html += data_table({"Diameter", "Berat (kg/m)"}, steel_rows);

  html += heading("6. Mutu Beton dan Mix Design SNI 7656:2012");
  html += card(paragraph({t("Nilai berikut dipakai untuk menghitung kebutuhan material beton dari volume beton "
                            "bersih/loss.")}) +
               paragraph({t("Kolom air pada engine dinyatakan dalam liter per m3 beton. Untuk rekap B0 / lantai "
                            "kerja, aplikasi saat ini memakai basis mix"),
                          b("K175"), t(".")}));
  QList<QStringList> mix_rows;
  for (const auto& entry : engine::MIX_DESIGN) {
    const engine::MixRow& row = entry.row;
    // The cell order must follow the header list below: grade, fc', cement, sand, gravel, water.
    // No check catches a swap, which would print values under the wrong unit.
    mix_rows << QStringList{to_qstring(entry.grade),           text_of(number_text(row.fc)),
                            text_of(format_fixed(row.cement, 1)), text_of(number_text(row.sand)),
                            text_of(number_text(row.gravel)),     text_of(number_text(row.water))};
  }
  html += data_table({"Mutu", "fc' (MPa)", "Semen (zak/m3)", "Pasir (m3/m3)", "Split (m3/m3)", "Air (L/m3)"},
                     mix_rows);

  html += heading("7. Volume, Loss Factor, dan Ringkasan Material");
  // The percentages are added on top of the net amount: 10 m3 of concrete with 5% loss gives 10.5
  // m3, and 10 m2 of formwork with 10% gives 11 m2. The defaults in the last entry are typed, not
  // read from the settings.
  html += card(list({
      item({t("Volume beton netto dasar dihitung dengan rumus"), c("P x L x T"), t("atau padanan geometri elemen.")}),
      item({t("Volume dengan loss ="), c("volume netto x (1 + loss beton%)"), t(".")}),
      item({t("Berat baja dengan loss ="), c("berat netto x (1 + loss besi%)"), t(".")}),
      item({t("Luas bekisting dengan loss ="), c("luas netto x (1 + loss bekisting%)"), t(".")}),
      item({t("Default Bex Settings aplikasi saat ini: beton 5%, besi 5%, bekisting 10%.")}),
  }));

  html += heading("8. Catatan Penting");
  html += card(list({
                   item({t("Dialog ini merangkum"), b("rules yang benar-benar dipakai engine aplikasi saat ini"),
                         t(", termasuk override engineering yang sengaja dikunci.")}),
                   item({t("Bila hasil output terasa berbeda dari ekspektasi lapangan, user perlu mengecek: mutu baja "
                           "aktif, mutu beton aktif, cover elemen, setting loss, panjang batang standar, dan apakah "
                           "elemen memakai hook/overlap mode khusus.")}),
                   item({t("Rangkuman ini dimaksudkan sebagai transparansi sumber data dan dasar rumus, bukan "
                           "pengganti pembacaan penuh pasal-pasal SNI.")}),
               }),
               "warning");

  html += heading("9. Detail Balok Multi-span (Auto Detailing)");
  // Worked example: a 12 m beam on 4 supports has L = 12 / (4 - 1) = 4 m. With D16 bars, 52D is
  // 0.832 m, so a middle support bar is 1 + 1 + 0.832 = 2.832 m, and a span bar 2 + 0.832 comes to
  // the same.
  html += card(
      paragraph({b("Rule beam multi-span yang saat ini dipakai aplikasi:")}) +
      list({
          item({b("Batang kontinu atas/bawah"), t("dihitung menerus sepanjang total balok, dengan"), b("hook 12D"),
                t("pada 2 ujung luar.")}),
          item({b("Overlap batang kontinu"), t("tetap dihitung"), c("52D"),
                t("total per splice bila panjang total melebihi batang standar.")}),
          item({b("Tambahan tumpuan ujung"), t("untuk multi-span dihitung"), c("0.25L + 52D/2"),
                t(", lalu ujung luarnya diberi"), c("12D"), t(".")}),
          item({b("Tambahan tumpuan tengah"), t("dihitung"), c("0.25L + 0.25L + 52D"), t(".")}),
          item({b("Tambahan lapangan"), t("dihitung"), c("0.5L + 52D/2 + 52D/2"), t(".")}),
          item({b("Stirrup"), t("tetap mengikuti zoning terpisah: support"), c("0.25L"), t("dan lapangan"), c("0.5L"),
                t("per bentang.")}),
          item({b("Asumsi aktif:"), t("bila input"), c("Jumlah Support"),
                t("lebih dari 2, aplikasi menganggap tiap bentang memiliki panjang yang sama, yaitu"),
                c("Total Panjang / (Jumlah Support - 1)"), t(".")}),
      }) +
      QString("<p><img src=\"%1\" width=\"820\" height=\"251\"/></p>").arg(MULTISPAN_FIGURE_URL));

  html += "</body></html>";
  return html;
}

RulesDialog::RulesDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Rules - Kalvoro");
  setWindowIcon(create_brand_icon());
  fit_window_to_screen(this, {940, 760}, {860, 700});
  setStyleSheet(DIALOG_STYLE);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 24, 24, 20);
  layout->setSpacing(14);

  add_help_dialog_header(layout, this, "Rules dan Acuan Perhitungan",
                         "Ringkasan standar, asumsi, dan parameter yang dipakai Kalvoro agar user dapat menelusuri sumber data dan "
      "dasar rumus output.",
                         "font-size: 16px; font-weight: 700;");

  viewer_ = new QTextBrowser(this);
  viewer_->setReadOnly(true);
  // The viewer shows this one document, so a click must not make QTextBrowser load a link's target
  // in its place.
  viewer_->setOpenLinks(false);
  viewer_->setOpenExternalLinks(false);
  // Drawn at twice the shown size so it stays crisp on high-density screens.
  QImage figure = _render_multispan_figure(1640);
  // With a ratio of 2 the 1640 x 502 pixels count as 820 x 251, the very size written in the img
  // tag. Change the render width, this ratio and the tag together, or the figure is scaled.
  figure.setDevicePixelRatio(2.0);
  // Registered before the HTML is set, so the figure is there when the img tag is resolved. The
  // URL is a private name, not a place to load from, so without this entry the picture would be
  // missing.
  viewer_->document()->addResource(QTextDocument::ImageResource, QUrl(MULTISPAN_FIGURE_URL), figure);
  viewer_->setHtml(_build_rules_html());
  // The stretch of 1 against the buttons' 0 gives the viewer the spare height when the dialog
  // grows.
  layout->addWidget(viewer_, 1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  // The Close button has the reject role, so it triggers rejected() and not accepted(). The dialog
  // therefore ends with the Rejected result, which here means no more than closed.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons, 0, Qt::AlignRight);
}

}  // namespace kalvoro::ui
