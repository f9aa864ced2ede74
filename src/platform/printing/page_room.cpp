#include "platform/printing/page_room.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>

namespace tq::printing {

namespace {

// The engine's two page buffers of 10,000,000 bytes each, the compressor's
// state and whatever else a page leaves about, with room to spare.
constexpr std::size_t kRoom = 24 * 1024 * 1024;
// Pieces below the least size the allocator ever maps on its own, so that
// they come from its heap, one after another.
constexpr std::size_t kPiece = 96 * 1024;
constexpr std::size_t kPieces = kRoom / kPiece;

} // namespace

PageWritingRoom::PageWritingRoom() {
  std::array<void *, kPieces> pieces{};
  for (void *&p : pieces) {
    p = std::malloc(kPiece);
    // Written, so that the pieces are not left out as never used.
    if (p)
      *static_cast<volatile char *>(p) = 0;
  }
  // The last piece made from the heap's top lies above all the others: it
  // stays, and the rest become one free space below it.
  void **highest = std::max_element(pieces.begin(), pieces.end(), std::less<void *>());
  above_ = *highest;
  *highest = nullptr;
  for (void *p : pieces)
    std::free(p);
}

PageWritingRoom::~PageWritingRoom() {
  std::free(above_);
}

} // namespace tq::printing
