// The project file layout, one line at a time:
//
//   {
//   <TAB>"TagCount" : 2,
//   <TAB>"Nodes" :
//   <TAB>[
//   <TAB><TAB>{                      one object per live node, separated by a line that
//   <TAB><TAB><TAB>"NodeType" : ...,  holds only <TAB><TAB>, (after the closing brace)
//   ...
//   <TAB><TAB>}
//   <TAB>]
//   }
//
// Every line ends in LF alone. The text is formatted into one buffer and handed to the stream
// in large pieces, so that writing a big graph costs little more than writing its bytes.
#include "files/ProjectWriter.h"

#include "model/Node.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace
{
/// Handed to the stream whenever this much text has gathered.
constexpr std::size_t kPieceSize = 1 << 20;
/// Room for a node's fixed text and its seven numbers, besides its two strings.
constexpr std::size_t kNodeFixedBound = 320;
/// The longest escape of one byte: \u and four hexadecimal digits.
constexpr std::size_t kMaxEscapeLength = 6;

/// Formats into one buffer through a plain pointer and hands it to the stream in large
/// pieces: many small appends to a string or a stream cost far more than the bytes do.
class JsonOut
{
public:
    explicit JsonOut(std::ostream& out) : m_out(out) {}
    ~JsonOut() { Flush(); }
    JsonOut(const JsonOut&) = delete;
    JsonOut& operator=(const JsonOut&) = delete;

    /// Where to write at most `bound` bytes; finish them with Commit.
    char* Reserve(std::size_t bound)
    {
        if (m_used + bound > m_capacity)
        {
            Flush();
            if (bound > m_capacity)
            {
                m_capacity = std::max(bound, kPieceSize);
                m_buffer.reset(new char[m_capacity]);
            }
        }
        return m_buffer.get() + m_used;
    }

    void Commit(const char* end)
    {
        m_used = static_cast<std::size_t>(end - m_buffer.get());
        if (m_used >= kPieceSize)
            Flush();
    }

private:
    void Flush()
    {
        if (m_used > 0)
            m_out.write(m_buffer.get(), static_cast<std::streamsize>(m_used));
        m_used = 0;
    }

    std::ostream& m_out;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_capacity = 0;
    std::size_t m_used = 0;
};

template <std::size_t N> char* Put(char* at, const char (&literal)[N])
{
    std::memcpy(at, literal, N - 1);
    return at + N - 1;
}

template <typename Int> char* PutNumber(char* at, Int value)
{
    // 11 characters hold any 32-bit number with its sign.
    return std::to_chars(at, at + 11, value).ptr;
}

char* PutEscaped(char* at, const std::string& value)
{
    static const char kHex[] = "0123456789ABCDEF";
    for (const char c : value)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != '"' && byte != '\\')
        {
            *at++ = c;
            continue;
        }
        *at++ = '\\';
        switch (byte)
        {
        case '"':
        case '\\':
            *at++ = c;
            break;
        case '\b':
            *at++ = 'b';
            break;
        case '\f':
            *at++ = 'f';
            break;
        case '\n':
            *at++ = 'n';
            break;
        case '\r':
            *at++ = 'r';
            break;
        case '\t':
            *at++ = 't';
            break;
        default:
            at = Put(at, "u00");
            *at++ = kHex[byte >> 4];
            *at++ = kHex[byte & 0x0f];
        }
    }
    return at;
}

/// A two-element array and what follows it: `x, y],`.
char* PutPoint(char* at, const wxPoint& point)
{
    at = PutNumber(at, point.x);
    at = Put(at, ", ");
    at = PutNumber(at, point.y);
    return Put(at, "],");
}

void PutNode(JsonOut& json, const Node& node, bool first, unsigned linkOrder)
{
    char* at = json.Reserve(kNodeFixedBound +
                            kMaxEscapeLength * (node.NodeType().size() + node.NodeText().size()));
    if (!first)
        at = Put(at, "\t\t,\n");
    at = Put(at, "\t\t{\n\t\t\t\"NodeType\" : \"");
    at = PutEscaped(at, node.NodeType());
    at = Put(at, "\",\n\t\t\t\"NodeText\" : \"");
    at = PutEscaped(at, node.NodeText());
    at = Put(at, "\",\n\t\t\t\"Position\" : [");
    at = PutPoint(at, node.Position());
    at = Put(at, "\n\t\t\t\"HalfExtent\" : [");
    at = PutPoint(at, node.HalfExtent());
    at = node.IsHead() ? Put(at, "\n\t\t\t\"IsHead\" : true,\n\t\t\t\"Tag\" : ")
                       : Put(at, "\n\t\t\t\"IsHead\" : false,\n\t\t\t\"Tag\" : ");
    at = PutNumber(at, node.Tag);
    at = Put(at, ",\n\t\t\t\"ParentTag\" : ");
    at = PutNumber(at, node.ParentTag);
    at = Put(at, ",\n\t\t\t\"Index\" : ");
    at = PutNumber(at, linkOrder);
    at = Put(at, "\n\t\t}\n");
    json.Commit(at);
}

} // namespace

TextPosition WrittenNodePosition(std::size_t written)
{
    constexpr std::size_t kFirstNodeLine = 5; // after "{", "TagCount", "Nodes" and "["
    constexpr std::size_t kNodeLines = 11;    // "{", eight members, "}" and the "," line
    constexpr std::size_t kNodeColumn = 3;    // after two TABs
    TextPosition position;
    position.line = kFirstNodeLine + kNodeLines * written;
    position.column = kNodeColumn;
    return position;
}

void SaveProjectJson(std::ostream& out, const NodeGraph& graph)
{
    const std::vector<std::uint32_t> linkOrders = graph.LinkOrders();
    JsonOut json(out);
    char* at = json.Reserve(kNodeFixedBound);
    at = Put(at, "{\n\t\"TagCount\" : ");
    at = PutNumber(at, graph.TagCount);
    json.Commit(Put(at, ",\n\t\"Nodes\" :\n\t[\n"));
    bool first = true;
    for (size_t i = 0; i < graph.Nodes.size(); ++i)
    {
        const Node& node = *graph.Nodes[i];
        if (node.IsDeleted())
            continue;
        PutNode(json, node, first, linkOrders[i]);
        first = false;
    }
    json.Commit(Put(json.Reserve(kNodeFixedBound), "\t]\n}\n"));
}

void SaveNodeJson(std::ostream& out, const Node& node, bool first)
{
    JsonOut json(out);
    PutNode(json, node, first, node.LinkOrder());
}
