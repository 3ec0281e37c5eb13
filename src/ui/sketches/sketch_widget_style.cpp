/*
 * Gives Qt labels, buttons, number boxes, line edits and combo boxes one common look, and carries
 * table rows through combo items as JSON text. The functions keep no state of their own: each one
 * works on the widget or value it is handed, and the configuring ones return at once on a null
 * widget. A row goes into an item through `_row_item_data` and comes back through `_item_row`,
 * which turns whatever is not a JSON object into an empty one. The popup width is measured from
 * the items present at the call, so a combo filled later needs `_sync_combo_popup_width` again.
 */
#include "ui/sketches/sketch_widget_style.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QWidget>

#include <algorithm>

#include "ui/kit/window_fit.h"

namespace kalvoro::ui {
namespace {

// The combo and popup style sheets spell this same colour out in their literals, so a change here
// has to be made there too.
constexpr const char* kText = "#203d67";
constexpr const char* kFieldCaption = "#314a69";
constexpr const char* kHint = "#4f6785";

// The 18 px on the right are the drop-down button itself: this Qt sets the text beside both
// a right padding and the button, which would cut short values in the narrow boxes.
QString combo_style() {
  // One `arg` fills both places of `%1`, so the closed box and its list keep the same 12 px text.
  return QStringLiteral(
             "QComboBox { background: #ffffff; color: #203d67; border: 1px solid #cfd9e8; border-radius: 8px;"
             " font-size: %1px; font-weight: 600; padding-left: 8px; padding-right: 0px; }"
             " QComboBox:disabled { background: #f3f6fa; color: #8a97ab; }"
             " QComboBox::drop-down { border: none; width: 18px; background: transparent; }"
             " QComboBox QLineEdit { background: #ffffff; color: #203d67; border: none; padding-left: 0px; }"
             " QComboBox QAbstractItemView { font-size: %1px; font-weight: 600; }")
      .arg(ARCHITECTURE_SKETCH_COMBO_FONT_PX);
}

// The two `arg` calls fill the lowest open number in turn, first the font size, then the item
// height. A row is at least 22 px of content plus 4 px of padding above and below, 30 px in all.
QString popup_style() {
  return QStringLiteral(
             "QListView { background: #ffffff; color: #203d67; border: 1px solid #cfd9e8; outline: none;"
             " padding: 2px; font-size: %1px; font-weight: 600; }"
             " QListView::item { padding: 4px 8px; min-height: %2px; }"
             " QListView::item:selected { background: #2f6fd6; color: #ffffff; }"
             " QListView::item:hover:!selected { background: #edf4ff; color: #203d67; }")
      .arg(ARCHITECTURE_SKETCH_COMBO_FONT_PX)
      .arg(ARCHITECTURE_SKETCH_COMBO_ITEM_HEIGHT);
}

// The narrow fixed-width fields read their value whole in a regular 11 px face, whatever
// bold face a surrounding group hands down.
void apply_field_font(QWidget* widget) {
  QFont font = widget->font();
  font.setPixelSize(11);
  font.setWeight(QFont::Normal);
  widget->setFont(font);
}

// With `filled` the widget also paints its own background before its content. Qt takes that fill
// from the Window role by default, which is why the role is set only then.
void apply_white_palette(QWidget* widget, bool filled) {
  if (!widget) return;
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Base, QColor("#ffffff"));
  palette.setColor(QPalette::Button, QColor("#ffffff"));
  palette.setColor(QPalette::Text, QColor(kText));
  palette.setColor(QPalette::ButtonText, QColor(kText));
  if (filled) {
    palette.setColor(QPalette::Window, QColor("#ffffff"));
    widget->setAutoFillBackground(true);
  }
  widget->setPalette(palette);
}

}  // namespace

// The label is made without a parent, so it belongs to the caller until a layout or a parent takes
// it; the other two makers below work the same way.
QLabel* _field_label(const QString& text) {
  auto* label = new QLabel(text);
  label->setStyleSheet(QStringLiteral("font-size: 12px; color: %1; font-weight: 600;").arg(kFieldCaption));
  return label;
}

QLabel* _info_label(const QString& text) {
  auto* label = new QLabel(text);
  label->setWordWrap(true);
  label->setStyleSheet(QStringLiteral("font-size: 11px; color: %1;").arg(kHint));
  return label;
}

QPushButton* _inline_action_button(const QString& text) {
  auto* button = new QPushButton(text);
  button->setCursor(Qt::PointingHandCursor);
  button->setFixedHeight(24);
  button->setStyleSheet(
      "QPushButton { background: #31588b; color: #ffffff; border: none; border-radius: 10px;"
      " padding: 2px 10px; font-weight: 600; font-size: 11px; }"
      " QPushButton:hover { background: #3b679f; }"
      " QPushButton:pressed { background: #27486f; }");
  return button;
}

void _configure_number_box(QAbstractSpinBox* box, int width) {
  if (!box) return;
  box->setFixedSize(width, 30);
  apply_field_font(box);
  box->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  // A style sheet wins over palette colours, so the widget's own sheet has to go before the white
  // palette can show.
  box->setStyleSheet(QString());
  apply_white_palette(box, false);
  // The editor field is a private child of the spin box; it is found by its type.
  if (auto* editor = box->findChild<QLineEdit*>()) {
    editor->setStyleSheet(QString());
    apply_white_palette(editor, true);
    editor->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  }
  box->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

// Only size, font and alignment change here; the edit keeps the style sheet and palette it came
// with.
void _configure_line_box(QLineEdit* edit, int width, int height) {
  if (!edit) return;
  edit->setFixedSize(width, height);
  apply_field_font(edit);
  edit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void _configure_combo_box(QComboBox* combo, int width, int height) {
  if (!combo) return;
  combo->setFixedSize(width, height);
  const QString style = combo_style();
  QString sheet = combo->styleSheet();
  // A second call finds its own rules already in the sheet and adds nothing. Rules the combo had
  // before stay in front, so at equal weight the ones added here win.
  if (!sheet.contains(style)) {
    if (!sheet.isEmpty()) sheet += '\n';
    combo->setStyleSheet(sheet + style);
  }
  auto* view = new QListView(combo);
  // Qt emits `entered` only while mouse tracking is on; without it the highlighted row would not
  // follow the pointer.
  view->setMouseTracking(true);
  view->setStyleSheet(popup_style());
  QPalette palette = view->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::Highlight, QColor("#2f6fd6"));
    palette.setColor(group, QPalette::HighlightedText, QColor("#ffffff"));
  }
  palette.setColor(QPalette::Highlight, QColor("#2f6fd6"));
  palette.setColor(QPalette::HighlightedText, QColor("#ffffff"));
  view->setPalette(palette);
  combo->setView(view);
  // The view is also the context object, so the connection ends with it and the captured pointer
  // cannot outlive it. The selection model is asked for on each hover, which keeps this working
  // after the combo's model is replaced.
  QObject::connect(view, &QAbstractItemView::entered, view, [view](const QModelIndex& index) {
    if (!index.isValid()) return;
    view->setCurrentIndex(index);
    if (QItemSelectionModel* selection = view->selectionModel())
      selection->select(index, QItemSelectionModel::ClearAndSelect);
  });
  // Comes after `setView`, since the minimum width has to land on the new list and not on the one
  // it replaced.
  _sync_combo_popup_width(combo);
}

void _configure_native_combo_box(QComboBox* combo, int width, int height) {
  if (!combo) return;
  combo->setFixedSize(width, height);
  combo->setStyleSheet(QString());
  apply_white_palette(combo, false);
  if (QAbstractItemView* view = combo->view()) {
    view->setStyleSheet(QString());
    apply_white_palette(view, false);
  }
  // Only an editable combo has a line edit; for the others this is null.
  if (QLineEdit* editor = combo->lineEdit()) {
    editor->setStyleSheet(QString());
    apply_white_palette(editor, true);
  }
  _sync_combo_popup_width(combo);
}

void _sync_combo_popup_width(QComboBox* combo, std::optional<int> min_width) {
  if (!combo) return;
  QAbstractItemView* view = combo->view();
  if (!view) return;
  const QFontMetrics metrics(view->font());
  int widest = 0;
  for (int i = 0; i < combo->count(); ++i) widest = std::max(widest, metrics.horizontalAdvance(combo->itemText(i)));
  // The largest of three widths wins. A combo fixed at 120 px asks for 148, and a longest text of
  // 130 px asks for 174, so the list gets 174 px, or 220 when that is passed as `min_width`. An
  // empty combo counts as text of width 0.
  view->setMinimumWidth(std::max({min_width.value_or(0), combo->minimumWidth() + 28, widest + 44}));
}

void _clear_tooltips_recursive(QWidget* widget, const QSet<QWidget*>& excluded) {
  if (!widget) return;
  auto clear = [&excluded](QWidget* target) {
    if (excluded.contains(target)) return;
    target->setToolTip(QString());
    target->setStatusTip(QString());
    target->setWhatsThis(QString());
  };
  // An excluded root ends the call with nothing cleared. An excluded child keeps only its own
  // tips: `findChildren` lists its descendants separately, so they are still cleared unless they
  // are excluded too.
  if (excluded.contains(widget)) return;
  clear(widget);
  for (QWidget* child : widget->findChildren<QWidget*>()) clear(child);
}

std::optional<QRect> _available_screen_geometry(const QWidget* widget) { return available_screen_area(widget); }

void _set_combo_to_data(QComboBox* combo, const QVariant& value) {
  if (!combo) return;
  int index = combo->findData(value);
  if (index < 0 && value.isValid() && !value.toString().isEmpty()) index = combo->findText(value.toString());
  // When neither data nor text matches, the current item stays as it was.
  if (index >= 0) combo->setCurrentIndex(index);
}

QVariant _row_item_data(const Json& row) { return QVariant::fromValue(QString::fromStdString(row.dump())); }

QString _trimmed_text_arg(const Json& value, const QString& fallback) {
  // A number, a null or an object counts as no text, so a JSON 12 gives the fallback and not "12".
  return _trimmed_text_arg(value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString(), fallback);
}

QString _trimmed_text_arg(const QString& value, const QString& fallback) {
  const QString text = value.trimmed();
  return text.isEmpty() ? fallback : text;
}

Json _item_row(const QVariant& data) {
  const QString text = data.toString();
  if (!text.startsWith('{')) return Json::object();
  // With exceptions turned off, broken JSON gives a discarded value, which is no object and so
  // ends as an empty row.
  Json row = Json::parse(text.toStdString(), nullptr, false);
  return row.is_object() ? row : Json::object();
}

Json _selected_combo_row(const QComboBox* combo) {
  if (!combo || combo->currentIndex() < 0) return Json::object();
  return _item_row(combo->currentData());
}

void _set_material_product_combo_options(QComboBox* combo, const Json& rows, const QString& placeholder) {
  if (!combo) return;
  {
    // Clearing and refilling would otherwise report index changes for half-built lists. Listeners
    // hear nothing of the refill, not even of the return to item 0, so a caller that depends on
    // the choice has to read it afterwards.
    const QSignalBlocker blocker(combo);
    combo->clear();
    // The empty string as data makes `_selected_combo_row` return an empty object while the
    // placeholder is chosen.
    combo->addItem(placeholder, QString());
    combo->setItemData(0, int(Qt::AlignLeft | Qt::AlignVCenter), Qt::TextAlignmentRole);
    if (rows.is_array()) {
      for (const Json& row : rows) {
        if (!row.is_object()) continue;
        auto text_of = [&row](const char* key) {
          const auto it = row.find(key);
          return it != row.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()).trimmed()
                                                    : QString();
        };
        const QString product = text_of("product_name");
        // Rows without a product name get no item, so an item's index does not give its row's
        // index: of the rows A, unnamed, B, the last sits at item 2. The row has to be read from
        // the item's data.
        if (product.isEmpty()) continue;
        const QString display = text_of("display");
        combo->addItem(display.isEmpty() ? product : display, _row_item_data(row));
        const int index = combo->count() - 1;
        combo->setItemData(index, text_of("brand"), SKETCH_PRODUCT_BRAND_ROLE);
        combo->setItemData(index, int(Qt::AlignLeft | Qt::AlignVCenter), Qt::TextAlignmentRole);
      }
    }
    combo->setCurrentIndex(0);
  }
  _sync_combo_popup_width(combo, 220);
}

}  // namespace kalvoro::ui
