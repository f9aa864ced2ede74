#pragma once

// What the Jet reader program writes to its standard output, and the
// program reads back. Plain C++ only: the reader links libmdb and nothing
// of Qt.
//
// A stream of frames, each one tag byte, a 4-byte little-endian length and
// that many bytes:
//   'T' a table follows: its name (UTF-8)
//   'U' the table named last could not be read
//   'C' a column of it: libmdb's type byte, 1 when it counts up by itself,
//       its size in characters (2 bytes) for texts, then its name (UTF-8)
//   'R' a row follows: then one value frame per column
//   'N' no value (a long binary without data)
//   'D' the bytes libmdb gave for the value
//   'L' a value that filled the whole buffer and was cut
//   'M' the tables asked hold more rows and values than the program takes;
//       nothing follows but the end
//   'E' the file could not be read at all: one byte, what failed
//   'Z' the end; a stream without it did not finish
//
// The reader is started as
//   tq_jet_reader FILE [-n MOST] [-r TABLE | -c TABLE]...
// -r asks for a table with its rows, -c for its columns alone (names
// matched without case); without either it sends every table with its
// rows. MOST bounds the rows and values it sends, summed over the tables.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace tq::db::jet_wire {

// Memo texts (template code, formulas) are longer than libmdb's default
// buffer of 16 KB; a longer value would come back cut.
constexpr size_t kBindSize = 512 * 1024;

enum Tag : char {
  Table = 'T',
  Unreadable = 'U',
  Column = 'C',
  Row = 'R',
  Null = 'N',
  Data = 'D',
  TooLong = 'L',
  TooMany = 'M',
  Error = 'E',
  End = 'Z',
};

enum Failure : char {
  OpenFailed = 1,
  CatalogFailed = 2,
};

// The environment variable that makes the reader misbehave on purpose
// ("crash", "hang", "flood", "grow"), so that tests can show the program
// survives it.
constexpr const char *kMisbehave = "TQ_JET_READER_MISBEHAVE";

inline bool writeFrame(std::FILE *out, Tag tag, std::string_view payload) {
  const auto n = static_cast<uint32_t>(payload.size());
  const unsigned char head[5] = {static_cast<unsigned char>(tag), static_cast<unsigned char>(n & 0xff),
                                 static_cast<unsigned char>((n >> 8) & 0xff),
                                 static_cast<unsigned char>((n >> 16) & 0xff),
                                 static_cast<unsigned char>((n >> 24) & 0xff)};
  return std::fwrite(head, 1, 5, out) == 5 &&
         (payload.empty() || std::fwrite(payload.data(), 1, payload.size(), out) == payload.size());
}

} // namespace tq::db::jet_wire
