// The size of every node as it is drawn, worked out in one place. A node's body takes its size
// from its two texts as the node font lays them out (NodeSizeFor); NodeSizes is the one writer of
// that size (Node::HalfExtent) after a load, and every part of the program that needs a node's
// drawn size asks it: the canvas's repaints, hit tests and band selection, the save, and
// kestrel-cli's pictures and layout. The texts are measured by a NodeTextMeasurer: the canvas's
// toolkit, or pango without a display.
#ifndef KESTREL_NODESIZES_H
#define KESTREL_NODESIZES_H

#include "scene/NodePicture.h"

#include <string>

struct Node;
class NodeGraph;

/// The body's size for texts of these extents: at least 100 wide, 1.5 times the title and 20
/// more than the label; the title's height plus 40 plus twice the label's. It grows with
/// either text, so the size for bounds on the extents bounds the size for the extents.
ScreenPoint NodeSizeFor(const NodeTextSizes& texts);

/// Measures a node's two texts in the node font.
class NodeTextMeasurer
{
public:
    /// The extents of the node's title (its type with `linkOrder`) and of its label, with the
    /// strings measured (see MeasuredTexts).
    virtual MeasuredTexts Measure(const Node& node, unsigned linkOrder) = 0;
    /// What Measure would give, when it is known without measuring anything; false when the
    /// texts would have to be measured.
    virtual bool Remembered(const Node& node, unsigned linkOrder, MeasuredTexts& texts) const;

protected:
    NodeTextMeasurer() = default;
    NodeTextMeasurer(const NodeTextMeasurer&) = default;
    NodeTextMeasurer& operator=(const NodeTextMeasurer&) = default;
    ~NodeTextMeasurer() = default;
};

/// A measurer that measures each text by itself and remembers no node: the title is the type
/// with " [", the link order and "]" (NodeTitleText), the label the node's text.
class EachTextMeasurer : public NodeTextMeasurer
{
public:
    /// The extents, with the node's own strings as the strings measured.
    MeasuredTexts Measure(const Node& node, unsigned linkOrder) final;

protected:
    ~EachTextMeasurer() = default;
    /// The extent of the title of a node of type `type` with `linkOrder`.
    virtual TextSize Title(const std::string& type, unsigned linkOrder) = 0;
    /// The extent of the label `text`.
    virtual TextSize Label(const std::string& text) = 0;
};

class NodeSizes
{
public:
    explicit NodeSizes(NodeTextMeasurer& measurer) : m_measurer(measurer) {}

    /// Measures the node's texts, with the title for `linkOrder`, and gives the node the size
    /// they take. Returns what was measured.
    MeasuredTexts Size(Node& node, unsigned linkOrder);
    /// As Size, when the measurer knows the texts without measuring them; otherwise false, and
    /// the node keeps the size it has.
    bool SizeIfRemembered(Node& node, unsigned linkOrder, MeasuredTexts& texts);
    /// Sizes every live node of `graph` with its link order. A deleted node is never drawn
    /// again and keeps the size it had.
    void SizeAll(const NodeGraph& graph);

private:
    static void SetSize(Node& node, const NodeTextSizes& texts);

    NodeTextMeasurer& m_measurer;
};

#endif
