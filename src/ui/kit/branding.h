#pragma once
// Brand colours, the brand images shipped beside the program, and the marks built from
// them. Every loader falls back quietly; the drawn crane icon always succeeds.
#include <QByteArray>
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QString>

#include <optional>

class QLabel;
class QPainter;
class QWidget;

namespace kalvoro::ui {

inline constexpr const char* BRAND_NAVY = "#203a63";
inline constexpr const char* BRAND_NAVY_TOP = "#203d67";
inline constexpr const char* BRAND_NAVY_BOTTOM = "#0f2343";
inline constexpr const char* BRAND_GOLD = "#e2b24b";
inline constexpr const char* BRAND_GOLD_DARK = "#9e6b18";
inline constexpr const char* BRAND_RED = "#d94a4a";

inline constexpr const char* BRAND_APP_ICON_FILE = "assets/branding/kalvoro_app.png";
inline constexpr const char* BRAND_FULL_LOGO_FILE = "assets/branding/kalvoro_logo_full.svg";
// The same logo with a light word mark and tagline, for dark backgrounds.
inline constexpr const char* BRAND_FULL_LOGO_LIGHT_FILE = "assets/branding/kalvoro_logo_full_light.svg";
inline constexpr const char* BRAND_HEADER_LOGO_FILE = "assets/branding/kalvoro_horizontal_lockup_spaced.svg";
inline constexpr const char* BRAND_LOGO_FILE = "LOGO 2.png";
inline constexpr double BRAND_ICON_SVG_CROP_RATIO = 0.47;

// The folder that holds the data files shipped with the program: the program folder,
// unless set_app_root pointed it elsewhere (tests and tools do).
QString get_app_root();
// Sets the folder get_app_root answers; an empty text returns to the program folder.
void set_app_root(const QString& folder);
QString get_brand_app_icon_path();
QString get_brand_full_logo_path();
QString get_brand_full_logo_light_path();
// The header logo's path in the program's layout (see find_brand_header_logo_path).
QString get_brand_header_logo_path();
QString get_brand_logo_path();
// The header logo as every use looks it up: "kalvoro_horizontal_lockup_spaced.svg" in
// the folder above the program folder when there is one, else the shipped file.
QString find_brand_header_logo_path();

// A square brand icon from the shipped images; a null pixmap when none loads.
QPixmap load_brand_pixmap(int size);
// The emblem part (left) of a header SVG, stretched into an inset square.
QPixmap _render_brand_icon_from_svg(const QString& path, int size);
// The emblem rectangle of a view box: full height, the larger of 0.8 height and
// 0.47 width, at most the whole width.
QRectF _brand_emblem_rect(const QRectF& view_box);
// What a logo is shown on: the navy word mark reads on light backgrounds only.
enum class BrandBackground { light, dark };
// The full logo scaled to fit; on a dark background its light variant, else the
// standard logo when that variant is missing.
QPixmap load_brand_full_logo_pixmap(int maximum_width, int maximum_height,
                                    BrandBackground background = BrandBackground::light);
// Whether the header logo's tagline, its one text in the bottom fifth, is drawn. A place
// that shows only the logo's top leaves it out: laying out its text is most of the cost of
// rendering the logo, and what is shown does not change.
enum class BrandTagline { drawn, left_out };
// The header logo scaled to fit, its size whatever the tagline.
QPixmap load_brand_header_logo_pixmap(int maximum_width, int maximum_height,
                                      BrandTagline tagline = BrandTagline::drawn);
// The SVG without its text elements.
QByteArray _without_svg_text(QByteArray svg);
// Paints the header logo stretched into the target; false when no header SVG is usable.
bool draw_brand_header_logo(QPainter& painter, const QRectF& target, bool crop_tagline = false,
                            const std::optional<QColor>& text_fill = std::nullopt);

// Pen widths of the drawn icon at a size.
struct BrandIconPens {
  int frame = 1;
  double crane = 2.0;
  double hoist = 1.0;
  double hook = 1.5;
};
BrandIconPens brand_icon_pens(int size);
// The drawn crane icon, whatever images exist.
QPixmap draw_brand_fallback_pixmap(int size);

// The brand icon: the shipped images, else the drawn crane icon. Never null.
QPixmap create_brand_pixmap(int size = 64);
QIcon create_brand_icon(int size = 128);

QLabel* create_logo_label(int size = 32, QWidget* parent = nullptr);
QLabel* create_full_logo_label(int maximum_width = 220, int maximum_height = 140, QWidget* parent = nullptr,
                               BrandBackground background = BrandBackground::light);
QLabel* create_header_logo_label(int maximum_width = 260, int maximum_height = 44, QWidget* parent = nullptr,
                                 BrandTagline tagline = BrandTagline::drawn);

}  // namespace kalvoro::ui
