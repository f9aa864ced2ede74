/*
 * Gives each designer test its own account set in a temporary folder, scripted answers for message
 * boxes, and helpers that write templates and element rows to the database. The tests save a
 * template header, add element rows that name it, and then open the window on what is stored.
 * DesignerFixture handles the data side; OpenDesignerFixture adds one designer window and deletes
 * it before the account set closes. Both work through the current session, which outlives a single
 * test, so set-up and tear-down must stay paired.
 */
#pragma once
// An account set with templates to open in the designer.
#include "data/session.h"
#include "data/template_rows.h"
#include "designer/frame/frm_bill_designer.h"
#include "support/account_set_fixture.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

namespace tq::test {

class DesignerFixture : public ::testing::Test {
protected:
  // The scripted answers are in place before the account set opens and last until after it closes.
  // The user name matters: a test that withdraws a right finds this user's row in the login table
  // by the same name.
  void SetUp() override {
    ui = std::make_unique<ScriptedUi>();
    ASSERT_TRUE(data::Session::current().openAccountSet(makeAccountSet(folder)));
    data::Session::current().setUser(1, QStringLiteral("系统管理员"));
  }
  // Undoes SetUp in reverse order: the account set closes while the scripted answers still exist.
  void TearDown() override {
    data::Session::current().closeAccountSet();
    ui.reset();
  }
  // Asks the session at each call, so no test keeps a reference tied to an account set that has
  // been closed.
  db::Database &db() { return data::Session::current().db(); }

  // A blank page in millimetres at a zoom.
  void addBlankTemplate(const QString &name, double width = 210, double height = 297, double zoom = 100) {
    // With the default size and zoom the designer shows a page of 840 by 1188 pixels, 4 to the
    // millimetre.
    data::TemplateHeader h;
    h.folder = QStringLiteral("常用票据");
    h.name = name;
    h.blankBackground = true;
    h.pageWidth = width;
    h.pageHeight = height;
    h.backgroundZoom = zoom;
    // The bytes run blue, green, red from the high end, so 0x00F0FFFF opens as QColor(0xFF, 0xFF,
    // 0xF0).
    h.backgroundColor = 0x00F0FFFF;
    // A failed ASSERT leaves only this helper, not the calling test, so the database's own error
    // is printed with it.
    ASSERT_TRUE(h.save(db())) << db().lastError().toStdString();
  }
  // A picture background embedded in the header.
  void addPictureTemplate(const QString &name, int width = 1000, int height = 600, double zoom = 50) {
    data::TemplateHeader h;
    h.folder = QStringLiteral("常用票据");
    h.name = name;
    h.blankBackground = false;
    h.embedded = true;
    // The picture is drawn to these same numbers, so the stored size and the image agree. With the
    // defaults, 1000 by 600 at zoom 50 opens as a canvas of 500 by 300.
    h.pixelWidth = width;
    h.pixelHeight = height;
    h.backgroundZoom = zoom;
    h.backgroundPicture = formPicture(width, height);
    ASSERT_TRUE(h.save(db())) << db().lastError().toStdString();
  }
  // A pale form with ruled boxes, as a scanned cheque looks.
  static QByteArray formPicture(int width, int height) {
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(QColor(0xF4, 0xEE, 0xDA));
    QPainter p(&img);
    p.setPen(QPen(QColor(0x9C, 0x6B, 0x3A), 3));
    // The left edge is centred on x = 20, which lands at x = 10 once the picture is halved; the
    // picture test looks for a dark pixel there.
    p.drawRect(20, 20, width - 40, height - 40);
    p.setPen(QPen(QColor(0x9C, 0x6B, 0x3A), 1));
    // For a height of 600 the rules fall at 120, 200 and so on to 520. Row 300 stays clear between
    // two of them, and the picture test samples its paper colour there.
    for (int y = 120; y < height - 40; y += 80)
      p.drawLine(20, y, width - 20, y);
    QFont f(QStringLiteral("宋体"));
    // A size in pixels, not points, keeps the lettering in its band whatever the screen
    // resolution.
    f.setPixelSize(40);
    p.setFont(f);
    p.drawText(QRect(0, 40, width, 60), Qt::AlignCenter, QStringLiteral("转 账 支 票"));
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    // PNG loses nothing, so a test may compare exact colours after loading.
    img.save(&buf, "PNG");
    return bytes;
  }
  // An element row of a kind with the settings a new element of it gets;
  // change what the test needs before adding it.
  static data::TemplateElement element(const QString &templateName, const QString &name, const QString &kind,
                                       int left, int top, int width, int height) {
    data::TemplateElement e;
    e.templateName = templateName;
    e.name = name;
    e.kind = kind;
    e.left = left;
    e.top = top;
    e.width = width;
    e.height = height;
    // Each setting gets the same start value, so one that a branch below leaves out, such as 13
    // for a 标签, is still defined.
    for (QString &mt : e.mt)
      mt = QStringLiteral("");
    // Settings are numbered from 1 and the array from 0: set(10, v) writes e.mt[9].
    auto set = [&](int n, const QString &v) { e.mt[size_t(n - 1)] = v; };
    // The settings a new element of the kind gets.
    auto setAll = [&](std::initializer_list<std::pair<int, const char16_t *>> list) {
      for (const auto &[n, v] : list)
        set(n, QString::fromUtf16(v));
    };
    // For a 直线 the width and height hold the far end, not a size: 20, 200, 480, 200 is a level
    // line from x = 20 to x = 480.
    if (kind == QStringLiteral("直线") || kind == QStringLiteral("矩形")) {
      setAll({{1, u"1"}, {2, u"1"}, {3, u"0"}});
    } else if (kind == QStringLiteral("按钮")) {
      setAll({{1, u"0"}, {2, u"3"}});
      e.presetData = name;
    } else if (kind == QStringLiteral("标签")) {
      setAll({{1, u"0"},
              {2, u"#,##0.00"},
              {3, u"<无>"},
              {4, u"2"},
              {5, u"0"},
              {6, u"1"},
              {7, u"2"},
              {8, u"1"},
              {9, u"1"},
              {10, u"0"},
              {11, u"0"},
              {12, u"0"},
              {15, u"0"},
              {16, u"0"},
              {17, u"0"},
              {18, u"2"},
              {19, u"1"},
              {20, u"0"}});
      e.showBorder = 0;
      e.presetData = name;
    } else if (kind == QStringLiteral("编辑框")) {
      setAll({{1, u"0"},
              {2, u"#,###.00"},
              {3, u"<无>"},
              {4, u"2"},
              {5, u"0"},
              {6, u"1"},
              {7, u"2"},
              {8, u"1"},
              {9, u"0"},
              {10, u"0"},
              {13, u"0"},
              {15, u"0"},
              {16, u"0"},
              {17, u"255"},
              {18, u"2"},
              {19, u"0"},
              {20, u"0"}});
    } else if (kind == QStringLiteral("日期")) {
      setAll({{1, u"2"},
              {2, u"＿年＿月＿日"},
              {3, u"yyyy年MM月dd日"},
              {4, u"年月日"},
              {5, u"60,40,40"},
              {6, u"1"},
              {7, u"20"},
              {8, u"1"},
              {9, u"0"},
              {10, u"1"}});
      e.backStyle = 2;
    } else if (kind == QStringLiteral("下拉框")) {
      setAll({{1, u"0"},
              {2, u"1"},
              {3, u"0"},
              {4, u"0"},
              {5, u"2"},
              {6, u"0"},
              {7, u"2"},
              {9, u"0"},
              {10, u"<无>"},
              {11, u"0"},
              {13, u"0"},
              {15, u"0"},
              {16, u"0"}});
    } else if (kind == QStringLiteral("金额明细")) {
      setAll({{1, u"￥"}, {2, u"15"}, {3, u"1"}, {4, u"11"}, {5, u"1"}, {6, u"0"}, {7, u"0"}});
      e.font = QStringLiteral("Bold=True,Underline=False,Strikethrough=False,Italic=False,Name=宋体,Size=10");
      e.backStyle = 2;
    } else if (kind == QStringLiteral("间隔框")) {
      setAll({{1, u"0"}, {2, u"6"}, {3, u"5"}, {4, u"11"}, {5, u"×"}, {6, u"0"}, {7, u"20"}, {8, u"1"}});
      e.font =
          QStringLiteral("Bold=False,Underline=False,Strikethrough=False,Italic=False,Name=宋体,Size=12");
      e.backStyle = 2;
    } else if (kind == QStringLiteral("检查框")) {
      setAll({{1, u"空√"}, {3, u"1"}, {13, u"0"}});
    } else if (kind == QStringLiteral("二维码")) {
      setAll({{1, u"0"},
              {2, u"2"},
              {3, u"0"},
              {4, u"1"},
              {5, u"0"},
              {6, u"2"},
              {11, u"0"},
              {12, u"1"},
              {13, u"0"},
              {14, u"1"}});
      e.presetData = QStringLiteral("Quorvex2016");
    } else if (kind == QStringLiteral("图片")) {
      setAll({{2, u"0"},
              {3, u"0"},
              {4, u"0"},
              {5, u"0"},
              {6, u"0"},
              {7, u"0"},
              {8, u"0"},
              {9, u"0"},
              {10, u"0"}});
    } else if (kind == QStringLiteral("表格")) {
      setAll({{1, u"3"}, {2, u"3"}});
      // Three columns of 80, with entries parted by bars. Widening the last column by 10 turns
      // 3;1:80 into 3;1:90.
      e.memo = QStringLiteral("1;1:80|2;1:80|3;1:80");
    }
    return e;
  }
  // Works on a copy, so the new id is returned and the caller's row is left as it was. EXPECT is
  // used because ASSERT cannot stand in a function that returns a value.
  qint64 add(data::TemplateElement e) {
    EXPECT_TRUE(e.save(db())) << db().lastError().toStdString();
    return e.id;
  }

  // GoogleTest builds a new fixture object for each test, so no test finds another's files here.
  TempFolder folder;
  std::unique_ptr<ScriptedUi> ui;
};

// The same with the designer window open on a template.
class OpenDesignerFixture : public DesignerFixture {
protected:
  // The window goes before the account set whose rows it edits. The pointer may be null by now, if
  // the window was closed and deleted or never opened; delete accepts that.
  void TearDown() override {
    delete designer.data();
    DesignerFixture::TearDown();
  }
  // Opens the designer on a template at a usual size, elements built.
  designer::FrmBill_Designer *open(const QString &name) {
    // The pointer is simply overwritten, so a test that opens twice must first delete the earlier
    // window itself.
    designer = new designer::FrmBill_Designer;
    EXPECT_TRUE(designer->Load(name));
    designer->resize(1200, 800);
    designer->show(); // lays it out and builds the elements
    // Handles the events that show() left queued, so the geometry has settled when the test reads
    // it.
    QCoreApplication::processEvents();
    return designer;
  }

  // Becomes null by itself when the window is destroyed elsewhere, which the closing tests rely
  // on.
  QPointer<designer::FrmBill_Designer> designer;
};

} // namespace tq::test
