#include "bill/bill_commands.h"

#include "bill/bill_page_link.h"
#include "bill/frm_bill_bill_form.h"
#include "bill/script/element_events.h"
#include "data/opener.h"
#include "data/session.h"
#include "platform/ui/command_icons.h"
#include "platform/ui/settings.h"
#include "platform/ui/ui_service.h"
#include "platform/ui/window_routines.h"
#include "print/composition/bill_page.h"
#include "print/preview/document_printer.h"
#include "print/preview/preview_engine.h"
#include "print/settings/printer_schemes.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QLayout>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace tq::bill {

namespace {

// The toolbar 系统: caption and icon id (also the control's id).
struct SystemButton {
  const char *caption;
  int id;
  bool group;
};
constexpr SystemButton kSystem[] = {
    {"保存", 102, false},    {"打印", 101, true},      {"预览", 108, false},   {"页面", 112, false},
    {"最前", 103, true},     {"上一", 104, false},     {"下一", 105, false},   {"最后", 106, false},
    {"新开票", 110, true},   {"票据查询", 116, false}, {"资料表", 109, false}, {"保存资料", 111, false},
    {"设置关联", 115, true}, {"生成票据", 107, false}, {"退出", 113, true},
};

int idOf(const QString &caption) {
  for (const SystemButton &b : kSystem)
    if (caption == QString::fromUtf8(b.caption))
      return b.id;
  return 0;
}

// The command's picture from the icon theme; a coloured tile with the
// caption's first character where there is none.
QIcon drawnIcon(int id, const QString &caption) {
  if (const QIcon themed = tq::commandIcon(caption); !themed.isNull())
    return themed;
  // Every bill window shows the same few tiles: each is drawn once.
  static QHash<QPair<int, QString>, QIcon> drawn;
  const QPair<int, QString> key(id, caption);
  if (const auto it = drawn.constFind(key); it != drawn.cend())
    return *it;
  static const QColor colours[] = {QColor(0x2e, 0x7d, 0x32), QColor(0x15, 0x65, 0xc0),
                                   QColor(0x6a, 0x1b, 0x9a), QColor(0xc6, 0x28, 0x28),
                                   QColor(0xef, 0x6c, 0x00), QColor(0x00, 0x83, 0x8f)};
  QPixmap pix(32, 32);
  pix.fill(Qt::transparent);
  QPainter p(&pix);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(colours[id % 6]);
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(QRectF(2, 2, 28, 28), 6, 6);
  p.setPen(Qt::white);
  QFont f = p.font();
  f.setPixelSize(16);
  f.setBold(true);
  p.setFont(f);
  p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, caption.left(1));
  p.end();
  if (drawn.size() >= 256)
    drawn.clear();
  return *drawn.insert(key, QIcon(pix));
}

void sizeButtons(QToolBar *bar, const QList<QAction *> &actions, int width, int height) {
  for (QAction *a : actions)
    if (QWidget *w = bar->widgetForAction(a); w && !a->isSeparator())
      w->setFixedSize(width, height);
}

// A bar's width from its buttons' fixed widths; the bar's own size hint
// keeps the buttons' first, wider hints.
int barWidth(QToolBar *bar) {
  const int spacing = bar->layout() ? bar->layout()->spacing() : 0;
  const QMargins m = bar->contentsMargins();
  int width = m.left() + m.right() + 12; // and the handle's room
  for (QAction *a : bar->actions()) {
    if (!a->isVisible())
      continue;
    if (QWidget *w = bar->widgetForAction(a))
      width += (a->isSeparator() ? w->sizeHint().width() : w->width()) + spacing;
  }
  return width;
}

} // namespace

BillCommands::BillCommands(FrmBill_BillForm &form) : form_(form) {
  FrmBill_BillForm *f = &form_;
  commands_.on(QStringLiteral("保存"), [f] {
    if (!f->CheckDate())
      f->saveCommand();
  });
  commands_.on(QStringLiteral("打印"), [this] { print(); });
  commands_.on(QStringLiteral("预览"), [this] { preview(); });
  commands_.on(QStringLiteral("新开票"), [this] { newBill(); });
  for (const char *c : {"最前", "上一", "下一", "最后"})
    commands_.on(QString::fromUtf8(c), [f, c] { f->navigate(QString::fromUtf8(c)); });
  commands_.on(QStringLiteral("票据查询"), [this] { openQuery(); });
  commands_.on(QStringLiteral("设置关联"), [this] {
    form_.SetAssociations();
    refreshRelationLists();
  });
  commands_.on(QStringLiteral("资料表"), [this] { openDataTables(); });
  commands_.on(QStringLiteral("保存资料"), [this] { saveData(); });
  commands_.on(QStringLiteral("退出"), [this] { exitWindow(); });
  commands_.on(QStringLiteral("生成票据"), [] {});
  commands_.on(QStringLiteral("计算器"), [this] { calculator(); });
  // Associated templates go by their id and the template in their data, so
  // that a template named like a command opens its bill.
  commands_.onId(kRelationId, [f](const QString &, const QVariant &data) { f->relationEntryChosen(data); });

  seams_.printSettings = [f](const QString &caption) {
    data::OpenRequest r;
    r.kind = data::OpenRequest::Kind::Dialog;
    r.window = QStringLiteral("Frm票据打印_打印设置");
    r.name = f->templateName();
    r.caption = caption;
    r.parent = f;
    const data::OpenAnswer answer = data::Opener::instance().open(r);
    return answer && answer->toBool();
  };
  seams_.ensureDefaultScheme = [] {
    data::Session &session = data::Session::current();
    if (!session.isOpen())
      return;
    PrinterSchemes schemes(session.db());
    if (schemes.defaultScheme())
      return;
    // The PDF printer is always listed; a scheme is never made without a printer.
    const QList<printing::PrinterInfo> printers = UiService::instance().printers();
    const printing::PrinterInfo *printer = printing::defaultPrinter(printers);
    if (!printer)
      ui::warn(QStringLiteral("没有安装打印机，请先安装打印机。"));
    else if (!schemes.ensureDefault(printer->name))
      ui::warn(session.db().lastError());
  };
  seams_.drawPrt = [f] {
    data::Session &session = data::Session::current();
    if (!session.isOpen())
      return false;
    BillPageLink link(*f);
    BillPage page(link, session.db());
    return page.DrawPrt(PreviewEngine::instance()) == BillPage::Result::Drawn;
  };
  seams_.printDoc = [f] {
    DocumentPrinter printer(PreviewEngine::instance());
    // Read once more when the PDF file has been named: the right may have
    // gone while its dialog was open.
    printer.mayStartJob = [f] { return !f->CheckLimit(QStringLiteral("票据打印")); };
    return printer.PrintDoc();
  };
  seams_.showPreview = [f] {
    PreviewEngine::instance().PrintDlg = false;
    data::OpenRequest r;
    r.kind = data::OpenRequest::Kind::Dialog;
    r.window = QStringLiteral("FrmPreview");
    r.parent = f;
    const QVariantMap answer = data::Opener::instance().open(r).value_or(QVariant()).toMap();
    return PreviewAnswer{answer.value(QStringLiteral("PrintDlg")).toBool(),
                         answer.value(QStringLiteral("ModifyNote")).toBool()};
  };
  seams_.startProgram = [](const QString &program, const QStringList &args) {
    return UiService::instance().startProgram(program, args);
  };
}

void BillCommands::CommandBars_Execute(int id, const QString &caption, const QVariant &data) {
  const int custom = id - kFirstCustomId;
  if (custom >= 0 && custom < customButtons_.size()) {
    runCustom(custom);
    return;
  }
  if (id != kRelationId && !form_.commandEnabled(caption))
    return;
  commands_.dispatch(id, caption, data);
}

void BillCommands::print() {
  if (form_.CheckLimit(QStringLiteral("票据打印")))
    return;
  if (!seams_.printSettings(printSettingsCaption(form_.templateName())))
    return;
  if (form_.MyCode(QStringLiteral("BeforePrint"), form_.header().code))
    return;
  if (!seams_.drawPrt())
    return;
  // Read again as the job starts: the right may have gone while the
  // settings dialog was open.
  if (form_.CheckLimit(QStringLiteral("票据打印")))
    return;
  // A job that did not print (no printer, a failed job) has been told; the
  // bill is not taken as printed, so nothing is saved after it.
  if (!seams_.printDoc())
    return;
  afterPrint();
}

void BillCommands::preview() {
  if (form_.CheckLimit(QStringLiteral("票据打印")))
    return;
  seams_.ensureDefaultScheme();
  form_.reloadRows();
  if (form_.MyCode(QStringLiteral("BeforePrint"), form_.header().code))
    return;
  if (!seams_.drawPrt())
    return;
  const PreviewAnswer answer = seams_.showPreview();
  if (answer.modified) {
    // The positions moved in the preview are stored; the next page is laid
    // out from them, not from those the elements were built with.
    form_.reloadRows();
    form_.refreshPrintBoxes();
  }
  if (answer.printed)
    afterPrint();
}

void BillCommands::afterPrint() {
  if (!form_.MyCode(QStringLiteral("AfterPrint"), form_.header().code))
    form_.AfterPrintSave();
}

void BillCommands::newBill() {
  SendKeyStroke(9, false);
  if (form_.MyCode(QStringLiteral("BeforeCreateNew"), form_.header().code))
    return;
  form_.NewNote();
  form_.MyCode(QStringLiteral("AfterCreateNew"), form_.header().code);
}

void BillCommands::openQuery() {
  if (form_.CheckLimit(QStringLiteral("票据查询")))
    return;
  data::OpenRequest r = data::OpenRequest::forTemplate(QStringLiteral("Frm票据打印_票据查询"),
                                                       QStringLiteral("票据查询"), form_.templateName());
  r.parent = form_.window();
  data::Opener::instance().open(r);
}

void BillCommands::openDataTables() {
  if (form_.CheckLimit(QStringLiteral("资料表")))
    return;
  QString table;
  const QString focused = form_.FocusedElement();
  if (!focused.isEmpty())
    for (const ElementRow &row : form_.elementRows())
      if (row.name() == focused) {
        table = row.value(QStringLiteral("关联表名")).toString();
        break;
      }
  if (table == QStringLiteral("<无>"))
    table.clear();
  const QVariantMap arguments{{QStringLiteral("SelTab"), table}, {QStringLiteral("RowNoEdit"), false}};
  data::Opener::instance().openDataTable(QStringLiteral("Frm票据打印_资料表"), table, {}, arguments, &form_);
}

void BillCommands::saveData() {
  form_.SaveData();
  form_.reloadRows();
}

void BillCommands::exitWindow() {
  if (auto *sub = qobject_cast<QMdiSubWindow *>(form_.parentWidget()))
    sub->close();
  else
    form_.close();
}

void BillCommands::calculator() {
  // The calculator is the command line of Settings.ini, started with its
  // arguments as a list: no shell ever reads it.
  const QStringList command = Settings::current().calculatorCommand();
  if (command.isEmpty() || !seams_.startProgram(command.first(), command.mid(1)))
    ui::warn(calculatorNotStartedText(command));
}

void BillCommands::runCustom(int index) {
  if (ElementEvents *events = form_.elementEvents())
    events->runButtonNamed(customButtons_.at(index));
}

void BillCommands::BuildCommandBars() {
  if (bars_)
    return;
  bars_ = new CommandBars(&form_);
  QFont font = form_.font();
  font.setPointSize(9);
  bars_->setBarFont(font);

  const auto item = [](const char *caption) {
    const QString c = QString::fromUtf8(caption);
    return CommandItem(idOf(c), c, drawnIcon(idOf(c), c));
  };
  // The menu items share their buttons' ids, so that enabling one enables
  // the other.
  bars_->addMenu(CommandItem(kMenuId, QStringLiteral("编辑(&E)"), QIcon(),
                             {item("保存"), item("打印").group(), item("预览"), item("新开票").group(),
                              item("票据查询"), item("资料表"), item("保存资料"), item("退出").group()}));
  bars_->addMenu(CommandItem(kMenuId, QStringLiteral("操作(&O)"), QIcon(),
                             {item("最前"), item("上一"), item("下一"), item("最后")}));
  bars_->addMenu(
      CommandItem(kMenuId, QStringLiteral("智能生成(&R)"), QIcon(), {item("设置关联"), item("生成票据")}));
  menuBar_ = bars_->menuBar();

  QList<CommandItem> system;
  for (const SystemButton &b : kSystem) {
    CommandItem i = item(b.caption);
    if (b.group)
      i.group();
    if (b.id == 107)
      i.split();
    system << i;
  }
  system_ = bars_->addToolBar(systemTitle(), system, true);
  system_->setParent(&form_);
  system_->setObjectName(QStringLiteral("系统"));
  system_->setIconSize(QSize(32, 32));
  system_->setMovable(false);
  system_->setFloatable(false);
  const QList<QAction *> systemActions = system_->actions();
  sizeButtons(system_, systemActions, 68, 56);
  for (QAction *a : systemActions)
    if (a->text() == QStringLiteral("生成票据"))
      sizeButtons(system_, {a}, 76, 56);
  bars_->setVisible(112, false);

  // The custom toolbar: the button elements marked for it, in TAB order
  // (picked first, so only they are sorted).
  QList<ElementRow> rows;
  for (const ElementRow &row : form_.elementRows())
    if (row.kind() == QStringLiteral("按钮") && row.value(QStringLiteral("MT1")).toString().trimmed() == "1")
      rows << row;
  std::stable_sort(rows.begin(), rows.end(), [](const ElementRow &a, const ElementRow &b) {
    return a.value(QStringLiteral("TAB")).toInt() < b.value(QStringLiteral("TAB")).toInt();
  });
  QList<CommandItem> custom;
  for (const ElementRow &row : rows) {
    const int id = kFirstCustomId + int(custom.size());
    QIcon icon;
    // Icon bytes go from the row to a picture in memory; no file between.
    if (!row.isNull(QStringLiteral("MImage"))) {
      const QImage image = QImage::fromData(row.value(QStringLiteral("MImage")).toByteArray());
      if (!image.isNull())
        icon = QIcon(QPixmap::fromImage(image));
    }
    CommandItem i(id, row.value(QStringLiteral("M预置数据")).toString(), icon);
    i.withData(row.name());
    if (!custom.isEmpty())
      i.group();
    custom << i;
    customButtons_ << row.name();
  }
  // Without marked buttons the custom toolbar would never show: it is not
  // built at all.
  if (!custom.isEmpty()) {
    custom_ = bars_->addToolBar(customTitle(), custom, true);
    custom_->setParent(&form_);
    custom_->setObjectName(QStringLiteral("自定义工具栏"));
    // 42 pixels leave a 32-pixel icon no room for its caption below it.
    custom_->setIconSize(QSize(24, 24));
    custom_->setMovable(false);
    sizeButtons(custom_, custom_->actions(), 68, 42);
  }

  QObject::connect(bars_, &CommandBars::ExecuteItem, bars_,
                   [this](int id, const QString &caption, const QVariant &data) {
                     CommandBars_Execute(id, caption, data);
                   });
  refreshRelationLists();
  syncEnabled();
}

void BillCommands::refreshRelationLists() {
  if (!bars_)
    return;
  QList<CommandItem> entries = form_.relationMenu();
  for (CommandItem &e : entries)
    e.id = kRelationId;
  bars_->setPopupItems(107, entries);
  form_.setCommandEnabled(QStringLiteral("生成票据"), !entries.isEmpty());
}

void BillCommands::syncEnabled() {
  if (!bars_)
    return;
  for (const SystemButton &b : kSystem)
    bars_->setEnabled(b.id, form_.commandEnabled(QString::fromUtf8(b.caption)));
}

void BillCommands::placeBars(int width) {
  if (!bars_)
    return;
  const int menuHeight = menuBar_->sizeHint().height();
  menuBar_->setGeometry(0, 0, width, menuHeight);
  // A narrow window gets the bar at its width; the bar's buttons then shrink
  // until every command is in sight.
  const QSize s(CommandBars::preferredWidth(system_), system_->sizeHint().height());
  system_->setGeometry(0, menuHeight, qMin(s.width(), width), s.height());
  system_->show();
  if (custom_) {
    const QSize c(barWidth(custom_), custom_->sizeHint().height());
    // On the row of 系统, at its right edge and vertical middle.
    const int middle = menuHeight + s.height() / 2;
    custom_->setGeometry(system_->geometry().right() + 1, middle - c.height() / 2,
                         qMin(c.width(), qMax(0, width - s.width())), c.height());
  }
}

} // namespace tq::bill
