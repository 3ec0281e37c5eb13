#pragma once
// ProjectSession: the open project of a workspace window, without any widget. It holds
// the project record, the results of its stored items (rebuilt from the store on every
// reload; the store is the only truth), its drawing references and its linked workbook.
// A window shows the session; dialogs and the outputs read it. The architecture window
// keeps its own session with its own results.
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <unordered_map>
#include <vector>

#include "core/common/json.h"
#include "core/engine/records.h"
#include "core/store/database.h"

namespace kalvoro::engine {
class Calculator;
}

namespace kalvoro::ui {

// The project's linked workbook as its record holds it.
struct ExcelLinkInfo {
  QString path;   // blanks trimmed; empty when none is stored
  QString name;
  std::optional<std::string> last_export;
  bool initialized = false;
  bool exists = false;  // something exists at the path
  bool linked() const { return initialized && !path.isEmpty(); }
  bool valid() const { return linked() && exists; }
};

class ProjectSession {
 public:
  explicit ProjectSession(Database* store = nullptr) : store_(store) {}

  void set_store(Database* store) { store_ = store; }
  Database* store() const { return store_; }

  // ---- The project ----------------------------------------------------------------
  const std::optional<long long>& project_id() const { return project_id_; }
  const std::optional<ProjectRecord>& project() const { return project_; }
  // An id and its record (the record may be missing when the store lost the project).
  bool has_project() const { return project_id_.has_value() && project_.has_value(); }
  bool shows(long long project_id) const { return has_project() && *project_id_ == project_id; }
  // Takes the project; its results and references wait for their reloads.
  void open(long long project_id, std::optional<ProjectRecord> record);
  // Reads the record again from the store; nothing without a project.
  void refresh_project();
  // Leaves the project: record, results, references and the last load warning go.
  void clear();

  // ---- Results of the stored items -------------------------------------------------
  const std::vector<engine::CalculationResult>& items() const { return items_; }
  // Results set or taken from outside are no longer known to be the store's own, so the
  // next recompute computes every item.
  void set_items(std::vector<engine::CalculationResult> items) {
    forget_computed_results();
    items_ = std::move(items);
  }
  std::vector<engine::CalculationResult> take_items() {
    forget_computed_results();
    return std::exchange(items_, {});
  }
  // Empties the results until the next recompute, which takes over the result of every
  // item whose type and payload are exactly as they were computed, under the same
  // calculation settings, instead of computing it again.
  void set_aside_items();
  // Recomputes every stored item of the project with the calculator, in stored order
  // (an item unchanged since the last recompute keeps its result; see set_aside_items).
  // `before_calculation` sees the stored items first (the family templates learn from
  // them). Items that cannot be computed are left out and described in the answer.
  QStringList recompute_items(const engine::Calculator& calculator,
                              const std::function<void(const std::vector<ItemRecord>&)>& before_calculation = {});
  // The same from the project's stored items as the caller has just read them (the store's
  // own list may be given: it is only read).
  QStringList recompute_items(const engine::Calculator& calculator, const std::vector<ItemRecord>& items,
                              const std::function<void(const std::vector<ItemRecord>&)>& before_calculation = {});
  // "{label}: {error}", the label naming the element and, where it has one, its identity.
  static QString describe_item_load_issue(const ItemRecord& item, const QString& error);
  // True when these issues differ from the ones last reported (and remembers them);
  // an empty list forgets them.
  bool issues_are_new(const QStringList& issues);
  void forget_reported_issues() { reported_issues_.reset(); }
  const std::optional<QStringList>& reported_issues() const { return reported_issues_; }

  // ---- Drawing references -----------------------------------------------------------
  const std::vector<ReferenceRecord>& references() const { return references_; }
  // Reads the project's references; empty without a project. Throws on a store failure
  // (the list is then empty).
  void refresh_references();
  // The primary reference, else the first one, else nothing.
  std::optional<ReferenceRecord> primary_reference() const;

  // ---- Linked workbook ---------------------------------------------------------------
  ExcelLinkInfo linked_workbook() const;
  // Stores the link (and its last export time) and re-reads the record.
  void store_linked_workbook(const QString& workbook_path, const std::optional<QString>& last_export);

 private:
  // What a result depends on besides its item: the calculator's settings.
  using CalculatorSettings = std::tuple<int, bool, double, double, double>;
  static CalculatorSettings settings_of(const engine::Calculator& calculator);
  void forget_computed_results() {
    items_computed_ = false;
    set_aside_.clear();
    held_sketch_of_.clear();
    revision_of_.clear();
    columns_read_.clear();
  }

  Database* store_ = nullptr;
  std::optional<long long> project_id_;
  std::optional<ProjectRecord> project_;
  std::vector<engine::CalculationResult> items_;
  // items_ (or set_aside_) are exactly what the last recompute computed, under these settings.
  bool items_computed_ = false;
  std::vector<engine::CalculationResult> set_aside_;
  CalculatorSettings computed_with_{};
  // By item: the number under which the store read the sketch rows that the last
  // recompute's result holds (see normalize_column_group_sources).
  std::unordered_map<long long, std::size_t> held_sketch_of_;
  // By item: the store's revision of the row (ItemRecord::revision) that its result was
  // computed from; a row read again with the same revision is the same row, so its result
  // is kept without comparing payloads.
  std::unordered_map<long long, std::size_t> revision_of_;
  // The columns of the last recompute, in order, by id and revision: a column family is
  // normalised as a whole, so a column's result is kept by revision only while every
  // column is as it was.
  std::vector<std::pair<long long, std::size_t>> columns_read_;
  std::vector<ReferenceRecord> references_;
  std::optional<QStringList> reported_issues_;
};

}  // namespace kalvoro::ui
