// Questions answered by a script, for the controller's tests.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/message_box.h"
#include "tests/app/app_fakes.h"

namespace qv::test {

// Questions answered by a script: each expected question by the first key
// of its text, with its answer. Any other question fails the test.
class ScriptedBoxes : public IMessageBox {
public:
    ~ScriptedBoxes() override { EXPECT_TRUE(script.empty()) << "a scripted question was not asked: " << script.front().first; }

    void Expect(const std::string& key, int answer) { script.emplace_back(key, answer); }
    int MessageBox(const std::string& text, unsigned flags) override {
        const std::string key = FirstKey(text);
        if (OnAsk) OnAsk(key);
        asked.push_back(key);
        texts.push_back(text);
        this->flags.push_back(flags);
        if (script.empty() || script.front().first != key) {
            ADD_FAILURE() << "unexpected question: " << text;
            return IDCANCEL;
        }
        const int answer = script.front().second;
        script.pop_front();
        return answer;
    }

    // Runs as a question comes, before it is answered (what the user sees
    // while it stands).
    std::function<void(const std::string& key)> OnAsk;
    std::deque<std::pair<std::string, int>> script;
    std::vector<std::string> asked;
    std::vector<std::string> texts;
    std::vector<unsigned> flags;
};

}  // namespace qv::test
