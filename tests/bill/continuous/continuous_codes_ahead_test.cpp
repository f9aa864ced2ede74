#include "continuous_fixture.h"

#include "bill/continuous/continuous_print_job.h"
#include "elements/picture_code/codes/qr_ahead.h"
#include "elements/picture_code/s_code.h"

#include <QElapsedTimer>
#include <QThread>

using namespace tq;
using namespace tq::bill;

namespace {

// A run over records whose 备注 is a QR code element's value: the symbols
// made ahead on worker threads, or each as its record is laid out.
class ContinuousCodesAheadTest : public test::ContinuousFixture {
protected:
  void SetUp() override {
    ContinuousFixture::SetUp();
    addElement(T, QStringLiteral("备注"), QStringLiteral("二维码"), {400, 80, 80, 80}, [](auto &e) {
      e.printLeft = 170;
      e.printTop = 45;
      e.printWidth = 25;
      e.printHeight = 25;
    });
  }
  void addCodedRecords(int count) {
    for (int r = 0; r < count; ++r) {
      // Records 40 on repeat the texts of the first forty; one has none.
      const QString code = r == 5 ? QString() : QStringLiteral("TQ-BILL-%1").arg(r % 40);
      ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO \"%1\" (\"收款人\", \"备注\") VALUES (?, ?)").arg(Table),
                            {QStringLiteral("客户%1").arg(r), code}));
    }
  }
  void setCode(const QString &code) {
    data::TemplateHeader h = *data::TemplateHeader::load(db(), T);
    h.code = code;
    ASSERT_TRUE(h.save(db()));
  }
  ContinuousPrintJob::Settings settings(int codeWorkers) {
    ContinuousPrintJob::Settings s;
    s.printer = QStringLiteral("Bills");
    s.codeWorkers = codeWorkers;
    return s;
  }
  // Runs a job to its end; the pages' pictures, and what it took ahead.
  // With taken asked for, the run waits after its first page until the
  // workers have made what it asked for, so that what it takes does not
  // hang on how soon a loaded machine lets them run.
  QList<PictureRecord> run(int codeWorkers, long long *taken = nullptr) {
    ContinuousPrintJob job(open(), engine(), settings(codeWorkers));
    ContinuousPrintJob::Tick t = ContinuousPrintJob::Tick::Running;
    while (t == ContinuousPrintJob::Tick::Running) {
      t = job.GenerateStep();
      if (taken && job.JobStep() == 1 && job.codesAhead()) {
        QElapsedTimer waited;
        waited.start();
        while (job.codesAhead()->made() < job.codesAhead()->held() && waited.elapsed() < 30000)
          QThread::msleep(5);
      }
    }
    EXPECT_EQ(t, ContinuousPrintJob::Tick::Done);
    EXPECT_EQ(job.codesAhead(), nullptr); // gone with the run
    if (taken)
      *taken = job.codesTakenAhead();
    return engine().pictures();
  }
};

TEST_F(ContinuousCodesAheadTest, CodesMadeAheadGiveThePagesOfCodesMadeInline) {
  constexpr int kRecords = 60;
  addCodedRecords(kRecords);
  // The template code gives one record's code a text of its own, which was
  // not the one made ahead.
  setCode(QStringLiteral("Sub BeforePrint()\r\n  If My.Controls(\"收款人_Name\").Value = \"客户17\" Then "
                         "My.Controls(\"备注_Name\").Value = \"改过的\"\r\nEnd Sub\r\n"));
  const QList<PictureRecord> made = run(0);
  long long taken = 0;
  const QList<PictureRecord> ahead = run(3, &taken);
  ASSERT_EQ(made.size(), kRecords);
  ASSERT_EQ(ahead.size(), made.size());
  for (qsizetype k = 0; k < made.size(); ++k) {
    const PictureRecord &a = ahead[k], &m = made[k];
    EXPECT_EQ(a.PageNum, m.PageNum) << k;
    EXPECT_EQ(QRectF(a.X, a.y, a.Width, a.Height), QRectF(m.X, m.y, m.Width, m.Height)) << k;
    EXPECT_EQ(a.Stretched, m.Stretched) << k;
    EXPECT_EQ(a.StretchedSize, m.StretchedSize) << k;
    EXPECT_EQ(a.Modules.isNull(), k == 5) << k; // no text, no symbol
    EXPECT_EQ(a.Modules, m.Modules) << k;
    EXPECT_EQ(a.Image, m.Image) << k;
  }
  // The changed record's symbol is that of its own text.
  auto *code = qobject_cast<SCode *>(print->element(QStringLiteral("备注")));
  ASSERT_TRUE(code);
  clsQRCode encoder;
  const QImage changed = code->qrRequest(QStringLiteral("改过的"))->encode(encoder);
  const PictureRecord &page17 = ahead[17];
  ASSERT_EQ(page17.PageNum, 17);
  EXPECT_EQ(page17.Modules, changed.convertToFormat(QImage::Format_RGB32));
  EXPECT_NE(ahead[16].Modules, page17.Modules);
  // Most symbols were made ahead (the first record's never is).
  EXPECT_GT(taken, kRecords / 2);
}

// 取消 part-way: the job goes at once, and with it every worker and every
// symbol made for the records it did not reach. A run after it still gets
// each record's own symbol.
TEST_F(ContinuousCodesAheadTest, ARunGivenUpLeavesNoWorkerAndNothingHeld) {
  // More records than the run ever asks for ahead.
  const int records = 2 * ContinuousPrintJob::kCodesAhead + 100;
  addCodedRecords(records);
  const int before = QrAhead::liveWorkers();
  {
    ContinuousPrintJob job(open(), engine(), settings(3));
    while (job.JobStep() < 20)
      ASSERT_EQ(job.GenerateStep(), ContinuousPrintJob::Tick::Running);
    ASSERT_TRUE(job.codesAhead());
    EXPECT_EQ(QrAhead::liveWorkers(), before + 3);
    // A window of records ahead, never the whole run.
    EXPECT_GT(job.codesAhead()->held(), 0);
    EXPECT_LE(job.codesAhead()->held(), ContinuousPrintJob::kCodesAhead);
  }
  EXPECT_EQ(QrAhead::liveWorkers(), before);

  const QList<PictureRecord> again = run(3);
  ASSERT_EQ(again.size(), records);
  auto *code = qobject_cast<SCode *>(print->element(QStringLiteral("备注")));
  ASSERT_TRUE(code);
  clsQRCode encoder;
  const QImage last =
      code->qrRequest(QStringLiteral("TQ-BILL-%1").arg((records - 1) % 40))->encode(encoder);
  EXPECT_EQ(again.last().Modules, last.convertToFormat(QImage::Format_RGB32));
  EXPECT_EQ(QrAhead::liveWorkers(), before);
}

} // namespace
