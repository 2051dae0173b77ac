// vmk_content_server: the sample content server for development, tests and the demo.

#include "content_server.h"
#include "parent_watch.h"
#include "server_options.h"

#include <QStringList>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include <pthread.h>

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    // Termination signals are taken by one thread with sigwait, so that stopping
    // the server never runs inside a signal handler. The mask is set before any
    // thread starts, so every thread inherits it.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    try {
        const ServerOptions options = ServerOptions::parse(arguments);
        ContentServer server(options);
        const int port = server.bind();
        std::printf("listening on 127.0.0.1:%d\n", port);
        std::fflush(stdout);

        std::atomic<bool> finished { false };
        std::thread signalThread([&server, &finished, stopSignals] {
            int received = 0;
            sigwait(&stopSignals, &received);
            std::fprintf(stderr, "signal %d: stopping\n", received);
            // A stop that comes before the server listens is lost; repeat it.
            while (!finished) {
                server.stop();
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
        signalThread.detach();

        std::unique_ptr<ParentWatch> parentWatch;
        if (options.parentPid > 0) {
            parentWatch = std::make_unique<ParentWatch>(pid_t(options.parentPid), [&server, told = false]() mutable {
                if (!told)
                    std::fprintf(stderr, "parent process ended: stopping\n");
                told = true;
                server.stop();
            });
        }

        const bool served = server.run();
        finished = true;
        parentWatch.reset();
        // The signal thread may still sleep on sigwait; leaving main ends it.
        std::fflush(stderr);
        std::_Exit(served ? 0 : 1);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "vmk_content_server: %s\n", error.what());
        return 2;
    }
}
