/*
 * Runs jobs in forked children and collects each outcome through a pipe of its own. Map forks
 * until m_jobs children are running, waits for one to end before forking the next, and reaps the
 * rest at the end. Results are stored by job number, whatever order the children finish in.
 */
#include "ForkPool.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>

namespace lh {

std::vector<Outcome> ForkPool::Map(int n, const std::function<Outcome(int)>& work) const {
    std::vector<Outcome> out(static_cast<std::size_t>(n));
    // Jobs that crash, or never start after a pipe or fork error, keep this mark.
    for (Outcome& o : out) o.failed = true;
    std::map<pid_t, std::pair<int, int>> running;  // child -> (job, read end of its pipe)
    auto reap = [&] {
        int status = 0;
        pid_t pid = waitpid(-1, &status, 0);
        auto it = running.find(pid);
        if (it == running.end()) return;
        auto [job, fd] = it->second;
        Outcome got;
        // The bytes stay in the pipe after the child exits, so reading this late loses nothing.
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
            read(fd, &got, sizeof got) == static_cast<ssize_t>(sizeof got))
            out[static_cast<std::size_t>(job)] = got;
        close(fd);
        running.erase(it);
    };
    std::fflush(nullptr);  // nothing buffered is written twice
    for (int i = 0; i < n; ++i) {
        while (static_cast<int>(running.size()) >= m_jobs) reap();
        int fds[2];
        if (pipe(fds) != 0) {
            std::perror("replay_solver: pipe");
            break;
        }
        pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            // Whatever work changes in memory stays in this child; only the Outcome goes back.
            Outcome o = work(i);
            // One small write (below PIPE_BUF) that fits the pipe: the child never blocks.
            const bool sent = write(fds[1], &o, sizeof o) == static_cast<ssize_t>(sizeof o);
            _exit(sent ? 0 : 1);
        }
        close(fds[1]);
        if (pid < 0) {
            std::perror("replay_solver: fork");
            close(fds[0]);
            break;
        }
        running[pid] = {i, fds[0]};
    }
    while (!running.empty()) reap();
    return out;
}

}  // namespace lh
