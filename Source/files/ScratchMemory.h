// Scratch memory for what a load needs only until its graph is built: large blocks go straight
// to the system and back, so a load leaves no holes in the heap.
#ifndef KESTREL_SCRATCHMEMORY_H
#define KESTREL_SCRATCHMEMORY_H

#include "model/SystemBlocks.h"

#include <cstddef>
#include <vector>

namespace ProjectLoading
{
/// Takes large blocks straight from the system, so that freeing them hands the memory back at
/// once, and leaves no holes in the heap below the graph's nodes.
template <typename T> class ScratchAllocator
{
public:
    using value_type = T;

    ScratchAllocator() = default;
    template <typename U> ScratchAllocator(const ScratchAllocator<U>&) noexcept {}

    T* allocate(std::size_t count)
    {
        return static_cast<T*>(AllocateSystemBlock(count * sizeof(T)));
    }

    void deallocate(T* memory, std::size_t count) noexcept
    {
        FreeSystemBlock(memory, count * sizeof(T));
    }

    friend bool operator==(const ScratchAllocator&, const ScratchAllocator&) { return true; }
    friend bool operator!=(const ScratchAllocator&, const ScratchAllocator&) { return false; }
};

/// For what a load needs only until its graph is built.
template <typename T> using ScratchVector = std::vector<T, ScratchAllocator<T>>;

class ScratchBuffer
{
public:
    explicit ScratchBuffer(std::size_t size)
        : m_data(ScratchAllocator<char>().allocate(size)), m_size(size)
    {
    }
    ~ScratchBuffer() { ScratchAllocator<char>().deallocate(m_data, m_size); }
    ScratchBuffer(const ScratchBuffer&) = delete;
    ScratchBuffer& operator=(const ScratchBuffer&) = delete;
    char* Get() const { return m_data; }

private:
    char* m_data;
    std::size_t m_size;
};
} // namespace ProjectLoading

#endif
