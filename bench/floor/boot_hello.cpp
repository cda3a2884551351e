// The floor of the lean-boot benchmark: a program that only prints the line the client prints
// when its game has started and waits to be killed. It is linked to the shared libraries the
// client links (bench/CMakeLists.txt), so its start-up is what loading them costs.
#include <unistd.h>

#include <cstdio>

int main() {
    std::puts("GameMain.Start: the game has started");
    std::fflush(stdout);
    for (;;) pause();
}
