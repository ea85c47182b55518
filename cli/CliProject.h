// A project named on kestrel-cli's command line ("-": standard input), loaded as the editor's
// File > Open loads a file, and the messages that point into its text.
#ifndef KESTREL_CLIPROJECT_H
#define KESTREL_CLIPROJECT_H

#include "files/ProjectReader.h"
#include "model/Node.h"
#include "text/TextPosition.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/// How many problems of one project are listed; one more line counts the rest.
inline constexpr std::size_t kListedProblems = 100;

class CliProject
{
public:
    /// `operand` is a path, or "-" for standard input; `name`, when given, is what messages
    /// call it instead.
    explicit CliProject(const std::string& operand, const std::string& name = {});
    ~CliProject();
    CliProject(const CliProject&) = delete;
    CliProject& operator=(const CliProject&) = delete;

    /// Loads the project, all or nothing; on failure reports why in one line and returns false.
    bool Load();

    /// After a load: reports every reason the export refuses the graph, as many as
    /// kListedProblems and a line that counts the rest. `refusal` is the export's own message,
    /// which stands for all of them should the list come out empty.
    void ReportExportProblems(const std::string& refusal);

    /// After a load: warns about every live node the export would leave out or that repeats a
    /// tag, as many as kListedProblems and a line that counts the rest; returns how many there
    /// are.
    std::size_t ReportExportOmissions();

    /// The name messages give it: its path, or "<stdin>".
    const std::string& Name() const { return m_name; }
    const NodeGraph& Graph() const { return m_graph; }
    /// After a load: TagCount as the file gives it.
    std::uint32_t FileTagCount() const { return m_sources.fileTagCount; }
    /// After a load: the line and column of the "{" of each node at the given places of the
    /// graph's Nodes, in the order asked.
    std::vector<TextPosition> NodePositions(const std::vector<std::size_t>& places);
    /// After a load: where each node of Graph() stands in the text.
    const ProjectSourceMap& Sources() const { return m_sources; }
    /// After a load: the whole text of the project (a file is read again for it).
    const std::string& WholeText();
    NodeGraph& Graph() { return m_graph; }

private:
    bool ReadStandardInput();
    /// Reads the rest of standard input after the first `spilled` bytes, which the unnamed
    /// file holds, and `chunk`, into m_text.
    bool ReadStandardInputIntoMemory(std::uint64_t spilled, std::string chunk);
    void ReportTooLarge();
    /// Reports each listed item of `list` through `reportOne` at the place of its node, and
    /// counts the rest of them, `noun`s, in a note.
    template <class List, class ReportOne>
    void ReportAtNodes(const List& list, const char* noun, const ReportOne& reportOne);
    /// The line and column of `offset`; offsets asked for in rising order cost one pass.
    TextPosition PositionOf(std::size_t offset);
    /// Makes sure the text is there up to `end`, re-reading the file as far as that.
    void ReadTextUpTo(std::size_t end);

    std::string m_path; ///< empty for standard input until it has been read
    std::string m_name;
    bool m_standardInput; ///< the operand was "-" (an empty operand is a path, if none)
    int m_spill = -1;        ///< the unnamed file that holds standard input
    bool m_inMemory = false; ///< standard input is in m_text, whole
    NodeGraph m_graph;
    ProjectSourceMap m_sources;
    /// The start of the file as far as messages needed it: the loader parses a text in
    /// place, so its own copy cannot be counted in.
    std::string m_text;
    std::size_t m_lastOffset = 0;
    TextPosition m_lastPosition;
};

#endif
