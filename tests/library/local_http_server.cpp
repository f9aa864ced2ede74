/*
 * Serves canned replies over loopback sockets, driven by the event loop of the thread that created
 * the server. Each socket carries its own request state as dynamic properties, and a finished
 * request is logged before its route is looked up.
 */
#include "local_http_server.h"

#include <QTcpSocket>

namespace tq::test {

LocalHttpServer::LocalHttpServer() {
  server_.listen(QHostAddress::LocalHost);
  QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
    while (QTcpSocket *s = server_.nextPendingConnection())
      serve(s);
  });
}

QString LocalHttpServer::base() const {
  return QStringLiteral("http://127.0.0.1:%1/").arg(server_.serverPort());
}

void LocalHttpServer::serve(QTcpSocket *socket) {
  QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
    // A request may arrive in several pieces, so the bytes are gathered on the socket until the
    // blank line that ends the headers.
    QByteArray seen = socket->property("seen").toByteArray() + socket->readAll();
    socket->setProperty("seen", seen);
    if (!seen.contains("\r\n\r\n") || socket->property("answered").toBool())
      return;
    socket->setProperty("answered", true);
    const QList<QByteArray> line = seen.left(seen.indexOf("\r\n")).split(' ');
    // Second word of the request line; value() gives an empty target when there is none.
    const QByteArray target = line.value(1);
    requests_ << target;
    const Reply reply = routes_.value(target, Reply{404, "<html>not found</html>"});
    if (reply.status == 0)
      return; // held: never answered
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\n";
    out += "Content-Type: application/octet-stream\r\n";
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    out += reply.body;
    socket->write(out);
    socket->disconnectFromHost();
  });
}

} // namespace tq::test
