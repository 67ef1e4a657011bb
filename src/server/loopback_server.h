#pragma once

#include "../api/dispatcher.h"

#include <memory>
#include <string>

namespace sorvint {

// The browser mode: pages, photo addresses and the door over HTTP on 127.0.0.1 only. Every request
// must carry the token (cookie or X-Sorvint-Token header; in the query only on the opening address,
// whose answer sets the cookie) and name this server as its Host; commands must come as JSON from
// this server's own pages, and photos are shown only to them. All of it is checked before a body
// is read.
class LoopbackServer {
  public:
    LoopbackServer(Dispatcher& dispatcher, std::string token);
    ~LoopbackServer();

    // Binds 127.0.0.1:port (0: any free port); returns the bound port, or -1 when it cannot bind.
    int bind(int port);
    void listen(); // blocks until stop()
    void stop();

    std::string address() const; // http://127.0.0.1:<port>/?token=<token>

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

std::string randomToken();

} // namespace sorvint
