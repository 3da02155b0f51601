// The companion executable: started when a run starts, ended by name when the run ends. Its
// own work lies outside the program, so it only has to stay running until it is ended.

#include <csignal>
#include <unistd.h>

namespace {

extern "C" void endNormally(int) {
    _exit(0);
}

} // namespace

int main() {
    struct sigaction onTerm {};
    onTerm.sa_handler = endNormally;
    sigemptyset(&onTerm.sa_mask);
    sigaction(SIGTERM, &onTerm, nullptr);
    for (;;)
        pause();
}
