/*
 * Runs one notice through a cycle of show, hold, fade and hide. show_message cancels whatever the
 * previous message left running, sizes the frame to the new text and starts a single-shot timer;
 * the timer starts the fade, and the end of the fade hides the widget. The timer, the animation
 * and _fading_out together hold the state of this cycle, so a new message resets all three before
 * it touches the text. Only the size is set here, not the position.
 */
#include "ui/shell/success_toast.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QTimer>

#include <algorithm>

namespace kalvoro::ui {

SuccessToast::SuccessToast(QWidget* parent) : QFrame(parent) {
  setObjectName("SuccessToast");
  setAttribute(Qt::WA_ShowWithoutActivating, true);
  setAttribute(Qt::WA_TransparentForMouseEvents, true);
  setFocusPolicy(Qt::NoFocus);
  setFixedHeight(MINIMUM_HEIGHT);
  setStyleSheet(
      "#SuccessToast { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 rgba(27, 47, 78, 244),"
      " stop:1 rgba(18, 34, 59, 244)); border: 1px solid rgba(224, 195, 93, 200); border-radius: 16px; }"
      "#ToastIcon { color: #f1d06d; font-size: 15px; font-weight: 800; background: transparent; }"
      "#ToastText { color: #f6f8ff; font-size: 12px; font-weight: 700; background: transparent; }");

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(16, 12, 16, 12);
  layout->setSpacing(10);
  auto* icon = new QLabel("+", this);
  icon->setObjectName("ToastIcon");
  icon->setAlignment(Qt::AlignCenter);
  icon->setFixedWidth(16);
  message_label = new QLabel(this);
  message_label->setObjectName("ToastText");
  message_label->setWordWrap(false);
  layout->addWidget(icon);
  layout->addWidget(message_label, 1);

  // The effect sits on the frame, so one opacity value fades the background and both labels
  // together.
  opacity_effect = new QGraphicsOpacityEffect(this);
  opacity_effect->setOpacity(0.0);
  setGraphicsEffect(opacity_effect);

  fade_animation = new QPropertyAnimation(opacity_effect, "opacity", this);
  fade_animation->setDuration(FADE_DURATION_MS);
  fade_animation->setEasingCurve(QEasingCurve::InOutQuad);
  connect(fade_animation, &QPropertyAnimation::finished, this, &SuccessToast::on_fade_finished);

  hide_timer = new QTimer(this);
  hide_timer->setSingleShot(true);
  connect(hide_timer, &QTimer::timeout, this, &SuccessToast::start_fade_out);
  hide();
}

int SuccessToast::toast_width_for(int preferred_width) {
  // 300 gives 306, 100 is raised to 220 and 500 is cut to 420.
  return std::max(MINIMUM_WIDTH, std::min(MAXIMUM_WIDTH, preferred_width + 6));
}

int SuccessToast::visible_time_for(int duration_ms) {
  // The fade counts as part of the duration: 2000 gives 1150 ms of hold plus 850 ms of fade. A
  // short duration runs over instead: 1000 leaves 150, which is raised to 600.
  return std::max(MINIMUM_VISIBLE_MS, duration_ms - FADE_DURATION_MS);
}

void SuccessToast::show_message(const QString& message, int duration_ms) {
  hide_timer->stop();
  fade_animation->stop();
  _fading_out = false;

  // Measured on one line in the style sheet's font (a hidden toast is not polished yet);
  // a message wider than the widest toast wraps and the toast grows to its lines.
  message_label->setWordWrap(false);
  message_label->setText(message);
  ensurePolished();
  // Lifts the fixed size left by the constructor or the previous message before measuring again.
  setMinimumSize(0, 0);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  layout()->invalidate();
  const int width = toast_width_for(sizeHint().width());
  // Wrapping goes on only once the width is known, because the size hint of a wrapping label is no
  // longer its one-line width. heightForWidth then answers the height of the wrapped lines.
  message_label->setWordWrap(true);
  layout()->invalidate();
  setFixedSize(width, std::max(MINIMUM_HEIGHT, heightForWidth(width)));

  opacity_effect->setOpacity(1.0);
  show();
  raise();
  hide_timer->start(visible_time_for(duration_ms));
}

void SuccessToast::start_fade_out() {
  _fading_out = true;
  fade_animation->stop();
  fade_animation->setStartValue(1.0);
  fade_animation->setEndValue(0.0);
  fade_animation->start();
}

void SuccessToast::on_fade_finished() {
  // Hides only for a fade that start_fade_out began and show_message has not cancelled since.
  if (!_fading_out) return;
  hide();
  _fading_out = false;
}

}  // namespace kalvoro::ui
