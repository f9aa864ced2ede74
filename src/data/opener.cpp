/*
 * Routes a request for a window to the handler registered under the window's name and returns the
 * handler's answer. The open helpers build an OpenRequest and end in open, which feeds the caption
 * sink first and then calls openWindow. Handlers belong to one Opener object, while the sinks and
 * the template closer are static and shared by every Opener, so installing another one changes the
 * handlers but not the sinks. Windows carry their template and closing mark as Qt dynamic
 * properties.
 */
#include "data/opener.h"

#include "platform/ui/ui_service.h"

#include <QWidget>

namespace tq::data {

static Opener *g_installed = nullptr;

// An installed opener that dies withdraws itself, so instance() goes back to the fallback instead
// of a dangling pointer.
Opener::~Opener() {
  if (g_installed == this)
    g_installed = nullptr;
}

Opener &Opener::instance() {
  static Opener fallback;
  return g_installed ? *g_installed : fallback;
}

// Takes no ownership. The return value is nullptr when the fallback was in use, and passing it
// back restores that state.
Opener *Opener::setInstance(Opener *opener) {
  Opener *previous = g_installed;
  g_installed = opener;
  return previous;
}

// A second registration under the same name replaces the first.
void Opener::registerWindow(const QString &window, Handler handler) {
  handlers_.insert(window, std::move(handler));
}

bool Opener::isRegistered(const QString &window) const {
  return handlers_.contains(window);
}

// A static inside a function is built on first use, so a sink can be set at any point of start-up.
static std::function<void(const QString &)> &loadCaptionSink() {
  static std::function<void(const QString &)> sink;
  return sink;
}

void Opener::setLoadCaptionSink(std::function<void(const QString &)> sink) {
  loadCaptionSink() = std::move(sink);
}

static std::function<void()> &billOverviewSink() {
  static std::function<void()> sink;
  return sink;
}

void Opener::setBillOverviewSink(std::function<void()> sink) {
  billOverviewSink() = std::move(sink);
}

void Opener::billOverviewChanged() {
  if (billOverviewSink())
    billOverviewSink()();
}

static std::function<bool(const QString &)> &templateWindowsCloser() {
  static std::function<bool(const QString &)> closer;
  return closer;
}

void Opener::setTemplateWindowsCloser(std::function<bool(const QString &)> closer) {
  templateWindowsCloser() = std::move(closer);
}

bool Opener::closeTemplateWindows(const QString &templateName) {
  // Without a closer this is true, so the caller's command goes ahead.
  return !templateWindowsCloser() || templateWindowsCloser()(templateName);
}

static const char *const kWindowTemplate = "tqWindowTemplate";

void setWindowTemplate(QWidget *window, const QString &templateName) {
  if (window)
    window->setProperty(kWindowTemplate, templateName);
}

QString windowTemplate(const QWidget *window) {
  // A window never marked has no such property, which reads as an empty string.
  return window ? window->property(kWindowTemplate).toString() : QString();
}

static const char *const kClosingWithTemplate = "tqClosingWithTemplate";

void setClosingWithTemplate(QWidget *window, bool closing) {
  if (window)
    window->setProperty(kClosingWithTemplate, closing);
}

bool closingWithTemplate(const QWidget *window) {
  return window && window->property(kClosingWithTemplate).toBool();
}

QString templateCaption(const QString &mode, const QString &templateName) {
  if (templateName.isEmpty() || mode.isEmpty())
    return templateName.isEmpty() ? mode : templateName;
  return mode + QStringLiteral(" - ") + templateName;
}

OpenRequest OpenRequest::forTemplate(const QString &window, const QString &mode,
                                     const QString &templateName) {
  OpenRequest r;
  r.kind = Kind::Template;
  r.window = window;
  r.mode = mode;
  r.name = templateName;
  r.caption = templateCaption(mode, templateName);
  r.setsLoadCaption = true;
  return r;
}

OpenRequest OpenRequest::forMode(const QString &window, const QString &mode, const QString &name) {
  OpenRequest r;
  r.kind = Kind::Dialog;
  r.window = window;
  r.mode = mode;
  r.name = name;
  r.caption = templateCaption(mode, name);
  r.setsLoadCaption = true;
  return r;
}

// Only the first dash splits: "票据查询 - A - B" gives mode "票据查询" and name "A - B". There at is 4,
// and the name starts at 4 + 3.
OpenRequest OpenRequest::byCaption(const QString &window, const QString &caption) {
  static const QString kDash = QStringLiteral(" - ");
  const qsizetype at = caption.indexOf(kDash);
  OpenRequest r = at < 0 ? forMode(window, caption) : forMode(window, caption.left(at), caption.mid(at + 3));
  // Keeps the caption exactly as given: for "票据查询 - " the name is empty and forMode would have
  // shortened it to the bare mode.
  r.caption = caption;
  return r;
}

OpenAnswer Opener::open(const OpenRequest &request) {
  if (request.setsLoadCaption && loadCaptionSink())
    loadCaptionSink()(request.caption);
  return openWindow(request);
}

OpenAnswer Opener::openWindow(const OpenRequest &request) {
  const auto it = handlers_.constFind(request.window);
  // An empty std::function would throw when called, so it is answered like a window nobody
  // registered.
  if (it == handlers_.constEnd() || !*it) {
    UiService::instance().messageBox(QStringLiteral("该功能尚未提供"), MsgButtons::Ok, MsgIcon::Exclamation);
    return std::nullopt;
  }
  return (*it)(request);
}

OpenAnswer Opener::openTemplate(const QString &window, const QString &templateName, const QString &mode,
                                QWidget *parent) {
  OpenRequest r = OpenRequest::forTemplate(window, mode, templateName);
  r.parent = parent;
  return open(r);
}

OpenAnswer Opener::openDataTable(const QString &window, const QString &table, const QString &mode,
                                 const QVariantMap &arguments, QWidget *parent) {
  // setsLoadCaption stays false here, so open leaves the caption sink alone.
  OpenRequest r;
  r.kind = OpenRequest::Kind::DataTable;
  r.window = window;
  r.name = table;
  r.mode = mode;
  r.arguments = arguments;
  r.parent = parent;
  return open(r);
}

OpenAnswer Opener::openDialog(const QString &window, const QVariantMap &arguments, QWidget *parent) {
  OpenRequest r;
  r.kind = OpenRequest::Kind::Dialog;
  r.window = window;
  r.arguments = arguments;
  r.parent = parent;
  return open(r);
}

} // namespace tq::data
