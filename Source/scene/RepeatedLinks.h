// Links that a later link draws over exactly: the same start and end give the same curve and
// arrowhead, so only the last one needs stroking. Leaving the others out changes only the
// antialiased edges of the curve, which no longer darken with every repeat.
#ifndef KESTREL_REPEATEDLINKS_H
#define KESTREL_REPEATEDLINKS_H

#include "scene/ScreenGeometry.h"

#include <vector>

struct LinkEnds
{
    ScreenPoint start; ///< the parent's bottom connector centre
    ScreenPoint end;   ///< the child's top connector centre
};

/// For each link, in drawing order, whether a later one has the same ends.
std::vector<bool> FindRepeatedLinks(const std::vector<LinkEnds>& links);

#endif
