// Small projects written as tables of nodes, edited as the editor would edit them, loaded as
// the editor loads them, and graphs described in one text, for the tests of the team tools.
#ifndef KESTREL_TEAMTESTSUPPORT_H
#define KESTREL_TEAMTESTSUPPORT_H

#include <cstdint>
#include <string>
#include <vector>

class NodeGraph;

inline constexpr std::int64_t kNoParentTag = -1;

struct TestNode
{
    std::uint32_t tag = 0;
    std::string type;
    std::string text;
    std::int64_t parent = kNoParentTag;
    bool head = false;
    int x = 0;
    int y = 0;
    int width = 100;
    int height = 50;
    /// Siblings stand in the order of this key, then in the order of the table.
    int order = 0;
};

struct TestProject
{
    std::vector<TestNode> nodes;
    std::uint32_t tagCount = 0;

    TestNode& At(std::uint32_t tag);
    /// The tags under `parent` in their order.
    std::vector<std::uint32_t> ChildrenOf(std::int64_t parent) const;

    // Edits as the editor makes them; each returns the edited copy.
    TestProject Relabel(std::uint32_t tag, const std::string& text) const;
    TestProject Retype(std::uint32_t tag, const std::string& type) const;
    TestProject Move(std::uint32_t tag, int x, int y) const;
    /// Detaches the node and links it as the last child of `parent` (or none).
    TestProject Relink(std::uint32_t tag, std::int64_t parent) const;
    /// A new node with the next tag (TagCount), the last child of `parent`.
    TestProject Add(const std::string& type, const std::string& text, std::int64_t parent) const;
    /// Deleted: its children lose their parent.
    TestProject Remove(std::uint32_t tag) const;
    TestProject MakeRoot(std::uint32_t tag) const;
    /// Puts the children of `parent` in the order `tags` gives.
    TestProject Reorder(std::int64_t parent, const std::vector<std::uint32_t>& tags) const;
    /// Puts the node first among its siblings.
    TestProject ToFront(std::uint32_t tag) const;
};

/// The project as a project file's text (Index from the order of siblings).
std::string ProjectJson(const TestProject& project);
/// Loads it into `graph` as the editor would; fails the test when it does not load.
void LoadTestProject(const TestProject& project, NodeGraph& graph);
/// Every live node in Nodes order, one line each with its fields and children, and TagCount
/// (the graph's own).
std::string Describe(const NodeGraph& graph);
/// Describe of the loaded project, with TagCount as its file gives it.
std::string Describe(const TestProject& project);

#endif
