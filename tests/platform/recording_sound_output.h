// A sound output that keeps what it is given to play; a sound ends at once.
// For tests of what reaches the sound queue's output.
#pragma once

#include <memory>
#include <vector>

#include "platform/sound_output.h"

namespace qv::test {

class RecordingSoundOutput : public ISoundOutput {
public:
    explicit RecordingSoundOutput(std::vector<std::shared_ptr<const TWaveData>>& plays) : plays_(plays) {}
    bool Available() const override { return true; }
    void Play(std::shared_ptr<const TWaveData> wave) override { plays_.push_back(std::move(wave)); }
    void Stop() override {}
    bool Playing() const override { return false; }
    bool Lost() const override { return false; }

private:
    std::vector<std::shared_ptr<const TWaveData>>& plays_;
};

}  // namespace qv::test
