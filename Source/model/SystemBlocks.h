// Memory for large blocks that must go back to the system as soon as they are freed: the
// graph's node storage and a load's scratch tables.
#ifndef KESTREL_SYSTEMBLOCKS_H
#define KESTREL_SYSTEMBLOCKS_H

#include <sys/mman.h>

#include <cstddef>
#include <new>

/// Blocks of this size and more come straight from the system (`mmap`), smaller ones from
/// the heap. From the heap, large blocks would leave holes that the C library keeps; and
/// trimming the heap afterwards would make the next use fault all of it in again.
inline constexpr std::size_t kSystemBlockSize = 256 * 1024;

/// Blocks of this size and more are asked to be backed by huge pages.
inline constexpr std::size_t kHugePageBlockSize = 4 * 1024 * 1024;

/// `bytes` of memory, aligned for any object; throws std::bad_alloc when there is none.
inline void* AllocateSystemBlock(std::size_t bytes)
{
    if (bytes < kSystemBlockSize)
        return ::operator new(bytes);
    void* memory =
        ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        throw std::bad_alloc();
    // Whole pages of 2 MiB where the system has them: one page fault instead of 512.
    if (bytes >= kHugePageBlockSize)
        ::madvise(memory, bytes, MADV_HUGEPAGE);
    return memory;
}

/// Frees a block of AllocateSystemBlock, given the same size.
inline void FreeSystemBlock(void* memory, std::size_t bytes) noexcept
{
    if (bytes < kSystemBlockSize)
        ::operator delete(memory);
    else
        ::munmap(memory, bytes);
}

#endif
