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
// Every line ends in LF alone. The text is assembled in a string and handed to the stream in
// large pieces, so that writing a big graph costs little more than formatting it.
#include "ProjectWriter.h"

#include "Node.h"

#include <charconv>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace
{
/// Handed to the stream whenever this much text has gathered.
constexpr std::size_t kFlushSize = 1 << 16;

template <typename Int> void AppendNumber(std::string& text, Int value)
{
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    text.append(digits, result.ptr);
}

const char* EscapeOf(unsigned char byte)
{
    switch (byte)
    {
    case '"':
        return "\\\"";
    case '\\':
        return "\\\\";
    case '\b':
        return "\\b";
    case '\f':
        return "\\f";
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    case '\t':
        return "\\t";
    default:
        return nullptr;
    }
}

void AppendEscaped(std::string& text, const std::string& value)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::size_t plainStart = 0;
    for (std::size_t i = 0; i < value.size(); ++i)
    {
        const auto byte = static_cast<unsigned char>(value[i]);
        if (byte >= 0x20 && byte != '"' && byte != '\\')
            continue;
        text.append(value, plainStart, i - plainStart);
        plainStart = i + 1;
        if (const char* escape = EscapeOf(byte))
        {
            text += escape;
        }
        else
        {
            const char unicode[] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0x0f]};
            text.append(unicode, sizeof unicode);
        }
    }
    text.append(value, plainStart, std::string::npos);
}

/// A member line holding a two-element array: `"key" : [x, y],`.
void AppendPointMember(std::string& text, const char* key, const wxPoint& point)
{
    text += "\t\t\t\"";
    text += key;
    text += "\" : [";
    AppendNumber(text, point.x);
    text += ", ";
    AppendNumber(text, point.y);
    text += "],\n";
}

void AppendNode(std::string& text, const Node& node, bool first, unsigned linkOrder)
{
    if (!first)
        text += "\t\t,\n";
    text += "\t\t{\n";

    text += "\t\t\t\"NodeType\" : \"";
    AppendEscaped(text, node.NodeType);
    text += "\",\n";

    text += "\t\t\t\"NodeText\" : \"";
    AppendEscaped(text, node.NodeText);
    text += "\",\n";

    AppendPointMember(text, "Position", node.Position);
    AppendPointMember(text, "HalfExtent", node.HalfExtent);

    text += node.IsHead ? "\t\t\t\"IsHead\" : true,\n" : "\t\t\t\"IsHead\" : false,\n";

    text += "\t\t\t\"Tag\" : ";
    AppendNumber(text, node.Tag);
    text += ",\n";

    text += "\t\t\t\"ParentTag\" : ";
    AppendNumber(text, node.ParentTag);
    text += ",\n";

    text += "\t\t\t\"Index\" : ";
    AppendNumber(text, linkOrder);
    text += "\n";

    text += "\t\t}\n";
}

} // namespace

void SaveProjectJson(std::ostream& out, const NodeGraph& graph)
{
    const std::vector<std::uint32_t> linkOrders = graph.LinkOrders();
    std::string text;
    text.reserve(2 * kFlushSize);
    text += "{\n\t\"TagCount\" : ";
    AppendNumber(text, graph.TagCount);
    text += ",\n\t\"Nodes\" :\n\t[\n";
    bool first = true;
    for (size_t i = 0; i < graph.Nodes.size(); ++i)
    {
        const Node& node = *graph.Nodes[i];
        if (node.IsDeleted)
            continue;
        AppendNode(text, node, first, linkOrders[i]);
        first = false;
        if (text.size() >= kFlushSize)
        {
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
            text.clear();
        }
    }
    text += "\t]\n}\n";
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void SaveProjectJson(std::ostream& out) { SaveProjectJson(out, gNodeGraph); }

void SaveNodeJson(std::ostream& out, const Node& node, bool first)
{
    std::string text;
    AppendNode(text, node, first, node.LinkOrder());
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}
