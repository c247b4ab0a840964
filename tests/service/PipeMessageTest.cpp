#include "service/pipe/PipeMessage.h"

#include "common/TarnException.h"

#include <gtest/gtest.h>

struct ParseCase {
    std::string message;
    std::string word;
    std::string argument;
};

class ParsePipeMessageTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParsePipeMessageTest, WordAndArgument)
{
    const ParseCase& c = GetParam();
    PipeCommand command = ParsePipeMessage(c.message);
    EXPECT_EQ(command.word, c.word) << c.message;
    EXPECT_EQ(command.argument, c.argument) << c.message;
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ParsePipeMessageTest,
    ::testing::Values(ParseCase{"test", "test", ""},
                      ParseCase{"test\n", "test", ""}, // the trailing break makes an empty second token
                      ParseCase{" test", "", "test"}, ParseCase{"QUIT", "QUIT", ""}, // one token keeps its case
                      ParseCase{"QUIT now", "quit", "now"}, ParseCase{"status 1.2.3", "status", "1.2.3"},
                      ParseCase{"cdburn http://h/job.xml\n", "cdburn http://h/job.xml\n", ""}, // three tokens
                      ParseCase{"a  b", "a", "b"}, ParseCase{"", "", ""},
                      ParseCase{"http://h:8080/p.xml", "", "http://h:8080/p.xml"},
                      ParseCase{"file:///tmp/x.xml", "", "file:///tmp/x.xml"},
                      ParseCase{"tarnpl://cdburn:https@h.example/job?a=1", "cdburn", "https://h.example:443/job?a=1"},
                      ParseCase{"tarnpl://x:http@h:8080/p.xml", "x", "http://h:8080/p.xml"},
                      ParseCase{"tarnpl://add:http@h/p", "add", "http://h:80/p"},
                      ParseCase{"tarnpl://add:http@h:/p", "add", "http://h:/p"}, // an empty port is kept
                      ParseCase{"ftp://h/p", "ftp://h/p", ""}, ParseCase{"tarnpl:/h/p", "tarnpl:/h/p", ""}));

TEST(ParsePipeMessage, TarnplWithoutWordAndSchemeIsInvalid)
{
    for (const char* message : {"tarnpl://h/p", "tarnpl://word:ftp@h/p"}) {
        try {
            ParsePipeMessage(message);
            ADD_FAILURE() << message;
        } catch (const mervok::tarn::tarnexception_t& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Invalid URL [") + message + "]");
        }
    }
}

TEST(SplitPipeTokens, RunsCountOnceButEndsYieldEmptyTokens)
{
    EXPECT_EQ(SplitPipeTokens("a \t b"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(SplitPipeTokens("  a  "), (std::vector<std::string>{"", "a", ""}));
}
