/*
 * Builds the style sheet text for push buttons that are disabled or that delete. The disabled
 * rules are returned for whichever selectors the caller names, while the danger look is also set
 * directly on a button.
 */
#include "ui/kit/button_looks.h"

#include <QPushButton>
#include <QStringList>

namespace kalvoro::ui {

namespace {

// Each selector of a comma-separated list with the state appended.
QString with_state(const QString& selectors, const QString& state) {
  QStringList parts;
  // A state binds to one selector only, so appending it to the whole list would reach just the
  // last. "QPushButton, QToolButton" becomes "QPushButton:disabled, QToolButton:disabled".
  for (const QString& selector : selectors.split(',', Qt::SkipEmptyParts)) parts << selector.trimmed() + state;
  return parts.join(", ");
}

}  // namespace

QString disabled_button_rules(const QString& selectors) {
  return with_state(selectors, ":disabled") +
         " { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #a9b5c7, stop:1 #97a4b8);"
         " color: #e4e9f1; border: 1px solid #8e9bb0; }";
}

// Rule order matters: a pressed button is usually hovered as well, and between equally specific
// rules the later one wins, so pressed must follow hover.
QString danger_button_style() {
  return "QPushButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #e06565, stop:0.45 #d34a4a,"
         " stop:1 #b93535); color: white; border: 1px solid #8f2424; border-top: 1px solid #f0a0a0; }"
         "QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ea7676, stop:0.45 #dc5656,"
         " stop:1 #c23b3b); }"
         "QPushButton:pressed { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #b93535, stop:1 #9c2b2b); }"
         "QPushButton:disabled { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #d5b1b1, stop:1 #c49e9e);"
         " color: #f4e8e8; border: 1px solid #b58e8e; }";
}

void apply_danger_button_look(QPushButton& button) {
  button.setObjectName(DANGER_BUTTON_NAME);
  button.setStyleSheet(danger_button_style());
}

QPushButton* create_danger_button(const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  apply_danger_button_look(*button);
  return button;
}

}  // namespace kalvoro::ui
