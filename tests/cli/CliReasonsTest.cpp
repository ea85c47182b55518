// The usual mistakes of hand-written JSON, named in the message: the file is refused at the
// same place as ever, with words that say what to fix.
#include "CliTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct ReasonCase
{
    const char* name;
    std::string text;
    std::string line; ///< what check says of it on standard input
};

void PrintTo(const ReasonCase& reason, std::ostream* out) { *out << reason.name; }

const char kTrailing[] = "' (a trailing comma), which JSON does not allow";

// Places worked out by hand: where the parser stops.
std::vector<ReasonCase> ReasonCases()
{
    const std::string json = "<stdin>:";
    const std::string no = ": error: not valid JSON: ";
    return {
        {"ByteOrderMark", "\xEF\xBB\xBF{\"TagCount\": 0, \"Nodes\": []}",
         json + "1:1" + no +
             "the file starts with a byte-order mark (EF BB BF), which JSON does not allow; save "
             "it as UTF-8 without one"},
        {"TrailingCommaInAnArray", "{\"TagCount\": 0, \"Nodes\": [\n\t{},\n]}",
         json + "3:1" + no + "a comma before the closing ']" + kTrailing},
        {"TrailingCommaInAnObject", "{\"TagCount\": 0, \"Nodes\": [], \n  }",
         json + "2:3" + no + "a comma before the closing '}" + kTrailing},
        {"LineCommentForAValue", "{\"TagCount\": // none\n 0, \"Nodes\": []}",
         json + "1:14" + no + "a comment, which JSON does not allow"},
        {"BlockCommentForAName", "{/* nodes */ \"TagCount\": 0, \"Nodes\": []}",
         json + "1:2" + no + "a comment, which JSON does not allow"},
        {"SingleQuotedValue", "{\"TagCount\": 0, \"Nodes\": [], \"x\": 'y'}",
         json + "1:35" + no + "a text in single quotes; JSON strings take double quotes"},
        {"SingleQuotedName", "{'TagCount': 0, \"Nodes\": []}",
         json + "1:2" + no + "a text in single quotes; JSON strings take double quotes"},
        {"NaN", "{\"TagCount\": NaN, \"Nodes\": []}",
         json + "1:14" + no +
             "'NaN' is no JSON number (JSON has no NaN or infinities); write a number"},
        {"Infinity", "{\"TagCount\": Infinity, \"Nodes\": []}",
         json + "1:14" + no +
             "'Infinity' is no JSON number (JSON has no NaN or infinities); write a number"},
        {"MinusInfinity", "{\"TagCount\": -Infinity, \"Nodes\": []}",
         json + "1:15" + no +
             "'-Infinity' is no JSON number (JSON has no NaN or infinities); write a number"},
        // Other mistakes keep the parser's words.
        {"AMissingColon", "{\"TagCount\" 0, \"Nodes\": []}",
         json + "1:13" + no + "Missing a colon after a name of object member"},
        // The parser stops at the "o", where "null" went wrong.
        {"AWordThatIsNoValue", "{\"TagCount\": none, \"Nodes\": []}",
         json + "1:15" + no + "Invalid value"},
    };
}

class CliReason : public ::testing::TestWithParam<ReasonCase>
{
};

TEST_P(CliReason, NamesTheMistakeAtTheSamePlace)
{
    ProcessOptions input;
    input.stdinText = GetParam().text;
    const ProcessResult check = RunCli({"check", "-"}, input);
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.err, GetParam().line + "\n");
}

INSTANTIATE_TEST_SUITE_P(Json, CliReason, ::testing::ValuesIn(ReasonCases()),
                         [](const auto& test) { return std::string(test.param.name); });
} // namespace
