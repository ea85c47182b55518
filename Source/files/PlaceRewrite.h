// Moving and resizing the nodes of a project in its own text: only the numbers of each node's
// "Position" and "HalfExtent" are written anew, every other byte of the file stays, whatever
// its layout, its other members or its TagCount.
#ifndef KESTREL_PLACEREWRITE_H
#define KESTREL_PLACEREWRITE_H

#include <wx/gdicmn.h>

#include <cstdint>
#include <iosfwd>
#include <string_view>
#include <vector>

/// Where one node goes and how large it is.
struct NodePlace
{
    wxPoint position;
    wxPoint halfExtent;
};

/// Writes `text` to `out` with the first two numbers of each node's "Position" and
/// "HalfExtent" (the first of each member, as a load reads it) replaced by `places`. The node
/// objects begin at `offsets`, in rising order, one for each place. `text` must be a project
/// that loads; false, with nothing written, when a node is not found where an offset says.
bool RewritePlaces(std::string_view text, const std::vector<std::uint32_t>& offsets,
                   const std::vector<NodePlace>& places, std::ostream& out);

#endif
