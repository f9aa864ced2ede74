#pragma once

#include "data/template_rows.h"
#include "platform/db/database.h"
#include "print/pdf_words.h"

#include <QRectF>
#include <QString>

#include <gtest/gtest.h>

namespace tq::test {

// A template as the designer leaves it, for the roads that start from a
// template the office already has: "转账支票", 230 x 80 mm, with two text
// fields printed left and top aligned at typed positions, and its two
// record tables.
struct ChequeTemplate {
  static QString name() { return QStringLiteral("转账支票"); }
  // Where each field prints, in millimetres on the form.
  static QRectF payeeBox() { return {20.3, 12.7, 70, 8}; }
  static QRectF purposeBox() { return {20.6, 26.35, 60, 8}; }

  static void add(db::Database &db) {
    data::TemplateHeader h;
    h.folder = QStringLiteral("常用票据");
    h.name = name();
    h.blankBackground = true;
    h.pageWidth = 230;
    h.pageHeight = 80;
    ASSERT_TRUE(h.save(db)) << db.lastError().toStdString();
    int order = 0;
    for (auto [field, box, top] : {std::tuple{QStringLiteral("收款人"), payeeBox(), 20},
                                   std::tuple{QStringLiteral("用途"), purposeBox(), 60}}) {
      data::TemplateElement e;
      e.templateName = name();
      e.name = field;
      e.kind = QStringLiteral("编辑框");
      e.left = 20;
      e.top = top;
      e.width = 300;
      e.height = 30;
      const QStringList mt{"0", "#,##0.00", "", "0", "0", "", "0", "1"};
      for (int i = 0; i < mt.size(); ++i)
        e.mt[size_t(i)] = mt.at(i);
      e.printLeft = box.x();
      e.printTop = box.y();
      e.printWidth = box.width();
      e.printHeight = box.height();
      e.printFont =
          QStringLiteral("Bold=False,Underline=False,Strikethrough=False,Italic=False,Name=Arial,Size=10");
      e.queryOrder = ++order;
      e.tab = order;
      ASSERT_TRUE(e.save(db)) << db.lastError().toStdString();
    }
    const QString columns = QStringLiteral("[收款人] TEXT(255), [用途] TEXT(255)");
    ASSERT_TRUE(
        db.exec(QStringLiteral("CREATE TABLE [票据查询_转账支票] (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                               "票据号码 TEXT(50), 出票 TEXT(2), 报销 TEXT(2), 核销 TEXT(2), "
                               "作废 TEXT(2), ") +
                columns + QLatin1Char(')')))
        << db.lastError().toStdString();
    ASSERT_TRUE(
        db.exec(QStringLiteral("CREATE TABLE [批量套打_转账支票] (ID INTEGER PRIMARY KEY AUTOINCREMENT, ") +
                columns + QLatin1Char(')')));
  }
};

// The ink of a word on a page of the PDF: its box's top-left corner; a
// failure when the word is not there.
inline QPointF inkOf(const QList<PdfWord> &words, const QString &text, int page = 1) {
  for (const PdfWord &w : words)
    if (w.text == text && w.page == page)
      return {w.left, w.top};
  ADD_FAILURE() << "no ink of " << text.toStdString() << " on page " << page;
  return {-100, -100};
}

} // namespace tq::test
