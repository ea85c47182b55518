/*
 * Formats diagnostics as plain lines, JSON lines or one SARIF log, and writes them to standard
 * error. The format and column unit are shared by the whole program, so they are to be set before
 * the first message is placed or reported. Report writes a plain or JSON line at once, but for
 * SARIF it stores the entry until FinishDiagnostics writes the log. A write that fails is
 * remembered in a flag, which ReportingFailed returns. Text passes through WithoutBidiControls
 * before it is shown, and JsonString then escapes it for the two JSON formats.
 */
#include "Diagnostics.h"

#include "CliReport.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>
#include <vector>

namespace
{
DiagnosticsFormat gFormat = DiagnosticsFormat::Gnu;
ColumnUnit gColumnUnit = ColumnUnit::Character;
// Once set it stays set: later lines that get through do not bring back a lost one.
bool gReportingFailed = false;
/// The results and the program's own messages of a SARIF log, as JSON objects.
std::vector<std::string> gSarifResults;
std::vector<std::string> gSarifNotifications;

/// Writes `line` to standard error in a single write where it can, so that the lines of
/// processes sharing the stream do not interleave.
void WriteLine(std::string line)
{
    // Added before the write, so that the line and its end go out together.
    line += '\n';
    if (!WriteWhole(STDERR_FILENO, line))
        gReportingFailed = true;
}

// Gives four characters, such as \xE2 for the byte 0xE2.
std::string HexByte(unsigned char byte)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\x%02X", byte);
    return buffer;
}

/// `text` as a JSON string. A byte that is no UTF-8 is written as the text \xNN, as messages
/// show such bytes: JSON text is Unicode.
std::string JsonString(std::string_view text)
{
    std::string out = "\"";
    for (std::size_t at = 0; at < text.size();)
    {
        const auto byte = static_cast<unsigned char>(text[at]);
        const std::size_t length = Utf8CharacterLength(text, at);
        // A length of 1 for a byte from 0x80 up marks one that starts no valid character, since
        // UTF-8 gives such characters at least two bytes.
        if (byte >= 0x80 && length == 1)
        {
            // HexByte brings one backslash and JSON needs it doubled: 0xFF is written as \\xFF,
            // which a parser reads back as \xFF.
            out += "\\" + HexByte(byte);
            ++at;
            continue;
        }
        if (byte == '"' || byte == '\\')
            out += {'\\', static_cast<char>(byte)};
        else if (byte == '\n')
            out += "\\n";
        else if (byte == '\t')
            out += "\\t";
        else if (byte < 0x20 || byte == 0x7F)
        {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04X", byte);
            out += buffer;
        }
        else
            out.append(text, at, length);
        at += length;
    }
    return out + "\"";
}

// Done shares "note" because SARIF has no level for success; GnuLine and JsonLine treat Done
// themselves before asking here.
const char* SeverityWord(Severity severity)
{
    switch (severity)
    {
    case Severity::Error:
        return "error";
    case Severity::Warning:
        return "warning";
    case Severity::Note:
    case Severity::Done:
        break;
    }
    return "note";
}

std::string GnuLine(const Diagnostic& diagnostic)
{
    std::string line = diagnostic.file ? *diagnostic.file : std::string(kProgramName);
    if (diagnostic.position)
        line += ":" + std::to_string(diagnostic.position->line) + ":" +
                std::to_string(diagnostic.position->column);
    line += ": ";
    if (diagnostic.severity != Severity::Done)
        line += std::string(SeverityWord(diagnostic.severity)) + ": ";
    line += diagnostic.message;
    // A line break inside stays out: file names and messages may hold one.
    for (char& c : line)
        if (c == '\n')
            c = ' ';
    return WithoutBidiControls(line);
}

// Keys without a value are left out rather than written as null, so readers must expect "file",
// "line", "column" and "tag" to be missing. The rule is not written.
std::string JsonLine(const Diagnostic& diagnostic)
{
    std::string line = "{";
    if (diagnostic.file)
        line += "\"file\": " + JsonString(WithoutBidiControls(*diagnostic.file)) + ", ";
    if (diagnostic.position)
        line += "\"line\": " + std::to_string(diagnostic.position->line) +
                ", \"column\": " + std::to_string(diagnostic.position->column) + ", ";
    line += "\"severity\": \"" +
            std::string(diagnostic.severity == Severity::Done ? "done"
                                                              : SeverityWord(diagnostic.severity)) +
            "\", \"message\": " + JsonString(WithoutBidiControls(diagnostic.message));
    if (diagnostic.tag)
        line += ", \"tag\": " + std::to_string(*diagnostic.tag);
    return line + "}";
}

/// `path` as a URI reference: relative paths stay relative, as code scanning wants them, and
/// every byte outside the unreserved set and '/' is percent-encoded.
std::string UriOf(const std::string& path)
{
    std::string uri;
    for (const char c : path)
    {
        // Unsigned, because a negative char would be widened to an int with its high bits set and
        // print more than two digits.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
            (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
            c == '/')
            uri += c;
        else
        {
            // "%%" prints the percent sign itself, so a space becomes %20. A colon becomes %3A,
            // which keeps a relative path like "a:b" from being read as a URI scheme.
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "%%%02X", byte);
            uri += buffer;
        }
    }
    return uri;
}

void KeepForSarif(const Diagnostic& diagnostic)
{
    const std::string message =
        "{\"text\": " + JsonString(WithoutBidiControls(diagnostic.message)) + "}";
    const std::string level = SeverityWord(diagnostic.severity);
    // Results are the problems of files; notes (how many more there are, what --verbose says,
    // what --strict did) and the program's own problems are about the run.
    const bool ofTheRun = !diagnostic.file || diagnostic.severity == Severity::Note ||
                          diagnostic.severity == Severity::Done;
    if (ofTheRun)
    {
        // A notification gets no location here, so the file name goes into its text.
        const std::string text =
            !diagnostic.file ? diagnostic.message : *diagnostic.file + ": " + diagnostic.message;
        gSarifNotifications.push_back("{\"level\": \"" + level + "\", \"message\": {\"text\": " +
                                      JsonString(WithoutBidiControls(text)) + "}}");
        return;
    }
    // The path needs no WithoutBidiControls: UriOf leaves nothing but ASCII.
    std::string location = "{\"physicalLocation\": {\"artifactLocation\": {\"uri\": " +
                           JsonString(UriOf(*diagnostic.file)) + "}";
    if (diagnostic.position)
        location += ", \"region\": {\"startLine\": " + std::to_string(diagnostic.position->line) +
                    ", \"startColumn\": " + std::to_string(diagnostic.position->column) + "}";
    location += "}}";
    // An error reported without a rule, as ReportExportProblems does when its list is empty, still
    // gets an id from the rule list.
    std::string result =
        "{\"ruleId\": " + JsonString(diagnostic.rule.empty() ? "file" : diagnostic.rule) +
        ", \"level\": \"" + level + "\", \"message\": " + message + ", \"locations\": [" +
        location + "]";
    if (diagnostic.tag)
        result += ", \"properties\": {\"tag\": " + std::to_string(*diagnostic.tag) + "}";
    gSarifResults.push_back(result + "}");
}

/// The rules a SARIF log names, each with a short description: code scanning shows them.
const std::vector<std::pair<const char*, const char*>>& SarifRules()
{
    // These ids must match the strings that callers pass as `rule`; a new rule needs an entry here
    // as well.
    static const std::vector<std::pair<const char*, const char*>> rules{
        {"file", "The file cannot be read or written"},
        {"not-json", "The project file is not valid JSON"},
        {"not-project", "The project file is JSON but not a valid project"},
        {"no-root", "No node is the root"},
        {"no-parent", "A node other than the root has no parent"},
        {"no-children", "A branch node has no children"},
        {"bad-type", "A node type is no valid XML element name"},
        {"bad-label", "A label cannot stand in XML"},
        {"loop", "Links form a loop"},
        {"linked-twice", "A node is linked in more than one place"},
        {"foreign", "A node of another project"},
        {"other-root", "A root whose tree is not exported"},
        {"below-action", "A node below an Action, which is not exported"},
        {"unreached", "A node linked in a loop that no root reaches"},
        {"repeated-tag", "A node repeats the tag of an earlier node"},
    };
    return rules;
}

std::string SarifLog(bool succeeded)
{
    std::string rules;
    // Ids and descriptions are pasted in unescaped, so they must hold no quote, backslash or
    // control character.
    for (const auto& [id, description] : SarifRules())
        rules += std::string(rules.empty() ? "" : ", ") + "{\"id\": \"" + id +
                 "\", \"shortDescription\": {\"text\": \"" + description + "\"}}";
    // Puts each item on its own line; an empty list gives an empty string, and the log then shows
    // "[]".
    const auto joined = [](const std::vector<std::string>& items)
    {
        std::string list;
        for (const std::string& item : items)
            list += (list.empty() ? "\n        " : ",\n        ") + item;
        return list;
    };
    // "columnKind" applies to every column in the log, so it must agree with the unit that
    // DiagnosticsColumnUnit returns for SARIF.
    return std::string("{\n  \"version\": \"2.1.0\",\n"
                       "  \"$schema\": \"https://json.schemastore.org/sarif-2.1.0.json\",\n"
                       "  \"runs\": [{\n"
                       "    \"tool\": {\"driver\": {\"name\": \"") +
           kProgramName + "\", \"version\": \"" + KESTREL_VERSION + "\", \"rules\": [" + rules +
           "]}},\n"
           "    \"columnKind\": \"unicodeCodePoints\",\n"
           "    \"invocations\": [{\"executionSuccessful\": " +
           (succeeded ? "true" : "false") + ", \"toolExecutionNotifications\": [" +
           joined(gSarifNotifications) + "]}],\n" + "    \"results\": [" + joined(gSarifResults) +
           "]\n  }]\n}";
}
} // namespace

void SetDiagnosticsFormat(DiagnosticsFormat format) { gFormat = format; }

void SetDiagnosticsColumnUnit(ColumnUnit unit) { gColumnUnit = unit; }

ColumnUnit DiagnosticsColumnUnit()
{
    // SARIF overrides the chosen unit, as the log declares its columns to be code points.
    return gFormat == DiagnosticsFormat::Sarif ? ColumnUnit::Character : gColumnUnit;
}

void Report(const Diagnostic& diagnostic)
{
    switch (gFormat)
    {
    case DiagnosticsFormat::Gnu:
        WriteLine(GnuLine(diagnostic));
        break;
    case DiagnosticsFormat::Json:
        WriteLine(JsonLine(diagnostic));
        break;
    case DiagnosticsFormat::Sarif:
        KeepForSarif(diagnostic);
        break;
    }
}

void FinishDiagnostics(bool succeeded)
{
    // The stored entries are not cleared, so a second call would write the whole log again; call
    // it once, after the last Report.
    if (gFormat == DiagnosticsFormat::Sarif)
        WriteLine(SarifLog(succeeded));
}

// With SARIF the answer counts only after FinishDiagnostics, since nothing is written before that.
bool ReportingFailed() { return gReportingFailed; }

// A single write may take part of the bytes: if 4 of 10 go through, the next call starts at byte 4
// with 6 left. Empty input succeeds without a call. After a false, part of `bytes` may already
// have been written, so callers cannot assume that nothing was.
bool WriteWhole(int fd, std::string_view bytes)
{
    std::size_t written = 0;
    while (written < bytes.size())
    {
        const ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too, since retrying without progress could loop forever.
        if (count <= 0)
            return false;
        written += static_cast<std::size_t>(count);
    }
    return true;
}

// Spells out the characters that change text direction, so that a name or message cannot reorder
// how a line is displayed. They are U+202A to U+202E and U+2066 to U+2069, three bytes each in
// UTF-8: E2 80 AE becomes the visible text \xE2\x80\xAE.
std::string WithoutBidiControls(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at)
    {
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
        // The size is tested before the second and third bytes are looked at, so a sequence cut
        // off at the end of the text is copied as it is.
        const bool control = byte(0) == 0xE2 && text.size() - at >= 3 &&
                             ((byte(1) == 0x80 && byte(2) >= 0xAA && byte(2) <= 0xAE) ||
                              (byte(1) == 0x81 && byte(2) >= 0xA6 && byte(2) <= 0xA9));
        if (!control)
        {
            out += text[at];
            continue;
        }
        for (std::size_t i = 0; i < 3; ++i)
            out += HexByte(byte(i));
        // With the loop's own step this passes all three bytes.
        at += 2;
    }
    return out;
}
