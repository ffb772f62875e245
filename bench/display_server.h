#pragma once
// An X server of a benchmark's own (Xvfb), on a display number the server
// picks free itself (-displayfd), so that runs beside each other and a
// person's desktop are never disturbed. Throws when it does not come up.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "bench/child_process.h"

namespace kv::bench {

class TDisplayServer {
 public:
  TDisplayServer(int width, int height, const std::string& log)
      : server_({"/usr/bin/Xvfb", "-displayfd", std::to_string(pipe_.Write), "-screen", "0",
                 std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp", "-noreset"},
                {}, log) {
    pipe_.CloseWrite();
    // The server writes its display number once it accepts clients.
    std::string number;
    char c = 0;
    pollfd ready{pipe_.Read, POLLIN, 0};
    while (::poll(&ready, 1, 20'000) == 1 && ::read(pipe_.Read, &c, 1) == 1 && c != '\n') number += c;
    if (number.empty() || c != '\n') throw std::runtime_error("Xvfb did not start (see " + log + ")");
    name_ = ":" + number;
  }

  // ":<number>", for DISPLAY.
  const std::string& Name() const { return name_; }

 private:
  // The pipe the server names its display on; its end stays open across
  // the server's start, and only there.
  struct TPipe {
    int Read = -1, Write = -1;
    TPipe() {
      int fds[2];
      if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe for Xvfb");
      Read = fds[0];
      Write = fds[1];
      ::fcntl(Write, F_SETFD, 0);
    }
    ~TPipe() {
      CloseWrite();
      ::close(Read);
    }
    void CloseWrite() {
      if (Write >= 0) ::close(Write);
      Write = -1;
    }
  };

  TPipe pipe_;
  TChildProcess server_;
  std::string name_;
};

}  // namespace kv::bench
