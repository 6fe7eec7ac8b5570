// The Linux back ends' one run loop, with pipes for descriptors: what it waits for, in what order
// it calls its sources, queued work done before any sleep, a loop entered again from a callback,
// and sources that come and go while it turns.
#include "platform/linux/run_loop.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

using platform::linux_backend::EventSource;
using platform::linux_backend::LoopClock;
using platform::linux_backend::RunLoop;

struct Pipe {
    int read = -1;
    int write = -1;
    Pipe() {
        int ends[2];
        EXPECT_EQ(::pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0);
        read = ends[0];
        write = ends[1];
    }
    ~Pipe() {
        ::close(read);
        ::close(write);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    void put() const { ASSERT_EQ(::write(write, "x", 1), 1); }
    bool take() const {
        char byte = 0;
        return ::read(read, &byte, 1) == 1;
    }
};

// A source made of functions; each call is written to a shared log under its name.
struct TestSource : EventSource {
    std::string name;
    std::vector<std::string>* log = nullptr;
    std::function<void(const std::function<bool()>&)> onBeforeSleep;
    std::function<void(std::vector<pollfd>&, std::optional<LoopClock::time_point>&)> onWatch;
    std::function<void(std::span<const pollfd>)> onDispatch;
    std::vector<short> afterWaitRevents; // what the last afterWait saw

    void beforeSleep(const std::function<bool()>& finished) override {
        if (onBeforeSleep) {
            onBeforeSleep(finished);
        }
    }
    void watch(std::vector<pollfd>& descriptors,
               std::optional<LoopClock::time_point>& deadline) override {
        if (onWatch) {
            onWatch(descriptors, deadline);
        }
    }
    void afterWait(std::span<const pollfd> ready) override {
        afterWaitRevents.clear();
        for (const pollfd& each : ready) {
            afterWaitRevents.push_back(each.revents);
        }
        if (log != nullptr) {
            log->push_back(name + ".afterWait");
        }
    }
    void dispatch(std::span<const pollfd> ready) override {
        if (log != nullptr) {
            log->push_back(name + ".dispatch");
        }
        if (onDispatch) {
            onDispatch(ready);
        }
    }
};

// A source that reads one byte of the pipe each time it is readable.
void readsFrom(TestSource& source, const Pipe& pipe, int& taken) {
    source.onWatch = [&pipe](std::vector<pollfd>& descriptors, auto&) {
        descriptors.push_back(pollfd{pipe.read, POLLIN, 0});
    };
    source.onDispatch = [&pipe, &taken](std::span<const pollfd> ready) {
        ASSERT_EQ(ready.size(), 1U);
        if ((ready[0].revents & POLLIN) != 0 && pipe.take()) {
            ++taken;
        }
    };
}

TEST(RunLoop, HandsAReadyDescriptorToItsSourceAndReturnsOnceTheConditionHolds) {
    Pipe pipe;
    int taken = 0;
    TestSource source;
    readsFrom(source, pipe, taken);
    RunLoop loop;
    loop.add(source);
    pipe.put();
    pipe.put();
    EXPECT_TRUE(loop.run([&] { return taken == 2; }));
    EXPECT_EQ(taken, 2);
}

// The display library reads events into its own queue while a handler waits for a reply (an
// XSync): the descriptor is then quiet although events wait. They are handled before the loop
// sleeps, or it would sleep on them.
TEST(RunLoop, WorkQueuedByADispatchIsDoneBeforeTheNextSleep) {
    Pipe wake;
    Pipe never; // nothing is ever written to it: a sleep on it would not end
    int woken = 0;
    int queued = 0;
    int handled = 0;
    TestSource display;
    display.onBeforeSleep = [&](const std::function<bool()>& finished) {
        for (; queued > 0 && !finished(); --queued) {
            ++handled;
        }
    };
    display.onWatch = [&never](std::vector<pollfd>& descriptors, auto&) {
        descriptors.push_back(pollfd{never.read, POLLIN, 0});
    };
    display.onDispatch = [](std::span<const pollfd>) {};
    TestSource other;
    readsFrom(other, wake, woken);
    auto readAndQueue = other.onDispatch;
    other.onDispatch = [&, readAndQueue](std::span<const pollfd> ready) {
        readAndQueue(ready);
        queued = 3;
    };
    RunLoop loop;
    loop.add(display);
    loop.add(other);
    wake.put();
    EXPECT_TRUE(loop.run([&] { return handled == 3; }));
    EXPECT_EQ(woken, 1);

    // A loop whose condition comes true in the middle of the queue leaves the rest queued, for
    // the loop it returns to.
    queued = 3;
    handled = 0;
    EXPECT_TRUE(loop.run([&] { return handled == 1; }));
    EXPECT_EQ(queued, 2);
}

// A source asks for what it waits for after every source has done its work at hand: output that
// another source's work queued for it is waited on in the same turn.
TEST(RunLoop, WhatASourceWaitsForIsAskedAfterEverySourcesWorkAtHand) {
    Pipe pipe;
    bool pending = false;
    bool flushed = false;
    TestSource writer; // added first: it is asked after the other's work all the same
    writer.onWatch = [&](std::vector<pollfd>& descriptors, auto&) {
        if (pending) {
            descriptors.push_back(pollfd{pipe.write, POLLOUT, 0});
        }
    };
    writer.onDispatch = [&](std::span<const pollfd> ready) {
        if (!ready.empty() && (ready[0].revents & POLLOUT) != 0) {
            pipe.put();
            pending = false;
            flushed = true;
        }
    };
    TestSource producer;
    producer.onBeforeSleep = [&](auto&) { pending = !flushed; };
    RunLoop loop;
    loop.add(writer);
    loop.add(producer);
    // Had the writer been asked before the producer's work, nothing would wait for anything.
    EXPECT_TRUE(loop.run([&] { return flushed; }));
    EXPECT_TRUE(pipe.take());
}

// A source that prepared a read in watch() must read or cancel before any callback can enter the
// loop again: every afterWait comes before the first dispatch, and a quiet descriptor's too.
TEST(RunLoop, EverySourceHearsOfTheWaitBeforeAnyDispatches) {
    Pipe ready;
    Pipe quiet;
    std::vector<std::string> log;
    int taken = 0;
    int unused = 0;
    TestSource first;
    first.name = "first";
    first.log = &log;
    readsFrom(first, ready, taken);
    TestSource second;
    second.name = "second";
    second.log = &log;
    readsFrom(second, quiet, unused);
    RunLoop loop;
    loop.add(first);
    loop.add(second);
    ready.put();
    EXPECT_TRUE(loop.run([&] { return taken == 1; }));
    EXPECT_EQ(log, (std::vector<std::string>{"first.afterWait", "second.afterWait",
                                             "first.dispatch", "second.dispatch"}));
    EXPECT_EQ(second.afterWaitRevents, std::vector<short>{0});
}

// A message box from a click: the loop entered again from a dispatch, with a condition of its
// own, serves every source (the main window's events too) and gives the turn back.
TEST(RunLoop, ALoopEnteredAgainFromACallbackServesEverySourceAndReturns) {
    Pipe mainEvents;
    Pipe boxEvents;
    int mainTaken = 0;
    int boxTaken = 0;
    bool boxShown = false;
    bool boxAnswered = false;
    bool innerFinished = false;
    TestSource main;
    readsFrom(main, mainEvents, mainTaken);
    auto readMain = main.onDispatch;
    RunLoop loop;
    main.onDispatch = [&](std::span<const pollfd> ready) {
        readMain(ready);
        if (mainTaken == 1 && !boxShown) {
            boxShown = true;
            mainEvents.put(); // for the main window while the box is up
            boxEvents.put();
            innerFinished = loop.run([&] { return boxAnswered && mainTaken == 2; });
        }
    };
    TestSource box;
    readsFrom(box, boxEvents, boxTaken);
    auto readBox = box.onDispatch;
    box.onDispatch = [&](std::span<const pollfd> ready) {
        readBox(ready);
        boxAnswered = boxTaken == 1;
    };
    loop.add(main);
    loop.add(box);
    mainEvents.put();
    mainEvents.put(); // after the box, in the outer loop
    EXPECT_TRUE(loop.run([&] { return mainTaken == 3; }));
    EXPECT_TRUE(innerFinished);
    EXPECT_EQ(boxTaken, 1);
}

TEST(RunLoop, ADeadlineCallsItsSourceWithNothingReady) {
    int calls = 0;
    std::size_t descriptorsSeen = 1;
    TestSource timer;
    timer.onWatch = [](std::vector<pollfd>&, std::optional<LoopClock::time_point>& deadline) {
        deadline = LoopClock::now() + std::chrono::milliseconds(1);
    };
    timer.onDispatch = [&](std::span<const pollfd> ready) {
        ++calls;
        descriptorsSeen = ready.size();
    };
    RunLoop loop;
    loop.add(timer);
    EXPECT_TRUE(loop.run([&] { return calls == 2; }));
    EXPECT_EQ(descriptorsSeen, 0U);
}

TEST(RunLoop, ReturnsFalseWhenNothingCouldEndTheWait) {
    Pipe never;
    int unused = 0;
    struct Case {
        const char* what;
        bool withDescriptor;
        std::optional<LoopClock::time_point> until;
    };
    const Case cases[] = {
        {"no source waits for anything", false, std::nullopt},
        {"the limit has passed", true, LoopClock::now()},
        {"the limit passes while it waits", true, LoopClock::now() + std::chrono::milliseconds(2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestSource source;
        if (c.withDescriptor) {
            readsFrom(source, never, unused);
        }
        RunLoop loop;
        loop.add(source);
        EXPECT_FALSE(loop.run([] { return false; }, c.until));
    }
}

TEST(RunLoop, ASourceRemovedWhileItTurnsIsNeverCalledAgainAndOneAddedJoinsTheNextTurn) {
    Pipe first;
    Pipe second;
    Pipe third;
    int firstTaken = 0;
    int secondTaken = 0;
    int thirdTaken = 0;
    RunLoop loop;
    TestSource removed;
    readsFrom(removed, second, secondTaken);
    TestSource added;
    readsFrom(added, third, thirdTaken);
    TestSource remover;
    readsFrom(remover, first, firstTaken);
    auto readFirst = remover.onDispatch;
    remover.onDispatch = [&](std::span<const pollfd> ready) {
        readFirst(ready);
        loop.remove(removed); // ready in this very turn
        loop.add(added);
        loop.remove(remover);
    };
    loop.add(remover);
    loop.add(removed);
    first.put();
    second.put();
    third.put();
    EXPECT_TRUE(loop.run([&] { return thirdTaken == 1; }));
    EXPECT_EQ(firstTaken, 1);
    EXPECT_EQ(secondTaken, 0);
    EXPECT_TRUE(second.take()); // still in the pipe: no one read it
}

} // namespace
