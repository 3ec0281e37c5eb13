/*
 * Turns the beam and tie-beam structs into ordered lists of pointers to their key values, so that
 * generic payload code can walk them without knowing field names. One template per struct serves
 * both the const and the mutable members() overload, and both splice the same twelve bars into the
 * middle. The calculation path is separate: borrow_for_calculation gathers a shorter list by hand
 * and passes it to payload_map. A new field therefore has to be entered in the member list, and
 * also in the borrow list if a calculation reads it.
 */
#include "core/engine/beam_payload.h"

#include <algorithm>
#include <vector>

#include "core/engine/payload_values.h"

namespace kalvoro::engine {

namespace {

// Bars deduces as const or non-const, so one list yields either pointer type. The order has to
// match the BARS tables and the constructor below, which pair with it by position alone.
template <class Bars>
auto bar_members(Bars& b) {
  return std::array{&b.support_top_bar, &b.support_top_dia,  &b.support_bot_bar, &b.support_bot_dia,
                    &b.support_stirrup_dia, &b.support_stirrup_space, &b.mid_top_bar, &b.mid_top_dia,
                    &b.mid_bot_bar,     &b.mid_bot_dia,      &b.mid_stirrup_dia, &b.mid_stirrup_space};
}

// The payload's values in table order: those before the bars, the twelve bars, those after.
template <std::size_t N, class Value, std::size_t Before, std::size_t After>
std::array<Value*, N> with_bars(const std::array<Value*, Before>& before, const std::array<Value*, 12>& bars,
                                const std::array<Value*, After>& after) {
  // A field left out of a list, or a KEY_COUNT not raised with it, stops the build here instead of
  // leaving null pointers at the end. It checks the number only: two swapped fields or one listed
  // twice still compile.
  static_assert(Before + 12 + After == N);
  std::array<Value*, N> out{};
  // Each copy returns where the next one starts; for a beam the leading values fill 0 to 15, the
  // bars 16 to 27 and the rest 28 to 38.
  auto it = std::copy(before.begin(), before.end(), out.begin());
  it = std::copy(bars.begin(), bars.end(), it);
  std::copy(after.begin(), after.end(), it);
  return out;
}

// Value is taken from the address of mark because that keeps the constness of p; decltype(p.mark)
// would give plain KeyValue even for a const payload.
template <class Payload>
auto beam_members(Payload& p) {
  using Value = std::remove_pointer_t<decltype(&p.mark)>;
  return with_bars<BeamPayload::KEY_COUNT, Value>(
      std::array{&p.mark, &p.floor, &p.grid, &p.qty, &p.input_mode, &p.concrete, &p.length, &p.concrete_length,
                 &p.formwork_length, &p.width, &p.height, &p.slab_thick, &p.support_count, &p.hook_overlap,
                 &p.bar_length, &p.hook_type},
      bar_members(p.bars),
      std::array{&p.left_host_mark, &p.right_host_mark, &p.internal_host_marks, &p.on_ground, &p.b0_thick,
                 &p.sketch_segments, &p.sketch_workspace_segments, &p.sketch_support_nodes, &p.sketch_summary,
                 &p.sketch_committed_marks, &p.sketch_mark_props});
}

// Here 16 values precede the bars and 10 follow them, which with the twelve bars makes 38.
template <class Payload>
auto tie_beam_members(Payload& p) {
  using Value = std::remove_pointer_t<decltype(&p.mark)>;
  return with_bars<TieBeamPayload::KEY_COUNT, Value>(
      std::array{&p.mark, &p.floor, &p.grid, &p.qty, &p.input_mode, &p.length, &p.width, &p.height,
                 &p.support_count, &p.concrete, &p.hook_overlap, &p.bar_length, &p.hook_type, &p.form_type,
                 &p.b0_thick, &p.b0_type},
      bar_members(p.bars),
      std::array{&p.start_host_mark, &p.end_host_mark, &p.internal_host_marks, &p.sketch_segments,
                 &p.sketch_workspace_segments, &p.sketch_support_nodes, &p.sketch_main_columns, &p.sketch_summary,
                 &p.sketch_committed_marks, &p.sketch_mark_props});
}

}  // namespace

// Keys are matched by index, so a BARS table in another order would silently bind a diameter to a
// bar count.
BeamLikeBars::BeamLikeBars(const std::array<const KeyDescriptor*, 12>& keys)
    : support_top_bar(*keys[0]),
      support_top_dia(*keys[1]),
      support_bot_bar(*keys[2]),
      support_bot_dia(*keys[3]),
      support_stirrup_dia(*keys[4]),
      support_stirrup_space(*keys[5]),
      mid_top_bar(*keys[6]),
      mid_top_dia(*keys[7]),
      mid_bot_bar(*keys[8]),
      mid_bot_dia(*keys[9]),
      mid_stirrup_dia(*keys[10]),
      mid_stirrup_space(*keys[11]) {}

std::array<KeyValue*, 12> BeamLikeBars::values() { return bar_members(*this); }

std::array<const KeyValue*, 12> BeamLikeBars::values() const { return bar_members(*this); }

std::array<KeyValue*, BeamPayload::KEY_COUNT> BeamPayload::members(BeamPayload& p) { return beam_members(p); }

std::array<const KeyValue*, BeamPayload::KEY_COUNT> BeamPayload::members(const BeamPayload& p) {
  return beam_members(p);
}

// Nine keys are left out, among them the input mode, the host marks and the workspace rows; a
// calculation that starts to read one of them needs it added here, or the value never comes from
// data.
BeamPayload BeamPayload::borrow_for_calculation(const Json& data) {
  BeamPayload p;
  std::vector<KeyValue*> read{&p.mark,          &p.floor,         &p.grid,           &p.qty,
                              &p.concrete,      &p.length,        &p.concrete_length, &p.formwork_length,
                              &p.width,         &p.height,        &p.slab_thick,     &p.support_count,
                              &p.bar_length,    &p.hook_type,     &p.on_ground,      &p.b0_thick,
                              &p.sketch_segments, &p.sketch_support_nodes};
  // The pointers lead into the local p, so they serve only until it is returned.
  for (KeyValue* value : p.bars.values()) read.push_back(value);
  payload_map::borrow_values(data, read);
  return p;
}

std::array<KeyValue*, TieBeamPayload::KEY_COUNT> TieBeamPayload::members(TieBeamPayload& p) {
  return tie_beam_members(p);
}

std::array<const KeyValue*, TieBeamPayload::KEY_COUNT> TieBeamPayload::members(const TieBeamPayload& p) {
  return tie_beam_members(p);
}

// Unlike the beam's list this one has form_type, and it has no slab thickness, on-ground flag or
// separate concrete and formwork lengths. b0_type is not read.
TieBeamPayload TieBeamPayload::borrow_for_calculation(const Json& data) {
  TieBeamPayload p;
  std::vector<KeyValue*> read{&p.mark,      &p.floor,     &p.grid,          &p.qty,
                              &p.concrete,  &p.length,    &p.width,         &p.height,
                              &p.support_count, &p.bar_length, &p.hook_type, &p.form_type,
                              &p.b0_thick,  &p.sketch_segments, &p.sketch_support_nodes};
  for (KeyValue* value : p.bars.values()) read.push_back(value);
  payload_map::borrow_values(data, read);
  return p;
}

}  // namespace kalvoro::engine
