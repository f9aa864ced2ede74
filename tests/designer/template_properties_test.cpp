// The template properties dialog: a new template with its record tables, the
// save checks, the picture embedding question, the export of the embedded
// picture and the closing question.
#include "data/names.h"
#include "data/opener.h"
#include "designer/designer_windows.h"
#include "designer/frame/designer_commands.h"
#include "designer/frame/dialogs/frm_template_properties.h"
#include "designer/frame/dialogs/template_properties.h"
#include "designer/frame/rulers.h"
#include "designer_fixture.h"
#include "elements/sframe.h"
#include "platform/controls/page_canvas.h"
#include "platform/db/column_type.h"
#include "platform/db/schema.h"
#include "platform/ui/settings.h"
#include "support/grab.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>

namespace tq::designer {
namespace {

using NumberBox = TemplateProperties::NumberBox;

// The helpers read the account set directly, so the tests compare what was stored and not what the
// dialog object holds.
class TemplatePropertiesTest : public test::DesignerFixture {
protected:
  // A column name cannot be bound as a parameter, so it is placed in quotes, while the template
  // name is bound. Callers use isValid() to ask whether the row exists and isNull() to ask whether
  // a column was emptied.
  QVariant headerValue(const QString &name, const QString &column) {
    return db().scalar(QStringLiteral("SELECT \"%1\" FROM 票据模板表 WHERE 票据模板名称 = ?").arg(column),
                       {name});
  }
  QStringList columnsOf(const QString &table) {
    QStringList out;
    for (const auto &c : db::columns(db(), table))
      out << c.name;
    return out;
  }
  // The pixel size given here is what the tests later expect in 像素宽 and 像素高.
  QString picture(const QString &file, int w = 400, int h = 200) {
    return folder.write(file, formPicture(w, h));
  }
};

// Follows a new template from open() to the stored row. Until Save() the values live in the dialog
// object alone, so abandoning it leaves neither a row nor a table.
TEST_F(TemplatePropertiesTest, NewTemplateGetsItsHeaderRowAndBothRecordTablesOnSave) {
  TemplateProperties p;
  // The caption carries both the mode and the name: 新建票据 opens a new template, 模板属性 an existing
  // one, and the text after the dash is the template name. The second argument ends up in 票据种类.
  ASSERT_TRUE(p.open(QStringLiteral("新建票据 - 发票A"), QStringLiteral("常用票据")));
  EXPECT_TRUE(p.isNew());
  const QString file = picture(QStringLiteral("form.jpg"));
  p.setFilePathText(file);
  ASSERT_TRUE(p.setNumber(NumberBox::Width, QStringLiteral("210")));
  ASSERT_TRUE(p.setNumber(NumberBox::Height, QStringLiteral("99.5")));
  // Nothing reaches the account set before the save.
  EXPECT_FALSE(headerValue(QStringLiteral("发票A"), QStringLiteral("票据模板名称")).isValid());
  EXPECT_FALSE(db::hasTable(db(), QStringLiteral("票据查询_发票A")));

  ASSERT_TRUE(p.Save());
  EXPECT_TRUE(p.ResultDlg);
  EXPECT_TRUE(ui->messageTexts().isEmpty());
  const QString n = QStringLiteral("发票A");
  EXPECT_EQ(headerValue(n, QStringLiteral("票据种类")).toString(), QStringLiteral("常用票据"));
  EXPECT_EQ(headerValue(n, QStringLiteral("缩放背景")).toDouble(), 100);
  EXPECT_EQ(headerValue(n, QStringLiteral("背景颜色")).toInt(), 16777215);
  EXPECT_TRUE(db::isYes(headerValue(n, QStringLiteral("嵌入"))));
  EXPECT_FALSE(db::isYes(headerValue(n, QStringLiteral("空白背景"))));
  EXPECT_EQ(headerValue(n, QStringLiteral("文件路径")).toString(), QString()); // embedded keeps no path
  // The file's bytes are stored as they are; encoding the picture again would break this
  // comparison.
  EXPECT_EQ(headerValue(n, QStringLiteral("背景图片")).toByteArray(), formPicture(400, 200));
  EXPECT_EQ(headerValue(n, QStringLiteral("像素宽")).toInt(), 400);
  EXPECT_EQ(headerValue(n, QStringLiteral("像素高")).toInt(), 200);
  EXPECT_EQ(headerValue(n, QStringLiteral("页高")).toDouble(), 99.5);
  // A template without elements has just the key column; element columns come with a later
  // designer save.
  EXPECT_EQ(columnsOf(QStringLiteral("票据查询_发票A")), QStringList{QStringLiteral("ID")});
  EXPECT_EQ(columnsOf(QStringLiteral("批量套打_发票A")), QStringList{QStringLiteral("ID")});
}

TEST_F(TemplatePropertiesTest, NewTemplateIsWrittenWholeOrNotAtAll) {
  // A record table left behind by an earlier template of the name makes the
  // second CREATE fail: the header row must not stay without its tables.
  ASSERT_TRUE(db().exec(QStringLiteral("CREATE TABLE \"批量套打_发票B\" (x INTEGER)")));
  TemplateProperties p;
  ASSERT_TRUE(p.open(QStringLiteral("新建票据 - 发票B"), QStringLiteral("常用票据")));
  // A blank page needs no picture and no size, so Save() gets past its checks and reaches the
  // table creation that is meant to fail.
  p.setBackgroundKind(1);
  // Answers are queued ahead, because the message appears while Save() is still running.
  ui->answer(MsgAnswer::Ok);
  EXPECT_FALSE(p.Save());
  EXPECT_FALSE(p.ResultDlg);
  EXPECT_EQ(ui->lastMessage().icon, MsgIcon::Critical);
  EXPECT_FALSE(headerValue(QStringLiteral("发票B"), QStringLiteral("票据模板名称")).isValid());
  // The query table must be gone as well, although its own name was free.
  EXPECT_FALSE(db::hasTable(db(), QStringLiteral("票据查询_发票B")));
}

TEST_F(TemplatePropertiesTest, NameThatCannotMakeATableIsRefusedBeforeAnythingIsMade) {
  // The name goes into table names, so a bracket, a quote or a line break is refused by open()
  // itself, before there is anything to save.
  for (const QString &name : {QStringLiteral("a]b"), QStringLiteral("a\"b"), QStringLiteral("a\nb")}) {
    ui->answer(MsgAnswer::Ok);
    TemplateProperties p;
    EXPECT_FALSE(p.open(QStringLiteral("新建票据 - ") + name, QStringLiteral("常用票据")))
        << name.toStdString();
    EXPECT_EQ(ui->lastMessage().icon, MsgIcon::Exclamation);
  }
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 票据模板表")).toInt(), 0);
}

// Every case but the last breaks a rule. "width 0" also has height 0 and expects the width
// message, which fixes that the width is checked before the height. The last case shows that a
// blank page skips the picture and size checks.
TEST_F(TemplatePropertiesTest, SaveChecksInOrder) {
  const QString file = picture(QStringLiteral("f.jpg"));
  struct Case {
    const char *what;
    bool blank, withPicture;
    const char *width, *height, *zoom;
    QString message; // empty: saved without a message
  } cases[] = {
      {"no picture", false, false, "10", "10", "100", QStringLiteral("背景图片不能为空！")},
      {"width 0", false, true, "0", "0", "100", QStringLiteral("页宽不能小于等于零！")},
      {"negative height", false, true, "10", "-1", "100", QStringLiteral("页高不能小于等于零！")},
      {"zoom 0", false, true, "10", "10", "0", QStringLiteral("缩放不能小于等于零！")},
      {"blank page 0 x 0", true, false, "0", "0", "100", QString()},
  };
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TemplateProperties p;
    // The counter gives each case its own template name, so a template saved by one case cannot
    // get in the way of another.
    ASSERT_TRUE(p.open(QStringLiteral("新建票据 - 票%1").arg(++n), QStringLiteral("常用票据")));
    if (c.blank)
      p.setBackgroundKind(1);
    if (c.withPicture)
      p.setFilePathText(file);
    // Zero and negative values are numbers, so the boxes take them; it is Save() that refuses
    // them.
    p.setNumber(NumberBox::Width, QString::fromLatin1(c.width));
    p.setNumber(NumberBox::Height, QString::fromLatin1(c.height));
    p.setNumber(NumberBox::Ratio, QString::fromLatin1(c.zoom));
    // Clears what setting up the case may have shown, so the checks below see messages from Save()
    // alone.
    ui->clearRecords();
    if (!c.message.isEmpty())
      ui->answer(MsgAnswer::Ok);
    EXPECT_EQ(p.Save(), c.message.isEmpty());
    if (c.message.isEmpty()) {
      EXPECT_TRUE(ui->messageTexts().isEmpty());
    } else {
      EXPECT_EQ(ui->lastMessage().text, c.message);
      EXPECT_EQ(ui->lastMessage().icon, MsgIcon::Exclamation);
    }
  }
}

// Refused text must not turn into 0: the 12 entered first has to survive both an empty box and
// letters.
TEST_F(TemplatePropertiesTest, NumberBoxThatIsNoNumberKeepsTheColumn) {
  TemplateProperties p;
  ASSERT_TRUE(p.open(QStringLiteral("新建票据 - 票"), QStringLiteral("常用票据")));
  ASSERT_TRUE(p.setNumber(NumberBox::Width, QStringLiteral("12")));
  for (const QString &t : {QString(), QStringLiteral("abc")}) {
    ui->answer(MsgAnswer::Ok);
    EXPECT_FALSE(p.setNumber(NumberBox::Width, t));
    EXPECT_EQ(ui->lastMessage().text, QStringLiteral("请输入数字！"));
  }
  EXPECT_EQ(p.row().pageWidth, 12);
}

// Digits an input method typed full-width read as the number they show.
TEST_F(TemplatePropertiesTest, FullWidthDigitsReadAsTheirNumber) {
  TemplateProperties p;
  ASSERT_TRUE(p.open(QStringLiteral("新建票据 - 票"), QStringLiteral("常用票据")));
  EXPECT_TRUE(p.setNumber(NumberBox::Width, QStringLiteral("２１０")));
  // The full-width point counts as the decimal point too, so ９９．５ gives 99.5.
  EXPECT_TRUE(p.setNumber(NumberBox::Height, QStringLiteral("９９．５")));
  EXPECT_TRUE(p.setNumber(NumberBox::Ratio, QStringLiteral("１")));
  EXPECT_TRUE(ui->messages().empty());
  EXPECT_EQ(p.row().pageWidth, 210);
  EXPECT_EQ(p.row().pageHeight, 99.5);
  EXPECT_EQ(p.row().backgroundZoom, 1);
}

TEST_F(TemplatePropertiesTest, LargePictureAsksBeforeItIsEmbedded) {
  // The question starts at 1049600 bytes, which is 1025 x 1024; one byte less is embedded without
  // asking. The contents are plain filler, so the decision rests on the file size and not on a
  // readable picture.
  const QString below = folder.write(QStringLiteral("below.jpg"), QByteArray(1049599, 'x'));
  const QString at = folder.write(QStringLiteral("at.jpg"), QByteArray(1049600, 'y'));
  TemplateProperties p;
  ASSERT_TRUE(p.open(QStringLiteral("新建票据 - 票"), QStringLiteral("常用票据")));
  p.setFilePathText(below);
  EXPECT_TRUE(ui->messageTexts().isEmpty());
  EXPECT_EQ(p.row().backgroundPicture.size(), 1049599);

  ui->answer(MsgAnswer::Yes);
  p.setFilePathText(at);
  EXPECT_EQ(
      ui->lastMessage().text,
      QStringLiteral(
          "图片容量为1026KB,大于1024KB建议不使用嵌入数据库模式,以便提高图片加载速度,是否继续嵌入数据库？"));
  EXPECT_EQ(ui->lastMessage().buttons, MsgButtons::YesNo);
  EXPECT_EQ(ui->lastMessage().icon, MsgIcon::Question);
  EXPECT_EQ(p.row().backgroundPicture.size(), 1049600);

  // No links the file instead: nothing embedded stays behind.
  p.setFilePathText(below);
  // The small file was embedded again just before, so there are bytes in the row that answering No
  // has to clear.
  ui->answer(MsgAnswer::No);
  p.setFilePathText(at);
  EXPECT_FALSE(p.row().embedded);
  EXPECT_TRUE(p.row().backgroundPicture.isEmpty());
  EXPECT_EQ(p.row().filePath, at);
}

TEST_F(TemplatePropertiesTest, UntickingEmbedLinksTheFileAndTickingEmbedsItAgain) {
  addPictureTemplate(QStringLiteral("支票"));
  // The page size lets both saves pass the size checks, and the formula is a column this dialog
  // must leave alone.
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 票据模板表 SET 模板公式 = 'x = 1', 页宽 = 100, 页高 = 50")));
  const QString file = picture(QStringLiteral("linked.jpg"), 300, 120);
  TemplateProperties p;
  ASSERT_TRUE(p.open(QStringLiteral("模板属性 - 支票")));
  EXPECT_FALSE(p.isNew());
  p.setFilePathText(file);
  // Unticking drops the bytes at once but keeps the path, so the stored row holds one of the two
  // and not both.
  p.setEmbedded(false);
  EXPECT_TRUE(p.row().backgroundPicture.isEmpty());
  ASSERT_TRUE(p.Save());
  // ResultDlg is not the success of Save(): saving an existing template succeeds and leaves it
  // false, while saving a new one sets it to true.
  EXPECT_FALSE(p.ResultDlg);
  const QString n = QStringLiteral("支票");
  EXPECT_EQ(headerValue(n, QStringLiteral("文件路径")).toString(), file);
  EXPECT_TRUE(headerValue(n, QStringLiteral("背景图片")).isNull());
  // The pixel size is stored for a linked picture too.
  EXPECT_EQ(headerValue(n, QStringLiteral("像素宽")).toInt(), 300);
  // What the dialog does not own stays as others wrote it.
  EXPECT_EQ(headerValue(n, QStringLiteral("模板公式")).toString(), QStringLiteral("x = 1"));

  // The bytes were dropped when the box was unticked, so ticking it has to read them from the
  // linked file again. The same object is then saved a second time, and the path is emptied.
  p.setEmbedded(true);
  ASSERT_TRUE(p.Save());
  EXPECT_EQ(headerValue(n, QStringLiteral("文件路径")).toString(), QString());
  EXPECT_EQ(headerValue(n, QStringLiteral("背景图片")).toByteArray(), formPicture(300, 120));
}

TEST_F(TemplatePropertiesTest, ExportWritesTheEmbeddedPictureOnlyAfterThePassword) {
  addPictureTemplate(QStringLiteral("支票"));
  TemplateProperties p;
  ASSERT_TRUE(p.open(QStringLiteral("模板属性 - 支票")));
  const QString target = folder.file(QStringLiteral("out.jpg"));

  // A wrong password must end the export before any file is written.
  ui->answerInput(QStringLiteral("wrong"));
  p.exportPicture();
  EXPECT_TRUE(ui->shown().back().masked);
  EXPECT_EQ(ui->shown().back().title, QStringLiteral("导出密码"));
  EXPECT_FALSE(QFile::exists(target));

  // A full export asks for the password, a file name and an OK. The password comes from the
  // settings, so the test holds no copy of it. The chosen name has no extension, yet the file is
  // expected as out.jpg.
  ui->answerInput(Settings::current().exportPassword)
      .answerSaveFile(folder.file(QStringLiteral("out")))
      .answer(MsgAnswer::Ok);
  p.exportPicture();
  QFile f(target);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), p.row().backgroundPicture);
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("导出图片成功！"));
}

TEST_F(TemplatePropertiesTest, WindowShowsTheKindAndKeepsARefusedSaveOpen) {
  addPictureTemplate(QStringLiteral("支票"));
  FrmTemplateProperties w;
  ASSERT_TRUE(w.open(QStringLiteral("模板属性 - 支票")));
  w.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(w.windowTitle(), QStringLiteral("模板属性 - 支票"));
  // This group belongs to the blank page, so it is disabled while a picture is the background;
  // choosing the blank page swaps it with the preview group.
  EXPECT_FALSE(w.groupBox5()->isEnabled());
  EXPECT_TRUE(w.checkBox1()->isChecked());
  // The greyed buttons wear no default frame.
  for (const QPushButton *b : w.findChildren<QPushButton *>())
    EXPECT_FALSE(b->isDefault()) << b->objectName().toStdString();
  test::grabWidget(&w, QStringLiteral("template_properties_picture"));

  // Index 1 is the blank page and 0 the picture, the same numbering as setBackgroundKind().
  w.radioButton1(1)->click();
  EXPECT_TRUE(w.groupBox5()->isEnabled());
  EXPECT_FALSE(w.previewGroupBox()->isEnabled());
  test::grabWidget(&w, QStringLiteral("template_properties_blank"));
  // Going back to the picture matters for the rest of the test: a blank page may be saved at 0 x
  // 0, so the width of 0 would not be refused.
  w.radioButton1(0)->click();

  // Emptying the width shows the message at once; closing asks; Yes runs
  // the save, which refuses the 0 width, and the dialog stays.
  ui->answer(MsgAnswer::Ok);
  // Clearing the box signals the change immediately, so the message is up before this call returns
  // and its answer has to be queued first.
  w.widthEdit()->clear();
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("请输入数字！"));
  // A 0 is a valid number, so typing it shows nothing; the refusal is left to the save.
  w.widthEdit()->setText(QStringLiteral("0"));
  // Two answers are needed: Yes to the closing question, then OK to the message from the refused
  // save.
  ui->answer(MsgAnswer::Yes).answer(MsgAnswer::Ok);
  w.close();
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("页宽不能小于等于零！"));
  // No closes without writing.
  ui->answer(MsgAnswer::No);
  w.close();
  EXPECT_FALSE(w.isVisible());
}

// The hint beside the buttons names what the save checks of each kind ask
// for: a picture background a file and a page above 0 x 0, a blank page nothing.
TEST_F(TemplatePropertiesTest, TheHintSaysWhatEachBackgroundNeeds) {
  FrmTemplateProperties w;
  ASSERT_TRUE(w.open(QStringLiteral("新建票据 - 新票"), QStringLiteral("常用票据")));
  auto *needs = w.findChild<QLabel *>(QStringLiteral("LblNeeds"));
  ASSERT_NE(needs, nullptr);
  // The hint is one text with a clause for each background, split by a full-width semicolon,
  // picture first. The count is asserted before the clauses are indexed.
  const QStringList kinds = needs->text().split(QStringLiteral("；"));
  ASSERT_EQ(kinds.size(), 2) << needs->text().toStdString();
  EXPECT_TRUE(kinds[0].startsWith(QStringLiteral("图片背景")));
  for (const char *need : {"图片文件", "页宽", "页高", "大于零"})
    EXPECT_TRUE(kinds[0].contains(QString::fromUtf8(need))) << need;
  EXPECT_TRUE(kinds[1].startsWith(QStringLiteral("空白背景")));
  EXPECT_FALSE(kinds[1].contains(QStringLiteral("页宽")) || kinds[1].contains(QStringLiteral("页高")));
  w.show();
  QCoreApplication::processEvents();
  test::grabWidget(&w, QStringLiteral("template_properties_new_hint"));
}

TEST_F(TemplatePropertiesTest, OpenerMakesANewTemplateByCaption) {
  // The opener finds windows by name, so they must be registered before it is asked for any.
  registerDesignerWindows();
  ASSERT_TRUE(data::Opener::instance().isRegistered(QStringLiteral("Frm票据打印_模板属性")));
  ASSERT_TRUE(data::Opener::instance().isRegistered(QStringLiteral("Frm票据打印_模板公式")));
  // A refused name answers false without showing the dialog.
  ui->answer(MsgAnswer::Ok);
  data::OpenRequest r = data::OpenRequest::forTemplate(QStringLiteral("Frm票据打印_模板属性"),
                                                       QStringLiteral("新建票据"), QStringLiteral("x]"));
  // The expected answer is an optional that holds false, which is not the same as an empty
  // optional.
  EXPECT_EQ(data::Opener::instance().open(r), std::optional<QVariant>(QVariant(false)));

  // open() blocks while the dialog is modal, so the clicks are queued beforehand and run inside
  // the dialog's own event loop. A failed ASSERT in the lambda leaves just the lambda.
  QTimer::singleShot(0, [] {
    auto *w = qobject_cast<FrmTemplateProperties *>(QApplication::activeModalWidget());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("新建票据 - 发票A"));
    // With a blank page, OK needs neither a picture nor a size.
    w->radioButton1(1)->click();
    w->btnOK()->click();
  });
  r = data::OpenRequest::forTemplate(QStringLiteral("Frm票据打印_模板属性"), QStringLiteral("新建票据"),
                                     QStringLiteral("发票A"));
  // This argument reaches 票据种类, like the second argument of open() in the tests above.
  r.arguments.insert(QStringLiteral("folder"), QStringLiteral("常用票据"));
  EXPECT_EQ(data::Opener::instance().open(r), std::optional<QVariant>(QVariant(true)));
  EXPECT_EQ(headerValue(QStringLiteral("发票A"), QStringLiteral("票据种类")).toString(),
            QStringLiteral("常用票据"));
  EXPECT_TRUE(db::hasTable(db(), QStringLiteral("票据查询_发票A")));
}

// 模板属性 in the designer, through the registered windows: after OK the
// canvas, its margin, the scroll area, the selection overlay and the rulers
// all follow the new zoom or page.
TEST_F(TemplatePropertiesTest, TheDesignerFollowsTheNewPageAfterTheProperties) {
  addBlankTemplate(QStringLiteral("空白"), 100, 60, 100);
  addPictureTemplate(QStringLiteral("图片"), 600, 300, 100);
  registerDesignerWindows();
  // The first case changes the zoom alone, from 100 to 150 on a 100 by 60 page. The second
  // replaces a 600 by 300 picture with a blank page, so the size no longer comes from the picture.
  const struct {
    const char16_t *name;
    std::function<void(FrmTemplateProperties *)> change;
  } cases[] = {
      {u"空白", [](FrmTemplateProperties *w) { w->ratioEdit()->setText(QStringLiteral("150")); }},
      {u"图片",
       [](FrmTemplateProperties *w) {
         w->radioButton1(1)->click(); // picture to blank page
         w->widthEdit()->setText(QStringLiteral("100"));
         w->heightEdit()->setText(QStringLiteral("60"));
       }},
  };
  for (const auto &c : cases) {
    const QString name = QString::fromUtf16(c.name);
    SCOPED_TRACE(name.toStdString());
    ASSERT_EQ(data::Opener::instance().open(data::OpenRequest::forTemplate(
                  QStringLiteral("Frm票据打印_票据设计"), QStringLiteral("票据设计"), name)),
              QVariant(true));
    QPointer<FrmBill_Designer> d = FrmBill_Designer::existing();
    ASSERT_NE(d, nullptr);
    QCoreApplication::processEvents();
    const QSize oldCanvas = d->backPic()->size();
    // The command below blocks until the dialog closes, so this must be queued first. Capturing
    // the case by reference works because the timer fires within the same pass of the loop.
    QTimer::singleShot(0, [&c] {
      auto *w = qobject_cast<FrmTemplateProperties *>(QApplication::activeModalWidget());
      ASSERT_NE(w, nullptr);
      c.change(w);
      w->btnOK()->click();
    });
    d->commands()->CommandBars_Execute(QStringLiteral("模板属性"));
    // Lets pending layout and paint events run before the sizes are compared.
    QCoreApplication::processEvents();
    const DesignerPage &page = d->page();
    // Without this check, a designer that ignored the dialog could still pass, since its old
    // canvas would match its old page.
    EXPECT_NE(d->backPic()->size(), oldCanvas);
    EXPECT_EQ(d->backPic()->size(), QSize(page.width, page.height));
    EXPECT_EQ(d->backPic()->pos(), QPoint(page.margin(), page.margin()));
    EXPECT_EQ(d->resizer1()->widget()->size(), QSize(page.scrollWidth(), page.scrollHeight()));
    // The overlay lies exactly on the canvas, offset by the same margin, so that selection frames
    // stay on their elements.
    EXPECT_EQ(d->sFrame1()->geometry(), QRect(d->backPic()->pos(), d->backPic()->size()));
    // The rulers as they are drawn for the new page.
    RulerBox head, top, left;
    // The reference rulers get the sizes of the real ones first; images of different sizes would
    // not compare equal.
    top.resize(d->picRulerW()->size());
    left.resize(d->picRulerH()->size());
    head.resize(d->picRulerHead()->size());
    // Uses the designer's current unit and zoom, so a ruler still drawn for the old page differs
    // in its image.
    DrawRulers(&head, &top, &left, d->RulerUnit, d->RsHead.backgroundZoom);
    EXPECT_EQ(d->picRulerW()->drawing().toImage(), top.drawing().toImage());
    EXPECT_EQ(d->picRulerH()->drawing().toImage(), left.drawing().toImage());
    // Removes the designer so that existing() gives the next case its own window and not this one.
    delete d.data();
  }
}

} // namespace
} // namespace tq::designer
