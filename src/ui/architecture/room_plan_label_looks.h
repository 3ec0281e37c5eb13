#pragma once
// What the room plan canvas keeps of its room labels from one paint to the next. A label
// is drawn at a constant screen size whatever the zoom, so the width of a text at one
// point size, the height of a font and the laid-out text serve every scale: a zoom step
// chooses sizes again but shapes no text it has shaped before.
#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QString>

namespace kalvoro::ui {

class RoomPlanLabelLooks {
 public:
  // horizontalAdvance of the text in the font.
  double advance(const QString& text, const QFont& font);
  // The font's line height.
  double height(const QFont& font);
  // The text laid out in the font, for QPainter::drawStaticText with that font set.
  const QStaticText& laid_out(const QString& text, const QFont& font);

 private:
  struct Key {
    QString text;
    QString font;
    bool operator==(const Key&) const = default;
  };
  friend size_t qHash(const Key& key, size_t seed) { return qHashMulti(seed, key.text, key.font); }
  // Plans change and so do their texts: past this many entries a table starts again.
  static constexpr qsizetype kMaximumEntries = 20000;
  template <typename Table>
  static void keep_bounded(Table& table) {
    if (table.size() >= kMaximumEntries) table.clear();
  }

  // A font's key by the font: spelling the key out costs more than the look-up it serves, and
  // a paint asks for a few fonts thousands of times.
  const QString& key_of(const QFont& font);

  QHash<QFont, QString> font_keys_;
  QHash<Key, double> advances_;
  QHash<QString, double> heights_;
  QHash<Key, QStaticText> laid_out_;
};

}  // namespace kalvoro::ui
