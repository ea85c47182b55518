// kestrel-cli diff and outline: what changed between two projects, in words, and a project as
// an outline that line diffs can compare.
#ifndef KESTREL_DIFFCOMMAND_H
#define KESTREL_DIFFCOMMAND_H

#include <string>
#include <vector>

/// Exit statuses of diff, as diff(1) has them.
enum DiffStatus
{
    kDiffSame = 0,
    kDiffDiffers = 1,
    kDiffTrouble = 2
};

/// `files` is OLD NEW, or the seven arguments git passes an external diff (PATH OLD-FILE
/// OLD-HEX OLD-MODE NEW-FILE NEW-HEX NEW-MODE), or git's one (PATH) for an unmerged file.
/// The changes go to standard output, one line each.
int DiffCommand(const std::vector<std::string>& files, bool positions);

/// Writes the outline of `project` to standard output.
int OutlineCommand(const std::string& project);

#endif
