#pragma once
// A program a benchmark starts beside itself to measure it from outside:
// started with the environment given (the benchmark's own, with some names
// set or changed), its output to a file, and ended by the benchmark when
// done (asked with SIGTERM, killed after a second, unless the benchmark says
// otherwise). Throws when the program cannot be started.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace kv::bench {

class TChildProcess {
 public:
  // argv[0] is the program file; `set` adds to or replaces names of the
  // environment; `output` takes what the program writes on stdout and
  // stderr.
  TChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& set,
                const std::string& output) {
    std::map<std::string, std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      const size_t eq = entry.find('=');
      if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [name, value] : set) env[name] = value;
    std::vector<std::string> envText;
    for (const auto& [name, value] : env) envText.push_back(name + "=" + value);
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : envText) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int failed = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) throw std::runtime_error("cannot start " + argv[0] + ": " + std::to_string(failed));
  }
  ~TChildProcess() { Stop(); }
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  pid_t Pid() const { return pid_; }

  // Whether it still runs; its exit status is kept once it ended.
  bool Running() {
    if (pid_ <= 0) return false;
    if (::waitpid(pid_, &status_, WNOHANG) == 0) return true;
    pid_ = 0;
    return false;
  }
  int ExitStatus() const { return status_; }

  // Asked with `signal`, killed when still running `waitMs` later.
  void Stop(int signal = SIGTERM, int waitMs = 1000) {
    if (!Running()) return;
    ::kill(pid_, signal);
    for (int i = 0; i < waitMs / 10 && Running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!Running()) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status_, 0);
    pid_ = 0;
  }

 private:
  pid_t pid_ = 0;
  int status_ = 0;
};

}  // namespace kv::bench
