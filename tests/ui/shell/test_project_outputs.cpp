// The outputs without a window: a workbook written through them is linked to the project,
// the writers see the session's project, results and factors (so another workspace can
// hand its own writers), and file names follow the project name.
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>

#include "core/common/errors.h"
#include "core/common/text.h"
#include "core/engine/calculator.h"
#include "core/engine/constants.h"
#include "core/store/database.h"
#include "support/element_payloads.h"
#include "support/test_env.h"
#include "ui/shell/project_outputs.h"
#include "ui/shell/project_session.h"

namespace kalvoro::ui {
namespace {

namespace fs = std::filesystem;

TEST(ProjectOutputs, WritersSeeTheSessionAndWorkbooksAreLinked) {
  Database& store = get_database();
  // The outer spaces, the slash and the colon let the test tell the stored name, which writers
  // receive, from the cleaned one used in file names.
  const long long id = store.create_project(" Gedung/Uji: 2 ", "Bandung", std::string("2026-01-02"));
  const long long item_id = store.add_item(id, "beam", ::kalvoro::test::beam_b01());

  ProjectSession session(&store);
  ProjectOutputs::Writers writers;
  std::vector<std::string> calls;
  const auto recording = [&](const char* what) {
    // `what` is copied because it is a parameter of the outer lambda and is gone when the writer
    // runs. `calls` can be held by reference, since it outlives the outputs.
    return [&, what](const fs::path& path, const Json& project, const ProjectOutputs::Results& items,
                     const OutputFactors& factors) {
      calls.push_back(std::string(what) + " " + project.value("name", std::string()) + " " +
                      std::to_string(items.size()) + " " + std::to_string(factors.loss.concrete));
      return path;
    };
  };
  writers.pdf = recording("pdf");
  writers.new_workbook = recording("new");
  writers.update_workbook = recording("update");
  writers.share_text = [](const Json&, const ProjectOutputs::Results&, const OutputFactors&, const Json& raw) {
    return raw.dump();
  };
  OutputFactors factors;
  factors.loss.concrete = 0.05;
  // Factors are handed over as a function, not a value, so the outputs can ask for the current
  // ones when they write.
  ProjectOutputs outputs(session, [&] { return factors; }, writers);

  // No project is open yet, so the error must come before a writer runs; the empty `calls`
  // confirms it.
  EXPECT_THROW(outputs.write_pdf("/tmp/x.pdf"), InvalidInputError) << "no project, nothing written";
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(outputs.output_name(), "Project");

  session.open(id, store.get_project(id));
  engine::Calculator calculator;
  // Writers get the session's results, so these are computed before the first write. The one beam
  // is the "1" in each recorded call.
  session.recompute_items(calculator);
  // The slash gives one underscore, the colon and the following space give two, and the outer
  // spaces are dropped.
  EXPECT_EQ(outputs.output_name(), "Gedung_Uji__2");
  EXPECT_EQ(outputs.default_output_path(".pdf"),
            QDir(QDir::homePath()).filePath("Documents/Gedung_Uji__2_Output_" +
                                            QDate::currentDate().toString("yyyyMMdd") + ".pdf"));

  const QString folder = to_qstring(::kalvoro::test::make_temp_dir("outputs").string());
  const QString workbook = QDir(folder).filePath("uji.xlsx");
  EXPECT_EQ(outputs.write_pdf(QDir(folder).filePath("uji.pdf")), QDir(folder).filePath("uji.pdf"));
  EXPECT_FALSE(session.linked_workbook().linked()) << "a PDF links nothing";
  EXPECT_EQ(outputs.write_new_workbook(workbook), workbook);
  EXPECT_TRUE(session.linked_workbook().linked());
  // The link appears with the new workbook, not with the PDF before it, and holds the path that
  // was written.
  EXPECT_EQ(session.linked_workbook().path, workbook);
  EXPECT_TRUE(session.linked_workbook().last_export.has_value());
  outputs.update_workbook(workbook);
  // The double spaces are the name's own outer spaces next to the separators, and `std::to_string`
  // prints 0.05 with six decimals.
  EXPECT_EQ(calls, (std::vector<std::string>{"pdf  Gedung/Uji: 2  1 0.050000", "new  Gedung/Uji: 2  1 0.050000",
                                             "update  Gedung/Uji: 2  1 0.050000"}));

  // The stub returns its raw argument as text, so parsing it gives back exactly what `raw_items`
  // supplied.
  const Json raw = Json::parse(outputs.share_text(outputs.raw_items()));
  ASSERT_EQ(raw.size(), 1u);
  EXPECT_EQ(raw[0]["id"], item_id);
  EXPECT_EQ(raw[0]["element_type"], "beam");
  EXPECT_EQ(raw[0]["data"]["beamMark"], "B-01");
  // With no file at that path there is nothing to copy, and the result is empty instead of an
  // error.
  EXPECT_FALSE(ProjectOutputs::backup_before_relink(QDir(folder).filePath("gone.xlsx")).has_value());
}

}  // namespace
}  // namespace kalvoro::ui
