#pragma once
// The cells of a sheet, compact: each row keeps its cells in one vector of small records
// ordered by column, numbers and truth values inside the record, texts and the rare
// formulas in pools of the sheet that the record points into. A large sheet holds millions
// of cells, so a cell costs sixteen bytes and no allocation of its own unless it holds a
// long text. Internal to the workbook layer.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/xlsx/cell_value.h"

namespace kalvoro::xlsx::detail {

struct Formula {
  std::string text;        // without "="
  std::string attributes;  // t, ref, si, ... as the file wrote them
};

struct CellRecord {
  enum class Kind : uint8_t { empty, whole, real, text, boolean, error, formula };
  struct TextSlot {
    uint32_t slot;  // in the sheet's texts
    int32_t rich;   // shared string item of the file while the text is unchanged, else -1
  };
  union Payload {
    long long whole;
    double real;
    bool flag;
    TextSlot text;     // text and error cells
    uint32_t formula;  // formula cells: the slot of the formula and its last value
  };

  uint16_t column = 0;
  Kind kind = Kind::empty;
  uint32_t style = 0;  // a StyleId
  Payload payload{.whole = 0};

  bool has_formula() const { return kind == Kind::formula; }
};
static_assert(sizeof(CellRecord) == 16, "a cell record stays sixteen bytes");

class CellStore {
 public:
  using Row = std::vector<CellRecord>;  // ordered by column, never empty
  using Rows = std::map<int, Row>;

  const Rows& rows() const { return rows_; }
  bool empty() const { return rows_.empty(); }

  const CellRecord* find(int row, int column) const;
  // The cell, and whether it was made just now (empty, look 0). The reference holds until
  // the next cell is made in its row.
  std::pair<CellRecord&, bool> emplace(int row, int column);
  // Removes a cell; false when there is none.
  bool remove(int row, int column);

  // While a sheet is read: a row's cells in the file's order, then put in order once the
  // row is read, a later cell for a column replacing an earlier one.
  Row& row_for_reading(int row) { return rows_[row]; }
  CellRecord& append_read(Row& row, int column);
  void finish_read(int row);

  void set_value(CellRecord& cell, CellValue value, int32_t rich = -1);
  void set_formula(CellRecord& cell, Formula formula, CellValue cached, int32_t rich = -1);

  // What a cell holds, read in place: the value (the last value of a formula), with the
  // text of a text value or the code of an error, the shared string item it came from,
  // and the formula.
  struct View {
    CellRecord::Kind kind = CellRecord::Kind::empty;  // never formula
    CellRecord::Payload number{.whole = 0};           // a whole number, real or truth value
    const std::string* text = nullptr;  // text and error cells
    int32_t rich = -1;
    const Formula* formula = nullptr;
  };
  View view(const CellRecord& cell) const;
  CellValue value(const CellRecord& cell) const;

  // Every formula of the sheet, in no particular order.
  template <typename Visit>
  void for_each_formula(Visit visit) {
    for (auto& entry : formulas_) {
      if (entry.used) visit(entry.formula);
    }
  }
  template <typename Visit>
  void for_each_formula(Visit visit) const {
    for (const auto& entry : formulas_) {
      if (entry.used) visit(entry.formula);
    }
  }

  // Rows first..last go with their cells; rows from `from` on move by delta (the rows they
  // move onto must be gone when delta is negative).
  void erase_rows(int first, int last);
  void shift_rows(int from, int delta);

 private:
  struct FormulaEntry {
    Formula formula;
    CellValue cached;
    int32_t rich = -1;
    bool used = false;
  };

  void release(CellRecord& cell);
  void store_value(CellRecord& cell, CellValue value, int32_t rich);
  uint32_t add_text(std::string text);

  Rows rows_;
  std::vector<std::string> texts_;
  std::vector<uint32_t> free_texts_;
  std::vector<FormulaEntry> formulas_;
  std::vector<uint32_t> free_formulas_;
};

}  // namespace kalvoro::xlsx::detail
