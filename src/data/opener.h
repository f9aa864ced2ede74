#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

class QWidget;

namespace tq::data {

// What a window asks another window for.
//
// The template (or data table) a window works on travels in name, what it
// does in mode and arguments, and nowhere else: the caption is only shown.
// A window that takes the system's caption protocol gets its caption in
// caption with setsLoadCaption: the opener hands it to the main window's
// LoadCaption before the window is touched (mode, " - ", template name), but
// no window reads a mode or a name back out of a caption.
struct OpenRequest {
  enum class Kind {
    Template,  // a template in a mode, e.g. the bill form or the designer
    DataTable, // a data table, e.g. in picking mode
    Dialog,    // a dialog by its name
  };
  Kind kind = Kind::Dialog;
  QString window;  // the window or dialog asked for, by the system's name
  QString name;    // template or data-table name, when there is one
  QString mode;    // e.g. "票据查询", "批量套打", "选择"
  QString caption; // the caption the opened window takes, when the opener gives one
  bool setsLoadCaption = false;
  QVariantMap arguments; // anything else the window takes
  QWidget *parent = nullptr;

  // A window on one template in a mode, with the caption mode + " - " + name
  // (the bare mode when there is no name) handed on through LoadCaption.
  static OpenRequest forTemplate(const QString &window, const QString &mode, const QString &templateName);
  // A window in a mode (an account book, an item list, a query mode), with an
  // optional name; the caption mode + " - " + name is handed on through
  // LoadCaption.
  static OpenRequest forMode(const QString &window, const QString &mode, const QString &name = {});
  // The same request from the system's caption form (mode, or mode + " - " +
  // name), split once here so the window gets mode and name apart.
  static OpenRequest byCaption(const QString &window, const QString &caption);
};

// The caption protocol: mode + " - " + template name, or the bare mode.
QString templateCaption(const QString &mode, const QString &templateName);

// The template a window works on, as closeTemplateWindows finds it; the
// windows on a template mark themselves when they load.
void setWindowTemplate(QWidget *window, const QString &templateName);
QString windowTemplate(const QWidget *window);
// Set on a window while closeTemplateWindows closes it: its template goes
// away, so work the window would otherwise drop silently is asked about.
void setClosingWithTemplate(QWidget *window, bool closing);
bool closingWithTemplate(const QWidget *window);

// The window's answer (what it returns when it closes); nullopt when it
// gives none (cancelled, not a dialog, or not available).
using OpenAnswer = std::optional<QVariant>;

// The one way a window opens a window of another area: by what it needs,
// never by including it. The areas that build windows register them here.
class Opener {
public:
  using Handler = std::function<OpenAnswer(const OpenRequest &)>;

  virtual ~Opener();
  // The opener of this run; tests put in their own (a fake).
  static Opener &instance();
  static Opener *setInstance(Opener *opener);

  void registerWindow(const QString &window, Handler handler);
  bool isRegistered(const QString &window) const;
  // Opens the window: a request with setsLoadCaption first goes to the
  // LoadCaption sink, then to the window (openWindow).
  OpenAnswer open(const OpenRequest &request);

  // Where LoadCaption is kept (the main window sets it up); none by default.
  static void setLoadCaptionSink(std::function<void(const QString &)> sink);
  // The main page's bill-management overview, counted afresh when a window
  // has saved bill statuses or numbers (the main page sets it up; none by
  // default).
  static void setBillOverviewSink(std::function<void()> sink);
  static void billOverviewChanged();
  // Asks the open windows on a template to close, each the way the user
  // would close it (asking about its unsaved work), before a command takes
  // the template away from under them (rename, delete, an import over it).
  // False when one stays open: the command stops. The main window sets up
  // how; without it there is nothing to close.
  static void setTemplateWindowsCloser(std::function<bool(const QString &)> closer);
  static bool closeTemplateWindows(const QString &templateName);

  OpenAnswer openTemplate(const QString &window, const QString &templateName, const QString &mode = {},
                          QWidget *parent = nullptr);
  OpenAnswer openDataTable(const QString &window, const QString &table, const QString &mode = {},
                           const QVariantMap &arguments = {}, QWidget *parent = nullptr);
  OpenAnswer openDialog(const QString &window, const QVariantMap &arguments = {}, QWidget *parent = nullptr);

protected:
  // Asking for a window that nobody registered tells the user "该功能尚未提供"
  // and answers nothing. Tests replace this.
  virtual OpenAnswer openWindow(const OpenRequest &request);

private:
  QMap<QString, Handler> handlers_;
};

} // namespace tq::data
