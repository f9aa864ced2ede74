#pragma once

// Shared set-up of the fuzz harnesses: a Qt application on the offscreen
// platform, a dialog service that never blocks, and the input as text.

#include "platform/ui/ui_service.h"

#include <QApplication>
#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QFont>
#include <QPrinter>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace tq::fuzz {

// Answers every dialog at once. Scripts must never reach a program start or
// a document: either is a way out of their sandbox, so it stops the run.
class FuzzUi : public UiService {
public:
  MsgAnswer messageBox(const QString &, MsgButtons, MsgIcon, const QString &) override { return MsgAnswer::Ok; }
  std::optional<QString> inputBox(const QString &, const QString &, const QString &defaultText, bool) override {
    return defaultText;
  }
  QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
  QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
  QString chooseFolder(const QString &, const QString &) override { return {}; }
  std::optional<QColor> chooseColor(const QColor &) override { return std::nullopt; }
  std::optional<QFont> chooseFont(const QFont &) override { return std::nullopt; }
  std::optional<printing::PrintSetup> printDialog(const printing::PrintSetup &) override {
    return std::nullopt;
  }
  std::optional<printing::PrintSetup> pageSetupDialog(const printing::PrintSetup &) override {
    return std::nullopt;
  }
  QList<printing::PrinterInfo> printers() override { return {}; }
  std::unique_ptr<QPrinter> startPrintJob(const printing::PrintSetup &, const QString &) override {
    return nullptr;
  }
  QDate today() override { return QDate(2024, 3, 15); }
  QDateTime now() override { return QDateTime(QDate(2024, 3, 15), QTime(10, 5, 7)); }
  bool startProgram(const QString &, const QStringList &) override { std::abort(); }
  bool openDocument(const QString &) override { std::abort(); }
};

inline void initQt() {
  static int argc = 1;
  static char name[] = "tq_fuzz";
  static char *argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
  static FuzzUi ui;
  UiService::setInstance(&ui);
}

inline QString textOf(const uint8_t *data, size_t size) {
  return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Splits the input at its first NUL bytes into up to n texts (missing ones
// empty), so one input can carry a value and a format.
inline QStringList partsOf(const uint8_t *data, size_t size, int n) {
  QStringList out;
  const char *p = reinterpret_cast<const char *>(data);
  const char *end = p + size;
  for (int i = 0; i < n; ++i) {
    const char *stop = (i == n - 1) ? end : static_cast<const char *>(memchr(p, 0, size_t(end - p)));
    if (!stop)
      stop = end;
    out << QString::fromUtf8(p, qsizetype(stop - p));
    p = stop < end ? stop + 1 : end;
  }
  return out;
}

} // namespace tq::fuzz
