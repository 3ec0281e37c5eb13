/*
 * Creates the styled labels, the preview browser and the two-line card used on forms. Each
 * function makes a new widget, fills a style sheet from a style struct or a fixed string, and
 * returns it. A parent passed in owns the result; without one, the caller must place the widget in
 * a layout or delete it.
 */
#include "ui/kit/info_card_helpers.h"

#include <QLabel>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace kalvoro::ui {

QLabel* create_section_title_label(const QString& text, const SectionTitleStyle& style, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setStyleSheet(QString("font-size: %1px; font-weight: %2; color: %3; padding-left: %4px;")
                           .arg(style.font_size)
                           .arg(style.weight)
                           .arg(style.color)
                           .arg(style.left_padding));
  return label;
}

// Differs from a default CardStyle only in the padding, 6 instead of 10, so a change to the other
// defaults reaches the browser and the info card alike.
CardStyle preview_browser_style() {
  CardStyle style;
  style.padding = 6;
  return style;
}

QTextBrowser* create_readonly_preview_browser(const CardStyle& style, QWidget* parent) {
  auto* browser = new QTextBrowser(parent);
  browser->setReadOnly(true);
  // With this off, a click on a link only emits anchorClicked and the shown page stays; whoever
  // wants links to work must connect to that signal.
  browser->setOpenLinks(false);
  browser->setOpenExternalLinks(false);
  browser->setMinimumHeight(style.minimum_height);
  // The three strings go in as one call and fill %1 to %3 together; the two numbers then fill %4
  // and %5.
  browser->setStyleSheet(QString("QTextBrowser { background: %1; border: 1px solid %2; border-radius: 12px; "
                                 "color: %3; font-size: %4px; padding: %5px; }")
                             .arg(style.background, style.border_color, style.text_color)
                             .arg(style.font_size)
                             .arg(style.padding));
  return browser;
}

QLabel* create_info_card_label(const QString& text, const CardStyle& style, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  // Uses the weight but not minimum_height, so the card is as tall as its wrapped text needs.
  label->setStyleSheet(QString("QLabel { background: %1; border: 1px solid %2; border-radius: 12px; color: %3; "
                               "font-size: %4px; font-weight: %5; padding: %6px; }")
                           .arg(style.background, style.border_color, style.text_color)
                           .arg(style.font_size)
                           .arg(style.weight)
                           .arg(style.padding));
  return label;
}

DualLineSummaryCard create_dual_line_summary_card(QWidget* parent) {
  DualLineSummaryCard result;
  result.card = new QWidget(parent);
  result.card->setObjectName("dualLineSummaryCard");
  // Styled-background lets a plain widget paint the card look of its style sheet.
  result.card->setAttribute(Qt::WA_StyledBackground, true);
  // The selector names this one object. Without it, the border and background would also be drawn
  // around the two labels inside the card.
  result.card->setStyleSheet(
      "QWidget#dualLineSummaryCard { background: #f5f8fd; border: 1px solid #d6dfec; border-radius: 12px; }");
  auto* layout = new QVBoxLayout(result.card);
  layout->setContentsMargins(10, 8, 10, 8);
  layout->setSpacing(4);
  // Both lines start empty and belong to the card, so the returned pointers are valid only as long
  // as the card lives.
  result.first_line = new QLabel(result.card);
  result.second_line = new QLabel(result.card);
  result.first_line->setWordWrap(true);
  result.second_line->setWordWrap(true);
  result.first_line->setStyleSheet("font-size: 11px; font-weight: 700; color: #203a63;");
  result.second_line->setStyleSheet("font-size: 11px; font-weight: 700; color: #35527c;");
  layout->addWidget(result.first_line);
  layout->addWidget(result.second_line);
  return result;
}

}  // namespace kalvoro::ui
