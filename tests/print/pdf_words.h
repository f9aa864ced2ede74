#pragma once

#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QString>

namespace tq::test {

// A word pdftotext found, with its page (from 1) and box in millimetres.
struct PdfWord {
  int page = 0;
  QString text;
  double left = 0, top = 0, right = 0, bottom = 0;
};

inline QList<PdfWord> pdfWords(const QString &pdf) {
  QProcess run;
  run.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
  run.waitForFinished(30000);
  const QString html = QString::fromUtf8(run.readAllStandardOutput());
  static const QRegularExpression word(QString::fromLatin1(
      R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
  QList<PdfWord> out;
  int page = 0;
  const double mmPerPoint = 25.4 / 72;
  for (auto it = word.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    if (m.captured(0).startsWith(QLatin1String("<page"))) {
      ++page;
      continue;
    }
    out.append({page, m.captured(5), m.captured(1).toDouble() * mmPerPoint,
                m.captured(2).toDouble() * mmPerPoint, m.captured(3).toDouble() * mmPerPoint,
                m.captured(4).toDouble() * mmPerPoint});
  }
  return out;
}

// The pages pdftotext finds in the file.
inline int pdfPageCount(const QString &pdf) {
  QProcess run;
  run.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
  run.waitForFinished(30000);
  return int(QString::fromUtf8(run.readAllStandardOutput()).count(QStringLiteral("<page ")));
}

} // namespace tq::test
