#pragma once
// Typing into a field as a user does: the old text selected, the new one typed, Enter.
#include <QString>
#include <QTest>

namespace kalvoro::test {

// Box: a QLineEdit or a spin box (anything with selectAll()).
template <class Box>
void retype(Box* box, const QString& text) {
  box->selectAll();
  QTest::keyClicks(box, text);
  QTest::keyClick(box, Qt::Key_Return);
}

}  // namespace kalvoro::test
