#include "ui/kit/themed_message_box.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QSpacerItem>
#include <QWindow>

#include <algorithm>

#include "ui/kit/branding.h"

namespace kalvoro::ui {

const char* const MESSAGE_BOX_STYLE = R"(
QMessageBox {
  background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #eff4fb, stop:1 #dde7f3);
  border: 1px solid #c4d0e2;
  border-radius: 18px;
}
QMessageBox QLabel {
  color: #1f3558;
  font-size: 10px;
  font-weight: 500;
  min-width: 0px;
  padding-right: 6px;
}
QMessageBox QLabel#qt_msgbox_label {
  color: #17314f;
  font-size: 13px;
  font-weight: 600;
  min-width: 0px;
  padding: 0px 6px 2px 10px;
}
QMessageBox QLabel#qt_msgbox_informativelabel {
  color: #44607f;
  font-size: 10px;
  font-weight: 500;
  min-width: 0px;
  padding: 0px 6px 0px 10px;
}
QMessageBox QPushButton {
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #355884, stop:1 #27456d);
  color: #ffffff;
  border: 1px solid #244263;
  border-radius: 11px;
  padding: 8px 18px;
  font-size: 10px;
  font-weight: 700;
  min-width: 108px;
}
QMessageBox QPushButton:hover {
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #426998, stop:1 #30527e);
}
)";

std::optional<QRect> _available_dialog_area(const QWidget* dialog, const QWidget* parent) {
  if (parent) {
    const QWidget* top = parent->window();
    if (top && top->windowHandle() && top->windowHandle()->screen())
      return top->windowHandle()->screen()->availableGeometry();
  }
  if (dialog && dialog->screen()) return dialog->screen()->availableGeometry();
  if (QScreen* primary = QGuiApplication::primaryScreen()) return primary->availableGeometry();
  return std::nullopt;
}

void _center_dialog(QWidget* dialog, const QWidget* parent) {
  if (!dialog) return;
  const std::optional<QRect> area = _available_dialog_area(dialog, parent);
  if (!area) return;
  QRect frame = dialog->frameGeometry();
  frame.moveCenter(area->center());
  dialog->move(std::max(area->left(), frame.left()), std::max(area->top(), frame.top()));
}

int _target_box_width(const std::optional<QRect>& area) {
  if (!area) return 620;
  return std::max(480, std::min(660, static_cast<int>(0.52 * area->width())));
}

MessageBoxWidths message_box_widths(int target_width, int widest_icon) {
  MessageBoxWidths widths;
  widths.target = target_width;
  widths.minimum = std::max(520, std::min(580, target_width));
  widths.text_maximum = std::max(300, target_width - std::max(240, widest_icon + 140));
  return widths;
}

ThemedMessageBox::ThemedMessageBox(QWidget* parent) : QMessageBox(parent) {
  setWindowIcon(create_brand_icon());
  setStyleSheet(MESSAGE_BOX_STYLE);
  setTextFormat(Qt::PlainText);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setSizeGripEnabled(false);
}

void ThemedMessageBox::_polish_content(const std::optional<QRect>& area) {
  polishing_ = true;
  const int target = _target_box_width(area);

  const QList<QLabel*> labels = findChildren<QLabel*>();
  int widest_icon = 0;
  for (QLabel* label : labels) {
    const QPixmap picture = label->pixmap();
    if (picture.isNull()) continue;
    const int picture_width = qRound(picture.deviceIndependentSize().width());
    label->setFixedWidth(picture_width + 18);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    widest_icon = std::max(widest_icon, picture_width);
  }
  const MessageBoxWidths widths = message_box_widths(target, widest_icon);
  for (QLabel* label : labels) {
    if (!label->pixmap().isNull()) continue;
    // Informative text as well as the main text: never interpreted as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setMinimumWidth(0);
    label->setMaximumWidth(widths.text_maximum);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  }

  add_surplus_column();
  if (QLayout* box_layout = layout()) {
    box_layout->setSizeConstraint(QLayout::SetFixedSize);
    box_layout->activate();
  }
  // The fixed-size constraint pins the box to its hint; the width rules take over here.
  setMinimumSize(0, 0);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  if (QLayout* box_layout = layout()) box_layout->setSizeConstraint(QLayout::SetDefaultConstraint);
  setMinimumWidth(widths.minimum);
  setMaximumWidth(widths.target);
  adjustSize();
  const QSize hint = sizeHint();
  const int width = std::min(widths.target, std::max(minimumWidth(), hint.width()));
  // The natural height at the chosen width: wrapped text needs fewer lines when wider.
  const int height = layout() && layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : hint.height();
  resize(width, height);
  // Our own label changes queue layout requests that would let the toolkit size the box
  // again; the rules above are final for this show.
  QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
  polishing_ = false;
}

void ThemedMessageBox::add_surplus_column() {
  // Width the capped text labels cannot take would otherwise widen the icon column and
  // push the text away from its icon; an empty column right of the text takes it.
  auto* grid = qobject_cast<QGridLayout*>(layout());
  if (surplus_column_added_ || !grid) return;
  int text_column = -1;
  QWidget* buttons = nullptr;
  for (int index = 0; index < grid->count(); ++index) {
    QWidget* widget = grid->itemAt(index)->widget();
    if (!widget) continue;
    int row = 0, column = 0, row_span = 0, column_span = 0;
    grid->getItemPosition(index, &row, &column, &row_span, &column_span);
    if (widget->objectName() == "qt_msgbox_label") text_column = column;
    if (qobject_cast<QDialogButtonBox*>(widget)) buttons = widget;
  }
  if (text_column < 0) return;
  const int surplus_column = grid->columnCount();
  grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, surplus_column);
  // The text takes width first, up to its cap; the empty column takes the rest.
  grid->setColumnStretch(text_column, 1);
  if (buttons) {
    const int index = grid->indexOf(buttons);
    int row = 0, column = 0, row_span = 0, column_span = 0;
    grid->getItemPosition(index, &row, &column, &row_span, &column_span);
    grid->removeWidget(buttons);
    grid->addWidget(buttons, row, column, row_span, surplus_column + 1 - column);
  }
  surplus_column_added_ = true;
}

void ThemedMessageBox::polish_for_current_screen() {
  _polish_content(_available_dialog_area(this, parentWidget()));
}

void ThemedMessageBox::showEvent(QShowEvent* event) {
  QMessageBox::showEvent(event);
  polish_for_current_screen();
  _center_dialog(this, parentWidget());
}

bool ThemedMessageBox::event(QEvent* event) {
  const bool handled = QMessageBox::event(event);
  // The toolkit re-sizes a visible box on every layout request; put the rules back.
  if (event->type() == QEvent::LayoutRequest && isVisible() && !polishing_) polish_for_current_screen();
  return handled;
}

}  // namespace kalvoro::ui
