// SPDX-License-Identifier: MIT
// What a program printed, read back: a descriptor's or a file's whole
// contents, and a run of a body in a child process with its standard output
// and error captured in memory files.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace zqtest {

// Every byte of the (seekable) file behind fd, from its start.
inline std::string read_all(int fd) {
    std::string s(static_cast<size_t>(lseek(fd, 0, SEEK_END)), '\0');
    if (!s.empty() && pread(fd, s.data(), s.size(), 0) != static_cast<ssize_t>(s.size())) s.clear();
    return s;
}

// The file at path, or "" when it cannot be read.
inline std::string read_file(const std::string &path) {
    std::string s;
    if (FILE *f = std::fopen(path.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            s.append(buf, n);
        std::fclose(f);
    }
    return s;
}

struct Outcome {
    int status; // exit status, or 128 + signal
    std::string out;
    std::string err;
};

// A program's argument vector: "prog", then `args`, then a null pointer.
inline std::vector<char *> argv_of(const std::vector<const char *> &args) {
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>("prog"));
    for (const char *a : args)
        argv.push_back(const_cast<char *>(a));
    argv.push_back(nullptr);
    return argv;
}

// Sets each entry of `env` ("NAME=value"), or unsets it ("NAME").
inline void set_env(const std::vector<const char *> &env) {
    for (const char *e : env) {
        const char *eq = std::strchr(e, '=');
        if (eq == nullptr)
            unsetenv(e);
        else
            setenv(std::string(e, eq).c_str(), eq + 1, 1);
    }
}

// Runs body(argc, argv) in a child process, argv being "prog" and `args`,
// with standard output and error captured; `env` entries are set there
// first ("NAME=value", or "NAME" to unset). The child exits with the body's
// result.
template <class Body>
Outcome run_captured(const std::vector<const char *> &args, const std::vector<const char *> &env,
                     Body body) {
    int out = memfd_create("zq-child-out", 0);
    int err = memfd_create("zq-child-err", 0);
    std::vector<char *> argv = argv_of(args);
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out, 1);
        dup2(err, 2);
        set_env(env);
        int result = body(static_cast<int>(argv.size()) - 1, argv.data());
        std::fflush(nullptr);
        _exit(result);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    Outcome o{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), read_all(out),
              read_all(err)};
    close(out);
    close(err);
    return o;
}

} // namespace zqtest
