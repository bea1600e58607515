// The engines' state tables against the state tables of their documentation:
// the same state numbers (traces and the documentation name them), and the
// connection state the controller sees in each.
#include "link/qv_step_engine.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <utility>

#include "link/qv6v2.h"
#include "link/qv6v3.h"
#include "link/qv_detect.h"

namespace qv {
namespace {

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
                          {{4, 6}, C},
                          {{9, 13}, C},
                          {{14, 14}, K},
                          {{15, 19}, B},
                          {{21, 21}, B}}));
    EXPECT_EQ(Listed(TQV6v3Internal::kStates),
              Documented({{{0, 0}, R}, {{3, 3}, I}, {{4, 11}, C}, {{12, 12}, K}, {{13, 22}, B}, {{24, 34}, B}}));
}

}  // namespace
}  // namespace qv
