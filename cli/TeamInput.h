// A project given to the team commands (diff, outline, merge, render --changes): loaded as
// the editor loads it, except that /dev/null or an empty file is a project with no nodes (as
// git passes for a file that is not there), and, where nodes are to be matched, refused when
// two of its nodes share a tag.
#ifndef KESTREL_TEAMINPUT_H
#define KESTREL_TEAMINPUT_H

#include "CliProject.h"

#include <cstdint>
#include <string>

class TeamInput
{
public:
    /// `name`, when given, is what messages call it instead of `operand`.
    explicit TeamInput(const std::string& operand, const std::string& name = {});

    /// Loads it; reports why not and returns false when it cannot be used. With
    /// `uniqueTags`, two nodes that share a tag refuse it, at the second node's "{".
    bool Load(bool uniqueTags);

    const std::string& Name() const { return m_project.Name(); }
    const NodeGraph& Graph() const { return m_project.Graph(); }
    NodeGraph& Graph() { return m_project.Graph(); }
    /// TagCount as the file gives it (0 for an empty input).
    std::uint32_t FileTagCount() const { return m_empty ? 0 : m_project.FileTagCount(); }
    /// Where each node at the given places stands in the text (see CliProject).
    std::vector<TextPosition> NodePositions(const std::vector<std::size_t>& places)
    {
        return m_project.NodePositions(places);
    }

private:
    std::string m_operand;
    CliProject m_project;
    bool m_empty = false;
};

#endif
