// The success toast sizes itself to its whole message.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QWidget>

#include "ui/shell/success_toast.h"

namespace kalvoro::ui {
namespace {

TEST(SuccessToast, ShowsItsWholeMessage) {
  QWidget host;
  host.resize(1280, 800);
  host.show();
  SuccessToast toast(&host);
  const QString messages[] = {
      "Beam berhasil ditambahkan",
      "Pondasi Foot Plat tidak berubah, sistem tidak input ulang",
      "Kusen Pintu dan Jendela Aluminium tidak berubah, sistem tidak input ulang",
      "Kusen Pintu dan Jendela Aluminium Lantai Dua Sisi Depan tidak berubah, sistem tidak input ulang",
  };
  for (const QString& message : messages) {
    // One toast shows the four texts in turn, from short to long, so each call has to fit the size
    // anew.
    toast.show_message(message, 2200);
    QLabel* label = toast.message_label;
    // The contents rectangle leaves out the label's margins, which cannot hold text.
    const QRect room = label->contentsRect();
    // The needed space is measured with the label's own font, alignment and word wrap, at the
    // width it was given; a result larger than the room in either direction means clipped text.
    const QRect needed = label->fontMetrics().boundingRect(room, Qt::TextWordWrap | int(label->alignment()), message);
    EXPECT_LE(needed.width(), room.width()) << message.toStdString();
    EXPECT_LE(needed.height(), room.height()) << message.toStdString();
    EXPECT_LE(toast.width(), SuccessToast::MAXIMUM_WIDTH) << message.toStdString();
    EXPECT_GE(toast.height(), 50) << message.toStdString();
  }
}

}  // namespace
}  // namespace kalvoro::ui
