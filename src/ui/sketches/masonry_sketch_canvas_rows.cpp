// The canvas's rows: what the owner hands in, and what each row gives the chain (its mark,
// end nodes and world path), read again only for rows that changed.
#include <QSet>

#include "core/common/text.h"
#include "core/geometry/segment_chain.h"
#include "core/geometry/segment_rows.h"
#include "core/geometry/segment_view.h"
#include "ui/sketches/masonry_sketch_canvas.h"

namespace kalvoro::ui {

namespace seg = geometry::segment;

namespace {

// A value that is no array becomes an empty one, so the code below can size and index the result
// without asking again.
Json array_copy(const Json& rows) { return rows.is_array() ? rows : Json::array(); }

}  // namespace

// Works in one of two ways. When the count and the prefix are those of the last call, rows are
// compared one by one and only the differing ones are replaced and queued in changed_rows_.
// Otherwise the whole list is marked and stored anew. Markers, finish map and selection are then
// replaced in both cases.
void MasonrySketchCanvas::set_sketch_data(const Json& segments, const Json& openings, const Json& practical_columns,
                                          const Json& main_columns, const Json& practical_beams,
                                          const Json& finish_assignments, int selected_segment_index,
                                          const std::set<int>& selected_segment_indices,
                                          const QString& selected_node_key) {
  // Only the rows that differ from what the owner handed in last are copied and marked.
  const bool same_count = segments.is_array() && given_rows_ && given_rows_->size() == segments.size() &&
                          _segments.size() == segments.size() && given_prefix_ == _segment_prefix;
  if (same_count) {
    for (size_t i = 0; i < segments.size(); ++i) {
      // Compared with the row as the owner gave it, not with _segments, whose rows carry a
      // backfilled mark and would differ from an unmarked row on every call.
      if (segments[i] == (*given_rows_)[i]) continue;
      (*given_rows_)[i] = segments[i];
      Json row = segments[i];
      seg::_backfill_segment_base_mark(row, to_utf8(_segment_prefix));
      _segments[i] = std::move(row);
      changed_rows_.push_back(i);
    }
  } else {
    // The unmarked copy is what later calls compare with, so the marks go into _segments and this
    // copy is kept as given.
    Json given = array_copy(segments);
    _segments = seg::_backfill_segment_base_marks(given, to_utf8(_segment_prefix));
    rows_changed();
    given_rows_ = std::move(given);
    given_prefix_ = _segment_prefix;
  }
  // Markers are few beside the rows; unchanged lists are not copied again.
  for (auto [list, given] : {std::pair{&_openings, &openings}, std::pair{&_kp, &practical_columns},
                             std::pair{&_k, &main_columns}, std::pair{&_bp, &practical_beams}}) {
    // The second test catches a list that equals the input without being an array: null against
    // null is equal, yet must still become an empty array.
    if (!(*list == *given) || !list->is_array()) *list = array_copy(*given);
  }
  _finish_assignment_map = seg::_finish_assignment_map(finish_assignments);
  const int count = static_cast<int>(_segments.size());
  _selected_segment_index = selected_segment_index;
  _selected_segment_indices.clear();
  // Indexes beyond the new rows are dropped: with 3 rows, {1, 5} leaves {1}. The primary index is
  // stored above as given, so its readers have to check its range themselves.
  for (int index : selected_segment_indices) {
    if (index >= 0 && index < count) _selected_segment_indices.insert(index);
  }
  if (selected_segment_index >= 0 && selected_segment_index < count) {
    _selected_segment_indices.insert(selected_segment_index);
  }
  _selected_node_key = selected_node_key.isEmpty() ? std::nullopt : std::optional<QString>(selected_node_key);
  _blocked_main_column_node_key.reset();
  update();
}

// The set already iterates in ascending order, so no sort is needed. The range is checked again
// here because the rows may have changed since the set was filled.
QList<int> MasonrySketchCanvas::_selected_segment_indices_sorted() const {
  QList<int> indices;
  const int count = static_cast<int>(_segments.size());
  for (int index : _selected_segment_indices) {
    if (index >= 0 && index < count) indices.append(index);
  }
  return indices;
}

// ---- overridable geometry -------------------------------------------------------------

std::vector<QPointF> MasonrySketchCanvas::_world_points() const {
  // The paths kept with the rows serve only while they match _segments. An empty chain also goes
  // to the chain's rule, which decides what a sketch without rows yields.
  if (!rows_checked_ || row_facts_.size() != _segments.size() || row_facts_.empty()) {
    return seg::_chain_world_points(_segments);
  }
  // As the chain's rule gives them, from the paths read with each row.
  size_t total = 0;
  for (const RowFacts& facts : row_facts_) total += facts.world_path.size();
  std::vector<QPointF> points;
  points.reserve(total);
  for (const RowFacts& facts : row_facts_) {
    points.insert(points.end(), facts.world_path.begin(), facts.world_path.end());
  }
  return points;
}

// The result is kept until nodes_generation_ moves, so repeated calls on an unchanged chain only
// copy the stored list. Without current row facts the nodes are worked out afresh and nothing is
// stored.
std::vector<std::pair<QString, QPointF>> MasonrySketchCanvas::_world_nodes() const {
  if (!rows_checked_ || row_facts_.size() != _segments.size()) {
    std::vector<std::pair<QString, QPointF>> nodes;
    for (auto& [key, point] : seg::_chain_world_nodes(_segments)) nodes.emplace_back(to_qstring(key), point);
    return nodes;
  }
  if (chain_nodes_generation_ != nodes_generation_) {
    // Unique by key in first-seen order, each start then end, as the chain's rule gives them.
    chain_nodes_.clear();
    // Rows joined end to end share their nodes: 3 rows have 4. Separate rows have more, and the
    // vector then simply grows.
    chain_nodes_.reserve(row_facts_.size() + 1);
    QSet<QString> seen;
    seen.reserve(static_cast<qsizetype>(2 * row_facts_.size()));
    for (const RowFacts& facts : row_facts_) {
      for (const auto& [key, point] :
           {std::pair{&facts.start_key, facts.start}, std::pair{&facts.end_key, facts.end}}) {
        // An unchanged size after the insert means the key was there already, so one lookup does
        // both test and insert. The point met first for a key is the one kept.
        const qsizetype before = seen.size();
        seen.insert(*key);
        if (seen.size() != before) chain_nodes_.emplace_back(*key, point);
      }
    }
    chain_nodes_generation_ = nodes_generation_;
  }
  return chain_nodes_;
}

// A different count moves both generations on, so nodes and codes are rebuilt even if no remaining
// row reads differently.
void MasonrySketchCanvas::resize_row_facts(size_t count) {
  if (row_facts_.size() == count) return;
  row_facts_.resize(count);
  ++nodes_generation_;
  ++marks_generation_;
}

// Reads one row into its facts and moves a generation on only if a value it covers really changed;
// an edit that touches neither mark nor ends leaves the cached nodes and codes in use. The index
// must already be inside row_facts_.
void MasonrySketchCanvas::take_row_facts(size_t index, const Json& row) {
  RowFacts& facts = row_facts_[index];
  // The stamp rises on every read, even when all values turn out the same.
  facts.stamp = ++row_stamps_;
  const QString mark = to_qstring(seg::_segment_base_mark(row, to_utf8(facts_prefix_)));
  if (mark != facts.mark) {
    facts.mark = mark;
    ++marks_generation_;
  }
  const double sx = seg::_row_float(row, "start_x"), sy = seg::_row_float(row, "start_y");
  const double ex = seg::_row_float(row, "end_x"), ey = seg::_row_float(row, "end_y");
  const QString start_key = to_qstring(seg::_node_key(sx, sy));
  const QString end_key = to_qstring(seg::_node_key(ex, ey));
  // Exactly: QPointF's own comparison forgives tiny differences.
  if (start_key != facts.start_key || end_key != facts.end_key || sx != facts.start.x() || sy != facts.start.y() ||
      ex != facts.end.x() || ey != facts.end.y()) {
    facts.start_key = start_key;
    facts.end_key = end_key;
    facts.start = QPointF(sx, sy);
    facts.end = QPointF(ex, ey);
    ++nodes_generation_;
  }
  // Replaced without a comparison: _world_points joins the paths afresh on each call, so no
  // generation depends on them.
  facts.world_path = seg::_segment_view_path(row);
}

// Hands over the pending changes once and clears them, so a second call reports only what came
// later. When all is set the row list stays empty, and the caller has to read every row.
MasonrySketchCanvas::ChangedRows MasonrySketchCanvas::take_changed_rows(size_t read_count) {
  ChangedRows changed;
  changed.all = rows_dirty_ || read_count != _segments.size();
  if (!changed.all) changed.rows = std::move(changed_rows_);
  changed_rows_.clear();
  rows_dirty_ = false;
  return changed;
}

quint64 MasonrySketchCanvas::row_stamp(int index) const {
  return index >= 0 && index < static_cast<int>(row_facts_.size()) ? row_facts_[static_cast<size_t>(index)].stamp : 0;
}

// Works in two steps: a new prefix re-reads the marks, then the codes are rebuilt if the marks
// moved on. The returned reference points at the cached list, whose contents a later call may
// replace.
const std::vector<QString>& MasonrySketchCanvas::chain_codes(const QString& prefix) {
  if (prefix != facts_prefix_) {
    // The prefix is the mark of rows without their own.
    facts_prefix_ = prefix;
    for (size_t i = 0; i < row_facts_.size() && i < _segments.size(); ++i) {
      row_facts_[i].mark = to_qstring(seg::_segment_base_mark(_segments[i], to_utf8(prefix)));
    }
    ++marks_generation_;
  }
  if (chain_codes_generation_ != marks_generation_) {
    // Each row's mark and its ordinal within the mark's family, as the rows' rule counts them.
    chain_codes_.clear();
    chain_codes_.reserve(row_facts_.size());
    QHash<QString, int> ordinals;
    for (const RowFacts& facts : row_facts_) {
      // A mark met first starts at 0 in the hash and is raised to 1 before use, so marks A, B, A
      // give A-1, B-1, A-2.
      const int ordinal = ++ordinals[facts.mark];
      chain_codes_.push_back(facts.mark + "-" + QString::number(ordinal));
    }
    chain_codes_generation_ = marks_generation_;
  }
  return chain_codes_;
}

bool MasonrySketchCanvas::take_rows() {
  return read_changed_rows(segments_, [this](size_t i, const Json& row) {
    PreparedSegment& segment = segments_[i];
    // Starting from a fresh value clears whatever the previous row left behind, including fields
    // not set below.
    segment = PreparedSegment();
    segment.read = true;
    segment.row = row;
    // Relies on the facts of row i having been read before this runs.
    segment.world_path = row_facts_[i].world_path;
    segment.arc = seg::_segment_geometry_type(row) == "arc";
    const seg::PointAndTangent middle = seg::_segment_world_point_and_tangent(_segments, static_cast<int>(i), 0.5);
    segment.world_mid = middle.point;
    segment.world_tangent = middle.tangent;
    segment.length_text = to_qstring(seg::_format_mm_text(seg::_row_value(row, "length_m")));
  });
}

}  // namespace kalvoro::ui
