#include "platform/ui/window_routines.h"

#include "platform/ui/program_folder.h"
#include "platform/ui/quick_ico.h"
#include "platform/ui/quick_png.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMutex>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QSignalBlocker>
#include <QWidget>

#include <future>
#include <optional>

#include <sys/stat.h>

namespace tq {

namespace {

// readPictureAs's reading, which is safe on any thread (images, no pixmaps).
QImage readImageAs(const QString &path, const QByteArray &format) {
  // A PNG of the common forms is read by our own decoder, which gives Qt's
  // pixels in a fraction of the time (the login window's artwork is read
  // before its first paint); any other is left to Qt's reader.
  // So is an icon of our own forms (the program's icon, read as the login
  // window is made): Qt's icon reader is a plugin, looked for and loaded first.
  const bool png = format == "png", ico = format == "ico";
  if (png || ico) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly) && file.size() <= (qint64(64) << 20)) {
      const QByteArray bytes = file.readAll();
      if (std::optional<QImage> image = png ? decodePng(bytes) : decodeIco(bytes))
        return *std::move(image);
    }
  }
  QImageReader reader(path, format);
  reader.setAutoDetectImageFormat(false);
  return reader.read();
}

// Pictures being read ahead, by path and format; each is taken once.
struct Prefetched {
  QMutex mutex;
  QHash<QString, std::shared_future<QImage>> pictures;
};
Prefetched &prefetched() {
  static Prefetched p;
  return p;
}
QString prefetchKey(const QString &path, const char *format) {
  return QString::fromLatin1(format) + QLatin1Char(':') + path;
}

} // namespace

QPixmap readPictureAs(const QString &path, const char *format) {
  std::shared_future<QImage> ahead;
  {
    QMutexLocker lock(&prefetched().mutex);
    ahead = prefetched().pictures.take(prefetchKey(path, format));
  }
  return QPixmap::fromImage(ahead.valid() ? ahead.get() : readImageAs(path, format));
}

void prefetchPicture(const QString &path, const char *format) {
  const QByteArray f(format);
  QMutexLocker lock(&prefetched().mutex);
  prefetched().pictures.insert(prefetchKey(path, format), std::async(std::launch::async, [path, f] {
                                                            return readImageAs(path, f);
                                                          }).share());
}

namespace {

// A file as it is on disk now: a picture read from it stays good while its
// name, size, times and inode do.
struct FileMark {
  QString path;
  bool exists = false;
  qint64 size = 0, modified = 0, changed = 0, inode = 0;
  bool operator==(const FileMark &) const = default;
};

FileMark markOf(const QString &path) {
  FileMark m;
  m.path = path;
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0)
    return m;
  m.exists = true;
  m.size = st.st_size;
  m.modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  m.changed = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  m.inode = qint64(st.st_ino);
  return m;
}

// The icon's pictures: the small one as it is, then the large one in each
// size desktops draw. Desktops pick the size nearest to
// what they draw; scaled once here, the small sizes stay sharp instead of
// being shrunk from 256 pixels each time.
QList<QImage> programIconImages(const QString &smallPath, const QString &largePath) {
  QList<QImage> images;
  const QImage small = readImageAs(smallPath, "ico");
  const QImage large = readImageAs(largePath, "png");
  if (!small.isNull())
    images << small;
  if (!large.isNull())
    for (int side : {16, 24, 32, 48, 64, 128, 256})
      if (small.isNull() || side != small.width())
        images << (side == large.width()
                       ? large
                       : large.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  return images;
}

struct IconAhead {
  FileMark small, large;
  std::shared_future<QList<QImage>> images;
};
std::optional<IconAhead> &iconAhead() {
  static std::optional<IconAhead> ahead;
  return ahead;
}

FileMark smallIconMark() {
  return markOf(ProgramFolder::resolve(QStringLiteral("Bin\\MyIcon.ico")));
}
FileMark largeIconMark() {
  return markOf(ProgramFolder::resolve(QStringLiteral("Bin\\MyIcon.png")));
}

} // namespace

void prefetchProgramIcon() {
  IconAhead ahead{smallIconMark(), largeIconMark(), {}};
  ahead.images = std::async(std::launch::async, [small = ahead.small.path, large = ahead.large.path] {
                   return programIconImages(small, large);
                 }).share();
  iconAhead() = std::move(ahead);
}

QIcon programIcon() {
  // Every window opened takes the icon: the pictures are read and scaled
  // again only when one of the two files is not what it was.
  static FileMark keptSmall, keptLarge;
  static QIcon kept;
  static bool read = false;
  const FileMark small = smallIconMark();
  const FileMark large = largeIconMark();
  if (!read || small != keptSmall || large != keptLarge) {
    std::optional<IconAhead> ahead = std::move(iconAhead());
    iconAhead().reset();
    const bool aheadFits = ahead && ahead->small == small && ahead->large == large;
    kept = QIcon();
    for (const QImage &image : aheadFits ? ahead->images.get() : programIconImages(small.path, large.path))
      kept.addPixmap(QPixmap::fromImage(image));
    keptSmall = small;
    keptLarge = large;
    read = true;
  }
  return kept;
}

void bringToFront(QWidget *window) {
  if (!window)
    return;
  if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget())) {
    sub->show();
    // Raising a frame alone leaves the workspace's active window as it was:
    // the frame would come up restored over a maximised one.
    if (QMdiArea *area = sub->mdiArea())
      area->setActiveSubWindow(sub);
    // After a modal dialog the main window is not yet active again, and the
    // workspace may leave its focus where it was: when the main window comes
    // back, that old window would take the front again.
    if (!sub->isAncestorOf(sub->window()->focusWidget()))
      sub->setFocus(Qt::OtherFocusReason);
    sub->window()->activateWindow();
    return;
  }
  window->show();
  window->raise();
  window->activateWindow();
}

namespace {

// The workspace of the main window that holds the opener, following the
// owners of dialogs up to it.
QMdiArea *workspaceOf(QWidget *opener) {
  for (QWidget *w = opener; w; w = w->window()->parentWidget()) {
    QWidget *top = w->window();
    if (auto *area = qobject_cast<QMdiArea *>(top))
      return area;
    if (auto *area = top->findChild<QMdiArea *>())
      return area;
  }
  return nullptr;
}

// A window that closes itself (its 退出) takes its workspace frame along,
// which would otherwise stay up, empty, over the other windows.
class FrameCloser : public QObject {
public:
  FrameCloser(QWidget *window, QMdiSubWindow *frame) : QObject(window), window_(window), frame_(frame) {
    window->installEventFilter(this);
  }
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (watched == window_ && event->type() == QEvent::Hide && window_->isHidden() && frame_ &&
        frame_->isVisible()) {
      const bool maximised = frame_->isMaximized();
      QMdiArea *area = frame_->mdiArea();
      frame_->hide();
      if (window_->testAttribute(Qt::WA_DeleteOnClose))
        frame_->deleteLater();
      // The window below comes up as the workspace keeps its windows.
      if (area) {
        const QList<QMdiSubWindow *> order = area->subWindowList(QMdiArea::ActivationHistoryOrder);
        for (auto it = order.crbegin(); it != order.crend(); ++it)
          if (*it != frame_ && (*it)->isVisible()) {
            if (maximised)
              (*it)->showMaximized();
            area->setActiveSubWindow(*it);
            break;
          }
      }
    }
    return false;
  }

private:
  QWidget *window_;
  QPointer<QMdiSubWindow> frame_;
};

// Restores the area's maximised windows other than `sub` as the area
// restores them when another window comes up: none raised above the one in
// front (its state changes are not told to the area), none made active and
// the keyboard focus left where it is (a sub-window restored activates
// itself, unless it is disabled for the moment).
void restoreOthers(QMdiArea *area, const QMdiSubWindow *sub) {
  for (QMdiSubWindow *other : area->subWindowList())
    if (other != sub && other->isMaximized()) {
      const QSignalBlocker quiet(other);
      const bool enabled = other->isEnabled();
      if (enabled)
        other->setEnabled(false);
      other->showNormal();
      if (enabled)
        other->setEnabled(true);
    }
}

} // namespace

QMdiSubWindow *addMaximized(QMdiArea *area, QWidget *window,
                            const std::function<void(QMdiSubWindow *)> &prepare) {
  // Qt elides a sub-window's title anew at each step of adding and showing
  // it, a few hundred times, each time shaping the whole text: the title is
  // given once the sub-window stands.
  const QString title = window->windowTitle();
  window->setWindowTitle(QString());
  QMdiSubWindow *sub = area->addSubWindow(window);
  sub->setWindowIcon(window->windowIcon());
  if (prepare)
    prepare(sub);
  // A window shown maximised over a maximised one had the area restore the
  // one beneath: every widget of it hidden and shown again, laid out at its
  // normal size, its title elided anew, its bars fitted again, and the same
  // once more when it came up maximised again, while nothing of it is in
  // sight. The windows beneath stay maximised, covered by the new one, and
  // are restored when it stops being maximised; when another window is
  // brought up, the area restores them itself as before.
  const bool keep = !area->testOption(QMdiArea::DontMaximizeSubWindowOnActivation);
  bool overMaximised = false;
  for (const QMdiSubWindow *other : area->subWindowList())
    overMaximised |= other != sub && other->isVisible() && other->isMaximized();
  if (keep)
    area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, true);
  sub->showMaximized();
  if (keep)
    area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, false);
  // Restoring the window beneath and maximising the new one again asked for
  // the main window to be made active (as a sub-window's state that is
  // active is set); asked for as before, the main window comes back after a
  // modal dialog where no window manager gives it back.
  if (keep && overMaximised)
    sub->activateWindow();
  QObject::connect(sub, &QMdiSubWindow::windowStateChanged, sub,
                   [area = QPointer<QMdiArea>(area), sub](Qt::WindowStates before, Qt::WindowStates now) {
                     if (area && (before & Qt::WindowMaximized) && !(now & Qt::WindowMaximized))
                       restoreOthers(area, sub);
                   });
  window->setWindowTitle(title);
  sub->setWindowTitle(title);
  return sub;
}

void showInWorkspace(QWidget *window, QWidget *opener) {
  if (!window)
    return;
  auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget());
  if (!sub) {
    if (QMdiArea *area = workspaceOf(opener)) {
      window->setWindowFlag(Qt::Window, false);
      addMaximized(area, window, [window](QMdiSubWindow *made) {
        made->setAttribute(Qt::WA_DeleteOnClose, window->testAttribute(Qt::WA_DeleteOnClose));
        new FrameCloser(window, made);
        window->show();
      });
      bringToFront(window);
      return;
    }
  }
  if (sub) {
    window->show();
    sub->setWindowTitle(window->windowTitle());
    sub->showMaximized();
    bringToFront(window);
    return;
  }
  window->setWindowFlag(Qt::Window);
  if (const QScreen *screen = window->screen()) {
    const QRect free = screen->availableGeometry();
    window->resize(window->size().boundedTo(free.size() - QSize(16, 48)));
  }
  bringToFront(window);
}

void SetFormIcon(QWidget *form) {
  if (!form)
    return;
  const QIcon icon = programIcon();
  if (!icon.isNull())
    form->setWindowIcon(icon);
}

namespace {

// The Qt key and text of a character code, as the keyboard layout would
// translate it (only the codes a window sends: controls, digits, letters).
int qtKeyOf(int code, QString &text) {
  code &= 0xFF; // the character is taken as one byte
  switch (code) {
  case 8:
    return Qt::Key_Backspace;
  case 9:
    text = QStringLiteral("\t");
    return Qt::Key_Tab;
  case 13:
    text = QStringLiteral("\r");
    return Qt::Key_Return;
  case 27:
    return Qt::Key_Escape;
  case 32:
    text = QStringLiteral(" ");
    return Qt::Key_Space;
  default:
    break;
  }
  if (code >= 0x20 && code < 0x7F) {
    text = QString(QChar(code));
    if (code >= 'a' && code <= 'z')
      return Qt::Key_A + (code - 'a');
    return code; // Qt keys of printable ASCII are the upper-case codes
  }
  return Qt::Key_unknown;
}

} // namespace

void SendKeyStroke(int key, bool up) {
  QString text;
  const int qtKey = qtKeyOf(key, text);
  QWidget *target = QApplication::focusWidget();
  if (target) {
    QKeyEvent event(up ? QEvent::KeyRelease : QEvent::KeyPress, qtKey, Qt::NoModifier, text);
    QApplication::sendEvent(target, &event);
  }
  QApplication::processEvents();
}

} // namespace tq
