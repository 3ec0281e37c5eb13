#pragma once
// Title and note labels that open the program's dialogs.
#include <QString>

#include <utility>

class QLabel;
class QVBoxLayout;
class QWidget;

namespace kalvoro::ui {

struct DialogTitleStyle {
  int font_size = 15;
  int weight = 800;
  QString color = "#203a63";
};

struct DialogNoteStyle {
  int font_size = 11;
  QString color = "#4b6588";
  bool word_wrap = true;
};

QLabel* create_dialog_title_label(const QString& text, const DialogTitleStyle& style = {}, QWidget* parent = nullptr);
QLabel* create_dialog_note_label(const QString& text, const DialogNoteStyle& style = {}, QWidget* parent = nullptr);

// Adds the title and, only for a note that is not empty, the note below it. Returns both
// labels; the note is nullptr when none was added.
std::pair<QLabel*, QLabel*> add_dialog_header_block(QVBoxLayout& layout, const QString& title,
                                                    const QString& note = {},
                                                    const DialogTitleStyle& title_style = {},
                                                    const DialogNoteStyle& note_style = {});

}  // namespace kalvoro::ui
