#pragma once
// Plain texts laid out once in one font and kept while the font holds: a busy sketch draws
// and measures thousands of labels, and laying one out costs more than drawing it.
#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QString>

#include <optional>

namespace kalvoro::ui {

class LaidOutTexts {
 public:
  LaidOutTexts() = default;
  explicit LaidOutTexts(const QFont& font) : font_(font) {}

  const QFont& font() const { return font_; }
  // Lays the texts out in `font` from now on; those kept go when it is another font.
  void use(const QFont& font);
  // `text` laid out as plain text in the font, kept until the font changes (the reference
  // holds until the next text is laid out).
  const QStaticText& text(const QString& text);

 private:
  QFont font_;
  QHash<QString, QStaticText> texts_;
  // Each new text is a copy of this one: a text made afresh asks for the application's
  // font, under a lock that texts laid out on several threads at once would wait on.
  std::optional<QStaticText> blank_;
};

}  // namespace kalvoro::ui
