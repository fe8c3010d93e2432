// The window program started where no window can be opened.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

TEST(Startup, WithoutADisplayOneLineAndExitCode1) {
  TempDir dir;
  const std::vector<std::vector<std::string>> environments = {
      {"HOME=" + dir.Path()},                         // no display at all
      {"HOME=" + dir.Path(), "DISPLAY=:213"},         // a display that is not there
      {"HOME=" + dir.Path(), "QT_QPA_PLATFORM=xcb"},  // Qt told to use X, without one
  };
  for (const auto& environment : environments) {
    const std::string err = dir.File("err");
    const pid_t pid = fork();
    if (pid == 0) {
      const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(fd, STDERR_FILENO);
      dup2(fd, STDOUT_FILENO);
      std::vector<char*> envp;
      envp.reserve(environment.size() + 1);
      for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
      envp.push_back(nullptr);
      char* argv[] = {const_cast<char*>(WINDOW_PROGRAM), nullptr};
      execve(WINDOW_PROGRAM, argv, envp.data());
      _exit(98);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << environment.back();
    EXPECT_EQ(WEXITSTATUS(status), 1) << environment.back();
    EXPECT_EQ(ReadBytes(err), "quarn2dif: cannot open a window: no display\n") << environment.back();
  }
}

}  // namespace
