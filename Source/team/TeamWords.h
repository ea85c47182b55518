// How the team tools word the values they report.
#ifndef KESTREL_TEAMWORDS_H
#define KESTREL_TEAMWORDS_H

#include <wx/gdicmn.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TaggedProject;

/// `text` in double quotes, as a message can show it.
std::string Quoted(const std::string& text);
/// "(40, 60)".
std::string PointWords(const wxPoint& point);
/// "5, 4, 6", or "none" for an empty list.
std::string TagListWords(const std::vector<std::uint32_t>& tags);
/// `lead`, the node's parent and "as its child N" (N its link order), or nothing for a node
/// without a parent.
std::string PlaceWords(const TaggedProject& project, std::size_t place, const char* lead);

#endif
