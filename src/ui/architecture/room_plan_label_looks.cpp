/*
 * Measures and lays out room label text, answering repeats from hash tables keyed by the font's
 * key string and, where it matters, the text. A full table is emptied before the insert, not
 * after, so a returned reference points at a live entry until a later call changes that table.
 */
#include "ui/architecture/room_plan_label_looks.h"

#include <QFontMetricsF>

namespace kalvoro::ui {

const QString& RoomPlanLabelLooks::key_of(const QFont& font) {
  if (const auto found = font_keys_.constFind(font); found != font_keys_.constEnd()) return *found;
  keep_bounded(font_keys_);
  return *font_keys_.insert(font, font.key());
}

double RoomPlanLabelLooks::advance(const QString& text, const QFont& font) {
  const Key key{text, key_of(font)};
  if (const auto found = advances_.constFind(key); found != advances_.constEnd()) return *found;
  keep_bounded(advances_);
  return *advances_.insert(key, QFontMetricsF(font).horizontalAdvance(text));
}

double RoomPlanLabelLooks::height(const QFont& font) {
  const QString& key = key_of(font);
  if (const auto found = heights_.constFind(key); found != heights_.constEnd()) return *found;
  keep_bounded(heights_);
  return *heights_.insert(key, QFontMetricsF(font).height());
}

const QStaticText& RoomPlanLabelLooks::laid_out(const QString& text, const QFont& font) {
  const Key key{text, key_of(font)};
  if (const auto found = laid_out_.constFind(key); found != laid_out_.constEnd()) return *found;
  keep_bounded(laid_out_);
  QStaticText prepared(text);
  // Left on automatic detection, a label that looks like HTML would be laid out as rich text.
  prepared.setTextFormat(Qt::PlainText);
  prepared.setPerformanceHint(QStaticText::AggressiveCaching);
  prepared.prepare(QTransform(), font);
  return *laid_out_.insert(key, prepared);
}

}  // namespace kalvoro::ui
