#include "platform/workbook/workbook_text.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace tq::workbook {

namespace {

struct Known {
  quint16 codePage;
  const char *charset;
};

// The code pages Excel writes into Excel 5/95 workbooks that iconv knows.
constexpr Known kCodePages[] = {
    {367, "ASCII"},
    {437, "CP437"},
    {737, "CP737"},
    {775, "CP775"},
    {850, "CP850"},
    {852, "CP852"},
    {855, "CP855"},
    {857, "CP857"},
    {858, "CP858"},
    {860, "CP860"},
    {861, "CP861"},
    {862, "CP862"},
    {863, "CP863"},
    {864, "CP864"},
    {865, "CP865"},
    {866, "CP866"},
    {869, "CP869"},
    {874, "CP874"},
    {932, "CP932"},
    {936, "CP936"},
    {949, "CP949"},
    {950, "CP950"},
    {1250, "CP1250"},
    {1251, "CP1251"},
    {1252, "CP1252"},
    {1253, "CP1253"},
    {1254, "CP1254"},
    {1255, "CP1255"},
    {1256, "CP1256"},
    {1257, "CP1257"},
    {1258, "CP1258"},
    {1361, "JOHAB"},
    {10000, "MACINTOSH"},
    {10007, "MAC-CYRILLIC"},
    {10029, "MAC-CENTRALEUROPE"},
    {32768, "MACINTOSH"}, // Apple Roman, as Excel 2.x-4 on the Macintosh wrote it
    {32769, "CP1252"},    // Windows Latin 1, as Excel 2.x-4 wrote it
};

iconv_t handle(void *cd) {
  return static_cast<iconv_t>(cd);
}

} // namespace

const char *CodePage::charset(quint16 codePage) {
  for (const Known &k : kCodePages)
    if (k.codePage == codePage)
      return k.charset;
  return nullptr;
}

CodePage::CodePage(quint16 codePage) : cd_(reinterpret_cast<void *>(-1)) {
  if (const char *name = charset(codePage))
    cd_ = iconv_open("UTF-16LE", name);
}

CodePage::~CodePage() {
  if (ok())
    iconv_close(handle(cd_));
}

bool CodePage::ok() const {
  return cd_ != reinterpret_cast<void *>(-1);
}

QString CodePage::decode(const QByteArray &bytes) {
  if (!ok() || bytes.isEmpty())
    return {};
  // No code page gives more than two UTF-16 units for a byte.
  QString out(bytes.size() * 2 + 4, Qt::Uninitialized);
  char *in = const_cast<char *>(bytes.constData());
  size_t inLeft = size_t(bytes.size());
  char *to = reinterpret_cast<char *>(out.data());
  size_t toLeft = size_t(out.size()) * 2;
  iconv(handle(cd_), nullptr, nullptr, nullptr, nullptr);
  while (inLeft > 0) {
    if (iconv(handle(cd_), &in, &inLeft, &to, &toLeft) != size_t(-1))
      break;
    if ((errno != EILSEQ && errno != EINVAL) || toLeft < 2)
      break;
    // A byte without a character: the replacement character, and on.
    iconv(handle(cd_), nullptr, nullptr, &to, &toLeft);
    if (toLeft < 2)
      break;
    to[0] = char(0xFD);
    to[1] = char(0xFF);
    to += 2;
    toLeft -= 2;
    ++in;
    --inLeft;
  }
  // Code pages that combine a letter with the accents after it (1255,
  // 1258) hold the last letter back until they are told the text ends.
  iconv(handle(cd_), nullptr, nullptr, &to, &toLeft);
  out.truncate((to - reinterpret_cast<char *>(out.data())) / 2);
  return out;
}

QString biff8Text(const QByteArray &bytes, bool wide) {
  if (!wide)
    return QString::fromLatin1(bytes);
  // Copied as bytes: the record's characters need not lie on a 2-byte
  // boundary (the hosts are little-endian, as the format).
  QString out(bytes.size() / 2, Qt::Uninitialized);
  std::memcpy(out.data(), bytes.constData(), size_t(out.size()) * 2);
  return out;
}

} // namespace tq::workbook
