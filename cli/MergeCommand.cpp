/*
 * Loads the base and both sides, merges them in memory and replaces ours with the result, then
 * turns the outcome into an exit status. Whatever can refuse the merge is settled before the
 * output file is opened, and conflicts are reported only after the commit, since their positions
 * point into the text just written.
 */
#include "MergeCommand.h"

#include "CliReport.h"
#include "TeamInput.h"
#include "files/AtomicFile.h"
#include "files/ProjectWriter.h"
#include "model/Node.h"
#include "team/ProjectMerge.h"
#include "team/TaggedProject.h"

#include <sys/stat.h>

namespace
{
const char kStandardInputOperand[] = "-";
}

int MergeCommand(const std::string& base, const std::string& ours, const std::string& theirs,
                 const std::string& name)
{
    // The result replaces ours: /dev/null, a pipe or any other file that is not a regular one
    // must not be replaced by one.
    struct stat info
    {
    };
    // A path that stat cannot read passes this test and is left for Load to deal with. Base and
    // theirs are only read, so they need no such test.
    if (ours == kStandardInputOperand ||
        (::stat(ours.c_str(), &info) == 0 && !S_ISREG(info.st_mode)))
    {
        ReportFileError(ours == kStandardInputOperand ? std::string(kStandardInputName) : ours,
                        "merge writes its result over ours, which must be a regular file");
        return kMergeTrouble;
    }
    TeamInput baseInput(base);
    TeamInput oursInput(ours, name);
    TeamInput theirsInput(theirs);
    // Nodes are matched by tag, so each input must have unique ones. The first input that fails
    // ends the chain, and those after it are not loaded.
    if (!baseInput.Load(true) || !oursInput.Load(true) || !theirsInput.Load(true))
        return kMergeTrouble;

    const TaggedProject baseNodes(baseInput.Graph());
    const TaggedProject oursNodes(oursInput.Graph());
    const TaggedProject theirsNodes(theirsInput.Graph());
    NodeGraph merged;
    const MergeOutcome outcome =
        MergeProjects({baseNodes, baseInput.FileTagCount()}, {oursNodes, oursInput.FileTagCount()},
                      {theirsNodes, theirsInput.FileTagCount()}, merged);
    if (outcome.tagsRanOut)
    {
        ReportFileError(oursInput.Name(),
                        "theirs' new nodes need fresh tags, and no tag above those of either "
                        "side is free");
        return kMergeTrouble;
    }

    // Opened only once there is a merge to write, so that no earlier return touches ours.
    AtomicFileWriter file(ours);
    bool written = file.IsOpen();
    if (written)
    {
        SaveProjectJson(file.Stream(), merged);
        written = file.Commit();
    }
    if (!written)
    {
        ReportFileError(oursInput.Name(), "cannot write the merge: " + file.Error());
        return kMergeTrouble;
    }
    // A conflict that belongs to no node gets a default position in place of one in the file.
    for (const MergeConflict& conflict : outcome.conflicts)
        ReportErrorAt(oursInput.Name(),
                      conflict.place == kNoNode ? TextPosition()
                                                : WrittenNodePosition(conflict.place),
                      conflict.message);
    return outcome.conflicts.empty() ? kMergeClean : kMergeConflicts;
}
