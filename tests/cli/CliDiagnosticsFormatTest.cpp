// The forms of kestrel-cli's messages: columns in characters, screen cells or bytes; JSON lines
// and a SARIF log, both read back with a JSON parser; and controls that would reorder the line
// a terminal shows, escaped.
#include "CliTestSupport.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace
{
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();)
    {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

ProcessOptions Input(const std::string& text)
{
    ProcessOptions options;
    options.stdinText = text;
    return options;
}

// A tag that is no integer, after two tabs and characters of two cells (世, 界, 🦅) and one
// (é).
const std::string kWrongTag =
    "{\"TagCount\": 1, \"Nodes\": [\n\t\t{\"NodeType\": \"Action\", \"NodeText\": "
    "\"世界🦅é\", "
    "\"Position\": [0, 0], \"HalfExtent\": [1, 1], \"IsHead\": true, \"Tag\": -1, \"ParentTag\": "
    "-1}]}";

// Two roots on one line: the first after a tab, its child after the first's label of wide
// characters and an escaped tab, and then a tab.
const std::string kTwoRoots =
    "{\"TagCount\": 3, \"Nodes\": [\n\t{\"NodeType\": \"Selector\", \"NodeText\": "
    "\"世界\\t🦅\", "
    "\"Position\": [0, 0], \"HalfExtent\": [1, 1], \"IsHead\": true, \"Tag\": 0, \"ParentTag\": "
    "-1},\t{\"NodeType\": \"Action\", \"NodeText\": \"a\", \"Position\": [0, 0], \"HalfExtent\": "
    "[1, 1], \"IsHead\": false, \"Tag\": 1, \"ParentTag\": 0},\n{\"NodeType\": \"Action\", "
    "\"NodeText\": \"\", \"Position\": [0, 0], \"HalfExtent\": [1, 1], \"IsHead\": true, \"Tag\": "
    "2, \"ParentTag\": -1}]}";

struct UnitCase
{
    const char* option;        ///< nothing for the default
    std::vector<int> wrongTag; ///< the columns of the wrong tag's message
    std::vector<int> twoRoots; ///< of the two warnings
};

// Counted by hand: the tabs stop at 9 and 17 in screen cells; 世, 界 and 🦅 are two cells
// each, three or four bytes.
TEST(CliColumnUnit, CountsCharactersCellsOrBytes)
{
    const UnitCase cases[] = {
        {nullptr, {111}, {2, 134}},
        {"--column-unit=char", {111}, {2, 134}},
        {"--column-unit=display", {128}, {9, 145}},
        {"--column-unit=byte", {119}, {2, 141}},
    };
    for (const UnitCase& unit : cases)
    {
        SCOPED_TRACE(unit.option == nullptr ? "default" : unit.option);
        for (const auto& [text, columns, kind] :
             {std::make_tuple(kWrongTag, unit.wrongTag, "error"),
              std::make_tuple(kTwoRoots, unit.twoRoots, "warning")})
        {
            std::vector<std::string> args{"check", "-"};
            if (unit.option != nullptr)
                args.insert(args.begin(), unit.option);
            const ProcessResult check = RunCli(args, Input(text));
            const std::vector<Diagnostic> lines = ParseDiagnostics(check.err, "<stdin>");
            ASSERT_EQ(lines.size(), columns.size()) << check.err;
            for (std::size_t i = 0; i < lines.size(); ++i)
            {
                EXPECT_EQ(lines[i].line, 2);
                EXPECT_EQ(lines[i].column, columns[i]);
                EXPECT_EQ(lines[i].kind, kind);
            }
        }
    }
    const ProcessResult wrong = RunCli({"--column-unit=cells", "check", "-"}, Input(kWrongTag));
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(Lines(wrong.err).at(0),
              "kestrel-cli: error: unknown column unit 'cells' (char, display or byte)");
}

// Each line of the JSON form is an object that says what the GNU line says.
TEST(CliDiagnosticsFormat, JsonLinesHoldWhatTheGnuLinesSay)
{
    for (const std::string& text : {kWrongTag, kTwoRoots})
    {
        const ProcessResult gnu = RunCli({"check", "-"}, Input(text));
        const ProcessResult json = RunCli({"--diagnostics-format=json", "check", "-"}, Input(text));
        EXPECT_EQ(json.status, gnu.status);
        const std::vector<Diagnostic> expected = ParseDiagnostics(gnu.err, "<stdin>");
        const std::vector<std::string> lines = Lines(json.err);
        ASSERT_EQ(lines.size(), expected.size()) << json.err;
        for (std::size_t i = 0; i < lines.size(); ++i)
        {
            SCOPED_TRACE(lines[i]);
            rapidjson::Document object;
            ASSERT_FALSE(object.Parse(lines[i].c_str()).HasParseError());
            ASSERT_TRUE(object.IsObject());
            EXPECT_STREQ(object["file"].GetString(), "<stdin>");
            EXPECT_EQ(object["line"].GetInt(), expected[i].line);
            EXPECT_EQ(object["column"].GetInt(), expected[i].column);
            EXPECT_EQ(object["severity"].GetString(), expected[i].kind);
            EXPECT_EQ(object["message"].GetString(), expected[i].message);
        }
    }
    // The node's tag where the message is about a node; none for the file as a whole.
    const ProcessResult roots =
        RunCli({"--diagnostics-format=json", "check", "-"}, Input(kTwoRoots));
    rapidjson::Document first;
    first.Parse(Lines(roots.err).at(1).c_str());
    EXPECT_EQ(first["tag"].GetInt(), 1);
    const ProcessResult missing =
        RunCli({"--diagnostics-format=json", "check", "/no/such/project.json"});
    rapidjson::Document unread;
    ASSERT_FALSE(unread.Parse(Lines(missing.err).at(0).c_str()).HasParseError()) << missing.err;
    EXPECT_FALSE(unread.HasMember("line"));
    EXPECT_FALSE(unread.HasMember("tag"));
    EXPECT_STREQ(unread["severity"].GetString(), "error");
}

/// The whole of `err` as one SARIF log, with what code scanning requires of it checked.
rapidjson::Document ReadSarif(const std::string& err)
{
    rapidjson::Document log;
    EXPECT_FALSE(log.Parse(err.c_str()).HasParseError()) << err;
    if (!log.IsObject())
        return log;
    EXPECT_STREQ(log["version"].GetString(), "2.1.0");
    EXPECT_NE(std::string(log["$schema"].GetString()).find("sarif"), std::string::npos);
    EXPECT_EQ(log["runs"].Size(), 1u);
    const auto& run = log["runs"][0];
    EXPECT_STREQ(run["tool"]["driver"]["name"].GetString(), "kestrel-cli");
    std::set<std::string> rules;
    for (const auto& rule : run["tool"]["driver"]["rules"].GetArray())
    {
        rules.insert(rule["id"].GetString());
        EXPECT_GT(std::string(rule["shortDescription"]["text"].GetString()).size(), 0u);
    }
    for (const auto& result : run["results"].GetArray())
    {
        EXPECT_EQ(rules.count(result["ruleId"].GetString()), 1u) << result["ruleId"].GetString();
        EXPECT_GT(std::string(result["message"]["text"].GetString()).size(), 0u);
        const std::string level = result["level"].GetString();
        EXPECT_TRUE(level == "error" || level == "warning" || level == "note") << level;
        const auto& location = result["locations"][0]["physicalLocation"];
        EXPECT_GT(std::string(location["artifactLocation"]["uri"].GetString()).size(), 0u);
        if (location.HasMember("region"))
        {
            EXPECT_GE(location["region"]["startLine"].GetInt(), 1);
            EXPECT_GE(location["region"]["startColumn"].GetInt(), 1);
        }
    }
    return log;
}

TEST(CliDiagnosticsFormat, SarifIsOneLogForTheRunWithWhatCodeScanningRequires)
{
    TempDir dir;
    const std::string roots = dir.File("two roots.json");
    WriteFileBytes(roots, kTwoRoots);
    WriteFileBytes(dir.File("wrong.json"), kWrongTag);
    // Run from the folder, so that the paths are relative, as code scanning wants them.
    const ProcessResult relative =
        RunProcess({"/bin/sh", "-c",
                    "cd '" + dir.Path() + "' && '" + KESTREL_CLI_PATH +
                        "' --diagnostics-format=sarif --column-unit=display check 'two roots.json' "
                        "wrong.json missing.json"});
    EXPECT_EQ(relative.status, 1);
    const rapidjson::Document log = ReadSarif(relative.err);
    ASSERT_TRUE(log.IsObject());
    const auto& run = log["runs"][0];
    EXPECT_FALSE(run["invocations"][0]["executionSuccessful"].GetBool());
    const auto& results = run["results"];
    ASSERT_EQ(results.Size(), 4u);
    // The two warnings, in characters whatever the column unit asked.
    EXPECT_STREQ(results[0]["ruleId"].GetString(), "other-root");
    EXPECT_STREQ(results[0]["level"].GetString(), "warning");
    const auto& place = results[1]["locations"][0]["physicalLocation"];
    EXPECT_STREQ(place["artifactLocation"]["uri"].GetString(), "two%20roots.json");
    EXPECT_EQ(place["region"]["startLine"].GetInt(), 2);
    EXPECT_EQ(place["region"]["startColumn"].GetInt(), 134);
    EXPECT_STREQ(results[2]["ruleId"].GetString(), "not-project");
    EXPECT_STREQ(results[2]["level"].GetString(), "error");
    EXPECT_STREQ(results[3]["ruleId"].GetString(), "file");
    EXPECT_FALSE(results[3]["locations"][0]["physicalLocation"].HasMember("region"));

    // --strict fails on warnings in this form too; a usage error is the tool's own
    // notification, in a log without results.
    const ProcessResult strict = RunCli({"--diagnostics-format=sarif", "check", roots, "--strict"});
    EXPECT_EQ(strict.status, 1);
    EXPECT_FALSE(
        ReadSarif(strict.err)["runs"][0]["invocations"][0]["executionSuccessful"].GetBool());
    const ProcessResult usage = RunCli({"--diagnostics-format=sarif", "check"});
    EXPECT_EQ(usage.status, 2);
    const rapidjson::Document told = ReadSarif(usage.err);
    ASSERT_TRUE(told.IsObject());
    EXPECT_EQ(told["runs"][0]["results"].Size(), 0u);
    const auto& notes = told["runs"][0]["invocations"][0]["toolExecutionNotifications"];
    ASSERT_EQ(notes.Size(), 2u);
    EXPECT_STREQ(notes[0]["message"]["text"].GetString(), "check takes one or more projects");
}

// A label that reverses the text after it (U+202E) or isolates it (U+2066 to U+2069) would
// reorder what a terminal shows of the line; it is written byte by byte as \xNN, as C0
// controls are.
TEST(CliDiagnosticsFormat, BidiControlsAreEscaped)
{
    const std::string text =
        "{\"TagCount\": 1, \"Nodes\": [{\"NodeType\": \"Sequence\", \"NodeText\": "
        "\"a\u202Eb\u2066c\u2069\u202Ad\", \"Position\": [0, 0], \"HalfExtent\": [1, 1], "
        "\"IsHead\": true, \"Tag\": 0, \"ParentTag\": -1}]}";
    for (const char* format : {"gnu", "json"})
    {
        SCOPED_TRACE(format);
        const ProcessResult check =
            RunCli({std::string("--diagnostics-format=") + format, "check", "-"}, Input(text));
        EXPECT_EQ(check.status, 1);
        for (const char* control : {"\u202A", "\u202E", "\u2066", "\u2069"})
            EXPECT_EQ(check.err.find(control), std::string::npos) << check.err;
        const std::string escaped = std::string(format) == "json"
                                        ? "a\\\\xE2\\\\x80\\\\xAEb\\\\xE2\\\\x81\\\\xA6c"
                                        : "a\\xE2\\x80\\xAEb\\xE2\\x81\\xA6c";
        EXPECT_NE(check.err.find(escaped), std::string::npos) << check.err;
    }
}
} // namespace
