#pragma once
// Texts a busy sketch draws and measures by the thousand, made ready once because laying a
// text out costs more than drawing it: laid out in one font while the font holds
// (`LaidOutTexts`), or shaped once for every size (`ShapedTexts`, drawn through
// `SizedTextFaces`).
#include <QFont>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QSizeF>
#include <QStaticText>
#include <QString>

#include <memory>
#include <optional>
#include <shared_mutex>
#include <vector>

class QPainter;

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

// A plain text shaped once, in units of a font one pixel high, and drawn at any size from
// then on. A zoom step asks for every label anew at a new size: shaping each again takes the
// application's font locks several times per text, which the lanes of one paint would wait
// on in turn, and costs more than drawing it.
struct ShapedText {
  struct Run {
    // The face the glyphs are of, by name: a face object belongs to the thread that made it,
    // so each thread that draws makes its own of the same face.
    QString family;
    QString style;
    QList<quint32> glyphs;
    QList<QPointF> positions;  // from the line's left end on its baseline
  };
  std::vector<Run> runs;
  double advance = 0.0;
  double ascent = 0.0;
  double descent = 0.0;

  QSizeF size(double pixel_size) const { return {advance * pixel_size, (ascent + descent) * pixel_size}; }
};

// The shaped texts of one font's family and style, for every thread at once.
class ShapedTexts {
 public:
  // Those of `font` (its size does not matter), shared by every caller.
  static std::shared_ptr<ShapedTexts> of(const QFont& font);
  explicit ShapedTexts(const QFont& reference) : reference_(reference) {}

  // Shaped on the first call for `text` (kerning and fallback faces as a text line takes
  // them); the result holds for as long as it is held.
  std::shared_ptr<const ShapedText> text(const QString& text);

 private:
  QFont reference_;
  std::shared_mutex mutex_;
  QHash<QString, std::shared_ptr<const ShapedText>> texts_;
};

// Draws shaped texts through faces of the sizes asked for, kept while they are asked for: one
// per thread that draws, made and dropped on that thread.
class SizedTextFaces {
 public:
  // `text` in the painter's pen, the top left corner of its line at `top_left`; false, and
  // nothing drawn, when a face the text was shaped in cannot be had by its name.
  bool draw(QPainter& painter, const ShapedText& text, const QPointF& top_left, double pixel_size);

 private:
  struct Face {
    QString family;
    QString style;
    double pixel_size;
    QRawFont sized;  // invalid when the name gives another face
  };
  std::vector<Face> faces_;
};

}  // namespace kalvoro::ui
