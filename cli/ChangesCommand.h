// kestrel-cli render --changes: a picture of a project with what changed since an older
// version marked, for a review.
#ifndef KESTREL_CHANGESCOMMAND_H
#define KESTREL_CHANGESCOMMAND_H

#include <string>

/// Draws `now` as render draws it, with the changes from `old` marked, to `output` in `format`
/// (as RenderCommand). Returns 0, 1 when the picture cannot be written, 2 for a usage error or
/// a project that cannot be used (one that does not load, or whose tags repeat).
int ChangesCommand(const std::string& old, const std::string& now, const std::string& output,
                   const std::string& format, bool verbose);

#endif
