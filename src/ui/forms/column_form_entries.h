#pragma once
// The column form's rules without widgets: its two sketch states (one per shape), the
// column entries inside them, families by base mark, renumbering, the spread of one
// entry's edit over its family, the resolved view of an entry, grid texts, the seven
// stored sketch keys, the summary line and the items one INPUT emits.
//
// A sketch state is a map: axis_segments, x_axes, y_axes, columns (the entries),
// selected_column_id, template_props, summary. Every operation takes copies and hands
// back new values or edits the state it is given; entries that are not maps are ignored.
#include <optional>
#include <string>
#include <vector>

#include "core/common/json.h"

namespace kalvoro::ui::column_form {

enum class Shape { rectangular, round };

// The keys an edit of one column copies into every column of its family.
const std::vector<std::string>& column_group_shared_keys();        // 9 keys
const std::vector<std::string>& round_column_group_shared_keys();  // 17 keys

// The empty state: no axes drawn, axes at [0.0, 6.0], no columns, empty maps.
Json empty_sketch_state();
// Columns or axis segments present, or a summary with any key.
bool has_saved_sketch(const Json& state);

// Copies of the state's entries that are maps.
Json entries(const Json& state);
// A copy of the first entry whose column_id, as text, equals the id.
std::optional<Json> entry_by_id(const Json& state, const std::string& id);
// The entry's base mark (base, else mark, else "mark") by the family rule, with the
// positional mark of fallback as fallback.
std::string base_mark(const Json& entry, long long fallback, Shape shape);
// Marks "{base}-{n}" by family in entry order; bases written back.
void renumber(Json& entries, Shape shape);
// How many entries belong to the family of the base mark.
int family_count(const Json& state, const std::string& base, Shape shape);

// Spreads an updated copy of one entry over its family and the family it moves into
// (source base: the given one, else the stored entry's); updates template_props and the
// selected id. Nothing happens on a state without entries.
void apply_shared_entry(Json& state, const Json& updated, const std::optional<std::string>& source_base = {});
void apply_shared_round_entry(Json& state, const Json& updated, const std::optional<std::string>& source_base = {});
// Puts the updated entry alone in place of the stored one with its id; renumbers.
void replace_entry(Json& state, const Json& updated, Shape shape);

// The resolved view of an entry; single_segment stands in for an entry without segments.
Json stack_seed(const Json& entry, const Json& single_segment);
Json round_stack_seed(const Json& entry, const Json& single_segment);
// The entry's own grid, else "AS{a}/AS{b}" from its node axes, else "N{row+1:02}".
std::string grid_text(const Json& state, const Json& entry, long long row, Shape shape);

// The state a sketch's applied payload gives: entries normalised and renumbered.
Json state_from_payload(const Json& payload, Shape shape);

// The seven stored sketch keys ("colSketch..." or "roundColSketch...") of the state.
Json storage_payload(const Json& state, const std::string& active_id, const Json& composed_template, Shape shape);
// The state rebuilt from stored keys.
Json state_from_saved_data(const Json& data, Shape shape);

// The sketch summary line (two lines) or the empty text.
std::string summary_text(const Json& state, Shape shape);

// One item per entry, in entry order, each with the same seven sketch keys; at most
// `limit` of them.
Json build_items(const Json& state, const Json& storage, const Json& single_segment,
                 std::size_t limit = std::size_t(-1));
Json build_round_items(const Json& state, const Json& storage, const Json& single_segment,
                       std::size_t limit = std::size_t(-1));

// The payload of the stored item with the highest id among the results of this shape
// that hold sketch columns ({element_key, source_item_id, source_data} maps).
struct SyncCandidate {
  long long item_id = 0;
  const Json* payload = nullptr;  // the stored payload, not copied
};
std::optional<SyncCandidate> newest_sketch_item(const std::vector<SyncCandidate>& candidates);

}  // namespace kalvoro::ui::column_form
