// Opening a web or mail address, or a saved file, with the desktop's own
// program for it: xdg-open, started with an argument vector (never a shell),
// its one argument the address or the absolute path.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace qv {

class IUrlOpener {
public:
    virtual ~IUrlOpener() = default;

    // Whether the desktop has a program for addresses of the scheme
    // ("http", "mailto").
    virtual bool SchemeAvailable(const std::string& Scheme) = 0;
    // Starts the opener on Target, an address with its scheme or an
    // absolute path. False, with Error a sentence for the user, when it
    // cannot start or Target is not one of these.
    virtual bool Open(const std::string& Target, std::string& Error) = 0;

    // How a started opener ended: Failed when it found no program for the
    // target or that program could not start. Called once, on a thread of
    // the opener's, never on the caller's.
    using TOpenEnded = std::function<void(bool Failed)>;
    // Open, and Ended once the opener has ended: a browser that cannot
    // start is known only then. An opener that cannot tell never calls it.
    virtual bool OpenWatched(const std::string& Target, std::string& Error, TOpenEnded Ended) {
        (void)Ended;
        return Open(Target, Error);
    }
};

// The freedesktop.org tools (package xdg-utils). A scheme is available when
// xdg-open is on PATH and "xdg-mime query default x-scheme-handler/<scheme>"
// names a program; each scheme is asked once. The started opener is reaped
// by a thread of its own, so nothing waits for it on the caller's thread
// (xdg-open may wait for the browser it starts); an exit status other than 0
// is a failure.
class TXdgUrlOpener final : public IUrlOpener {
public:
    bool SchemeAvailable(const std::string& Scheme) override;
    bool Open(const std::string& Target, std::string& Error) override;
    bool OpenWatched(const std::string& Target, std::string& Error, TOpenEnded Ended) override;

private:
    std::map<std::string, bool> schemes_;
};

// The full path of an executable found on PATH, empty when none.
std::string FindOnPath(const std::string& Name);

}  // namespace qv
