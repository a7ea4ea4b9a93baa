// Network namespaces for the tests that need real links between machines (root only): made
// by name, removed with the object, and entered by the test's thread so that the sockets it
// makes there belong to them.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace net::testing {

// Runs a shell command quietly; a failure is told on stderr unless quiet.
inline bool sh(const std::string& command, bool quiet = false) {
    const bool ok = std::system((command + " >/dev/null 2>&1").c_str()) == 0;
    if (!ok && !quiet) std::fprintf(stderr, "failed: %s\n", command.c_str());
    return ok;
}

class NamespaceSet {
public:
    NamespaceSet() : home_(open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC)) {}
    ~NamespaceSet() {
        back();
        if (home_ >= 0) close(home_);
        for (auto it = names_.rbegin(); it != names_.rend(); ++it)
            sh("ip netns del " + *it, true);
    }
    NamespaceSet(const NamespaceSet&) = delete;
    NamespaceSet& operator=(const NamespaceSet&) = delete;
    // Its index, or -1 when it cannot be made.
    int add(const std::string& name) {
        if (!sh("ip netns add " + name) || !sh("ip -n " + name + " link set lo up")) return -1;
        names_.push_back(name);
        return int(names_.size()) - 1;
    }
    const std::string& name(int i) const { return names_[std::size_t(i)]; }
    bool ready() const { return home_ >= 0; }
    // Sockets made on this thread until back() belong to namespace i.
    bool enter(int i) const {
        const int fd = open(("/var/run/netns/" + names_[std::size_t(i)]).c_str(), O_RDONLY | O_CLOEXEC);
        const bool entered = fd >= 0 && setns(fd, CLONE_NEWNET) == 0;
        if (fd >= 0) close(fd);
        return entered;
    }
    void back() const {
        if (home_ >= 0) setns(home_, CLONE_NEWNET);
    }

private:
    int home_ = -1;
    std::vector<std::string> names_;
};

} // namespace net::testing
