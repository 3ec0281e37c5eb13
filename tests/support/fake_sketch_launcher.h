#pragma once
// A launcher form for sketch tests: counts the commits it is asked for and answers as set
// (the scripted answers first, then `answer`). Connected to a workspace's `applied`, it
// also records every payload, and notes how many had come when each commit was asked.
// It records the tie-layout payloads it is handed and offers preview calculators when set.
//
//   FakeSketchLauncher form;
//   form.answers = {false};
//   QObject::connect(dialog, &SlabSketchDialog::applied, &form, &FakeSketchLauncher::record);
#include <QObject>

#include <deque>
#include <vector>

#include "core/common/json.h"
#include "core/engine/calculator.h"
#include "ui/sketches/sketch_launcher.h"

namespace kalvoro::test {

class FakeSketchLauncher : public QObject, public ui::SketchLauncher {
  Q_OBJECT
  Q_INTERFACES(kalvoro::ui::SketchLauncher)

 public:
  bool answer = true;
  std::deque<bool> answers;
  int calls = 0;
  std::vector<Json> payloads;
  std::vector<size_t> payloads_at_call;
  // Every tie-layout payload handed over, in order.
  std::vector<Json> tie_layout_payloads;
  // Offered as the preview calculators when set.
  const engine::Calculator* tie_calculator = nullptr;
  const engine::Calculator* beam_calculator = nullptr;

  bool on_add_clicked() override {
    ++calls;
    payloads_at_call.push_back(payloads.size());
    if (answers.empty()) return answer;
    const bool scripted = answers.front();
    answers.pop_front();
    return scripted;
  }
  bool _apply_tie_layout_payload(const Json& payload) override {
    tie_layout_payloads.push_back(payload);
    return true;
  }
  const engine::Calculator* _tie_preview_calculator() const override { return tie_calculator; }
  const engine::Calculator* _beam_preview_calculator() const override { return beam_calculator; }

 public slots:
  void record(const kalvoro::Json& payload) { payloads.push_back(payload); }
};

}  // namespace kalvoro::test
