/*
 * Builds the look and the selection logic of the panel fields, as free functions that keep no
 * state of their own. The style helpers fill colours and font size into style sheet templates, and
 * the configure functions put those on widgets the caller passes in. What must last between calls
 * sits in the widgets: a combo box's entries carry their value as item data, and entries added for
 * unlisted values carry a flag beside it. A combo box is filled first, then configured, and can
 * then be given a value as often as needed.
 */
#include "ui/sketches/grid_sketch_fields.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QPalette>

#include <algorithm>

#include "core/common/convert.h"
#include "core/common/text.h"

namespace kalvoro::ui::grid_sketch {
namespace {

constexpr int kMaxVisibleRows = 12;
// Entries added for a stored value the list lacks carry this flag.
constexpr int kExtraEntryRole = Qt::UserRole + 7;
const char* const kFieldText = "#203d67";
const char* const kFieldBorder = "#cfd9e8";
const char* const kSelection = "#2f6fd6";

// The row becomes the view's current index and its only selected row.
void make_current_row(QListView* view, int row, int column) {
  // A combo box without a selection reports row -1, which is ignored here.
  if (view == nullptr || view->model() == nullptr || row < 0) return;
  const QModelIndex index = view->model()->index(row, column);
  if (!index.isValid()) return;
  view->setCurrentIndex(index);
  if (QItemSelectionModel* selection = view->selectionModel()) {
    selection->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
}

QString popup_style() {
  return QString(
             "QListView { background: #ffffff; color: %1; border: 1px solid %2; outline: 0; padding: 2px;"
             " font-size: 12px; font-weight: 600; }\n"
             "QListView::item { padding: 5px 8px; min-height: 22px; }\n"
             "QListView::item:selected, QListView::item:selected:!focus { background: %3; color: #ffffff; }\n"
             "QListView::item:hover { background: #edf4ff; color: %1; }")
      .arg(kFieldText, kFieldBorder, kSelection);
}

// The three colours fill %1 to %3 in one pass, and the number then goes to the lowest marker left,
// %4, giving "font-size: 11px".
QString combo_style() {
  return QString(
             "QComboBox { background: #ffffff; color: %1; border: 1px solid %2; border-radius: 8px;"
             " padding: 1px 6px; font-size: %4px; font-weight: 600; }\n"
             "QComboBox:disabled { background: #eef1f5; color: #8a97ab; }\n"
             "QComboBox QAbstractItemView { background: #ffffff; color: %1; border: 1px solid %2;"
             " selection-background-color: %3; selection-color: #ffffff; }\n"
             "QComboBox::drop-down { width: 14px; border: none; }\n"
             "QComboBox::down-arrow { width: 7px; height: 7px; }")
      .arg(kFieldText, kFieldBorder, kSelection)
      .arg(_FIELD_FONT_PX);
}

// Integers are tested first because is_number() holds for them too; as long long they keep digits
// a double would lose above 2^53. Whatever is not a number, null and booleans included, is stored
// as its text.
QVariant variant_of(const Json& value) {
  if (value.is_number_integer()) return QVariant::fromValue(value.get<long long>());
  if (value.is_number()) return QVariant(value.get<double>());
  return QVariant(to_qstring(to_text(value)));
}

// Numbers compare by value, so an entry holding 5, 5.0 or the text "5" matches 5, with no
// tolerance for rounding. Other values compare as case-sensitive text, where an entry without data
// counts as empty text.
bool same_value(const QVariant& entry, const Json& value) {
  if (value.is_number()) {
    bool ok = false;
    const double number = entry.toDouble(&ok);
    // A failed conversion yields 0, so without ok an entry such as "abc" would match the value 0.
    return ok && number == value.get<double>();
  }
  return entry.toString() == to_qstring(to_text(value));
}

}  // namespace

// Tries the entry data, then the entry text, then adds an entry. With entries 10 and 12, the value
// 14 is appended at index 2; a later call with 12 removes it and selects index 1.
void _select_combo_value(QComboBox* combo, const Json& value, const QString& extra_text, bool text_fallback) {
  if (combo == nullptr) return;
  // Runs backwards because removing an entry shifts those after it. An extra entry that equals the
  // value stays and is found by the next loop, so repeated calls add no duplicate. Removing the
  // current entry can already change the box's index before the final choice is made.
  for (int i = combo->count() - 1; i >= 0; --i) {
    if (combo->itemData(i, kExtraEntryRole).toBool() && !same_value(combo->itemData(i), value)) combo->removeItem(i);
  }
  for (int i = 0; i < combo->count(); ++i) {
    if (same_value(combo->itemData(i), value)) {
      combo->setCurrentIndex(i);
      return;
    }
  }
  const QString text = to_qstring(trim(to_text(value)));
  if (text_fallback && !text.isEmpty()) {
    for (int i = 0; i < combo->count(); ++i) {
      if (combo->itemText(i).compare(text, Qt::CaseInsensitive) == 0) {
        combo->setCurrentIndex(i);
        return;
      }
    }
  }
  // The current index is left alone here, though outdated extra entries are already gone. Without
  // text_fallback an unmatched empty value does get an entry.
  if (text_fallback && text.isEmpty() && !value.is_number()) return;
  // The value goes in as the entry's default data, where same_value looks for it on the next call.
  combo->addItem(extra_text, variant_of(value));
  combo->setItemData(combo->count() - 1, true, kExtraEntryRole);
  combo->setCurrentIndex(combo->count() - 1);
}

ButtonColors input_button_colors() {
  ButtonColors colors;
  colors.background = "#e1bf39";
  colors.border = "#b28f1b";
  colors.text_color = "#20314a";
  return colors;
}

// The values are positional, in the order of the ButtonColors fields; reordering those fields
// would silently swap colours.
ButtonColors insert_toggle_colors() {
  return ButtonColors{"#345d98", "#4f91d8", "#ffffff", "#4e8ed6", "#2f6fb6", "#78bcff"};
}

// The checked rule stands last, so it wins over hover and pressed when several states hold at
// once.
QString _button_style(const ButtonColors& colors) {
  return QString(
             "QPushButton { background: %1; color: %3; border: 1px solid %2; border-radius: 10px;"
             " font-weight: 700; font-size: 11px; padding: 6px 10px; min-height: 16px; }\n"
             "QPushButton:hover { background: %4; }\n"
             "QPushButton:pressed { background: %5; }\n"
             "QPushButton:checked { background: %6; }")
      .arg(colors.background, colors.border, colors.text_color, colors.hover_background, colors.pressed_background,
           colors.checked_background);
}

void _configure_combo_box(QComboBox* box, int width) {
  if (box == nullptr) return;
  box->setFixedSize(width, _FIELD_HEIGHT);

  auto* view = new QListView(box);
  // The view emits entered only while mouse tracking is on; without it the hover connection below
  // would stay silent.
  view->setMouseTracking(true);
  view->setSpacing(4);
  view->setUniformItemSizes(true);
  view->setFixedWidth(width);
  view->setTextElideMode(Qt::ElideNone);
  view->setStyleSheet(popup_style());
  QPalette palette = view->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Highlight, QColor(kSelection));
    palette.setColor(group, QPalette::HighlightedText, QColor("#ffffff"));
  }
  view->setPalette(palette);
  // This hands the box's model to the view, so it must come before make_current_row, which does
  // nothing without a model.
  box->setView(view);
  // The count is taken now: 30 entries give 12 rows, 5 give 5 and none gives 1. Entries added
  // later do not raise it.
  box->setMaxVisibleItems(std::max(1, std::min(box->count(), kMaxVisibleRows)));

  QObject::connect(view, &QListView::entered, view, [view](const QModelIndex& index) {
    if (index.isValid()) make_current_row(view, index.row(), index.column());
  });
  // The view is the context object of both connections, so they end when it is destroyed.
  QObject::connect(box, &QComboBox::currentIndexChanged, view,
                   [box, view](int row) { make_current_row(view, row, box->modelColumn()); });
  // The signal reports only later changes, so the index the box already has is passed on by hand.
  make_current_row(view, box->currentIndex(), box->modelColumn());

  box->setStyleSheet(combo_style());
}

void _configure_number_box(QAbstractSpinBox* box, int width) {
  if (box == nullptr) return;
  box->setFixedSize(width, _FIELD_HEIGHT);
  box->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  box->setStyleSheet(QString());
  // The text field is the spin box's inner child, styled separately from the frame and arrows.
  if (auto* editor = box->findChild<QLineEdit*>()) {
    editor->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The editor's own colour would hide a disabled box: it greys as the disabled combos do.
    editor->setStyleSheet(QString("QLineEdit { border: none; background: transparent; color: %1; padding: 0 2px;"
                                  " font-size: %2px; font-weight: 600; }\n"
                                  "QLineEdit:disabled { color: #8a97ab; }")
                              .arg(kFieldText)
                              .arg(_FIELD_FONT_PX));
  }
}

// The group must not be null. Its sheet also reaches the labels inside it, and the top margin
// makes room for the title.
void _style_frame_group(QGroupBox* group, int min_width) {
  group->setMinimumWidth(min_width);
  group->setStyleSheet(
      "QGroupBox { background: #ffffff; border: 1px solid #dfe7f2; border-radius: 14px; margin-top: 9px;"
      " padding-top: 2px; }\n"
      "QGroupBox::title { subcontrol-origin: margin; left: 12px; padding: 0 6px; background: #f7faff;"
      " color: #1d4068; font-size: 11px; font-weight: 700; }\n"
      "QLabel { color: #406084; font-weight: 600; font-size: 11px; }");
}

// The card has no parent yet, so the caller must place or own it. Adding the field to the layout
// makes it a child of the card, which then deletes it.
QWidget* _card_field(const QString& title, QWidget* widget) {
  auto* card = new QWidget;
  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(6, 0, 6, 0);
  layout->setSpacing(4);
  auto* caption = new QLabel(title);
  caption->setAlignment(Qt::AlignCenter);
  caption->setStyleSheet("font-size: 11px; color: #406084; font-weight: 600;");
  layout->addWidget(caption, 0, Qt::AlignHCenter);
  layout->addWidget(widget, 0, Qt::AlignHCenter);
  return card;
}

// Returned without a parent for the caller to place; only the height is fixed, so a layout may
// stretch the width.
QLineEdit* _make_text_input(bool read_only) {
  auto* edit = new QLineEdit;
  edit->setReadOnly(read_only);
  edit->setFixedHeight(_FIELD_HEIGHT);
  edit->setStyleSheet(QString("QLineEdit { background: #ffffff; color: #203d67; border: 1px solid #cfd9e8;"
                              " border-radius: 8px; padding: 1px 6px; font-size: %1px; font-weight: 600; }\n"
                              "QLineEdit:focus { border: 1px solid #4d78b8; }")
                          .arg(_FIELD_FONT_PX));
  return edit;
}

}  // namespace kalvoro::ui::grid_sketch
