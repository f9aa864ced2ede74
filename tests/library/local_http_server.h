#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QTcpServer>

namespace tq::test {

// A small HTTP/1.1 server on 127.0.0.1 for the online template window: it
// answers GET requests from a table of request targets (path and query, as
// the client sent them) and 404 for the rest, one request per connection.
class LocalHttpServer {
public:
  struct Reply {
    int status = 200; // 0: the request is held and never answered
    QByteArray body;
  };

  LocalHttpServer();
  bool isListening() const { return server_.isListening(); }
  // "http://127.0.0.1:PORT/"
  QString base() const;
  void route(const QByteArray &target, const Reply &reply) { routes_[target] = reply; }
  // The request targets received, in order.
  const QList<QByteArray> &requests() const { return requests_; }

private:
  void serve(QTcpSocket *socket);

  QTcpServer server_;
  QMap<QByteArray, Reply> routes_;
  QList<QByteArray> requests_;
};

} // namespace tq::test
