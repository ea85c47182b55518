/*
 * Wraps CliProject for commands that compare projects: an empty input counts as loaded without
 * being parsed, and a repeated tag can refuse one that did parse.
 */
#include "TeamInput.h"

#include "CliReport.h"
#include "files/ExportProblems.h"
#include "team/TaggedProject.h"

#include <sys/stat.h>

namespace
{
const char kStandardInputOperand[] = "-";

/// Whether `path` is /dev/null (by any name) or an empty regular file.
bool IsEmptyInput(const std::string& path)
{
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) != 0)
        return false;
    if (S_ISREG(info.st_mode))
        return info.st_size == 0;
    struct stat null
    {
    };
    // Compares device numbers, not paths, so another name for the null device is recognised too.
    return S_ISCHR(info.st_mode) && ::stat("/dev/null", &null) == 0 && info.st_rdev == null.st_rdev;
}
} // namespace

TeamInput::TeamInput(const std::string& operand, const std::string& name)
    : m_operand(operand), m_project(operand, name)
{
}

bool TeamInput::Load(bool uniqueTags)
{
    // Standard input is excluded first, or a file that happens to be named "-" would be examined
    // in its place.
    if (m_operand != kStandardInputOperand && IsEmptyInput(m_operand))
    {
        m_empty = true;
        return true;
    }
    if (!m_project.Load())
        return false;
    if (!uniqueTags)
        return true;
    const NodeGraph& graph = m_project.Graph();
    const std::size_t repeated = FindRepeatedTag(graph);
    if (repeated == kNoNode)
        return true;
    const Node& node = *graph.Nodes[repeated];
    const Node* first = graph.FindByTag(node.Tag);
    // Positions come back in the order asked: the earlier holder of the tag, then the repeat that
    // the error points at.
    const std::vector<TextPosition> places = m_project.NodePositions({first->Slot, repeated});
    ReportErrorAt(Name(), places[1],
                  "tag " + std::to_string(node.Tag) + " repeats: " + NamedNode(node) +
                      " has the tag of the node at line " + std::to_string(places[0].line) +
                      "; nodes are matched by tag, so each must have its own");
    return false;
}
