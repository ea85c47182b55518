/*
 * Compares two projects and draws the newer one with the differences marked. ChangesCommand
 * settles the format, loads both inputs, diffs them and sorts the result into added, removed and
 * changed places. MarkedTree then passes the picture to WritePicture through the CliPicture
 * interface. An unusable format or input ends the command with kCliUsage before anything is drawn.
 */
#include "ChangesCommand.h"

#include "CliCommands.h"
#include "RenderCommand.h"
#include "TeamInput.h"
#include "render/ChangesPicture.h"
#include "render/PangoText.h"
#include "team/ProjectDiff.h"
#include "team/TaggedProject.h"

#include <algorithm>

namespace
{
/// A move alone leaves a node unmarked: the picture shows where it is now.
ChangeMarks MarksOf(const ProjectDiff& diff)
{
    ChangeMarks marks;
    for (const ProjectChange& change : diff.changes)
        switch (change.kind)
        {
        case ChangeKind::Added:
            marks.added.push_back(change.place);
            break;
        case ChangeKind::Removed:
            marks.removed.push_back(change.place);
            break;
        case ChangeKind::Moved:
            break;
        // Any other kind marks the node as changed. Looking at the last entry is enough to drop
        // repeats: changes at places A, A, B leave A, B.
        default:
            // A node's changes stand together in the list.
            if (marks.changed.empty() || marks.changed.back() != change.place)
                marks.changed.push_back(change.place);
            break;
        }
    return marks;
}

class MarkedTree final : public CliPicture
{
public:
    MarkedTree(NodeGraph& now, NodeGraph& old, const ChangeMarks& marks,
               PangoTextMeasurer& measurer)
        : m_picture(now, old, marks, measurer)
    {
    }

    std::int64_t Width() const override { return m_picture.Width(); }
    std::int64_t Height() const override { return m_picture.Height(); }
    void Paint(ScenePainter& painter) const override
    {
        m_picture.Paint(painter, TreePicture::Unseen::kLeftOut);
    }
    void WriteSvg(std::ostream& out) const override { m_picture.WriteSvg(out); }

private:
    ChangesPicture m_picture;
};
} // namespace

int ChangesCommand(const std::string& old, const std::string& now, const std::string& output,
                   const std::string& format, bool verbose)
{
    const std::string chosen = PictureFormat(output, format);
    if (chosen.empty())
        return kCliUsage;
    TeamInput oldInput(old);
    TeamInput newInput(now);
    // The || stops at the first failure: when the old project cannot be used, the new one is not
    // loaded.
    if (!oldInput.Load(true) || !newInput.Load(true))
        return kCliUsage;
    ChangeMarks marks;
    {
        // Both tagged projects are needed for the comparison alone and are freed at the end of
        // this block, before drawing starts.
        const TaggedProject oldNodes(oldInput.Graph());
        const TaggedProject newNodes(newInput.Graph());
        marks = MarksOf(DiffProjects(oldNodes, newNodes, false));
    }
    PangoTextMeasurer measurer;
    const MarkedTree picture(newInput.Graph(), oldInput.Graph(), marks, measurer);
    return WritePicture(picture, newInput.Name(), output, chosen, verbose);
}
