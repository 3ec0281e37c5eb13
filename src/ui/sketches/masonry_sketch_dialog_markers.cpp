// The markers of the workspace: adding OP, KP, BP and K to a chosen set of segments, editing,
// rotating and deleting one marker, the marker menu, and the hosting rules of main columns.
// The rules are in core/geometry/segment_markers.h.
#include <QMenu>

#include <algorithm>
#include <cmath>
#include <set>

#include "core/geometry/segment_chain.h"
#include "core/geometry/segment_interaction.h"
#include "core/geometry/segment_markers.h"
#include "core/geometry/segment_rows.h"
#include "core/geometry/sketch_rows.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/sketches/masonry_sketch_dialog.h"

namespace kalvoro::ui {
namespace {

namespace segment = kalvoro::geometry::segment;
namespace mk = kalvoro::geometry::rows::marker_keys;
namespace sk = kalvoro::geometry::rows::segment_keys;

// Adds, edits, rotates and deletes the markers that sit on wall segments. Adding runs from the
// scope question to one _add_..._to_segments method, which gives _add_markers_to_segments a rule
// that either builds a row for a segment or explains why it is skipped. Editing asks for values
// one dialog at a time and checks them before touching the row. Each change calls _push_history
// first and _refresh_view last, so a cancelled or refused command leaves no undo step. The hosting
// methods pass the dialog's rows and K boxes to the geometry functions.
constexpr double kFitTolerance = 1e-9;
constexpr int kSkippedLinesShown = 8;

// Used for the figures in messages: lengths are compared in metres but shown to the user in whole
// millimetres.
long long whole_mm(double metres) { return segment::_mm_value_from_m(metres); }

struct MarkerKind {
  const char* key;
  const char* label;
};
// The keys must be the same strings that _marker_list and the marker menu compare with. A kind
// added in one place only would get no list or no label.
constexpr MarkerKind kMarkerKinds[] = {
    {"opening", "OP"}, {"practical_column", "KP"}, {"practical_beam", "BP"}, {"main_column", "K"}};

// A new KP or BP row on its host at the ratio.
Json practical_member_row(int host, double ratio, double length_m, int width_mm, int depth_mm, bool wiremesh) {
  // One row stands for one member, hence the count of 1. The row carries size, place and mesh but
  // no concrete grade or bars; those inputs go out with the defaults maps of the payload.
  return Json{{mk::segment_index.key, host}, {mk::count.key, 1},           {mk::position_ratio.key, ratio},
              {mk::length_m.key, length_m},  {mk::width_mm.key, width_mm}, {mk::depth_mm.key, depth_mm},
              {mk::wiremesh.key, wiremesh}};
}

// An unknown kind gives an empty label. The menu asks for one only after _marker_list has accepted
// the kind.
QString label_of(const QString& kind) {
  for (const MarkerKind& item : kMarkerKinds)
    if (kind == item.key) return item.label;
  return {};
}

}  // namespace

// The lists are matched to the model by position, so their order here must follow the order of the
// model's members. _set_sketch_model goes by name and doesn't depend on it.
geometry::segment::SketchModel MasonrySketchDialog::_sketch_model() const {
  return {_segments, _openings, _practical_columns, _practical_beams, _main_columns, _finish_assignments};
}

// Replaces all six lists together, because markers and finishes refer to segments by index. It
// neither stores history nor redraws; that is left to the caller.
void MasonrySketchDialog::_set_sketch_model(const geometry::segment::SketchModel& model) {
  _segments = model.segments;
  _openings = model.openings;
  _practical_columns = model.practical_columns;
  _practical_beams = model.practical_beams;
  _main_columns = model.main_columns;
  _finish_assignments = model.finish_assignments;
}

// Gives the dialog's own list and not a copy, so a change through the pointer is a change to the
// sketch. An unknown kind gives null, which callers must test before use.
Json* MasonrySketchDialog::_marker_list(const QString& kind) {
  if (kind == "opening") return &_openings;
  if (kind == "practical_column") return &_practical_columns;
  if (kind == "practical_beam") return &_practical_beams;
  if (kind == "main_column") return &_main_columns;
  return nullptr;
}

// ---- hosting rules --------------------------------------------------------------------

std::vector<int> MasonrySketchDialog::_selected_scope_segment_indexes() const {
  // The set removes duplicates and puts the indexes in ascending order. Selected segments 4 and 2
  // with host 2 give 2, 4, and any index beyond the present segments is dropped at the end.
  std::set<int> indexes(_selected_segment_indices.begin(), _selected_segment_indices.end());
  if (_selected_segment_host() >= 0) indexes.insert(_selected_segment_host());
  std::vector<int> out;
  for (const int index : indexes)
    if (index >= 0 && index < static_cast<int>(_segments.size())) out.push_back(index);
  return out;
}

// The selected node counts only if the caller asks for it and the user picked it explicitly.
// Otherwise no preference is passed and the geometry function chooses from the segment and the
// existing columns alone.
QString MasonrySketchDialog::_preferred_main_column_node_key(int segment_index, bool prefer_selected_node) const {
  std::optional<std::string> preferred;
  if (prefer_selected_node && _selected_node_explicit && _selected_node_key)
    preferred = _selected_node_key->toStdString();
  return QString::fromStdString(
      segment::_preferred_main_column_node_key(_segments, _main_columns, segment_index, preferred));
}

double MasonrySketchDialog::_main_column_projected_width_m(const Json& row, const Json& segment_row) const {
  return segment::_main_column_projected_width_m(row, segment_row, {double(k_width->value()), double(k_depth->value())});
}

double MasonrySketchDialog::_segment_angle_for_index(int segment_index) const {
  return segment::_segment_angle_for_index(_segments, segment_index);
}

// The axis comes from the argument, then from the axis list, then falls back to x. Lower case is
// applied at the end, so it covers all three sources.
double MasonrySketchDialog::_default_main_column_rotation_deg(int segment_index,
                                                              const std::optional<QString>& axis) const {
  QString name = axis.value_or(QString()).trimmed();
  if (name.isEmpty()) name = k_axis->currentData().toString().trimmed();
  if (name.isEmpty()) name = "x";
  return segment::_default_main_column_rotation_deg(_segments, segment_index, name.toLower().toStdString());
}

std::vector<int> MasonrySketchDialog::_connected_segment_indices(const QString& node_key) const {
  return segment::_connected_segment_indices(_segments, node_key.trimmed().toStdString());
}

double MasonrySketchDialog::_main_column_segment_deduct_width_m(const Json& row, int segment_index) const {
  return segment::_main_column_segment_deduct_width_m(row, _segments, segment_index,
                                                      {double(k_width->value()), double(k_depth->value())});
}

// The rows are copied into a new array. Changing them doesn't change _main_columns, and their
// position in that list isn't returned.
Json MasonrySketchDialog::_main_column_rows_for_segment(int segment_index) const {
  Json rows = Json::array();
  for (const int index : segment::_main_column_indexes_for_segment(
           _main_columns, _segments, segment_index, {double(k_width->value()), double(k_depth->value())}))
    rows.push_back(_main_columns[static_cast<size_t>(index)]);
  return rows;
}

// A blank key is never occupied, so it must not be taken as proof of a free node. The index to
// ignore lets a column be left out of the check, for instance when its own node is tested.
bool MasonrySketchDialog::_main_column_node_occupied(const QString& node_key, std::optional<int> ignore_index) const {
  const std::string key = node_key.trimmed().toStdString();
  return !key.empty() && segment::_main_column_node_occupied(_main_columns, key, ignore_index);
}

// The whole model goes in, not one list, so markers of the different kinds can be taken into
// account together.
std::vector<double> MasonrySketchDialog::_marker_ratios(int segment_index) const {
  return segment::_marker_ratios(_sketch_model(), segment_index);
}

double MasonrySketchDialog::_next_ratio(int segment_index) const {
  return segment::_next_ratio(_sketch_model(), segment_index);
}

// ---- adding to the scoped segments ----------------------------------------------------

std::optional<std::pair<QString, std::vector<int>>> MasonrySketchDialog::_prompt_segment_apply_scope(
    const QString& label) {
  // An empty result means either that no segment is active, which is reported here, or that the
  // question was cancelled, which stays silent. Callers simply stop in both cases.
  const int primary = _selected_segment_host();
  if (primary < 0) {
    themed_warning(this, "Sketch " + label, QString("Pilih segmen MW terlebih dahulu sebelum menambah %1.").arg(label));
    return std::nullopt;
  }
  const std::vector<int> selected = _selected_scope_segment_indexes();
  std::vector<int> all(_segments.size());
  for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
  const QStringList choices{QString("Segmen aktif (%1)").arg(_segment_code(primary)),
                            QString("Semua segmen terpilih (%1)").arg(selected.size()),
                            QString("Semua segmen (%1)").arg(all.size())};
  const std::optional<QString> answer = themed_get_item(this, "Tambah " + label, "Terapkan ke:", choices, 0, false);
  if (!answer) return std::nullopt;
  // The answer comes back as text, so its place in the list tells which scope was meant. The three
  // texts start differently and stay distinct even when their counts are equal. The first choice
  // and an unmatched answer both lead to the active segment.
  switch (choices.indexOf(*answer)) {
    case 1:
      return std::pair{QString("selected_segments"), selected};
    case 2:
      return std::pair{QString("all_segments"), all};
    default:
      return std::pair{QString("active_segment"), std::vector<int>{primary}};
  }
}

// Says nothing when no segment was skipped, as the new markers are then visible in the sketch.
// With skips, the wording depends on whether anything was added: a warning if not, a plain notice
// if so.
void MasonrySketchDialog::_show_scope_apply_feedback(const QString& label, int applied, const QStringList& skipped) {
  if (skipped.isEmpty()) return;
  const QStringList shown = skipped.mid(0, kSkippedLinesShown);
  if (applied <= 0) {
    themed_warning(this, "Sketch " + label, "Tidak ada segmen yang bisa diproses.\n" + shown.join('\n'));
    return;
  }
  QString text = QString("%1 segmen berhasil diproses.\n\nSegmen yang dilewati:\n").arg(applied) + shown.join('\n');
  // With 11 skipped segments, 8 reasons are listed and the last line reports 3 more. The dialog
  // therefore keeps a readable height on a large sketch.
  if (skipped.size() > kSkippedLinesShown)
    text += QString("\n... (+%1 segmen lain)").arg(skipped.size() - kSkippedLinesShown);
  themed_information(this, "Sketch " + label, text);
}

// Common path of the four marker kinds. It first asks the rule about every valid target and
// collects the rows, and only then changes the list. The return value tells whether at least one
// marker was added.
bool MasonrySketchDialog::_add_markers_to_segments(const QString& label, const std::vector<int>& indexes,
                                                   Json& list, const MarkerRule& rule) {
  // A set, so a segment named twice gets one marker and the targets are visited in ascending
  // order. Indexes outside the segments are dropped, and if none remain the method ends without a
  // message.
  const std::set<int> targets(indexes.begin(), indexes.end());
  std::vector<int> valid;
  for (const int index : targets)
    if (index >= 0 && index < static_cast<int>(_segments.size())) valid.push_back(index);
  if (valid.empty()) return false;
  // Every new marker's ratio is taken against the markers before the command.
  const geometry::segment::SketchModel before = _sketch_model();
  Json rows = Json::array();
  QStringList skipped;
  for (const int target : valid) {
    const Json& host = _segments[static_cast<size_t>(target)];
    // The rule returns a row to accept the segment. To refuse, it returns nothing and adds its
    // reason to skipped, which is the text the user sees.
    std::optional<Json> row = rule(target, host, segment::_next_ratio(before, target), skipped);
    if (row) rows.push_back(std::move(*row));
  }
  // Leaving here, before the history is touched, keeps a command that added nothing from costing
  // the user an undo step that changes nothing.
  if (rows.empty()) {
    _show_scope_apply_feedback(label, 0, skipped);
    return false;
  }
  // One entry covers the whole command, so a single undo removes the markers from all its
  // segments. It has to be stored before the first row is appended.
  _push_history();
  for (Json& row : rows) list.push_back(std::move(row));
  _refresh_view();
  // The count is still right after the rows were moved out, because moving empties the elements
  // but doesn't shorten the array.
  _show_scope_apply_feedback(label, static_cast<int>(rows.size()), skipped);
  return true;
}

// Size is read from the boxes once and applies to every target; only the host limits and the ratio
// differ from segment to segment.
bool MasonrySketchDialog::_add_openings_to_segments(const std::vector<int>& indexes) {
  const double width = segment::_length_input_to_m(opening_width->value());
  const double height = segment::_length_input_to_m(opening_height->value());
  return _add_markers_to_segments("OP", indexes, _openings, [&](int target, const Json& host, double ratio, QStringList& skipped) {
    // A host without a stored length counts as 0 m long, so an opening with any real width is
    // refused there. For the height, both a missing value and a stored 0 give the default wall
    // height.
    const double host_length = segment::_row_float(host, sk::length_m.key, 0.0);
    double host_height = segment::_row_float(host, sk::height_m.key, _default_wall_height_m);
    if (host_height == 0.0) host_height = _default_wall_height_m;
    const QString code = _segment_code(target);
    // The tolerance absorbs rounding from the unit conversion: an opening of 1.2 m still fits a
    // host that comes out a trillionth of a metre shorter. An opening of 1.2 m on a 1.0 m host is
    // skipped.
    if (width > host_length + kFitTolerance) {
      skipped << QString("- %1: lebar OP %2 mm > panjang host %3 mm").arg(code).arg(whole_mm(width)).arg(whole_mm(host_length));
      return std::optional<Json>();
    }
    if (height > host_height + kFitTolerance) {
      skipped << QString("- %1: tinggi OP %2 mm > tinggi host %3 mm").arg(code).arg(whole_mm(height)).arg(whole_mm(host_height));
      return std::optional<Json>();
    }
    return std::optional<Json>(Json{{mk::segment_index.key, target}, {mk::width_m.key, width},
                                    {mk::height_m.key, height}, {mk::qty.key, 1}, {mk::position_ratio.key, ratio}});
  });
}

bool MasonrySketchDialog::_add_practical_columns_to_segments(const std::vector<int>& indexes) {
  // At least 0.1 m, the same lower limit as the 100 mm in the edit dialog, so a new member never
  // starts below what editing would accept.
  const double length = std::max(0.1, segment::_length_input_to_m(kp_length->value()));
  return _add_markers_to_segments("KP", indexes, _practical_columns,
                                  [&](int target, const Json& host, double ratio, QStringList& skipped) {
    // The engine stands a practical column over its host's whole height.
    const double host_height = std::max(0.1, segment::_row_float(host, sk::height_m.key, _default_wall_height_m));
    // A column that exactly fills the height is accepted. Only a longer one is skipped, and the
    // other segments of the command go on.
    if (length > host_height + kFitTolerance) {
      skipped << QString("- %1: panjang KP %2 mm > tinggi host %3 mm")
                     .arg(_segment_code(target)).arg(whole_mm(length)).arg(whole_mm(host_height));
      return std::optional<Json>();
    }
    return std::optional<Json>(practical_member_row(target, ratio, length, kp_width->value(), kp_depth->value(),
                                                    kp_wiremesh->isChecked()));
  });
}

// Works like the KP version, but a beam lies along the wall, so its length is measured against the
// host's length and not its height.
bool MasonrySketchDialog::_add_practical_beams_to_segments(const std::vector<int>& indexes) {
  const double length = std::max(0.1, segment::_length_input_to_m(bp_length->value()));
  return _add_markers_to_segments("BP", indexes, _practical_beams,
                                  [&](int target, const Json& host, double ratio, QStringList& skipped) {
    // A host without a stored length is taken as 1.0 m here, the same figure
    // _edit_practical_member uses for beams, so adding and editing agree.
    const double host_length = segment::_row_float(host, sk::length_m.key, 1.0);
    if (length > host_length + kFitTolerance) {
      skipped << QString("- %1: panjang BP %2 mm > panjang host %3 mm")
                     .arg(_segment_code(target)).arg(whole_mm(length)).arg(whole_mm(host_length));
      return std::optional<Json>();
    }
    return std::optional<Json>(practical_member_row(target, ratio, length, bp_width->value(), bp_depth->value(),
                                                    bp_wiremesh->isChecked()));
  });
}

// Main columns stand on the nodes at segment ends, not at a ratio along the wall, so the rule
// ignores the ratio it is given. The host row isn't needed either.
bool MasonrySketchDialog::_add_main_columns_to_segments(const std::vector<int>& indexes, bool use_node_host) {
  QString axis = k_axis->currentData().toString().trimmed();
  if (axis.isEmpty()) axis = "x";
  const std::set<int> distinct(indexes.begin(), indexes.end());
  int valid = 0;
  for (const int index : distinct) valid += index >= 0 && index < static_cast<int>(_segments.size());
  // The selected node is honoured only if the caller asks for it or if a single valid segment is
  // meant. With several targets each one looks for its own node. Duplicates and invalid indexes
  // don't count, so the list 3, 3 is still one segment.
  const bool prefer = use_node_host || valid == 1;
  std::optional<std::string> preferred;
  if (prefer && _selected_node_explicit && _selected_node_key) preferred = _selected_node_key->toStdString();
  // Nodes this run has given a column count as taken too: never two columns on one node.
  std::set<std::string> taken;
  return _add_markers_to_segments("K", indexes, _main_columns, [&](int target, const Json&, double, QStringList& skipped) {
    // The new rows reach _main_columns only after every rule has run, so the list alone can't show
    // the nodes used earlier in this command. If walls A-B and B-C are both targets and the first
    // takes B, the second must be told through taken.
    const std::string key = segment::_preferred_main_column_node_key(_segments, _main_columns, target, preferred, taken);
    if (key.empty()) {
      skipped << QString("- %1: node start/end sudah terisi kolom K atau tidak valid.").arg(_segment_code(target));
      return std::optional<Json>();
    }
    // Has to happen before the next target is handled. The set lives in the enclosing method and
    // is captured by reference, so it lasts for the whole command.
    taken.insert(key);
    return std::optional<Json>(Json{{mk::segment_index.key, target},
                                    {mk::count.key, 1},
                                    {mk::width_mm.key, k_width->value()},
                                    {mk::depth_mm.key, k_depth->value()},
                                    {mk::axis.key, axis.toStdString()},
                                    {mk::rotation_deg.key, _default_main_column_rotation_deg(target, axis)},
                                    {mk::host_mode.key, "node"},
                                    {mk::node_key.key, key}});
  });
}

void MasonrySketchDialog::_add_opening() {
  // The scope's name isn't needed here, since the indexes already say where the openings go. The
  // main column version is the one that reads it.
  if (const auto scope = _prompt_segment_apply_scope("OP")) _add_openings_to_segments(scope->second);
}

void MasonrySketchDialog::_add_practical_column() {
  if (const auto scope = _prompt_segment_apply_scope("KP")) _add_practical_columns_to_segments(scope->second);
}

void MasonrySketchDialog::_add_practical_beam() {
  if (const auto scope = _prompt_segment_apply_scope("BP")) _add_practical_beams_to_segments(scope->second);
}

void MasonrySketchDialog::_add_main_column() {
  const auto scope = _prompt_segment_apply_scope("K");
  if (!scope) return;
  // The picked node is used only with the active segment scope. A wider scope chosen in the dialog
  // passes false, even if a node is selected.
  _add_main_columns_to_segments(scope->second, scope->first == "active_segment" && _selected_node_explicit);
}

// ---- editing one marker ---------------------------------------------------------------

void MasonrySketchDialog::_edit_opening(int index) {
  if (index < 0 || index >= static_cast<int>(_openings.size())) return;
  const Json& row = _openings[static_cast<size_t>(index)];
  // The host is checked before the first question, because without it there would be nothing to
  // measure the new size against.
  const long long host = segment::_marker_host_index(row);
  if (host < 0 || host >= static_cast<long long>(_segments.size())) {
    themed_warning(this, "Sketch OP", "Segmen host opening tidak valid.");
    return;
  }
  const int stored_width_mm = int(segment::_mm_value_from_m(segment::_row_float(row, mk::width_m.key, 1.0), 100));
  const auto width = themed_get_int(this, "Sketch OP", "Width (mm):", stored_width_mm, 100, 20000, 10);
  if (!width) return;
  const int stored_height_mm = int(segment::_mm_value_from_m(segment::_row_float(row, mk::height_m.key, 2.4), 100));
  const auto height = themed_get_int(this, "Sketch OP", "Height (mm):", stored_height_mm, 100, 10000, 10);
  if (!height) return;
  const Json& host_row = _segments[static_cast<size_t>(host)];
  // The dialogs work in whole millimetres and the row in metres: an entry of 1250 is stored as
  // 1.25. Dividing by 1000.0 and not 1000 keeps the fraction.
  const double width_m = *width / 1000.0;
  const double height_m = *height / 1000.0;
  const double host_length = segment::_row_float(host_row, sk::length_m.key, 0.0);
  double host_height = segment::_row_float(host_row, sk::height_m.key, _default_wall_height_m);
  if (host_height == 0.0) host_height = _default_wall_height_m;
  // Same limits and tolerance as when adding, so editing can't produce an opening that
  // _add_openings_to_segments would have refused for the same host.
  if (width_m > host_length + kFitTolerance) {
    themed_warning(this, "Sketch OP",
                   QString("Lebar opening (%1 mm) tidak boleh lebih besar dari lebar dinding host (%2 mm).")
                       .arg(whole_mm(width_m)).arg(whole_mm(host_length)));
    return;
  }
  if (height_m > host_height + kFitTolerance) {
    themed_warning(this, "Sketch OP",
                   QString("Tinggi opening (%1 mm) tidak boleh lebih besar dari tinggi dinding host (%2 mm).")
                       .arg(whole_mm(height_m)).arg(whole_mm(host_height)));
    return;
  }
  _push_history();
  // Only the two sizes and the quantity are written. The host and the ratio stay, so the opening
  // keeps its place on the wall.
  Json& edited = _openings[static_cast<size_t>(index)];
  edited[mk::width_m.key] = width_m;
  edited[mk::height_m.key] = height_m;
  edited[mk::qty.key] = 1;
  _refresh_view();
}

// Serves KP and BP, which differ in list, boxes and the host side they are measured against. Any
// kind other than practical_column is handled as a beam.
void MasonrySketchDialog::_edit_practical_member(const QString& kind, int index) {
  const bool column = kind == "practical_column";
  Json& list = column ? _practical_columns : _practical_beams;
  if (index < 0 || index >= static_cast<int>(list.size())) return;
  const QString title = column ? "Sketch KP" : "Sketch BP";
  // A copy, so the values offered in the three dialogs stay the same while they are open, whatever
  // happens to the list.
  const Json row = list[static_cast<size_t>(index)];
  QSpinBox* width_input = column ? kp_width : bp_width;
  QSpinBox* depth_input = column ? kp_depth : bp_depth;
  QDoubleSpinBox* length_input = column ? kp_length : bp_length;
  // A missing size is replaced by the value in the matching box. The result is rounded to a whole
  // number and raised to 50, the lowest value the dialog accepts: a stored 40 is offered as 50.
  const auto size_of = [&row](const KeyDescriptor& key, const QSpinBox* input) {
    return std::max(50, int(std::nearbyint(segment::_row_float(row, key.key, input->value()))));
  };
  const auto width = themed_get_int(this, title, "Size W (mm):", size_of(mk::width_mm, width_input), 50, 500, 1);
  if (!width) return;
  const auto depth = themed_get_int(this, title, "Size D (mm):", size_of(mk::depth_mm, depth_input), 50, 500, 1);
  if (!depth) return;
  const double offered_m =
      segment::_row_float(row, mk::length_m.key, segment::_length_input_to_m(length_input->value()));
  const auto length = themed_get_int(this, title, "Panjang (mm):", int(segment::_mm_value_from_m(offered_m, 100)), 100,
                                     50000, 10);
  if (!length) return;
  const double length_m = *length / 1000.0;
  // Unlike an opening, a member with an invalid host can still be edited. A column is then limited
  // by the default wall height and a beam by 1.0 m.
  const long long host = segment::_marker_host_index(row);
  const bool valid_host = host >= 0 && host < static_cast<long long>(_segments.size());
  const Json host_row = valid_host ? _segments[static_cast<size_t>(host)] : Json::object();
  if (column) {
    const double host_height =
        valid_host ? segment::_row_float(host_row, sk::height_m.key, _default_wall_height_m) : _default_wall_height_m;
    if (length_m > host_height + kFitTolerance) {
      themed_warning(this, title,
                     QString("Panjang KP (%1 mm) tidak boleh lebih besar dari tinggi dinding host (%2 mm).")
                         .arg(whole_mm(length_m)).arg(whole_mm(host_height)));
      return;
    }
  } else {
    const double host_length = valid_host ? segment::_row_float(host_row, sk::length_m.key, 1.0) : 1.0;
    if (length_m > host_length + kFitTolerance) {
      themed_warning(this, title,
                     QString("Panjang BP (%1 mm) tidak boleh lebih besar dari panjang dinding host (%2 mm).")
                         .arg(whole_mm(length_m)).arg(whole_mm(host_length)));
      return;
    }
  }
  // Reached only after all three answers and the length check, so neither a cancelled nor a
  // refused edit leaves an entry in the history.
  _push_history();
  Json& edited = list[static_cast<size_t>(index)];
  // Ratio, host and mesh keep their stored values; the dialogs change the size alone.
  edited[mk::count.key] = 1;
  edited[mk::length_m.key] = length_m;
  edited[mk::width_mm.key] = *width;
  edited[mk::depth_mm.key] = *depth;
  _refresh_view();
}

void MasonrySketchDialog::_edit_practical_column(int index) { _edit_practical_member("practical_column", index); }

void MasonrySketchDialog::_edit_practical_beam(int index) { _edit_practical_member("practical_beam", index); }

// There is no check against the host here, since a main column stands on a node. The limits are
// those of the dialogs: 100 to 1500 mm and -180 to 180 degrees.
void MasonrySketchDialog::_edit_main_column(int index) {
  if (index < 0 || index >= static_cast<int>(_main_columns.size())) return;
  const Json row = _main_columns[static_cast<size_t>(index)];
  // Works as for the practical members, but with 100 as the lowest value, to match the range of
  // the dialogs below.
  const auto size_of = [&row](const KeyDescriptor& key, const QSpinBox* input) {
    return std::max(100, int(std::nearbyint(segment::_row_float(row, key.key, input->value()))));
  };
  const auto width = themed_get_int(this, "Sketch K", "Size W (mm):", size_of(mk::width_mm, k_width), 100, 1500, 1);
  if (!width) return;
  const auto depth = themed_get_int(this, "Sketch K", "Size D (mm):", size_of(mk::depth_mm, k_depth), 100, 1500, 1);
  if (!depth) return;
  const auto rotation = themed_get_double(this, "Sketch K", "Rotasi (deg):", segment::_main_column_rotation_deg(row),
                                          -180.0, 180.0, 1);
  if (!rotation) return;
  _push_history();
  Json& edited = _main_columns[static_cast<size_t>(index)];
  edited[mk::count.key] = 1;
  edited[mk::width_mm.key] = *width;
  edited[mk::depth_mm.key] = *depth;
  // The angle is normalised before it is stored, as in _rotate_main_column, so both ways of
  // turning a column write the same form. The stored axis isn't changed and remains the basis for
  // a later reset.
  edited[mk::rotation_deg.key] = segment::_normalize_rotation_deg(Json(*rotation));
  _refresh_view();
}

// The short way to change the angle alone. It offers the angle now in force and leaves size, node
// and axis untouched.
void MasonrySketchDialog::_rotate_main_column(int index) {
  if (index < 0 || index >= static_cast<int>(_main_columns.size())) return;
  const auto rotation =
      themed_get_double(this, "Rotate K", "Sudut rotasi (deg):",
                        segment::_main_column_rotation_deg(_main_columns[static_cast<size_t>(index)]), -180.0, 180.0, 1);
  if (!rotation) return;
  _push_history();
  _main_columns[static_cast<size_t>(index)][mk::rotation_deg.key] = segment::_normalize_rotation_deg(Json(*rotation));
  _refresh_view();
}

// Works out the angle the column would get from its own axis and host segment. A missing, blank or
// non-text axis is read as x, so the axis list in the dialog has no say here.
double MasonrySketchDialog::_main_column_axis_rotation_deg(const Json& row) const {
  const Json& axis = segment::_row_value(row, mk::axis.key);
  const QString name = axis.is_string() ? QString::fromStdString(axis.get<std::string>()) : QString("x");
  return _default_main_column_rotation_deg(static_cast<int>(segment::_marker_host_index(row)),
                                           name.trimmed().isEmpty() ? "x" : name);
}

void MasonrySketchDialog::_reset_main_column_rotation(int index) {
  if (index < 0 || index >= static_cast<int>(_main_columns.size())) return;
  const Json& row = _main_columns[static_cast<size_t>(index)];
  const double axis_rotation = _main_column_axis_rotation_deg(row);
  // A column already at its axis angle is left alone, without a history entry. The menu makes the
  // same comparison to decide whether to offer the reset, so the two must stay in step.
  if (std::abs(segment::_main_column_rotation_deg(row) - axis_rotation) <= segment::kRotationWrapTolerance) return;
  _push_history();
  _main_columns[static_cast<size_t>(index)][mk::rotation_deg.key] = axis_rotation;
  _refresh_view();
}

// Markers behind the deleted one move up: after removing index 1 of three, the former index 2 is
// 1. An index kept from before the call may therefore point at another marker.
void MasonrySketchDialog::_delete_marker(const QString& kind, int index) {
  Json* list = _marker_list(kind);
  if (!list || index < 0 || index >= static_cast<int>(list->size())) return;
  _push_history();
  list->erase(list->begin() + index);
  _refresh_view();
}

// Builds the menu for one marker and passes the choice on to the matching method. Those methods
// check the index again themselves and store the history, so nothing is changed here.
void MasonrySketchDialog::_show_marker_context_menu(const QString& kind, int index, const QPoint& global_pos) {
  Json* list = _marker_list(kind);
  if (!list || index < 0 || index >= static_cast<int>(list->size())) return;
  const QString label = label_of(kind);
  QMenu menu(this);
  QAction* edit = menu.addAction("Edit " + label);
  // These two stay null unless the entries are really added: rotation is for main columns only,
  // and the reset only for one that has been turned away from its axis angle.
  QAction* rotate = nullptr;
  QAction* reset_rotation = nullptr;
  if (kind == "main_column") {
    rotate = menu.addAction("Rotate " + label + "...");
    const Json& row = (*list)[static_cast<size_t>(index)];
    if (std::abs(segment::_main_column_rotation_deg(row) - _main_column_axis_rotation_deg(row)) >
        segment::kRotationWrapTolerance)
      reset_rotation = menu.addAction("Reset Rotate " + label + " (Sumbu Segmen)");
  }
  QAction* remove = menu.addAction("Hapus " + label);
  QAction* chosen = exec_context_menu(menu, global_pos);
  // Must come before the comparisons below. A dismissed menu gives null, which would otherwise
  // equal the null rotate of an opening and open the rotation dialog.
  if (!chosen) return;
  if (chosen == edit) {
    if (kind == "opening") _edit_opening(index);
    if (kind == "practical_column") _edit_practical_column(index);
    if (kind == "practical_beam") _edit_practical_beam(index);
    if (kind == "main_column") _edit_main_column(index);
  } else if (chosen == rotate) {
    _rotate_main_column(index);
  } else if (chosen == reset_rotation) {
    _reset_main_column_rotation(index);
  } else if (chosen == remove) {
    _delete_marker(kind, index);
  }
}

}  // namespace kalvoro::ui
