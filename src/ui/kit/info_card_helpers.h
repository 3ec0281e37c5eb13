#pragma once
// Section titles, read-only previews and the card labels of the element forms.
#include <QString>

#include <tuple>

class QLabel;
class QTextBrowser;
class QWidget;

namespace kalvoro::ui {

struct SectionTitleStyle {
  int font_size = 13;
  int weight = 700;
  QString color = "#1f3558";
  int left_padding = 2;
};

struct CardStyle {
  int minimum_height = 120;  // preview browser only
  QString background = "#fdfefe";
  QString border_color = "#c7d2e4";
  QString text_color = "#1f3558";
  int font_size = 12;
  int weight = 600;  // info card only
  int padding = 10;  // the preview browser's own default is 6
};

QLabel* create_section_title_label(const QString& text, const SectionTitleStyle& style = {},
                                   QWidget* parent = nullptr);
// The preview browser's defaults: padding 6 px.
CardStyle preview_browser_style();
// A read-only rich-text browser that never hands a link to the desktop.
QTextBrowser* create_readonly_preview_browser(const CardStyle& style = preview_browser_style(),
                                              QWidget* parent = nullptr);
QLabel* create_info_card_label(const QString& text = "-", const CardStyle& style = {}, QWidget* parent = nullptr);

struct DualLineSummaryCard {
  QWidget* card = nullptr;
  QLabel* first_line = nullptr;
  QLabel* second_line = nullptr;
};
DualLineSummaryCard create_dual_line_summary_card(QWidget* parent = nullptr);

}  // namespace kalvoro::ui
