#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

class QWidget;

namespace tq::data {

// What a window asks another window for.
struct OpenRequest {
  enum class Kind {
    Template,  // a template in a mode, e.g. the bill form or the designer
    DataTable, // a data table, e.g. in picking mode
    Dialog,    // a dialog by its name
  };
  Kind kind = Kind::Dialog;
  QString window;        // the window or dialog asked for, by the system's name
  QString name;          // template or data-table name, when there is one
  QString mode;          // e.g. "票据查询", "批量套打", "选择"
  QVariantMap arguments; // anything else the window takes
  QWidget *parent = nullptr;
};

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
  // Opens the window; asking for one that nobody registered tells the
  // user "该功能尚未提供" and answers nothing.
  virtual OpenAnswer open(const OpenRequest &request);

  OpenAnswer openTemplate(const QString &window, const QString &templateName, const QString &mode = {},
                          QWidget *parent = nullptr);
  OpenAnswer openDataTable(const QString &window, const QString &table, const QString &mode = {},
                           const QVariantMap &arguments = {}, QWidget *parent = nullptr);
  OpenAnswer openDialog(const QString &window, const QVariantMap &arguments = {}, QWidget *parent = nullptr);

private:
  QMap<QString, Handler> handlers_;
};

} // namespace tq::data
