#include "designer/frame/frm_bill_designer.h"

#include "data/check_limit.h"
#include "data/names.h"
#include "data/opener.h"
#include "data/session.h"
#include "data/template_stamp.h"
#include "designer/frame/canvas_gestures.h"
#include "designer/frame/designer_commands.h"
#include "designer/frame/designer_edit_host.h"
#include "designer/frame/drag_overlay.h"
#include "designer/frame/rulers.h"
#include "designer/property_grid/picture_delete.h"
#include "designer/property_grid/property_builder.h"
#include "designer/property_grid/property_edit.h"
#include "designer/store/element_from_row.h"
#include "elements/control_items.h"
#include "elements/element.h"
#include "elements/sframe.h"
#include "elements/text/combo_box.h"
#include "platform/controls/line_shape.h"
#include "platform/controls/page_canvas.h"
#include "platform/controls/property_grid.h"
#include "platform/controls/task_panel.h"
#include "platform/db/sql_name.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/ui_service.h"
#include "platform/ui/units.h"
#include "platform/ui/win_color.h"
#include "platform/ui/window_routines.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QImage>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeView>

#include <algorithm>

namespace tq::designer {

namespace {

FrmBill_Designer *&instancePtr() {
  static FrmBill_Designer *p = nullptr;
  return p;
}

const QString kNone = QStringLiteral("<无>");

// The window's places are kept in twips, as the system lays it out.
constexpr int px(int twips) {
  return twips / 15;
}

QString field(const db::Recordset &rs, int row, const QString &name) {
  const int f = rs.fieldIndex(name);
  return f < 0 ? QString() : rs.value(row, f).toString();
}

} // namespace

FrmBill_Designer::FrmBill_Designer(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Frm票据打印_票据设计"));
  setAttribute(Qt::WA_DeleteOnClose);
  instancePtr() = this;
  CtrlItems = new ControlItems(this);
  connect(CtrlItems, &ControlItems::MouseDown, this,
          [this](ControlItem *item, short &b, short &s, float &x, float &y, short &u) {
            forwardElementMouse(0, item, b, s, x, y, u);
          });
  connect(CtrlItems, &ControlItems::MouseMove, this,
          [this](ControlItem *item, short &b, short &s, float &x, float &y, short &u) {
            forwardElementMouse(1, item, b, s, x, y, u);
          });
  connect(CtrlItems, &ControlItems::MouseUp, this,
          [this](ControlItem *item, short &b, short &s, float &x, float &y, short &u) {
            forwardElementMouse(2, item, b, s, x, y, u);
          });
  buildControls();
  commands_ = new DesignerCommands(*this);
  // The template's dialogs come through the opener; the properties may
  // change the background, zoom or page, so the page is read again after
  // them and the panes, margin, scroll area and rulers follow its size.
  commands_->templateProperties = [this] {
    data::OpenRequest r = data::OpenRequest::forTemplate(QStringLiteral("Frm票据打印_模板属性"),
                                                         QStringLiteral("模板属性"), TemplateName);
    r.parent = this;
    data::Opener::instance().open(r);
    LoadTemplateBack();
    Resize();
  };
  commands_->templateScript = [this](const QString &caption) {
    // The editor's caption is the command's own ("模板公式", "模板代码"),
    // without the template's name.
    data::OpenRequest r;
    r.kind = data::OpenRequest::Kind::Template;
    r.window = QStringLiteral("Frm票据打印_模板公式");
    r.mode = caption;
    r.caption = caption;
    r.name = TemplateName;
    r.parent = this;
    data::Opener::instance().open(r);
  };
  // The window sees every key before the control that has the focus.
  qApp->installEventFilter(this);
}

FrmBill_Designer::~FrmBill_Designer() {
  // The grid outlives this part of the window: its notifications stop here.
  QObject::disconnect(&propertyGrid1_->model(), nullptr, this, nullptr);
  QObject::disconnect(propertyGrid1_->view()->selectionModel(), nullptr, this, nullptr);
  qApp->removeEventFilter(this);
  if (instancePtr() == this)
    instancePtr() = nullptr;
}

FrmBill_Designer *FrmBill_Designer::existing() {
  return instancePtr();
}

void FrmBill_Designer::buildControls() {
  mainPic_ = new QWidget(this);
  mainPic_->setObjectName(QStringLiteral("MainPic"));
  mainPic_->setAutoFillBackground(true);
  QPalette pal = mainPic_->palette();
  pal.setColor(QPalette::Window, Qt::white);
  mainPic_->setPalette(pal);
  mainPic_->hide();

  // Made from the bottom of the stack up: a later sibling lies on top.
  resizer1_ = new QScrollArea(mainPic_);
  resizer1_->setObjectName(QStringLiteral("Resizer1"));
  resizer1_->setFrameShape(QFrame::NoFrame);
  resizer1_->setWidgetResizable(false);
  scrollSurface_ = new QWidget;
  scrollSurface_->setAutoFillBackground(true);
  scrollSurface_->setPalette(pal);
  resizer1_->setWidget(scrollSurface_);
  // The margin around the canvas shows as part of the white page: a gesture
  // started there (a lasso from the page's corner) acts on the canvas.
  scrollSurface_->setMouseTracking(true);
  scrollSurface_->installEventFilter(this);
  backPic_ = new PageCanvas(scrollSurface_);
  backPic_->setObjectName(QStringLiteral("BackPic"));
  backPic_->setFocusPolicy(Qt::ClickFocus); // the Delete key acts on the canvas
  auto *line = new LineShape(backPic_);
  line->setObjectName(QStringLiteral("SLine1"));
  line->setBorderColor(0x00FF0000);
  line->hide();
  sLine1_ = line;
  dragOverlay_ = new DragOverlay(backPic_);
  backPic_->setMouseTracking(true);
  backPic_->installEventFilter(this);
  sFrame1_ = new SFrame(scrollSurface_);
  sFrame1_->setObjectName(QStringLiteral("SFrame1"));
  sFrame1_->setMouseTracking(true);
  // The overlay shares the canvas origin: its twips become canvas pixels as they are.
  const auto fromFrame = [](float v) { return float(qint64(roundHalfEven(v)) / 15); };
  connect(sFrame1_, &SFrame::MouseDown, this, [this, fromFrame](short &b, short &s, float &x, float &y) {
    BackPic_MouseDown(b, s, fromFrame(x), fromFrame(y));
  });
  connect(sFrame1_, &SFrame::MouseMove, this, [this, fromFrame](short &b, short &s, float &x, float &y) {
    BackPic_MouseMove(b, s, fromFrame(x), fromFrame(y));
  });
  connect(sFrame1_, &SFrame::MouseUp, this, [this, fromFrame](short &b, short &s, float &x, float &y) {
    BackPic_MouseUp(b, s, fromFrame(x), fromFrame(y));
  });
  connect(resizer1_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { scrolled(); });
  connect(resizer1_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { scrolled(); });

  propertyGrid1_ = new PropertyGrid(mainPic_);
  propertyGrid1_->setObjectName(QStringLiteral("PropertyGrid1"));
  propertyBuilder_ = std::make_unique<PropertyBuilder>(propertyGrid1_->model(), RsCtl);
  editHost_ = std::make_unique<DesignerEditHost>(*this);
  propertyEdit_ =
      std::make_unique<PropertyEdit>(propertyGrid1_->model(), RsCtl, *editHost_, propertyBuilder_.get());
  connect(&propertyGrid1_->model(), &PropertyGridModel::valueChanged, this,
          [this](PropItem *item) { propertyEdit_->PropertyGrid1_ValueChanged(item); });
  connect(&propertyGrid1_->model(), &PropertyGridModel::buttonClicked, this,
          [this](PropItem *item, int) { propertyEdit_->PropertyGrid1_ButtonClick(item); });
  connect(&propertyGrid1_->model(), &PropertyGridModel::listOpening, this,
          [this](PropItem *item) { propertyEdit_->fillListOnOpen(item); });
  connect(propertyGrid1_->view()->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { propertyEdit_->PropertyGrid1_ItemNotified(); });
  connect(propertyGrid1_, &PropertyGrid::keyDown, this,
          [this](int key, int shift) { PropertyGrid1_KeyDown(key == Qt::Key_Delete ? 46 : key, shift); });

  picRulerW_ = new RulerBox(mainPic_);
  picRulerW_->setObjectName(QStringLiteral("PicRulerW"));
  picRulerW_->setGeometry(24, 0, 4000, 24);
  picRulerH_ = new RulerBox(mainPic_);
  picRulerH_->setObjectName(QStringLiteral("PicRulerH"));
  picRulerH_->setGeometry(0, 24, 24, 2000);
  picRulerHead_ = new RulerBox(mainPic_);
  picRulerHead_->setObjectName(QStringLiteral("PicRulerHead"));
  picRulerHead_->setGeometry(0, 0, 24, 24);

  comboBox1_ = new SComboBox(mainPic_);
  comboBox1_->setObjectName(QStringLiteral("ComboBox1"));
  comboBox1_->setStatus(1); // the designer's own list, not an element of the page
  connect(
      comboBox1_, &SComboBox::TextChanged, this, [this] { SelectCtlByName(); }, Qt::DirectConnection);

  movePic_ = new QWidget(mainPic_);
  movePic_->setObjectName(QStringLiteral("MovePic"));
  movePic_->setAutoFillBackground(true);
  QPalette movePal = movePic_->palette();
  movePal.setColor(QPalette::Window, fromWinColor(0x00FFE8D6));
  movePic_->setPalette(movePal);
  movePic_->hide();

  taskPanel1_ = new TaskPanel(mainPic_);
  taskPanel1_->setObjectName(QStringLiteral("TaskPanel1"));
  taskPanel1_->hide();
}

QWidget *FrmBill_Designer::control(const QString &name) const {
  // Looked up for every element at every step of a gesture: a search among
  // all of the canvas's children each time would grow as their square.
  if (const auto kept = controls_.constFind(name); kept != controls_.cend()) {
    QWidget *w = kept->data();
    if (w && w->parent() == backPic_ && w->objectName() == name)
      return w;
  }
  QWidget *w = backPic_->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly);
  if (w)
    controls_.insert(name, w);
  else
    controls_.remove(name);
  return w;
}

FrmBill_Designer::ManyMoves::ManyMoves(FrmBill_Designer &w)
    : w_(w), wasEnabled_(w.backPic_->updatesEnabled()) {
  // The page in one piece first, so that no box is painted on its own.
  w_.dragOverlay_->repaintPage();
  w_.backPic_->setUpdatesEnabled(false);
}

FrmBill_Designer::ManyMoves::~ManyMoves() {
  if (wasEnabled_)
    w_.backPic_->setUpdatesEnabled(true);
}

// ---- load ------------------------------------------------------------------

bool FrmBill_Designer::Load(const QString &templateName) {
  TemplateName = templateName;
  mainPic_->hide();
  db::Database &db = data::Session::current().db();
  if (!data::TemplateHeader::load(db, TemplateName)) {
    ui::warn(QStringLiteral("票据模板\"%1\"不存在！").arg(TemplateName));
    return false;
  }
  // No order is asked for: the rows come as they were written.
  if (!RsCtl.open(
          db,
          QStringLiteral("SELECT * FROM %1 WHERE %2 = ?")
              .arg(db::quoteName(data::tbl::TemplateElements), db::quoteName(data::col::TemplateName)),
          {TemplateName})) {
    ui::error(QStringLiteral("无法读取模板的元素：") + RsCtl.lastError());
    return false;
  }
  SetFormIcon(this);
  loadedStamp = data::templateStamp(db, TemplateName);
  setWindowTitle(data::templateCaption(QStringLiteral("票据设计"), TemplateName));
  data::setWindowTemplate(this, TemplateName);
  LoadTemplateBack();
  return true;
}

void FrmBill_Designer::LoadTemplateBack() {
  backPic_->clearPicture();
  if (auto h = data::TemplateHeader::load(data::Session::current().db(), TemplateName))
    RsHead = *h;
  page_ = DesignerPage::fromHeader(RsHead);
  backPic_->resize(page_.width, page_.height);
  dragOverlay_->setGeometry(0, 0, page_.width, page_.height);
  if (!page_.blank) {
    QImage picture;
    if (RsHead.embedded)
      picture = QImage::fromData(RsHead.backgroundPicture);
    else if (!RsHead.filePath.isEmpty() && QFileInfo(RsHead.filePath).isFile())
      picture = QImage(RsHead.filePath);
    // A picture that is gone or unreadable leaves the canvas in its colour.
    if (!picture.isNull())
      backPic_->setPicture(picture);
  } else {
    backPic_->setBackColor(fromWinColor(RsHead.backgroundColor));
  }
  RulerUnit = page_.rulerUnit;
  backPic_->setCursor(Qt::ArrowCursor);
  MouseMode = QStringLiteral("Arrow");
}

void FrmBill_Designer::Activate() {
  if (activated_)
    return;
  activated_ = true;
  LoadCtls();
  mainPic_->show();
  // The canvas takes the focus, not the element list: the list would choose
  // its shown name again when it loses the focus.
  backPic_->setFocus();
}

void FrmBill_Designer::LoadCtls() {
  QStringList problems;
  if (RsCtl.recordCount() > 0) {
    for (RsCtl.moveLast(); !RsCtl.bof(); RsCtl.movePrevious()) {
      const LoadedControl built = LoadCtl(RsCtl, backPic_, *CtrlItems);
      // Known by name from the start: looked up later one at a time, each
      // would be searched for among all the canvas's children.
      if (built.control)
        controls_.insert(built.control->objectName(), built.control);
      CtlFont = built.font;
      if (!built.badSettings.isEmpty())
        problems << QStringLiteral("%1（%2）")
                        .arg(field(RsCtl, RsCtl.position(), QStringLiteral("控件名称")),
                             built.badSettings.join(QStringLiteral("、")));
    }
  }
  LoadCtlList();
  // Hovering over an element shows what a press there would do.
  for (QWidget *w : backPic_->findChildren<QWidget *>())
    w->setMouseTracking(true);
  dragOverlay_->raise();
  // A row the designer never wrote must not stop it: the element shows with
  // its own default for each bad setting and the user learns which rows.
  if (!problems.isEmpty())
    ui::warn(QStringLiteral("以下元素的设置有误，已按默认值显示：\n") + problems.join(QLatin1Char('\n')));
}

void FrmBill_Designer::ReloadCtls() {
  // Shown one at a time on a canvas in sight, each element would have Qt
  // look for the widget under the pointer among all the others: built
  // while the page is hidden, they show at once, as when the window opens.
  const bool shown = !mainPic_->isHidden();
  const bool focused = mainPic_->isAncestorOf(QApplication::focusWidget());
  if (focused)
    setFocus(); // the focus stays in the window, not with the next widget in turn
  mainPic_->hide();
  for (int i = 0; i < CtlCount; ++i)
    delete control(CtlList.at(i).Name);
  LoadCtls();
  mainPic_->setVisible(shown);
  if (focused)
    backPic_->setFocus();
}

// ---- layout ----------------------------------------------------------------

void FrmBill_Designer::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  Resize();
}

void FrmBill_Designer::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  Activate();
}

void FrmBill_Designer::Resize() {
  const int sw = width(), sh = height();
  if (sh < px(1305))
    return;
  mainPic_->setGeometry(0, px(1260), sw - px(45), sh - px(1305));
  const int w = mainPic_->width(), h = mainPic_->height();
  if (w < px(4125) || h < px(360))
    return;
  resizer1_->setGeometry(px(360), px(360), w - px(4125), h - px(360));
  comboBox1_->Move(w - px(3765), 0, px(3765), px(360));
  if (w < px(3750) || h < px(375))
    return;
  propertyGrid1_->setGeometry(w - px(3750), px(360), px(3750), h - px(375));
  taskPanel1_->setGeometry(propertyGrid1_->geometry());
  movePic_->setGeometry(propertyGrid1_->x(), propertyGrid1_->y() + propertyGrid1_->height() - px(1650),
                        propertyGrid1_->width(), px(1650));
  const int margin = page_.margin();
  backPic_->move(margin, margin);
  sFrame1_->setGeometry(margin, margin, backPic_->width(), backPic_->height());
  picRulerW_->resize(4000, 24);
  picRulerH_->resize(24, 2000);
  scrollSurface_->resize(page_.scrollWidth(), page_.scrollHeight());
  resizer1_->horizontalScrollBar()->setValue(0);
  resizer1_->verticalScrollBar()->setValue(0);
  scrolled();
  DrawRulers();
}

void FrmBill_Designer::DrawRulers() {
  designer::DrawRulers(picRulerHead_, picRulerW_, picRulerH_, RulerUnit, RsHead.backgroundZoom);
}

void FrmBill_Designer::scrolled() {
  picRulerW_->move(24 - resizer1_->horizontalScrollBar()->value(), 0);
  picRulerH_->move(0, 24 - resizer1_->verticalScrollBar()->value());
  // One-dimensional barcodes are drawn anew after a scroll.
  for (int i = 0; i < CtlCount; ++i) {
    if (CtlList.at(i).Kind != QStringLiteral("二维码"))
      continue;
    QWidget *ctl = control(CtlList.at(i).Name);
    if (ctl && ctl->property("CodeType").toInt() == 1)
      QMetaObject::invokeMethod(ctl, "Refresh");
  }
}

// ---- element records and selection -----------------------------------------

void FrmBill_Designer::LoadCtlList() {
  records_.reset();
  sFrame1_->hide();
  comboBox1_->Clear();
  comboBox1_->AddItem(kNone, 0, QString());
  comboBox1_->setListIndex(0);
  for (int row = 0; row < RsCtl.recordCount(); ++row) {
    RsCtl.setPosition(row);
    comboBox1_->AddItem(field(RsCtl, row, QStringLiteral("控件名称")), 0, QString());
    const CtlInfo c = ElementRecords::fromRow(RsCtl, row);
    records_.SetCtlInfo(c.Name, c.Kind, -1, c.Locked, c.Left, c.Top, c.Width, c.Height, c.IsLine, c.ZOrder);
    if (c.ZOrder != -1) {
      if (QWidget *ctl = control(c.Name)) {
        if (c.ZOrder == 0)
          ctl->raise();
        else if (c.ZOrder == 1)
          ctl->lower();
      }
    }
    ++CtlCount;
  }
  RsCtl.setPosition(RsCtl.recordCount());
}

void FrmBill_Designer::SelectCtlByName() {
  const QString t = comboBox1_->Text();
  if (t != kNone && comboBox1_->FindItem(0, t, true) >= 0) {
    CurCtl = control(t + QStringLiteral("_Name"));
    if (SkipPropGrid != -1) {
      // A name chosen in the list is framed alone, so it is the selection
      // alone: the commands that work on the selection (delete, arrange,
      // smart positioning) act on what the clerk sees framed. A press on the
      // canvas names its element here for a moment and keeps its own rules.
      if (MouseIsDown != -1) {
        const QString chosen = t + QStringLiteral("_Name");
        for (int i = 0; i < CtlCount; ++i)
          CtlList[i].SelState = CtlList.at(i).Name == chosen ? 0 : -1;
      }
      ShowCtlProperties();
    }
    return;
  }
  CurCtl = nullptr;
  propertyGrid1_->model().clear();
  propertyGrid1_->model().notifyChanged();
  if (taskPanel1_->isHidden() && MouseIsDown != -1)
    ClearSelection();
}

void FrmBill_Designer::ShowCtlProperties() {
  taskPanel1_->hide();
  propertyGrid1_->loadIcons(ProgramFolder::resolve(QStringLiteral("Bin\\CheckImage.bmp")));
  // The row is found by the element's name: the list and the batch may
  // differ in order once rows are added or removed.
  int row = -1;
  const QString name = comboBox1_->Text();
  if (comboBox1_->ListIndex() >= 1) {
    const int nameField = RsCtl.fieldIndex(QStringLiteral("控件名称"));
    for (int r = 0; r < RsCtl.recordCount() && nameField >= 0; ++r) {
      if (RsCtl.value(r, nameField).toString() == name) {
        row = r;
        break;
      }
    }
  }
  if (row >= 0) {
    RsCtl.setPosition(row);
    const CtlInfo c = ElementRecords::fromRow(RsCtl, row);
    sFrame1_->Clear();
    sFrame1_->AddItem(0, c.Locked != 0, c.Left, c.Top, c.Width, c.Height, c.Kind == QStringLiteral("直线"));
    sFrame1_->Draw();
  }
  propertyBuilder_->setCanvasTwips(backPic_->width() * 15.0, backPic_->height() * 15.0);
  propertyBuilder_->setViewMetrics(propertyGrid1_->height(), propertyGrid1_->descriptionHeight(),
                                   propertyGrid1_->captionShare());
  propertyBuilder_->build(row, name);
  propertyEdit_->bind(row);
}

void FrmBill_Designer::PropertyGrid1_KeyDown(int keyCode, int shift) {
  Q_UNUSED(shift);
  // The row of the element the grid shows: commands such as paste leave the
  // rows standing on another one.
  const int row = propertyEdit_->elementRow();
  const QString name = row >= 0 && row < RsCtl.recordCount()
                           ? RsCtl.value(row, RsCtl.fieldIndex(QStringLiteral("控件名称"))).toString()
                           : QString();
  QWidget *element = name.isEmpty() ? nullptr : control(name + QStringLiteral("_Name"));
  if (PictureDelete::run(propertyGrid1_->model(), RsCtl, row, element, keyCode, &Modified) ==
      PictureDelete::Outcome::Rebuild)
    ShowCtlProperties();
}

void FrmBill_Designer::ClearSelection() {
  sFrame1_->Clear();
  records_.deselectAll();
  sFrame1_->Draw();
}

void FrmBill_Designer::drawFrames() {
  const QList<SFrame::FrameItem> frames = records_.frames();
  // The overlay shows the page through everywhere but on its marks, so
  // what lies under it is painted cut to them: under the frames of many
  // elements, to thousands of dots, every element below costing as much as
  // all the frames. Past a few frames the page is painted whole instead.
  constexpr int kFramesCutTo = 32;
  const auto drawn = std::count_if(frames.cbegin(), frames.cend(),
                                   [](const SFrame::FrameItem &f) { return f.FrameStyle != -1; });
  if (drawn > kFramesCutTo)
    dragOverlay_->repaintPage();
  sFrame1_->setItems(frames);
  sFrame1_->Draw();
}

void FrmBill_Designer::DrawSelFrames() {
  drawFrames();
  sFrame1_->show();
}

void FrmBill_Designer::RefreshSelection() {
  drawFrames();
  QString last;
  const int n = records_.selectedCount(&last);
  if (n == 0) {
    taskPanel1_->hide();
    comboBox1_->setListIndex(0);
  } else if (n == 1) {
    taskPanel1_->hide();
    comboBox1_->setListIndex(comboBox1_->FindItem(0, last.left(last.size() - 5), true));
  } else {
    taskPanel1_->show();
    taskPanel1_->raise();
    comboBox1_->setListIndex(0);
  }
  if (sFrame1_->isHidden())
    sFrame1_->show();
}

void FrmBill_Designer::AdjustGridColWidth(int index, double delta) {
  if (index < 0 || index >= CtlCount || CtlList.at(index).Kind != QStringLiteral("表格"))
    return;
  QWidget *grid = control(CtlList.at(index).Name);
  if (!grid)
    return;
  const QString s = grid->property("ColStyle").toString();
  grid->setProperty("ColStyle", widenLastColumn(s, grid->property("Cols").toInt(), delta));
  QMetaObject::invokeMethod(grid, "Refresh");
}

// ---- keys ------------------------------------------------------------------

bool FrmBill_Designer::focusOnCanvas() const {
  // The task panel's items are commands on the selection, not a place to
  // type: after a click there Delete still acts on the elements.
  const QWidget *f = QApplication::focusWidget();
  for (; f; f = f->parentWidget())
    if (f == backPic_ || f == sFrame1_ || f == taskPanel1_)
      return true;
  return false;
}

bool FrmBill_Designer::KeyDown(int keyCode, int shift) {
  Q_UNUSED(shift);
  // Delete acts on the elements only while the canvas, an element or the
  // task panel has the focus, never while a name or value is being typed
  // elsewhere.
  if (keyCode != 46 || !focusOnCanvas())
    return false;
  if (data::CheckLimit(QStringLiteral("票据设计_删除"), QStringLiteral("删除")))
    return true;
  if (deleteCtls)
    deleteCtls();
  return true;
}

bool FrmBill_Designer::eventFilter(QObject *watched, QEvent *event) {
  if (watched == backPic_ || watched == scrollSurface_) {
    const QEvent::Type t = event->type();
    if (t == QEvent::MouseButtonPress || t == QEvent::MouseMove || t == QEvent::MouseButtonRelease) {
      const auto *me = static_cast<QMouseEvent *>(event);
      const int button =
          Element::buttonCode(t == QEvent::MouseMove ? me->buttons() : Qt::MouseButtons(me->button()));
      const int shift = Element::shiftCode(me->modifiers());
      const QPointF at = watched == backPic_ ? me->position() : me->position() - QPointF(backPic_->pos());
      const auto x = float(at.x()), y = float(at.y());
      // A new element is drawn on the page only, never from its margin.
      if (watched == scrollSurface_ && t == QEvent::MouseButtonPress && MouseMode == QLatin1String("Cross"))
        return true;
      if (t == QEvent::MouseButtonPress)
        BackPic_MouseDown(button, shift, x, y);
      else if (t == QEvent::MouseMove)
        BackPic_MouseMove(button, shift, x, y);
      else
        BackPic_MouseUp(button, shift, x, y);
      return true;
    }
  }
  if (event->type() == QEvent::KeyPress && isActiveWindow()) {
    auto *w = qobject_cast<QWidget *>(watched);
    if (w && (w == this || isAncestorOf(w)) && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete)
      return KeyDown(46, Element::shiftCode(static_cast<QKeyEvent *>(event)->modifiers()));
  }
  return QWidget::eventFilter(watched, event);
}

// ---- saving and closing ----------------------------------------------------

bool FrmBill_Designer::SaveTemplate() {
  db::Database &db = data::Session::current().db();
  // The batch marks its rows written when its own part succeeds; should the
  // whole transaction fail after that, the pending changes come back.
  const db::Recordset before = RsCtl;
  QString error;
  bool ok = false;
  {
    db::Transaction t(db);
    ok = t.isActive();
    if (!ok)
      error = db.lastError();
    // Another user's save since this window read the template would be
    // undone by this one (its new elements' columns dropped with their
    // values): refused, with nothing written.
    if (ok && data::templateStamp(db, TemplateName) != loadedStamp) {
      ok = false;
      error = QStringLiteral("模板已被其他用户修改，请关闭后重新打开模板再修改。");
    }
    if (ok && syncQueryTables)
      ok = syncQueryTables(&error);
    if (ok) {
      ok = writeElementRows(error);
      if (ok) {
        const QByteArray saved = data::templateStamp(db, TemplateName);
        ok = t.commit();
        if (ok)
          loadedStamp = saved;
        else
          error = db.lastError();
      }
    }
  }
  if (!ok) {
    RsCtl = before;
    ui::error(QStringLiteral("模板未能保存：") + error);
  }
  return ok;
}

bool FrmBill_Designer::writeElementRows(QString &error) {
  // Renamed rows are written under names no element can have first, then
  // under their new names: two elements that swap names never meet under
  // one name in the table's unique index.
  const int nameField = RsCtl.fieldIndex(data::col::ElementName);
  QList<QPair<int, QVariant>> renamed;
  for (int r = 0; nameField >= 0 && r < RsCtl.recordCount(); ++r)
    if (RsCtl.rowState(r) == db::Recordset::RowState::Modified &&
        RsCtl.value(r, nameField) != RsCtl.originalValue(r, nameField))
      renamed.append({r, RsCtl.value(r, nameField)});
  if (renamed.size() > 1) {
    for (const auto &[row, name] : renamed)
      RsCtl.setValue(row, nameField, QStringLiteral("]%1").arg(row)); // "]" never stands in a name
    if (!RsCtl.updateBatch()) {
      error = RsCtl.lastError();
      return false;
    }
    for (const auto &[row, name] : renamed)
      RsCtl.setValue(row, nameField, name);
  }
  if (!RsCtl.updateBatch()) {
    error = RsCtl.lastError();
    return false;
  }
  return true;
}

bool FrmBill_Designer::QueryUnload() {
  if (Modified != -1)
    return true;
  switch (UiService::instance().messageBox(QStringLiteral("是否保存对模板的更改？"), MsgButtons::YesNoCancel,
                                           MsgIcon::Question)) {
  case MsgAnswer::Yes:
    // A failed save keeps the window open with its changes, and so does a
    // No to the question the save command asks about too many columns.
    if (propertyGrid1_->isVisible())
      propertyGrid1_->setFocus();
    if (!commands_->confirmQueryColumns() || !SaveTemplate())
      return false;
    Modified = 0;
    return true;
  case MsgAnswer::No:
    Modified = 0;
    RsCtl.cancelBatch();
    return true;
  default:
    return false;
  }
}

void FrmBill_Designer::closeEvent(QCloseEvent *event) {
  if (!QueryUnload()) {
    event->ignore();
    return;
  }
  event->accept();
  // The next open makes a new designer at once, while this one goes.
  if (instancePtr() == this)
    instancePtr() = nullptr;
}

} // namespace tq::designer
