// SPDX-License-Identifier: MIT
// Runs the built filestamp program as a user would: spawned with its own
// arguments, environment and standard streams, its stdout, stderr and exit
// status captured. A watchdog kills a run that hangs, so a regression that
// blocks (a FIFO without a writer) fails instead of stalling the suite.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char **environ;

namespace {

// A cross build runs the program through the target's emulator, as ctest
// runs the tests ("qemu-aarch64 -L /usr/aarch64-linux-gnu").
#ifdef FILESTAMP_LAUNCHER
constexpr const char *kLauncher = FILESTAMP_LAUNCHER;
#else
constexpr const char *kLauncher = "";
#endif

enum class Stdout { captured, closed, full };

struct Outcome {
    bool hung = false;
    bool exited = false;
    int status = -1; // exit status when exited
    std::string out;
    std::string err;
};

std::string read_all(int fd) {
    std::string text;
    off_t size = lseek(fd, 0, SEEK_END);
    if (size <= 0) return text;
    text.resize(static_cast<size_t>(size));
    if (pread(fd, text.data(), text.size(), 0) != size) text = "<short read>";
    return text;
}

// Spawns filestamp with `args` under the zone `tz` (TZ replaced in a copy of
// this process's environment) and waits at most 20 s for it.
Outcome run(const std::vector<std::string> &args, const char *tz = "UTC0",
            Stdout mode = Stdout::captured) {
    Outcome r;
    int out = memfd_create("filestamp-out", MFD_CLOEXEC);
    int err = memfd_create("filestamp-err", MFD_CLOEXEC);
    if (out < 0 || err < 0) {
        ADD_FAILURE() << "memfd_create: " << std::strerror(errno);
        return r;
    }

    std::vector<std::string> argv_text;
    for (const char *p = kLauncher; *p != '\0';) {
        size_t n = std::strcspn(p, " ");
        if (n > 0) argv_text.emplace_back(p, n);
        p += n + (p[n] == ' ');
    }
    argv_text.emplace_back(FILESTAMP_PATH);
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (auto &a : argv_text)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> env_text;
    for (char **e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "TZ=", 3) != 0) env_text.emplace_back(*e);
    if (tz != nullptr) env_text.push_back(std::string("TZ=") + tz);
    std::vector<char *> envp;
    for (auto &e : env_text)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    switch (mode) {
    case Stdout::captured:
        posix_spawn_file_actions_adddup2(&actions, out, 1);
        break;
    case Stdout::closed:
        posix_spawn_file_actions_addclose(&actions, 1);
        break;
    case Stdout::full:
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
        break;
    }
    posix_spawn_file_actions_adddup2(&actions, err, 2);

    pid_t pid = -1;
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "posix_spawn: " << std::strerror(spawned);
        close(out);
        close(err);
        return r;
    }

    // Watchdog: poll for the child's end; kill it after 20 s.
    int wstatus = 0;
    pid_t done = 0;
    for (int tick = 0; tick < 2000 && done == 0; ++tick) {
        done = waitpid(pid, &wstatus, WNOHANG);
        if (done == 0) usleep(10000);
    }
    if (done == 0) {
        r.hung = true;
        kill(pid, SIGKILL);
        waitpid(pid, &wstatus, 0);
    }
    r.exited = WIFEXITED(wstatus);
    if (r.exited) r.status = WEXITSTATUS(wstatus);
    r.out = read_all(out);
    r.err = read_all(err);
    close(out);
    close(err);
    return r;
}

// The fourteen digits of `when` shifted by `offset` seconds, from gmtime and
// integer formatting: independent of the program's localtime and strftime.
std::string digits_at(time_t when, long offset) {
    time_t shifted = when + offset;
    struct tm t;
    if (gmtime_r(&shifted, &t) == nullptr) return "<gmtime failed>";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return buf;
}

std::string stamp_of(const struct stat &st, long offset) {
    return std::to_string(static_cast<unsigned long long>(st.st_ino)) + "/" +
           digits_at(st.st_mtime, offset);
}

void expect_silent_exit(const Outcome &r, int status) {
    EXPECT_FALSE(r.hung);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, status);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
}

// POSIX zone strings need no time zone database. The offset is what local
// time adds to UTC: "XXX-5:30" lies 5 h 30 east of Greenwich.
struct Zone {
    const char *tz;
    long offset;
};
constexpr Zone utc{"UTC0", 0};
constexpr Zone east{"XXX-5:30", 5 * 3600 + 30 * 60};
constexpr Zone west{"YYY+5", -5 * 3600};

class Filestamp : public ::testing::Test {
  protected:
    void SetUp() override {
        const char *base = std::getenv("TMPDIR");
        dir_ = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/filestamp.XXXXXX";
        ASSERT_NE(mkdtemp(dir_.data()), nullptr) << std::strerror(errno);
    }
    void TearDown() override {
        for (auto &p : made_)
            unlink(p.c_str());
        for (auto &d : dirs_)
            rmdir(d.c_str());
        rmdir(dir_.c_str());
    }

    // Creates an empty file `name` in the test's directory.
    std::string make_file(const std::string &name, const std::string &in = "") {
        std::string path = (in.empty() ? dir_ : in) + "/" + name;
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE(fd, 0) << path << ": " << std::strerror(errno);
        if (fd >= 0) close(fd);
        made_.push_back(path);
        return path;
    }

    static bool set_mtime(const std::string &path, time_t when) {
        struct timespec times[2] = {{when, 0}, {when, 0}};
        struct stat st;
        return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0 && stat(path.c_str(), &st) == 0 &&
               st.st_mtime == when;
    }

    static struct stat stat_of(const std::string &path) {
        struct stat st;
        EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
        return st;
    }

    std::string dir_;
    std::vector<std::string> made_;
    std::vector<std::string> dirs_; // extra directories, removed after the files
};

TEST_F(Filestamp, WrongArgumentCountExitsOneSilently) {
    std::string file = make_file("f");
    const std::vector<std::vector<std::string>> rows = {
        {},
        {file, file},
        {file, file, file},
    };
    for (const auto &args : rows) {
        SCOPED_TRACE(args.size());
        expect_silent_exit(run(args), 1);
    }
}

TEST_F(Filestamp, UnopenablePathExitsTwoSilently) {
    std::string file = make_file("f");
    const std::vector<std::string> rows = {
        dir_ + "/missing",
        file + "/below-a-file", // a path through a non-directory
        dir_ + "/missing/child",
        "",
    };
    for (const auto &path : rows) {
        SCOPED_TRACE(path);
        expect_silent_exit(run({path}), 2);
    }
}

TEST_F(Filestamp, RegularFileStampMatchesItsStatus) {
    std::string file = make_file("f");
    struct stat st = stat_of(file);
    Outcome r = run({file});
    EXPECT_FALSE(r.hung);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, stamp_of(st, 0));

    // Shape: decimal inode, "/", exactly fourteen digits, no line feed.
    size_t slash = r.out.find('/');
    ASSERT_NE(slash, std::string::npos) << r.out;
    EXPECT_EQ(r.out.substr(0, slash), std::to_string(st.st_ino));
    std::string digits = r.out.substr(slash + 1);
    EXPECT_EQ(digits.size(), 14u) << r.out;
    EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << r.out;
}

// Known instants under fixed zones: leading zeros in every field, hours 00 to
// 23, and zone offsets that carry across the day, month and year.
TEST_F(Filestamp, KnownTimesFormatInTheLocalZone) {
    struct Row {
        time_t when;
        Zone zone;
        const char *digits;
    };
    const Row rows[] = {
        {981173106, utc, "20010203040506"},  // 2001-02-03 04:05:06 UTC
        {981173106, east, "20010203093506"}, // +5:30
        {981173106, west, "20010202230506"}, // -5: back to the previous day, hour 23
        {946684799, utc, "19991231235959"},
        {946684799, east, "20000101052959"}, // into the next year
        {946684800, utc, "20000101000000"},  // hour 00
        {946684800, west, "19991231190000"},
        {0, utc, "19700101000000"},
    };
    std::string file = make_file("f");
    for (const Row &row : rows) {
        SCOPED_TRACE(std::to_string(row.when) + " " + row.zone.tz);
        ASSERT_TRUE(set_mtime(file, row.when));
        Outcome r = run({file}, row.zone.tz);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, std::to_string(stat_of(file).st_ino) + "/" + row.digits);
        EXPECT_EQ(row.digits, digits_at(row.when, row.zone.offset)); // the table is sound
    }
}

TEST_F(Filestamp, TwoZonesGiveTwoStampsForOneTime) {
    std::string file = make_file("f");
    struct stat st = stat_of(file);
    Outcome in_utc = run({file}, utc.tz);
    Outcome in_east = run({file}, east.tz);
    EXPECT_EQ(in_utc.status, 0);
    EXPECT_EQ(in_east.status, 0);
    EXPECT_EQ(in_utc.out, stamp_of(st, utc.offset));
    EXPECT_EQ(in_east.out, stamp_of(st, east.offset));
    EXPECT_NE(in_utc.out, in_east.out);
}

// Anything that opens read-only gets a stamp: a directory, a FIFO with no
// writer (which must not block the open), a character device.
TEST_F(Filestamp, NonRegularFilesGetAStamp) {
    std::string fifo = dir_ + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    made_.push_back(fifo);
    for (const std::string &path : {dir_, fifo, std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        struct stat st = stat_of(path);
        Outcome r = run({path});
        EXPECT_FALSE(r.hung) << "the open blocked";
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, stamp_of(st, 0));
    }
}

// A stamp that cannot reach stdout is not a success: status 4, and nothing on
// stderr either.
TEST_F(Filestamp, UnwritableStdoutExitsFour) {
    std::string file = make_file("f");
    expect_silent_exit(run({file}, "UTC0", Stdout::closed), 4);
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    expect_silent_exit(run({file}, "UTC0", Stdout::full), 4);
}

// Past the end of a 32-bit time_t (2038-01-19): a 32-bit build has 64-bit
// times too.
TEST_F(Filestamp, TimesAfter2038Print) {
    static_assert(sizeof(time_t) >= 8, "the test needs a 64-bit time_t");
    const std::pair<time_t, const char *> rows[] = {
        {INT64_C(2147483648), "20380119031408"}, // one second past INT32_MAX
        {INT64_C(2208988800), "20400101000000"},
        {INT64_C(4102444799), "20991231235959"},
    };
    std::string file = make_file("f");
    for (const auto &[when, digits] : rows) {
        SCOPED_TRACE(digits);
        ASSERT_TRUE(set_mtime(file, when)) << "the file system does not keep the time";
        EXPECT_EQ(digits, digits_at(when, 0)); // the table is sound
        Outcome r = run({file});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, std::to_string(stat_of(file).st_ino) + "/" + digits);
    }
}

// Times with no fourteen-digit local form: localtime overflows the year, or the
// year has five digits, fewer than four, or a sign. They exit 3 like an
// unreadable status. Needs a file system that keeps such times (tmpfs does; ext4 clamps).
TEST_F(Filestamp, TimesWithoutFourteenDigitsExitThree) {
    const time_t rows[] = {
        static_cast<time_t>(INT64_C(1) << 62), // year beyond int: localtime fails
        253402300800,                          // 10000-01-01 00:00:00 UTC
        -31000000000,                          // year 987
        -93675398400, // 19 July -999: "-999", four characters, not four digits
    };
    std::string file = make_file("f");
    if (!set_mtime(file, rows[0])) {
        // Fall back to a tmpfs if the test directory clamps times.
        char shm_dir[] = "/dev/shm/filestamp.XXXXXX";
        if (mkdtemp(shm_dir) == nullptr) GTEST_SKIP() << "no file system keeps such times";
        dirs_.emplace_back(shm_dir);
        file = make_file("f", shm_dir);
    }
    for (time_t when : rows) {
        SCOPED_TRACE(std::to_string(when));
        if (!set_mtime(file, when)) GTEST_SKIP() << "file system does not keep " << when;
        expect_silent_exit(run({file}), 3);
    }
    // The last and first fourteen-digit instants still print.
    const std::pair<time_t, const char *> edges[] = {
        {253402300799, "99991231235959"},
        {-30610224000, "10000101000000"},
    };
    for (const auto &[when, digits] : edges) {
        ASSERT_TRUE(set_mtime(file, when));
        EXPECT_EQ(run({file}).out, std::to_string(stat_of(file).st_ino) + "/" + digits);
    }
}

} // namespace
