#pragma once
// What the architecture window tests share: a two-segment masonry wall sketch and the
// text of the window's success toast.
#include <QLabel>

#include "core/common/json.h"
#include "ui/shell/main_window.h"
#include "ui/shell/success_toast.h"

namespace kalvoro::ui::test {

inline const Json kWall = Json::parse(R"({"segments": [
    {"start_x": 0, "start_y": 0, "end_x": 4, "end_y": 0, "length_m": 4.0, "height_m": 3.0},
    {"start_x": 4, "start_y": 0, "end_x": 4, "end_y": 2.5, "length_m": 2.5, "height_m": 3.0}]})");

inline QString toast_text(MainWindow* window) {
  return window->success_toast ? window->success_toast->message_label->text() : QString();
}

}  // namespace kalvoro::ui::test
