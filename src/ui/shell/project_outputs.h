#pragma once
// ProjectOutputs: the files and texts made from a session's results, without any widget:
// the PDF report, the linked workbook (export, update, relink backup), the share text and
// the raw item rows it reads, and their default file names. A window asks the user and
// shows the outcome; this writes.
//
// The writers are the structural reports by default; the architecture window hands its
// own writers and keeps its own session, so both windows share the same road.
#include <QString>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/common/json.h"
#include "core/engine/records.h"

namespace kalvoro::ui {

class ProjectSession;

struct OutputFactors {
  engine::LossFactors loss;
  engine::ReuseFactors reuse;
};

class ProjectOutputs {
 public:
  using Results = std::vector<engine::CalculationResult>;
  using FileWriter = std::function<std::filesystem::path(const std::filesystem::path& path, const Json& project,
                                                         const Results& items, const OutputFactors& factors)>;
  struct Writers {
    FileWriter pdf;
    FileWriter new_workbook;
    FileWriter update_workbook;
    std::function<std::string(const Json& project, const Results& items, const OutputFactors& factors,
                              const Json& raw_items)>
        share_text;
  };
  static Writers structure_writers();

  ProjectOutputs(ProjectSession& session, std::function<OutputFactors()> factors,
                 Writers writers = structure_writers());

  OutputFactors factors() const { return factors_ ? factors_() : OutputFactors{}; }
  // A window with results of its own replaces the structural writers once, at construction.
  void set_writers(Writers writers) { writers_ = std::move(writers); }

  // The project name as a file name part: letters, digits, "-" and "_" kept, outer "_"
  // removed, at most 60; "Project" when nothing is left or there is no project.
  QString output_name() const;
  // "{name}_{kind}_{yyyyMMdd}{suffix}" in "Documents" under the home folder.
  QString default_output_path(const QString& suffix, const QString& kind = "Output") const;

  // Each writes from the session's project and results and answers the written path.
  // The workbook ones then link the workbook to the project with the time of writing.
  QString write_pdf(const QString& path) const;
  QString write_new_workbook(const QString& path);
  QString update_workbook(const QString& path);
  std::string share_text(const Json& raw_items) const;

  // Copies a linked workbook aside before another one takes its place; nothing when
  // there is no file at the path.
  static std::optional<QString> backup_before_relink(const QString& linked_path);

  // Every result with its stored row (id, element_type, data, created_at); a column's
  // computed source data is laid over its stored data.
  Json raw_items() const;

 private:
  ProjectSession& session_;
  std::function<OutputFactors()> factors_;
  Writers writers_;
};

}  // namespace kalvoro::ui
