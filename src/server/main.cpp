// sorvint-server [--port N] [--data-dir DIR] [--token T]: the browser mode on 127.0.0.1.
#include "../api/data_dir.h"
#include "loopback_server.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace {

sorvint::LoopbackServer* running = nullptr;

// Asked to end (Ctrl+C, kill): stop listening, so that the store is closed in order and its
// write-ahead log folded back into the file.
extern "C" void endOnSignal(int) {
    if (running)
        running->stop();
}

} // namespace

int main(int argc, char** argv) {
    int port = 0;
    std::string dataDir = sorvint::defaultDataDir();
    std::string token;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (i + 1 < argc && arg == "--port")
            port = std::atoi(argv[++i]);
        else if (i + 1 < argc && arg == "--data-dir")
            dataDir = argv[++i];
        else if (i + 1 < argc && arg == "--token")
            token = argv[++i];
        else {
            std::cerr << "usage: sorvint-server [--port N] [--data-dir DIR] [--token T]\n";
            return 2;
        }
    }
    if (token.empty())
        token = sorvint::randomToken();
    try {
        sorvint::Engine engine(dataDir);
        sorvint::Dispatcher dispatcher(engine);
        sorvint::registerAllCommands(dispatcher);
        sorvint::LoopbackServer server(dispatcher, token);
        if (server.bind(port) < 0) {
            std::cerr << "Sorvint server: cannot listen on 127.0.0.1:" << port << "\n";
            return 1;
        }
        std::cout << "Sorvint server: " << server.address() << std::endl;
        running = &server;
        std::signal(SIGTERM, endOnSignal);
        std::signal(SIGINT, endOnSignal);
        server.listen();
        running = nullptr;
    } catch (const std::exception& e) {
        std::cerr << "Sorvint server: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
