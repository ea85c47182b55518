// Feeds arbitrary bytes to the project reader. A refused input must say why and change
// nothing; an accepted one must leave a graph that meets the invariants the tests check
// (tests/common/GraphInvariants.h), and saved, reloaded and saved again it must give the same
// bytes but for TagCount. Any violation aborts, so the fuzzer keeps the input.
#include "GraphInvariants.h"
#include "model/Node.h"
#include "files/ProjectReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
void Require(bool condition, const char* what)
{
    if (!condition)
    {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    NodeGraph graph;
    std::string text(reinterpret_cast<const char*>(data), size);
    const ProjectLoadResult result = LoadProjectText(text, graph);
    if (!result.ok)
    {
        Require(!result.error.empty(), "a refusal says why");
        Require(graph.Nodes.empty() && graph.TagCount == 0, "a refusal changes nothing");
        return 0;
    }
    std::string fault = CheckLoadedGraph(graph);
    Require(fault.empty(), fault.c_str());
    fault = CheckSaveAndReload(graph);
    Require(fault.empty(), fault.c_str());
    return 0;
}
