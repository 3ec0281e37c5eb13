#pragma once
// A launcher form for sketch tests: counts the commits it is asked for and answers as set.
#include <QObject>

#include "ui/sketches/sketch_launcher.h"

namespace kalvoro::test {

class FakeSketchLauncher : public QObject, public ui::SketchLauncher {
  Q_OBJECT
  Q_INTERFACES(kalvoro::ui::SketchLauncher)

 public:
  bool answer = true;
  int calls = 0;
  bool on_add_clicked() override {
    ++calls;
    return answer;
  }
};

}  // namespace kalvoro::test
