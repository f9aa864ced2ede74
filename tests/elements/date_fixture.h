#pragma once

#include "elements/amount_date/date_calendar.h"
#include "elements/amount_date/s_date_box.h"
#include "support/scripted_ui.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace tq {

// A field on a host window, with every event it raises recorded by name.
struct DateFixture : ::testing::Test {
  test::ScriptedUi ui;
  std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
  SDateBox *box = nullptr;
  QStringList events;
  QList<QVariantList> mouseDowns, mouseMoves;

  DateFixture() {
    ui.setNow(QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30)));
    host->resize(400, 120);
    host->move(40, 40);
    box = new SDateBox(host.get());
    box->move(10, 10);
    QObject::connect(box, &Element::ObjectEvent, [this](const QString &name, QVariantList &args) {
      events << name;
      if (name == QLatin1String("MouseDown"))
        mouseDowns << args;
      if (name == QLatin1String("MouseMove"))
        mouseMoves << args;
    });
  }
  ~DateFixture() override {
    box->calendar()->hide();
    host.reset();
  }

  // Sets the field up the way a bill form does: fill-in mode, then settings, then the size.
  void fillIn(const QString &value, int style = 2, int button = 1) {
    box->setStatus(1);
    box->setDateStyle(style);
    box->setDropButtonStyle(button);
    box->setValue(value);
    box->resize(300, 30);
    box->Refresh();
    host->show();
    events.clear();
    mouseDowns.clear();
    mouseMoves.clear();
  }
  int count(const char *name) const { return int(events.count(QString::fromLatin1(name))); }
  // A press at x, y of the drawing area inside the frame.
  void pressSurface(int x, Qt::MouseButton b = Qt::LeftButton) {
    const QPoint at = box->surfaceRect().topLeft() + QPoint(x, 5);
    QTest::mousePress(box, b, {}, at);
    QTest::mouseRelease(box, b, {}, at);
  }
  void clickDropButton() { QTest::mouseClick(box, Qt::LeftButton, {}, box->dropButtonRect().center()); }
  QImage surfaceImage() { return box->grab(box->surfaceRect()).toImage(); }
};

} // namespace tq
