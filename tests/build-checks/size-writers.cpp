// Writers of a node's size, one of which is compiled at a time (see tests/CMakeLists.txt):
// through NodeSizes it compiles; through the size a node shows, or past it to the stored
// value, it must not; nor may a write to a drawn field go round the setter that tells the
// graph.
#include "model/Node.h"
#include "scene/NodeSizes.h"

namespace
{
class OneWidth final : public EachTextMeasurer
{
    TextSize Title(const std::string&, unsigned) override { return {80, 17}; }
    TextSize Label(const std::string&) override { return {}; }
};
} // namespace

void WriteSize(Node& node);
void WriteSize(Node& node)
{
#if defined(KESTREL_WRITE_THROUGH_ACCESSOR)
    node.HalfExtent() = wxPoint(1, 1);
#elif defined(KESTREL_WRITE_STORED_VALUE)
    node.m_halfExtent = wxPoint(1, 1);
#elif defined(KESTREL_WRITE_DRAWN_FIELD)
    node.Position() = wxPoint(1, 1);
#else
    OneWidth measurer;
    NodeSizes(measurer).Size(node, 0);
#endif
}
