/*
 * Builds the labels at the top of a dialog, turning a style struct into a style sheet with
 * numbered markers filled in order.
 */
#include "ui/kit/dialog_ui_helpers.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kalvoro::ui {

QLabel* create_dialog_title_label(const QString& text, const DialogTitleStyle& style, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setStyleSheet(QString("font-size: %1px; font-weight: %2; color: %3;")
                           .arg(style.font_size)
                           .arg(style.weight)
                           .arg(style.color));
  return label;
}

QLabel* create_dialog_note_label(const QString& text, const DialogNoteStyle& style, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setStyleSheet(QString("font-size: %1px; color: %2;").arg(style.font_size).arg(style.color));
  label->setWordWrap(style.word_wrap);
  return label;
}

std::pair<QLabel*, QLabel*> add_dialog_header_block(QVBoxLayout& layout, const QString& title, const QString& note,
                                                    const DialogTitleStyle& title_style,
                                                    const DialogNoteStyle& note_style) {
  // Both labels are made without a parent. The layout hands them to the widget it is installed on,
  // which then deletes them, so the caller must not.
  QLabel* title_label = create_dialog_title_label(title, title_style);
  layout.addWidget(title_label);
  QLabel* note_label = nullptr;
  // An empty note adds no label at all, so the layout keeps no blank row or extra spacing for it.
  if (!note.isEmpty()) {
    note_label = create_dialog_note_label(note, note_style);
    layout.addWidget(note_label);
  }
  return {title_label, note_label};
}

}  // namespace kalvoro::ui
