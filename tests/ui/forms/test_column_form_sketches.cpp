// The column form with the real column sketches: the sketch opens on the form's state,
// its INPUT comes back into the form with rotations and custom profiles kept, and the
// current shape's sketch is written as a one-page drawing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QSignalSpy>
#include <QTest>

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

  form->set_column_shape("round");
  form->_apply_round_column_sketch_payload(
      {{"columns", Json::array({{{"roundColBaseMark", "CB-01"}, {"x_index", 0}, {"y_index", 0}}})}});
  added.clear();
  ASSERT_TRUE(sketch_input_through_real_dialog(true));
  ASSERT_EQ(added.count(), 1);
  EXPECT_EQ(added[0][0].value<Json>()["__element_type__"], "roundcolumn");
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

}  // namespace
}  // namespace kalvoro::ui
