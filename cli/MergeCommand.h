// kestrel-cli merge: the three-way merge of a project, for use as git's merge driver.
#ifndef KESTREL_MERGECOMMAND_H
#define KESTREL_MERGECOMMAND_H

#include <string>

/// Exit statuses of merge, as git's merge drivers have them.
enum MergeStatus
{
    kMergeClean = 0,
    kMergeConflicts = 1,
    kMergeTrouble = 2
};

/// Merges `theirs` into `ours` from `base` and writes the result over `ours`, atomically, as
/// the editor saves. Conflicts keep ours' value and are reported one line each, pointing into
/// the written file; `name`, when not empty, is what messages call it. Any input that does not
/// load leaves `ours` as it was.
int MergeCommand(const std::string& base, const std::string& ours, const std::string& theirs,
                 const std::string& name);

#endif
