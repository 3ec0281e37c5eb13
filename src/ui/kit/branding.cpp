/*
 * Finds the brand images under one root folder, turns them into pixmaps, icons and labels, and
 * draws a crane in code when no image loads. Labels ask the pixmap builders, which ask the
 * loaders; a loader reports failure as a null pixmap, and its caller then moves on to the next
 * source. Scaled bitmaps and the header logo pass through a disk cache that is read before the
 * picture is made and written afterwards. The root override and the map of finished icons are the
 * state shared between calls, so a changed root affects later lookups but not pictures already
 * handed out.
 */
#include "ui/kit/branding.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QStringList>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <utility>

#include "core/common/atomic_file.h"
#include "core/common/runtime_paths.h"

namespace kalvoro::ui {

namespace {

QString g_app_root_override;

// Resolved against the root on every call, so a path taken before set_app_root does not follow the
// change.
QString root_file(const char* relative) { return QDir(get_app_root()).filePath(QString::fromUtf8(relative)); }

bool is_svg_path(const QString& path) { return path.endsWith(".svg", Qt::CaseInsensitive); }

// The view box, or the natural size when the view box is empty or not positive.
QRectF usable_view_box(const QSvgRenderer& renderer) {
  const QRectF box = renderer.viewBoxF();
  if (!box.isEmpty() && box.width() > 0 && box.height() > 0) return box;
  // The natural size can be empty too, so a caller that needs a real area still has to check the
  // result.
  const QSize natural = renderer.defaultSize();
  return QRectF(0, 0, natural.width(), natural.height());
}

void set_quality_hints(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
}

// The header SVG's bytes; nothing when it cannot be read.
std::optional<QByteArray> read_header_logo_svg() {
  QFile file(find_brand_header_logo_path());
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  QByteArray svg = file.readAll();
  // readAll hands back whatever it got before a fault, so the error state is what keeps half an
  // SVG from being parsed or hashed into a cache name.
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  return svg;
}

// Pictures that are costly to make at start-up (the header logo rendered from its SVG, the
// app icon decoded and scaled) are kept in the user's data folder between starts. A file is
// named by its kind and by everything the picture is made of (the source's bytes and the
// box it fits), so that an edited or replaced source is made anew, and holds the
// premultiplied pixels themselves, so that what is read back is exactly what was made. The
// copy is optional: any fault in it means making the picture again.
constexpr char kKeptPictureMagic[8] = {'K', 'V', 'L', 'O', 'G', 'O', '1', '\n'};
constexpr int kKeptPictureHeader = 16;  // the magic, then the width and the height as 32-bit integers

std::filesystem::path kept_picture_file(const char* kind, const QByteArray& source, int width, int height) {
  QCryptographicHash hash(QCryptographicHash::Sha1);
  hash.addData(source);
  // The 'x' keeps different boxes apart: without it, 12 by 3 and 1 by 23 would both hash as "123".
  // A 260 by 44 box adds "260x44" after the source bytes.
  hash.addData(QByteArray::number(width) + 'x' + QByteArray::number(height));
  return runtime_data_dir() / "cache" / (std::string(kind) + "-" + hash.result().toHex().toStdString() + ".bin");
}

// A null image means "not kept" for every cause alike: no file, a foreign or short header, odd
// dimensions or a wrong length. Callers then make the picture themselves.
QImage read_kept_picture(const std::filesystem::path& file) {
  QFile in(QString::fromStdString(file.string()));
  if (!in.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = in.readAll();
  if (bytes.size() < kKeptPictureHeader || std::memcmp(bytes.constData(), kKeptPictureMagic, sizeof kKeptPictureMagic) != 0) {
    return {};
  }
  std::int32_t width = 0;
  std::int32_t height = 0;
  // Width sits at offset 8, straight after the magic, and height at 12. Both are copied in the
  // machine's own byte order, just as write_kept_picture stores them.
  std::memcpy(&width, bytes.constData() + 8, 4);
  std::memcpy(&height, bytes.constData() + 12, 4);
  // Checked before the image is allocated, so a damaged header cannot ask for a negative or
  // enormous picture.
  if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return {};
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  // The length must match exactly, or the copy below could read past the end of the bytes. At four
  // bytes a pixel, a 128 by 128 picture takes 65536 bytes, so its file must be 65552 long with the
  // header.
  if (image.isNull() || bytes.size() != kKeptPictureHeader + image.sizeInBytes()) return {};
  std::memcpy(image.bits(), bytes.constData() + kKeptPictureHeader, static_cast<std::size_t>(image.sizeInBytes()));
  return image;
}

// The pixel format is not recorded in the file and the reader assumes premultiplied ARGB32, so the
// image must already be in that format. Both callers convert before they call.
void write_kept_picture(const std::filesystem::path& file, const QImage& image) {
  const std::int32_t width = image.width();
  const std::int32_t height = image.height();
  QByteArray bytes(kKeptPictureMagic, sizeof kKeptPictureMagic);
  bytes.append(reinterpret_cast<const char*>(&width), 4);
  bytes.append(reinterpret_cast<const char*>(&height), 4);
  bytes.append(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
  try {
    // Does nothing when the folder is already there; on a first start it makes the folder the
    // write needs.
    std::filesystem::create_directories(file.parent_path());
    atomic_write_file(file, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  } catch (const std::exception&) {
    // A folder that cannot be written only means making the picture again at the next start.
  }
}

// Decoding and scaling the app icon is most of making the program's identity at start-up,
// so the scaled picture is kept.
QPixmap load_scaled_bitmap(const QString& path, int size) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  // The source is read even when a kept picture exists, because its bytes are part of the cache
  // name. A hit saves the decoding and scaling, not this read.
  const QByteArray bytes = file.readAll();
  const std::filesystem::path cache = kept_picture_file("scaled-picture", bytes, size, size);
  if (QImage kept = read_kept_picture(cache); !kept.isNull()) return QPixmap::fromImage(std::move(kept));
  // Decoded from the bytes already read, the suffix naming the format first as a file's would.
  QPixmap picture;
  if (!picture.loadFromData(bytes, QFileInfo(path).suffix().toLatin1().constData())) return {};
  // The aspect ratio is kept, so the result need not be square: a 512 by 256 source at size 64
  // becomes 64 by 32.
  const QImage scaled = picture.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                            .toImage()
                            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
  write_kept_picture(cache, scaled);
  return QPixmap::fromImage(scaled);
}

QLabel* picture_label(const QPixmap& picture, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setPixmap(picture);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

}  // namespace

QString get_app_root() {
  if (!g_app_root_override.isEmpty()) return g_app_root_override;
  return QString::fromStdString(program_dir().string());
}

void set_app_root(const QString& folder) { g_app_root_override = folder; }

QString get_brand_app_icon_path() { return root_file(BRAND_APP_ICON_FILE); }
QString get_brand_full_logo_path() { return root_file(BRAND_FULL_LOGO_FILE); }
QString get_brand_full_logo_light_path() { return root_file(BRAND_FULL_LOGO_LIGHT_FILE); }
QString get_brand_header_logo_path() { return root_file(BRAND_HEADER_LOGO_FILE); }
QString get_brand_logo_path() { return root_file(BRAND_LOGO_FILE); }

QString find_brand_header_logo_path() {
  // Cleaning folds the ".." away by text alone: with the root /opt/app the candidate is the SVG
  // directly in /opt.
  const QString above =
      QDir::cleanPath(QDir(get_app_root()).filePath("../kalvoro_horizontal_lockup_spaced.svg"));
  if (QFileInfo(above).isFile()) return above;
  return get_brand_header_logo_path();
}

// For a 400 by 100 box the candidates are 80 and 188, so the emblem is 188 wide. For 100 by 100
// they are 80 and 47, giving 80. A 50 by 100 box also asks for 80 but is held to its full width of
// 50.
QRectF _brand_emblem_rect(const QRectF& view_box) {
  const double width = std::min(view_box.width(), std::max(0.8 * view_box.height(),
                                                           BRAND_ICON_SVG_CROP_RATIO * view_box.width()));
  return QRectF(view_box.x(), view_box.y(), width, view_box.height());
}

QPixmap _render_brand_icon_from_svg(const QString& path, int size) {
  if (size <= 0 || !QFileInfo(path).isFile() || !is_svg_path(path)) return {};
  QSvgRenderer renderer(path);
  if (!renderer.isValid()) return {};
  const QRectF box = usable_view_box(renderer);
  if (box.width() <= 0 || box.height() <= 0) return {};
  // Rendering maps the view box onto the target, so narrowing the box to the emblem is what crops
  // away the rest of the logo.
  renderer.setViewBox(_brand_emblem_rect(box));

  QPixmap picture(size, size);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  set_quality_hints(painter);
  // The margin is 6 percent with a floor of 2 pixels. Size 64 gives 3.84 on each side and a 56.32
  // square; size 32 would give 1.92, so 2 is used and the square is 28.
  const double inset = std::max(2.0, 0.06 * size);
  renderer.render(&painter, QRectF(inset, inset, size - 2 * inset, size - 2 * inset));
  // Ended by hand because the local painter would otherwise still be active on the pixmap while it
  // is being returned.
  painter.end();
  return picture;
}

// Tries the app icon, then the emblem cut from the header SVG, then the plain logo bitmap. The
// first one that is not null wins, so a missing or undecodable file only moves the search on.
QPixmap load_brand_pixmap(int size) {
  if (size <= 0) return {};
  QPixmap picture = load_scaled_bitmap(get_brand_app_icon_path(), size);
  if (!picture.isNull()) return picture;
  picture = _render_brand_icon_from_svg(find_brand_header_logo_path(), size);
  if (!picture.isNull()) return picture;
  return load_scaled_bitmap(get_brand_logo_path(), size);
}

QPixmap load_brand_full_logo_pixmap(int maximum_width, int maximum_height, BrandBackground background) {
  if (maximum_width <= 0 || maximum_height <= 0) return {};
  QStringList paths;
  if (background == BrandBackground::dark) paths << get_brand_full_logo_light_path();
  paths << get_brand_full_logo_path();
  // A file that exists but cannot be decoded is skipped like a missing one, so a damaged light
  // variant still leads to the standard logo. The smaller scale decides the fit: a 600 by 300
  // image in a 220 by 140 box comes out 220 by 110.
  for (const QString& path : paths) {
    if (!QFileInfo(path).isFile()) continue;
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull()) continue;
    return QPixmap::fromImage(image).scaled(maximum_width, maximum_height, Qt::KeepAspectRatio,
                                            Qt::SmoothTransformation);
  }
  return {};
}

QByteArray _without_svg_text(QByteArray svg) {
  const QByteArray opening = "<text";
  const QByteArray closing = "</text>";
  // After a removal the search resumes at the same index, because the following bytes have moved
  // down to it. An opening without a closing tag ends the loop and leaves the remainder as it was.
  // For example, a<text>hi</text>b becomes ab.
  for (qsizetype at = svg.indexOf(opening); at >= 0; at = svg.indexOf(opening, at)) {
    const qsizetype end = svg.indexOf(closing, at);
    if (end < 0) break;
    svg.remove(at, end + closing.size() - at);
  }
  return svg;
}

QPixmap load_brand_header_logo_pixmap(int maximum_width, int maximum_height, BrandTagline tagline) {
  std::optional<QByteArray> svg = read_header_logo_svg();
  if (!svg) return {};
  // Stripped before the cache name is formed, so the versions with and without text are kept under
  // different names.
  if (tagline == BrandTagline::left_out) svg = _without_svg_text(std::move(*svg));
  const std::filesystem::path cache = kept_picture_file("header-logo", *svg, maximum_width, maximum_height);
  if (QImage kept = read_kept_picture(cache); !kept.isNull()) return QPixmap::fromImage(std::move(kept));
  QSvgRenderer renderer(*svg);
  if (!renderer.isValid()) return {};
  const QSize natural = renderer.defaultSize();
  if (natural.width() <= 0 || natural.height() <= 0) return {};
  // The tighter side sets the scale. A 520 by 100 logo in a 260 by 44 box has ratios 0.5 and 0.44;
  // 0.44 gives 228.8 by 44, rounded to 229 by 44. The floor of 0.01, with the one-pixel minimum
  // below, keeps a zero or negative box from producing an empty image.
  const double ratio = std::max(0.01, std::min(static_cast<double>(maximum_width) / natural.width(),
                                               static_cast<double>(maximum_height) / natural.height()));
  // Half to even, as the rest of the program rounds.
  const int width = std::max(1, static_cast<int>(std::nearbyint(natural.width() * ratio)));
  const int height = std::max(1, static_cast<int>(std::nearbyint(natural.height() * ratio)));

  // Rendered at three times the size and scaled down, so thin strokes stay crisp.
  QImage image(width * 3, height * 3, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  renderer.render(&painter, QRectF(0, 0, image.width(), image.height()));
  painter.end();
  // Both sides were enlarged by the same factor, so keeping the aspect ratio still lands exactly
  // on width by height: 687 by 132 returns to 229 by 44.
  const QImage fitted = image.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
  write_kept_picture(cache, fitted);
  return QPixmap::fromImage(fitted);
}

// Reads and parses the SVG on each call and uses no cache. Each false return comes before anything
// is painted, so the caller can still draw something else on an untouched target.
bool draw_brand_header_logo(QPainter& painter, const QRectF& target, bool crop_tagline,
                            const std::optional<QColor>& text_fill) {
  const std::optional<QByteArray> bytes = read_header_logo_svg();
  if (!bytes) return false;
  QString svg = QString::fromUtf8(*bytes);
  if (text_fill && text_fill->isValid()) {
    const QString word_mark_fill = QStringLiteral("fill=\"#F3F5F7\"");
    // Only the first exact match is recoloured, and an SVG without that text is drawn unchanged.
    // The colour's name has the form #rrggbb, so any alpha in text_fill is lost.
    const qsizetype at = svg.indexOf(word_mark_fill);
    if (at >= 0) svg.replace(at, word_mark_fill.size(), QString("fill=\"%1\"").arg(text_fill->name()));
  }
  QSvgRenderer renderer(svg.toUtf8());
  if (!renderer.isValid()) return false;
  const QRectF box = renderer.viewBoxF();
  // Keeps the top four fifths: a 500 by 100 box becomes 500 by 80. That part is then stretched
  // over the whole target, so the logo is drawn taller than without the crop.
  if (crop_tagline && !box.isEmpty()) renderer.setViewBox(QRectF(box.x(), box.y(), box.width(), box.height() * 0.8));
  renderer.render(&painter, target);
  return true;
}

// Widths grow with the size but have floors that keep small icons legible. At 64 they are 2 for
// the frame (whole-number division), 2.688, 1.408 and 2.048; at 32 all four sit at their floors of
// 1, 2.0, 1.0 and 1.5.
BrandIconPens brand_icon_pens(int size) {
  BrandIconPens pens;
  pens.frame = std::max(1, size / 24);
  pens.crane = std::max(2.0, 4.2 * size / 100.0);
  pens.hoist = std::max(1.0, 2.2 * size / 100.0);
  pens.hook = std::max(1.5, 3.2 * size / 100.0);
  return pens;
}

QPixmap draw_brand_fallback_pixmap(int size) {
  // A pixmap with no area would be null, so zero and negative sizes are raised to 1. This is what
  // lets create_brand_pixmap promise a picture for every size.
  size = std::max(1, size);
  QPixmap picture(size, size);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const BrandIconPens pens = brand_icon_pens(size);

  QLinearGradient background(0, 0, 0, size);
  background.setColorAt(0.0, QColor(BRAND_NAVY_TOP));
  background.setColorAt(1.0, QColor(BRAND_NAVY_BOTTOM));
  painter.setBrush(background);
  painter.setPen(QPen(QColor("#395782"), pens.frame));
  painter.drawRoundedRect(QRectF(1, 1, size - 2, size - 2), 0.22 * size, 0.22 * size);

  QPen crane(QColor(BRAND_GOLD), pens.crane, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  QPen hoist(QColor(BRAND_GOLD_DARK), pens.hoist, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  QPen hook(QColor(BRAND_RED), pens.hook);
  struct Line {
    // Points at one of the three local pens above, which outlive the table.
    const QPen* pen;
    double x1, y1, x2, y2;
  };
  // The crane on a 100 x 100 grid: tower, braces, jib, hoist rope and hook block.
  const Line lines[] = {
      {&crane, 28, 80, 28, 29}, {&crane, 42, 80, 42, 29}, {&crane, 28, 29, 42, 29},
      {&crane, 28, 80, 42, 80}, {&crane, 28, 66, 42, 54}, {&crane, 42, 66, 28, 54},
      {&crane, 28, 52, 42, 40}, {&crane, 42, 52, 28, 40}, {&crane, 20, 34, 76, 34},
      {&crane, 18, 48, 57, 48}, {&crane, 18, 48, 30, 30}, {&crane, 30, 30, 42, 48},
      {&crane, 30, 30, 56, 48}, {&crane, 42, 48, 48, 34}, {&crane, 48, 34, 56, 48},
      {&crane, 56, 48, 76, 48}, {&crane, 64, 34, 76, 48}, {&hoist, 33, 48, 33, 80},
      {&hoist, 64, 34, 64, 65}, {&hook, 64, 65, 64, 74},  {&hook, 58, 74, 70, 74},
      {&hook, 60, 74, 60, 80},  {&hook, 68, 74, 68, 80},  {&hook, 60, 80, 68, 80},
  };
  // Turns grid units into pixels: at size 64 the jib from (20, 34) to (76, 34) runs from (12.8,
  // 21.76) to (48.64, 21.76).
  const double scale = size / 100.0;
  painter.setBrush(Qt::NoBrush);
  for (const Line& line : lines) {
    painter.setPen(*line.pen);
    painter.drawLine(QPointF(line.x1 * scale, line.y1 * scale), QPointF(line.x2 * scale, line.y2 * scale));
  }
  painter.end();
  return picture;
}

QPixmap create_brand_pixmap(int size) {
  const QPixmap loaded = load_brand_pixmap(size);
  if (!loaded.isNull()) return loaded;
  return draw_brand_fallback_pixmap(size);
}

QIcon create_brand_icon(int size) {
  // Every window and dialog takes the icon: it is read and scaled once per program folder
  // and size. The pixmaps go with the application object, before Qt's own teardown.
  static std::map<std::pair<QString, int>, QIcon> made;
  // A static initialiser runs once, so the clean-up is registered a single time however many icons
  // are made. The inner lambda needs no capture because the map is static too.
  static const bool cleared_at_exit = [] {
    qAddPostRoutine([] { made.clear(); });
    return true;
  }();
  (void)cleared_at_exit;
  // The root is part of the key, so after set_app_root an icon from the earlier folder is not
  // returned. An image replaced inside the same folder is not noticed while the entry lives.
  const auto key = std::make_pair(get_app_root(), size);
  const auto found = made.find(key);
  if (found != made.end()) return found->second;
  return made.emplace(key, QIcon(create_brand_pixmap(size))).first->second;
}

QLabel* create_logo_label(int size, QWidget* parent) {
  QLabel* label = picture_label(create_brand_pixmap(size), parent);
  label->setFixedSize(size, size);
  return label;
}

QLabel* create_full_logo_label(int maximum_width, int maximum_height, QWidget* parent, BrandBackground background) {
  QPixmap picture = load_brand_full_logo_pixmap(maximum_width, maximum_height, background);
  if (picture.isNull()) picture = create_brand_pixmap(std::min({maximum_width, maximum_height, 64}));
  QLabel* label = picture_label(picture, parent);
  label->setFixedSize(maximum_width, maximum_height);
  return label;
}

QLabel* create_header_logo_label(int maximum_width, int maximum_height, QWidget* parent, BrandTagline tagline) {
  QPixmap picture = load_brand_header_logo_pixmap(maximum_width, maximum_height, tagline);
  if (picture.isNull()) picture = create_brand_pixmap(std::min(maximum_height, 40));
  auto* label = new QLabel(parent);
  label->setPixmap(picture);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Set on the label itself, so it takes precedence over a background or border that an ancestor's
  // sheet gives to labels.
  label->setStyleSheet("background: transparent; border: none;");
  // Unlike the other labels, this one shrinks to its picture instead of filling the maximum box,
  // so its width follows the logo's proportions.
  label->setFixedSize(picture.deviceIndependentSize().toSize());
  return label;
}

}  // namespace kalvoro::ui
