/*
 * Tests UrlOpener's address filter and how it starts an external opener program. isOpenableUrl is
 * checked against a table of strings. The other tests write a small opener script into a temporary
 * directory, build a UrlOpener on its path, call open, then waitForOpeners, and read back the
 * record the script left. Each script writes to a ".tmp" file and renames it, so the record
 * appears complete or not at all.
 */
#include "platform/host/UrlOpener.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TemporaryDirectory.h"

namespace {

using namespace std::chrono_literals;
using platform::UrlOpener;

// By this table, an address needs a scheme that starts with a letter, followed by letters, digits,
// '+', '-' or '.', then a colon, in either case. The part after the colon may be empty but may
// hold no space, newline or DEL.
TEST(UrlOpener, OnlyAddressesWithASchemeCanBeOpened) {
    struct Case {
        const char* url;
        bool openable;
    };
    const Case cases[] = {
        {"https://example.org/", true},
        {"mailto:someone@example.org", true},
        {"x-a+b.c:rest", true},
        {"http:", true},
        {"HTTP://EXAMPLE.ORG", true},
        {"", false},
        {":nothing", false},
        {"1http://example.org", false},
        {"--help", false},
        {"-x:y", false},
        {"http//example.org", false},
        {"ht_tp://example.org", false},
        {"ht tp://example.org", false},
        {"http://example.org/a b", false},
        {"http://example.org/\n", false},
        {"http://example.org/\x7f", false},
    };
    for (const Case& c : cases) {
        // The quotes make an empty or whitespace case readable in the failure message.
        EXPECT_EQ(UrlOpener::isOpenableUrl(c.url), c.openable) << '"' << c.url << '"';
    }
    EXPECT_FALSE(UrlOpener::isOpenableUrl(std::string("http://a\0b", 10))) << "an embedded NUL";
}

// Splits what the fake opener wrote: its argument count on the first line, then each argument
// followed by a NUL byte.
std::vector<std::string> argumentsIn(const std::string& text, std::string& count) {
    // For "2\na\0b\0" the count is "2" and the arguments are {"a", "b"}.
    const size_t newline = text.find('\n');
    count = text.substr(0, newline);
    std::vector<std::string> arguments;
    size_t start = newline + 1;
    // Only pieces ended by a NUL are taken, so bytes after the last NUL are dropped rather than
    // counted as an argument.
    for (size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1) {
        arguments.push_back(text.substr(start, end - start));
    }
    return arguments;
}

TEST(UrlOpener, AnAddressFullOfShellSyntaxReachesTheOpenerAsOneArgument) {
    testsupport::TemporaryDirectory directory;
    const std::filesystem::path opener = directory.path() / "fake-opener";
    const std::filesystem::path record = directory.path() / "opened";
    // The script records $# and then each "$@" with printf '%s\0', so an argument holding spaces,
    // quotes or newlines comes back byte for byte.
    testsupport::writeTextFile(
        opener,
        "#!/bin/sh\n"
        "{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '%s\\0' \"$a\"; done; } > '" +
            record.string() + ".tmp' && mv '" + record.string() + ".tmp' '" + record.string() + "'\n");
    ASSERT_EQ(chmod(opener.c_str(), 0700), 0);
    // Every command hidden in the address would create this file, so its absence at the end shows
    // none of them ran.
    const std::string witness = (directory.path() / "touched").string();
    // No spaces (an address has none): ${IFS} stands in for them, as an attacker would write it.
    const std::string touch = "touch${IFS}" + witness;
    // The address packs in command substitution, separators, a pipe, backticks, quotes, a glob, a
    // redirection and a comment, so any shell that parsed it would run touch or split it.
    const std::string url =
        "https://example.org/?q=$(" + touch + ");" + touch + "|`" + touch + "`&x='\"*>" + witness + "#";

    UrlOpener urlOpener(opener.string());
    ASSERT_TRUE(urlOpener.open(url));
    // The record is read only after waitForOpeners has reported success within ten seconds.
    ASSERT_TRUE(urlOpener.waitForOpeners(10s));
    std::string count;
    const std::vector<std::string> arguments = argumentsIn(testsupport::readTextFile(record), count);
    // A count of "1" shows that the address was not split into several arguments.
    EXPECT_EQ(count, "1");
    EXPECT_EQ(arguments, std::vector<std::string>{url});
    EXPECT_FALSE(std::filesystem::exists(witness)) << "something in the address was run";
}

// The opener starts as a fresh program: none of the signals the opening thread blocks blocked, a write to a
// closed pipe that this program ignores at its default (ending the writer).
TEST(UrlOpener, TheOpenerStartsWithTheSignalsOfAFreshProgram) {
    testsupport::TemporaryDirectory directory;
    const std::filesystem::path opener = directory.path() / "fake-opener";
    const std::filesystem::path record = directory.path() / "signals";
    // Not a shell: one clears its signal mask as it starts.
    testsupport::writeTextFile(opener,
                               "#!/usr/bin/perl\nopen(my $in, '<', \"/proc/$$/status\") or die;\n"
                               "open(my $out, '>', '" +
                                   record.string() +
                                   ".tmp') or die;\n"
                                   "print $out grep { /^Sig(Blk|Ign):/ } <$in>;\nclose($out) or die;\n"
                                   "rename('" +
                                   record.string() + ".tmp', '" + record.string() + "') or die;\n");
    ASSERT_EQ(chmod(opener.c_str(), 0700), 0);
    // SIGPIPE is ignored here, and the old action is saved in before so it can be put back.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction before {};
    ASSERT_EQ(sigaction(SIGPIPE, &ignore, &before), 0);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    sigaddset(&blocked, SIGINT);
    sigset_t mask;
    // SIGTERM and SIGINT are blocked in this thread only around the open call; the old mask is
    // kept in mask.
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &blocked, &mask), 0);
    UrlOpener urlOpener(opener.string());
    const bool opened = urlOpener.open("https://example.org/");
    // Both are restored before any ASSERT, because a failing ASSERT returns from the test and
    // would leave the process with these signal settings.
    pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    sigaction(SIGPIPE, &before, nullptr);
    ASSERT_TRUE(opened);
    ASSERT_TRUE(urlOpener.waitForOpeners(10s));
    const std::string said = testsupport::readTextFile(record);
    const size_t blk = said.find("SigBlk:");
    const size_t ign = said.find("SigIgn:");
    ASSERT_NE(blk, std::string::npos) << said;
    ASSERT_NE(ign, std::string::npos) << said;
    // SigBlk and SigIgn are hexadecimal masks. The offset 7 skips "SigBlk:" or "SigIgn:", and
    // stoull skips the tab after it.
    const unsigned long long blockedThere = std::stoull(said.substr(blk + 7), nullptr, 16);
    const unsigned long long ignoredThere = std::stoull(said.substr(ign + 7), nullptr, 16);
    // Signal n is bit n-1 of those masks, so SIGINT (2) gives 0x2.
    const auto bit = [](int signal) { return 1ULL << (signal - 1); };
    EXPECT_EQ(blockedThere & (bit(SIGTERM) | bit(SIGINT)), 0u) << said;
    EXPECT_EQ(ignoredThere & bit(SIGPIPE), 0u) << said;
}

// "--version" has no scheme and would read as an option, so open refuses it like the empty string.
// waitForOpeners still succeeds with nothing started, and an opener path that does not exist makes
// open fail.
TEST(UrlOpener, NothingIsStartedForARefusedAddressOrAMissingOpener) {
    testsupport::TemporaryDirectory directory;
    const std::filesystem::path record = directory.path() / "opened";
    const std::filesystem::path opener = directory.path() / "fake-opener";
    testsupport::writeTextFile(opener, "#!/bin/sh\ntouch '" + record.string() + "'\n");
    ASSERT_EQ(chmod(opener.c_str(), 0700), 0);
    UrlOpener urlOpener(opener.string());
    EXPECT_FALSE(urlOpener.open(""));
    EXPECT_FALSE(urlOpener.open("--version"));
    EXPECT_TRUE(urlOpener.waitForOpeners(10s));
    EXPECT_FALSE(std::filesystem::exists(record));

    UrlOpener missing((directory.path() / "no-such-opener").string());
    EXPECT_FALSE(missing.open("https://example.org/"));
}

}  // namespace
