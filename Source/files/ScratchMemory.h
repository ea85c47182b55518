// Scratch memory for what a load needs only until its graph is built: large blocks go straight
// to the system and back, so a load leaves no holes in the heap.
#ifndef KESTREL_SCRATCHMEMORY_H
#define KESTREL_SCRATCHMEMORY_H

#include <sys/mman.h>

#include <cstddef>
#include <new>
#include <vector>

namespace ProjectLoading
{
/// Takes large blocks straight from the system, so that freeing them hands the memory back at
/// once. From the heap they would leave holes below the graph's nodes, which the C library
/// keeps; and trimming the heap afterwards would make the next load fault all of it in again.
template <typename T> class ScratchAllocator
{
public:
    using value_type = T;

    ScratchAllocator() = default;
    template <typename U> ScratchAllocator(const ScratchAllocator<U>&) noexcept {}

    T* allocate(std::size_t count)
    {
        const std::size_t bytes = count * sizeof(T);
        if (bytes < kSystemBlockSize)
            return static_cast<T*>(::operator new(bytes));
        void* memory =
            ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            throw std::bad_alloc();
        return static_cast<T*>(memory);
    }

    void deallocate(T* memory, std::size_t count) noexcept
    {
        const std::size_t bytes = count * sizeof(T);
        if (bytes < kSystemBlockSize)
            ::operator delete(memory);
        else
            ::munmap(memory, bytes);
    }

    friend bool operator==(const ScratchAllocator&, const ScratchAllocator&) { return true; }
    friend bool operator!=(const ScratchAllocator&, const ScratchAllocator&) { return false; }

private:
    static constexpr std::size_t kSystemBlockSize = 256 * 1024;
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
