#pragma once
// Which sketched columns of the column form hold edits not yet INPUT: a column whose own
// payload (what INPUT would store for it) or whose sketch row differs from those of its
// stored item, or that has no stored item at all. The schedule marks them, so that what
// the table shows, what the outputs use (the live overlay computes the sketch as it
// stands) and what the store holds never differ unnoticed.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/common/json.h"
#include "core/engine/records.h"
#include "ui/forms/column_form_entries.h"

namespace kalvoro::ui::column_form {

// The stored payloads of one shape's columns, by column id and by mark.
struct StoredColumns {
  std::map<std::string, Json> by_id;
  std::map<std::string, Json> by_mark;
};

// From the window's results: a live overlay result gives the payload of the stored item it
// stands in for, a live column without one gives nothing.
StoredColumns stored_columns(const std::vector<engine::CalculationResult>& results, Shape shape);

// Equal as stored values: numbers by value (1 and 1.0 alike, within a billionth), maps
// whatever their key order.
bool same_stored_value(const Json& a, const Json& b);

// The column ids of the state's entries that differ from their stored columns. `own_items`
// are the entries' items without the sketch keys, in entry order.
std::set<std::string> pending_column_ids(const Json& state, const Json& own_items, const StoredColumns& stored,
                                         Shape shape);

// The status line under the schedule: "Belum di-INPUT: ..." naming the marks, or empty.
std::string pending_status_text(const std::vector<std::string>& marks);

}  // namespace kalvoro::ui::column_form
