#include "ui/sketches/sketch_texts.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>
#include <QTransform>

#include <algorithm>
#include <map>
#include <mutex>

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

namespace {

// Large enough that advances shaped without hinting scale to any size a sketch draws at.
constexpr int kShapedPixels = 128;
// Past this many texts in one font the shaped texts start again (a few hundred bytes each).
constexpr qsizetype kMostShapedTexts = 50000;
// The faces a thread keeps: three sizes of text a paint, in one face or a fallback or two.
constexpr size_t kKeptFaces = 12;

}  // namespace

std::shared_ptr<ShapedTexts> ShapedTexts::of(const QFont& font) {
  QFont reference(font);
  reference.setPixelSize(kShapedPixels);
  reference.setHintingPreference(QFont::PreferNoHinting);
  static std::mutex mutex;
  static std::map<QString, std::shared_ptr<ShapedTexts>> fonts;
  const std::lock_guard lock(mutex);
  std::shared_ptr<ShapedTexts>& texts = fonts[reference.key()];
  if (!texts) texts = std::make_shared<ShapedTexts>(reference);
  return texts;
}

std::shared_ptr<const ShapedText> ShapedTexts::text(const QString& text) {
  {
    const std::shared_lock lock(mutex_);
    const auto found = texts_.constFind(text);
    if (found != texts_.constEnd()) return *found;
  }
  auto shaped = std::make_shared<ShapedText>();
  // A font of its own, through another size first, so that it never shares its data (and
  // the engines it resolves for this thread) with the one other threads shape with meanwhile.
  QFont font(reference_);
  font.setPixelSize(kShapedPixels + 1);
  font.setPixelSize(kShapedPixels);
  QTextLayout layout(text, font);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  layout.endLayout();
  const double scale = 1.0 / kShapedPixels;
  if (line.isValid()) {
    shaped->ascent = line.ascent() * scale;
    shaped->descent = line.descent() * scale;
    shaped->advance = line.naturalTextWidth() * scale;
    for (const QGlyphRun& run : layout.glyphRuns()) {
      const QRawFont face = run.rawFont();
      ShapedText::Run kept{face.familyName(), face.styleName(), run.glyphIndexes(), run.positions()};
      for (QPointF& at : kept.positions) at = QPointF(at.x(), at.y() - line.ascent()) * scale;
      shaped->runs.push_back(std::move(kept));
    }
  } else {
    const QFontMetricsF metrics(font);
    shaped->ascent = metrics.ascent() * scale;
    shaped->descent = metrics.descent() * scale;
  }
  const std::unique_lock lock(mutex_);
  if (texts_.size() >= kMostShapedTexts) texts_.clear();
  return *texts_.insert(text, std::move(shaped));
}

bool SizedTextFaces::draw(QPainter& painter, const ShapedText& text, const QPointF& top_left, double pixel_size) {
  const QPointF baseline(top_left.x(), top_left.y() + text.ascent * pixel_size);
  // Copies, since finding a later run's face may drop or move the kept ones.
  std::vector<QRawFont> fonts;
  fonts.reserve(text.runs.size());
  for (const ShapedText::Run& run : text.runs) {
    auto face = std::find_if(faces_.begin(), faces_.end(), [&](const Face& kept) {
      return kept.pixel_size == pixel_size && kept.family == run.family && kept.style == run.style;
    });
    if (face == faces_.end()) {
      if (faces_.size() >= kKeptFaces) faces_.erase(faces_.begin());
      QFont named(run.family);
      named.setStyleName(run.style);
      named.setPixelSize(1);
      QRawFont sized = QRawFont::fromFont(named);
      if (sized.isValid()) sized.setPixelSize(pixel_size);
      // The glyphs are indexes into the face they were shaped in: another face by the name
      // would draw other glyphs.
      if (!sized.isValid() || sized.familyName() != run.family || sized.styleName() != run.style) sized = QRawFont();
      faces_.push_back({run.family, run.style, pixel_size, sized});
      face = faces_.end() - 1;
    }
    if (!face->sized.isValid()) return false;
    fonts.push_back(face->sized);
  }
  for (size_t r = 0; r < text.runs.size(); ++r) {
    const ShapedText::Run& run = text.runs[r];
    QList<QPointF> positions = run.positions;
    for (QPointF& at : positions) at *= pixel_size;
    QGlyphRun glyphs;
    glyphs.setRawFont(fonts[r]);
    glyphs.setGlyphIndexes(run.glyphs);
    glyphs.setPositions(positions);
    painter.drawGlyphRun(baseline, glyphs);
  }
  return true;
}

}  // namespace kalvoro::ui
