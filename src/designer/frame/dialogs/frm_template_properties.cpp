/*
 * Shows the template properties window over a TemplateProperties object, props_, which holds the
 * header row being edited. An edit goes from a widget to props_, and the handlers then read the
 * row back, so the widgets show what the model accepted and not what was clicked. showRow() fills
 * the widgets from the row with showing_ set, which keeps the text boxes' own signals from writing
 * the values back. The background kind, picture or blank, decides which pictures appear and which
 * controls are enabled. OK and the closing question both store the row through Save().
 */
#include "designer/frame/dialogs/frm_template_properties.h"

#include "designer/frame/designer_page.h"
#include "designer/frame/dialogs/picture_box.h"
#include "platform/ui/numeric_text.h"
#include "platform/ui/ui_service.h"
#include "platform/ui/window_routines.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tq::designer {

namespace {

// The stored colour has red in its lowest byte and blue in its third: 255 is pure red and 16711680
// pure blue. toBgr() is the inverse, and swapping the order in one of them would exchange red and
// blue at each choice.
QColor fromBgr(int bgr) {
  return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

int toBgr(const QColor &c) {
  return c.red() | (c.green() << 8) | (c.blue() << 16);
}

// Twelve significant digits hide binary rounding noise: 0.1 + 0.2 shows as 0.3, and a whole value
// such as 210 shows without a decimal point.
QString numberText(double v) {
  return QString::number(v, 'g', 12);
}

} // namespace

FrmTemplateProperties::FrmTemplateProperties(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Frm票据打印_模板属性"));
  setModal(true);
  SetFormIcon(this);

  // Background kind, path and colour.
  auto *kind = new QGroupBox(QStringLiteral("背景"), this);
  kind->setObjectName(QStringLiteral("GroupBox6"));
  // Radio buttons with the same parent exclude each other, so showRow() need only check the one
  // that applies.
  picture_ = new QRadioButton(QStringLiteral("图片  文件路径："), kind);
  blank_ = new QRadioButton(QStringLiteral("空白  背景颜色："), kind);
  picture_->setChecked(true);
  filePathEdit_ = new QLineEdit(kind);
  filePathEdit_->setObjectName(QStringLiteral("FilePathEdit"));
  auto *browse = new QToolButton(kind);
  browse->setObjectName(QStringLiteral("btnEditBuddy"));
  browse->setText(QStringLiteral("..."));
  embedded_ = new QCheckBox(QStringLiteral("嵌入"), kind);
  embedded_->setChecked(true);
  color_ = new QToolButton(kind);
  color_->setObjectName(QStringLiteral("clrHexBackColor"));
  color_->setIconSize(QSize(64, 14));
  auto *kindGrid = new QGridLayout(kind);
  kindGrid->addWidget(picture_, 0, 0);
  kindGrid->addWidget(filePathEdit_, 0, 1);
  kindGrid->addWidget(browse, 0, 2);
  kindGrid->addWidget(embedded_, 0, 3);
  kindGrid->addWidget(blank_, 1, 0);
  kindGrid->addWidget(color_, 1, 1, Qt::AlignLeft);
  kindGrid->setColumnStretch(1, 1);

  // Print background and zoom.
  auto *back = new QGroupBox(QStringLiteral("背景设置"), this);
  back->setObjectName(QStringLiteral("GroupBox7"));
  printBack_ = new QCheckBox(QStringLiteral("打印背景"), back);
  printBack_->setObjectName(QStringLiteral("CheckPrtBack"));
  // This starting text, like the zeros of the page size below, stands until open() shows the row.
  ratioEdit_ = new QLineEdit(QStringLiteral("100"), back);
  ratioEdit_->setObjectName(QStringLiteral("RatioEdit"));
  auto *ratioRow = new QHBoxLayout;
  ratioRow->addWidget(new QLabel(QStringLiteral("缩放："), back));
  ratioRow->addWidget(ratioEdit_);
  // The arrows move by 5 between 5 and the highest zoom, so they can't reach 0, which the page
  // would treat as 100.
  ratioRow->addWidget(upDown(ratioEdit_, 5, 5, int(DesignerPage::kMaxZoom)));
  ratioRow->addWidget(new QLabel(QStringLiteral("%"), back));
  auto *backBox = new QVBoxLayout(back);
  backBox->addWidget(printBack_);
  backBox->addLayout(ratioRow);

  // Page size.
  auto *size = new QGroupBox(QStringLiteral("票据物理大小(毫米)"), this);
  size->setObjectName(QStringLiteral("GroupBox2"));
  widthEdit_ = new QLineEdit(QStringLiteral("0"), size);
  widthEdit_->setObjectName(QStringLiteral("WidthEdit"));
  heightEdit_ = new QLineEdit(QStringLiteral("0"), size);
  heightEdit_->setObjectName(QStringLiteral("HeightEdit"));
  auto *sizeGrid = new QGridLayout(size);
  sizeGrid->addWidget(new QLabel(QStringLiteral("页宽："), size), 0, 0);
  sizeGrid->addWidget(widthEdit_, 0, 1);
  // The bounds 0 to 999 hold for the arrows; a typed number goes to setNumber() without passing
  // them.
  sizeGrid->addWidget(upDown(widthEdit_, 1, 0, 999), 0, 2);
  sizeGrid->addWidget(new QLabel(QStringLiteral("页高："), size), 1, 0);
  sizeGrid->addWidget(heightEdit_, 1, 1);
  sizeGrid->addWidget(upDown(heightEdit_, 1, 0, 999), 1, 2);

  // Icon.
  iconGroup_ = new QGroupBox(QStringLiteral("设置图标"), this);
  iconGroup_->setObjectName(QStringLiteral("GroupBox5"));
  icon_ = new PictureBox(palette().color(QPalette::Base), iconGroup_);
  icon_->setFixedSize(96, 96);
  addIcon_ = new QPushButton(QStringLiteral("添  加"), iconGroup_);
  addIcon_->setObjectName(QStringLiteral("BtnAddIcon"));
  delIcon_ = new QPushButton(QStringLiteral("删  除"), iconGroup_);
  delIcon_->setObjectName(QStringLiteral("BtnDelIcon"));
  auto *iconButtons = new QVBoxLayout;
  iconButtons->addWidget(addIcon_);
  iconButtons->addWidget(delIcon_);
  iconButtons->addStretch();
  auto *iconBox = new QHBoxLayout(iconGroup_);
  iconBox->addWidget(icon_);
  iconBox->addLayout(iconButtons);

  // Preview.
  previewGroup_ = new QGroupBox(QStringLiteral("预览"), this);
  previewGroup_->setObjectName(QStringLiteral("PreviewGroupBox"));
  preview_ = new PictureBox(QColor(128, 128, 128), previewGroup_);
  preview_->setMinimumHeight(180);
  (new QVBoxLayout(previewGroup_))->addWidget(preview_);

  ok_ = new QPushButton(QStringLiteral("确  定"), this);
  ok_->setObjectName(QStringLiteral("BtnOK"));
  ok_->setAutoDefault(false);
  cancel_ = new QPushButton(QStringLiteral("取  消"), this);
  cancel_->setObjectName(QStringLiteral("BtnCancel"));
  cancel_->setAutoDefault(false);

  auto *left = new QVBoxLayout;
  left->addWidget(back);
  left->addWidget(size);
  auto *middle = new QHBoxLayout;
  middle->addLayout(left, 1);
  middle->addWidget(iconGroup_);
  // A new template opens with no picture and a 0 x 0 page: what each
  // background needs before 确定 is said beside the buttons.
  auto *needs = new QLabel(
      QStringLiteral("图片背景需选择图片文件，并填写大于零的页宽和页高（毫米）；空白背景无此要求。"), this);
  needs->setObjectName(QStringLiteral("LblNeeds"));
  auto *buttons = new QHBoxLayout;
  buttons->addWidget(needs);
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  auto *main = new QVBoxLayout(this);
  main->addWidget(kind);
  main->addLayout(middle);
  main->addWidget(previewGroup_, 1);
  main->addLayout(buttons);
  resize(560, 560);

  // Connected after the boxes got their starting text, so that those values don't reach props_ as
  // edits. textChanged fires for typing, for the arrows and for setText() alike, so one handler
  // covers them.
  connect(widthEdit_, &QLineEdit::textChanged, this,
          [this] { numberEdited(widthEdit_, TemplateProperties::NumberBox::Width); });
  connect(heightEdit_, &QLineEdit::textChanged, this,
          [this] { numberEdited(heightEdit_, TemplateProperties::NumberBox::Height); });
  connect(ratioEdit_, &QLineEdit::textChanged, this,
          [this] { numberEdited(ratioEdit_, TemplateProperties::NumberBox::Ratio); });
  connect(filePathEdit_, &QLineEdit::textChanged, this, [this](const QString &text) {
    // The path shown by showRow() or by the browse button came from props_ and must not be handed
    // back as if typed.
    if (showing_)
      return;
    props_.setFilePathText(text);
    embedded_->setChecked(props_.row().embedded); // declining to embed unticks it
    showPictures();
  });
  connect(browse, &QToolButton::clicked, this, [this] {
    props_.browsePicture();
    // The flag covers just the setText() call: browsePicture() has already put its result in
    // props_, and the text handler would otherwise process the path a second time.
    showing_ = true;
    filePathEdit_->setText(props_.filePathText());
    showing_ = false;
    embedded_->setChecked(props_.row().embedded);
    showPictures();
  });
  // clicked fires for the user's action and not for setChecked(), so reading the accepted state
  // back into the box can't call this handler again.
  connect(embedded_, &QCheckBox::clicked, this, [this](bool ticked) {
    props_.setEmbedded(ticked);
    embedded_->setChecked(props_.row().embedded);
    showPictures();
  });
  connect(printBack_, &QCheckBox::clicked, this, [this](bool ticked) { props_.setPrintBackground(ticked); });
  connect(color_, &QToolButton::clicked, this, [this] {
    // No colour chosen leaves the row and the swatch as they are. The dialog starts from the row's
    // present colour.
    if (const auto c = UiService::instance().chooseColor(fromBgr(props_.row().backgroundColor))) {
      props_.setBackColor(toBgr(*c));
      showRow();
    }
  });
  // Index 0 is the picture background and 1 the blank page. The whole row is shown again, so that
  // the other widgets follow the new kind.
  for (int index : {0, 1})
    connect(radioButton1(index), &QRadioButton::clicked, this, [this, index] {
      props_.setBackgroundKind(index);
      showRow();
      // Must follow showRow(), which on a blank page draws the row's icon and would fill the box
      // again.
      if (index == 1)
        icon_->clear(); // a blank page's icon is added anew
    });
  connect(addIcon_, &QPushButton::clicked, this, [this] {
    props_.addIcon();
    // With no icon in the row afterwards, the box keeps what it showed.
    if (!props_.row().icon.isEmpty())
      icon_->showBytes(props_.row().icon);
  });
  connect(delIcon_, &QPushButton::clicked, this, [this] {
    props_.deleteIcon();
    icon_->clear();
  });
  preview_->onDoubleClick = [this] { props_.exportPicture(); };
  connect(ok_, &QPushButton::clicked, this, &FrmTemplateProperties::ok);
  connect(cancel_, &QPushButton::clicked, this, [this] {
    // Set before reject(), whose question may still run Save(); set afterwards, it would overwrite
    // a result stored there.
    props_.ResultDlg = false;
    reject();
  });
}

QWidget *FrmTemplateProperties::upDown(QLineEdit *edit, double step, double low, double high) {
  // Becomes a child of the edit's parent, so the edit must already have been created inside its
  // group box.
  auto *box = new QWidget(edit->parentWidget());
  auto *v = new QVBoxLayout(box);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  for (int dir : {1, -1}) {
    auto *b = new QToolButton(box);
    b->setArrowType(dir > 0 ? Qt::UpArrow : Qt::DownArrow);
    b->setFixedSize(16, 11);
    // Holding an arrow down repeats the click and so keeps stepping.
    b->setAutoRepeat(true);
    connect(b, &QToolButton::clicked, edit, [edit, dir, step, low, high] {
      // Steps from the number in the box, with unreadable text counting as 0, then holds the
      // result in range. For the zoom, 298 plus 5 gives 300, and unreadable text gives 5 with
      // either arrow.
      const double v = std::clamp(numericValue(edit->text()).value_or(0) + dir * step, low, high);
      // Goes through the box's textChanged signal, so a step reaches props_ the same way as
      // typing.
      edit->setText(numberText(v));
    });
    v->addWidget(b);
  }
  return box;
}

bool FrmTemplateProperties::open(const QString &caption, const QString &newFolder) {
  setWindowTitle(caption);
  // On failure the widgets are not filled and the caller gets false, so it should not show the
  // window.
  if (!props_.open(caption, newFolder))
    return false;
  showRow();
  // Last, so that the question in reject() concerns edits made after opening.
  props_.clearChanged();
  return true;
}

bool FrmTemplateProperties::open(TemplateProperties::Mode mode, const QString &name, const QString &caption,
                                 const QString &newFolder) {
  setWindowTitle(caption);
  if (!props_.open(mode, name, newFolder))
    return false;
  showRow();
  props_.clearChanged();
  return true;
}

void FrmTemplateProperties::showRow() {
  const data::TemplateHeader &r = props_.row();
  // Set for the whole filling: without it, each setText() would send its value back to props_
  // while later boxes still showed the old row.
  showing_ = true;
  widthEdit_->setText(numberText(r.pageWidth));
  heightEdit_->setText(numberText(r.pageHeight));
  ratioEdit_->setText(numberText(r.backgroundZoom));
  (r.blankBackground ? blank_ : picture_)->setChecked(true);
  embedded_->setChecked(r.embedded);
  printBack_->setChecked(r.printBackground);
  filePathEdit_->setText(props_.filePathText());
  // The swatch has the same 64 by 14 size as the button's icon, so it fills the icon without
  // scaling.
  QPixmap swatch(64, 14);
  swatch.fill(fromBgr(r.backgroundColor));
  color_->setIcon(swatch);
  showing_ = false;
  // The pictures and the enabled state depend on the row's kind and not on the widgets, so they
  // can follow once the flag is down.
  showPictures();
  enableByKind();
}

void FrmTemplateProperties::showPictures() {
  // A blank page has no background to preview, and its icon comes from the row's own icon bytes.
  if (props_.blankPage()) {
    preview_->clear();
    icon_->showBytes(props_.row().icon);
    return;
  }
  // In picture mode the icon box shows the background itself.
  const QByteArray bytes = props_.shownPicture();
  preview_->showBytes(bytes);
  icon_->showBytes(bytes);
}

// The icon and colour controls belong to a blank page, the preview and background printing to a
// picture. The path box and the embed tick are not switched here.
void FrmTemplateProperties::enableByKind() {
  const bool blank = props_.blankPage();
  printBack_->setEnabled(!blank);
  previewGroup_->setEnabled(!blank);
  preview_->setVisible(!blank);
  iconGroup_->setEnabled(blank);
  addIcon_->setEnabled(blank);
  delIcon_->setEnabled(blank);
  color_->setEnabled(blank);
}

void FrmTemplateProperties::numberEdited(QLineEdit *edit, TemplateProperties::NumberBox box) {
  if (showing_)
    return;
  // A refused number keeps its text in the box and takes the focus back there, so that the user
  // can correct it.
  if (!props_.setNumber(box, edit->text()))
    edit->setFocus();
}

void FrmTemplateProperties::ok() {
  // Save() returning false leaves the window open with the edits still in place.
  if (!props_.Save())
    return;
  props_.clearChanged();
  QDialog::done(Accepted);
}

// Unchanged properties close without a question. Yes saves and then still ends with the Rejected
// code, No closes without saving, and another answer keeps the window open.
void FrmTemplateProperties::reject() {
  if (props_.changed()) {
    switch (UiService::instance().messageBox(QStringLiteral("是否保存对模板属性的更改？"),
                                             MsgButtons::YesNoCancel, MsgIcon::Information)) {
    case MsgAnswer::Yes:
      // A refused save has told the user why; the dialog stays so that it
      // can be mended instead of dropping every change.
      if (!props_.Save())
        return;
      break;
    case MsgAnswer::No:
      break;
    default:
      return;
    }
  }
  QDialog::reject();
}

} // namespace tq::designer
