/*
 * Draws a sketch canvas, a brand header and a table of notes onto one A3 landscape PDF page, and
 * can also render a canvas to an image and find the part of it worth cropping to. An export opens
 * a QSaveFile, paints header, canvas and notes in turn with one QPainter, and commits the file
 * after the painter has ended. The canvas is a live widget, so the PDF drawing changes its print
 * properties, zoom, pan and size and puts them back on success and on exceptions alike. The dialog
 * route enlarges and refreshes the dialog first, then sends its canvas through the same export.
 */
#include "ui/sketches/structure_sketch_pdf.h"

#include <QColor>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QLayout>
#include <QMarginsF>
#include <QMetaObject>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QPointF>
#include <QSaveFile>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/common/errors.h"
#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/engine/aggregation.h"
#include "ui/kit/branding.h"
#include "ui/kit/themed_dialogs.h"

namespace kalvoro::ui {

namespace {

constexpr const char* PAGE_FONT = "Segoe UI";
constexpr const char* PANEL_BORDER = "#d4dceb";
constexpr const char* ABBREVIATION_TEXT = "Data lain disingkat agar layout PDF tetap ringkas.";

// Saves and restores the painter, so the panel's pen and brush do not leak into what the caller
// draws next.
void draw_panel(QPainter& painter, const QRect& rect) {
  painter.save();
  painter.setPen(QPen(QColor(PANEL_BORDER), 1));
  painter.setBrush(QColor("#ffffff"));
  painter.drawRoundedRect(rect, 14, 14);
  painter.restore();
}

QFont page_font(int point_size, bool bold = false) {
  QFont font(PAGE_FONT);
  font.setPointSize(point_size);
  font.setBold(bold);
  return font;
}

QString blank_to_dash(const QString& text) {
  const QString trimmed = text.trimmed();
  return trimmed.isEmpty() ? QString("-") : trimmed;
}

// The reason follows after a blank line; an empty reason leaves just the path, without trailing
// line breaks.
[[noreturn]] void fail_to_write(const QString& path, const QString& reason) {
  throw OperationError("File PDF sketch tidak dapat ditulis:\n" + to_utf8(path) +
                       (reason.isEmpty() ? std::string() : "\n\n" + to_utf8(reason)));
}

// What the page changes on a canvas, to put back afterwards.
struct CanvasAttributes {
  QVariant export_mode;
  QVariant text_scale;
  QVariant view_scale;
  QVariant view_offset;
};

// property() gives an invalid QVariant for a property the widget lacks. The callers rely on that
// to tell "not there" from a stored value.
CanvasAttributes read_attributes(const QWidget& widget) {
  return {widget.property(PDF_EXPORT_MODE_PROPERTY), widget.property(PDF_TEXT_SCALE_PROPERTY),
          widget.property(VIEW_SCALE_PROPERTY), widget.property(VIEW_OFFSET_PROPERTY)};
}

// Sets zoom and pan only where the canvas has them, keeping their own value types.
void reset_view(QWidget& widget, const CanvasAttributes& had) {
  if (had.view_scale.isValid()) widget.setProperty(VIEW_SCALE_PROPERTY, 1.0);
  if (had.view_offset.isValid()) {
    if (had.view_offset.metaType() == QMetaType::fromType<QPoint>()) widget.setProperty(VIEW_OFFSET_PROPERTY, QPoint(0, 0));
    else widget.setProperty(VIEW_OFFSET_PROPERTY, QPointF(0.0, 0.0));
  }
}

// Uses the same validity checks as reset_view, so just the values that call changed are written
// back.
void restore_view(QWidget& widget, const CanvasAttributes& had) {
  if (had.view_scale.isValid()) widget.setProperty(VIEW_SCALE_PROPERTY, had.view_scale);
  if (had.view_offset.isValid()) widget.setProperty(VIEW_OFFSET_PROPERTY, had.view_offset);
}

// Brings style and layout up to date before the size is read: a widget that was never shown may
// still lack its polished font and the geometry its parent's layout gives it.
void polish_for_drawing(QWidget& widget) {
  widget.ensurePolished();
  if (QWidget* parent = widget.parentWidget()) {
    if (QLayout* layout = parent->layout()) layout->activate();
  }
}

// The property is tried first. If it is missing, null or not a QWidget, the search falls back to a
// child with that object name, and the result is null when there is none either.
QWidget* dialog_canvas(QWidget& dialog) {
  const QVariant property = dialog.property(SKETCH_CANVAS_PROPERTY);
  if (property.isValid()) {
    if (QObject* object = property.value<QObject*>()) {
      if (auto* widget = qobject_cast<QWidget*>(object)) return widget;
    }
  }
  return dialog.findChild<QWidget*>(SKETCH_CANVAS_PROPERTY);
}

}  // namespace

SketchPdfPageLayout sketch_pdf_page_layout(const QRect& drawable) {
  SketchPdfPageLayout layout;
  layout.drawable = drawable;
  layout.outer = drawable.adjusted(14, 12, -14, -14);
  layout.header = QRect(layout.outer.left(), layout.outer.top(), layout.outer.width(), 86);
  // QRect::bottom() is top + height - 1. A header from 12 with height 86 ends at 97, so the
  // content starts at 107.
  const int content_top = layout.header.bottom() + 10;
  layout.content = QRect(layout.outer.left(), content_top, layout.outer.width(), layout.outer.bottom() - content_top);
  // Takes 16.5 % of the content width, held between 320 and 420. A content width of 3436 would
  // give 566 and is cut to 420; a width of 1500 would give 247 and is raised to 320.
  const int notes_width = std::clamp(static_cast<int>(layout.content.width() * 0.165), 320, 420);
  // The floor of 100 keeps the panel drawable on a very narrow page; the notes panel, placed from
  // its right edge, can then run past the content area.
  layout.canvas_panel = QRect(layout.content.left(), layout.content.top(),
                              std::max(100, layout.content.width() - notes_width - 12), layout.content.height());
  layout.notes_panel = QRect(layout.canvas_panel.right() + 12, layout.content.top(), notes_width, layout.content.height());
  // The inset keeps the canvas drawing off the panel's border line.
  layout.canvas_area = layout.canvas_panel.adjusted(2, 2, -2, -2);
  return layout;
}

QString build_sketch_pdf_default_path(const QString& mark, const QString& fallback_name) {
  QString safe;
  // Replaces one character for one, so "TB 1/2" becomes "TB_1_2" and "(K-1)" becomes "_K-1_",
  // which the trimming below turns into "K-1". Underscores inside the name stay.
  for (const QChar c : mark.trimmed()) safe += (c.isLetterOrNumber() || c == '-' || c == '_') ? c : QChar('_');
  while (safe.startsWith('_')) safe.remove(0, 1);
  while (safe.endsWith('_')) safe.chop(1);
  // A mark made of nothing but symbols is trimmed away completely and ends here too. The fallback
  // goes in as given, without the character replacement above.
  if (safe.isEmpty()) safe = fallback_name;
  const QString name = QString("%1_Sketch_%2.pdf").arg(safe, QDate::currentDate().toString("yyyyMMdd"));
  return QDir(QDir(QDir::homePath()).filePath("Documents")).filePath(name);
}

std::optional<QString> prompt_structure_sketch_pdf_path(QWidget* parent, const QString& mark,
                                                        const QString& fallback_name) {
  const auto [chosen, filter] = themed_get_save_file_name(parent, "Export Sketch PDF",
                                                          build_sketch_pdf_default_path(mark, fallback_name),
                                                          "PDF Files (*.pdf)");
  if (chosen.isEmpty()) return std::nullopt;
  // The test ignores case: "beam.PDF" stays as it is, while "beam.v2" becomes "beam.v2.pdf".
  return chosen.toLower().endsWith(".pdf") ? chosen : chosen + ".pdf";
}

DrawingNoteRows compose_structure_drawing_note_rows(const QString& mark, const QString& size_text,
                                                    const QString& count_text,
                                                    const std::vector<engine::CalculationResult>& results,
                                                    const DrawingNoteRows& detail_rows) {
  // Left empty when there are no results, which keeps "nothing calculated" apart from totals that
  // happen to be zero.
  std::optional<engine::AggregatedTotals> totals;
  if (!results.empty()) {
    // Zero loss: the drawing shows net quantities.
    totals = engine::aggregate_project_data(results, engine::LossFactors{0.0, 0.0, 0.0}, engine::ReuseFactors{});
  }
  const double volume = totals ? totals->volume_nett : 0.0;
  DrawingNoteRows rows;
  rows.emplace_back("Element", QStringList{blank_to_dash(mark), blank_to_dash(size_text), blank_to_dash(count_text),
                                           to_qstring(format_fixed(volume, 2)) + " m3"}
                                   .join(" | "));
  for (const auto& [label, value] : detail_rows) {
    const QString l = label.trimmed();
    const QString v = value.trimmed();
    // Compared after trimming, so a placeholder such as " - " is dropped as well.
    if (!l.isEmpty() && !v.isEmpty() && v != "-") rows.emplace_back(l, v);
  }
  // The remaining rows are read from the totals. Without them the notes end here, and the Element
  // row shows a volume of 0.00 m3.
  if (!totals) return rows;
  for (const auto& [dia, steel] : totals->steel_by_dia) {
    rows.emplace_back(QString("D%1").arg(dia),
                      to_qstring(format_fixed(steel.total_weight, 3)) + " kg | " + QString::number(steel.bars_std) + " btg");
  }
  if (totals->formwork_nett > 0.0) rows.emplace_back("Formwork", to_qstring(format_fixed(totals->formwork_nett, 2)) + " m2");
  // Either figure is enough for the row, so an area of 0.00 m2 can stand beside a positive piece
  // count and the other way round.
  if (totals->formwork_by_type.batako_nett > 0.0 || totals->batako.pieces > 0) {
    rows.emplace_back("Batako", to_qstring(format_fixed(totals->formwork_by_type.batako_nett, 2)) + " m2 | " +
                                    QString::number(totals->batako.pieces) + " pcs");
  }
  return rows;
}

void _render_widget_direct_to_pdf(QWidget* widget, QPainter& painter, const QRect& target) {
  if (!widget) throw OperationError("Canvas sketch tidak tersedia untuk diexport.");
  polish_for_drawing(*widget);
  // Size and properties are read before anything is changed, because put_back works from these
  // copies.
  const QSize old_size = widget->size();
  const CanvasAttributes had = read_attributes(*widget);
  // A canvas that had no print mode or text scale ends up with false and 1.0 as dynamic
  // properties, not without them.
  const bool old_mode = had.export_mode.isValid() ? had.export_mode.toBool() : false;
  const double old_scale = had.text_scale.isValid() ? had.text_scale.toDouble() : 1.0;
  auto put_back = [&] {
    widget->setProperty(PDF_EXPORT_MODE_PROPERTY, old_mode);
    widget->setProperty(PDF_TEXT_SCALE_PROPERTY, old_scale);
    restore_view(*widget, had);
    if (old_size.isValid()) widget->resize(old_size);
    widget->update();
  };
  // Tells the handler whether painter.save() has run, so that restore() is called only when there
  // is a saved state to pop.
  bool clipped = false;
  try {
    widget->setProperty(PDF_EXPORT_MODE_PROPERTY, true);
    widget->setProperty(PDF_TEXT_SCALE_PROPERTY, SKETCH_PDF_TEXT_SCALE);
    reset_view(*widget, had);
    // The widget takes the size of the target, so one widget unit falls on one page dot and
    // nothing is scaled. Under 100 the widget is larger than the target, and the clip and the
    // render region cut off the rest.
    widget->resize(std::max(100, target.width()), std::max(100, target.height()));
    widget->update();
    // Without the window background: the canvas paints its own, else the white panel shows.
    // A canvas may draw past its own rectangle (a print view framed on its items leaves the
    // axes running on), so the page clips it to its panel.
    painter.save();
    clipped = true;
    // IntersectClip narrows a clip the caller may have set instead of replacing it.
    painter.setClipRect(target, Qt::IntersectClip);
    widget->render(&painter, target.topLeft(), QRegion(0, 0, target.width(), target.height()),
                   QWidget::DrawChildren);
    painter.restore();
  } catch (...) {
    if (clipped) painter.restore();
    put_back();
    throw;
  }
  put_back();
}

void _draw_pdf_brand_header(QPainter& painter, const QRect& rect, const QString&) {
  draw_panel(painter, rect);
  const QRect inner = rect.adjusted(18, 8, -18, -8);
  // The logo box is at most 450 by 136 and is centred vertically. A header 86 high leaves an inner
  // height of 70, so the box is 66 high and starts 2 below the inner top.
  const double width = std::min(inner.width() - 12, 450);
  const double height = std::min(inner.height() - 4, 136);
  const QRectF box(inner.left(), inner.top() + (inner.height() - height) / 2.0, width, height);
  painter.save();
  // A header too small for the box skips the logo call and, like a logo that reports failure,
  // falls through to the plain text below.
  const bool drawn = width > 0 && height > 0 && draw_brand_header_logo(painter, box, true, QColor("#18365d"));
  painter.restore();
  if (drawn) return;
  painter.save();
  painter.setFont(page_font(16, true));
  painter.setPen(QColor("#18365d"));
  painter.drawText(rect.adjusted(22, 0, -22, 0), Qt::AlignLeft | Qt::AlignVCenter, "Kalvoro");
  painter.restore();
}

QString _note_label_text(const QString& label) {
  bool has_letter = false;
  for (const QChar c : label) has_letter = has_letter || c.isLetter();
  // Labels without letters and labels with a lower-case letter come back unchanged, so "Mutu fc"
  // keeps its spelling.
  if (!has_letter || label != label.toUpper()) return label;
  QString titled;
  // Any character that is not a letter starts a new word, digits included: "MUTU K250B" gives
  // "Mutu K250B" and "TB-ATAS" gives "Tb-Atas".
  bool after_letter = false;
  for (const QChar c : label) {
    if (c.isLetter()) {
      titled += after_letter ? c.toLower() : c.toUpper();
      after_letter = true;
    } else {
      titled += c;
      after_letter = false;
    }
  }
  return titled;
}

void _draw_info_rows(QPainter& painter, const QRect& rect, const QString&, const DrawingNoteRows& note_rows) {
  draw_panel(painter, rect);
  const QRect inner = rect.adjusted(18, 16, -18, -16);
  painter.save();
  painter.setFont(page_font(11, true));
  painter.setPen(QColor("#18365d"));
  painter.drawText(QRect(inner.left(), inner.top(), inner.width(), 24), Qt::AlignLeft | Qt::AlignVCenter,
                   "DRAWING NOTES");
  const int line_y = inner.top() + 34;
  painter.setPen(QPen(QColor("#e3e9f3"), 1));
  painter.drawLine(inner.left(), line_y, inner.right(), line_y);

  DrawingNoteRows rows;
  // The rows are cleaned in a pass of their own because their final count decides font size and
  // spacing below. Rows without a label are dropped; an empty value shows as "-".
  for (const auto& [label, value] : note_rows) {
    if (label.trimmed().isEmpty()) continue;
    rows.emplace_back(_note_label_text(label), value.trimmed().isEmpty() ? QString("-") : value);
  }
  if (rows.empty()) rows.emplace_back("Info", "Tidak ada data sketch yang bisa ditampilkan.");

  const int count = static_cast<int>(rows.size());
  // More rows get smaller type: up to 19 use 8 points, 20 to 29 use 7, and 30 or more use 6. The
  // font has to be set before the rows are measured.
  const QFont font = page_font(count >= 30 ? 6 : count >= 20 ? 7 : 8);
  painter.setFont(font);
  // For a panel 420 wide the inner width is 384, so the label column gets 119, the gap 10 and the
  // values the remaining 255.
  const int label_width = std::max(88, static_cast<int>(inner.width() * 0.31));
  const int value_left = inner.left() + label_width + 10;
  const int value_width = std::max(1, inner.right() - value_left + 1);
  const int gap = count >= 18 ? 2 : 3;
  const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

  int y = line_y + 12;
  bool first = true;
  for (const auto& [label, value] : rows) {
    // Sets later element groups apart. The label has already been through _note_label_text, so
    // "ELEMENT" matches as well.
    if (label == "Element" && !first) y += 5;
    // The height of 100000 leaves the measurement practically unbounded, so wrapped text reports
    // the full height it needs at this column width.
    const int label_height = painter.boundingRect(QRect(inner.left(), y, label_width, 100000), flags, label).height();
    const int value_height = painter.boundingRect(QRect(value_left, y, value_width, 100000), flags, value).height();
    const int row_height = std::max({16, label_height, value_height}) + 2;
    // Checked before anything of the row is drawn: a row that does not fit is replaced by the
    // abbreviation line, and the rows after it are left out.
    if (y + row_height > inner.bottom() - 4) {
      painter.setPen(QColor("#6b7a90"));
      // The line gets the height it needs, even where that reaches into the inner margin.
      const int needed = painter.boundingRect(QRect(inner.left(), y, inner.width(), 100000), flags, ABBREVIATION_TEXT).height();
      painter.drawText(QRect(inner.left(), y, inner.width(), std::max(needed, inner.bottom() - y)), flags,
                       ABBREVIATION_TEXT);
      break;
    }
    painter.setPen(QColor("#27486f"));
    painter.drawText(QRect(inner.left(), y, label_width, row_height), flags, label);
    painter.setPen(QColor("#324f74"));
    painter.drawText(QRect(value_left, y, value_width, row_height), flags, value);
    painter.setPen(QPen(QColor("#edf1f7"), 1));
    painter.drawLine(inner.left(), y + row_height, inner.right(), y + row_height);
    y += row_height + gap;
    first = false;
  }
  painter.restore();
}

QString export_structure_sketch_pdf(QWidget* canvas, const QString& file_path, const QString& title,
                                    const DrawingNoteRows& note_rows) {
  if (!canvas) throw OperationError("Canvas sketch tidak tersedia untuk diexport.");
  const QFileInfo target(file_path);
  // Tested before mkpath, so a blank path creates no folder.
  if (file_path.trimmed().isEmpty()) fail_to_write(file_path, "Path file kosong.");
  // The result is not checked here; a folder that cannot be made shows up as a failure to open the
  // file.
  QDir().mkpath(target.absolutePath());
  // The page goes to a temporary file that replaces the target only once complete, so a
  // failed drawing never leaves a broken or half-written PDF behind.
  QSaveFile file(target.absoluteFilePath());
  if (!file.open(QIODevice::WriteOnly)) fail_to_write(file_path, file.errorString());
  {
    // The block ends the lives of painter and writer before the commit, while the file they write
    // to is still there. The painter is declared after the writer and so is destroyed before it.
    QPdfWriter writer(&file);
    writer.setResolution(SKETCH_PDF_DPI);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A3), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                                     QPageLayout::Millimeter));
    writer.setTitle(title);
    writer.setCreator("Kalvoro");
    QPainter painter;
    if (!painter.begin(&writer)) {
      file.cancelWriting();
      fail_to_write(file_path, "PDF writer tidak dapat dimulai.");
    }
    try {
      painter.setRenderHint(QPainter::Antialiasing, true);
      painter.setRenderHint(QPainter::TextAntialiasing, true);
      // Width and height are the area inside the 10 mm margins, 400 by 277 mm, which at 220 dpi is
      // about 3464 by 2399 dots.
      const SketchPdfPageLayout layout = sketch_pdf_page_layout(QRect(0, 0, writer.width(), writer.height()));
      painter.fillRect(layout.drawable, QColor("#ffffff"));
      _draw_pdf_brand_header(painter, layout.header, title);
      draw_panel(painter, layout.canvas_panel);
      painter.save();
      _render_widget_direct_to_pdf(canvas, painter, layout.canvas_area);
      painter.restore();
      _draw_info_rows(painter, layout.notes_panel, title, note_rows);
    } catch (...) {
      // Ending the painter can still write to the file, so it comes before the cancel. The
      // cancelled file is then discarded and an existing target stays as it was.
      painter.end();
      file.cancelWriting();
      throw;
    }
    if (!painter.end()) {
      file.cancelWriting();
      fail_to_write(file_path, "PDF tidak selesai ditulis.");
    }
  }
  // The commit puts the temporary file in the target's place. It also fails when an earlier write
  // to the file went wrong.
  if (!file.commit()) fail_to_write(file_path, file.errorString());
  return target.absoluteFilePath();
}

QString export_structure_sketch_pdf_from_dialog(QWidget* dialog, const QString& file_path, const QString& title,
                                                const DrawingNoteRows& note_rows) {
  if (!dialog) throw OperationError("Dialog sketch tidak tersedia.");
  dialog->ensurePolished();
  const QSize hint = dialog->sizeHint();
  const QSize current = dialog->size();
  // Each side only grows, and the dialog keeps the new size after the export.
  dialog->resize(std::max({1320, hint.width(), current.width()}), std::max({860, hint.height(), current.height()}));
  if (QLayout* layout = dialog->layout()) layout->activate();
  // indexOfMethod needs the full signature with its parentheses. Asking first lets a dialog
  // without this method be drawn as it stands.
  const QByteArray refresh = QByteArray(SKETCH_REFRESH_OPERATION) + "()";
  if (dialog->metaObject()->indexOfMethod(refresh.constData()) >= 0) {
    // A direct call finishes before the next line, so the canvas is looked up after the rebuild.
    QMetaObject::invokeMethod(dialog, SKETCH_REFRESH_OPERATION, Qt::DirectConnection);
  }
  QWidget* canvas = dialog_canvas(*dialog);
  if (!canvas) throw OperationError("Canvas sketch tidak tersedia untuk diexport.");
  return export_structure_sketch_pdf(canvas, file_path, title, note_rows);
}

QImage _render_widget_to_pixmap(QWidget* widget, int minimum_width, int minimum_height, double scale) {
  if (!widget) throw OperationError("Canvas sketch tidak tersedia untuk diexport.");
  polish_for_drawing(*widget);
  // An empty widget takes its size hint or the minimum, whichever is larger per side. This growth
  // and the one below stay; put_back covers print mode, zoom and pan.
  if (widget->size().isEmpty()) {
    const QSize hint = widget->sizeHint();
    widget->resize(std::max(hint.width(), minimum_width), std::max(hint.height(), minimum_height));
  }
  if (widget->width() < minimum_width || widget->height() < minimum_height) {
    widget->resize(std::max(widget->width(), minimum_width), std::max(widget->height(), minimum_height));
  }
  const CanvasAttributes had = read_attributes(*widget);
  const bool old_mode = had.export_mode.isValid() ? had.export_mode.toBool() : false;
  auto put_back = [&] {
    widget->setProperty(PDF_EXPORT_MODE_PROPERTY, old_mode);
    restore_view(*widget, had);
    widget->update();
  };
  // A widget of 1800 by 1200 at scale 2.4 gives 4320 by 2880 pixels.
  const QSize pixels(static_cast<int>(widget->width() * scale), static_cast<int>(widget->height() * scale));
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  // With this ratio the painter works in widget coordinates while filling the larger pixel grid.
  image.setDevicePixelRatio(scale);
  image.fill(Qt::white);
  try {
    widget->setProperty(PDF_EXPORT_MODE_PROPERTY, true);
    reset_view(*widget, had);
    widget->update();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    widget->render(&painter);
    painter.end();
  } catch (...) {
    put_back();
    throw;
  }
  put_back();
  return image;
}

// Nothing is resampled: 4320 by 2880 pixels at ratio 2.4 stay as many pixels, and lengths then
// count real pixels.
QImage _normalize_pdf_pixmap(const QImage& image) {
  if (image.isNull() || std::abs(image.devicePixelRatio() - 1.0) < 0.000001) return image;
  QImage copy = image.copy();
  copy.setDevicePixelRatio(1.0);
  return copy;
}

QRect _find_content_crop_rect(const QImage& image) {
  if (image.isNull()) return {};
  // In this format each scan line can be read as an array of QRgb, with colours not multiplied by
  // alpha.
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  // Above 2600 on the longer side every second pixel of every second row is read, a quarter of the
  // work. An edge missed by one pixel falls within the padding added below.
  const int step = std::max(argb.width(), argb.height()) > 2600 ? 2 : 1;
  // Starts with an inverted box, so the first content pixel sets all four sides; right staying at
  // -1 means that nothing was found.
  int left = argb.width(), top = argb.height(), right = -1, bottom = -1;
  for (int y = 0; y < argb.height(); y += step) {
    const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    for (int x = 0; x < argb.width(); x += step) {
      const QRgb pixel = line[x];
      if (qAlpha(pixel) <= 8) continue;
      const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
      const double average = (r + g + b) / 3.0;
      const int spread = std::max({r, g, b}) - std::min({r, g, b});
      // Darker pixels count by their average alone, pale ones need colour. Grey 230 is background,
      // while (240, 240, 190), with average 223.3 and spread 50, is content.
      const bool content = average < 218 || (average < 236 && spread >= 42) || (average < 244 && spread >= 68);
      if (!content) continue;
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return argb.rect();
  const int box_width = right - left + 1;
  const int box_height = bottom - top + 1;
  // The padding is 3.5 % of the box but at least 12: a box 1000 wide gets 35, one 200 wide would
  // get 7 and is given 12.
  const int pad_x = std::max(12, static_cast<int>(box_width * 0.035));
  const int pad_y = std::max(12, static_cast<int>(box_height * 0.035));
  QRect box(QPoint(left - pad_x, top - pad_y), QPoint(right + pad_x, bottom + pad_y));
  // The padding can reach past the image, for instance to a negative left side, so the box is cut
  // back to it.
  return box.intersected(argb.rect());
}

}  // namespace kalvoro::ui
