// The template road: a new template from the main page into the designer.
#include "app/main_frm.h"
#include "designer/frame/dialogs/frm_template_properties.h"
#include "designer/frame/frm_bill_designer.h"
#include "roads/road_fixture.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace tq::test {
namespace {

using RoadTemplate = RoadTest;

TEST_F(RoadTemplate, ANewTemplateOpensTheDesignerInFront) {
  step(QStringLiteral("log in as 系统管理员 with the empty password"));
  ASSERT_TRUE(logIn());
  EXPECT_TRUE(ui_->messages().empty()) << ui_->messageTexts().join('|').toStdString();

  step(
      QStringLiteral("新建票据 in the task panel, name 转账支票, the scanned form chosen, 确定 in 模板属性"));
  // A 230 x 80 mm cheque scanned at 200 dpi.
  QImage scan(1811, 630, QImage::Format_RGB32);
  scan.fill(QColor(235, 245, 235));
  const QString scanPath = folder_.file(QStringLiteral("支票.jpg"));
  ASSERT_TRUE(scan.save(scanPath, "JPG"));
  ui_->answerInput(QStringLiteral("转账支票"));
  ui_->answerOpenFile(scanPath);
  bool propertiesShown = false;
  QTimer::singleShot(0, [&] {
    auto *dialog = qobject_cast<designer::FrmTemplateProperties *>(QApplication::activeModalWidget());
    if (!dialog)
      return;
    propertiesShown = true;
    auto *browse = dialog->findChild<QToolButton *>(QStringLiteral("btnEditBuddy"));
    if (browse)
      QTest::mouseClick(browse, Qt::LeftButton);
    for (auto [edit, text] : {std::pair{dialog->widthEdit(), "230"}, std::pair{dialog->heightEdit(), "80"}}) {
      edit->setFocus();
      edit->selectAll();
      QTest::keyClicks(edit, QString::fromLatin1(text));
    }
    QTest::mouseClick(dialog->btnOK(), Qt::LeftButton);
  });
  clickTask(QStringLiteral("新建票据"));
  EXPECT_TRUE(propertiesShown);
  EXPECT_EQ(
      scalar(QStringLiteral("SELECT 票据种类 FROM 票据模板表 WHERE 票据模板名称 = '转账支票'")).toString(),
      QStringLiteral("常用票据"));

  step(QStringLiteral("the designer of 转账支票 comes up in front"));
  designer::FrmBill_Designer *designer = designer::FrmBill_Designer::existing();
  ASSERT_NE(designer, nullptr);
  EXPECT_EQ(frontWindow(), designer);
  EXPECT_TRUE(designer->windowTitle().contains(QStringLiteral("转账支票")))
      << designer->windowTitle().toStdString();
}

} // namespace
} // namespace tq::test
