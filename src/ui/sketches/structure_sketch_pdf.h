#pragma once
// The sketch drawing page: one A3 landscape PDF page at 220 dpi with the brand logo in a
// header band, a sketch canvas drawn at print quality in the large left panel and the
// "DRAWING NOTES" panel on the right (mark, size, count, concrete, steel per bar diameter,
// formwork). Forms build their sketch dialog off screen, hand it to
// export_structure_sketch_pdf_from_dialog with a title and note rows, and delete it.
//
// The page speaks to sketches through Qt's meta-object system, so a sketch needs no
// common base class:
//   - a canvas may declare the properties named below (Q_PROPERTY ... MEMBER); the page
//     sets print mode, the text scale, zoom and pan before drawing and puts back what the
//     canvas had. A canvas without zoom or pan is not given them; print mode and the text
//     scale are set as dynamic properties when the canvas does not declare them.
//   - a sketch dialog offers its canvas as the property "canvas" (a QWidget pointer), or
//     as a child widget named "canvas", and may offer an invokable "_refresh_view()" that
//     rebuilds the canvas from the dialog's data.
//
// A page that cannot be written raises OperationError; a file is never left half
// written (the page is written to a temporary file beside the target and renamed).
#include <QImage>
#include <QRect>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

#include "core/engine/records.h"

class QPainter;
class QWidget;

namespace kalvoro::ui {

inline constexpr const char* PDF_EXPORT_MODE_PROPERTY = "_pdf_export_mode";
inline constexpr const char* PDF_TEXT_SCALE_PROPERTY = "_pdf_drawing_text_scale_multiplier";
inline constexpr const char* VIEW_SCALE_PROPERTY = "_view_scale";
inline constexpr const char* VIEW_OFFSET_PROPERTY = "_view_offset";
inline constexpr const char* SKETCH_CANVAS_PROPERTY = "canvas";
inline constexpr const char* SKETCH_REFRESH_OPERATION = "_refresh_view";

inline constexpr int SKETCH_PDF_DPI = 220;
inline constexpr double SKETCH_PDF_TEXT_SCALE = 1.3;

// (label, value) rows of the notes panel; a row labelled "Element" opens an element group.
using DrawingNoteRow = std::pair<QString, QString>;
using DrawingNoteRows = std::vector<DrawingNoteRow>;

// The rectangles of the page, in device dots of the PDF writer.
struct SketchPdfPageLayout {
  QRect drawable;
  QRect outer;
  QRect header;
  QRect content;
  QRect canvas_panel;
  QRect notes_panel;
  QRect canvas_area;
};
SketchPdfPageLayout sketch_pdf_page_layout(const QRect& drawable);

// "{mark}_Sketch_{yyyyMMdd}.pdf" in "Documents" under the home folder; the mark keeps
// letters, digits, "-" and "_" (others become "_", outer "_" trimmed), else the fallback.
QString build_sketch_pdf_default_path(const QString& mark, const QString& fallback_name);
// The themed save dialog "Export Sketch PDF"; absent when cancelled; ".pdf" added when
// the name does not end in it.
std::optional<QString> prompt_structure_sketch_pdf_path(QWidget* parent, const QString& mark,
                                                        const QString& fallback_name);

// The notes of one element: the "Element" row (mark | size | count | net concrete m3),
// the detail rows that have a label and a value other than "-", then with results one
// row per bar diameter ("D16": "{kg} kg | {bars} btg"), "Formwork" and "Batako".
DrawingNoteRows compose_structure_drawing_note_rows(const QString& mark, const QString& size_text,
                                                    const QString& count_text,
                                                    const std::vector<engine::CalculationResult>& results = {},
                                                    const DrawingNoteRows& detail_rows = {});

// Writes the page with the canvas drawn directly; returns the path.
QString export_structure_sketch_pdf(QWidget* canvas, const QString& file_path, const QString& title = {},
                                    const DrawingNoteRows& note_rows = {});
// Enlarges the dialog to at least 1320 by 860, refreshes it and writes its canvas's page.
QString export_structure_sketch_pdf_from_dialog(QWidget* dialog, const QString& file_path, const QString& title = {},
                                                const DrawingNoteRows& note_rows = {});

// The page parts.
void _render_widget_direct_to_pdf(QWidget* widget, QPainter& painter, const QRect& target);
void _draw_pdf_brand_header(QPainter& painter, const QRect& rect, const QString& title);
void _draw_info_rows(QPainter& painter, const QRect& rect, const QString& title, const DrawingNoteRows& rows);
// A label all in capitals written in title case (MUTU BETON gives Mutu Beton).
QString _note_label_text(const QString& label);

// Raster rendering and content crop, for pages that place a cropped image of a canvas.
QImage _render_widget_to_pixmap(QWidget* widget, int minimum_width = 1800, int minimum_height = 1200,
                                double scale = 2.4);
QImage _normalize_pdf_pixmap(const QImage& image);
QRect _find_content_crop_rect(const QImage& image);

}  // namespace kalvoro::ui
