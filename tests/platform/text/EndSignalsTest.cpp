// The program told to end by the system: the signal is heard on the thread of the event loop, not
// in the handler, and from the first one on the default action is back for a second.
#include "platform/text/EndSignals.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

namespace {

using namespace stumpex;

bool HasDefaultAction(int signal)
{
    struct sigaction action = {};
    ::sigaction(signal, nullptr, &action);
    return action.sa_handler == SIG_DFL;
}

TEST(EndSignals, EachSignalIsHeardOnceInTheLoopAndPutsTheDefaultActionBack)
{
    const struct
    {
        const char* name;
        int signal;
    } cases[] = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}};
    for (const auto& test : cases) {
        std::vector<int> heard;
        {
            EndSignals ending;
            QObject::connect(&ending, &EndSignals::EndRequested, [&heard](int signal) { heard.push_back(signal); });
            for (int other : {SIGTERM, SIGHUP, SIGINT})
                EXPECT_FALSE(HasDefaultAction(other)) << test.name << ": handler installed for " << other;
            ASSERT_EQ(::raise(test.signal), 0) << test.name;
            // The handler only wrote into the pipe: nothing is heard before the loop looks.
            EXPECT_TRUE(heard.empty()) << test.name;
            EXPECT_EQ(ending.Received(), 0) << test.name;
            // A second signal, had it come now, would end the program by its default action.
            for (int other : {SIGTERM, SIGHUP, SIGINT})
                EXPECT_TRUE(HasDefaultAction(other)) << test.name << ": default action back for " << other;

            const QDeadlineTimer deadline(5000);
            while (heard.empty() && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            ASSERT_EQ(heard, std::vector<int>{test.signal}) << test.name << ": not heard within 5 s";
            EXPECT_EQ(ending.Received(), test.signal) << test.name;
            EXPECT_EQ(EndSignals::ExitStatus(test.signal), 128 + test.signal);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            EXPECT_EQ(heard.size(), 1u) << test.name << ": heard once";
        }
        for (int other : {SIGTERM, SIGHUP, SIGINT})
            EXPECT_TRUE(HasDefaultAction(other)) << test.name << ": default action after the object went";
    }
}

} // namespace
