#include "DiffCommand.h"

#include "CliCommands.h"
#include "CliReport.h"
#include "TeamInput.h"
#include "team/ProjectDiff.h"
#include "team/ProjectOutline.h"
#include "team/TaggedProject.h"

#include <cerrno>
#include <iostream>

namespace
{
/// The arguments git gives an external diff command.
constexpr std::size_t kGitDiffArguments = 7;

/// Prints each change as FILE:LINE:COLUMN: note: MESSAGE, then the count of moves when they
/// were not listed. Returns whether anything but positions and sizes differs (or, when
/// `positions`, anything at all).
bool PrintChanges(TeamInput& old, TeamInput& now, bool positions)
{
    const TaggedProject oldNodes(old.Graph());
    const TaggedProject newNodes(now.Graph());
    const ProjectDiff diff = DiffProjects(oldNodes, newNodes, positions);
    std::vector<std::size_t> oldPlaces;
    std::vector<std::size_t> newPlaces;
    for (const ProjectChange& change : diff.changes)
        (change.InOld() ? oldPlaces : newPlaces).push_back(change.place);
    const std::vector<TextPosition> oldAt = old.NodePositions(oldPlaces);
    const std::vector<TextPosition> newAt = now.NodePositions(newPlaces);
    std::size_t nextOld = 0;
    std::size_t nextNew = 0;
    bool differs = false;
    std::string line;
    for (const ProjectChange& change : diff.changes)
    {
        const TextPosition& at = change.InOld() ? oldAt[nextOld++] : newAt[nextNew++];
        line = (change.InOld() ? old : now).Name() + ":" + std::to_string(at.line) + ":" +
               std::to_string(at.column) + ": note: " + change.message + "\n";
        std::cout << line;
        differs = differs || change.kind != ChangeKind::Moved || positions;
    }
    if (diff.moves > 0 && !positions)
        std::cout << now.Name() << ": note: " << diff.moves
                  << (diff.moves == 1 ? " node moved" : " nodes moved")
                  << " (--positions lists them)\n";
    return differs;
}
} // namespace

int DiffCommand(const std::vector<std::string>& files, bool positions)
{
    if (files.size() == 1)
    {
        // git asks this way about a file with unresolved conflicts, which need not load.
        errno = 0;
        std::cout << "* Unmerged path " << files[0] << "\n";
        return FinishStandardOutput() ? kDiffSame : kDiffTrouble;
    }
    const bool git = files.size() == kGitDiffArguments;
    if (files.size() != 2 && !git)
        return UsageError("diff takes two projects (or the seven arguments of git's diff)");
    TeamInput old(git ? files[1] : files[0], git ? "a/" + files[0] : std::string());
    TeamInput now(git ? files[4] : files[1], git ? "b/" + files[0] : std::string());
    if (!old.Load(true) || !now.Load(true))
        return kDiffTrouble;
    errno = 0;
    if (git)
        std::cout << "diff --kestrel a/" << files[0] << " b/" << files[0] << "\n";
    const bool differs = PrintChanges(old, now, positions);
    if (!FinishStandardOutput())
        return kDiffTrouble;
    // git stops at an external diff that exits with anything but 0.
    return differs && !git ? kDiffDiffers : kDiffSame;
}

int OutlineCommand(const std::string& project)
{
    TeamInput input(project);
    if (!input.Load(false))
        return kCliFailure;
    errno = 0;
    WriteOutline(std::cout, input.Graph());
    return FinishStandardOutput() ? kCliSuccess : kCliFailure;
}
