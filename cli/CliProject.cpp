#include "CliProject.h"

#include "CliReport.h"
#include "Diagnostics.h"
#include "JsonMistakes.h"
#include "files/ExportOmissions.h"
#include "files/ExportProblems.h"
#include "files/FileCommands.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace
{
const char kStandardInputOperand[] = "-";
const char kNotJson[] = "not valid JSON";
/// The most bytes a character takes: the text needed for the column of an offset ends so far
/// after it, since the character there decides whether the offset stands inside one.
constexpr std::size_t kCharacterBytes = 4;
/// Standard input is read, and copied, in pieces of this size.
constexpr std::size_t kStandardInputChunk = std::size_t{1} << 20;

/// Reads `fd` to its end, or until `text` holds more than `limit` bytes; false with errno set
/// when reading fails. A descriptor left non-blocking by whoever handed it over is waited on.
bool ReadToEnd(int fd, std::string& text, std::size_t limit)
{
    for (;;)
    {
        const std::size_t used = text.size();
        if (used > limit)
            return true;
        text.resize(used + std::min(kStandardInputChunk, limit + 1 - used));
        const ssize_t got = ::read(fd, &text[used], text.size() - used);
        text.resize(used + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
        if (got == 0)
            return true;
        if (got > 0)
            continue;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
        pollfd ready{fd, POLLIN, 0};
        ::poll(&ready, 1, -1);
    }
}
const char* RuleOf(ExportProblemKind kind)
{
    switch (kind)
    {
    case ExportProblemKind::NoRoot:
        return "no-root";
    case ExportProblemKind::NoParent:
        return "no-parent";
    case ExportProblemKind::NoChildren:
        return "no-children";
    case ExportProblemKind::BadType:
        return "bad-type";
    case ExportProblemKind::BadLabel:
        return "bad-label";
    case ExportProblemKind::Loop:
        return "loop";
    case ExportProblemKind::LinkedTwice:
        return "linked-twice";
    case ExportProblemKind::Foreign:
        break;
    }
    return "foreign";
}

const char* RuleOf(ExportOmissionKind kind)
{
    switch (kind)
    {
    case ExportOmissionKind::OtherRoot:
        return "other-root";
    case ExportOmissionKind::BelowAction:
        return "below-action";
    case ExportOmissionKind::Unreached:
        return "unreached";
    case ExportOmissionKind::RepeatedTag:
        break;
    }
    return "repeated-tag";
}
} // namespace

CliProject::CliProject(const std::string& operand, const std::string& name)
    : m_path(operand == kStandardInputOperand ? std::string() : operand),
      m_name(!name.empty()                      ? name
             : operand == kStandardInputOperand ? std::string(kStandardInputName)
                                                : operand),
      m_standardInput(operand == kStandardInputOperand)
{
}

std::vector<TextPosition> CliProject::NodePositions(const std::vector<std::size_t>& places)
{
    // Counted in rising order, in one pass over the text read once as far as the last.
    std::vector<std::size_t> order(places.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    const auto offset = [&](std::size_t i) -> std::size_t
    { return places[i] < m_sources.nodes.size() ? m_sources.nodes[places[i]].offset : 0; };
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return offset(a) < offset(b); });
    if (!order.empty())
        ReadTextUpTo(offset(order.back()) + kCharacterBytes);
    std::vector<TextPosition> positions(places.size());
    for (const std::size_t i : order)
        positions[i] = places[i] < m_sources.nodes.size() ? PositionOf(offset(i)) : TextPosition();
    return positions;
}

bool CliProject::ReadStandardInput()
{
    // A regular file read from its start is loaded as any file is.
    struct stat info
    {
    };
    if (::fstat(STDIN_FILENO, &info) == 0 && S_ISREG(info.st_mode) &&
        ::lseek(STDIN_FILENO, 0, SEEK_CUR) == 0)
    {
        if (static_cast<std::uint64_t>(info.st_size) > kMaxProjectFileBytes)
        {
            ReportTooLarge();
            return false;
        }
        m_path = "/proc/self/fd/" + std::to_string(STDIN_FILENO);
        return true;
    }
    // Anything else is copied into an unnamed file, read from there as a file is, all in one
    // buffer and without a second copy of the text; messages read it again for their places.
    // Only a file system without unnamed files holds it in memory instead.
    const char* folder = std::getenv("TMPDIR");
    m_spill = ::open(folder != nullptr && *folder != '\0' ? folder : "/tmp",
                     O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (m_spill < 0)
        m_spill = ::memfd_create("kestrel-cli-stdin", MFD_CLOEXEC);
    if (m_spill < 0)
    {
        ReportFileError(m_name,
                        std::string("standard input cannot be held: ") + std::strerror(errno));
        return false;
    }
    std::string chunk;
    std::uint64_t total = 0;
    for (;;)
    {
        chunk.clear();
        if (!ReadToEnd(STDIN_FILENO, chunk, kStandardInputChunk - 1))
        {
            ReportFileError(m_name,
                            std::string("standard input cannot be read: ") + std::strerror(errno));
            return false;
        }
        total += chunk.size();
        if (total > kMaxProjectFileBytes)
        {
            ReportTooLarge();
            return false;
        }
        if (!WriteWhole(m_spill, chunk))
        {
            const std::uint64_t spilled = total - chunk.size();
            return ReadStandardInputIntoMemory(spilled, std::move(chunk));
        }
        if (chunk.size() < kStandardInputChunk)
            break;
    }
    m_path = "/proc/self/fd/" + std::to_string(m_spill);
    return true;
}

bool CliProject::ReadStandardInputIntoMemory(std::uint64_t spilled, std::string chunk)
{
    // The unnamed file could not take it all (a file size limit, a full disk): what it holds,
    // then the rest, in memory, where the loader parses a copy.
    m_text.resize(static_cast<std::size_t>(spilled));
    if (::pread(m_spill, m_text.data(), m_text.size(), 0) != static_cast<ssize_t>(spilled))
    {
        ReportFileError(m_name,
                        std::string("standard input cannot be held: ") + std::strerror(errno));
        return false;
    }
    ::close(m_spill);
    m_spill = -1;
    m_text += chunk;
    chunk = std::string();
    if (!ReadToEnd(STDIN_FILENO, m_text, kMaxProjectFileBytes))
    {
        ReportFileError(m_name,
                        std::string("standard input cannot be read: ") + std::strerror(errno));
        return false;
    }
    if (m_text.size() > kMaxProjectFileBytes)
    {
        ReportTooLarge();
        return false;
    }
    m_inMemory = true;
    return true;
}

void CliProject::ReportTooLarge()
{
    ReportFileError(m_name, "standard input is too large to load (more than " +
                                std::to_string(kMaxProjectFileBytes) +
                                " bytes; a project file may have at most " +
                                std::to_string(kMaxProjectFileBytes) + " bytes)");
}

CliProject::~CliProject()
{
    if (m_spill >= 0)
        ::close(m_spill);
}

bool CliProject::Load()
{
    if (m_standardInput && m_path.empty() && !m_inMemory && !ReadStandardInput())
        return false;
    ProjectLoadResult result;
    if (m_inMemory)
    {
        std::string parsed = m_text;
        result = OpenProjectText(parsed, m_graph, &m_sources);
    }
    else
        result = OpenProjectFile(m_path, m_graph, &m_sources);
    if (result.ok)
        return true;
    if (result.errorOffset == kNoTextOffset)
        ReportFileError(m_name, result.error);
    else
    {
        std::string reason(result.ErrorWithoutOffset());
        const bool notJson = reason.rfind(kNotJson, 0) == 0;
        const TextPosition position = PositionOf(result.errorOffset);
        if (notJson)
        {
            ReadTextUpTo(result.errorOffset + kJsonMistakeLookahead);
            const std::string mistake = NamedJsonMistake(m_text, result.errorOffset);
            if (!mistake.empty())
                reason = std::string(kNotJson) + ": " + mistake;
        }
        ReportErrorAt(m_name, position, reason, notJson ? "not-json" : "not-project");
    }
    return false;
}

void CliProject::ReportExportProblems(const std::string& refusal)
{
    const ExportProblems problems = FindExportProblems(m_graph, kListedProblems, &m_sources);
    if (problems.count == 0)
    {
        ReportErrorAt(m_name, TextPosition(), refusal);
        return;
    }
    ReportAtNodes(problems, "problem",
                  [&](const ExportProblem& problem, const TextPosition& position)
                  {
                      ReportErrorAt(m_name, position, problem.message, RuleOf(problem.kind),
                                    problem.node != nullptr
                                        ? std::optional<std::uint32_t>(problem.node->Tag)
                                        : std::nullopt);
                  });
}

std::size_t CliProject::ReportExportOmissions()
{
    const ExportOmissions omissions = FindExportOmissions(m_graph, kListedProblems);
    ReportAtNodes(omissions, "warning",
                  [&](const ExportOmission& omission, const TextPosition& position)
                  {
                      ReportWarningAt(m_name, position, omission.message, RuleOf(omission.kind),
                                      omission.node->Tag);
                  });
    return omissions.count;
}

template <class List, class ReportOne>
void CliProject::ReportAtNodes(const List& list, const char* noun, const ReportOne& reportOne)
{
    std::size_t lastOffset = 0;
    for (const auto& item : list.listed)
        if (item.nodeIndex < m_sources.nodes.size())
            lastOffset = std::max<std::size_t>(lastOffset, m_sources.nodes[item.nodeIndex].offset);
    if (!list.listed.empty())
        ReadTextUpTo(lastOffset + kCharacterBytes);
    for (const auto& item : list.listed)
    {
        const bool placed = item.nodeIndex < m_sources.nodes.size();
        reportOne(item,
                  placed ? PositionOf(m_sources.nodes[item.nodeIndex].offset) : TextPosition());
    }
    const std::size_t rest = list.count - list.listed.size();
    if (rest > 0)
        ReportNote(m_name,
                   std::to_string(rest) + " more " + noun + (rest == 1 ? "" : "s") + " not shown");
}

const std::string& CliProject::WholeText()
{
    ReadTextUpTo(kMaxProjectFileBytes + 1);
    return m_text;
}

TextPosition CliProject::PositionOf(std::size_t offset)
{
    ReadTextUpTo(offset + kCharacterBytes);
    if (offset < m_lastOffset)
    {
        m_lastOffset = 0;
        m_lastPosition = TextPosition();
    }
    // Every offset asked for is that of a byte that starts a character, so counting on from
    // the last one gives what counting from the start would.
    const ColumnUnit unit = DiagnosticsColumnUnit();
    const std::string_view text(m_text);
    const std::size_t from = std::min(m_lastOffset, text.size());
    TextPosition position = PositionInText(text.substr(from), offset - from, unit);
    if (position.line == 1)
    {
        position.line = m_lastPosition.line;
        position.column = ColumnAfter(text, from, m_lastPosition.column, offset, unit);
    }
    else
        position.line = m_lastPosition.line + position.line - 1;
    m_lastOffset = offset;
    m_lastPosition = position;
    return position;
}

void CliProject::ReadTextUpTo(std::size_t end)
{
    if (m_inMemory || m_text.size() >= end)
        return;
    // Read again from the start: what the loader read was parsed in place. Only a regular
    // file is read, as by the loader; one that cannot be read now gives the places that the
    // part read so far gives.
    const int fd = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat info
    {
    };
    std::string text;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        ReadToEnd(fd, text, end);
    ::close(fd);
    if (text.size() > m_text.size())
        m_text = std::move(text);
}
