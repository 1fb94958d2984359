// The memory that gumbo parses into. Every allocation of one parse comes from one arena, so the
// finished tree is freed at once (no walk over the tree, however deep), and a parse that runs
// past its deadline, past the arena's limit or out of memory can be abandoned midway: the arena
// jumps back to the code that started the parse and everything gumbo had allocated goes with the
// arena. The arena maps its memory straight from the system, on huge pages where it can, and unmaps
// it when freed, so a large page's tree gives its memory back to the system the moment it is freed,
// whichever thread parsed it (memory from malloc would stay in that thread's heap).
#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdint>

#include "base/deadline.h"

namespace html {

// Why a parse was abandoned; the value that the arena passes to longjmp.
enum class ArenaStop : int { None = 0, TimeUp = 1, OutOfMemory = 2, OverLimit = 3 };

struct ArenaBlock;
struct ArenaLarge;

// Small allocations are carved from big blocks and recycled through free lists by size class;
// large ones get their own mapping, released as soon as gumbo frees them.
struct Arena {
  static constexpr size_t kClasses = 24;

  ArenaBlock* Blocks = nullptr;  // singly linked, newest first
  char* Cursor = nullptr;        // free space of the newest block
  char* End = nullptr;
  size_t NextBlockSize = 0;  // set by the first block (arena.cpp)
  void* FreeLists[kClasses] = {};
  ArenaLarge* Large = nullptr;  // doubly linked

  base::Clock::time_point Deadline = base::Clock::time_point::max();
  unsigned Countdown = 1;          // calls left until the next look at the clock
  std::jmp_buf* Escape = nullptr;  // where to jump when the parse must stop; null: never
  size_t Bytes = 0;                // bytes mapped now
  size_t Limit = SIZE_MAX;         // bytes it may map at most; past them the parse stops

  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  ~Arena();
};

// gumbo's allocator and deallocator; `userdata` is the Arena.
extern "C" void* ArenaAllocate(void* userdata, size_t size);
extern "C" void ArenaFree(void* userdata, void* pointer);

// An allocation made after the parse, when nothing can jump: null when it would pass the limit
// or memory runs out. Freed with the arena.
void* ArenaTryAllocate(Arena& arena, size_t size);

}  // namespace html
