#pragma once

#include <cstddef>

namespace tq::printing {

// Room on the heap for Qt's PDF engine to compress its pages in, held
// while a job of many pages is painted. For every page the engine takes two
// buffers of ten million bytes and the compressor's own state, and gives
// them back when the page is written. The allocator then finds free space
// at the top of its heap and returns it to the system, only to be asked
// for it again at the next page: four system calls and fresh pages for
// every page, a third of what a page costs. The room is freed space with
// one block kept above it, so the buffers come out of it and go back into
// it instead. It changes no setting of the allocator, holds only address
// space that nothing touches, and everything goes back when it does.
class PageWritingRoom {
public:
  PageWritingRoom();
  ~PageWritingRoom();
  PageWritingRoom(const PageWritingRoom &) = delete;
  PageWritingRoom &operator=(const PageWritingRoom &) = delete;

private:
  void *above_ = nullptr;
};

} // namespace tq::printing
