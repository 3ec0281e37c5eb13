// Brand marks: the shipped images load, every loader falls back when they are missing,
// and the drawn crane icon keeps its proportions at every size.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include <filesystem>
#include <string>
#include <vector>

#include "core/common/runtime_paths.h"
#include "qt_printers.h"
#include "support/test_env.h"
#include "ui/kit/branding.h"

namespace kalvoro::ui {
namespace {

// Points the brand lookups at a folder for one test and back afterwards.
class BrandRoot {
 public:
  // The override is shared by the whole process, so a test keeps this object alive for as long as
  // it loads brand files.
  explicit BrandRoot(const std::filesystem::path& folder) { set_app_root(QString::fromStdString(folder.string())); }
  // Runs on a failed ASSERT too, since that returns from the test, so later tests find the shipped
  // files again.
  ~BrandRoot() { set_app_root({}); }
};

// Writes a logo whose left half is filled and whose right half stays clear unless body draws
// there. A 300 wide picture is filled up to x = 150.
void write_svg(const std::filesystem::path& path, int width, int height, const QString& body = {}) {
  test::write_file(path, QString("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                                 "viewBox=\"0 0 %1 %2\"><rect x=\"0\" y=\"0\" width=\"%3\" height=\"%2\" "
                                 "fill=\"#203a63\"/>%4</svg>")
                             .arg(width)
                             .arg(height)
                             .arg(width / 2)
                             .arg(body)
                             .toStdString());
}

// True as soon as one nearly opaque pixel lies within the tolerance on all three channels, so it
// proves that a colour is present and not how much of it. The limit is strict: with 40, a channel
// that is off by 40 no longer matches.
bool has_colour_near(const QImage& image, const QColor& colour, int tolerance = 40) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      if (pixel.alpha() > 200 && std::abs(pixel.red() - colour.red()) < tolerance &&
          std::abs(pixel.green() - colour.green()) < tolerance && std::abs(pixel.blue() - colour.blue()) < tolerance)
        return true;
    }
  }
  return false;
}

// From 64 to 128 the crane, hoist and hook pens double, as 2.688 becomes 5.376. At 16 the same
// scale would give a crane pen of 0.672, so the expected 2.0 is a lower limit that keeps the lines
// visible. The frame pen is a whole number.
TEST(BrandIcon, PenWidthsScaleWithSize) {
  const struct {
    int size;
    int frame;
    double crane;
    double hoist;
    double hook;
  } cases[] = {
      {16, 1, 2.0, 1.0, 1.5},
      {64, 2, 2.688, 1.408, 2.048},
      {128, 5, 5.376, 2.816, 4.096},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const BrandIconPens pens = brand_icon_pens(c.size);
    EXPECT_EQ(pens.frame, c.frame);
    EXPECT_NEAR(pens.crane, c.crane, 1e-9);
    EXPECT_NEAR(pens.hoist, c.hoist, 1e-9);
    EXPECT_NEAR(pens.hook, c.hook, 1e-9);
  }
}

TEST(BrandIcon, DrawnIconShowsTheCraneOnNavy) {
  // At a size of 100 the pixel positions below read as percentages of the icon.
  const QImage icon = draw_brand_fallback_pixmap(100).toImage();
  ASSERT_EQ(icon.size(), QSize(100, 100));
  EXPECT_EQ(icon.pixelColor(0, 0).alpha(), 0);                            // rounded corner stays clear
  EXPECT_LT(icon.pixelColor(85, 20).blue() - QColor(BRAND_NAVY_TOP).blue(), 20);  // navy tile
  // A point on the crane's arm; the margin of 12 leaves room for blending at the edges.
  const QColor jib = icon.pixelColor(70, 34);
  EXPECT_NEAR(jib.red(), QColor(BRAND_GOLD).red(), 12);
  EXPECT_NEAR(jib.green(), QColor(BRAND_GOLD).green(), 12);
  const QColor hook = icon.pixelColor(64, 70);
  EXPECT_NEAR(hook.red(), QColor(BRAND_RED).red(), 12);
  EXPECT_NEAR(hook.green(), QColor(BRAND_RED).green(), 12);
  icon.save("/tmp/uikit-drawn-icon.png");
}

// The emblem's width is the larger of 0.47 of the width and 0.8 of the height, capped at the full
// width. For 100 by 100 that is 80 over 47; for 50 by 100 the 80 is cut to 50. The corner and the
// height stay those of the view box.
TEST(BrandIcon, EmblemIsTheLeftPartOfTheHeaderLogo) {
  const struct {
    QRectF view_box;
    double width;
  } cases[] = {
      {QRectF(0, 0, 400, 100), 188.0},  // 0.47 of the width beats 0.8 of the height
      {QRectF(0, 0, 100, 100), 80.0},
      {QRectF(10, 5, 50, 100), 50.0},  // never wider than the whole
  };
  for (const auto& c : cases) {
    const QRectF emblem = _brand_emblem_rect(c.view_box);
    EXPECT_DOUBLE_EQ(emblem.width(), c.width);
    EXPECT_EQ(emblem.topLeft(), c.view_box.topLeft());
    EXPECT_DOUBLE_EQ(emblem.height(), c.view_box.height());
  }
}

TEST(BrandFallbacks, WithoutAnyBrandFileTheDrawnIconShows) {
  // The lookup also reaches the folder above the root, so the root sits one level down in a new
  // temporary folder and both places are empty.
  BrandRoot root(test::make_temp_dir("no-brand") / "program");
  const QImage drawn = draw_brand_fallback_pixmap(64).toImage();
  EXPECT_TRUE(load_brand_pixmap(64).isNull());
  EXPECT_EQ(create_brand_pixmap(64).toImage(), drawn);
  EXPECT_FALSE(create_brand_icon().isNull());
  EXPECT_TRUE(load_brand_full_logo_pixmap(220, 140).isNull());
  EXPECT_TRUE(load_brand_header_logo_pixmap(192, 62).isNull());

  QImage canvas(200, 50, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&canvas);
  // False tells the caller that nothing was drawn, so it can put something else in the header.
  EXPECT_FALSE(draw_brand_header_logo(painter, QRectF(0, 0, 200, 50)));
  painter.end();

  // The labels get no parent here, so the test has to own them.
  std::unique_ptr<QLabel> full(create_full_logo_label());
  EXPECT_EQ(full->size(), QSize(220, 140));
  // The label keeps its full 220 by 140 while the picture in it is the 64 pixel drawn icon.
  EXPECT_EQ(full->pixmap().toImage(), drawn);
  std::unique_ptr<QLabel> header(create_header_logo_label(192, 62));
  // Without a logo the header label shrinks to a square icon and does not hold the 192 by 62 it
  // was asked for.
  EXPECT_EQ(header->size(), QSize(40, 40));
  std::unique_ptr<QLabel> logo(create_logo_label(54));
  EXPECT_EQ(logo->size(), QSize(54, 54));
  EXPECT_EQ(logo->pixmap().size(), QSize(54, 54));
}

TEST(BrandFallbacks, HeaderLogoAloneGivesTheIconAndTheHeader) {
  const std::filesystem::path top = test::make_temp_dir("header-only");
  BrandRoot root(top / "program");
  write_svg(top / "program" / "assets" / "branding" / "kalvoro_horizontal_lockup_spaced.svg", 600, 120);

  // With no app icon present, the icon is made from the header logo, and it is still square
  // although the logo is five times as wide as high.
  const QPixmap icon = load_brand_pixmap(48);
  ASSERT_FALSE(icon.isNull());
  EXPECT_EQ(icon.size(), QSize(48, 48));
  EXPECT_NE(icon.toImage(), draw_brand_fallback_pixmap(48).toImage());
  std::unique_ptr<QLabel> header(create_header_logo_label(192, 62));
  // 192 / 600 is 0.32 and 62 / 120 is about 0.52; 120 * 0.32 is 38.4, which gives 38 rows.
  EXPECT_EQ(header->size(), QSize(192, 38));  // the smaller ratio, 0.32, wins
}

TEST(BrandFallbacks, HeaderLogoAboveTheProgramFolderWins) {
  const std::filesystem::path top = test::make_temp_dir("header-above");
  BrandRoot root(top / "program");
  write_svg(top / "program" / "assets" / "branding" / "kalvoro_horizontal_lockup_spaced.svg", 600, 120);
  write_svg(top / "kalvoro_horizontal_lockup_spaced.svg", 300, 100);
  EXPECT_EQ(QDir::cleanPath(find_brand_header_logo_path()),
            QDir::cleanPath(QString::fromStdString((top / "kalvoro_horizontal_lockup_spaced.svg").string())));
  // The size also tells which file was used: 300 by 100 fitted into 300 by 50 gives 150 by 50,
  // while the 600 by 120 one would be 250 wide.
  EXPECT_EQ(load_brand_header_logo_pixmap(300, 50).size(), QSize(150, 50));
}

// The three files exist, so finding a path is not enough: the loaders must notice that the content
// cannot be read and return a null pixmap, which then leads to the drawn icon.
TEST(BrandFallbacks, BrokenFilesAreTreatedAsMissing) {
  const std::filesystem::path top = test::make_temp_dir("broken");
  BrandRoot root(top);
  test::write_file(top / "assets" / "branding" / "kalvoro_app.png", "not a picture");
  test::write_file(top / "assets" / "branding" / "kalvoro_horizontal_lockup_spaced.svg", "<svg");
  test::write_file(top / "assets" / "branding" / "kalvoro_logo_full.svg", "<<<");
  EXPECT_TRUE(load_brand_pixmap(32).isNull());
  EXPECT_TRUE(load_brand_full_logo_pixmap(100, 100).isNull());
  EXPECT_TRUE(load_brand_header_logo_pixmap(100, 100).isNull());
  EXPECT_EQ(create_brand_pixmap(32).toImage(), draw_brand_fallback_pixmap(32).toImage());
}

// Lists the cache files whose name starts with the kind and a dash. The error code makes a missing
// cache folder give an empty list and not an exception. The order is whatever the file system
// returns.
std::vector<std::filesystem::path> kept_pictures(const std::string& kind) {
  std::vector<std::filesystem::path> files;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(runtime_data_dir() / "cache", ignored)) {
    if (entry.path().filename().string().rfind(kind + "-", 0) == 0) files.push_back(entry.path());
  }
  return files;
}
std::vector<std::filesystem::path> kept_header_logos() { return kept_pictures("header-logo"); }

// The rendered logo is kept between starts: read back it is the same picture to the pixel; a
// damaged copy is rendered anew, and an edited logo never shows its old picture.
TEST(BrandHeaderLogo, IsKeptBetweenStartsAndRenderedAnewWhenItChanges) {
  // Cleared first, because the counts below include files that earlier tests may have left.
  std::filesystem::remove_all(runtime_data_dir() / "cache");
  const std::filesystem::path top = test::make_temp_dir("header-kept");
  BrandRoot root(top / "program");
  const std::filesystem::path svg = top / "program" / "assets" / "branding" / "kalvoro_horizontal_lockup_spaced.svg";
  // The circle spans x 190 to 250, clear of the filled left half, so its colour can be found on
  // its own.
  write_svg(svg, 300, 100, "<circle cx=\"220\" cy=\"50\" r=\"30\" fill=\"#e2b24b\"/>");

  const QImage rendered = load_brand_header_logo_pixmap(150, 50).toImage();
  ASSERT_EQ(rendered.size(), QSize(150, 50));
  const std::vector<std::filesystem::path> kept = kept_header_logos();
  // Also guards kept.front() below, which needs at least one file.
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(load_brand_header_logo_pixmap(150, 50).toImage(), rendered);

  test::write_file(kept.front(), "KVLOGO1");  // cut short
  EXPECT_EQ(load_brand_header_logo_pixmap(150, 50).toImage(), rendered);
  EXPECT_EQ(load_brand_header_logo_pixmap(150, 50).toImage(), rendered);  // and read back whole again

  // The new text is exactly as long as the old one, so the file size alone could not reveal the
  // edit.
  write_svg(svg, 300, 100, "<circle cx=\"220\" cy=\"50\" r=\"30\" fill=\"#d94a4a\"/>");
  const QImage edited = load_brand_header_logo_pixmap(150, 50).toImage();
  EXPECT_NE(edited, rendered);
  EXPECT_TRUE(has_colour_near(edited, QColor(BRAND_RED)));
  EXPECT_FALSE(has_colour_near(edited, QColor(BRAND_GOLD), 20));
  // The old picture stays beside the new one. Two files and not three also show that the damaged
  // copy was replaced under its own name.
  EXPECT_EQ(kept_header_logos().size(), 2u);
}

// The app icon, decoded and scaled, is kept the same way, per size.
TEST(BrandAppIcon, IsKeptScaledBetweenStartsAndMadeAnewWhenItChanges) {
  std::filesystem::remove_all(runtime_data_dir() / "cache");
  const std::filesystem::path top = test::make_temp_dir("icon-kept");
  BrandRoot root(top);
  const QString png = QString::fromStdString((top / "assets" / "branding" / "kalvoro_app.png").string());
  QDir().mkpath(QFileInfo(png).path());
  // Draws a smooth-edged disc on a clear ground, so the kept copy has to bring back partly
  // transparent pixels as well. The painter is ended before saving so that the image is complete.
  const auto write_png = [&](const QColor& colour) {
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.drawEllipse(4, 4, 56, 56);
    painter.end();
    ASSERT_TRUE(image.save(png));
  };
  write_png(QColor(BRAND_GOLD));

  const QImage made = load_brand_pixmap(48).toImage();
  ASSERT_EQ(made.size(), QSize(48, 48));
  // The kept icon has to match a plain smooth scaling of the file to the pixel.
  EXPECT_EQ(made, QPixmap(png).scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation).toImage());
  ASSERT_EQ(kept_pictures("scaled-picture").size(), 1u);
  EXPECT_EQ(load_brand_pixmap(48).toImage(), made);
  EXPECT_EQ(load_brand_pixmap(32).size(), QSize(32, 32));  // each size is kept apart
  EXPECT_EQ(kept_pictures("scaled-picture").size(), 2u);

  // Leaves both copies far too short to hold a picture, so the next load has to go back to the
  // PNG.
  for (const auto& file : kept_pictures("scaled-picture")) test::write_file(file, "KVLOGO1\n\x30");
  EXPECT_EQ(load_brand_pixmap(48).toImage(), made);

  // Same path and same size as before, with just the colour changed.
  write_png(QColor(BRAND_RED));
  const QImage edited = load_brand_pixmap(48).toImage();
  EXPECT_TRUE(has_colour_near(edited, QColor(BRAND_RED)));
  EXPECT_FALSE(has_colour_near(edited, QColor(BRAND_GOLD), 20));
}

// Removes whole text elements wherever they stand, two in one file included, and leaves the rest
// byte for byte as it was.
TEST(BrandHeaderLogo, TextElementsAreLeftOutAndTheRestKept) {
  const struct {
    const char* svg;
    const char* kept;
  } cases[] = {
      {"<svg><rect/><text x=\"1\">A</text></svg>", "<svg><rect/></svg>"},
      {"<svg><text>A</text><path/><text y=\"2\">B</text></svg>", "<svg><path/></svg>"},
      {"<svg><path/></svg>", "<svg><path/></svg>"},
      {"<svg><text>open", "<svg><text>open"},  // unclosed: left as it is, for the parser to judge
  };
  for (const auto& c : cases) EXPECT_EQ(_without_svg_text(c.svg), QByteArray(c.kept)) << c.svg;
}

TEST(BrandHeaderLogo, WithoutItsTaglineOnlyTheBottomRowsDiffer) {
  // No BrandRoot is set here, so the shipped logo is the one compared.
  const QImage whole = load_brand_header_logo_pixmap(192, 62).toImage();
  const QImage top = load_brand_header_logo_pixmap(192, 62, BrandTagline::left_out).toImage();
  ASSERT_FALSE(whole.isNull());
  ASSERT_EQ(top.size(), whole.size());
  // The height stands for no difference found. The loop climbs from the bottom and overwrites the
  // value at each differing row, so it ends on the topmost one.
  int first_differing_row = whole.height();
  for (int y = whole.height() - 1; y >= 0; --y) {
    if (whole.copy(0, y, whole.width(), 1) != top.copy(0, y, top.width(), 1)) first_differing_row = y;
  }
  // The tagline sits in the bottom fifth, below the gold rule; above it nothing changes.
  EXPECT_LT(first_differing_row, whole.height());
  // For a logo 62 rows high the limit is 62 * 4 / 5 = 49 in whole numbers, so rows 0 to 48 must be
  // identical.
  EXPECT_GE(first_differing_row, whole.height() * 4 / 5);
}

// The files that ship beside the program.
TEST(ShippedBrandFiles, LoadAndKeepTheirContract) {
  ASSERT_TRUE(QFile::exists(get_brand_app_icon_path())) << get_brand_app_icon_path().toStdString();
  const QPixmap icon = load_brand_pixmap(64);
  ASSERT_FALSE(icon.isNull());
  EXPECT_TRUE(has_colour_near(icon.toImage(), QColor(BRAND_GOLD)));
  EXPECT_TRUE(has_colour_near(icon.toImage(), QColor(BRAND_NAVY)));

  const QPixmap full = load_brand_full_logo_pixmap(296, 198);
  ASSERT_FALSE(full.isNull());
  // The logo is fitted inside the box, so it may be smaller on one side but never larger.
  EXPECT_LE(full.width(), 296);
  EXPECT_LE(full.height(), 198);

  const QPixmap header = load_brand_header_logo_pixmap(192, 62);
  ASSERT_FALSE(header.isNull());
  // The shipped logo is wide enough in proportion to be limited by the height, unlike the 600 by
  // 120 one above.
  EXPECT_EQ(header.height(), 62);
  header.save("/tmp/uikit-header-label.png");

  // The word mark carries the fill that callers recolour; the tagline can be cut off.
  QImage page(450, 80, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, so it is filled before anything is searched in it.
  page.fill(Qt::white);
  QPainter painter(&page);
  EXPECT_TRUE(draw_brand_header_logo(painter, QRectF(0, 0, 450, 80), true, QColor("#ff0000")));
  painter.end();
  EXPECT_TRUE(has_colour_near(page, QColor("#ff0000"), 30));
  page.save("/tmp/uikit-header-pdf.png");

  // The counterpart of the page above: drawn without a colour, the logo must contain no such red,
  // which proves that the red there came from the argument.
  QImage plain(450, 80, QImage::Format_ARGB32_Premultiplied);
  plain.fill(Qt::white);
  QPainter plain_painter(&plain);
  EXPECT_TRUE(draw_brand_header_logo(plain_painter, QRectF(0, 0, 450, 80)));
  plain_painter.end();
  EXPECT_FALSE(has_colour_near(plain, QColor("#ff0000"), 30));
}

// The word mark sits in the lower part of the full logo: navy for light backgrounds, light
// for the navy dialogs.
TEST(ShippedBrandFiles, DarkBackgroundsGetTheLightWordMark) {
  ASSERT_TRUE(QFile::exists(get_brand_full_logo_light_path()));
  // Cuts out the lower four tenths, so that the emblem above cannot supply the colours looked for.
  // For a logo 198 rows high that is 79 rows starting at row 118.
  const auto word_mark = [](BrandBackground background) {
    const QImage logo = load_brand_full_logo_pixmap(296, 198, background).toImage();
    return logo.copy(0, logo.height() * 6 / 10, logo.width(), logo.height() * 4 / 10);
  };
  const QImage on_light = word_mark(BrandBackground::light);
  const QImage on_dark = word_mark(BrandBackground::dark);
  EXPECT_TRUE(has_colour_near(on_light, QColor(BRAND_NAVY), 20));
  // The navy word mark would vanish on a navy dialog, so none of that colour may remain in this
  // part.
  EXPECT_FALSE(has_colour_near(on_dark, QColor(BRAND_NAVY), 20));
  EXPECT_TRUE(has_colour_near(on_dark, QColor("#f3f5f7"), 20));
  EXPECT_TRUE(has_colour_near(on_dark, QColor(BRAND_GOLD), 20));  // the rule under the word mark

  std::unique_ptr<QLabel> label(create_full_logo_label(273, 166, nullptr, BrandBackground::dark));
  EXPECT_EQ(label->size(), QSize(273, 166));
  // The label must show the dark variant at its own size, the same picture the loader gives.
  EXPECT_EQ(label->pixmap().toImage(), load_brand_full_logo_pixmap(273, 166, BrandBackground::dark).toImage());
}

TEST(BrandFallbacks, WithoutTheLightVariantDarkBackgroundsGetTheStandardLogo) {
  const std::filesystem::path top = test::make_temp_dir("full-only");
  BrandRoot root(top);
  write_svg(top / "assets" / "branding" / "kalvoro_logo_full.svg", 300, 200);
  const QPixmap standard = load_brand_full_logo_pixmap(150, 100);
  // Needed before the comparison, because two null pictures would be equal as well.
  ASSERT_FALSE(standard.isNull());
  EXPECT_EQ(load_brand_full_logo_pixmap(150, 100, BrandBackground::dark).toImage(), standard.toImage());
}

}  // namespace
}  // namespace kalvoro::ui
