// A load that runs out of memory part way must leave the graph as it was: the editor reports
// the failure and keeps the user's work, which a later Save would otherwise overwrite with a
// half-built graph. The global allocator of this test binary (which holds nothing else) can
// be told to fail.
#include "model/Node.h"
#include "files/ProjectReader.h"
#include "ProjectTestSupport.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

namespace
{
/// Allocations left before operator new throws; negative never throws.
thread_local long tAllocationsUntilFailure = -1;
} // namespace

void* operator new(std::size_t size)
{
    if (tAllocationsUntilFailure == 0)
        throw std::bad_alloc();
    if (tAllocationsUntilFailure > 0)
        --tAllocationsUntilFailure;
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return ::operator new(size);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

// Every form of delete that can meet memory from the forms of new above must free it the
// same way (sanitizers check that allocation and release match).
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

namespace
{
TEST(ProjectReaderMemoryTest, RunningOutOfMemoryAnywhereInALoadLeavesTheGraphAsItWas)
{
    NodeGraph graph;
    Node* root = graph.CreateNode("Sequence");
    root->SetHead(true);
    root->SetNodeText("keep me");
    root->AddChild(graph.CreateNode("Action"));
    graph.TagCount = 42;
    const std::string before = DescribeGraphFully(graph);
    const std::string file = ReadFileBytes(TestDataPath("projects/three_cycle.json"));

    bool loaded = false;
    int failures = 0;
    for (long budget = 0; !loaded && budget < 100000; ++budget)
    {
        std::string text = file;
        tAllocationsUntilFailure = budget;
        try
        {
            const ProjectLoadResult result = LoadProjectText(text, graph);
            tAllocationsUntilFailure = -1;
            ASSERT_TRUE(result.ok) << result.error;
            loaded = true;
        }
        catch (const std::bad_alloc&)
        {
            tAllocationsUntilFailure = -1;
            ++failures;
            ASSERT_EQ(DescribeGraphFully(graph), before) << "after " << budget << " allocations";
        }
    }
    ASSERT_TRUE(loaded);
    EXPECT_GT(failures, 0);
    EXPECT_EQ(graph.Nodes.size(), 5u);
    EXPECT_EQ(graph.TagCount, 10u);
    EXPECT_EQ(CheckLoadedGraph(graph), "");
}
} // namespace
