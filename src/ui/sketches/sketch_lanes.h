#pragma once
// Lanes: a busy paint that has thousands of new looks to prepare (every label after a zoom
// step) records them on several threads of the shared pool at once. A lane draws only into
// images of its own and records what it would put on the screen; the paint puts it there,
// in order, once every lane is done, so the picture is the one a single thread draws.
#include <functional>

namespace kalvoro::ui {

// How many lanes a paint may run: the pool's threads, at most as many as
// KALVORO_PAINT_THREADS says, 0 on a single processor or when that says 1.
int paint_lane_count();
// At most `most` lanes from now on (below 2: every paint on its own thread; negative: as the
// environment says, else as many as the pool has), so that a test can set a picture drawn on
// lanes against one drawn without.
void limit_paint_lanes(int most);
// The threads a paint uses: its own and the lanes'.
int paint_thread_count();
// The cap on a paint's threads that the text of KALVORO_PAINT_THREADS sets: a whole number of
// at least 1, else -1 (no cap) for an absent, empty or unreadable text.
int paint_thread_limit_from(const char* text);

// Runs work(lane) for lane 0 .. lanes - 1 at once, lane 0 on the calling thread and the
// others on the shared pool, and returns when all have finished; the first exception a lane
// threw is thrown again here.
void run_lanes(int lanes, const std::function<void(int lane)>& work);

}  // namespace kalvoro::ui
