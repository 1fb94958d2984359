#include "html/arena.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/clock.h"

namespace html {

// Each small allocation is preceded by an 8-byte header holding its size class; gumbo's data
// (pointers, sizes, ints) needs no more than 8-byte alignment.
namespace {

constexpr size_t kHeader = 8;
constexpr size_t kAlign = 8;
// Size classes: 16, 32, ... 256 in steps of 16 (16 classes), then 512 ... 64 KiB (8 classes).
constexpr size_t kLargestSmall = size_t{64} * 1024;
// Look at the clock once per this many allocator calls: cheap next to gumbo's own work, and
// frequent enough that even a page whose every tag costs a scan of a very deep element stack is
// stopped within milliseconds of its deadline.
constexpr unsigned kClockEvery = 32;
constexpr size_t kMaxBlock = size_t{4} * 1024 * 1024;

size_t ClassOf(size_t size) {
  if (size <= 256) {
    return size == 0 ? 0 : (size - 1) / 16;
  }
  size_t cls = 16;
  size_t cap = 512;
  while (cap < size) {
    cap *= 2;
    ++cls;
  }
  return cls;
}

size_t ClassSize(size_t cls) {
  return cls < 16 ? (cls + 1) * 16 : size_t{512} << (cls - 16);
}

}  // namespace

struct ArenaBlock {
  ArenaBlock* Next;
  size_t Size;
};

struct ArenaLarge {
  ArenaLarge* Prev;
  ArenaLarge* Next;
  size_t Size;
  size_t Marker;  // keeps the payload 16 bytes aligned and tells large pieces from small ones
};

namespace {

constexpr size_t kLargeMarker = ~size_t{0};

// Leaves the parse. The frames between the setjmp in the parser's caller and here are gumbo's C
// frames and this C-style function, none of which owns anything that needs a destructor, so the
// jump skips no C++ cleanup; all that gumbo allocated lives in the arena, which its owner frees.
[[noreturn]] void Stop(Arena* arena, ArenaStop why) {
  std::jmp_buf* escape = arena->Escape;
  if (escape == nullptr) {
    std::abort();  // allocation after the parse: never happens
  }
  arena->Escape = nullptr;
  std::longjmp(*escape, static_cast<int>(why));  // NOLINT(cert-err52-cpp): see above
}

void Tick(Arena* arena) {
  if (--arena->Countdown != 0) {
    return;
  }
  arena->Countdown = kClockEvery;
  if (arena->Escape != nullptr && base::Clock::now() >= arena->Deadline) {
    Stop(arena, ArenaStop::TimeUp);
  }
}

void* AllocateLarge(Arena* arena, size_t size) {
  if (size > SIZE_MAX - sizeof(ArenaLarge)) {
    Stop(arena, ArenaStop::OutOfMemory);
  }
  auto* piece = static_cast<ArenaLarge*>(std::malloc(sizeof(ArenaLarge) + size));
  if (piece == nullptr) {
    Stop(arena, ArenaStop::OutOfMemory);
  }
  piece->Prev = nullptr;
  piece->Next = arena->Large;
  piece->Size = size;
  piece->Marker = kLargeMarker;
  if (arena->Large != nullptr) {
    arena->Large->Prev = piece;
  }
  arena->Large = piece;
  arena->Bytes += sizeof(ArenaLarge) + size;
  return piece + 1;
}

char* Carve(Arena* arena, size_t bytes) {
  if (static_cast<size_t>(arena->End - arena->Cursor) < bytes) {
    size_t size = arena->NextBlockSize;
    if (arena->NextBlockSize < kMaxBlock) {
      arena->NextBlockSize *= 2;
    }
    auto* block = static_cast<ArenaBlock*>(std::malloc(size));
    if (block == nullptr) {
      Stop(arena, ArenaStop::OutOfMemory);
    }
    block->Next = arena->Blocks;
    block->Size = size;
    arena->Blocks = block;
    arena->Bytes += size;
    // The rest of the old block is left unused; at most one size class is lost per block.
    arena->Cursor = reinterpret_cast<char*>(block) + sizeof(ArenaBlock);
    arena->End = reinterpret_cast<char*>(block) + size;
  }
  char* at = arena->Cursor;
  arena->Cursor += bytes;
  return at;
}

}  // namespace

Arena::~Arena() {
  while (Blocks != nullptr) {
    ArenaBlock* next = Blocks->Next;
    std::free(Blocks);
    Blocks = next;
  }
  while (Large != nullptr) {
    ArenaLarge* next = Large->Next;
    std::free(Large);
    Large = next;
  }
}

extern "C" void* ArenaAllocate(void* userdata, size_t size) {
  auto* arena = static_cast<Arena*>(userdata);
  Tick(arena);
  if (size > kLargestSmall) {
    return AllocateLarge(arena, size);
  }
  const size_t cls = ClassOf(size);
  void* head = arena->FreeLists[cls];
  if (head != nullptr) {
    std::memcpy(&arena->FreeLists[cls], head, sizeof(void*));
    return head;
  }
  static_assert(kHeader % kAlign == 0 && sizeof(ArenaBlock) % kAlign == 0);
  char* at = Carve(arena, kHeader + ClassSize(cls));
  const size_t header = cls;
  std::memcpy(at, &header, sizeof(header));
  return at + kHeader;
}

extern "C" void ArenaFree(void* userdata, void* pointer) {
  auto* arena = static_cast<Arena*>(userdata);
  if (pointer == nullptr) {
    return;
  }
  Tick(arena);
  size_t header = 0;
  std::memcpy(&header, static_cast<char*>(pointer) - kHeader, sizeof(header));
  if (header == kLargeMarker) {
    ArenaLarge* piece = static_cast<ArenaLarge*>(pointer) - 1;
    if (piece->Prev != nullptr) {
      piece->Prev->Next = piece->Next;
    } else {
      arena->Large = piece->Next;
    }
    if (piece->Next != nullptr) {
      piece->Next->Prev = piece->Prev;
    }
    arena->Bytes -= sizeof(ArenaLarge) + piece->Size;
    std::free(piece);
    return;
  }
  std::memcpy(pointer, &arena->FreeLists[header], sizeof(void*));
  arena->FreeLists[header] = pointer;
}

}  // namespace html
