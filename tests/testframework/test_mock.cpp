// SPDX-License-Identifier: MIT
// Mocks (qk_mock.h): the probe program in C and C++, against the static and
// the shared libqk, run serially, with -j 4 and with --debug. Each run must
// give the same report: the scripted values, checked arguments and real
// functions of the passing tests, each broken script failing with the call
// and argument named, and no script or count reaching the next test, also
// when every test runs in the runner's own process.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

struct Probe {
    const char *name;
    const char *path;
};

const std::vector<Probe> &probes() {
    static const std::vector<Probe> all = {
#ifdef QK_MOCK_PROBE_C_STATIC
        {"C, static libqk", QK_MOCK_PROBE_C_STATIC},
#endif
#ifdef QK_MOCK_PROBE_CPP_STATIC
        {"C++, static libqk", QK_MOCK_PROBE_CPP_STATIC},
#endif
#ifdef QK_MOCK_PROBE_C_SHARED
        {"C, shared libqk", QK_MOCK_PROBE_C_SHARED},
#endif
#ifdef QK_MOCK_PROBE_CPP_SHARED
        {"C++, shared libqk", QK_MOCK_PROBE_CPP_SHARED},
#endif
    };
    return all;
}

// A cross build runs the probe through the target's emulator, as ctest runs
// the tests ("qemu-s390x -L /usr/s390x-linux-gnu ...").
#ifdef ZQ_TESTS_LAUNCHER
const std::string kLauncher = ZQ_TESTS_LAUNCHER " ";
#else
const std::string kLauncher;
#endif

std::string run(const std::string &command, int *status) {
    std::string out;
    if (FILE *p = popen((kLauncher + command + " 2>&1").c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        int s = pclose(p);
        *status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    }
    return out;
}

// Each failure with its place in the probe, as the report shows it.
const char *const kReport =
    "[ -------STARTING ALL UNIT TESTS------- ]\n"
    ">>>> mock.spec.c ----------------- [Ok !] ....\n"
    ">>>> broken.spec.c --------------- [FAIL] FFFFF\n"
    "    [FAIL] wrong_argument -> qk_mock_probe.c:49: read_sensor() call 1: channel is 4, "
    "expected 3\n"
    "    [FAIL] wrong_string -> qk_mock_probe.c:55: read_sensor() call 1: unit is \"mV\", "
    "expected \"V\"\n"
    "    [FAIL] null_string -> qk_mock_probe.c:61: read_sensor() call 1: unit is \"V\", expected "
    "(null)\n"
    "    [FAIL] call_past_the_script -> qk_mock_probe.c:66: read_sensor() call 2 was not scripted "
    "(the test scripted 1)\n"
    "    [FAIL] scripted_call_never_made -> qk_mock_probe.c:73: ticks() was called 2 times, the "
    "test scripted 3\n"
    ">>>> leak.spec.c ----------------- [FAIL] F..\n"
    "    [FAIL] a_leaves_a_script_and_a_count -> qk_mock_probe.c:83: ends with two returns "
    "scripted and one call counted\n"
    "[ ----------END OF UNIT TESTS---------- ]\n"
    "\n"
    ">>>> Result: 1/3 test suites passed. 6/12 tests passed (dots).\n\n";

TEST(Mock, ScriptsChecksAndRealFunctionsInEveryLanguageLinkageAndMode) {
    ASSERT_FALSE(probes().empty());
    for (const Probe &probe : probes()) {
        for (const char *mode : {"", " -j 4", " --debug"}) {
            int status = -1;
            std::string out = run(std::string(probe.path) + " --no-color" + mode, &status);
            EXPECT_EQ(status, 1) << probe.name << mode;
            if (std::string(mode) == " --debug") { // it says what it cannot catch, on stderr
                size_t said = out.find("libqk: --debug runs each test in this process");
                ASSERT_NE(said, std::string::npos) << probe.name << mode << "\n" << out;
                out.erase(said, out.find('\n', said) + 1 - said);
            }
            size_t from = out.find("[ -------STARTING");
            ASSERT_NE(from, std::string::npos) << probe.name << mode << "\n" << out;
            EXPECT_EQ(out.substr(from), kReport) << probe.name << mode;
        }
    }
}

// A failure is placed where the test scripted what the call broke.
TEST(Mock, AFailureIsPlacedAtTheScriptItBroke) {
    ASSERT_FALSE(probes().empty());
    FILE *f = std::fopen(QK_MOCK_PROBE_SOURCE, "r");
    ASSERT_NE(f, nullptr);
    char line[512];
    int number = 0;
    int marked = 0;
    while (std::fgets(line, sizeof line, f) != nullptr) {
        ++number;
        if (std::string(line).find("LINE_WRONG_ARGUMENT") != std::string::npos) marked = number;
    }
    std::fclose(f);
    ASSERT_NE(marked, 0);
    int status = -1;
    std::string out = run(std::string(probes()[0].path) + " --no-color -v --filter broken.wrong_argument",
                          &status);
    EXPECT_NE(out.find("qk_mock_probe.c:" + std::to_string(marked) + "\n"), std::string::npos)
        << out;
}

} // namespace
