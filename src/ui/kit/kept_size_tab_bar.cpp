/*
 * Keeps the measured size of each tab and returns it while nothing that affects it has changed. A
 * size request builds a key from the tab's present state and compares it with the stored ones;
 * only a miss reaches the base class. Inserting or removing a tab, or a change of font, style or
 * direction, empties the store.
 */
#include "ui/kit/kept_size_tab_bar.h"

#include <QEvent>
#include <QIcon>

namespace kalvoro::ui {

namespace {

// A missing or hidden button gives an invalid size, so showing or hiding one changes the key.
QSize button_size(const QWidget* button) { return button && !button->isHidden() ? button->sizeHint() : QSize(); }

}  // namespace

KeptSizeTabBar::Measured KeptSizeTabBar::key_of(int index) const {
  Measured key;
  key.text = tabText(index);
  key.icon = tabIcon(index).cacheKey();
  key.enabled = isTabEnabled(index);
  key.shown = isTabVisible(index);
  key.current = currentIndex();
  key.count = count();
  key.left_button = button_size(tabButton(index, QTabBar::LeftSide));
  key.right_button = button_size(tabButton(index, QTabBar::RightSide));
  key.shape = shape();
  key.document_mode = documentMode();
  key.icon_size = iconSize();
  key.elide = elideMode();
  return key;
}

// The size is left out, as a key just built does not have it yet.
bool KeptSizeTabBar::Measured::same_tab(const Measured& other) const {
  return text == other.text && icon == other.icon && enabled == other.enabled && shown == other.shown &&
         current == other.current && count == other.count && left_button == other.left_button &&
         right_button == other.right_button && shape == other.shape && document_mode == other.document_mode &&
         icon_size == other.icon_size && elide == other.elide;
}

QSize KeptSizeTabBar::tabSizeHint(int index) const {
  // A negative index has no slot in the store.
  if (index < 0) return QTabBar::tabSizeHint(index);
  Measured key = key_of(index);
  if (static_cast<size_t>(index) >= measured_.size()) measured_.resize(index + 1);
  auto& kept = measured_[index];
  for (const std::optional<Measured>& measure : kept) {
    if (measure && measure->same_tab(key)) return measure->size;
  }
  key.size = QTabBar::tabSizeHint(index);
  // The newer measure moves to the second place and the older one there is dropped.
  kept[1] = std::move(kept[0]);
  kept[0] = std::move(key);
  return kept[0]->size;
}

void KeptSizeTabBar::tabInserted(int index) {
  // Indexes shift, so kept sizes would belong to other tabs.
  measured_.clear();
  QTabBar::tabInserted(index);
}

void KeptSizeTabBar::tabRemoved(int index) {
  measured_.clear();
  QTabBar::tabRemoved(index);
}

void KeptSizeTabBar::changeEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange:
    case QEvent::ApplicationFontChange:
      // Emptied before the base class runs, which may ask for sizes at once.
      measured_.clear();
      break;
    default:
      break;
  }
  QTabBar::changeEvent(event);
}

// The bar must be set before any tab is added.
KeptSizeTabWidget::KeptSizeTabWidget(QWidget* parent) : QTabWidget(parent) { setTabBar(new KeptSizeTabBar(this)); }

}  // namespace kalvoro::ui
