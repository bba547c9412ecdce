// vexo-sim-pty: the simulated instrument on a pseudo-terminal, for a program that opens a real
// serial port (the Windows build under Wine, through a COM port mapped to the terminal). Prints
// the terminal's path, writes the dump the instrument holds to DUMP if one is named, and serves
// until its standard input closes.
#include "siminstrument.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

int main(int argc, char** argv) {
    if (argc > 2) {
        std::fprintf(stderr, "usage: vexo-sim-pty [DUMP]\n");
        return 2;
    }
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        std::perror("vexo-sim-pty: posix_openpt");
        return 1;
    }
    const char* terminal = ptsname(master);
    // Raw, and held open here, so that the terminal stays between the client's opens.
    const int held = open(terminal, O_RDWR | O_NOCTTY);
    termios raw{};
    if (held < 0 || tcgetattr(held, &raw) != 0) {
        std::perror("vexo-sim-pty: terminal");
        return 1;
    }
    cfmakeraw(&raw);
    tcsetattr(held, TCSANOW, &raw);

    vexo::SimInstrument::Options options;
    options.timing = vexo::SimTiming::usb();
    vexo::SimInstrument sim(options);
    const auto port = sim.getPortByName(options.portName);
    sim.open(port);
    if (argc == 2) {
        const std::vector<std::uint8_t> dump = sim.dump();
        std::ofstream(argv[1], std::ios::binary)
            .write(reinterpret_cast<const char*>(dump.data()),
                   static_cast<std::streamsize>(dump.size()));
    }
    std::printf("%s\n", terminal);
    std::fflush(stdout);

    std::vector<std::uint8_t> buffer(1 << 16);
    for (;;) {
        pollfd fds[2] = {{master, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        poll(fds, 2, 5);
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            char c;
            if (read(STDIN_FILENO, &c, 1) <= 0)
                return 0;
        }
        if (fds[0].revents & POLLIN) {
            const ssize_t n = read(master, buffer.data(), buffer.size());
            if (n > 0)
                sim.blockingWrite(port, std::span(buffer.data(), static_cast<std::size_t>(n)), 0);
        }
        const int waiting = sim.inputWaiting(port);
        if (waiting > 0) {
            const int n = sim.blockingRead(
                port, std::span(buffer.data(), static_cast<std::size_t>(waiting)), 0);
            for (int done = 0; done < n;) {
                const ssize_t w =
                    write(master, buffer.data() + done, static_cast<std::size_t>(n - done));
                if (w <= 0)
                    break;
                done += static_cast<int>(w);
            }
        }
    }
}
