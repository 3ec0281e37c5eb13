#include "ui/sketches/sketch_texts.h"

#include <QTransform>

namespace kalvoro::ui {

void LaidOutTexts::use(const QFont& font) {
  if (font_ == font) return;
  font_ = font;
  texts_.clear();
}

const QStaticText& LaidOutTexts::text(const QString& text) {
  auto found = texts_.find(text);
  if (found != texts_.end()) return *found;
  if (!blank_) {
    blank_.emplace();
    blank_->setTextFormat(Qt::PlainText);
  }
  QStaticText laid_out = *blank_;
  laid_out.setText(text);
  laid_out.prepare(QTransform(), font_);
  return *texts_.insert(text, laid_out);
}

}  // namespace kalvoro::ui
