// What XML can hold of a node (its type as an element name, its label as character data), and
// the export's refusals that name the node.
#ifndef KESTREL_XMLNAMERULES_H
#define KESTREL_XMLNAMERULES_H

#include <string>

struct Node;

namespace XmlExporting
{
inline constexpr char kCannotExport[] = "The tree cannot be exported: ";

bool IsValidElementName(const std::string& name);

/// "the "Selector" node labelled "Chase"", or without a label "a "Selector" node without a
/// label".
std::string Describe(const Node& node);

std::string BadNameMessage(const Node& node);

/// The refusal for a leaf whose label is not plain text, or empty when XML can hold it.
std::string LabelProblem(const Node& node);

/// What is wrong with `text` as XML character data, in words that follow "the label" ("holds
/// the control character 0x01, which an XML file cannot hold"); empty when XML can hold it.
std::string CharacterDataFault(const std::string& text);

/// `text` as a message can show it: bytes that are not printable UTF-8 as \xNN, long texts cut
/// short.
std::string ShownText(const std::string& text);
} // namespace XmlExporting

#endif
