/*
 * Draws one page of a grid report through a QPainter: title and company line, merged header cells,
 * data cells, an outer frame and a footer line. RenderReportPage drives it: pageColumns picks the
 * columns that belong to the page, headerCells joins their headings, cellLines wraps and shrinks
 * each cell's text, and operatorPlace settles the footer. Positions are twips already multiplied
 * by the engine's ZoomScale. The MeasuringSurface is shared state: its current font decides both
 * what is measured and what print draws, so the font must be set before either.
 */
#include "print/preview/report_page_renderer.h"

#include "data/session.h"
#include "platform/ui/ui_service.h"
#include "platform/ui/units.h"
#include "print/preview/measuring_surface.h"
#include "print/preview/preview_engine.h"

#include <QFont>
#include <QHash>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace tq {

const QString ReportPageRenderer::kBrand = QStringLiteral("【TalvorQuorvex】");

namespace {

const QString kSongTi = QStringLiteral("宋体");
const QString kHeiTi = QStringLiteral("黑体");
const QString kCrLf = QStringLiteral("\r\n");
// Sizes here are before zoom; callers that draw multiply them by the zoom scale.
constexpr double kTextPoints = 9;
constexpr double kTitlePoints = 20;
constexpr double kCellPadding = 30;    // twips on either side of a cell's text
constexpr double kFrameOutset = 28.35; // 0.5 mm in twips

// A column of the page and where it lies, in twips of the zoomed page.
struct PageColumn {
  // Position in the engine's colHeaders(), not in the list of the page's columns; cells are looked
  // up by it.
  qsizetype index;
  double left;
  double right;
};

// The columns of the page's horizontal page, left to right from the grid's
// left edge.
QList<PageColumn> pageColumns(const PreviewEngine &engine, double x0) {
  QList<PageColumn> out;
  const auto &headers = engine.colHeaders();
  if (headers.isEmpty())
    return out;
  // Sheets needed side by side, taken from the last header's PageNum, so headers are expected in
  // rising PageNum order. With a last PageNum of 2 there are 3 across, and PageNO 7 shows group 7
  // % 3 = 1.
  const std::int32_t across = std::max(headers.last().PageNum + 1, 1);
  const std::int32_t group = engine.PageNO % across;
  double x = x0;
  for (qsizetype c = 0; c < headers.size(); ++c) {
    if (headers[c].PageNum != group)
      continue;
    const double w = double(headers[c].ColWidth) * engine.ZoomScale;
    x += w;
    out.append({c, x - w, x});
  }
  return out;
}

// One millimetre inside the left margin; the frame starts half a millimetre further left, which
// leaves the same gap as kFrameOutset on the other sides.
double gridLeft(const PreviewEngine &engine) {
  return mmToTwips(double(engine.LeftMargin) + 1) * engine.ZoomScale;
}

double gridTop(const PreviewEngine &engine) {
  return mmToTwips(double(engine.TopMargin) + 20) * engine.ZoomScale;
}

void setFont(MeasuringSurface &surface, const QString &name, double points, bool bold) {
  surface.setFontName(name);
  surface.setFontSize(points);
  surface.setFontBold(bold);
}

// Prints a text with its top-left corner at (x, y) twips in the surface's
// font. The painter draws in twips here, so the font is sized in twips too.
void print(QPainter &dc, const MeasuringSurface &surface, double x, double y, const QString &text) {
  if (text.isEmpty())
    return;
  QFont font = surface.font();
  // A point is 20 twips, so 9 points become a pixel size of 180. The floor of 1 is there because
  // Qt refuses a pixel size of zero or less.
  font.setPixelSize(std::max(int(roundHalfEven(surface.fontSize() * 20)), 1));
  dc.setFont(font);
  QString shown = text;
  shown.replace(kCrLf, QStringLiteral("\n"));
  // The rectangle only anchors the top-left corner; it is made far larger than a page so that its
  // edges play no part in the layout.
  constexpr double kFar = 1e7;
  dc.drawText(QRectF(x, y, kFar, kFar), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, shown);
}

void box(QPainter &dc, double left, double top, double right, double bottom) {
  dc.drawRect(QRectF(QPointF(left, top), QPointF(right, bottom)));
}

// The longest head of the text, in whole characters, whose width fits.
// Widths only grow as the head grows, so a search finds it.
QString fittingHead(const QString &rest, double available, const MeasuringSurface &surface) {
  // ends[n] is the index just past character n, with a surrogate pair counted as one character, so
  // a cut never falls inside a pair.
  QList<qsizetype> ends;
  for (qsizetype i = 0; i < rest.size(); ++i) {
    if (rest.at(i).isHighSurrogate() && i + 1 < rest.size())
      ++i;
    ends << i + 1;
  }
  const auto fits = [&](qsizetype count) {
    return count == 0 || surface.textWidth(rest.left(ends[count - 1])) <= available;
  };
  if (fits(ends.size()))
    return rest;
  // The first good characters fit and the first bad ones do not; the loop keeps both true until
  // they are neighbours. With 10 characters of which 4 fit, mid runs 5, 2, 3, 4 and ends with good
  // = 4.
  qsizetype good = 0;
  qsizetype bad = ends.size();
  while (bad - good > 1) {
    const qsizetype mid = good + (bad - good) / 2;
    (fits(mid) ? good : bad) = mid;
  }
  return good == 0 ? QString() : rest.left(ends[good - 1]);
}

// Takes the longest fitting head again and again, ending a line early at a CR LF. "a\r\n\r\nb"
// gives "a", "" and "b", while a single break at the very end adds no empty line. Without positive
// width there are no lines.
QStringList breakLines(const QString &text, double available, const MeasuringSurface &surface) {
  QStringList lines;
  if (!(available > 0))
    return lines;
  QString rest = text;
  while (!rest.isEmpty()) {
    const QString head = fittingHead(rest, available, surface);
    if (head.isEmpty())
      break; // not even one character fits: the rest is not shown
    const qsizetype brk = head.indexOf(kCrLf);
    if (brk >= 0) {
      lines << head.left(brk);
      // Both characters of the break are skipped, so the rest shrinks even when the line before it
      // is empty.
      rest = rest.mid(brk + 2);
    } else {
      lines << head;
      rest = rest.mid(head.size());
    }
  }
  return lines;
}

} // namespace

ReportPageContext ReportPageContext::current() {
  const data::Session &session = data::Session::current();
  return {session.company(), session.userName(), ui::now()};
}

// Gives one box per run of neighbouring columns with equal text on the page. For texts A, B, B the
// second column is skipped, and the third draws a box from the second's left edge to its own right
// edge.
QList<ReportHeaderCell> ReportPageRenderer::headerCells(const PreviewEngine &engine) {
  QList<ReportHeaderCell> out;
  const auto &headers = engine.colHeaders();
  const double z = engine.ZoomScale;
  const double y0 = gridTop(engine);
  const double bottom = y0 + double(engine.RowHeight) * z;
  const QList<PageColumn> columns = pageColumns(engine, gridLeft(engine));
  const auto sameCell = [&](qsizetype a, qsizetype b) {
    return headers[a].Text == headers[b].Text && headers[a].PageNum == headers[b].PageNum;
  };
  for (qsizetype i = 0; i < columns.size(); ++i) {
    const qsizetype c = columns[i].index;
    // Looks in the full header list, not just the page's columns, so a neighbour on the next sheet
    // is seen too.
    const bool hasNext = c + 1 < headers.size();
    // The last column of a run of equal texts draws the run's one cell.
    if (hasNext && sameCell(c, c + 1))
      continue;
    qsizetype first = i;
    while (first > 0 && columns[first - 1].index == columns[first].index - 1 &&
           sameCell(columns[first - 1].index, columns[first].index))
      --first;
    QString text = headers[c].Text;
    // A pair split by a page break: the left part shows no text, the right
    // part on the next page shows it.
    if (first == i && hasNext && headers[c + 1].Text == headers[c].Text)
      text.clear();
    out.append({QRectF(QPointF(columns[first].left, y0), QPointF(columns[i].right, bottom)), text});
  }
  return out;
}

// The unzoomed column width that holds the text on one line, with 5% and 15 twips to spare. A text
// 1000 wide gives 1050 + 15 + 60 = 1125, of which cellLines takes the 60 of padding off again.
double ReportPageRenderer::oneLineWidth(const QString &text) {
  if (text.isEmpty())
    return 0;
  MeasuringSurface surface;
  setFont(surface, kSongTi, kTextPoints, false);
  return std::ceil(surface.textWidth(text) * 1.05) + 15 + 2 * kCellPadding;
}

// Wraps the text at the normal size, then retries a quarter point smaller until the lines fit the
// row's height. The surface is left at the size chosen, and RenderReportPage relies on that to
// measure and print the lines.
ReportCellLines ReportPageRenderer::cellLines(const QString &text, double colWidth, double rowHeight,
                                              double z, MeasuringSurface &surface) {
  setFont(surface, kSongTi, kTextPoints * z, false);
  const double available = (colWidth - 2 * kCellPadding) * z;
  const double room = rowHeight * z;
  ReportCellLines out;
  if (text.isEmpty()) {
    out.fontSize = surface.fontSize();
    return out;
  }
  double size = kTextPoints * z;
  for (;;) {
    surface.setFontSize(size);
    out.lines = breakLines(text, available, surface);
    out.fontSize = size;
    // Shrinking stops before the size would drop below 1 point; the lines of that last try are
    // returned even if they are still too tall.
    if (double(out.lines.size()) * surface.textHeight(QStringLiteral("H")) <= room || size - 0.25 < 1)
      break;
    size -= 0.25;
  }
  return out;
}

void ReportPageRenderer::RenderReportPage(const PreviewEngine &engine, QPainter &dc,
                                          MeasuringSurface &surface) {
  RenderReportPage(engine, dc, surface, ReportPageContext::current());
}

// With the time ending at 3000, a gap of 200 and a width of 1500, a brand at 9000 leaves a centred
// 4000 alone. A brand at 4500 limits left to 2800, short of the 3200 needed, so the text goes one
// line down at its centred place.
QPointF ReportPageRenderer::operatorPlace(double timeRight, double centredLeft, double width,
                                          double brandLeft, double top, double gap, double lineHeight) {
  // Centred where it clears the time and the brand; pushed aside on narrow
  // paper; below them when there is no room between.
  const double left = std::min(std::max(centredLeft, timeRight + gap), brandLeft - gap - width);
  if (left >= timeRight + gap)
    return {left, top};
  return {centredLeft, top + lineHeight};
}

void ReportPageRenderer::RenderReportPage(const PreviewEngine &engine, QPainter &dc,
                                          MeasuringSurface &surface, const ReportPageContext &context) {
  const double z = engine.ZoomScale;
  const double L = engine.LeftMargin;
  const double R = engine.RightMargin;
  const double T = engine.TopMargin;
  const double PW = engine.PageWidth;
  const double h = double(engine.RowHeight) * z;
  const double usableLeft = mmToTwips(L) * z;
  const double usableWidth = mmToTwips(PW - L - R) * z;
  const double usableRight = mmToTwips(PW - R) * z;
  // Measures in whatever font the surface has at the time of the call, so setFont must come first.
  const auto centred = [&](const QString &text) {
    return usableLeft + (usableWidth - surface.textWidth(text)) / 2;
  };

  // Paired with the restore at the end, so the scale, pen, brush and fonts set here do not leak to
  // the caller's painter.
  dc.save();
  dc.scale(1 / kTwipsPerPixel, 1 / kTwipsPerPixel); // 1/96-inch units to twips
  QPen pen(Qt::black);
  pen.setWidth(0); // one device pixel
  dc.setPen(pen);
  dc.setBrush(Qt::NoBrush);

  // Title and the company line.
  setFont(surface, kHeiTi, kTitlePoints * z, true);
  const QString &title = engine.GridHeaderStr;
  print(dc, surface, mmToTwips((L + PW - R) / 2) * z - surface.textWidth(title) / 2, mmToTwips(T) * z, title);
  // The title's height must be taken before the next setFont, while the title font is still set.
  const double y2 = mmToTwips(T + 5) * z + surface.textHeight(title);
  setFont(surface, kSongTi, kTextPoints * z, false);
  print(dc, surface, usableLeft, y2, QStringLiteral("单位名称：") + context.company);
  print(dc, surface, centred(engine.AccName), y2, engine.AccName);
  const QString pageText = QStringLiteral("第%1页").arg(engine.PageNO + 1);
  print(dc, surface, usableRight - surface.textWidth(pageText), y2, pageText);

  // Header cells.
  const double y0 = gridTop(engine);
  setFont(surface, kSongTi, kTextPoints * z, true);
  // One height, that of "H", serves all the headings, so they share a line whatever their text.
  const double headerTextTop = y0 + (h - surface.textHeight(QStringLiteral("H"))) / 2;
  for (const ReportHeaderCell &cell : headerCells(engine)) {
    print(dc, surface, cell.box.left() + (cell.box.width() - surface.textWidth(cell.text)) / 2, headerTextTop,
          cell.text);
    box(dc, cell.box.left(), cell.box.top(), cell.box.right(), cell.box.bottom());
  }

  // Data cells, column by column; a column's k-th cell of the page lies in row k.
  const QList<PageColumn> columns = pageColumns(engine, gridLeft(engine));
  // Cells keep the order of engine.cells() within their column, and that order alone decides their
  // rows.
  QHash<std::int32_t, QList<const CellRecord *>> byColumn;
  for (const CellRecord &cell : engine.cells())
    if (cell.PageNum == engine.PageNO)
      byColumn[cell.CellCol].append(&cell);
  // x and k outlive the loop: they end as the last column's right edge and its number of cells,
  // which size the frame and place the footer. With no columns they stay at the grid's left edge
  // and 0.
  double x = gridLeft(engine);
  std::int32_t k = 0;
  for (const PageColumn &column : columns) {
    x = column.right;
    k = 0;
    const double colWidth = engine.colHeaders()[column.index].ColWidth;
    const double available = (colWidth - 2 * kCellPadding) * z;
    for (const CellRecord *cell : byColumn.value(std::int32_t(column.index))) {
      const double top = y0 + double(engine.ColHeaderRows + k) * h;
      const ReportCellLines lines = cellLines(cell->Text, colWidth, engine.RowHeight, z, surface);
      // Measured after cellLines, since each cell may have ended at a smaller font than the one
      // before.
      const double lineHeight = surface.textHeight(QStringLiteral("H"));
      // Centres the block of lines in the row: two lines of 180 in a row of 400 start 20 below its
      // top.
      const double blockTop = top + (h - double(lines.lines.size()) * lineHeight) / 2;
      for (qsizetype j = 0; j < lines.lines.size(); ++j) {
        const QString &line = lines.lines[j];
        // Left alignment is the default for values other than 1 (right) and 2 (centred). Centring
        // adds to this start because available already leaves out the padding.
        double left = column.left + kCellPadding * z;
        if (cell->AlignHorizontal == 1)
          left = column.right - kCellPadding * z - surface.textWidth(line);
        else if (cell->AlignHorizontal == 2)
          left += (available - surface.textWidth(line)) / 2;
        print(dc, surface, left, blockTop + double(j) * lineHeight, line);
      }
      box(dc, column.left, top, column.right, top + h);
      ++k;
    }
  }

  // The frame counts one header row; frame and footer follow the page's last column.
  const double outset = kFrameOutset * z;
  box(dc, mmToTwips(L + 0.5) * z, y0 - outset, x + outset, y0 + double(k + 1) * h + outset);
  setFont(surface, kSongTi, kTextPoints * z, false);
  // The grid starts at T + 20 mm, so the footer lies 2 mm below the rows counted by k + 1, clear
  // of the frame's half millimetre.
  const double yf = mmToTwips(T + 22) * z + double(k + 1) * h;
  const QString timeText =
      QStringLiteral("打印时间：") + context.printTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
  print(dc, surface, usableLeft, yf, timeText);
  const QString operatorText = QStringLiteral("操作员：") + context.user;
  const double brandLeft = usableRight - surface.textWidth(kBrand);
  const QPointF operatorAt = operatorPlace(
      usableLeft + surface.textWidth(timeText), centred(operatorText), surface.textWidth(operatorText),
      brandLeft, yf, surface.textWidth(QStringLiteral("  ")), surface.textHeight(operatorText));
  print(dc, surface, operatorAt.x(), operatorAt.y(), operatorText);
  print(dc, surface, brandLeft, yf, kBrand);
  dc.restore();
}

} // namespace tq
