/*
 * Builds the online service's request addresses and cuts its list page into templates by plain
 * text search, without an HTML parser. Both addresses pass through one helper that checks the base
 * and appends an already encoded path. No state is kept and no error reported: unusable input
 * comes back as an invalid URL, an empty string or an empty list.
 */
#include "library/online_template_list.h"

namespace tq::library {

namespace {

QUrl below(const QString &base, const QString &path) {
  const QUrl b(base.trimmed(), QUrl::StrictMode);
  const QString scheme = b.scheme().toLower();
  if (!b.isValid() || b.host().isEmpty() ||
      (scheme != QStringLiteral("https") && scheme != QStringLiteral("http")))
    return {};
  // A base ending in "/a?x=1" becomes "/a/" here; a query left in place would swallow the appended
  // path.
  QByteArray address = b.toEncoded(QUrl::RemoveQuery | QUrl::RemoveFragment);
  if (!address.endsWith('/'))
    address += '/';
  // The callers' path is already percent-encoded ASCII, so Latin-1 loses nothing and fromEncoded
  // does not encode its "%" again.
  return QUrl::fromEncoded(address + path.toLatin1(), QUrl::StrictMode);
}

} // namespace

QString OnlineTemplateList::field(const QString &piece, const QString &begin, const QString &end) {
  const qsizetype b = piece.indexOf(begin);
  if (b < 0)
    return {};
  const qsizetype from = b + begin.size();
  const qsizetype e = piece.indexOf(end, from);
  if (e < 0)
    return {};
  return piece.mid(from, e - from);
}

QList<OnlineTemplate> OnlineTemplateList::parse(const QString &page) {
  const QString nameBegin = QStringLiteral("<a name=\"模板名称B\"></a>");
  QList<OnlineTemplate> out;
  for (const QString &piece : page.split(QStringLiteral("<a name='分页符'></a>"))) {
    if (!piece.contains(nameBegin))
      continue;
    OnlineTemplate t;
    // A missing end anchor leaves that field empty, but the template is still listed.
    t.name = field(piece, nameBegin, QStringLiteral("<a name=\"模板名称E\"></a>"));
    t.updated = field(piece, QStringLiteral("<a name=\"更新时间B\"></a>"),
                      QStringLiteral("<a name=\"更新时间E\"></a>"));
    t.size = field(piece, QStringLiteral("<a name=\"实际尺寸B\"></a>"),
                   QStringLiteral("<a name=\"实际尺寸E\"></a>"));
    out << t;
  }
  return out;
}

QString OnlineTemplateList::UrlEncode(const QString &text) {
  static const char hex[] = "0123456789ABCDEF";
  QString out;
  for (const char c : text.toUtf8()) {
    // Unsigned, because a negative char would give a negative index into hex; byte 0xE4 gives 14
    // and 4, hence "%E4".
    const auto b = quint8(c);
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.' ||
        b == '_' || b == '~') {
      out += QLatin1Char(char(b));
    } else {
      out += QLatin1Char('%');
      out += QLatin1Char(hex[b >> 4]);
      out += QLatin1Char(hex[b & 0x0F]);
    }
  }
  return out;
}

QUrl OnlineTemplateList::listUrl(const QString &base, const QString &findText) {
  return below(base, QStringLiteral("findtmpEXE.php?findtext=") + UrlEncode(findText));
}

QUrl OnlineTemplateList::archiveUrl(const QString &base, const QString &templateName) {
  return below(base, QStringLiteral("upload/file/T16/") + UrlEncode(templateName) + QStringLiteral(".rar"));
}

} // namespace tq::library
