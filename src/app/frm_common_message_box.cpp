/*
 * Builds two fixed-size dialogs laid out in twips. The question box keeps its answer as text in
 * dialogResult_: the buttons set it through answer(), Escape and closing through reject() and
 * closeEvent(), and ask() runs the whole exchange on a local box. The about box shows its picture
 * and version until it is closed and gives no answer of its own.
 */
#include "app/frm_common_message_box.h"

#include "elements/element.h"
#include "elements/element_registry.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/window_routines.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace tq {

namespace {
// Fifteen twips make a pixel, and the division drops the rest: 3870 becomes 258, 203 becomes 13.
constexpr int px(int twips) {
  return twips / 15;
}
} // namespace

FrmCommon_MessageBox::FrmCommon_MessageBox(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("Frm公共_消息框"));
  setWindowTitle(QStringLiteral("KelmQuorvex"));
  setFixedSize(px(3870), px(1440));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0xEC, 0xF1, 0xF5)); // &H00F5F1EC
  setPalette(pal);
  SetFormIcon(this);

  ElementRegistry &registry = ElementRegistry::instance();
  image_ = registry.create(ElementRegistry::fullClassName(QStringLiteral("SImage")), this,
                           QStringLiteral("SImage1"));
  // The registry may give no element; the box then works without its picture. The label is tested
  // likewise, here and in ask().
  if (image_) {
    image_->setObjectName(QStringLiteral("SImage1"));
    image_->setStatus(1);
    // The window's colour again as one number, blue in the high byte and red in the low, so that
    // the picture blends into the background.
    image_->setBackColor(0xF5F1EC);
    image_->setBorderStyle(0);
    // The picture lies in the program folder, wherever the program was
    // started from.
    image_->setProperty("FilePath", ProgramFolder::resolve(QStringLiteral("bin\\Help.png")));
    image_->Move(px(203), px(120), px(735), px(615));
  }
  label_ = registry.create(ElementRegistry::fullClassName(QStringLiteral("SLabel")), this,
                           QStringLiteral("SLabel1"));
  if (label_) {
    label_->setObjectName(QStringLiteral("SLabel1"));
    label_->setStatus(1);
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);
    label_->setElementFont(font);
    label_->setForeColor(0);
    label_->setBackColor(0xF5F1EC);
    label_->setProperty("BackStyle", 0);
    label_->setBorderStyle(0);
    label_->Move(px(1013), px(120), px(2655), px(615));
  }
  auto button = [this](const QString &name, const QString &caption, int left) {
    auto *b = new QPushButton(caption, this);
    b->setObjectName(name);
    b->setGeometry(px(left), px(930), px(1095), px(375));
    // Otherwise QDialog would make one of the buttons its default, and a stray Enter would answer
    // the question.
    b->setAutoDefault(false);
    return b;
  };
  // The left edges step by 1200 twips, 80 pixels; a button is 73 pixels wide, which leaves 7
  // between neighbours.
  btnNew_ = button(QStringLiteral("BtnNew"), QStringLiteral("新增"), 188);
  btnCover_ = button(QStringLiteral("BtnCover"), QStringLiteral("覆盖"), 1388);
  btnExit_ = button(QStringLiteral("BtnExit"), QStringLiteral("退出"), 2588);
  connect(btnNew_, &QPushButton::clicked, this, [this] { answer(QStringLiteral("New")); });
  connect(btnCover_, &QPushButton::clicked, this, [this] { answer(QStringLiteral("Cover")); });
  connect(btnExit_, &QPushButton::clicked, this, [this] { answer(QStringLiteral("Close")); });
}

void FrmCommon_MessageBox::answer(const QString &result) {
  // Stored before done(), which ends the caller's exec(). "New" and "Cover" both end as Accepted,
  // so the text alone tells them apart.
  dialogResult_ = result;
  done(result == QLatin1String("Close") ? QDialog::Rejected : QDialog::Accepted);
}

void FrmCommon_MessageBox::closeEvent(QCloseEvent *event) {
  dialogResult_ = QStringLiteral("Close");
  QDialog::closeEvent(event);
}

void FrmCommon_MessageBox::reject() {
  // Escape and the window's close button answer "Close" as well.
  dialogResult_ = QStringLiteral("Close");
  QDialog::reject();
}

QString FrmCommon_MessageBox::ask(const QString &question, const QString &newCaption,
                                  const QString &coverCaption, QWidget *parent) {
  FrmCommon_MessageBox box(parent);
  if (box.SLabel1()) {
    box.SLabel1()->setProperty("Value", question);
    box.SLabel1()->Refresh();
  }
  if (!newCaption.isEmpty())
    box.BtnNew()->setText(newCaption);
  if (!coverCaption.isEmpty())
    box.BtnCover()->setText(coverCaption);
  // The return code is left unread; the answer is copied from the box before it goes out of scope.
  box.exec();
  return box.DialogResult();
}

FrmAbout::FrmAbout(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("FrmAbout"));
  setWindowTitle(QStringLiteral("TalvorQuorvex"));
  setFixedSize(px(6735), px(3900));
  // Created first, so that the version and the button stack above it.
  auto *back = new QLabel(this);
  back->setGeometry(rect());
  back->setScaledContents(true);
  back->setPixmap(QPixmap(ProgramFolder::resolve(QStringLiteral("Bin\\About.png"))));
  // A picture that cannot be read leaves a null pixmap; a plain framed background takes its place.
  if (back->pixmap().isNull())
    back->setStyleSheet(QStringLiteral("background: #F4F8FD; border: 1px solid #8DB2E3;"));
  auto *version = new QLabel(QStringLiteral("V7.11"), this);
  version->setObjectName(QStringLiteral("Label5"));
  QFont f(QStringLiteral("黑体"));
  f.setPointSize(12);
  f.setBold(true);
  version->setFont(f);
  version->setStyleSheet(QStringLiteral("color: #15428B; background: transparent;"));
  // The width is given in pixels, the other measures in twips.
  version->setGeometry(px(360), px(3398), 120, px(375));
  btnExit_ = new QPushButton(QStringLiteral("退出"), this);
  btnExit_->setObjectName(QStringLiteral("BtnExit"));
  btnExit_->setGeometry(px(5640), px(3398), px(975), px(375));
  connect(btnExit_, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace tq
