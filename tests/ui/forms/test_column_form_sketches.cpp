// The column form with the real column sketches: the sketch opens on the form's state,
// its INPUT comes back into the form with rotations and custom profiles kept, and the
// current shape's sketch is written as a one-page drawing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "core/pdf/poppler_probe.h"
#include "support/temp_store.h"
#include "support/test_env.h"
#include "ui/forms/column_form.h"
#include "ui/kit/scripted_dialog_responder.h"
#include "ui/sketches/column_sketch_dialog.h"
#include "ui/sketches/round_column_sketch_dialog.h"

namespace kalvoro::ui {
namespace {

class ColumnFormSketches : public ::testing::Test {
 protected:
  void SetUp() override {
    ::kalvoro::test::empty_store();
    form.reset(BaseForm::create<ColumnForm>());
  }

  // Opens the real sketch and presses its INPUT once.
  bool sketch_input_through_real_dialog(bool round) {
    bool real = false;
    dialogs.push(ScriptedAnswer::dialog([&](QDialog& shown) {
      auto* sketch = qobject_cast<ColumnSketchDialog*>(&shown);
      real = sketch && (qobject_cast<RoundColumnSketchDialog*>(&shown) != nullptr) == round;
      if (sketch) sketch->_apply_to_form();
      return int(QDialog::Rejected);
    }));
    QTest::mouseClick(form->colSketchOpenBtn, Qt::LeftButton);
    return real;
  }

  ScriptedDialogResponder dialogs;
  std::unique_ptr<ColumnForm> form;
};

Json custom_profile() {
  return {{"id", 0},        {"profile_name", "L"}, {"shape_type", "polygon"},
          {"points", {{0.0, 0.0}, {1.0, 0.0}, {1.0, 0.4}, {0.4, 0.4}, {0.4, 1.0}, {0.0, 1.0}}},
          {"width_m", 0.6}, {"depth_m", 0.6},      {"insert_node_index", 0}};
}

TEST_F(ColumnFormSketches, RealSketchRoundTripKeepsRotationAndProfile) {
  const Json payload = {
      {"x_axes", {0.0, 6.0}},
      {"y_axes", {0.0, 5.0}},
      {"columns", Json::array({{{"column_id", "column-01"}, {"colBaseMark", "C-01"}, {"x_index", 0}, {"y_index", 0},
                                {"rotation_deg", 30.0}, {"itemShape", "custom"}, {"width", 0.6}, {"depth", 0.6},
                                {"colCustomProfile", custom_profile()}},
                               {{"column_id", "column-02"}, {"colBaseMark", "C-01"}, {"x_index", 1}, {"y_index", 1}}})}};
  form->_apply_column_sketch_payload(payload);
  QSignalSpy added(form.get(), &BaseForm::item_added);
  ASSERT_TRUE(sketch_input_through_real_dialog(false));
  ASSERT_EQ(added.count(), 2) << "the sketch's INPUT calls the form back";
  const Json& first = form->_column_sketch_payload["columns"][0];
  EXPECT_DOUBLE_EQ(first["rotation_deg"].get<double>(), 30.0);
  EXPECT_EQ(first["itemShape"], "custom");
  EXPECT_EQ(first["colCustomProfile"]["points"], custom_profile()["points"]);
  EXPECT_EQ(form->_column_sketch_payload["columns"][1]["colMark"], "C-01-2");
  EXPECT_TRUE(form->colSketchSummaryLabel->text().startsWith("Grid kolom: As X 2 | As Y 2"))
      << form->colSketchSummaryLabel->text().toStdString();
  // The span of the 6 m by 5 m grid, not of the sketch's drawing with its margins.
  EXPECT_TRUE(form->colSketchSummaryLabel->text().contains("Bentang: 6000 x 5000 mm"))
      << form->colSketchSummaryLabel->text().toStdString();
  EXPECT_GT(form->_column_sketch_payload["summary"]["bounding_length_m"].get<double>(), 6.0);

  form->set_column_shape("round");
  form->_apply_round_column_sketch_payload(
      {{"columns", Json::array({{{"roundColBaseMark", "CB-01"}, {"x_index", 0}, {"y_index", 0}}})}});
  added.clear();
  ASSERT_TRUE(sketch_input_through_real_dialog(true));
  ASSERT_EQ(added.count(), 1);
  EXPECT_EQ(added[0][0].value<Json>()["__element_type__"], "roundcolumn");
  EXPECT_TRUE(form->colSketchSummaryLabel->text().contains("Bentang: 6000 x 6000 mm"))
      << form->colSketchSummaryLabel->text().toStdString();
}

TEST_F(ColumnFormSketches, SketchPdfIsOnePage) {
  form->_apply_column_sketch_payload(
      {{"columns", Json::array({{{"colBaseMark", "C-01"}, {"x_index", 0}, {"y_index", 0}}})}});
  const auto folder = ::kalvoro::test::make_temp_dir("column_form_pdf");
  const auto path = folder / "kolom.pdf";
  EXPECT_EQ(form->export_sketch_pdf_to_path(QString::fromStdString(path.string())),
            QString::fromStdString(path.string()));
  EXPECT_EQ(::kalvoro::test::pdf_page_count(path), 1);
  if (const char* shots = std::getenv("KALVORO_SCREENSHOTS")) {
    std::filesystem::copy_file(path, std::filesystem::path(shots) / "column_sketch.pdf",
                               std::filesystem::copy_options::overwrite_existing);
  }
  EXPECT_NE(::kalvoro::test::pdftotext(path).find("C-01"), std::string::npos);
}

// How many pixels of the rectangle (in fractions of the image) are drawn: darker or more
// coloured than the page's white and its light panel borders.
int drawn_pixels(const QImage& image, const QRectF& fraction) {
  const QRect area(int(fraction.left() * image.width()), int(fraction.top() * image.height()),
                   int(fraction.width() * image.width()), int(fraction.height() * image.height()));
  int drawn = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor colour = image.pixelColor(x, y);
      const int low = std::min({colour.red(), colour.green(), colour.blue()});
      const int high = std::max({colour.red(), colour.green(), colour.blue()});
      if ((low + high) / 2 < 200 || high - low > 60) ++drawn;
    }
  }
  return drawn;
}

TEST_F(ColumnFormSketches, RoundSketchPdfDrawsOnlyInsideItsPanel) {
  form->set_column_shape("round");
  form->_apply_round_column_sketch_payload(
      {{"x_axes", {0.0, 6.0, 12.0}},
       {"y_axes", {0.0, 6.0, 12.0}},
       // The drawing frames its columns: a column on the middle node leaves the axes running on.
       {"columns", Json::array({{{"roundColBaseMark", "CB-01"}, {"x_index", 1}, {"y_index", 1}}})}});
  ASSERT_TRUE(sketch_input_through_real_dialog(true));  // the sketch's own axes come back
  const auto folder = ::kalvoro::test::make_temp_dir("round_column_pdf");
  const auto path = folder / "kolom_bulat.pdf";
  form->export_sketch_pdf_to_path(QString::fromStdString(path.string()));
  ::kalvoro::test::command_output("pdftoppm -png -r 40 -singlefile " + ::kalvoro::test::quoted(path) + " " +
                                  ::kalvoro::test::quoted(folder / "page"));
  const QImage page(QString::fromStdString((folder / "page.png").string()));
  ASSERT_FALSE(page.isNull());
  if (const char* shots = std::getenv("KALVORO_SCREENSHOTS")) {
    std::filesystem::copy_file(path, std::filesystem::path(shots) / "round_column_sketch.pdf",
                               std::filesystem::copy_options::overwrite_existing);
  }
  // A3 landscape, 420 x 297 mm: the 10 mm margins all round, and the header band right of
  // its logo (the drawing panel starts some 23 mm from the top), hold nothing drawn.
  EXPECT_EQ(drawn_pixels(page, {0.0, 0.0, 1.0, 9.0 / 297.0}), 0) << "top margin";
  EXPECT_EQ(drawn_pixels(page, {0.0, 288.0 / 297.0, 1.0, 9.0 / 297.0}), 0) << "bottom margin";
  EXPECT_EQ(drawn_pixels(page, {0.0, 0.0, 9.0 / 420.0, 1.0}), 0) << "left margin";
  EXPECT_EQ(drawn_pixels(page, {411.0 / 420.0, 0.0, 9.0 / 420.0, 1.0}), 0) << "right margin";
  EXPECT_EQ(drawn_pixels(page, {90.0 / 420.0, 13.0 / 297.0, 310.0 / 420.0, 8.0 / 297.0}), 0) << "header band";
  EXPECT_GT(drawn_pixels(page, {20.0 / 420.0, 40.0 / 297.0, 300.0 / 420.0, 220.0 / 297.0}), 0) << "the drawing";
}

}  // namespace
}  // namespace kalvoro::ui
