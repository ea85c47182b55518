// Repaint and hit-test costs on 100,000-node graphs. Needs a display (xvfb-run works):
//   xvfb-run -a build/bench/RenderBench
#include "Node.h"
#include "SpriteSheetPanel.h"

#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/init.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr int kNodes = 100000;
const wxSize kView(1040, 600);

SpriteSheetPanel* gCanvas = nullptr;

enum class Shape
{
    Tree, ///< four children per branch, laid out as a tree: leaves side by side, parents
          ///< centred above their children
    Wide, ///< one parent with every other node as its child, children in rows
};

void BuildGraph(Shape shape)
{
    gNodeGraph.Clear();
    const char* const labels[] = {"", "Patrol", "Attack", "Find target", "Flee"};
    for (int i = 0; i < kNodes; ++i)
    {
        const bool leaf = shape == Shape::Wide ? i > 0 : 4 * i + 1 >= kNodes;
        Node* node = gNodeGraph.CreateNode(leaf ? "Action" : (i % 2 ? "Sequence" : "Selector"));
        node->NodeText = labels[i % 5];
        if (i > 0)
            gNodeGraph.Nodes[shape == Shape::Wide ? 0 : (i - 1) / 4]->AddChild(node);
        if (shape == Shape::Wide)
            node->Position = wxPoint((i % 400) * 180, (i / 400) * 130 + (i > 0 ? 200 : 0));
    }
    gNodeGraph.Nodes[0]->IsHead = true;
    if (shape == Shape::Tree)
    {
        // Children come after their parents in Nodes, so a backward pass places every subtree
        // before its parent is centred over it; leaves take the next free column.
        int column = 0;
        std::vector<int> depth(kNodes, 0);
        for (int i = 1; i < kNodes; ++i)
            depth[i] = depth[(i - 1) / 4] + 1;
        std::vector<Node*> order;
        std::vector<Node*> stack{gNodeGraph.Nodes[0].get()};
        while (!stack.empty())
        {
            Node* node = stack.back();
            stack.pop_back();
            order.push_back(node);
            for (auto it = node->Children.rbegin(); it != node->Children.rend(); ++it)
                stack.push_back(*it);
        }
        for (Node* node : order)
            if (node->Children.empty())
                node->Position.x = 130 * column++;
        for (int i = kNodes - 1; i >= 0; --i)
        {
            Node* node = gNodeGraph.Nodes[i].get();
            if (!node->Children.empty())
                node->Position.x =
                    (node->Children.front()->Position.x + node->Children.back()->Position.x) / 2;
            node->Position.y = 40 + 160 * depth[i];
        }
    }
}

void RenderOnce(wxBitmap& bitmap)
{
    wxMemoryDC dc(bitmap);
    gCanvas->Render(dc);
}

void BM_Render(benchmark::State& state)
{
    BuildGraph(static_cast<Shape>(state.range(0)));
    const bool cold = state.range(1) != 0;
    const bool panned = state.range(2) != 0;
    wxBitmap bitmap(kView.x, kView.y, 24);
    gCanvas->m_showGrid = true;
    // Panned into the middle of the graph, away from the first node, at the deepest rows
    // of the tree.
    const Node* middle = gNodeGraph.Nodes[kNodes / 2 + 1].get();
    gCanvas->m_panOffset = panned ? wxPoint(kView.x / 2, kView.y - 100) - middle->Position
                                  : wxPoint(100, 100) - gNodeGraph.Nodes[0]->Position;
    gCanvas->m_cullToView = true;
    RenderOnce(bitmap);
    for (auto _ : state)
    {
        if (cold)
        {
            state.PauseTiming();
            gCanvas->GetRenderState().Extents().Clear();
            state.ResumeTiming();
        }
        RenderOnce(bitmap);
    }
    gCanvas->m_panOffset = wxPoint(0, 0);
    state.SetLabel(std::string(state.range(0) ? "wide" : "tree") + (panned ? ", panned" : "") +
                   (cold ? ", cold extents" : ""));
}
// shape (0 tree, 1 wide), cold extents, panned
BENCHMARK(BM_Render)
    ->Args({0, 0, 0})
    ->Args({0, 0, 1})
    ->Args({0, 1, 0})
    ->Args({1, 0, 1})
    ->Args({1, 1, 1})
    ->Args({1, 0, 0})
    ->Unit(benchmark::kMillisecond);

// Everything in view: the cost of drawing itself, which culling avoids for off-view nodes.
void BM_RenderAllDrawn(benchmark::State& state)
{
    BuildGraph(Shape::Tree);
    wxBitmap bitmap(kView.x, kView.y, 24);
    gCanvas->m_cullToView = false;
    RenderOnce(bitmap);
    for (auto _ : state)
        RenderOnce(bitmap);
    gCanvas->m_cullToView = true;
}
BENCHMARK(BM_RenderAllDrawn)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_HitTests(benchmark::State& state)
{
    BuildGraph(Shape::Tree);
    wxBitmap bitmap(kView.x, kView.y, 24);
    RenderOnce(bitmap);
    for (auto _ : state)
    {
        // A miss walks every node; a band over the view visits every node too.
        benchmark::DoNotOptimize(gCanvas->FindTopConnector(wxPoint(-5000, -5000), wxPoint()));
        benchmark::DoNotOptimize(
            gCanvas->SelectNodesInBand(wxPoint(-10, -10), wxPoint(kView.x, kView.y)));
    }
}
BENCHMARK(BM_HitTests)->Unit(benchmark::kMillisecond);

// One mouse motion while dragging a band-selected part of the graph: move pass and repaint.
void BM_DragMotion(benchmark::State& state)
{
    BuildGraph(Shape::Tree);
    wxBitmap bitmap(kView.x, kView.y, 24);
    RenderOnce(bitmap);
    gCanvas->SelectNodesInBand(wxPoint(-10, -10), wxPoint(2000, 2000));
    gCanvas->m_currentNode = gNodeGraph.Nodes[0].get();
    int step = 0;
    for (auto _ : state)
    {
        wxMouseEvent motion(wxEVT_MOTION);
        motion.SetPosition(wxPoint(step % 50, step % 30));
        motion.m_leftDown = true;
        gCanvas->HandleWindowEvent(motion);
        RenderOnce(bitmap);
        ++step;
    }
    gCanvas->m_currentNode = nullptr;
}
BENCHMARK(BM_DragMotion)->Unit(benchmark::kMillisecond);

class BenchApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv))
    {
        std::fprintf(stderr, "cannot start wxWidgets: is there a display (DISPLAY)?\n");
        return 1;
    }
    wxTheApp->CallOnInit();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "RenderBench");
    gCanvas = new SpriteSheetPanel(frame);
    frame->SetClientSize(kView);
    frame->Show();
    wxTheApp->ProcessIdle();

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    gNodeGraph.Clear();
    frame->Destroy();
    wxTheApp->ProcessIdle();
    wxEntryCleanup();
    return 0;
}
