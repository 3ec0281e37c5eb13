// The sketch drawing page: page size and texts read back from the written PDF, the
// attribute contract with the canvas (set while drawing, put back afterwards), the notes
// rows, default paths, the content crop, and pages that cannot be written.
#include <gtest/gtest.h>

#include <QDate>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QVBoxLayout>

#include <filesystem>

#include "core/common/errors.h"
#include "core/engine/calculator.h"
#include "core/engine/constants.h"
#include "core/pdf/poppler_probe.h"
#include "support/test_env.h"
#include "ui/kit/scripted_dialog_responder.h"
#include "ui/sketches/structure_sketch_pdf.h"

namespace kalvoro::ui {
namespace {

// A canvas with the whole print contract; it notes what it saw while painting.
class ContractCanvas : public QWidget {
  Q_OBJECT
  Q_PROPERTY(bool _pdf_export_mode MEMBER _pdf_export_mode)
  Q_PROPERTY(double _pdf_drawing_text_scale_multiplier MEMBER _pdf_drawing_text_scale_multiplier)
  Q_PROPERTY(double _view_scale MEMBER _view_scale)
  Q_PROPERTY(QPointF _view_offset MEMBER _view_offset)

 public:
  // These four members stand behind the properties above, so an export that sets properties by
  // name changes them directly.
  bool _pdf_export_mode = false;
  double _pdf_drawing_text_scale_multiplier = 1.0;
  // Zoom and pan start away from the print values 1.0 and 0,0, so a test can tell a value that was
  // put back from one that was left as printed.
  double _view_scale = 3.5;
  QPointF _view_offset{40.0, -25.0};

  int paints = 0;
  // The painted values are copies taken during the paint. By the time the export returns the live
  // members hold their old values again, so these are the only trace of the print state.
  bool painted_in_print_mode = false;
  double painted_text_scale = 0.0;
  double painted_view_scale = 0.0;
  QPointF painted_view_offset;
  QSize painted_size;

 protected:
  void paintEvent(QPaintEvent*) override {
    ++paints;
    painted_in_print_mode = _pdf_export_mode;
    painted_text_scale = _pdf_drawing_text_scale_multiplier;
    painted_view_scale = _view_scale;
    painted_view_offset = _view_offset;
    painted_size = size();
    QPainter painter(this);
    painter.setPen(QPen(Qt::black, 3));
    painter.drawRect(rect().adjusted(40, 40, -40, -40));
    // The marker is drawn as text so that it can be found again in the written PDF, together with
    // its place on the page.
    painter.drawText(rect(), Qt::AlignCenter, "CANVAS-MARKER");
  }
};

// A plain widget: no attributes of its own.
class PlainCanvas : public QWidget {
 protected:
  // It declares none of the print properties, so the tests can see what an export leaves on such a
  // widget.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawLine(0, 0, width(), height());
  }
};

// Stands in for a sketch dialog through its meta-object: the canvas is a property and the refresh
// an invokable method, so the export needs no knowledge of this class. Q_OBJECT in a source file
// is why the .moc file is included at the end.
class SketchDialog : public QDialog {
  Q_OBJECT
  Q_PROPERTY(QWidget* canvas MEMBER canvas)

 public:
  SketchDialog() {
    auto* layout = new QVBoxLayout(this);
    canvas = new ContractCanvas;
    // The layout makes the dialog the canvas's parent, and the dialog deletes it.
    layout->addWidget(canvas);
    // Smaller than the 1320 x 860 the export needs, so the test can see the dialog being enlarged.
    resize(400, 300);
  }
  Q_INVOKABLE void _refresh_view() { ++refreshes; }

  QWidget* canvas = nullptr;
  int refreshes = 0;
};

std::filesystem::path pdf_in(const std::string& folder, const std::string& name) {
  return test::make_temp_dir(folder) / name;
}

// The page's text with every run of blanks and line breaks as one blank, so texts that the
// panel wraps read as one line.
std::string flat_text(const std::filesystem::path& pdf) {
  return QString::fromStdString(test::pdftotext(pdf)).simplified().toStdString();
}

QString q(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

TEST(SketchPdfPage, A3LandscapeWithHeaderCanvasAndNotes) {
  SketchDialog dialog;
  // The cast holds because SketchDialog creates its canvas as a ContractCanvas.
  auto* canvas = static_cast<ContractCanvas*>(dialog.canvas);
  const auto path = pdf_in("sketch_page", "F-01_Sketch.pdf");
  // The second label is in capitals on purpose, to show the change to title case, while the value
  // K250 stays as it is.
  const DrawingNoteRows rows = {{"Element", "F-01 | 1200x1200x300 | 4 pcs | 1.73 m3"}, {"MUTU BETON", "K250"}};
  const QString written = export_structure_sketch_pdf_from_dialog(&dialog, q(path), "Sketch Footing | F-01", rows);
  EXPECT_EQ(written, QFileInfo(q(path)).absoluteFilePath());

  const std::string info = test::pdfinfo(path);
  EXPECT_EQ(test::pdf_page_count(path), 1);
  EXPECT_EQ(test::pdfinfo_field(info, "Title"), "Sketch Footing | F-01");
  const auto [width, height] = test::pdf_page_size(info);
  // A3 is 420 x 297 mm, and a point is 1/72 inch: 420 / 25.4 x 72 = 1190.55 and 297 / 25.4 x 72 =
  // 841.89.
  EXPECT_NEAR(width, 1190.55, 1.0);  // A3 landscape in points
  EXPECT_NEAR(height, 841.89, 1.0);
  const std::string text = flat_text(path);
  EXPECT_NE(text.find("DRAWING NOTES"), std::string::npos);
  EXPECT_NE(text.find("F-01 | 1200x1200x300 | 4 pcs | 1.73 m3"), std::string::npos);
  EXPECT_NE(text.find("Mutu Beton"), std::string::npos) << "labels in capitals are written in title case";
  EXPECT_NE(text.find("CANVAS-MARKER"), std::string::npos);
  EXPECT_EQ(text.find("Sketch Footing"), std::string::npos) << "the title is not printed on the page";

  // The canvas sits in the left panel: the marker is left of the notes heading.
  const auto words = test::pdf_words(path);
  const auto marker = test::find_words(words, "CANVAS-MARKER");
  const auto heading = test::find_words(words, "DRAWING");
  ASSERT_FALSE(marker.empty());
  ASSERT_FALSE(heading.empty());
  EXPECT_LT(marker[0].x_max, heading[0].x_min);
  // The notes panel takes 420 of 3465 pixels, about 12 percent at the right edge, so its heading
  // begins well beyond four fifths of the width.
  EXPECT_GT(heading[0].x_min, width * 0.8);

  // Drawn in print mode at the page's size, then every attribute put back.
  EXPECT_EQ(dialog.refreshes, 1);
  EXPECT_GE(dialog.width(), 1320);
  EXPECT_GE(dialog.height(), 860);
  EXPECT_TRUE(canvas->painted_in_print_mode);
  EXPECT_DOUBLE_EQ(canvas->painted_text_scale, 1.3);
  EXPECT_DOUBLE_EQ(canvas->painted_view_scale, 1.0);
  EXPECT_EQ(canvas->painted_view_offset, QPointF(0, 0));
  // The expected canvas size comes from the same layout function the geometry test pins down. A
  // few pixels of difference are allowed.
  const SketchPdfPageLayout layout = sketch_pdf_page_layout(QRect(0, 0, 3465, 2399));
  EXPECT_NEAR(canvas->painted_size.width(), layout.canvas_area.width(), 3);
  EXPECT_NEAR(canvas->painted_size.height(), layout.canvas_area.height(), 3);
  EXPECT_FALSE(canvas->_pdf_export_mode);
  EXPECT_DOUBLE_EQ(canvas->_pdf_drawing_text_scale_multiplier, 1.0);
  EXPECT_DOUBLE_EQ(canvas->_view_scale, 3.5);
  EXPECT_EQ(canvas->_view_offset, QPointF(40.0, -25.0));
  // Only a difference from the print size is checked, because the dialog's layout decides the
  // exact size on screen.
  EXPECT_NE(canvas->size(), canvas->painted_size) << "the canvas gets its own size back";
}

TEST(SketchPdfPage, GeometryOfTheA3Page) {
  const SketchPdfPageLayout layout = sketch_pdf_page_layout(QRect(0, 0, 3465, 2399));
  // The page keeps 14 pixels free at the left, right and bottom and 12 at the top: 3465 - 28 =
  // 3437 wide and 2399 - 26 = 2373 high.
  EXPECT_EQ(layout.outer, QRect(14, 12, 3437, 2373));
  EXPECT_EQ(layout.header.height(), 86);
  // QRect::bottom() is the last row inside the rectangle, so adding 10 leaves nine free rows
  // between header and content.
  EXPECT_EQ(layout.content.top(), layout.header.bottom() + 10);
  EXPECT_EQ(layout.notes_panel.width(), 420);
  // The canvas gets what the notes and the gap leave over: 3437 - 420 - 12 = 3005.
  EXPECT_EQ(layout.canvas_panel.width(), 3437 - 420 - 12);
  EXPECT_EQ(layout.notes_panel.left(), layout.canvas_panel.right() + 12);
  EXPECT_EQ(layout.canvas_area, layout.canvas_panel.adjusted(2, 2, -2, -2));
  // A narrow page keeps the notes at least 320 wide.
  EXPECT_EQ(sketch_pdf_page_layout(QRect(0, 0, 1200, 900)).notes_panel.width(), 320);
}

TEST(SketchPdfPage, CanvasWithoutZoomOrPanIsNotGivenThem) {
  PlainCanvas canvas;
  canvas.resize(300, 200);
  const auto path = pdf_in("sketch_plain", "plain.pdf");
  export_structure_sketch_pdf(&canvas, q(path), "Plain", {});
  // Setting an undeclared property on a QObject creates it, so an export that set zoom and pan
  // without looking first would leave them valid here.
  EXPECT_FALSE(canvas.property(VIEW_SCALE_PROPERTY).isValid());
  EXPECT_FALSE(canvas.property(VIEW_OFFSET_PROPERTY).isValid());
  // Print mode and text scale are set even on a widget that does not declare them. They stay
  // behind as dynamic properties, with their neutral values.
  EXPECT_EQ(canvas.property(PDF_EXPORT_MODE_PROPERTY), QVariant(false));
  EXPECT_EQ(canvas.property(PDF_TEXT_SCALE_PROPERTY), QVariant(1.0));
  EXPECT_EQ(canvas.size(), QSize(300, 200));
  // No rows: the single info row.
  EXPECT_NE(flat_text(path).find("Tidak ada data sketch yang bisa ditampilkan."), std::string::npos);
}

TEST(SketchPdfPage, PageThatCannotBeWrittenFailsAndLeavesNothing) {
  ContractCanvas canvas;
  const auto folder = test::make_temp_dir("sketch_unwritable");
  // A folder stands where the file should go.
  const auto blocked = folder / "taken.pdf";
  // A folder with the file's name blocks writing for each user, while a read-only permission would
  // not stop a test run as root.
  std::filesystem::create_directory(blocked);
  // Caught by hand and not with EXPECT_THROW, because the message is checked too. Only its first
  // line is fixed; the text after the line break may vary.
  try {
    export_structure_sketch_pdf(&canvas, q(blocked), "X", {});
    FAIL() << "an unwritable page must fail";
  } catch (const OperationError& error) {
    EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith("File PDF sketch tidak dapat ditulis:\n"));
  }
  // The failed export must neither delete nor replace what stood at the target.
  EXPECT_TRUE(std::filesystem::is_directory(blocked));
  // The canvas leaves print mode on the failing path as well, or it would go on painting on screen
  // as if for print.
  EXPECT_FALSE(canvas._pdf_export_mode);
  // Nothing but the blocking folder is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

TEST(SketchPdfPage, MissingDialogOrCanvas) {
  const auto path = q(pdf_in("sketch_missing", "x.pdf"));
  // Each case wraps its call in a function, so entry points with different arguments run through
  // one loop and are told apart by their message alone.
  const struct {
    const char* name;
    std::function<void()> call;
    const char* message;
  } cases[] = {
      {"no dialog", [&] { export_structure_sketch_pdf_from_dialog(nullptr, path); }, "Dialog sketch tidak tersedia."},
      {"dialog without canvas",
       [&] {
         // A plain QDialog has no canvas property, which must give the same message as a null
         // canvas.
         QDialog bare;
         export_structure_sketch_pdf_from_dialog(&bare, path);
       },
       "Canvas sketch tidak tersedia untuk diexport."},
      {"no canvas", [&] { export_structure_sketch_pdf(nullptr, path); }, "Canvas sketch tidak tersedia untuk diexport."},
      {"no raster widget", [&] { _render_widget_to_pixmap(nullptr); }, "Canvas sketch tidak tersedia untuk diexport."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.call();
      ADD_FAILURE() << "expected a failure";
    } catch (const std::exception& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
  // The exporting cases share one path, so this single check shows that none of them left a file.
  EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(SketchPdfNotes, ManyRowsAreShortenedWithTheAbbreviationLine) {
  DrawingNoteRows rows;
  // Rows 0, 8, 16 up to 152 are 20 element rows and the other 140 are details, whose long values
  // wrap and need more height than the panel has.
  for (int i = 0; i < 160; ++i) {
    if (i % 8 == 0) rows.emplace_back("Element", QString("C-%1 | 400x400 | 1 pcs | 0.50 m3").arg(i));
    else rows.emplace_back(QString("Detail %1").arg(i), QString("value %1 with some words to wrap").arg(i));
  }
  PlainCanvas canvas;
  const auto path = pdf_in("sketch_many", "many.pdf");
  export_structure_sketch_pdf(&canvas, q(path), "Many", rows);
  const std::string text = flat_text(path);
  EXPECT_NE(text.find("Data lain disingkat agar layout PDF tetap ringkas."), std::string::npos);
  EXPECT_NE(text.find("C-0 |"), std::string::npos);
  // Row 159 is the last one, and a detail since 159 % 8 = 7. Shortening drops the end of the list
  // and keeps its beginning, where C-0 stands.
  EXPECT_EQ(text.find("Detail 159"), std::string::npos);
}

TEST(SketchPdfNotes, ComposedRows) {
  const DrawingNoteRows without_results =
      compose_structure_drawing_note_rows(" F-01 ", "", "2 pcs", {}, {{"Mutu", "K250"}, {"Empty", "-"}, {"", "x"}, {"Blank", " "}});
  // Of the four extra rows only Mutu is left: a value of "-", an empty label and a blank value
  // each drop their row.
  ASSERT_EQ(without_results.size(), 2u);
  // The mark is trimmed, the empty size becomes "-", and the volume is 0.00 as there are no
  // results to add up.
  EXPECT_EQ(without_results[0], DrawingNoteRow("Element", "F-01 | - | 2 pcs | 0.00 m3"));
  EXPECT_EQ(without_results[1], DrawingNoteRow("Mutu", "K250"));

  engine::Calculator calculator;
  const Json footing = engine::ELEMENT_DEFAULTS.at("footing");
  const engine::CalculationResult result = calculator.calculate_footing(footing);
  // The same result is passed twice, so the totals must be exactly double and show that results
  // are summed.
  const DrawingNoteRows rows = compose_structure_drawing_note_rows("F-01", "2500x2500", "1 pcs", {result, result});
  const QString expected_volume = QString::number(2 * result.volume, 'f', 2);
  EXPECT_TRUE(rows[0].second.endsWith(expected_volume + " m3")) << rows[0].second.toStdString();
  int steel_rows = 0;
  int last_dia = 0;
  for (const auto& [label, value] : rows) {
    // toInt() gives 0 for text that is no number, so other labels that begin with D are not taken
    // for a bar diameter.
    if (label.startsWith("D") && label.mid(1).toInt() > 0) {
      ++steel_rows;
      // The order must be strict: two results with the same bars have to merge into one row per
      // diameter, and a repeated row would fail here.
      EXPECT_GT(label.mid(1).toInt(), last_dia) << "ascending diameters";
      last_dia = label.mid(1).toInt();
      EXPECT_TRUE(value.endsWith(" btg")) << value.toStdString();
      EXPECT_TRUE(value.contains(" kg | "));
    }
  }
  // Without this check a list with no steel rows would pass the loop above untested.
  EXPECT_GT(steel_rows, 0);
  bool has_formwork_row = false;
  for (const auto& row : rows) has_formwork_row = has_formwork_row || row.first == "Formwork";
  // The formwork row must appear exactly when there is formwork to report.
  EXPECT_EQ(has_formwork_row, result.formwork > 0);
}

TEST(SketchPdfPaths, DefaultPathAndPrompt) {
  const QString today = QDate::currentDate().toString("yyyyMMdd");
  const QString documents = QDir(QDir::homePath()).filePath("Documents");
  // Blanks around a mark are cut and a blank or slash inside becomes an underscore, so " C 1/2 "
  // gives C_1_2. Letters beyond ASCII, hyphens and underscores stay. When nothing usable is left,
  // as with "?!.", the fallback name is used.
  const struct {
    const char* mark;
    const char* fallback;
    QString name;
  } cases[] = {
      {"F-01", "Footing", "F-01_Sketch_" + today + ".pdf"},
      {" C 1/2 ", "Column", "C_1_2_Sketch_" + today + ".pdf"},
      {"?!.", "Slab", "Slab_Sketch_" + today + ".pdf"},
      {"Kolom-É_1", "Column", "Kolom-É_1_Sketch_" + today + ".pdf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mark);
    EXPECT_EQ(build_sketch_pdf_default_path(c.mark, c.fallback), QDir(documents).filePath(c.name));
  }

  ScriptedDialogResponder dialogs;
  // The three answers are used up in this order by the three prompts below: no suffix, a suffix in
  // capitals, and a cancel.
  dialogs.push(ScriptedAnswer::path("/tmp/out/drawing"));
  dialogs.push(ScriptedAnswer::path("/tmp/out/drawing.PDF"));
  dialogs.push(ScriptedAnswer::cancel_any());
  // The suffix is added only where it is missing. The comparison ignores case, so the next path
  // keeps its .PDF and does not become .PDF.pdf.
  EXPECT_EQ(prompt_structure_sketch_pdf_path(nullptr, "B-01", "Beam"), QString("/tmp/out/drawing.pdf"));
  EXPECT_EQ(prompt_structure_sketch_pdf_path(nullptr, "B-01", "Beam"), QString("/tmp/out/drawing.PDF"));
  // A cancelled prompt gives no value, which a caller can tell from a path.
  EXPECT_EQ(prompt_structure_sketch_pdf_path(nullptr, "B-01", "Beam"), std::nullopt);
  ASSERT_EQ(dialogs.records().size(), 3u);
  EXPECT_EQ(dialogs.records()[0].title, "Export Sketch PDF");
  EXPECT_EQ(dialogs.records()[0].filter, "PDF Files (*.pdf)");
  EXPECT_EQ(dialogs.records()[0].directory, build_sketch_pdf_default_path("B-01", "Beam"));
}

TEST(SketchPdfRaster, ContentCropAndPixelRatio) {
  QImage image(200, 100, QImage::Format_ARGB32);
  image.fill(Qt::white);
  EXPECT_EQ(_find_content_crop_rect(image), image.rect()) << "nothing drawn: the whole image";
  image.setPixel(5, 50, qRgb(0, 0, 0));
  // Across, 5 - 12 is clamped to 0 and 5 + 12 = 17, so columns 0 to 17 make 18. Down, rows 38 to
  // 62 make 25.
  EXPECT_EQ(_find_content_crop_rect(image), QRect(0, 38, 18, 25)) << "12 pixels around, clamped at the left";
  // The first pixel is painted white again, or the crop would span both marks.
  image.setPixel(5, 50, qRgb(255, 255, 255));
  image.setPixel(100, 50, qRgb(0, 0, 0));
  EXPECT_EQ(_find_content_crop_rect(image), QRect(88, 38, 25, 25));
  // A pale but strongly coloured pixel counts; a pale grey one does not.
  QImage pale(100, 100, QImage::Format_ARGB32);
  pale.fill(Qt::white);
  pale.setPixel(50, 50, qRgb(230, 230, 230));
  EXPECT_EQ(_find_content_crop_rect(pale), pale.rect());
  // The channels average about 233, paler than the grey of 230 that was passed over, but they lie
  // 55 apart. The pixel counts for its colour and not for its darkness.
  pale.setPixel(50, 50, qRgb(255, 200, 245));
  EXPECT_EQ(_find_content_crop_rect(pale), QRect(38, 38, 25, 25));
  EXPECT_TRUE(_find_content_crop_rect(QImage()).isNull());

  QImage scaled(10, 10, QImage::Format_ARGB32);
  scaled.setDevicePixelRatio(2.4);
  // Only the ratio changes to 1.0; the 10 x 10 pixels stay, so nothing is resampled.
  EXPECT_DOUBLE_EQ(_normalize_pdf_pixmap(scaled).devicePixelRatio(), 1.0);
  EXPECT_EQ(_normalize_pdf_pixmap(scaled).size(), QSize(10, 10));

  ContractCanvas canvas;
  canvas.resize(100, 100);
  const QImage raster = _render_widget_to_pixmap(&canvas, 300, 200, 2.0);
  // The size asked for is used and not the widget's own 100 x 100, and the ratio multiplies it:
  // 300 x 2 by 200 x 2 pixels.
  EXPECT_EQ(raster.size(), QSize(600, 400));
  EXPECT_DOUBLE_EQ(raster.devicePixelRatio(), 2.0);
  EXPECT_TRUE(canvas.painted_in_print_mode);
  EXPECT_DOUBLE_EQ(canvas.painted_text_scale, 1.0) << "the raster keeps the text scale";
  EXPECT_FALSE(canvas._pdf_export_mode);
  EXPECT_DOUBLE_EQ(canvas._view_scale, 3.5);
}

}  // namespace
}  // namespace kalvoro::ui

#include "test_sketch_pdf.moc"
