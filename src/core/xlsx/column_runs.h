#pragma once
// The column records of a sheet as runs of columns that share one layout, the way the file
// writes them (<col min="1" max="16384"/> is one run, not 16,384 columns), split only where
// an edit gives one column a layout of its own. Internal to the workbook layer.
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace kalvoro::xlsx::detail {

struct ColumnInfo {
  std::optional<double> width;
  bool custom_width = false;
  bool hidden = false;
  uint32_t style = 0;
  bool best_fit = false;
  int outline_level = 0;
  bool collapsed = false;
  bool empty() const { return !width && !hidden && style == 0 && outline_level == 0 && !collapsed; }
  bool operator==(const ColumnInfo&) const = default;
};

class ColumnRuns {
 public:
  struct Run {
    int last = 0;
    ColumnInfo info;
  };
  using Runs = std::map<int, Run>;  // by first column

  const ColumnInfo* find(int column) const;
  // Gives columns first..last this layout over whatever they had (a later record of a
  // file wins over an earlier one).
  void assign(int first, int last, const ColumnInfo& info);
  // Takes the records of columns first..last away.
  void erase(int first, int last);
  // One column's layout changed by edit, from its present one (or none); a column left
  // with an empty layout loses its record.
  template <typename Edit>
  void edit(int column, Edit&& edit) {
    const ColumnInfo* present = find(column);
    ColumnInfo info = present ? *present : ColumnInfo{};
    edit(info);
    if (info.empty()) erase(column, column);
    else assign(column, column, info);
  }
  bool empty() const { return runs_.empty(); }
  const Runs& runs() const { return runs_; }
  // Every column that has a record, ascending.
  std::vector<int> columns() const;

 private:
  // Splits the run holding column (if any) so that a run starts there.
  void split_before(int column);

  Runs runs_;
};

}  // namespace kalvoro::xlsx::detail
