// A stream buffer that counts what is written and keeps nothing, so that a benchmark of a
// writer measures the writer alone.
#ifndef KESTREL_BENCH_COUNTINGBUFFER_H
#define KESTREL_BENCH_COUNTINGBUFFER_H

#include <cstddef>
#include <streambuf>

class CountingBuffer : public std::streambuf
{
public:
    std::size_t Count() const { return m_count; }

protected:
    std::streamsize xsputn(const char*, std::streamsize count) override
    {
        m_count += static_cast<std::size_t>(count);
        return count;
    }
    int_type overflow(int_type c) override
    {
        ++m_count;
        return traits_type::not_eof(c);
    }

private:
    std::size_t m_count = 0;
};

#endif
