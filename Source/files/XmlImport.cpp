/*
 * Streams XML through expat in chunks and builds a node tree from the element and text callbacks.
 * ImportTreeXml owns the parser and the read loop, and TreeBuilder holds the graph under
 * construction, the stack of open elements and the first refusal. Each chunk goes to Feed before
 * XML_Parse, because the doctype handler looks back into the text kept there. A refusal stops the
 * parser, so XML_Parse fails and the loop returns the recorded message. The caller's graph is
 * touched only after the last chunk has parsed, so a failed import leaves it alone.
 */
#include "files/XmlImport.h"

#include "files/XmlNameRules.h"
#include "model/Node.h"
#include "text/TextPosition.h"

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <istream>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

namespace
{
constexpr char kRootElement[] = "Root";
// Must fit in an int, since XML_Parse takes its length as one.
constexpr std::size_t kReadChunk = std::size_t{1} << 16;

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

/// Whether `name` is a spelling of UTF-8 that XML allows: upper or lower case.
bool IsUtf8Name(const char* name)
{
    static const char kUtf8[] = "utf-8";
    // Equal lengths are settled first, so the loop below can index both strings without looking
    // for an end.
    if (std::strlen(name) != sizeof kUtf8 - 1)
        return false;
    // Folds only A to Z, by hand, so the result does not depend on the locale: 'U' becomes 'U' -
    // 'A' + 'a' = 'u'.
    for (std::size_t i = 0; i < sizeof kUtf8 - 1; ++i)
        if ((name[i] >= 'A' && name[i] <= 'Z' ? name[i] - 'A' + 'a' : name[i]) != kUtf8[i])
            return false;
    return true;
}

std::string Quoted(const std::string& text) { return "'" + XmlExporting::ShownText(text) + "'"; }

class TreeBuilder
{
public:
    explicit TreeBuilder(XML_Parser parser) : m_parser(parser)
    {
        // The handlers are static and find their builder through this pointer, so the builder must
        // stay at one address while the parser runs.
        XML_SetUserData(parser, this);
        XML_SetXmlDeclHandler(parser, &TreeBuilder::OnDeclaration);
        XML_SetStartDoctypeDeclHandler(parser, &TreeBuilder::OnDoctype);
        XML_SetEntityDeclHandler(parser, &TreeBuilder::OnEntity);
        XML_SetElementHandler(parser, &TreeBuilder::OnStart, &TreeBuilder::OnEnd);
        XML_SetCharacterDataHandler(parser, &TreeBuilder::OnText);
    }

    bool Failed() const { return !m_result.error.empty(); }
    XmlImportResult& Result() { return m_result; }
    NodeGraph& Graph() { return m_graph; }
    /// Keeps the text before the top element, where a document type declaration can stand.
    void Feed(const char* text, std::size_t length)
    {
        // Chunks are appended whole from the first byte on, so an index into m_prolog is also a
        // byte offset in the document, which OnDoctype relies on.
        if (!m_inRoot)
            m_prolog.append(text, length);
    }

    /// Records a refusal at the parser's place, moved on by `lead` (the bytes of decoded text
    /// before the culprit), and stops the parse.
    void Refuse(const std::string& message, std::string_view lead = {})
    {
        RefuseAt(message, XML_GetCurrentLineNumber(m_parser),
                 XML_GetCurrentColumnNumber(m_parser) + 1, lead);
    }
    void RefuseAt(const std::string& message, std::size_t line, std::size_t column,
                  std::string_view lead = {})
    {
        // The first refusal wins: expat may still make a few callbacks after it is told to stop,
        // and they must not replace the message or its place.
        if (Failed())
            return;
        m_result.error = message;
        m_result.line = line;
        m_result.column = column;
        for (std::size_t i = 0; i < lead.size(); ++i)
        {
            if (lead[i] == '\n')
            {
                ++m_result.line;
                m_result.column = 1;
            }
            else if ((static_cast<unsigned char>(lead[i]) & 0xC0) != 0x80)
                ++m_result.column;
        }
        // XML_FALSE makes the stop final, not a pause. XML_Parse then reports an error, and
        // ImportTreeXml asks Failed() to tell it from a syntax error.
        XML_StopParser(m_parser, XML_FALSE);
    }

private:
    static TreeBuilder& Of(void* data) { return *static_cast<TreeBuilder*>(data); }

    static void XMLCALL OnDeclaration(void* data, const XML_Char*, const XML_Char* encoding, int)
    {
        // A declaration may leave the encoding out, which arrives as null and is accepted.
        if (encoding != nullptr && !IsUtf8Name(encoding))
            Of(data).Refuse(std::string("the encoding ") + Quoted(encoding) +
                            " is not read; only UTF-8 is");
    }

    static void XMLCALL OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*,
                                  int)
    {
        TreeBuilder& builder = Of(data);
        // Refuse comes first because it sets a line and column of its own, which are overwritten
        // below once the start is found.
        builder.Refuse("a document type declaration (<!DOCTYPE ...>) is not read: the tree "
                       "XML has none, and no entity of one is expanded");
        // expat tells of the declaration only at its internal subset or its end: the place
        // given is where it begins.
        const auto upTo = static_cast<std::size_t>(XML_GetCurrentByteIndex(builder.m_parser));
        // Cut at the parser's place, so that nothing after the declaration's reported position is
        // searched.
        const std::string_view prolog(builder.m_prolog.data(),
                                      std::min(upTo, builder.m_prolog.size()));
        // Searching backwards takes the nearest match, so a "<!DOCTYPE" mentioned in a comment
        // ahead of the real one is passed over.
        const std::size_t start = prolog.rfind("<!DOCTYPE");
        if (start != std::string_view::npos)
        {
            const TextPosition at = PositionInText(prolog, start);
            builder.m_result.line = at.line;
            builder.m_result.column = at.column;
        }
    }

    static void XMLCALL OnEntity(void* data, const XML_Char*, int, const XML_Char*, int,
                                 const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*)
    {
        Of(data).Refuse("an entity declaration is not read");
    }

    static void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes)
    {
        Of(data).Start(name, attributes);
    }
    static void XMLCALL OnEnd(void* data, const XML_Char*) { Of(data).End(); }
    static void XMLCALL OnText(void* data, const XML_Char* text, int length)
    {
        Of(data).Text(std::string_view(text, static_cast<std::size_t>(length)));
    }

    void Start(const char* name, const char** attributes)
    {
        if (Failed())
            return;
        const std::string type = name;
        if (attributes[0] != nullptr)
        {
            std::string names;
            std::size_t count = 0;
            // The array alternates names and values and ends with null, so steps of two visit the
            // names: a="1" b="2" gives "'a', 'b'" and a count of 2.
            for (const char** a = attributes; *a != nullptr; a += 2, ++count)
                names += (count == 0 ? "" : ", ") + Quoted(*a);
            Refuse("the element " + Quoted(type) + " has " +
                   (count == 1 ? "the attribute " : "the attributes ") + names +
                   "; the tree XML has none");
            return;
        }
        if (!m_inRoot)
        {
            if (type != kRootElement)
            {
                Refuse("the top element is " + Quoted(type) + ", not 'Root'");
                return;
            }
            // From here on an empty m_open means "directly under Root", no longer "before the top
            // element".
            m_inRoot = true;
            // A document type declaration cannot follow the start of the top element, so the kept
            // text has no further use.
            m_prolog = std::string();
            // Kept for End, which learns that Root is empty only at its end tag but reports the
            // place where it began.
            m_rootLine = XML_GetCurrentLineNumber(m_parser);
            m_rootColumn = XML_GetCurrentColumnNumber(m_parser) + 1;
            return;
        }
        // The tree's root has opened and closed again: in <Root><A/><B/></Root>, B is refused
        // here.
        if (m_open.empty() && m_rootDone)
        {
            Refuse("a second element " + Quoted(type) +
                   " under 'Root', which holds the one element of the tree's root");
            return;
        }
        // This keeps an Action without children, and so lets one m_label serve for whichever
        // Action is open.
        if (!m_open.empty() && m_open.back()->IsFunction())
        {
            Refuse("the element " + Quoted(type) +
                   " inside an 'Action', which holds only its label");
            return;
        }
        // Tested ahead of the character rules, so an overlong name is refused by its size and not
        // spelled out in the message.
        if (type.size() > kMaxNodeTypeBytes)
        {
            Refuse("the element name is " + std::to_string(type.size()) +
                   " bytes long; a node type may have at most " +
                   std::to_string(kMaxNodeTypeBytes));
            return;
        }
        // expat alone would let some of these through: without namespace handling it accepts a
        // name such as "a:b", which the export's rules exclude.
        if (!XmlExporting::IsValidElementName(type))
        {
            Refuse("the element name " + Quoted(type) +
                   " cannot be a node type: it is not a name the export writes");
            return;
        }
        // Nodes are made at the start tag, so a parent comes before its children: <A><B/><C/></A>
        // creates A, B, C in that order.
        Node* node = m_graph.CreateNode(type);
        m_openLine = XML_GetCurrentLineNumber(m_parser);
        m_openColumn = XML_GetCurrentColumnNumber(m_parser) + 1;
        if (m_open.empty())
        {
            node->SetHead(true);
            m_rootDone = true;
        }
        else
            m_open.back()->AddChild(node);
        m_open.push_back(node);
    }

    void End()
    {
        if (Failed())
            return;
        // An empty stack means that the end tag is Root's own, as Root is never pushed.
        if (!m_open.empty())
        {
            if (m_open.back()->IsFunction())
                m_open.back()->SetNodeText(std::move(m_label));
            // The string may have been moved from, which leaves its content unspecified; clearing
            // it gives the next Action an empty label.
            m_label.clear();
            m_open.pop_back();
            return;
        }
        if (!m_rootDone)
            RefuseAt("'Root' holds no element; it holds the tree's root", m_rootLine, m_rootColumn);
    }

    void Text(std::string_view text)
    {
        if (Failed())
            return;
        // expat may deliver one run of text in several calls, so the label is gathered here and
        // handed to the node only in End.
        if (!m_open.empty() && m_open.back()->IsFunction())
        {
            std::string& label = m_label;
            // Tested before appending, so m_label never grows past the limit; a label of exactly
            // kMaxNodeTextBytes is accepted.
            if (label.size() + text.size() > kMaxNodeTextBytes)
            {
                RefuseAt("the label is longer than the " + std::to_string(kMaxNodeTextBytes) +
                             " bytes a label may have",
                         m_openLine, m_openColumn);
                return;
            }
            label.append(text);
            return;
        }
        // Whitespace outside an Action is only indentation and is dropped. If other text follows
        // it, the skipped part becomes the lead, so the refusal points at the first character that
        // is not a space.
        std::size_t spaces = 0;
        while (spaces < text.size() && IsXmlSpace(text[spaces]))
            ++spaces;
        if (spaces == text.size())
            return;
        if (m_open.empty())
            Refuse("text in 'Root', which holds only the tree's root element",
                   text.substr(0, spaces));
        else
            Refuse("text in the branch element " + Quoted(m_open.back()->NodeType()) +
                       ", which holds only elements (only an 'Action' holds text, its label)",
                   text.substr(0, spaces));
    }

    // Borrowed: ImportTreeXml frees it, after the builder is gone.
    XML_Parser m_parser;
    XmlImportResult m_result;
    NodeGraph m_graph;
    std::vector<Node*> m_open; ///< the elements open under Root, innermost last
    std::string m_label;       ///< the text so far of the open 'Action', which holds no element
    std::string m_prolog;
    /// Where the innermost open element began; only an Action's, which holds no other, is
    /// asked for.
    std::size_t m_openLine = 0;
    std::size_t m_openColumn = 0;
    std::size_t m_rootLine = 0;
    std::size_t m_rootColumn = 0;
    bool m_inRoot = false;
    // Set when the tree's root element starts, not when it ends; m_open tells whether it is still
    // open.
    bool m_rootDone = false;
};

struct ParserFree
{
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};
} // namespace

XmlImportResult ImportTreeXml(std::istream& in, NodeGraph& graph)
{
    // The document's own declaration is checked, and refused unless it says UTF-8; naming the
    // encoding here keeps expat from guessing another one from the first bytes.
    std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreate("UTF-8"));
    if (!parser)
        throw std::bad_alloc();
    // Declared after the parser, so it is destroyed first and its parser pointer holds for its
    // whole life.
    TreeBuilder builder(parser.get());
    std::vector<char> chunk(kReadChunk);
    bool first = true;
    for (;;)
    {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        // Only bad() counts as a failure: the short read at the end of the stream sets the fail
        // bit as well, and is normal.
        if (in.bad())
        {
            XmlImportResult failed;
            failed.error = "it cannot be read";
            return failed;
        }
        // The encoding is fixed to UTF-8 above, so expat would only call such bytes malformed;
        // testing the first two gives a clearer reason.
        if (first && got >= 2 &&
            ((chunk[0] == '\xFE' && chunk[1] == '\xFF') ||
             (chunk[0] == '\xFF' && chunk[1] == '\xFE')))
        {
            builder.Refuse("the text is UTF-16 (it begins with its byte-order mark); only UTF-8 "
                           "is read");
            return builder.Result();
        }
        first = false;
        builder.Feed(chunk.data(), got);
        // A short read marks the end. If the size is an exact multiple of the chunk, one more read
        // gets 0 bytes and XML_Parse is called with length 0 to finish.
        const bool last = got < chunk.size();
        if (XML_Parse(parser.get(), chunk.data(), static_cast<int>(got), last) != XML_STATUS_OK)
        {
            // A refusal by the builder already has its message and place; otherwise the error is
            // expat's own.
            if (!builder.Failed())
            {
                XmlImportResult& result = builder.Result();
                result.error = std::string("not well-formed XML: ") +
                               XML_ErrorString(XML_GetErrorCode(parser.get()));
                result.line = XML_GetCurrentLineNumber(parser.get());
                result.column = XML_GetCurrentColumnNumber(parser.get()) + 1;
            }
            return builder.Result();
        }
        if (last)
            break;
    }
    XmlImportResult& result = builder.Result();
    // Reached only when the final XML_Parse succeeded, so the elements are balanced and Root held
    // its one element.
    result.ok = true;
    NodeGraph& built = builder.Graph();
    graph.SwapNodes(built);
    graph.TagCount = built.TagCount; // CreateNode counted from 0: one past the last tag
    graph.TagsChanged();
    return result;
}
