/*
 * Opens bill windows through the opener, as the gallery does, and checks what the user then gets:
 * canvas size and position, elements with their preset values, messages, and the tie to a query
 * window. Each test first writes its template and elements to the fixture's database, because a
 * window builds itself from them when it opens. The fixture registers the bill windows with the
 * opener before each test and deletes those still open afterwards. An open window is found again
 * by its template name, so tests that need a fresh reading must delete it first.
 */
#include "bill/bill_canvas.h"
#include "bill/bill_windows.h"
#include "bill/frm_bill_bill_form.h"
#include "bill/query_window_link.h"
#include "data/opener.h"
#include "elements/element.h"
#include "support/account_set_fixture.h"
#include "support/grab.h"
#include "support/template_rows_fixture.h"

#include <QApplication>
#include <QBuffer>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QScrollArea>

using namespace tq;
using namespace tq::bill;

namespace {

// The query window as the bill window sees it.
class FakeQueryWindow : public QueryWindowLink {
public:
  // Makes itself the current query window at once, so it has to be constructed before the bill
  // that should find it is opened.
  explicit FakeQueryWindow(const QString &caption) : caption_(caption) { setCurrent(this); }
  QString caption() const override { return caption_; }
  // Changes what the bill reads at its next look; no notice is sent to it.
  void setCaption(const QString &caption) { caption_ = caption; }

private:
  QString caption_;
};

class BillFormTest : public test::TemplateRowsFixture {
protected:
  void SetUp() override {
    TemplateRowsFixture::SetUp();
    registerBillWindows();
  }
  void TearDown() override {
    // The tests do not own the windows they open. Any left over are deleted here, before the base
    // fixture is torn down, so the next test does not find them in openWindows().
    for (FrmBill_BillForm *w : FrmBill_BillForm::openWindows())
      delete w;
    TemplateRowsFixture::TearDown();
  }
  // Opens the bill window of a template the way the gallery does.
  FrmBill_BillForm *open(const QString &name) {
    // The opener reports only success, not the window, so the window is looked up afterwards by
    // template name. Null means either that the opener gave no answer or refused, or that no
    // matching window is there; callers check this first.
    const data::OpenAnswer answer = data::Opener::instance().openTemplate(FrmBill_BillForm::windowName(),
                                                                          name, QStringLiteral("票据打印"));
    if (!answer || !answer->toBool())
      return nullptr;
    for (FrmBill_BillForm *w : FrmBill_BillForm::openWindows())
      if (w->templateName() == name && !w->CreatNew())
        return w;
    return nullptr;
  }
  void addField(const QString &t, const QString &name, QRect g, const QString &preset = QString()) {
    addElement(t, name, QStringLiteral("编辑框"), g, [&](data::TemplateElement &e) {
      // Without a preset the argument is a null QString, which is replaced by an empty one that is
      // not null.
      e.presetData = preset.isNull() ? QLatin1String("") : preset;
    });
  }
};

} // namespace

TEST_F(BillFormTest, OpensThroughTheOpenerOnABlankPageAtItsZoom) {
  addTemplate(QStringLiteral("转账支票"), 210, 297, 50);
  addField(QStringLiteral("转账支票"), QStringLiteral("收款人"), QRect(20, 30, 150, 24),
           QStringLiteral("张三"));
  FrmBill_BillForm *w = open(QStringLiteral("转账支票"));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->objectName(), QStringLiteral("Frm票据打印_票据打印"));
  EXPECT_EQ(w->windowTitle(), QStringLiteral("票据打印 - 转账支票"));
  EXPECT_TRUE(w->isSetUp());
  EXPECT_FALSE(w->Resizer1()->isHidden());
  // The canvas takes 4 pixels per unit of page size, scaled by the zoom: 210 × 4 × 50 % = 420 and
  // 297 × 4 × 50 % = 594.
  EXPECT_EQ(w->BackPic()->size(), QSize(420, 594));
  ASSERT_TRUE(w->element(QStringLiteral("收款人")));
  EXPECT_EQ(w->element(QStringLiteral("收款人"))->parentWidget(), w->BackPic());
  EXPECT_EQ(w->element(QStringLiteral("收款人"))->property("Value").toString(), QStringLiteral("张三"));
  // A new bill: 新开票 available, navigation off, not tied to any record.
  EXPECT_FALSE(w->BatchPrt());
  EXPECT_TRUE(w->commandEnabled(QStringLiteral("新开票")));
  EXPECT_FALSE(w->commandEnabled(QStringLiteral("下一")));
  EXPECT_FALSE(w->Mbox1());
}

// Opening the same template again must give back the same window, while another template must get
// a second one without disturbing the first.
TEST_F(BillFormTest, AnotherTemplateGetsItsOwnWindowAndNothingIsRebuilt) {
  addTemplate(QStringLiteral("甲票"));
  addTemplate(QStringLiteral("乙票"));
  addField(QStringLiteral("甲票"), QStringLiteral("金额甲"), QRect(10, 10, 100, 24));
  addField(QStringLiteral("乙票"), QStringLiteral("金额乙"), QRect(10, 10, 100, 24));
  FrmBill_BillForm *a = open(QStringLiteral("甲票"));
  ASSERT_TRUE(a);
  // The number of the canvas's children serves as the measure: elements built a second time would
  // raise it.
  const int children = a->BackPic()->children().size();

  EXPECT_EQ(open(QStringLiteral("甲票")), a); // the open window comes forward
  a->MyShow();                                // and a later activation builds nothing
  EXPECT_EQ(a->BackPic()->children().size(), children);

  FrmBill_BillForm *b = open(QStringLiteral("乙票"));
  ASSERT_TRUE(b);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->templateName(), QStringLiteral("甲票"));
  EXPECT_EQ(a->windowTitle(), QStringLiteral("票据打印 - 甲票"));
  EXPECT_TRUE(a->element(QStringLiteral("金额甲")));
  EXPECT_FALSE(a->element(QStringLiteral("金额乙")));
  EXPECT_TRUE(b->element(QStringLiteral("金额乙")));
  EXPECT_EQ(FrmBill_BillForm::openWindows().size(), 2);
}

// A bill opened again shows its template as it stands now: a change made
// meanwhile here or by another copy of the program is read, whatever the
// window read at its last opening.
TEST_F(BillFormTest, ABillOpenedAgainReadsWhatChangedInItsTemplateMeanwhile) {
  const QString t = QStringLiteral("进账单");
  const QString other = QStringLiteral("回单");
  addTemplate(t);
  addTemplate(other);
  addField(t, QStringLiteral("金额"), QRect(10, 10, 100, 24));
  // Deletes the open windows first, since the opener would otherwise bring the existing one
  // forward and nothing would be read again. Pointers from an earlier call are dead after this,
  // which is why `w` is assigned anew.
  const auto reopen = [&] {
    for (FrmBill_BillForm *w : FrmBill_BillForm::openWindows())
      delete w;
    return open(t);
  };
  struct Case {
    const char *who;
    bool anotherCopy;
  } cases[] = {{"this copy", false}, {"another copy", true}};
  int round = 0;
  for (const Case &c : cases) {
    FrmBill_BillForm *w = reopen();
    ASSERT_TRUE(w) << c.who;
    // Counted before the change, because the entry added in the first round is still there in the
    // second.
    const int entries = int(w->relationMenu().size());
    db::Database second;
    if (c.anotherCopy) {
      // A second connection to the same database file stands for another running copy of the
      // program, so its changes pass by anything the first connection's side may keep in memory.
      ASSERT_TRUE(second.open(db().path(), test::accountSetPassword())) << second.lastError().toStdString();
    }
    db::Database &writer = c.anotherCopy ? second : db();
    // The number differs in each round, 金额 = 1 and then 金额 = 2, so the second round cannot pass on
    // the text left by the first.
    const QString formula = QStringLiteral("金额 = %1").arg(++round);
    ASSERT_TRUE(writer.exec(QStringLiteral("UPDATE \"%1\" SET \"模板公式\" = ? WHERE \"票据模板名称\" = ?")
                                .arg(data::tbl::TemplateHeaders),
                            {formula, t}))
        << writer.lastError().toStdString();
    ASSERT_TRUE(writer.exec(QStringLiteral("INSERT INTO \"%1\" (\"原票据\", \"关联票据\") VALUES (?, ?)")
                                .arg(data::tbl::AssociationSchemes),
                            {t, c.anotherCopy ? t : other}))
        << writer.lastError().toStdString();
    second.close();
    w = reopen();
    ASSERT_TRUE(w) << c.who;
    EXPECT_EQ(w->header().formula, formula) << c.who;
    EXPECT_EQ(w->relationMenu().size(), entries + 1) << c.who;
  }
}

// A refused opening must also leave no half-built window behind.
TEST_F(BillFormTest, MissingTemplateIsRefusedWithAMessage) {
  ui.answer(MsgAnswer::Ok);
  EXPECT_FALSE(open(QStringLiteral("无此模板")));
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("票据模板\"无此模板\"不存在！"));
  EXPECT_TRUE(FrmBill_BillForm::openWindows().isEmpty());
}

TEST_F(BillFormTest, SkippedSettingsAreToldOnceAndTheBillStillOpens) {
  addTemplate(QStringLiteral("转账支票"));
  const qint64 id = addElement(QStringLiteral("转账支票"), QStringLiteral("日期"), QStringLiteral("日期"),
                               QRect(10, 10, 200, 30));
  // Written straight to the columns to get values a setting cannot be read from: a Null and a word
  // in place of a number.
  setColumn(id, QStringLiteral("MT1"), QVariant());
  setColumn(id, QStringLiteral("MT7"), QStringLiteral("宽"));
  ui.answer(MsgAnswer::Ok);
  FrmBill_BillForm *w = open(QStringLiteral("转账支票"));
  ASSERT_TRUE(w);
  // Two unreadable settings lead to one message that names both, and the element is still created.
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.lastMessage().icon, MsgIcon::Exclamation);
  EXPECT_TRUE(ui.lastMessage().text.contains(QStringLiteral("\"MT1\"")));
  EXPECT_TRUE(ui.lastMessage().text.contains(QStringLiteral("\"MT7\"")));
  EXPECT_TRUE(w->element(QStringLiteral("日期")));
}

TEST_F(BillFormTest, QueryWindowOnThisTemplateTiesTheBillToItsRecords) {
  addTemplate(QStringLiteral("转账支票"));
  addTemplate(QStringLiteral("现金支票"));
  // Must stand before the bill opens; BatchPrt, SqlForm, the navigation box and the disabled 新开票
  // are all checked right after opening.
  FakeQueryWindow query(QStringLiteral("票据管理 - 转账支票"));
  FrmBill_BillForm *w = open(QStringLiteral("转账支票"));
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->BatchPrt());
  EXPECT_TRUE(w->SqlForm());
  EXPECT_FALSE(w->commandEnabled(QStringLiteral("新开票")));
  ASSERT_TRUE(w->Mbox1());
  EXPECT_EQ(w->Mbox1()->parentWidget(), w);
  EXPECT_TRUE(w->queryWindowShowsThisTemplate());
  // Turned to another template meanwhile: the bill no longer follows it.
  query.setCaption(QStringLiteral("票据管理 - 现金支票"));
  EXPECT_FALSE(w->queryWindowShowsThisTemplate());

  // The caption was changed to this template just above, so this bill is tied to the query window
  // although the first one has stopped following it.
  FrmBill_BillForm *other = open(QStringLiteral("现金支票"));
  ASSERT_TRUE(other);
  EXPECT_TRUE(other->BatchPrt());
  // The template name still fits and only the part before it differs, so the comparison has to
  // cover the whole caption.
  query.setCaption(QStringLiteral("批量套打 - 现金支票"));
  EXPECT_FALSE(other->queryWindowShowsThisTemplate());
}

TEST_F(BillFormTest, CanvasIsCentredInTheContainerAndALowWindowLeavesItBe) {
  addTemplate(QStringLiteral("小票"), 50, 25, 100); // 200 × 100 pixels
  FrmBill_BillForm *w = open(QStringLiteral("小票"));
  ASSERT_TRUE(w);
  w->resize(800, 600);
  const QRect container = w->Resizer1()->geometry();
  // Inside the 800 × 600 window this leaves 4 pixels at the left and right, 86 above and 5 below.
  EXPECT_EQ(container, QRect(4, 86, 792, 509));
  // The container is 792 × 509, so the 200 × 100 canvas stands at 296 and, with the half pixel
  // dropped by integer division, at 204.
  EXPECT_EQ(w->BackPic()->pos(), QPoint((792 - 200) / 2, (509 - 100) / 2));
  // The height of the container is the window's less 91, as 600 gives 509, so at this height
  // nothing would be left for it and the old geometry must stay.
  w->resize(800, 91); // 1365 twips: nothing moves
  EXPECT_EQ(w->Resizer1()->geometry(), container);
}

TEST_F(BillFormTest, FilledBillAsTheUserSeesIt) {
  // A cheque-like background picture, embedded in the template.
  QImage background(760, 320, QImage::Format_RGB32);
  background.fill(QColor(0xE8, 0xF4, 0xEC));
  {
    // The block ends the painter before the image is encoded below.
    QPainter p(&background);
    p.setPen(QPen(QColor(0x3A, 0x7D, 0x5A), 2));
    p.drawRect(8, 8, 744, 304);
    p.setFont(QFont(QStringLiteral("AR PL UMing CN"), 20, QFont::Bold));
    p.drawText(QRect(0, 16, 760, 36), Qt::AlignCenter, QStringLiteral("中国示范银行 转账支票"));
    p.setFont(QFont(QStringLiteral("AR PL UMing CN"), 11));
    p.drawText(30, 92, QStringLiteral("出票日期"));
    p.drawText(30, 132, QStringLiteral("收款人："));
    p.drawText(30, 176, QStringLiteral("人民币(大写)"));
    p.drawText(30, 240, QStringLiteral("用途"));
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  background.save(&buffer, "PNG");
  data::TemplateHeader h = addTemplate(QStringLiteral("转账支票"));
  // The picture's bytes travel in the header itself, together with its size in pixels, which then
  // decides the size of the canvas instead of the page measures.
  h.blankBackground = false;
  h.embedded = true;
  h.backgroundPicture = bytes;
  h.pixelWidth = 760;
  h.pixelHeight = 320;
  ASSERT_TRUE(h.save(db()));

  const QString t = h.name;
  addElement(t, QStringLiteral("出票日期"), QStringLiteral("日期"), QRect(110, 72, 330, 30),
             [](data::TemplateElement &e) {
               e.presetData = QStringLiteral("2026-12-17 00:00:00");
               e.mt[0] = QStringLiteral("0");
               e.showBorder = 0;
             });
  addField(t, QStringLiteral("收款人"), QRect(110, 114, 300, 28), QStringLiteral("上海恒信贸易有限公司"));
  addElement(t, QStringLiteral("大写"), QStringLiteral("标签"), QRect(140, 158, 260, 28),
             [](data::TemplateElement &e) { e.presetData = QStringLiteral("壹万贰仟叁佰肆拾伍元陆角柒分"); });
  addElement(t, QStringLiteral("金额"), QStringLiteral("金额明细"), QRect(420, 140, 320, 56),
             [](data::TemplateElement &e) { e.presetData = QStringLiteral("12345.67"); });
  addField(t, QStringLiteral("用途"), QRect(80, 222, 200, 28), QStringLiteral("货款"));
  addElement(t, QStringLiteral("加急"), QStringLiteral("检查框"), QRect(300, 222, 28, 28),
             [](data::TemplateElement &e) { e.mt[2] = QStringLiteral("1"); });
  addElement(t, QStringLiteral("码"), QStringLiteral("二维码"), QRect(640, 214, 90, 90),
             [](data::TemplateElement &e) { e.presetData = QStringLiteral("NO.20261217-0001"); });
  addElement(t, QStringLiteral("分隔"), QStringLiteral("直线"), QRect(20, 206, 620, 206),
             [](data::TemplateElement &e) { e.mt[2] = QString::number(0x5A7D3A); });
  addElement(t, QStringLiteral("印鉴框"), QStringLiteral("矩形"), QRect(420, 220, 190, 80),
             [](data::TemplateElement &e) {
               e.mt[0] = QStringLiteral("2");
               e.mt[2] = QString::number(0x0000C0);
             });
  FrmBill_BillForm *w = open(t);
  ASSERT_TRUE(w);
  w->resize(900, 520);
  // Making the window 900 × 520 does not scale the canvas, which keeps the size of the picture.
  EXPECT_EQ(w->BackPic()->size(), QSize(760, 320));
  EXPECT_EQ(w->BackPic()->picture().size(), QSize(760, 320));
  // The element may draw the amount digit by digit, but its Value stays the plain text of the
  // preset.
  EXPECT_EQ(w->element(QStringLiteral("金额"))->property("Value").toString(), QStringLiteral("12345.67"));
  // The preset replaces the sample the code type puts in.
  EXPECT_EQ(w->element(QStringLiteral("码"))->property("Value").toString(),
            QStringLiteral("NO.20261217-0001"));
  test::grabWidget(w, QStringLiteral("bill_form_filled"));
}

TEST_F(BillFormTest, OpensAsAChildWindowOfTheMainWindow) {
  addTemplate(QStringLiteral("转账支票"));
  // A local object: it goes at the end of the test and takes the area and the bill inside it
  // along, before TearDown looks for open windows.
  QMainWindow main;
  auto *area = new QMdiArea(&main);
  main.setCentralWidget(area);
  main.resize(1000, 700);
  main.show();
  data::OpenRequest r = data::OpenRequest::forTemplate(
      FrmBill_BillForm::windowName(), QStringLiteral("票据打印"), QStringLiteral("转账支票"));
  // The parent in the request is what makes the bill a child window. The helper open() sets none,
  // so the request is built by hand here.
  r.parent = &main;
  ASSERT_TRUE(data::Opener::instance().open(r));
  // Checked before first() is used, which needs a list that is not empty.
  ASSERT_EQ(area->subWindowList().size(), 1);
  auto *w = qobject_cast<FrmBill_BillForm *>(area->subWindowList().first()->widget());
  ASSERT_TRUE(w);
  EXPECT_EQ(area->subWindowList().first()->windowTitle(), QStringLiteral("票据打印 - 转账支票"));
  EXPECT_TRUE(w->isSetUp());
}
