// Saves two word lists of about a megabyte alternately to one path, forever, until it is killed.
//   killsave_child loop <path>   report "R" on stdout once the lists are built (a few
//                                milliseconds: the child is cheap to start many times), then save,
//                                reporting "a" or "b" after each save of list A or B
//   killsave_child serve <path>  build the lists once, report "R", then for each "f" read on
//                                stdin fork a worker that saves as loop does; report the
//                                worker's pid on a line, and "d <signal>" on a line once it
//                                has died of a signal ("d -1" otherwise).
//                                A fork costs far less than a new process (no start-up, no
//                                lists to build), so many kills stay cheap even under the
//                                sanitizers on a busy machine.
//   killsave_child a|b <path>    save list A or B once and exit (the expected file bytes)
#include "error.h"
#include "wordlist.h"

#include <cstdio>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

namespace {
WordList makeList(int count, const char *word, const char *meaning) {
    WordList list;
    char entry[96];
    for (int i = 0; i < count; ++i) {
        const int length =
            std::snprintf(entry, sizeof entry, "[W]%s%d[M]%s%d", word, i, meaning, i);
        list.append(QByteArray(entry, length));
    }
    return list;
}
} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s loop|serve|a|b <path>\n", argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[2]);
    const WordList a = makeList(20000, "alpha", "first list, entry ");
    const WordList b = makeList(15000, "beta", "the second list's entry number ");
    try {
        if (std::strcmp(argv[1], "a") == 0) {
            a.save(path);
            return 0;
        }
        if (std::strcmp(argv[1], "b") == 0) {
            b.save(path);
            return 0;
        }
        if (std::strcmp(argv[1], "serve") == 0) {
            std::printf("R\n");
            std::fflush(stdout);
            char command = 0;
            while (::read(0, &command, 1) == 1) {
                if (command != 'f')
                    continue;
                const pid_t worker = ::fork();
                if (worker == 0) {
                    for (;;) {
                        a.save(path);
                        b.save(path);
                    }
                }
                std::printf("%d\n", int(worker));
                std::fflush(stdout);
                int status = 0;
                if (worker > 0)
                    ::waitpid(worker, &status, 0);
                std::printf("d %d\n", WIFSIGNALED(status) ? WTERMSIG(status) : -1);
                std::fflush(stdout);
            }
            return 0;
        }
        [[maybe_unused]] const ssize_t n = ::write(1, "R", 1);
        for (;;) {
            a.save(path);
            [[maybe_unused]] const ssize_t na = ::write(1, "a", 1);
            b.save(path);
            [[maybe_unused]] const ssize_t nb = ::write(1, "b", 1);
        }
    } catch (const VelmoraError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
