// Repaint and hit-test costs on large graphs, and the drawing goals as ratios against
// baselines measured in the same run. Needs a display (xvfb-run works):
//   xvfb-run -a -s '-screen 0 1600x1200x24' build/bench/RenderBench
#include "CanvasBenchMain.h"
#include "canvas/CanvasProbe.h"
#include "ConsoleColour.h"
#include "canvas/LinkShape.h"
#include "canvas/NodeDraw.h"
#include "canvas/SpriteSheetPanel.h"
#include "files/ProjectReader.h"
#include "files/ProjectWriter.h"
#include "model/Node.h"
#include "scene/RepeatedLinks.h"

#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/utils.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr int kNodes = 100000;
const wxSize kView(1040, 600);

SpriteSheetPanel* gCanvas = nullptr;

void SendMouse(wxEventType type, const wxPoint& at, bool leftDown);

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
        node->SetNodeText(labels[i % 5]);
        if (i > 0)
            gNodeGraph.Nodes[static_cast<size_t>(shape == Shape::Wide ? 0 : (i - 1) / 4)]->AddChild(node);
        if (shape == Shape::Wide)
            node->SetPosition(wxPoint((i % 400) * 180, (i / 400) * 130 + (i > 0 ? 200 : 0)));
    }
    gNodeGraph.Nodes[0]->SetHead(true);
    if (shape == Shape::Tree)
    {
        // Children come after their parents in Nodes, so a backward pass places every subtree
        // before its parent is centred over it; leaves take the next free column.
        int column = 0;
        std::vector<int> depth(kNodes, 0);
        for (int i = 1; i < kNodes; ++i)
            depth[static_cast<size_t>(i)] = depth[static_cast<size_t>((i - 1) / 4)] + 1;
        std::vector<Node*> order;
        std::vector<Node*> stack{gNodeGraph.Nodes[0].get()};
        while (!stack.empty())
        {
            Node* node = stack.back();
            stack.pop_back();
            order.push_back(node);
            for (auto it = node->Children().rbegin(); it != node->Children().rend(); ++it)
                stack.push_back(*it);
        }
        for (Node* node : order)
            if (node->Children().empty())
                node->SetPosition(wxPoint(130 * column++, node->Position().y));
        for (int i = kNodes - 1; i >= 0; --i)
        {
            Node* node = gNodeGraph.Nodes[static_cast<size_t>(i)].get();
            if (!node->Children().empty())
                node->SetPosition(wxPoint((node->Children().front()->Position().x +
                                           node->Children().back()->Position().x) /
                                              2,
                                          node->Position().y));
            node->SetPosition(
                wxPoint(node->Position().x, 40 + 160 * depth[static_cast<size_t>(i)]));
        }
    }
}

/// A repaint as the window's paint event makes it.
void RenderOnce(wxBitmap& bitmap)
{
    wxMemoryDC dc(bitmap);
    gCanvas->Paint(dc);
}

void BM_Render(benchmark::State& state)
{
    BuildGraph(static_cast<Shape>(state.range(0)));
    const bool cold = state.range(1) != 0;
    const bool panned = state.range(2) != 0;
    wxBitmap bitmap(kView.x, kView.y, 24);
    CanvasProbe(*gCanvas).m_showGrid = true;
    // Panned into the middle of the graph, away from the first node, at the deepest rows
    // of the tree.
    const Node* middle = gNodeGraph.Nodes[kNodes / 2 + 1].get();
    gCanvas->m_panOffset = panned ? wxPoint(kView.x / 2, kView.y - 100) - middle->Position()
                                  : wxPoint(100, 100) - gNodeGraph.Nodes[0]->Position();
    CanvasProbe(*gCanvas).m_cullToView = true;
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
    CanvasProbe(*gCanvas).m_cullToView = false;
    RenderOnce(bitmap);
    for (auto _ : state)
        RenderOnce(bitmap);
    CanvasProbe(*gCanvas).m_cullToView = true;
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

// One drag step through the window's own paint event: the motion asks for a repaint, Update
// makes the toolkit send wxEVT_PAINT to the canvas at once, as a real drag's motion does, and
// the step ends when the X server has put the frame on the window (asking where the pointer is
// needs its answer, and the server handles one client's requests in order). The graph: a grid
// of `nodes` nodes, each the child of the one above it, the dragged node in the view's middle.
/// A grid of `nodes` nodes, each the child of the one above it, shown in the benchmark's window
/// with the returned node in the view's middle, the whole view drawn; nullptr when no paint
/// event reached the canvas.
Node* ShowLinkedGrid(int nodes)
{
    gNodeGraph.Clear();
    int columns = 1;
    while (columns * columns < nodes)
        ++columns;
    for (int i = 0; i < nodes; ++i)
    {
        Node* node = gNodeGraph.CreateNode(i % 2 ? "Sequence" : "Selector");
        node->SetNodeText(i % 3 ? "" : "Patrol");
        node->SetPosition(wxPoint((i % columns) * 130, (i / columns) * 160));
        const int parent = i >= columns ? i - columns : i - 1;
        if (parent >= 0)
            gNodeGraph.Nodes[static_cast<size_t>(parent)]->AddChild(node);
    }
    gNodeGraph.Nodes[0]->SetHead(true);
    Node* middle = gNodeGraph.Nodes[static_cast<size_t>(nodes / 2 + columns / 2)].get();
    gCanvas->m_panOffset = wxPoint(kView.x / 2, kView.y / 2) - middle->Position();
    CanvasProbe(*gCanvas).m_showGrid = false;
    CanvasProbe(*gCanvas).m_cullToView = true;
    for (const auto& node : gNodeGraph.Nodes)
        node->DragOrigin = node->Position();
    // The window is mapped, and paint events reach it, once the toolkit's events are handled.
    for (int round = 0; round < 4; ++round)
    {
        wxYield();
        while (wxTheApp->ProcessIdle())
        {
        }
    }
    // The whole view drawn again, so that the paint shows it reached the canvas.
    gCanvas->DropKeptLayers();
    gCanvas->Refresh();
    gCanvas->Update();
    return gCanvas->LastPaint().nodes == 0 ? nullptr : middle;
}

void BM_DragStepThroughPaintEvents(benchmark::State& state)
{
    const int nodes = static_cast<int>(state.range(0));
    Node* dragged = ShowLinkedGrid(nodes);
    if (dragged == nullptr)
    {
        state.SkipWithError("the window received no paint event");
        return;
    }
    const wxPoint press = BodyRect(*dragged, gCanvas->m_panOffset).GetPosition() + wxPoint(30, 30);
    SendMouse(wxEVT_LEFT_DOWN, press, true);
    gCanvas->Update();
    wxGetMousePosition();
    int step = 0;
    for (auto _ : state)
    {
        ++step;
        SendMouse(wxEVT_MOTION, press + wxPoint(step % 2 ? 7 : 3, step % 2 ? 4 : 9), true);
        gCanvas->Update();
        wxGetMousePosition();
    }
    if (dragged->Position() == dragged->DragOrigin)
        state.SkipWithError("the drag did not move the node");
    state.SetLabel(std::to_string(nodes) + " nodes (drew " +
                   std::to_string(gCanvas->LastPaint().nodes) + " nodes, " +
                   std::to_string(gCanvas->LastPaint().links) + " links)");
    SendMouse(wxEVT_LEFT_UP, press, false);
    gCanvas->Update();
    gCanvas->m_panOffset = wxPoint(0, 0);
}
BENCHMARK(BM_DragStepThroughPaintEvents)
    ->Arg(10000)
    ->Arg(50000)
    ->Arg(200000)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// A label typed in the properties panel, as the panel writes it, and the paint event that
// follows, in the same grid: the canvas hears of the one node from the graph.
void BM_LabelEditThroughPaintEvents(benchmark::State& state)
{
    const int nodes = static_cast<int>(state.range(0));
    Node* edited = ShowLinkedGrid(nodes);
    if (edited == nullptr)
    {
        state.SkipWithError("the window received no paint event");
        return;
    }
    int step = 0;
    for (auto _ : state)
    {
        edited->SetNodeText(++step % 2 ? "Patrol the walls" : "Guard");
        gCanvas->Refresh();
        gCanvas->Update();
        wxGetMousePosition();
    }
    if (gCanvas->LastPaint().nodes == 0)
        state.SkipWithError("the edit drew nothing");
    state.SetLabel(std::to_string(nodes) + " nodes");
    gCanvas->m_panOffset = wxPoint(0, 0);
}
BENCHMARK(BM_LabelEditThroughPaintEvents)
    ->Arg(10000)
    ->Arg(200000)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// --- Scenes of the drawing goals: each against a baseline that shows about as much ---------

// Every node of the 40-node tree one per spot, spots on an 8 x 5 grid inside the view; the
// piled scene stacks 2,500 copies of that tree on the same spots, so that every link runs
// between spots and all but the top node of each pile is hidden: both show the same picture.
constexpr int kSpots = 40;

void BuildPiled(int copies)
{
    gNodeGraph.Clear();
    const char* const labels[] = {"", "Patrol", "Attack", "Find target", "Flee"};
    for (int copy = 0; copy < copies; ++copy)
        for (int k = 0; k < kSpots; ++k)
        {
            const bool leaf = 3 * k + 1 >= kSpots;
            Node* node = gNodeGraph.CreateNode(leaf ? "Action" : "Selector");
            node->SetNodeText(labels[k % 5]);
            node->SetPosition(wxPoint(10 + (k % 8) * 128, 25 + (k / 8) * 115));
            if (k > 0)
                gNodeGraph.Nodes[static_cast<size_t>(copy * kSpots + (k - 1) / 3)]->AddChild(node);
        }
    gNodeGraph.Nodes[0]->SetHead(true);
}

// One parent with kWideChildren children in rows below it, or a chain through the same
// positions (each node the child of the one before).
constexpr int kWideChildren = 50000;

void BuildWide(bool chain)
{
    gNodeGraph.Clear();
    for (int i = 0; i <= kWideChildren; ++i)
    {
        Node* node = gNodeGraph.CreateNode(i == 0 || chain ? "Selector" : "Action");
        node->SetNodeText(i % 3 ? "" : "Patrol");
        node->SetPosition(i == 0 ? wxPoint(0, 0)
                                 : wxPoint(((i - 1) % 400) * 180, ((i - 1) / 400) * 130 + 200));
        if (i > 0)
            gNodeGraph.Nodes[static_cast<size_t>(chain ? i - 1 : 0)]->AddChild(node);
    }
    gNodeGraph.Nodes[0]->SetHead(true);
}

// Spread nodes on a grid, each the child of the node above it (the top row a chain), with
// the view showing a block of 10 x 10 in the middle; "alone" keeps only the nodes near that
// block, so that both draw the same picture.
constexpr int kSpreadColumns = 316;
const wxPoint kSpreadSpacing(104, 60);
const wxPoint kSpreadViewCell(150, 150);

void BuildSpread(bool alone)
{
    gNodeGraph.Clear();
    std::vector<Node*> byCell(static_cast<size_t>(kNodes), nullptr);
    for (int i = 0; i < kNodes; ++i)
    {
        const int col = i % kSpreadColumns;
        const int row = i / kSpreadColumns;
        if (alone && (col < kSpreadViewCell.x - 3 || col > kSpreadViewCell.x + 12 ||
                      row < kSpreadViewCell.y - 4 || row > kSpreadViewCell.y + 13))
            continue;
        Node* node = gNodeGraph.CreateNode(row % 2 ? "Sequence" : "Selector");
        node->SetPosition(wxPoint(col * kSpreadSpacing.x, row * kSpreadSpacing.y));
        byCell[static_cast<size_t>(i)] = node;
        Node* parent = row > 0 ? byCell[static_cast<size_t>(i - kSpreadColumns)]
                               : (col > 0 ? byCell[static_cast<size_t>(i - 1)] : nullptr);
        if (parent != nullptr)
            parent->AddChild(node);
    }
    gNodeGraph.Nodes[0]->SetHead(true);
}

enum class Scene
{
    Piled,
    PiledAlone,
    WideParent,
    Chain,
    WideParentPanned,
    ChainPanned,
    Spread,
    SpreadAlone,
    WideParentPan10,
    ChainPan10,
    FanDragOther,
    SmallDrag,
    FanDragParent,
    FanParentLinksStroked,
    FanPanStripStroked,
    FirstPaintAfterOpen,
    WarmRedrawAfterOpen,
    FanDragChild,
};

const char* SceneName(Scene scene)
{
    switch (scene)
    {
    case Scene::Piled:
        return "100,000 piled on 40 spots";
    case Scene::PiledAlone:
        return "40 nodes, one per spot";
    case Scene::WideParent:
        return "50,000-child parent in view";
    case Scene::Chain:
        return "50,000-node chain, same view";
    case Scene::WideParentPanned:
        return "50,000-child parent, panned to its children";
    case Scene::ChainPanned:
        return "50,000-node chain, same panned view";
    case Scene::Spread:
        return "100 visible among 100,000";
    case Scene::SpreadAlone:
        return "the 100 alone";
    case Scene::WideParentPan10:
        return "pan by 10 px, 50,000-child parent in view";
    case Scene::ChainPan10:
        return "pan by 10 px, 50,000-node chain";
    case Scene::FanDragOther:
        return "drag step of a node off the fan, fan in view";
    case Scene::SmallDrag:
        return "drag step in a 100-node project";
    case Scene::FanDragParent:
        return "drag step of the fan's parent";
    case Scene::FanParentLinksStroked:
        return "stroking the parent's visible links once";
    case Scene::FanPanStripStroked:
        return "stroking the links a 10-px pan brings in, once";
    case Scene::FirstPaintAfterOpen:
        return "first paint after Open, 100,000 labels";
    case Scene::WarmRedrawAfterOpen:
        return "a warm redraw of the same view";
    case Scene::FanDragChild:
        return "drag step of a child of the fan";
    }
    return "";
}

// The spread grid with a label of its own on every node, as text to open.
std::string gDistinctLabelsProject;

void BuildScene(Scene scene)
{
    wxPoint pan(0, 0);
    switch (scene)
    {
    case Scene::Piled:
        BuildPiled(kNodes / kSpots);
        break;
    case Scene::PiledAlone:
        BuildPiled(1);
        break;
    case Scene::WideParent:
    case Scene::Chain:
    case Scene::WideParentPan10:
    case Scene::ChainPan10:
    case Scene::FanDragParent:
    case Scene::FanDragChild:
    case Scene::FanParentLinksStroked:
    case Scene::FanPanStripStroked:
        BuildWide(scene == Scene::Chain || scene == Scene::ChainPan10);
        pan = wxPoint(100, 100);
        break;
    case Scene::FanDragOther:
    {
        BuildWide(false);
        // A node of its own, linked to nothing, beside the parent.
        Node* other = gNodeGraph.CreateNode("Selector");
        other->SetPosition(wxPoint(500, -60));
        pan = wxPoint(100, 100);
        break;
    }
    case Scene::SmallDrag:
        gNodeGraph.Clear();
        for (int i = 0; i < 100; ++i)
        {
            Node* node = gNodeGraph.CreateNode(i % 2 ? "Sequence" : "Selector");
            node->SetNodeText(i % 3 ? "" : "Patrol");
            node->SetPosition(wxPoint((i % 10) * 104, (i / 10) * 60));
            if (i >= 10)
                gNodeGraph.Nodes[static_cast<size_t>(i - 10)]->AddChild(node);
            else if (i > 0)
                gNodeGraph.Nodes[static_cast<size_t>(i - 1)]->AddChild(node);
        }
        gNodeGraph.Nodes[0]->SetHead(true);
        pan = wxPoint(20, 20);
        break;
    case Scene::WideParentPanned:
    case Scene::ChainPanned:
        BuildWide(scene == Scene::ChainPanned);
        pan = wxPoint(kView.x / 2, kView.y / 2) - gNodeGraph.Nodes[kWideChildren / 2]->Position();
        break;
    case Scene::Spread:
    case Scene::SpreadAlone:
        BuildSpread(scene == Scene::SpreadAlone);
        pan = wxPoint(20, 20) -
              wxPoint(kSpreadViewCell.x * kSpreadSpacing.x, kSpreadViewCell.y * kSpreadSpacing.y);
        break;
    case Scene::FirstPaintAfterOpen:
    case Scene::WarmRedrawAfterOpen:
    {
        if (gDistinctLabelsProject.empty())
        {
            BuildSpread(false);
            for (const auto& node : gNodeGraph.Nodes)
                node->SetNodeText("label " + std::to_string(node->Tag));
            std::ostringstream out;
            SaveProjectJson(out, gNodeGraph);
            gDistinctLabelsProject = out.str();
        }
        std::string text = gDistinctLabelsProject;
        LoadProjectText(text, gNodeGraph);
        pan = wxPoint(20, 20) -
              wxPoint(kSpreadViewCell.x * kSpreadSpacing.x, kSpreadViewCell.y * kSpreadSpacing.y);
        break;
    }
    }
    gCanvas->m_panOffset = pan;
    CanvasProbe(*gCanvas).m_showGrid = false;
    CanvasProbe(*gCanvas).m_cullToView = true;
}

void SendMouse(wxEventType type, const wxPoint& at, bool leftDown)
{
    wxMouseEvent event(type);
    event.SetPosition(at);
    event.m_leftDown = leftDown;
    event.SetEventObject(gCanvas);
    gCanvas->HandleWindowEvent(event);
}

void BM_Scene(benchmark::State& state)
{
    const auto scene = static_cast<Scene>(state.range(0));
    // Scenes where nothing changes either copy the kept picture (0) or draw the whole view
    // again from the kept records (1), which is the work a repaint of them does.
    const bool redrawn = state.range(1) != 0;
    BuildScene(scene);
    wxBitmap bitmap(kView.x, kView.y, 24);
    RenderOnce(bitmap); // the first paint measures the texts
    const wxPoint pan = gCanvas->m_panOffset;
    Node* dragged = nullptr;
    if (scene == Scene::FanDragOther)
        dragged = gNodeGraph.Nodes.back().get();
    if (scene == Scene::SmallDrag)
        dragged = gNodeGraph.Nodes[44].get();
    if (scene == Scene::FanDragParent)
        dragged = gNodeGraph.Nodes[0].get();
    if (scene == Scene::FanDragChild)
        dragged = gNodeGraph.Nodes[1].get();
    wxPoint press;
    if (dragged != nullptr)
    {
        press = BodyRect(*dragged, pan).GetPosition() + wxPoint(30, 30);
        SendMouse(wxEVT_LEFT_DOWN, press, true);
        RenderOnce(bitmap);
    }
    // The links of the parent that reach the view, with the parent selected as in its drag.
    std::vector<LinkEnds> stroked;
    if (scene == Scene::FanParentLinksStroked)
    {
        const Node& parent = *gNodeGraph.Nodes[0];
        const wxRect view(wxPoint(0, 0), kView);
        for (const Node* child : parent.Children())
        {
            const LinkEnds ends{LinkStart(parent, pan), LinkEnd(*child, pan)};
            if (LinkReaches(ends.start, ends.end, view))
                stroked.push_back(ends);
        }
        gNodeGraph.Nodes[0]->SetSelected(true);
    }
    // The links that cross the strip at the right edge, which comes into view when the pan
    // moves the picture 10 px left: what such a pan must stroke again at the least.
    const wxRect strip(kView.x - 10, 0, 10, kView.y);
    if (scene == Scene::FanPanStripStroked)
    {
        const Node& parent = *gNodeGraph.Nodes[0];
        const wxPoint moved = pan + wxPoint(-10, 0);
        for (const Node* child : parent.Children())
        {
            const LinkEnds ends{LinkStart(parent, moved), LinkEnd(*child, moved)};
            if (LinkReaches(ends.start, ends.end, strip))
                stroked.push_back(ends);
        }
    }
    int step = 0;
    for (auto _ : state)
    {
        ++step;
        switch (scene)
        {
        case Scene::WideParentPan10:
        case Scene::ChainPan10:
            // A pan is the canvas's own: the middle button's motions change nothing else.
            gCanvas->m_panOffset = pan + wxPoint(step % 2 ? -10 : 0, 0);
            RenderOnce(bitmap);
            break;
        case Scene::FanDragOther:
        case Scene::SmallDrag:
        case Scene::FanDragParent:
        case Scene::FanDragChild:
            SendMouse(wxEVT_MOTION, press + wxPoint(step % 2 ? 7 : 3, step % 2 ? 4 : 9), true);
            RenderOnce(bitmap);
            break;
        case Scene::FanParentLinksStroked:
        case Scene::FanPanStripStroked:
        {
            wxMemoryDC dc(bitmap);
            if (scene == Scene::FanPanStripStroked)
                dc.SetClippingRegion(strip);
            for (const LinkEnds& ends : stroked)
                DrawNodeLink(dc, *gNodeGraph.Nodes[0], ends.start, ends.end);
            break;
        }
        case Scene::WarmRedrawAfterOpen:
            gCanvas->DropKeptLayers();
            RenderOnce(bitmap);
            break;
        case Scene::FirstPaintAfterOpen:
        {
            state.PauseTiming();
            std::string text = gDistinctLabelsProject;
            LoadProjectText(text, gNodeGraph);
            // Labels never seen before, as in a project just opened.
            gCanvas->GetRenderState().Extents().Clear();
            state.ResumeTiming();
            // The first repaint after Open records every node.
            RenderOnce(bitmap);
            break;
        }
        default:
            // Nothing changed: a paint event, as when the window is uncovered.
            if (redrawn)
                gCanvas->DropKeptLayers();
            RenderOnce(bitmap);
            break;
        }
    }
    if (dragged != nullptr)
        SendMouse(wxEVT_LEFT_UP, press, false);
    state.SetLabel(std::string(SceneName(scene)) + (redrawn ? ", view redrawn" : "") + " (drew " +
                   std::to_string(gCanvas->LastPaint().nodes) + " nodes, " +
                   std::to_string(gCanvas->LastPaint().links) + " links)");
    gCanvas->m_panOffset = wxPoint(0, 0);
}
/// The scenes, then again those where nothing changes with the whole view redrawn.
void SceneArguments(benchmark::internal::Benchmark* b)
{
    for (int scene = 0; scene <= static_cast<int>(Scene::FanDragChild); ++scene)
        b->Args({scene, 0});
    for (const Scene scene :
         {Scene::Piled, Scene::PiledAlone, Scene::WideParent, Scene::Chain, Scene::WideParentPanned,
          Scene::ChainPanned, Scene::Spread, Scene::SpreadAlone})
        b->Args({static_cast<int>(scene), 1});
}
BENCHMARK(BM_Scene)
    ->Apply(SceneArguments)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// Prints the drawing goals as ratios of medians from this run, after the usual table.
class GoalReporter : public benchmark::ConsoleReporter
{
public:
    explicit GoalReporter(OutputOptions options) : ConsoleReporter(options) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.aggregate_name == "median")
                m_medians[run.run_name.function_name + "/" + run.run_name.args] =
                    run.GetAdjustedRealTime();
    }

    void PrintGoals() const
    {
        // Only scenes that draw: where nothing changes, both sides of a ratio would only copy
        // the kept picture, so those goals are measured with the view redrawn.
        struct Goal
        {
            Scene measure, baseline;
            bool redrawn;
            double limit;
        };
        const Goal goals[] = {{Scene::Piled, Scene::PiledAlone, true, 4},
                              {Scene::WideParentPanned, Scene::ChainPanned, true, 2},
                              {Scene::WideParentPan10, Scene::ChainPan10, false, 3},
                              {Scene::FanDragOther, Scene::SmallDrag, false, 3},
                              {Scene::FanDragParent, Scene::FanParentLinksStroked, false, 1.5},
                              {Scene::Spread, Scene::SpreadAlone, true, 1.05},
                              {Scene::FirstPaintAfterOpen, Scene::WarmRedrawAfterOpen, false, 3}};
        std::printf("\nDrawing goals (medians of this run):\n");
        for (const Goal& goal : goals)
        {
            const double measure = SceneMedian(goal.measure, goal.redrawn);
            const double baseline = SceneMedian(goal.baseline, goal.redrawn);
            if (measure <= 0 || baseline <= 0)
                continue;
            std::printf("  %-45s / %-41s = %8.2f  (goal <= %.2f)%s\n", SceneName(goal.measure),
                        SceneName(goal.baseline), measure / baseline, goal.limit,
                        goal.redrawn ? ", view redrawn" : "");
        }
        // The fan's pan has a floor: every link crossing the strip it brings in is stroked
        // again, each at least once.
        const double strip = SceneMedian(Scene::FanPanStripStroked, false);
        const double chainPan = SceneMedian(Scene::ChainPan10, false);
        if (strip > 0 && chainPan > 0)
            std::printf("  its floor: %-40s / the chain's pan = %8.2f\n",
                        SceneName(Scene::FanPanStripStroked), strip / chainPan);
        // A child's moved link meets every link of the fan at the parent's connector.
        const double child = SceneMedian(Scene::FanDragChild, false);
        const double stroked = SceneMedian(Scene::FanParentLinksStroked, false);
        if (child > 0 && stroked > 0)
            std::printf("  %-45s / %-41s = %8.2f\n", SceneName(Scene::FanDragChild),
                        SceneName(Scene::FanParentLinksStroked), child / stroked);
        const double small = Median("BM_DragStepThroughPaintEvents", "10000");
        const double large = Median("BM_DragStepThroughPaintEvents", "200000");
        if (small > 0 && large > 0)
            std::printf("  drag step through paint events, 200,000 / 10,000 nodes = %.2f  (goal <= "
                        "1.50); at 200,000: %.2f ms (goal <= 8 ms)\n",
                        large / small, large);
    }

private:
    double Median(const std::string& function, const std::string& args) const
    {
        const auto found = m_medians.find(function + "/" + args);
        return found == m_medians.end() ? 0 : found->second;
    }
    double SceneMedian(Scene scene, bool redrawn) const
    {
        return Median("BM_Scene",
                      std::to_string(static_cast<int>(scene)) + "/" + (redrawn ? "1" : "0"));
    }

    std::map<std::string, double> m_medians;
};
} // namespace

int main(int argc, char** argv)
{
    const auto options = ConsoleOptions(argc, argv);
    benchmark::Initialize(&argc, argv);
    return CanvasBench::RunOnCanvas(argc, argv, "RenderBench", kView,
                                    [options](SpriteSheetPanel* canvas)
                                    {
                                        gCanvas = canvas;
                                        GoalReporter reporter(options);
                                        benchmark::RunSpecifiedBenchmarks(&reporter);
                                        reporter.PrintGoals();
                                        benchmark::Shutdown();
                                    });
}
