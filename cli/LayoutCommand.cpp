/*
 * Recomputes where the nodes of a project stand and how large they are, then puts the new values
 * into the project's original text instead of saving the graph afresh. The import command shares
 * the measuring and layout step.
 */
#include "LayoutCommand.h"

#include "CliCommands.h"
#include "CliOutput.h"
#include "CliProject.h"
#include "CliReport.h"
#include "files/PlaceRewrite.h"
#include "layout/GraphLayout.h"
#include "model/Node.h"
#include "render/PangoText.h"
#include "scene/NodeSizes.h"

bool MeasureAndLayOut(NodeGraph& graph, const std::string& name)
{
    // Sizes must be set before LayOutGraph runs, or it would place the nodes by their old extents.
    PangoTextMeasurer measurer;
    // Every node at the size the canvas draws it, as a save from the editor writes it.
    NodeSizes(measurer).SizeAll(graph);
    std::string error;
    if (!LayOutGraph(graph, error))
    {
        ReportFileError(name, error);
        return false;
    }
    return true;
}

int LayoutCommand(const std::string& projectOperand, const std::string& output, bool verbose)
{
    CliProject project(projectOperand);
    if (!project.Load())
        return kCliFailure;
    if (!MeasureAndLayOut(project.Graph(), project.Name()))
        return kCliFailure;

    const auto& nodes = project.Graph().Nodes;
    std::vector<NodePlace> places;
    std::vector<std::uint32_t> offsets;
    places.reserve(nodes.size());
    offsets.reserve(nodes.size());
    // Entry i of places and of offsets must describe the same node, so this relies on the graph's
    // nodes and the recorded sources having the same order, also after the layout.
    for (std::size_t i = 0; i < nodes.size(); ++i)
    {
        places.push_back({nodes[i]->Position(), nodes[i]->HalfExtent()});
        offsets.push_back(project.Sources().nodes[i].offset);
    }
    const std::string& text = project.WholeText();
    // Without an output the project operand is the target, so "-" alone reads standard input and
    // writes standard output.
    const std::string& target = output.empty() ? projectOperand : output;
    const bool written =
        WriteCliOutput(target, "cannot write the project",
                       [&](std::ostream& out)
                       {
                           // Returning false tells WriteCliOutput that the content failed; the
                           // reason is reported here.
                           if (RewritePlaces(text, offsets, places, out))
                               return true;
                           ReportFileError(project.Name(), "the file changed while it was read");
                           return false;
                       });
    if (!written)
        return kCliFailure;
    if (verbose)
        ReportDone(project.Name(), "laid out to " + (target == "-" ? "standard output" : target));
    return kCliSuccess;
}
