#pragma once
// The threads the cameras' streams run on, shared by every camera of the program: at most a
// fixed number of stream readers (threads started as connections need them and ended after a
// while without work; a connection waits for a free one while all are busy) and at most a fixed
// number of RTSP players at once. The program makes one and hands it to every camera it builds.
#include <functional>
#include <memory>

class TCameraStreams {
public:
    struct Limits {
        int readers = 16;
        int players = 8;
        // A reader thread without work ends after this long.
        int idleMs = 30000;
    };
    static std::shared_ptr<TCameraStreams> Create(const Limits& limits);
    static std::shared_ptr<TCameraStreams> Create() { return Create(Limits {}); }
    ~TCameraStreams();
    TCameraStreams(const TCameraStreams&) = delete;
    TCameraStreams& operator=(const TCameraStreams&) = delete;

    // Runs task on a reader thread, in the order asked (any thread). A task may run for as long
    // as its connection does.
    void run(std::function<void()> task);

    // A place for one RTSP player while it plays; none when all are taken (try again later).
    // The place is free again when the holder goes.
    std::shared_ptr<void> takePlayerPlace();

    const Limits& limits() const { return limits_; }
    // Reader threads now, tasks waiting for one, players playing (tests, benchmarks).
    int readerThreads() const;
    int waitingTasks() const;
    int players() const;

    struct Core;

private:
    explicit TCameraStreams(const Limits& limits);
    Limits limits_;
    std::shared_ptr<Core> core_;
};
