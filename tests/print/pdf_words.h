#pragma once

#include <QFile>
#include <QList>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>

#include <algorithm>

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

// The size of each page, in millimetres.
inline QList<QSizeF> pdfPageSizes(const QString &pdf) {
  QProcess run;
  run.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
  run.waitForFinished(30000);
  static const QRegularExpression page(QStringLiteral(R"re(<page width="([\d.]+)" height="([\d.]+)">)re"));
  QList<QSizeF> out;
  for (auto it = page.globalMatch(QString::fromUtf8(run.readAllStandardOutput())); it.hasNext();) {
    const auto m = it.next();
    out << QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) * (25.4 / 72);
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

// What the pages' drawing places, read from the content streams the print
// system writes: each picture's box and the bounding box of each stroked
// path (thin lines, rectangles, circles), in millimetres from the top-left
// corner of the page. Reads the form our PDFs take: every page starts by
// mapping the device's dots with "s 0 0 -s 0 h cm".
struct PdfShape {
  int page = 0;
  bool picture = false;
  QRectF box;
  bool filled = false; // a filled rectangle (codes are drawn as these)
};

// The file's deflated streams (page contents, fonts), unpacked, in file order.
inline QList<QByteArray> pdfStreams(const QString &pdf) {
  QFile file(pdf);
  if (!file.open(QIODevice::ReadOnly))
    return {};
  const QByteArray data = file.readAll();
  QList<QByteArray> out;
  for (qsizetype at = data.indexOf("stream\n"); at >= 0; at = data.indexOf("stream\n", at + 1)) {
    if (at > 0 && data.at(at - 1) == 'd')
      continue; // "endstream"
    const qsizetype begin = at + 7;
    const qsizetype end = data.indexOf("endstream", begin);
    if (end < 0)
      break;
    QByteArray packed = data.mid(begin, end - begin);
    if (!packed.startsWith('\x78'))
      continue; // not deflated: pictures and the like
    // qUncompress wants the unpacked size first; a generous one will do.
    const quint32 room = 64u << 20;
    packed.prepend(char(room & 0xff))
        .prepend(char((room >> 8) & 0xff))
        .prepend(char((room >> 16) & 0xff))
        .prepend(char(room >> 24));
    out << qUncompress(packed);
  }
  return out;
}

inline QList<PdfShape> pdfShapes(const QString &pdf) {
  QList<PdfShape> out;
  int page = 0;
  const double mmPerPoint = 25.4 / 72;
  // The pages' heights in points, in file order: the device's dots may
  // start inside the page (a printer's border), counted from its foot.
  QList<double> heights;
  {
    QFile file(pdf);
    if (file.open(QIODevice::ReadOnly)) {
      static const QRegularExpression box(QStringLiteral("/MediaBox \\[0 0 [\\d.]+ ([\\d.]+)\\]"));
      for (auto it = box.globalMatch(QString::fromLatin1(file.readAll())); it.hasNext();)
        heights << it.next().captured(1).toDouble();
    }
  }
  for (const QByteArray &stream : pdfStreams(pdf)) {
    const QString content = QString::fromLatin1(stream);
    static const QRegularExpression device(
        QStringLiteral("^/GSa gs[^\\n]*\\n([\\d.]+) 0 0 -[\\d.]+ ([\\d.]+) ([\\d.]+) cm"));
    const auto head = device.match(content);
    if (!head.hasMatch())
      continue;
    ++page;
    const double scale = head.captured(1).toDouble() * mmPerPoint;
    const qsizetype firstOfPage = out.size();
    const double height = page <= heights.size() ? heights[page - 1] : head.captured(3).toDouble();
    const QPointF start(head.captured(2).toDouble() * mmPerPoint,
                        (height - head.captured(3).toDouble()) * mmPerPoint);
    static const QRegularExpression image(QStringLiteral(
        "([-\\d.]+) 0 0 ([-\\d.]+) ([-\\d.]+) ([-\\d.]+) cm\\s*(\\d+) 0 0 -(\\d+) 0 \\d+ cm /Im\\d+\\s+Do"));
    for (auto it = image.globalMatch(content); it.hasNext();) {
      const auto m = it.next();
      const double w = m.captured(1).toDouble() * m.captured(5).toDouble();
      const double h = m.captured(2).toDouble() * m.captured(6).toDouble();
      out.append(
          {page, true,
           QRectF(m.captured(3).toDouble() * scale, m.captured(4).toDouble() * scale, w * scale, h * scale)});
    }
    static const QRegularExpression fill(
        QStringLiteral("([-\\d.]+) 0 0 ([-\\d.]+) ([-\\d.]+) ([-\\d.]+) cm\\n([-\\d.]+) "
                       "([-\\d.]+) ([-\\d.]+) ([-\\d.]+) re\\nf\\n"));
    for (auto it = fill.globalMatch(content); it.hasNext();) {
      const auto m = it.next();
      const auto at = [&](int scaleAt, int offsetAt, int valueAt) {
        return (m.captured(scaleAt).toDouble() * m.captured(valueAt).toDouble() +
                m.captured(offsetAt).toDouble()) *
               scale;
      };
      const double left = at(1, 3, 5);
      const double top = at(2, 4, 6);
      out.append({page, false,
                  QRectF(left, top, m.captured(1).toDouble() * m.captured(7).toDouble() * scale,
                         m.captured(2).toDouble() * m.captured(8).toDouble() * scale),
                  true});
    }
    // Stroked paths: the points of their m, l and c operators up to the S.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool open = false;
    static const QRegularExpression op(
        QStringLiteral("((?:[-\\d.]+ )+)(m|l|c)(?=\\n)|\\nS(?=\\n)|\\n(?:f|f\\*|n|Q|q)(?=\\n)"));
    for (auto it = op.globalMatch(content); it.hasNext();) {
      const auto m = it.next();
      if (m.captured(2).isEmpty()) {
        if (m.captured(0).contains(QLatin1Char('S')) && open)
          out.append({page, false, QRectF(QPointF(x0, y0), QPointF(x1, y1))});
        open = false;
        continue;
      }
      const QStringList n = m.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
      for (qsizetype i = 0; i + 1 < n.size(); i += 2) {
        const double x = n[i].toDouble() * scale;
        const double y = n[i + 1].toDouble() * scale;
        x0 = open ? std::min(x0, x) : x;
        y0 = open ? std::min(y0, y) : y;
        x1 = open ? std::max(x1, x) : x;
        y1 = open ? std::max(y1, y) : y;
        open = true;
      }
    }
    for (qsizetype i = firstOfPage; i < out.size(); ++i)
      out[i].box.translate(start);
  }
  return out;
}

} // namespace tq::test
