/*
 * Builds the phrases for reports as plain strings, passing free text through ShownText and naming
 * nodes through NamedNode.
 */
#include "team/TeamWords.h"

#include "files/ExportProblems.h"
#include "files/XmlNameRules.h"
#include "team/TaggedProject.h"

std::string Quoted(const std::string& text) { return "\"" + XmlExporting::ShownText(text) + "\""; }

std::string PointWords(const wxPoint& point)
{
    return "(" + std::to_string(point.x) + ", " + std::to_string(point.y) + ")";
}

std::string TagListWords(const std::vector<std::uint32_t>& tags)
{
    if (tags.empty())
        return "none";
    std::string words;
    for (const std::uint32_t tag : tags)
        words += (words.empty() ? "" : ", ") + std::to_string(tag);
    return words;
}

std::string PlaceWords(const TaggedProject& project, std::size_t place, const char* lead)
{
    const std::size_t parent = project.ParentOf(place);
    // The empty result can be appended as it is. Past this check At(parent) is not null, since
    // TaggedProject records live parents only.
    if (parent == kNoNode)
        return {};
    return lead + NamedNode(*project.At(parent)) + " as its child " +
           std::to_string(project.LinkOrder(place));
}
