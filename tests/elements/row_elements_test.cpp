/*
 * Stores template rows in a test database, turns them into live widgets and checks what the
 * widgets, the problem list and the message box then show. A test adds its rows first, may
 * overwrite single columns with values a row could hold in the field, and only then builds,
 * because the elements are made from the rows as read at that moment. Tests that need altered
 * rows, design mode or no event collection do the build steps by hand. The closing tests turn to
 * the rows themselves: how columns are found by name, and how one read also serves to compute the
 * record shape stamp.
 */
#include "data/names.h"
#include "data/template_stamp.h"
#include "elements/amount_date/s_date_box.h"
#include "elements/amount_date/value_element.h"
#include "elements/control_items.h"
#include "elements/element.h"
#include "elements/element_row.h"
#include "elements/row_elements.h"
#include "elements/text/slabel.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/db/sql_name.h"
#include "support/template_rows_fixture.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLocale>
#include <QTest>
#include <QWidget>

using namespace tq;

namespace {

// Holds one template and the canvas, collection and builder made for it. The three pointers stay
// empty until build() or a test's own steps fill them, so prop() may be called only after that.
class RowElementsTest : public test::TemplateRowsFixture {
protected:
  void SetUp() override {
    TemplateRowsFixture::SetUp();
    addTemplate(kTemplate);
  }

  // Builds the template's elements on a fresh canvas.
  RowElements &build() {
    // A second call in one test replaces all three objects. The widgets are children of the old
    // canvas and die with it, so a pointer taken from an earlier build must not be used again; ask
    // live->control() anew.
    canvas = std::make_unique<QWidget>();
    canvas->resize(840, 1188);
    items = std::make_unique<ControlItems>();
    live = std::make_unique<RowElements>(canvas.get(), items.get());
    const auto rows = readElementRows(db(), kTemplate);
    EXPECT_TRUE(rows);
    live->AddCtl(*rows);
    return *live;
  }
  // An empty text field at its place in the Tab order.
  void addTextField(const QString &name, const QRect &at, int tab) {
    addElement(kTemplate, name, QStringLiteral("编辑框"), at, [tab](data::TemplateElement &e) {
      e.tab = tab;
      e.presetData = QLatin1String("");
    });
  }
  // An element may hand the focus to a widget inside it, so focus on a descendant counts as focus
  // on the element. With nothing focused, isAncestorOf gets null and answers false. The element
  // itself must not be null.
  static bool holdsFocus(const QWidget *w) {
    return w == QApplication::focusWidget() || w->isAncestorOf(QApplication::focusWidget());
  }
  // A missing element fails the test but returns an invalid QVariant, so the caller's comparison
  // still runs instead of crashing. Qt returns the same invalid value for a property name it does
  // not know, which reads as 0 or an empty text, so the names must be spelt exactly.
  QVariant prop(const QString &element, const char *name) {
    QWidget *w = live->control(element);
    EXPECT_TRUE(w) << element.toStdString();
    return w ? w->property(name) : QVariant();
  }
  // Encodes a small picture in memory, so the image tests have bytes in a real format and need no
  // file on disk. The buffer writes straight into the array that is returned.
  static QByteArray png(QColor colour) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
  }

  const QString kTemplate = QStringLiteral("转账支票");
  // Members are destroyed in reverse order, so the builder and the collection go before the canvas
  // they were given or whose widgets they deal with. Keep this order when adding fields.
  std::unique_ptr<QWidget> canvas;
  std::unique_ptr<ControlItems> items;
  std::unique_ptr<RowElements> live;
};

} // namespace

TEST_F(RowElementsTest, EveryKindIsBuiltNamedInFillInModeAndPlacedInCanvasPixels) {
  const QStringList kinds{"标签",   "编辑框", "日期",   "下拉框", "金额明细",
                          "间隔框", "检查框", "二维码", "图片",   "表格"};
  int y = 0;
  // y grows before it is used, so the first kind lies at 40 and the tenth at 400. The position
  // check below relies on this as 40 * (index + 1).
  for (const QString &k : kinds)
    addElement(kTemplate, k + QStringLiteral("1"), k, QRect(10, y += 40, 200, 30));
  // The four numbers are stored as they stand, so for this row 100 and 50 are the second point and
  // not a width and height. The line therefore runs up and to the left, from (300, 200) to (100,
  // 50).
  addElement(kTemplate, QStringLiteral("线"), QStringLiteral("直线"), QRect(300, 200, 100, 50)); // end points
  addElement(kTemplate, QStringLiteral("框"), QStringLiteral("矩形"), QRect(300, 300, 80, 40));
  addElement(kTemplate, QStringLiteral("按钮1"), QStringLiteral("按钮"), QRect(300, 400, 80, 30),
             [](data::TemplateElement &e) { e.presetData = QStringLiteral("计算"); });
  addElement(kTemplate, QStringLiteral("错字"), QStringLiteral("编缉框"), QRect(0, 0, 10, 10));
  build();

  // Fourteen rows were stored and thirteen elements are expected: the ten kinds, the line, the box
  // and the button. The row of unknown kind is passed over silently, without an entry in the
  // problem list.
  EXPECT_TRUE(live->problems().isEmpty()) << live->problemsMessage().toStdString();
  EXPECT_EQ(live->controls().size(), kinds.size() + 3); // the misspelt kind makes nothing
  for (const QString &k : kinds) {
    QWidget *w = live->control(k + QStringLiteral("1"));
    ASSERT_TRUE(w) << k.toStdString();
    // The object name is the row's name plus "_Name", while control() is asked with the bare name.
    // The stacking test cuts these five characters off again, so a change of the suffix must be
    // made there too.
    EXPECT_EQ(w->objectName(), k + QStringLiteral("1_Name"));
    EXPECT_EQ(w->parentWidget(), canvas.get());
    EXPECT_EQ(w->property("Status").toInt(), 1) << k.toStdString();
    EXPECT_FALSE(w->isHidden());
    EXPECT_EQ(w->geometry().topLeft(), QPoint(10, 40 * (kinds.indexOf(k) + 1)));
  }
  // A line's four columns are its end points, whichever way it runs.
  QWidget *line = live->control(QStringLiteral("线"));
  ASSERT_TRUE(line);
  EXPECT_EQ(line->property("X2").toInt(), 100);
  EXPECT_EQ(line->property("Y2").toInt(), 50);
  // Both ends must lie inside the widget. QRect counts its edge pixels as inside, so to hold x
  // from 100 to 300 and y from 50 to 200 the widget has to be at least 201 by 151 pixels.
  EXPECT_TRUE(line->geometry().contains(QPoint(100, 50)) && line->geometry().contains(QPoint(300, 200)));
  ASSERT_TRUE(live->control(QStringLiteral("按钮1")));
  EXPECT_EQ(live->control(QStringLiteral("按钮1"))->property("text").toString(), QStringLiteral("计算"));
}

TEST_F(RowElementsTest, ElementsAreRegisteredSoTheirEventsReachTheCollection) {
  addElement(kTemplate, QStringLiteral("勾"), QStringLiteral("检查框"), QRect(10, 10, 30, 30));
  build();
  canvas->show();
  QStringList clicked;
  // The test listens to the collection and not to the check box, so a click arrives here only if
  // the builder registered the element. Comparing the whole list also catches a click that is
  // reported twice.
  QObject::connect(items.get(), &ControlItems::CtlClick,
                   [&](ControlItem *item, short &) { clicked << item->Ctrl()->objectName(); });
  QWidget *check = live->control(QStringLiteral("勾"));
  ASSERT_TRUE(check);
  // QTest delivers the event straight to the widget it is given, without looking for a child under
  // the point. The inner widget that covers the spot is therefore looked up first, and the element
  // itself is used when there is none.
  QWidget *surface = check->childAt(15, 15);
  QTest::mouseClick(surface ? surface : check, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(clicked, QStringList{QStringLiteral("勾_Name")});
  EXPECT_EQ(prop(QStringLiteral("勾"), "Value").toString(), QStringLiteral("1"));
}

TEST_F(RowElementsTest, DateButtonStyleTakesItsWordsAndNumbers) {
  // A style may be stored as a word or as its number, and both must end alike: "上下" and "2" each
  // give 2. The word for none gives 0 and is not noted as a problem.
  const QList<std::pair<QString, int>> cases{{"", 0},     {"<无>", 0}, {"下拉", 1},
                                             {"上下", 2}, {"1", 1},    {"2", 2}};
  for (int i = 0; i < cases.size(); ++i)
    addElement(kTemplate, QStringLiteral("日期%1").arg(i), QStringLiteral("日期"), QRect(10, 40 * i, 200, 30),
               [&](data::TemplateElement &e) { e.mt[9] = cases[i].first; });
  build();
  EXPECT_TRUE(live->problems().isEmpty()) << live->problemsMessage().toStdString();
  for (int i = 0; i < cases.size(); ++i)
    EXPECT_EQ(prop(QStringLiteral("日期%1").arg(i), "DropButtonStyle").toInt(), cases[i].second)
        << cases[i].first.toStdString();
}

TEST_F(RowElementsTest, RememberedValueReplacesThePresetOnlyWhenAskedFor) {
  // MT13 says whether a remembered value is wanted and MT14 holds it. In the first case the box is
  // preset to 1, MT13 is 1 and MT14 is 0, so 0 wins. With MT14 Null, or MT13 either 0 or Null, the
  // preset 1 stays.
  struct Case {
    QString kind;
    QVariant mt3, mt13, mt14;
    QString preset, expected;
  } cases[] = {
      {"检查框", "1", "1", "0", "", "0"},  {"检查框", "1", "1", QVariant(), "", "1"},
      {"检查框", "1", "0", "0", "", "1"},  {"检查框", "1", QVariant(), "0", "", "1"},
      {"编辑框", "", "1", "", "预置", ""}, {"编辑框", "", "1", QVariant(), "预置", "预置"},
  };
  int i = 0;
  for (const Case &c : cases) {
    const qint64 id =
        addElement(kTemplate, QStringLiteral("元素%1").arg(i), c.kind, QRect(10, 40 * i, 100, 30),
                   [&](data::TemplateElement &e) { e.presetData = c.preset; });
    // The check box takes its preset from MT3 and the text field from the preset data, so MT3 is
    // written for check boxes alone. The columns are set after the row is stored so that they can
    // also be Null.
    if (c.kind == QStringLiteral("检查框"))
      setColumn(id, QStringLiteral("MT3"), c.mt3);
    setColumn(id, QStringLiteral("MT13"), c.mt13);
    setColumn(id, QStringLiteral("MT14"), c.mt14);
    ++i;
  }
  build();
  EXPECT_TRUE(live->problems().isEmpty()) << live->problemsMessage().toStdString();
  for (int k = 0; k < i; ++k)
    EXPECT_EQ(prop(QStringLiteral("元素%1").arg(k), "Value").toString(), cases[k].expected) << "case " << k;
}

TEST_F(RowElementsTest, StackingFollowsZOrderWithTheLaterRowWinning) {
  // Without a stacking order the earlier row lies above the later one.
  for (const char *name : {"甲", "乙", "丙", "丁"})
    addElement(kTemplate, QString::fromUtf8(name), QStringLiteral("标签"), QRect(10, 10, 100, 30));
  build();
  // Qt keeps a widget's children in stacking order, and raising or lowering one moves it within
  // that list, so the list can be read as the order from back to front. The canvas is looked up at
  // each call, which lets the same lambda serve the second build.
  const auto order = [&] {
    QStringList names;
    for (QObject *c : canvas->children())
      names << c->objectName().chopped(5);
    return names; // back to front
  };
  EXPECT_EQ(order(), (QStringList{"丁", "丙", "乙", "甲"}));

  // The first four rows have to go before the same names can be stored again, as the account set
  // refuses a second row of one name.
  data::Session::current().db().exec(QStringLiteral("DELETE FROM \"模板明细表\""));
  addElement(kTemplate, QStringLiteral("甲"), QStringLiteral("标签"), QRect(10, 10, 100, 30),
             [](data::TemplateElement &e) { e.zOrder = 0; });
  addElement(kTemplate, QStringLiteral("乙"), QStringLiteral("标签"), QRect(10, 10, 100, 30),
             [](data::TemplateElement &e) { e.zOrder = 0; });
  addElement(kTemplate, QStringLiteral("丙"), QStringLiteral("标签"), QRect(10, 10, 100, 30),
             [](data::TemplateElement &e) { e.zOrder = 1; });
  addElement(kTemplate, QStringLiteral("丁"), QStringLiteral("标签"), QRect(10, 10, 100, 30));
  build();
  // An order of 1 puts 丙 at the back and an order of 0 brings 甲 and 乙 to the front, with 丁, which
  // was given none, in between. 甲 and 乙 share the same order, so the later row, 乙, ends on top;
  // this is the reverse of the rule for rows without an order.
  EXPECT_EQ(order(), (QStringList{"丙", "丁", "甲", "乙"}));
}

TEST_F(RowElementsTest, NullOrBadValueSkipsOnlyThatSettingAndNamesRowAndColumn) {
  const qint64 money =
      addElement(kTemplate, QStringLiteral("金额"), QStringLiteral("金额明细"), QRect(10, 10, 300, 40),
                 [](data::TemplateElement &e) { e.backColor = 0xEEEEEE; });
  setColumn(money, QStringLiteral("MT3"), QVariant());                   // Null where a number is required
  setColumn(money, QStringLiteral("M背景颜色"), QStringLiteral("蓝色")); // not a number
  addElement(kTemplate, QStringLiteral("摘要"), QStringLiteral("编辑框"), QRect(10, 60, 300, 30),
             [](data::TemplateElement &e) { e.presetData = QStringLiteral("货款"); });
  build();

  // Two bad columns in one row must give two entries: the first bad setting neither ends the row
  // nor hides the second. The count is asserted before the texts are looked at.
  ASSERT_EQ(live->problems().size(), 2);
  QWidget *m = live->control(QStringLiteral("金额"));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->property("max").toInt(), 1);         // the element's own default stays
  EXPECT_EQ(m->property("min").toInt(), 11);        // the next setting still applies
  EXPECT_EQ(m->geometry(), QRect(10, 10, 300, 40)); // and the element is placed
  EXPECT_EQ(prop(QStringLiteral("摘要"), "Value").toString(), QStringLiteral("货款"));
  const QString message = live->problemsMessage();
  // The message has to lead the user to the very cell, so it is checked for the row's id, the
  // element's name and the column together.
  EXPECT_TRUE(message.contains(QStringLiteral("模板明细ID %1（控件\"金额\"）的\"MT3\"列").arg(money)))
      << message.toStdString();
  EXPECT_TRUE(message.contains(QStringLiteral("\"M背景颜色\"列")));
}

TEST_F(RowElementsTest, DuplicateElementNameIsSkippedAndNoted) {
  // The account set refuses a second row of one name; a row set from
  // elsewhere may still carry one.
  addElement(kTemplate, QStringLiteral("收款人"), QStringLiteral("编辑框"), QRect(10, 10, 100, 30),
             [](data::TemplateElement &e) { e.presetData = QStringLiteral("前"); });
  auto rows = *readElementRows(db(), kTemplate);
  ElementRow copy = rows.first();
  // The copy gets an id and a preset of its own, so that the checks can tell which of the two rows
  // was built and which was skipped.
  copy.set(QStringLiteral("模板明细ID"), 99);
  copy.set(QStringLiteral("M预置数据"), QStringLiteral("后"));
  rows << copy;
  canvas = std::make_unique<QWidget>();
  // The rows were altered after reading, so build() cannot be used here. The builder is given no
  // collection, which it must accept: the elements are then made without being registered.
  live = std::make_unique<RowElements>(canvas.get(), nullptr);
  live->AddCtl(rows);

  EXPECT_EQ(live->controls().size(), 1);
  ASSERT_EQ(live->problems().size(), 1);
  // Rows are built from the last to the first. The copy with id 99 takes the name, and the
  // original comes second and is the one noted, which is why the field shows 后.
  EXPECT_EQ(live->problems().first().rowId, rows.first().id()); // the later row was built first
  EXPECT_TRUE(live->problemsMessage().contains(QStringLiteral("控件名称重复")));
  EXPECT_EQ(prop(QStringLiteral("收款人"), "Value").toString(), QStringLiteral("后"));
}

TEST_F(RowElementsTest, PictureTakesEmbeddedBytesFromMemoryOnlyWhenEmbedded) {
  const QByteArray bytes = png(Qt::red);
  // Every row carries the same picture bytes, so the outcome depends on path and flag alone. The
  // bytes are taken only when the path is the word for an embedded picture and the flag is 1. The
  // second row fails on the flag and the third on the path.
  struct Case {
    QString path, embed;
    bool bytesTaken;
  } cases[] = {
      {QStringLiteral("嵌入图片"), "1", true},
      {QStringLiteral("嵌入图片"), "0", false},
      {folder.file(QStringLiteral("无此文件.png")), "1", false}, // warned once, no picture
  };
  for (int i = 0; i < 3; ++i)
    addElement(kTemplate, QStringLiteral("图%1").arg(i), QStringLiteral("图片"), QRect(10, 80 * i, 60, 60),
               [&](data::TemplateElement &e) {
                 e.mt[0] = cases[i].path;
                 e.mt[4] = cases[i].embed;
                 // An angle that is not a number becomes 0 and is not noted: the problem list is
                 // expected to be empty at the end, unlike for the bad colour of the amount
                 // element.
                 e.mt[7] = i == 0 ? QStringLiteral("90") : QStringLiteral("abc");
                 e.image = bytes;
               });
  // The answer has to be ready before the build, because the warning about the missing file is
  // raised while the elements are being made.
  ui.answer(MsgAnswer::Ok);
  build();
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(!prop(QStringLiteral("图%1").arg(i), "ImageStream").toByteArray().isEmpty(),
              cases[i].bytesTaken);
    EXPECT_EQ(prop(QStringLiteral("图%1").arg(i), "Rotate").toInt(), i == 0 ? 90 : 0);
  }
  EXPECT_TRUE(prop(QStringLiteral("图2"), "FilePath").toString().isEmpty());
  // Only the third row names a file that is missing, so one message is expected. The second row
  // shows no picture either, but gives no warning.
  EXPECT_EQ(ui.messageTexts(), QStringList{RowElements::missingPictureText()});
  EXPECT_EQ(ui.lastMessage().icon, MsgIcon::Exclamation);
  EXPECT_FALSE(QFile::exists(QStringLiteral("Tmp")));
  EXPECT_TRUE(live->problems().isEmpty()) << live->problemsMessage().toStdString();
}

TEST_F(RowElementsTest, FontSizeReadsWithAPointWhateverTheLocale) {
  // A default-constructed QLocale is a copy of the current default, kept here to be put back. In
  // German the comma is the decimal sign and the point groups thousands, so reading "10.5" by the
  // locale would not give ten and a half.
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::German));
  addElement(kTemplate, QStringLiteral("大字"), QStringLiteral("标签"), QRect(10, 10, 100, 30),
             [](data::TemplateElement &e) {
               e.font = QStringLiteral("Bold=True,Underline=False,Strikethrough=False,Italic=False,Name=宋体,"
                                       "Size=10.5,Width=0,Height=0,ColSpace=0,RowSpace=0");
             });
  build();
  // The default locale holds for the whole process, so it is restored straight after the build,
  // before later tests can meet it.
  QLocale::setDefault(before);
  const QFont f = prop(QStringLiteral("大字"), "Font").value<QFont>();
  EXPECT_DOUBLE_EQ(f.pointSizeF(), 10.5);
  EXPECT_TRUE(f.bold());
}

TEST_F(RowElementsTest, TextFieldWithAPresetShowsNoPlaceholder) {
  addElement(kTemplate, QStringLiteral("有值"), QStringLiteral("编辑框"), QRect(10, 10, 100, 30),
             [](data::TemplateElement &e) {
               e.presetData = QStringLiteral("现金");
               e.mt[11] = QStringLiteral("请输入");
             });
  addElement(kTemplate, QStringLiteral("无值"), QStringLiteral("编辑框"), QRect(10, 60, 100, 30),
             [](data::TemplateElement &e) { e.mt[11] = QStringLiteral("请输入"); });
  build();
  // The tip itself must be empty, not just covered by the text, so it cannot appear when the user
  // clears the field later.
  EXPECT_EQ(prop(QStringLiteral("有值"), "TipText").toString(), QString());
  EXPECT_EQ(prop(QStringLiteral("无值"), "TipText").toString(), QStringLiteral("请输入"));
  EXPECT_EQ(prop(QStringLiteral("无值"), "MaxLength").toInt(), 0);
  EXPECT_EQ(prop(QStringLiteral("无值"), "SaveImage").toInt(), 0);
}

TEST_F(RowElementsTest, TabKeyFollowsTabAndSkipsMinusOne) {
  const QList<std::pair<QString, int>> fields{{"甲", 2}, {"乙", 0}, {"丙", -1}, {"丁", 1}};
  int y = 0;
  for (const auto &[name, tab] : fields)
    addTextField(name, QRect(10, y += 40, 120, 28), tab);
  addElement(kTemplate, QStringLiteral("隐"), QStringLiteral("编辑框"), QRect(10, 300, 120, 28),
             [](data::TemplateElement &e) {
               e.visible = 0;
               e.presetData = QLatin1String("");
             });
  build();
  canvas->show();
  // Qt gives the keyboard focus only within the active window. Without this the focus widget could
  // be null, and the key presses below would have nowhere to go.
  QApplication::setActiveWindow(canvas.get());
  const auto focused = [&] {
    for (const char *name : {"甲", "乙", "丙", "丁", "隐"}) {
      if (holdsFocus(live->control(QString::fromUtf8(name))))
        return QString::fromUtf8(name);
    }
    return QString();
  };
  live->control(QStringLiteral("乙"))->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  QStringList visited{focused()};
  for (int i = 0; i < 3; ++i) {
    // The key goes to whatever holds the focus, which may be a widget inside the element. Events
    // are processed after each press so that the focus has settled before it is read.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QApplication::processEvents();
    visited << focused();
  }
  // Tab numbers 0, 1 and 2 belong to 乙, 丁 and 甲, so three presses from 乙 pass the other two and
  // come round again. 丙 with -1 and the hidden field must not turn up.
  EXPECT_EQ(visited, (QStringList{"乙", "丁", "甲", "乙"}));
  EXPECT_TRUE(live->control(QStringLiteral("隐"))->isHidden()); // built, but hidden
  // The row's Tab settings stay readable, as scripts read them.
  for (const auto &[name, tab] : fields) {
    EXPECT_EQ(live->control(name)->property("TabStop").toBool(), tab != -1) << name.toStdString();
    if (tab != -1) {
      EXPECT_EQ(live->control(name)->property("TabIndex").toInt(), tab) << name.toStdString();
    }
  }
}

// Out of the Tab chain, the elements that draw their own inner parts take the
// focus only where a press gave it before: on the cells or the date's drawing
// area, never on a frame or the date's drop button.
TEST_F(RowElementsTest, MinusOneKeepsAPressOnAFrameOrButtonFromTakingTheFocus) {
  addTextField(QStringLiteral("甲"), QRect(10, 40, 120, 28), 0);
  for (const auto &[name, kind, y] : {std::tuple{"金", "金额明细", 100}, std::tuple{"日", "日期", 160}})
    addElement(kTemplate, QString::fromUtf8(name), QString::fromUtf8(kind), QRect(10, y, 240, 40),
               [](data::TemplateElement &e) { e.tab = -1; });
  addTextField(QStringLiteral("乙"), QRect(10, 220, 120, 28), 1);
  build();
  canvas->show();
  QApplication::setActiveWindow(canvas.get());
  auto *amount = qobject_cast<CellElement *>(live->control(QStringLiteral("金")));
  auto *date = qobject_cast<SDateBox *>(live->control(QStringLiteral("日")));
  ASSERT_TRUE(amount && date);
  QWidget *first = live->control(QStringLiteral("甲"));

  first->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  // Two fields remain in the chain, so four presses make two full rounds, and an element reached
  // in either gap would show.
  for (int i = 0; i < 4; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_FALSE(holdsFocus(amount) || holdsFocus(date)) << "Tab passes both by, turn " << i;
  }

  const QRect cells = amount->surfaceRect();
  // The first press below is at (1, 1) and means to hit the frame. If the drawing area filled the
  // element there would be no frame, and the expectation would be about the wrong spot.
  ASSERT_NE(cells, amount->rect()) << "the amount has a frame to press";
  const QRect button = date->dropButtonRect();
  ASSERT_TRUE(date->dropButtonShown() && !button.isEmpty());
  const struct {
    QWidget *element;
    QPoint at;
    bool takes;
  } presses[] = {
      {amount, QPoint(1, 1), false}, // QTest presses a null point at the centre
      {amount, cells.center(), true},
      {date, button.center(), false},
      {date, date->surfaceRect().topLeft() + QPoint(4, 4), true},
  };
  for (const auto &press : presses) {
    // Whatever the last press opened (the calendar) goes, and the form is the
    // active window again.
    for (QWidget *w : QApplication::topLevelWidgets())
      if (w != canvas.get() && w->isVisible())
        w->close();
    QApplication::setActiveWindow(canvas.get());
    // Each press starts with the focus on 甲. Otherwise an element that took the focus in one round
    // would still hold it in the next, and a press that should not take it would seem to.
    first->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(holdsFocus(first));
    // Judged at the press: the button's release opens the calendar.
    QTest::mousePress(press.element, Qt::LeftButton, {}, press.at);
    QApplication::processEvents();
    EXPECT_EQ(holdsFocus(press.element), press.takes)
        << press.element->objectName().toStdString() << " at " << press.at.x() << "," << press.at.y();
    QTest::mouseRelease(press.element, Qt::LeftButton, {}, press.at);
    QApplication::processEvents();
  }
}

TEST_F(RowElementsTest, DesignCanvasGetsDesignModeAndNoRememberedValues) {
  const qint64 id =
      addElement(kTemplate, QStringLiteral("摘要"), QStringLiteral("编辑框"), QRect(10, 10, 100, 30),
                 [](data::TemplateElement &e) { e.presetData = QStringLiteral("预置"); });
  setColumn(id, QStringLiteral("MT13"), QStringLiteral("1"));
  setColumn(id, QStringLiteral("MT14"), QStringLiteral("上次"));
  canvas = std::make_unique<QWidget>();
  live = std::make_unique<RowElements>(canvas.get(), nullptr);
  // Mode and remembered values are read while the elements are made, so both are set before
  // AddCtl. With remembering on, MT13 and MT14 as stored above would put 上次 in place of the
  // preset.
  live->status = 0;
  live->rememberedValues = false;
  live->AddCtl(*readElementRows(db(), kTemplate));
  EXPECT_EQ(prop(QStringLiteral("摘要"), "Status").toInt(), 0);
  EXPECT_EQ(prop(QStringLiteral("摘要"), "Value").toString(), QStringLiteral("预置"));
}

// Forms repeat a few font texts over many elements: each element still gets
// the font of its own row, and a text naming no font is told for every row
// that carries it.
TEST_F(RowElementsTest, EachElementTakesTheFontOfItsOwnRowWhenTextsRepeat) {
  const QString big =
      QStringLiteral("Bold=True,Underline=False,Strikethrough=False,Italic=False,Name=宋体,Size=14");
  const QString small =
      QStringLiteral("Bold=False,Underline=True,Strikethrough=False,Italic=True,Name=黑体,Size=8");
  const QString noName = QStringLiteral("Bold=True,Underline=False,Strikethrough=False,Italic=False,Size=14");
  // The texts are mixed across rows and kinds, so the same font comes back after others were used.
  // A font carried over from the previous row would show up at once.
  const struct {
    const char *name;
    const char *kind;
    QString font;
  } cases[] = {{"甲", "标签", big},   {"乙", "编辑框", small}, {"戊", "编辑框", noName},
               {"丙", "编辑框", big}, {"丁", "标签", small},   {"己", "标签", noName}};
  int y = 10;
  for (const auto &c : cases) {
    addElement(kTemplate, QString::fromUtf8(c.name), QString::fromUtf8(c.kind), QRect(10, y, 100, 30),
               [&](data::TemplateElement &e) { e.font = c.font; });
    y += 40;
  }
  build();
  QStringList told;
  for (const RowElements::Problem &p : live->problems())
    told << p.element + QLatin1Char(':') + p.column;
  // Both rows are listed although their texts are equal, and they come in row order, 戊 before 己.
  EXPECT_EQ(told, (QStringList{"戊:M字体", "己:M字体"}));
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    if (c.font == noName)
      continue;
    const QFont f = prop(QString::fromUtf8(c.name), "Font").value<QFont>();
    // The two fonts differ in size, family and all three flags checked here, so a mix-up cannot
    // pass by chance.
    const bool isBig = c.font == big;
    EXPECT_DOUBLE_EQ(f.pointSizeF(), isBig ? 14 : 8);
    EXPECT_EQ(f.bold(), isBig);
    EXPECT_EQ(f.italic(), !isBig);
    EXPECT_EQ(f.underline(), !isBig);
    EXPECT_EQ(f.family(), isBig ? QStringLiteral("宋体") : QStringLiteral("黑体"));
  }
}

// Columns match whatever case they are asked in, also once the names kept
// in lower case have been forgotten after many others.
TEST(ElementRowColumns, MatchWithoutCaseAlsoAfterManyOtherNames) {
  ElementRow row;
  row.set(QStringLiteral("P顶边距"), 12);
  row.set(QStringLiteral("mt1"), QStringLiteral("一"));
  row.set(QStringLiteral("M字体"), QVariant());
  const auto check = [&] {
    EXPECT_EQ(row.value(QStringLiteral("p顶边距")).toInt(), 12);
    EXPECT_EQ(row.value(QStringLiteral("P顶边距")).toInt(), 12);
    EXPECT_EQ(row.value(QStringLiteral("MT1")).toString(), QStringLiteral("一"));
    // A column set to Null is still there: has() says true and isNull() says true. A column that
    // was never set is absent, and its value is an invalid QVariant.
    EXPECT_TRUE(row.has(QStringLiteral("m字体")));
    EXPECT_TRUE(row.isNull(QStringLiteral("M字体")));
    EXPECT_FALSE(row.has(QStringLiteral("MT2")));
    EXPECT_FALSE(row.value(QStringLiteral("MT2")).isValid());
  };
  check();
  // The names are only asked for, never set. Ten thousand of them crowd the store of lower-case
  // names, and the second check shows that the row's own columns are still found.
  for (int i = 0; i < 10000; ++i)
    row.value(QStringLiteral("Column%1").arg(i));
  check();
  // Another spelling of a column sets that same column.
  ElementRow copy = row;
  // If this spelling were stored as a column of its own, one of the two reads below would still
  // return 一.
  copy.set(QStringLiteral("Mt1"), QStringLiteral("二"));
  EXPECT_EQ(copy.value(QStringLiteral("mt1")).toString(), QStringLiteral("二"));
  EXPECT_EQ(copy.value(QStringLiteral("MT1")).toString(), QStringLiteral("二"));
  check(); // the row it was copied from keeps its own value
}

// The rows read together share their columns' places; a read after the
// table changed, and a row given a column of its own, find theirs anew.
TEST_F(RowElementsTest, RowsFindTheirColumnsAfterTheTableChangesAndWhenOneGainsAColumn) {
  addElement(kTemplate, QStringLiteral("甲"), QStringLiteral("编辑框"), QRect(10, 10, 100, 30),
             [](data::TemplateElement &e) { e.presetData = QStringLiteral("一"); });
  addElement(kTemplate, QStringLiteral("乙"), QStringLiteral("标签"), QRect(10, 50, 100, 30),
             [](data::TemplateElement &e) { e.presetData = QStringLiteral("二"); });
  // Joins name, preset, visibility and 备注 into one text per row. A column read from a wrong place
  // changes the text, and one that the row does not have adds an empty part at the end.
  const auto ask = [](const QList<ElementRow> &rows) {
    QStringList out;
    for (const ElementRow &r : rows)
      out << r.name() + QLatin1Char(':') + r.value(QStringLiteral("M预置数据")).toString() +
                 QLatin1Char(':') + r.value(QStringLiteral("M可见")).toString() + QLatin1Char(':') +
                 r.value(QStringLiteral("备注")).toString();
    return out;
  };
  const auto before = readElementRows(db(), kTemplate);
  ASSERT_TRUE(before);
  EXPECT_EQ(ask(*before), (QStringList{"甲:一:1:", "乙:二:1:"}));
  // A column before them goes: every later column moves up one place.
  ASSERT_TRUE(db().exec(QStringLiteral("ALTER TABLE \"模板明细表\" DROP COLUMN \"M加锁\"")))
      << db().lastError().toStdString();
  // The rows read earlier keep the layout they were read with: they still know the dropped column,
  // while the new rows do not. Both must give the same answers for the columns that remain.
  const auto after = readElementRows(db(), kTemplate);
  ASSERT_TRUE(after);
  EXPECT_EQ(ask(*after), ask(*before));
  EXPECT_FALSE(after->first().has(QStringLiteral("M加锁")));
  EXPECT_TRUE(before->first().has(QStringLiteral("M加锁")));

  ElementRow own = after->first();
  // Only this row gains the column. Its neighbour from the same read must keep its layout, so its
  // last part stays empty.
  own.set(QStringLiteral("备注"), QStringLiteral("自有"));
  EXPECT_EQ(ask({own, after->at(1)}), (QStringList{"甲:一:1:自有", "乙:二:1:"}));
}

TEST_F(RowElementsTest, LabelIsDrawnOnceAtItsSizeWhenTheFormOpens) {
  // A caption wrapped, one shrunk to a line, one framed, one left empty
  // (the design placeholder takes its name).
  const struct {
    const char *name, *caption, *style, *border;
    QRect at;
  } labels[] = {
      {"收款人", "收款人：", "0", "0", QRect(10, 10, 140, 24)},
      {"用途", "上列款项请从我账户内支付", "1", "0", QRect(10, 40, 90, 24)},
      {"大写", "人民币（大写）", "2", "1", QRect(10, 70, 60, 40)},
      {"空", "", "0", "0", QRect(10, 120, 50, 20)},
  };
  for (const auto &l : labels)
    addElement(kTemplate, QString::fromUtf8(l.name), QStringLiteral("标签"), l.at,
               [&](data::TemplateElement &e) {
                 e.presetData = QString::fromUtf8(l.caption);
                 e.mt[6] = QString::fromLatin1(l.style);
                 e.showBorder = QString::fromLatin1(l.border).toInt();
               });
  build();
  canvas->show();
  QApplication::processEvents();
  for (const auto &l : labels) {
    auto *label = qobject_cast<SLabel *>(live->control(QString::fromUtf8(l.name)));
    ASSERT_TRUE(label) << l.name;
    // Caption, style, border and size are set one after another, yet the label may draw only once
    // by the time it is shown. The count is taken before Refresh() below.
    EXPECT_EQ(label->drawCount(), 1) << l.name;
    EXPECT_EQ(label->surface().size(), l.at.size()) << l.name;
    // What it shows is what drawing it afresh gives.
    const QImage opened = label->surface();
    label->Refresh();
    EXPECT_EQ(label->surface(), opened) << l.name;
  }
}

TEST_F(RowElementsTest, ReadingTheRowsGivesTheRecordShapeStampSavingComputes) {
  addElement(kTemplate, QStringLiteral("金额"), QStringLiteral("编辑框"), QRect(10, 10, 80, 20));
  addElement(kTemplate, QStringLiteral("收款人"), QStringLiteral("标签"), QRect(10, 40, 80, 20));
  addElement(kTemplate, QStringLiteral("出票日期"), QStringLiteral("日期"), QRect(10, 70, 80, 20));
  const QString records = data::tbl::QueryPrefix + kTemplate;
  ASSERT_TRUE(db().exec(
      QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (金额 REAL, 收款人 TEXT)").arg(db::quoteName(records))));
  // Computes the stamp inside the callback of the ordinary read, from the columns and rows it
  // passes on. The result must equal the stamp that recordShapeStamp finds from the database by
  // itself, or the two would disagree about an unchanged template.
  const auto stampOfRead = [&] {
    QByteArray stamp;
    EXPECT_TRUE(
        readElementRows(db(), kTemplate, [&](const QStringList &columns, const QList<QVariantList> &rows) {
          stamp = data::recordShapeStamp(columns, rows, db::columns(db(), records));
        }));
    return stamp;
  };
  const QByteArray before = stampOfRead();
  // If the callback were never called the stamp would stay empty, so this is ruled out before the
  // comparison.
  ASSERT_FALSE(before.isEmpty());
  EXPECT_EQ(before, data::recordShapeStamp(db(), kTemplate));
  // A file whose table spells the kind's column in another case.
  ASSERT_TRUE(
      db().exec(QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3")
                    .arg(db::quoteName(data::tbl::TemplateElements), db::quoteName(data::col::ElementKind),
                         db::quoteName(QStringLiteral("m控件类型")))))
      << db().lastError().toStdString();
  EXPECT_EQ(stampOfRead(), data::recordShapeStamp(db(), kTemplate));
  // A renamed element changes the shape.
  ASSERT_TRUE(
      db().exec(QStringLiteral("UPDATE %1 SET %2 = '付款人' WHERE %2 = '收款人'")
                    .arg(db::quoteName(data::tbl::TemplateElements), db::quoteName(data::col::ElementName))));
  EXPECT_EQ(stampOfRead(), data::recordShapeStamp(db(), kTemplate));
}
