#include "bill/continuous/continuous_progress_bar.h"

#include <QImage>
#include <QProgressBar>
#include <QStyle>
#include <QStyleOptionProgressBar>
#include <gtest/gtest.h>

using namespace tq::bill;

namespace {

QImage drawnAt(QProgressBar &bar, int value, QSize size) {
  bar.resize(size);
  bar.setValue(value);
  return bar.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The bar puts the style's empty and full bar together: away from the end
// of the filled part and from the text, it shows what the style's own bar
// shows at every value and size, also after it was drawn at another size,
// and so does the next run's new bar, which finds them drawn.
TEST(ContinuousProgressBarTest, ShowsWhatTheStylesBarShowsAtEveryValueAndSize) {
  for (int run = 0; run < 2; ++run) {
    ContinuousProgressBar ours;
    QProgressBar plain;
    for (QProgressBar *b : {static_cast<QProgressBar *>(&ours), &plain})
      b->setRange(0, 100);
    for (const QSize size : {QSize(300, 24), QSize(180, 30), QSize(300, 24)}) {
      for (const int value : {0, 1, 37, 50, 99, 100}) {
        const QImage got = drawnAt(ours, value, size);
        const QImage want = drawnAt(plain, value, size);
        ASSERT_EQ(got.size(), want.size());
        QStyleOptionProgressBar opt;
        opt.initFrom(&plain);
        opt.minimum = 0;
        opt.maximum = 100;
        opt.progress = value;
        opt.text = plain.text();
        opt.textVisible = true;
        const QRect contents = plain.style()->subElementRect(QStyle::SE_ProgressBarContents, &opt, &plain);
        const int edge = contents.left() + contents.width() * value / 100;
        const QRect text = plain.style()
                               ->subElementRect(QStyle::SE_ProgressBarLabel, &opt, &plain)
                               .intersected(QRect(size.width() / 2 - 25, 0, 50, size.height()));
        int compared = 0;
        for (int x = contents.left() + 4; x < contents.right() - 4; x += 3) {
          if (std::abs(x - edge) <= 4 || text.contains(x, size.height() / 2))
            continue;
          for (const int y : {size.height() / 2, size.height() / 3}) {
            ++compared;
            ASSERT_EQ(got.pixel(x, y), want.pixel(x, y)) << "at " << x << "," << y << " for " << value
                                                         << "% in " << size.width() << "x" << size.height();
          }
        }
        EXPECT_GT(compared, 20);
      }
    }
  }
}

} // namespace
