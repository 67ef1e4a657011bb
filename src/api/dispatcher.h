#pragma once

#include "args.h"
#include "engine.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sorvint {

using Handler = std::function<Json(Engine&, const Args&)>;

// What a command does to the records. Every command says so where it is registered: reads run
// beside each other and beside a write, each on a connection of its own that cannot write; writes
// run one at a time and are refused while a restore or a reset replaces the records.
enum class Access { Read, Write };

// The one door: every operation a page may call, by name, with positional arguments.
class Dispatcher {
  public:
    explicit Dispatcher(Engine& engine);

    void addRead(const std::string& name, Handler handler) { add(name, Access::Read, std::move(handler)); }
    void addWrite(const std::string& name, Handler handler) { add(name, Access::Write, std::move(handler)); }
    void add(const std::string& name, Access access, Handler handler);
    bool has(const std::string& name) const { return commands_.count(name) > 0; }
    std::vector<std::string> names() const;
    // How a registered command touches the records (RefusedError for an unknown name).
    Access access(const std::string& name) const;

    // Runs a command; throws RefusedError for a refused request, StoreError for a store failure.
    Json invoke(const std::string& name, const Json& args);

    struct Answer {
        int status; // 200, 4xx refused, 5xx store failure
        std::string body;
    };
    // The wire form: {"command": name, "args": [...]} in, {"result": ...} or {"error": "..."} out.
    // A list of such requests runs them one after another and answers with the list of their
    // answers (status 200; each answer says for itself whether it failed).
    Answer invokeWire(std::string_view request);

    Engine& engine() { return engine_; }

  private:
    Answer invokeRequest(const Json& request);

    struct Command {
        Access access;
        Handler handler;
    };
    Engine& engine_;
    std::map<std::string, Command, std::less<>> commands_;
};

// Registers every command of every subsystem.
void registerAllCommands(Dispatcher& d);

} // namespace sorvint
