// The step machine the engines stand on, and the engines' state tables
// against the state tables of their documentation: the same state numbers
// (traces and the documentation name them), and the connection state the
// controller sees in each.
#include "link/qv_step_engine.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "link/qv6v2.h"
#include "link/qv6v3.h"
#include "link/qv7v4.h"
#include "link/qv_detect.h"

namespace qv {
namespace {

// A request that is asked, awaited and asked again: each send and each
// give-up is noted with its time.
enum class TAskState : std::uint8_t { Idle = 3, Asking = 4, Waiting = 5, GivenUp = 6 };

class Asker : public TQvStepMachine<TAskState> {
public:
    using S = TAskState;
    Asker() : TQvStepMachine(S::Idle) {}
    void Run(std::uint32_t t, std::string_view frame = {}) { Step(t, frame); }

    std::vector<std::string> notes;

private:
    void RunState(std::uint32_t t, std::string_view frame, bool& again) override {
        switch (GetState()) {
            case S::Idle:
                Retries = 2;
                SetState(S::Asking);
                again = true;  // the next pass asks, without the frame
                notes.push_back("idle saw '" + std::string(frame) + "'");
                return;
            case S::Asking:
                notes.push_back("asking saw '" + std::string(frame) + "'");
                Ask(t, S::Waiting, [&] { notes.push_back("sent at " + std::to_string(t)); });
                return;
            case S::Waiting:
                if (frame == "reply") {
                    SetState(S::Idle);
                } else if (Elapsed(100, t)) {
                    AskAgainOrGiveUp(t, AskFrom(S::Asking), [&] {
                        notes.push_back("gave up at " + std::to_string(t));
                        SetState(S::GivenUp);
                    });
                    again = true;
                }
                return;
            case S::GivenUp:
                return;
        }
    }
};

TEST(StepMachine, AsksAgainFromEachSendUntilTheAttemptsAreUsed) {
    Asker asker;
    asker.Run(1000, "frame");
    // Another pass of the same step: no frame, and the request goes out.
    EXPECT_EQ(asker.notes, (std::vector<std::string>{"idle saw 'frame'", "asking saw ''", "sent at 1000"}));
    asker.notes.clear();
    // Each time-out runs from its send: more than 100 ms.
    for (const std::uint32_t t : {1100u, 1101u, 1150u, 1202u, 1303u, 1304u}) asker.Run(t);
    EXPECT_EQ(asker.notes, (std::vector<std::string>{"asking saw ''", "sent at 1101", "asking saw ''",
                                                     "sent at 1202", "gave up at 1303"}));
    EXPECT_EQ(asker.GetState(), TAskState::GivenUp);
}

TEST(StepMachine, AReplyEndsTheWait) {
    Asker asker;
    asker.Run(1000);
    asker.Run(1050, "reply");
    EXPECT_EQ(asker.GetState(), TAskState::Idle);
    // The step ended there: the reply went to the waiting state alone.
    EXPECT_EQ(asker.notes, (std::vector<std::string>{"idle saw ''", "asking saw ''", "sent at 1000"}));
}

using Rows = std::map<int, TConnState>;

template <class TState>
Rows Listed(const TQvStateTable<TState>& table) {
    Rows rows;
    for (int n = 0; n < 256; ++n)
        if (table.Lists(static_cast<TState>(n))) rows[n] = table.ConnState(static_cast<TState>(n));
    return rows;
}

// The documentation's table: runs of state numbers, each with its connection state.
Rows Documented(std::initializer_list<std::pair<std::pair<int, int>, TConnState>> runs) {
    Rows rows;
    for (const auto& [run, conn] : runs)
        for (int n = run.first; n <= run.second; ++n) rows[n] = conn;
    return rows;
}

constexpr TConnState R = TConnState::Resetting, I = TConnState::Idle, C = TConnState::Connecting,
                     K = TConnState::Connected, B = TConnState::Busy;

TEST(StateTables, EachEngineListsTheDocumentedStates) {
    EXPECT_EQ(Listed(TQvDetectInternal::kStates), Documented({{{0, 0}, R}, {{3, 3}, I}, {{4, 11}, C}, {{12, 12}, K}}));
    EXPECT_EQ(Listed(TQV6v2Internal::kStates),
              Documented({{{0, 2}, R},
                          {{3, 3}, I},
                          {{4, 7}, C},
                          {{9, 13}, C},
                          {{14, 14}, K},
                          {{15, 19}, B},
                          {{21, 21}, B}}));
    EXPECT_EQ(Listed(TQV6v3Internal::kStates),
              Documented({{{0, 0}, R}, {{3, 3}, I}, {{4, 11}, C}, {{12, 12}, K}, {{13, 22}, B}, {{24, 34}, B}}));
    EXPECT_EQ(Listed(TQV7v4Internal::kStates),
              Documented({{{0, 0}, R}, {{3, 3}, I}, {{4, 19}, C}, {{20, 20}, K}, {{21, 30}, B}, {{32, 42}, B}}));
}

}  // namespace
}  // namespace qv
