#include "platform/ui/ui_service.h"

#include "platform/printing/pdf_printer.h"
#include "platform/printing/print_queue.h"
#include "platform/printing/printers.h"
#include "platform/ui/font_chooser.h"
#include "platform/ui/name_icon_provider.h"
#include "platform/ui/page_setup_dialog.h"
#include "platform/ui/plain_text.h"
#include "platform/ui/print_dialog.h"
#include "platform/ui/window_place.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QShowEvent>
#include <QSpacerItem>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <algorithm>

namespace tq {

namespace {

// The window a dialog or box opens on. A modal dialog that asked stays the
// parent while its own dialogs come and go: the desktop hands the
// activation back to the main window a while after a file dialog closed.
QWidget *dialogParent() {
  QWidget *active = QApplication::activeWindow();
  QWidget *modal = QApplication::activeModalWidget();
  if (!modal || modal == active)
    return active;
  // A dialog modal to one window only leaves the others free to be worked in.
  if (!active || modal->windowModality() == Qt::ApplicationModal ||
      (modal->parentWidget() && modal->parentWidget()->window() == active))
    return modal;
  return active;
}

// Puts a child window of the workspace in front again and the focus into it:
// on the widget that had it when that one is still there.
void bringBack(QMdiSubWindow *raiser, QWidget *focus) {
  if (!raiser || !raiser->isVisible() || !raiser->mdiArea())
    return;
  raiser->mdiArea()->setActiveSubWindow(raiser);
  if (focus && raiser->isAncestorOf(focus) && focus->isVisible() && focus->isEnabled())
    focus->setFocus(Qt::OtherFocusReason);
  else if (!raiser->isAncestorOf(raiser->window()->focusWidget()))
    raiser->setFocus(Qt::OtherFocusReason);
}

// After the box has gone, the window that raised it can still lose the
// front: the answer deletes the widget that had the focus (the element the
// box asked about), and the main window, active again (under a window
// manager some time after the box went), gives the focus to its first
// widget, whose child window then comes in front. For a short while this
// watch puts the raiser back when one of the windows that were behind it
// took its place; a window opened since (what the answer asked for) stays.
class FrontWatch : public QObject {
public:
  FrontWatch(QWidget *top, QMdiSubWindow *raiser, QWidget *focus)
      : QObject(top), top_(top), raiser_(raiser), focus_(focus) {
    if (QMdiArea *area = raiser->mdiArea())
      for (QMdiSubWindow *sub : area->subWindowList())
        if (sub != raiser)
          behind_.append(sub);
    top->installEventFilter(this);
    QTimer::singleShot(0, this, [this] { check(); });
    QTimer::singleShot(1500, this, [this] { deleteLater(); });
  }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (watched == top_ && event->type() == QEvent::WindowActivate)
      QTimer::singleShot(0, this, [this] {
        check();
        deleteLater();
      });
    return false;
  }

private:
  void check() {
    if (!raiser_ || !raiser_->mdiArea())
      return;
    QMdiSubWindow *now = raiser_->mdiArea()->activeSubWindow();
    if (now && now != raiser_ && behind_.contains(now))
      bringBack(raiser_, focus_);
  }

  QPointer<QWidget> top_;
  QPointer<QMdiSubWindow> raiser_;
  QPointer<QWidget> focus_;
  QList<QPointer<QMdiSubWindow>> behind_;
};

// Keeps the window that raised a box in front when the box goes. The window
// is remembered, not only the widget that had the focus: that one may be
// gone by the time the main window is active again.
class RaiserKeeper {
public:
  RaiserKeeper() : focus_(QApplication::focusWidget()) {
    if (QWidget *active = QApplication::activeWindow()) {
      top_ = active;
      if (auto *area = active->findChild<QMdiArea *>())
        raiser_ = area->activeSubWindow();
    }
  }
  ~RaiserKeeper() {
    if (!raiser_ || !raiser_->isVisible() || !raiser_->mdiArea())
      return;
    bringBack(raiser_, focus_);
    if (top_)
      new FrontWatch(top_, raiser_, focus_);
  }
  RaiserKeeper(const RaiserKeeper &) = delete;
  RaiserKeeper &operator=(const RaiserKeeper &) = delete;

private:
  QPointer<QWidget> focus_;
  QPointer<QWidget> top_;
  QPointer<QMdiSubWindow> raiser_;
};

QString titleOr(const QString &title) {
  if (!title.isEmpty())
    return title;
  const QString name = QApplication::applicationName();
  return name.isEmpty() ? QStringLiteral("TalvorQuorvex") : name;
}

// Qt's file list sizes its columns for English: the size and the date of the
// program's Chinese locale ("2026/12/18 13:00") were cut off.
void fitFileList(QFileDialog &dialog) {
  auto *list = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
  if (!list)
    return;
  const QFontMetrics fm(list->font());
  QHeaderView *header = list->header();
  header->resizeSection(1, fm.horizontalAdvance(QStringLiteral("1,023.9 KiB")) + 16);
  header->resizeSection(3, fm.horizontalAdvance(QStringLiteral("2026/12/18 13:00")) + 16);
  dialog.resize(std::max(dialog.width(), 760), std::max(dialog.height(), 440));
}

// A message box wide enough for its title (a narrow box cut it to "T…"),
// with the usual room between its text and the right edge.
void fitMessageBox(QMessageBox &box) {
  if (auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
    label->setContentsMargins(0, 0, 16, 0);
  auto *grid = qobject_cast<QGridLayout *>(box.layout());
  if (!grid)
    return;
  QFont titleFont = box.font();
  titleFont.setBold(true);
  // The title bar's icon and buttons take about as much again.
  const int wanted = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + 150;
  grid->addItem(new QSpacerItem(std::min(wanted, 640), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                grid->rowCount(), 0, 1, grid->columnCount());
}

// The box's picture drawn at the screen's pixel ratio: the style's own is a
// small bitmap that a doubled scale shows soft.
QPixmap messageIcon(QMessageBox::Icon icon, int side, qreal ratio) {
  QPixmap pm(QSize(side, side) * ratio);
  pm.setDevicePixelRatio(ratio);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const QRectF r(1, 1, side - 2, side - 2);
  QString mark;
  QColor ink = Qt::white;
  switch (icon) {
  case QMessageBox::Warning: {
    QPainterPath triangle;
    triangle.moveTo(r.center().x(), r.top() + 1);
    triangle.lineTo(r.right(), r.bottom() - 1);
    triangle.lineTo(r.left(), r.bottom() - 1);
    triangle.closeSubpath();
    p.setPen(QPen(QColor(0xB0, 0x7A, 0x00), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(0xFF, 0xC8, 0x2E));
    p.drawPath(triangle);
    mark = QStringLiteral("!");
    ink = QColor(0x33, 0x22, 0x00);
    break;
  }
  case QMessageBox::Critical:
    p.setPen(QPen(QColor(0x9E, 0x1B, 0x1B), 1.2));
    p.setBrush(QColor(0xDA, 0x44, 0x44));
    p.drawEllipse(r);
    p.setPen(QPen(Qt::white, side / 10.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(side * 0.34, side * 0.34), QPointF(side * 0.66, side * 0.66));
    p.drawLine(QPointF(side * 0.66, side * 0.34), QPointF(side * 0.34, side * 0.66));
    return pm;
  case QMessageBox::Question:
  case QMessageBox::Information:
    p.setPen(QPen(QColor(0x1F, 0x5F, 0xA8), 1.2));
    p.setBrush(QColor(0x3D, 0x8B, 0xE0));
    p.drawEllipse(r);
    mark = icon == QMessageBox::Question ? QStringLiteral("?") : QStringLiteral("i");
    break;
  default:
    return QPixmap();
  }
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setBold(true);
  f.setPixelSize(qRound(side * (icon == QMessageBox::Warning ? 0.55 : 0.62)));
  p.setFont(f);
  p.setPen(ink);
  QRectF text = r;
  if (icon == QMessageBox::Warning)
    text.adjust(0, side * 0.18, 0, 0);
  p.drawText(text, Qt::AlignCenter, mark);
  return pm;
}

// Puts the drawn picture in the box's icon place, at the ratio of the screen
// the box shows on (known once it is shown).
class SharpIcon : public QObject {
public:
  explicit SharpIcon(QMessageBox &box) : QObject(&box), box_(box) {
    box.installEventFilter(this);
    apply();
  }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (watched == &box_ && event->type() == QEvent::Show)
      apply();
    return false;
  }

private:
  void apply() {
    auto *label = box_.findChild<QLabel *>(QStringLiteral("qt_msgboxex_icon_label"));
    if (!label || box_.icon() == QMessageBox::NoIcon)
      return;
    const int side = box_.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box_);
    const QPixmap pm = messageIcon(box_.icon(), side, box_.devicePixelRatioF());
    if (!pm.isNull())
      label->setPixmap(pm);
  }
  QMessageBox &box_;
};

// A box or dialog of the service centred on the window that raised it,
// wherever that lies, as it is shown.
template <class Dialog> class Centred final : public Dialog {
public:
  using Dialog::Dialog;

protected:
  void showEvent(QShowEvent *event) override {
    Dialog::showEvent(event);
    if (!event->spontaneous())
      centreOn(this, this->parentWidget());
  }
};

class QtUiService final : public UiService {
public:
  MsgAnswer messageBox(const QString &text, MsgButtons buttons, MsgIcon icon, const QString &title) override {
    const RaiserKeeper keeper;
    Centred<QMessageBox> box(dialogParent());
    box.setWindowTitle(titleOr(title));
    // Texts come from data and scripts: never rendered as HTML.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    switch (icon) {
    case MsgIcon::None:
      box.setIcon(QMessageBox::NoIcon);
      break;
    case MsgIcon::Information:
      box.setIcon(QMessageBox::Information);
      break;
    case MsgIcon::Exclamation:
      box.setIcon(QMessageBox::Warning);
      break;
    case MsgIcon::Question:
      box.setIcon(QMessageBox::Question);
      break;
    case MsgIcon::Critical:
      box.setIcon(QMessageBox::Critical);
      break;
    }
    // Captions in the system's language rather than the platform's.
    struct Btn {
      MsgAnswer answer;
      QMessageBox::ButtonRole role;
      const char16_t *caption;
    };
    std::vector<Btn> list;
    switch (buttons) {
    case MsgButtons::Ok:
      list = {{MsgAnswer::Ok, QMessageBox::AcceptRole, u"确定"}};
      break;
    case MsgButtons::OkCancel:
      list = {{MsgAnswer::Ok, QMessageBox::AcceptRole, u"确定"},
              {MsgAnswer::Cancel, QMessageBox::RejectRole, u"取消"}};
      break;
    case MsgButtons::YesNo:
      list = {{MsgAnswer::Yes, QMessageBox::YesRole, u"是(&Y)"},
              {MsgAnswer::No, QMessageBox::NoRole, u"否(&N)"}};
      break;
    case MsgButtons::YesNoCancel:
      list = {{MsgAnswer::Yes, QMessageBox::YesRole, u"是(&Y)"},
              {MsgAnswer::No, QMessageBox::NoRole, u"否(&N)"},
              {MsgAnswer::Cancel, QMessageBox::RejectRole, u"取消(&C)"}};
      break;
    case MsgButtons::RetryCancel:
      list = {{MsgAnswer::Retry, QMessageBox::AcceptRole, u"重试(&R)"},
              {MsgAnswer::Cancel, QMessageBox::RejectRole, u"取消(&C)"}};
      break;
    case MsgButtons::AbortRetryIgnore:
      list = {{MsgAnswer::Abort, QMessageBox::RejectRole, u"中止(&A)"},
              {MsgAnswer::Retry, QMessageBox::AcceptRole, u"重试(&R)"},
              {MsgAnswer::Ignore, QMessageBox::ActionRole, u"忽略(&I)"}};
      break;
    }
    std::vector<QAbstractButton *> made;
    for (const Btn &b : list)
      made.push_back(box.addButton(QString::fromUtf16(b.caption), b.role));
    box.setDefaultButton(qobject_cast<QPushButton *>(made.front()));
    if (list.size() > 1) {
      // Escape gives Cancel, or No when there is no Cancel.
      for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].answer == MsgAnswer::Cancel ||
            (list[i].answer == MsgAnswer::No && buttons == MsgButtons::YesNo))
          box.setEscapeButton(made[i]);
    } else {
      box.setEscapeButton(made.front());
    }
    fitMessageBox(box);
    new SharpIcon(box);
    box.exec();
    QAbstractButton *clicked = box.clickedButton();
    for (std::size_t i = 0; i < made.size(); ++i)
      if (made[i] == clicked)
        return list[i].answer;
    // Closed without a button: the answer Escape would give.
    switch (buttons) {
    case MsgButtons::Ok:
      return MsgAnswer::Ok;
    case MsgButtons::YesNo:
      return MsgAnswer::No;
    case MsgButtons::AbortRetryIgnore:
      return MsgAnswer::Abort;
    default:
      return MsgAnswer::Cancel;
    }
  }

  std::optional<QString> inputBox(const QString &prompt, const QString &title, const QString &defaultText,
                                  bool masked) override {
    Centred<QInputDialog> dialog(dialogParent());
    dialog.setWindowTitle(titleOr(title));
    dialog.setLabelText(prompt);
    makeLabelsPlain(&dialog);
    dialog.setTextEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    dialog.setTextValue(defaultText);
    dialog.setOkButtonText(QStringLiteral("确定"));
    dialog.setCancelButtonText(QStringLiteral("取消"));
    if (dialog.exec() != QDialog::Accepted)
      return std::nullopt;
    return dialog.textValue();
  }

  QString openFileName(const QString &title, const QString &filter, const QString &initialDir) override {
    return askFileName(QFileDialog::AcceptOpen, titleOr(title), initialDir, toQtFileFilter(filter));
  }

  QStringList openFileNames(const QString &title, const QString &filter, const QString &initialDir) override {
    return askFileNames(QFileDialog::ExistingFiles, titleOr(title), initialDir, toQtFileFilter(filter));
  }

  QString saveFileName(const QString &title, const QString &filter, const QString &initialPath) override {
    return askFileName(QFileDialog::AcceptSave, titleOr(title), initialPath, toQtFileFilter(filter));
  }

  QString chooseFolder(const QString &title, const QString &initialDir) override {
    NameIconProvider icons;
    QFileDialog dialog(dialogParent(), titleOr(title), initialDir);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(&icons);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    fitFileList(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
      return {};
    return dialog.selectedFiles().constFirst();
  }

  // Qt's own dialog, with icons and types from names only: the stock icon
  // provider (and a native dialog) reads files to guess their type.
  QString askFileName(QFileDialog::AcceptMode mode, const QString &title, const QString &path,
                      const QString &filter) {
    const QStringList files =
        askFileNames(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile,
                     title, path, filter);
    return files.isEmpty() ? QString() : files.constFirst();
  }

  QStringList askFileNames(QFileDialog::FileMode fileMode, const QString &title, const QString &path,
                           const QString &filter) {
    NameIconProvider icons;
    QFileDialog dialog(dialogParent(), title, path, filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(&icons);
    dialog.setAcceptMode(fileMode == QFileDialog::AnyFile ? QFileDialog::AcceptSave
                                                          : QFileDialog::AcceptOpen);
    dialog.setFileMode(fileMode);
    fitFileList(dialog);
    if (dialog.exec() != QDialog::Accepted)
      return {};
    return dialog.selectedFiles();
  }

  std::optional<QColor> chooseColor(const QColor &initial) override {
    const QColor c = QColorDialog::getColor(initial, dialogParent());
    if (!c.isValid())
      return std::nullopt;
    return c;
  }

  std::optional<QFont> chooseFont(const QFont &initial) override {
    FontChooser dialog(initial, dialogParent());
    if (dialog.exec() != QDialog::Accepted)
      return std::nullopt;
    return dialog.chosenFont();
  }

  std::optional<printing::PrintSetup> printDialog(const printing::PrintSetup &initial) override {
    // Our own dialog: it offers the printers this service lists, the PDF
    // printer among them, where the stock one knows the print system's only.
    PrintDialog dialog(printers(), initial, dialogParent());
    if (dialog.exec() != QDialog::Accepted)
      return std::nullopt;
    return dialog.setup();
  }

  std::optional<printing::PrintSetup> pageSetupDialog(const printing::PrintSetup &initial) override {
    // Our own dialog: Qt's shows a print queue's default paper whatever the
    // set-up it opens on. Without margins of its own the set-up shows where
    // the printer's drawing starts.
    const QList<printing::PrinterInfo> list = printers();
    const printing::PrinterInfo *info = initial.printer.isEmpty()
                                            ? printing::defaultPrinter(list)
                                            : printing::findPrinter(list, initial.printer);
    printing::PrintSetup shown = initial;
    if (shown.marginsMm.isNull() && info) {
      printing::PrintSetup named = initial;
      named.printer = info->name;
      shown.marginsMm = printing::printableMarginsMm(named);
    }
    PageSetupDialog dialog(info ? *info : printing::pdfPrinterInfo(true), shown, dialogParent());
    if (dialog.exec() != QDialog::Accepted)
      return std::nullopt;
    return dialog.setup();
  }

  QList<printing::PrinterInfo> printers() override { return printing::installedPrinters(); }
  QString printSystemProblem() override { return printing::printSystemProblem(); }

  std::unique_ptr<QPrinter> startPrintJob(const printing::PrintSetup &setup, const QString &documentName,
                                          const std::function<bool()> &mayStart) override {
    // Without a name the job goes to the default printer of the list.
    printing::PrintSetup named = setup;
    if (named.printer.isEmpty())
      if (const QList<printing::PrinterInfo> list = printers();
          const auto *p = printing::defaultPrinter(list))
        named.printer = p->name;
    if (printing::isPdfPrinter(named.printer))
      return startPdfFileJob(named, documentName, mayStart);
    if (mayStart && !mayStart())
      return nullptr;
    return printing::openQueueJob(named, documentName);
  }

  QDate today() override { return QDate::currentDate(); }
  QDateTime now() override { return QDateTime::currentDateTime(); }

  bool startProgram(const QString &program, const QStringList &args) override {
    if (program.isEmpty())
      return false;
    return QProcess::startDetached(program, args);
  }

  bool openDocument(const QString &pathOrUrl) override {
    if (!isOpenableDocument(pathOrUrl))
      return false;
    const QUrl url = QUrl::fromUserInput(pathOrUrl, QDir::currentPath(), QUrl::AssumeLocalFile);
    return QDesktopServices::openUrl(url);
  }
};

QtUiService &realService() {
  static QtUiService s;
  return s;
}

UiService *&installed() {
  static UiService *s = nullptr;
  return s;
}

} // namespace

UiService::~UiService() = default;

QStringList UiService::openFileNames(const QString &title, const QString &filter, const QString &initialDir) {
  const QString one = openFileName(title, filter, initialDir);
  return one.isEmpty() ? QStringList() : QStringList{one};
}

QString UiService::saveFilePath(const QString &title, const QString &filter, const QString &initialPath) {
  const QString extension = filterExtension(filter);
  QString proposal = initialPath;
  for (;;) {
    QString path = saveFileName(title, filter, proposal);
    if (path.isEmpty() || extension.isEmpty() ||
        path.endsWith(QLatin1Char('.') + extension, Qt::CaseInsensitive))
      return path;
    path += QLatin1Char('.') + extension;
    // A link there is a name taken too, even one that points nowhere: the
    // file replaces it.
    if (const QFileInfo taken(path);
        !(taken.exists() || taken.isSymLink()) ||
        messageBox(QStringLiteral("“%1”已存在。\n要替换它吗？").arg(QDir::toNativeSeparators(path)),
                   MsgButtons::YesNo, MsgIcon::Exclamation, title) == MsgAnswer::Yes)
      return path;
    proposal = path;
  }
}

std::unique_ptr<QPrinter> UiService::startPdfFileJob(const printing::PrintSetup &setup,
                                                     const QString &documentName,
                                                     const std::function<bool()> &mayStart) {
  const QString path =
      saveFilePath(QStringLiteral("打印到 PDF 文件"), QStringLiteral("PDF 文件(*.pdf)|*.pdf"),
                   printing::suggestedPdfPath(documentName, today()));
  if (path.isEmpty())
    return nullptr;
  // The clerk may have taken long over the name: what was allowed when the
  // dialog opened is asked again before the file is touched.
  if (mayStart && !mayStart())
    return nullptr;
  printing::PrintSetup pdf = setup;
  pdf.printer = printing::kPdfPrinterName;
  return std::make_unique<printing::PdfFilePrinter>(pdf, path, documentName);
}

UiService &UiService::instance() {
  UiService *s = installed();
  return s ? *s : realService();
}

UiService *UiService::setInstance(UiService *service) {
  UiService *previous = installed();
  installed() = service;
  return previous;
}

bool isOpenableDocument(const QString &pathOrUrl) {
  const QString text = pathOrUrl.trimmed();
  if (text.isEmpty())
    return false;
  // A plain path (absolute, relative, or with a Windows drive letter) is a
  // local document.
  if (QDir::isAbsolutePath(text) || text.startsWith(QLatin1String("./")) ||
      text.startsWith(QLatin1String("../")))
    return true;
  const QUrl url(text, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (scheme.isEmpty())
    return true; // relative path
  if (scheme.size() == 1)
    return true; // "C:\..." reads as scheme "c"
  if (scheme == QLatin1String("file"))
    return url.isLocalFile() && (url.host().isEmpty() || url.host() == QLatin1String("localhost"));
  if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
    return url.isValid() && !url.host().isEmpty();
  return false;
}

QString fileNameFor(const QString &name) {
  QString file = name;
  file.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
  return file;
}

QString filterExtension(const QString &systemFilter) {
  const QString patterns = systemFilter.section(QLatin1Char('|'), 1, 1);
  const QString first = patterns.section(QLatin1Char(';'), 0, 0).trimmed();
  if (!first.startsWith(QLatin1String("*.")))
    return {};
  const QString extension = first.mid(2);
  if (extension.isEmpty() || extension.contains(QLatin1Char('*')) || extension.contains(QLatin1Char('?')))
    return {};
  return extension;
}

QString toQtFileFilter(const QString &systemFilter) {
  const QStringList parts = systemFilter.split(QLatin1Char('|'));
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString desc = parts[i].trimmed();
    QStringList patterns;
    for (const QString &p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      const QString t = p.trimmed();
      if (t.isEmpty())
        continue;
      if (t == QLatin1String("*.*")) {
        patterns << QStringLiteral("*");
        continue;
      }
      for (const QString &v : {t, t.toLower(), t.toUpper()})
        if (!patterns.contains(v))
          patterns << v;
    }
    if (patterns.isEmpty())
      patterns << QStringLiteral("*");
    // Qt reads the patterns from the last parentheses of the entry, so a
    // description that already shows its patterns gets the full list there.
    if (desc.endsWith(QLatin1Char(')'))) {
      const qsizetype open = desc.lastIndexOf(QLatin1Char('('));
      if (open >= 0)
        desc = desc.left(open).trimmed();
    }
    if (desc.isEmpty())
      desc = parts[i + 1].trimmed();
    filters << desc + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  if (filters.isEmpty() && !systemFilter.trimmed().isEmpty())
    filters << systemFilter.trimmed();
  return filters.join(QStringLiteral(";;"));
}

} // namespace tq
