#pragma once

#include "elements/picture_code/codes/finite_field.h"
#include "elements/picture_code/codes/reed_solomon.h"

#include <QByteArray>
#include <QImage>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tq {

// A finished QR symbol before it becomes a picture.
struct QrSymbol {
  int version = 0;
  int levelIndex = 0; // 0 L, 1 M, 2 Q, 3 H
  int mask = 0;
  int size = 0;
  std::vector<std::uint8_t> dataCodewords; // before interleaving
  std::vector<std::uint8_t> codewords;     // interleaved data and parity
  std::vector<std::uint8_t> matrix;        // (size + 3) squared, row stride size + 3; 1 dark, 0 light
  int module(int x, int y) const { return matrix[static_cast<std::size_t>(y) * (size + 3) + x]; }
};

// QR Code model 2 encoder: segments the bytes, picks the version, adds the
// error correction and builds the symbol. The mask is the caller's choice.
class clsQRCode {
public:
  enum Mode { ModeByte = 0, ModeNumeric = 1, ModeAlphanumeric = 2, ModeKanji = 3 };

  clsQRCode();

  // level 1 ... 4 for L, M, Q, H (others mean M); version 0 or above 40
  // picks the smallest that holds the data. A null image when it does not fit.
  QImage EncodeToPicture(const QByteArray &data, int length, int version, int level, int mask, int quietZone);
  std::optional<QrSymbol> EncodeSymbol(const QByteArray &data, int length, int version, int level, int mask);

  // Bits of the segments plus the terminator; writes them into bits unless
  // countOnly. The version only selects the widths of the count fields.
  int EncodeData(std::vector<std::uint8_t> *bits, const QByteArray &data, int length, int version,
                 bool countOnly) const;
  // The segment modes chosen for each byte (for inspection).
  std::vector<int> SegmentModes(const QByteArray &data, int length, int version) const;

  // Kanji segments read back as Shift JIS, so they are offered only for text
  // that is Shift JIS; other bytes (UTF-8, GB18030) would read back altered.
  void setShiftJisText(bool on) { shiftJis_ = on; }
  bool shiftJisText() const { return shiftJis_; }

  static int CharMode(std::uint8_t c);
  static int AlphanumericValue(std::uint8_t c);
  static bool IsKanjiPair(std::uint8_t first, std::uint8_t second);

  static int SymbolSize(int version) { return 4 * version + 17; }
  static int AlignmentCount(int version) { return version > 1 ? version / 7 + 2 : 1; }
  static int DataModuleCount(int version);
  static int DataCodewordCount(int version) { return DataModuleCount(version) / 8; }
  static int BlockCount(int version, int levelIndex);
  static int ParityCount(int version, int levelIndex);
  static int DataCount(int version, int levelIndex) {
    return DataCodewordCount(version) - BlockCount(version, levelIndex) * ParityCount(version, levelIndex);
  }

  void DrawFunctionPatterns(std::vector<std::uint8_t> &functionMatrix, int version) const;
  static int ApplyMask(std::vector<std::uint8_t> &dataMatrix, int size, int mask);
  static int BCHCode(int value, int polynomial, int top, int steps);
  static int FormatWord(int levelIndex, int mask);
  static int VersionWord(int version);
  std::vector<int> AlignmentPositions(int version) const;

private:
  struct Segment {
    int mode;
    int start;
    int length; // bytes
  };
  std::vector<int> chooseModes(const std::uint8_t *data, int length, int version, long long *cost) const;
  std::vector<std::uint8_t> buildMatrix(const std::vector<std::uint8_t> &codewords, int version,
                                        int levelIndex, int *mask) const;

  clsFiniteField field_;
  std::unique_ptr<clsReedSolomon> reedSolomon_;
  std::array<std::uint8_t, 41> alignmentStep_{};
  bool shiftJis_ = false;
};

// Everything the picture of clsQRCode::EncodeToPicture depends on: two
// equal requests give the same picture, pixel for pixel.
struct QrRequest {
  QByteArray data;
  int length = 0;
  int version = 0;
  int level = 0;
  int mask = 0;
  int quietZone = 0;
  bool shiftJis = false; // the encoder's Kanji setting

  bool operator==(const QrRequest &other) const = default;
  // The picture, made with this encoder (its Kanji setting is set to the
  // request's).
  QImage encode(clsQRCode &encoder) const;
};

size_t qHash(const QrRequest &r, size_t seed = 0);

} // namespace tq
