#pragma once
// Input to real widgets as a person gives it, for the window tests.
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

namespace kv::testing {

// Replaces the text of a box by typing.
inline void Type(QLineEdit* box, const char* text) {
  box->selectAll();
  QTest::keyClicks(box, text);
}

// Clicks a check box on its box (its centre may lie beyond the caption).
inline void Tick(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2)); }

}  // namespace kv::testing
