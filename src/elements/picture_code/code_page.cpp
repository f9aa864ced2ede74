/*
 * Converts text to a named encoding by feeding its UTF-8 form through iconv in pieces of up to
 * 1024 output bytes.
 */
#include "elements/picture_code/code_page.h"

#include <iconv.h>

#include <cerrno>

namespace tq {

QByteArray toCodePage(const QString &text, const QString &encoding) {
  const QByteArray utf8 = text.toUtf8();
  iconv_t cd = iconv_open(encoding.toLatin1().constData(), "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1))
    return utf8;
  QByteArray out;
  QByteArray in = utf8;
  char *src = in.data();
  size_t srcLeft = static_cast<size_t>(in.size());
  char buffer[1024];
  while (srcLeft > 0) {
    char *dst = buffer;
    size_t dstLeft = sizeof buffer;
    const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(buffer, static_cast<qsizetype>(sizeof buffer - dstLeft));
    // E2BIG only means that the buffer is full; the loop then goes on with the rest of the input.
    if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      // A character the encoding lacks (or a broken sequence): skip one
      // UTF-8 character and mark it.
      out.append('?');
      ++src;
      --srcLeft;
      while (srcLeft > 0 && (static_cast<unsigned char>(*src) & 0xC0) == 0x80) {
        ++src;
        --srcLeft;
      }
    }
  }
  char *dst = buffer;
  size_t dstLeft = sizeof buffer;
  // A call without input writes the closing shift sequence that stateful encodings need.
  iconv(cd, nullptr, nullptr, &dst, &dstLeft);
  out.append(buffer, static_cast<qsizetype>(sizeof buffer - dstLeft));
  iconv_close(cd);
  return out;
}

} // namespace tq
