/*
 * Builds the header row from a logo and a stacked title and subtitle, then appends it below
 * whatever the caller's layout already holds.
 */
#include "ui/shell/help_dialog_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/kit/branding.h"

namespace kalvoro::ui {

void add_help_dialog_header(QVBoxLayout* layout, QWidget* parent, const QString& title, const QString& subtitle,
                            const QString& title_font) {
  auto* header = new QHBoxLayout();
  header->setSpacing(12);
  header->addWidget(create_logo_label(54, parent), 0, Qt::AlignTop);
  auto* titles = new QVBoxLayout();
  auto* title_label = new QLabel(title, parent);
  title_label->setAlignment(Qt::AlignCenter);
  // A later declaration wins, so a color inside title_font would replace this one.
  title_label->setStyleSheet("color: #e4c86f; " + title_font);
  auto* subtitle_label = new QLabel(subtitle, parent);
  subtitle_label->setWordWrap(true);
  subtitle_label->setAlignment(Qt::AlignCenter);
  subtitle_label->setStyleSheet("color: #dbe6f7; font-size: 10px;");
  titles->addWidget(title_label);
  titles->addWidget(subtitle_label);
  // Takes the spare height, keeping both labels up beside the top-aligned logo.
  titles->addStretch(1);
  // Stretch 1 against the logo's 0 centres the texts in the remaining width, not across the
  // dialog.
  header->addLayout(titles, 1);
  layout->addLayout(header);
}

}  // namespace kalvoro::ui
