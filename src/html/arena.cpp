#include "html/arena.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#endif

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
// The first block: one transparent huge page of the system's (see MapBlock). A document whose
// limit leaves no room for it starts with small blocks instead, which double up to the same
// sizes.
constexpr size_t kHugePage = size_t{2} * 1024 * 1024;
constexpr size_t kFirstSmallBlock = size_t{64} * 1024;

size_t ClassOf(size_t size) {
  if (size <= 256) return size == 0 ? 0 : (size - 1) / 16;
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
  size_t Size;    // the whole piece, this header included
  size_t Marker;  // keeps the payload 16 bytes aligned and tells large pieces from small ones
};

namespace {

constexpr size_t kLargeMarker = ~size_t{0};

// Leaves the parse. The frames between the setjmp in the parser's caller and here are gumbo's C
// frames and this C-style function, none of which owns anything that needs a destructor, so the
// jump skips no C++ cleanup; all that gumbo allocated lives in the arena, which its owner frees.
[[noreturn]] void Stop(Arena* arena, ArenaStop why) {
  std::jmp_buf* escape = arena->Escape;
  if (escape == nullptr) std::abort();  // allocation after the parse: never happens
  arena->Escape = nullptr;
  std::longjmp(*escape, static_cast<int>(why));  // NOLINT(cert-err52-cpp): see above
}

void Tick(Arena* arena) {
  if (--arena->Countdown != 0) return;
  arena->Countdown = kClockEvery;
  if (arena->Escape != nullptr && base::Clock::now() >= arena->Deadline)
    Stop(arena, ArenaStop::TimeUp);
}

// Memory from the system, in whole pages, returned to it on release. Under AddressSanitizer large
// pieces come from malloc instead, so that an overflow past one is caught; they are counted
// the same way.
constexpr size_t kPage = 4096;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLargeFromMalloc = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kLargeFromMalloc = true;
#else
constexpr bool kLargeFromMalloc = false;
#endif
#else
constexpr bool kLargeFromMalloc = false;
#endif

void* MapPages(size_t size) {
#if defined(_WIN32)
  return VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
#else
  void* at = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return at == MAP_FAILED ? nullptr : at;
#endif
}

// A block of the arena. Where the system has transparent huge pages, blocks of whole 2 MiB are
// placed on 2 MiB boundaries and marked for them: the kernel then backs each 2 MiB with one page
// at its first touch, where 4 KiB pages would cost one fault each (512 per 2 MiB, each some
// microseconds, more than gumbo spends writing them). Blocks are mapped whole either way.
void* MapBlock(size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (size % kHugePage == 0) {
    // Map a huge page more than asked, then give back what lies outside the aligned block.
    const size_t span = size + kHugePage;
    void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    // Pointer arithmetic, not integers made into pointers, so the compiler keeps track of them.
    char* const start = static_cast<char*>(mapped);
    const size_t misalign = reinterpret_cast<uintptr_t>(mapped) % kHugePage;
    char* const block = misalign == 0 ? start : start + (kHugePage - misalign);
    if (block > start) munmap(start, static_cast<size_t>(block - start));
    char* const end = block + size;
    if (start + span > end) munmap(end, static_cast<size_t>(start + span - end));
    madvise(block, size, MADV_HUGEPAGE);
    return block;
  }
#endif
  return MapPages(size);
}

void UnmapPages(void* at, size_t size) {
#if defined(_WIN32)
  (void)size;
  VirtualFree(at, 0, MEM_RELEASE);
#else
  munmap(at, size);
#endif
}

// Takes `size` bytes (whole pages) from what the arena may still map; false when past its limit.
bool Charge(Arena* arena, size_t size) {
  if (size > arena->Limit || arena->Bytes > arena->Limit - size) return false;
  arena->Bytes += size;
  return true;
}

// Null, with the reason in `why`, when the arena's limit or the system's memory is reached.
void* AllocateLarge(Arena* arena, size_t size, ArenaStop* why) {
  if (size > SIZE_MAX - sizeof(ArenaLarge) - kPage) {
    *why = ArenaStop::OverLimit;
    return nullptr;
  }
  const size_t mapped = (sizeof(ArenaLarge) + size + kPage - 1) / kPage * kPage;
  if (!Charge(arena, mapped)) {
    *why = ArenaStop::OverLimit;
    return nullptr;
  }
  auto* piece = static_cast<ArenaLarge*>(kLargeFromMalloc ? std::malloc(mapped) : MapPages(mapped));
  if (piece == nullptr) {
    arena->Bytes -= mapped;
    *why = ArenaStop::OutOfMemory;
    return nullptr;
  }
  piece->Prev = nullptr;
  piece->Next = arena->Large;
  piece->Size = mapped;
  piece->Marker = kLargeMarker;
  if (arena->Large != nullptr) arena->Large->Prev = piece;
  arena->Large = piece;
  return piece + 1;
}

void ReleaseLarge(ArenaLarge* piece) {
  if (kLargeFromMalloc)
    std::free(piece);
  else
    UnmapPages(piece, piece->Size);
}

// `bytes` from the newest block, or from a new one; null as AllocateLarge.
char* Carve(Arena* arena, size_t bytes, ArenaStop* why) {
  if (static_cast<size_t>(arena->End - arena->Cursor) < bytes) {
    if (arena->Blocks == nullptr)
      arena->NextBlockSize = arena->Limit >= kHugePage ? kHugePage : kFirstSmallBlock;
    const size_t size = arena->NextBlockSize;
    if (!Charge(arena, size)) {
      *why = ArenaStop::OverLimit;
      return nullptr;
    }
    auto* block = static_cast<ArenaBlock*>(MapBlock(size));
    if (block == nullptr) {
      arena->Bytes -= size;
      *why = ArenaStop::OutOfMemory;
      return nullptr;
    }
    if (arena->NextBlockSize < kMaxBlock) arena->NextBlockSize *= 2;
    block->Next = arena->Blocks;
    block->Size = size;
    arena->Blocks = block;
    // The rest of the old block is left unused; at most one size class is lost per block.
    arena->Cursor = reinterpret_cast<char*>(block) + sizeof(ArenaBlock);
    arena->End = reinterpret_cast<char*>(block) + size;
  }
  char* at = arena->Cursor;
  arena->Cursor += bytes;
  return at;
}

void* Allocate(Arena* arena, size_t size, ArenaStop* why) {
  if (size > kLargestSmall) return AllocateLarge(arena, size, why);
  const size_t cls = ClassOf(size);
  void* head = arena->FreeLists[cls];
  if (head != nullptr) {
    std::memcpy(&arena->FreeLists[cls], head, sizeof(void*));
    return head;
  }
  static_assert(kHeader % kAlign == 0 && sizeof(ArenaBlock) % kAlign == 0);
  char* at = Carve(arena, kHeader + ClassSize(cls), why);
  if (at == nullptr) return nullptr;
  const size_t header = cls;
  std::memcpy(at, &header, sizeof(header));
  return at + kHeader;
}

}  // namespace

Arena::~Arena() {
  while (Blocks != nullptr) {
    ArenaBlock* next = Blocks->Next;
    UnmapPages(Blocks, Blocks->Size);
    Blocks = next;
  }
  while (Large != nullptr) {
    ArenaLarge* next = Large->Next;
    ReleaseLarge(Large);
    Large = next;
  }
}

extern "C" void* ArenaAllocate(void* userdata, size_t size) {
  auto* arena = static_cast<Arena*>(userdata);
  Tick(arena);
  ArenaStop why = ArenaStop::None;
  void* at = Allocate(arena, size, &why);
  if (at == nullptr) Stop(arena, why);
  return at;
}

void* ArenaTryAllocate(Arena& arena, size_t size) {
  ArenaStop why = ArenaStop::None;
  return Allocate(&arena, size, &why);
}

extern "C" void ArenaFree(void* userdata, void* pointer) {
  auto* arena = static_cast<Arena*>(userdata);
  if (pointer == nullptr) return;
  Tick(arena);
  size_t header = 0;
  std::memcpy(&header, static_cast<char*>(pointer) - kHeader, sizeof(header));
  if (header == kLargeMarker) {
    ArenaLarge* piece = static_cast<ArenaLarge*>(pointer) - 1;
    if (piece->Prev != nullptr)
      piece->Prev->Next = piece->Next;
    else
      arena->Large = piece->Next;
    if (piece->Next != nullptr) piece->Next->Prev = piece->Prev;
    arena->Bytes -= piece->Size;
    ReleaseLarge(piece);
    return;
  }
  std::memcpy(pointer, &arena->FreeLists[header], sizeof(void*));
  arena->FreeLists[header] = pointer;
}

}  // namespace html
