/*
 * Starts the game as a child process, waits for it to end and hands back its exit status and error
 * text. RunGame sends both output streams to files in the test's folder and reads the error file
 * back through ReadText. The argument and environment arrays point into string vectors, which must
 * stay unchanged until the spawn.
 */
#include "support/GameProcess.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testing_support {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

GameRun RunGame(const TempDir& dir, const std::vector<std::string>& args, const std::vector<std::string>& env) {
  std::vector<std::string> all{RETRO_GAME_BINARY};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> extra = env;
  std::vector<char*> envp;
  for (auto& e : extra) envp.push_back(e.data());
  // Inherited variables come after the test's own, so a lookup that takes the first match finds
  // the test's value.
  for (char** e = environ; *e; ++e) envp.push_back(*e);
  envp.push_back(nullptr);

  const std::string out = dir.file("stdout.txt"), err = dir.file("stderr.txt");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  GameRun run;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    run.err = "could not start " + all[0];
    return run;
  }
  int wstatus = 0;
  // A signal can interrupt the wait, so only that error retries it.
  while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal keeps the initial -1.
  if (WIFEXITED(wstatus)) run.status = WEXITSTATUS(wstatus);
  run.err = ReadText(err);
  return run;
}

}  // namespace testing_support
