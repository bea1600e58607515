// A pseudo-terminal pair: the near end (slave) is opened by path as the
// port, the far end (master) plays the device and also reads back the near
// end's terminal settings.
#pragma once

#include <cstdlib>
#include <string>

#include <pty.h>
#include <unistd.h>

namespace qv::test {

class PtyPair {
public:
    PtyPair() {
        char name[128] = {};
        if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) std::abort();
        path_ = name;
    }
    ~PtyPair() {
        CloseMaster();
        if (slave_ >= 0) ::close(slave_);
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    int Master() const { return master_; }
    const std::string& SlavePath() const { return path_; }
    void CloseMaster() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
};

}  // namespace qv::test
