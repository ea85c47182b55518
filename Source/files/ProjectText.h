// A project file's text, read in chunks only as far as the parser gets, and the parser's
// stream over it.
#ifndef KESTREL_PROJECTTEXT_H
#define KESTREL_PROJECTTEXT_H

#include <rapidjson/reader.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

namespace ProjectLoading
{
/// A project text for in-situ parsing, read from its file only as far as the parser gets, so
/// that a defect near the start of a large file is found without reading the rest. The parser
/// takes a zero byte for the end of the text, and a zero byte is never valid JSON anywhere in
/// a file: the text ends at the first one, and ZeroAt() tells where it stood.
class ProjectText
{
public:
    static constexpr std::size_t kNoZero = static_cast<std::size_t>(-1);

    /// `size` bytes at `buffer`, which has room for a zero byte after them; when `fd` is not
    /// -1 they are read from it as the parser needs them, otherwise they are all there.
    ProjectText(char* buffer, std::size_t size, int fd)
        : m_begin(buffer), m_loaded(buffer), m_end(buffer + size), m_fd(fd)
    {
        if (fd < 0)
        {
            m_loaded = m_end;
            FindZero(buffer, size);
        }
        *m_loaded = '\0';
    }

    char* Begin() const { return m_begin; }
    std::size_t ZeroAt() const { return m_zeroAt; }
    /// errno of a failed read, or 0.
    int ReadError() const { return m_readError; }

    /// Reads the rest of the file now.
    void ReadAll()
    {
        while (m_fd >= 0 && m_loaded < m_end && m_readError == 0)
            Load();
    }
    /// Everything there is to parse has been read.
    bool Complete() const { return m_loaded == m_end; }

    /// The byte at `at`, which holds a zero byte: reads on when that is only the end of what
    /// has been read so far.
    char AtZero(const char* at)
    {
        if (at == m_loaded)
            Load();
        return *at;
    }

private:
    static constexpr std::size_t kChunk = std::size_t{1} << 20;

    void FindZero(char* from, std::size_t length)
    {
        if (const void* zero = std::memchr(from, '\0', length))
        {
            m_loaded = m_end = static_cast<char*>(const_cast<void*>(zero));
            m_zeroAt = static_cast<std::size_t>(m_end - m_begin);
        }
    }

    void Load()
    {
        while (m_fd >= 0 && m_loaded < m_end)
        {
            const ssize_t got = ::read(
                m_fd, m_loaded, std::min(kChunk, static_cast<std::size_t>(m_end - m_loaded)));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
            {
                // The file shrank since its size was taken, or cannot be read on.
                m_readError = got < 0 ? errno : 0;
                m_end = m_loaded;
                break;
            }
            char* chunk = m_loaded;
            m_loaded += got;
            FindZero(chunk, static_cast<std::size_t>(got));
            break;
        }
        *m_loaded = '\0';
    }

    char* m_begin;
    char* m_loaded; ///< bytes before it are read; it points at a zero byte
    char* m_end;
    int m_fd;
    std::size_t m_zeroAt = kNoZero;
    int m_readError = 0;
};

/// The parser's stream over a ProjectText.
class ProjectTextStream
{
public:
    using Ch = char;

    explicit ProjectTextStream(ProjectText& text) : m_text(&text), m_src(text.Begin()) {}

    // A zero byte is either the end of what has been read so far or the end of the text, so
    // the common case costs only the test the parser makes of each byte anyway.
    RAPIDJSON_FORCEINLINE Ch Peek() const
    {
        const Ch c = *m_src;
        return RAPIDJSON_LIKELY(c != '\0') ? c : m_text->AtZero(m_src);
    }
    RAPIDJSON_FORCEINLINE Ch Take()
    {
        const Ch c = Peek();
        if (RAPIDJSON_LIKELY(c != '\0'))
            ++m_src;
        return c;
    }
    /// What rapidjson::SkipWhitespace does, on the bare pointer.
    void SkipWhitespace()
    {
        for (;;)
        {
            char c = *m_src;
            while (c == ' ' || c == '\n' || c == '\r' || c == '\t')
                c = *++m_src;
            if (c != '\0' || m_text->AtZero(m_src) == '\0')
                return;
        }
    }
    std::size_t Tell() const { return static_cast<std::size_t>(m_src - m_text->Begin()); }
    /// The read position, for a handler that keeps places in the text.
    char* const* Position() const { return &m_src; }
    Ch* PutBegin() { return m_dst = m_src; }
    void Put(Ch c) { *m_dst++ = c; }
    void Flush() {}
    std::size_t PutEnd(Ch* begin) { return static_cast<std::size_t>(m_dst - begin); }

private:
    ProjectText* m_text;
    char* m_src;
    char* m_dst = nullptr;
};
} // namespace ProjectLoading

template <> inline void rapidjson::SkipWhitespace(ProjectLoading::ProjectTextStream& stream)
{
    stream.SkipWhitespace();
}

/// Scanned through a copy, as RapidJSON's own in-situ stream is: the parser keeps the copy's
/// position in a register, and the project's handler sees the same places with either stream.
template <> struct rapidjson::StreamTraits<ProjectLoading::ProjectTextStream>
{
    enum
    {
        copyOptimization = 1
    };
};

#endif
