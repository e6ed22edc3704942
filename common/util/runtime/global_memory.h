// Global memory blocks behind 32-bit handles, with the platform's calls:
// allocate with flags, lock to get the pointer, unlock, free. Blocks stay
// where they are (nothing moves them), so a lock always gives the same
// pointer. Process-wide; safe to call from any thread.
#pragma once
#include <cstddef>

#include "platform/win/types.h"

namespace yorb::runtime::global_memory {

inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GMEM_DDESHARE = 0x2000;

// The largest block a 32-bit process could be given.
inline constexpr DWORD kMaxBlock = 0x7FFFFFFF;

// A new block of `size` bytes (zero-filled with GMEM_ZEROINIT), or 0 when
// memory runs out or the size is larger than kMaxBlock.
HGLOBAL alloc(UINT flags, DWORD size);
// The block's memory, counting one more lock; null for a handle that is no
// block.
void* lock(HGLOBAL handle);
// One lock less; false when the block is no longer locked (or no block).
bool unlock(HGLOBAL handle);
// Frees the block whatever its lock count. Returns 0 on success, the handle
// when it is no block. Freeing handle 0 does nothing and succeeds.
HGLOBAL free(HGLOBAL handle);
// The size asked for at allocation; 0 for a handle that is no block.
size_t size(HGLOBAL handle);
// How many blocks are held (tests).
size_t count();

// Fault injection for tests: the next `times` calls of the operation fail.
enum class Op { Alloc, Lock, Free };
void fail_next(Op op, int times);

}  // namespace yorb::runtime::global_memory
