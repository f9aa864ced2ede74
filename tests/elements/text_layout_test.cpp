/*
 * Compares the project's line wrapping with Qt's own QTextLayout, and checks which wrap mode a
 * text gets. For ordinary texts, referenceLines lays out each paragraph with Qt, and wrapText and
 * countWrappedLines must give the same lines and count. Very long unbroken runs are checked by
 * their properties instead: lines are full and nothing is lost. The remaining tests put such runs
 * into the text field, the drop-down list and the grid editor, then short texts, and read back the
 * mode each editor has taken.
 */
#include "elements/element_registry.h"
#include "elements/grid/grid_parts.h"
#include "elements/text/combo_box.h"
#include "elements/text/combo_parts.h"
#include "elements/text/stextbox.h"
#include "elements/text/text_layout.h"

#include <QFontMetrics>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace tq {
namespace {

// The lines Qt's own word-boundary wrapping gives, paragraph by paragraph.
QStringList referenceLines(const QString &text, const QFont &font, int width) {
  QString t = text;
  // "\r\n" has to go before the lone "\r"; the other way round each "\r\n" would become two line
  // feeds and add an empty paragraph.
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QStringList out;
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  for (const QString &para : t.split(QLatin1Char('\n'))) {
    // An empty paragraph still counts as one line, so an empty text gives one line and "a\n\nb"
    // gives three.
    if (para.isEmpty()) {
      out << QString();
      continue;
    }
    QTextLayout layout(para, font);
    layout.setTextOption(option);
    layout.beginLayout();
    // The line is broken only when its width is set, so textLength is read after setLineWidth.
    // createLine returns an invalid line once the paragraph is used up.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      out << para.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
  }
  return out;
}

QFont testFont() {
  QFont f(QStringLiteral("Sans"));
  f.setPointSizeF(9);
  return f;
}

TEST(TextLayout, NormalTextsWrapAsTheEditBoxDoes) {
  QString memo;
  for (int i = 0; i < 60; ++i)
    memo += QStringLiteral("payment %1 for goods received; ").arg(i);
  const QString texts[] = {
      QString(),
      QStringLiteral("x"),
      QStringLiteral("Payment for invoice 2024-0315, goods received in full."),
      QString::fromUtf8("今收到北京华夏商贸有限公司交来货款人民币壹万贰仟叁佰肆拾伍元整，特此证明。"),
      QString::fromUtf8("混合 text 与中文 mixed together 在一行里 and more words"),
      QStringLiteral("first line\r\nsecond line\rthird\n\nfifth after an empty one\n"),
      QStringLiteral("a ") + QString(300, u'w') + QStringLiteral(" tail"), // a word longer than a line
      memo,
  };
  const QFont f = testFont();
  for (const QString &text : texts) {
    for (int width : {40, 120, 300}) {
      SCOPED_TRACE(qPrintable(text.left(30) + QStringLiteral(" @") + QString::number(width)));
      const QStringList ref = referenceLines(text, f, width);
      EXPECT_EQ(wrapModeFor(text), QTextOption::WrapAtWordBoundaryOrAnywhere);
      EXPECT_EQ(wrapText(text, f, width).lines, ref);
      // Counting is capped at the limit: a text of five lines gives 1, 2, 3 and then 5.
      for (int limit : {1, 2, 3, 1000})
        EXPECT_EQ(countWrappedLines(text, f, width, limit), qMin(int(ref.size()), limit)) << limit;
    }
  }
}

// A run without break points longer than any line is broken anywhere: every
// line but the last is full, and the lines give back the text.
TEST(TextLayout, LongRunsBreakAnywhere) {
  const QFont f = testFont();
  const QFontMetrics fm(f);
  const QString run(20000, u'x');
  const QString text = QStringLiteral("head ") + run + QStringLiteral(" tail");
  // The 300-letter word in the test above keeps word-boundary wrapping; a run of 20000 switches
  // the whole text, head and tail included.
  EXPECT_EQ(wrapModeFor(text), QTextOption::WrapAnywhere);
  const QStringList lines = wrapText(text, f, 200).lines;
  EXPECT_EQ(lines.join(QString()), text);
  // The first line starts with the head and the last holds the remainder, so only the lines
  // between must be full: one more x would pass 200.
  for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
    EXPECT_LE(fm.horizontalAdvance(lines[i]), 200);
    EXPECT_GT(fm.horizontalAdvance(lines[i] + u'x'), 200);
  }
  EXPECT_EQ(countWrappedLines(QString(400000, u'x'), f, 200, 3), 3);
  EXPECT_EQ(countWrappedLines(QString(400000, u'x'), f, 200, 1000000),
            int(wrapText(QString(400000, u'x'), f, 200).lines.size()));
}

// The edit boxes of the text field and the drop-down list take the same
// mode, so that Qt's own layout of a long run stays linear too.
TEST(TextLayout, EditBoxesBreakLongRunsAnywhere) {
  QWidget window;
  window.resize(240, 90);
  auto *field = static_cast<STextBox *>(ElementRegistry::instance().create(
      QStringLiteral("TalvorQuorvex.STextBox"), &window, QStringLiteral("a")));
  auto *combo = static_cast<SComboBox *>(ElementRegistry::instance().create(
      QStringLiteral("TalvorQuorvex.SComboBox"), &window, QStringLiteral("b")));
  for (Element *e : {static_cast<Element *>(field), static_cast<Element *>(combo)}) {
    e->setStatus(1);
    e->setProperty("TextStyle", 1);
  }
  field->Move(10, 10, 200, 26);
  combo->Move(10, 50, 200, 26);
  // Shown before the values are set, because a text field out of sight leaves its box unfilled
  // until it shows.
  window.show();
  const QString longRun(400000, u'x');
  field->setText(longRun);
  combo->setValue(longRun);
  EXPECT_EQ(field->editBox()->wordWrapMode(), QTextOption::WrapAnywhere);
  ComboTextBox *comboBox = combo->textBox(); // built on demand, from what the list was given
  ASSERT_NE(comboBox, nullptr);
  EXPECT_EQ(comboBox->wordWrapMode(), QTextOption::WrapAnywhere);
  EXPECT_EQ(field->Text(), longRun);
  EXPECT_LT(field->editBox()->font().pointSizeF(), field->baseFontSize()); // still shrunk to fit
  // The mode follows the current text, so a short value must bring word wrapping back in the boxes
  // already built.
  field->setText(QStringLiteral("short words"));
  combo->setValue(QStringLiteral("short words"));
  EXPECT_EQ(field->editBox()->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
  EXPECT_EQ(comboBox->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
}

TEST(TextLayout, GridEditorBreaksLongRunsAnywhere) {
  grid::GridEditor editor;
  editor.resize(120, 40);
  editor.setStoredText(QString(400000, u'x'));
  EXPECT_EQ(editor.document()->defaultTextOption().wrapMode(), QTextOption::WrapAnywhere);
  EXPECT_EQ(editor.storedText().size(), 400000);
  // The document splits the text into blocks, yet storedText must give back "\r\n" as it was
  // stored.
  editor.setStoredText(QStringLiteral("two words\r\nand a line"));
  EXPECT_EQ(editor.document()->defaultTextOption().wrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
  EXPECT_EQ(editor.storedText(), QStringLiteral("two words\r\nand a line"));
}

} // namespace
} // namespace tq
