/*
 * Routes named commands to their registered handlers and turns wire requests into JSON answers.
 * invokeWire checks nesting depth before parsing, parses without throwing, and hands each request
 * object, or each element of a batch, to invokeRequest. invokeRequest checks the request's shape,
 * calls invoke, and maps each kind of exception to a status and an error body. invoke converts
 * JSON type and range errors from a handler into RefusedError. It runs the handler through the
 * engine's writing or reading path, according to the access given at registration.
 */
#include "dispatcher.h"

#include "../common/field_problems.h"
#include "../common/json_depth.h"

#include <iostream>

namespace sorvint {

Dispatcher::Dispatcher(Engine& engine) : engine_(engine) {}

void Dispatcher::add(const std::string& name, Access access, Handler handler) {
    // Assignment rather than insert, so registering a name again replaces both its handler and its
    // access.
    commands_[name] = Command{access, std::move(handler)};
}

std::vector<std::string> Dispatcher::names() const {
    std::vector<std::string> out;
    // commands_ is an ordered map, so the names come out sorted.
    for (const auto& [name, c] : commands_)
        out.push_back(name);
    return out;
}

namespace {

// A name as an answer may echo it: a request could carry megabytes in its place.
std::string shownName(const std::string& name) {
    constexpr std::size_t kShown = 60;
    if (name.size() <= kShown)
        return name;
    std::size_t cut = kShown;
    // Backs up over UTF-8 continuation bytes, those shaped 10xxxxxx, so the cut lands at the start
    // of a character. If byte 60 is the second byte of a two-byte character, the cut moves to 59
    // and both of its bytes are dropped.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut; // never inside a character
    return name.substr(0, cut) + "...";
}

Dispatcher::Answer wireAnswer(int status, const Json& body) {
    // -1 means no indentation, and replace substitutes invalid UTF-8 in texts instead of throwing,
    // so dumping an answer does not fail on bad bytes.
    return Dispatcher::Answer{status, body.dump(-1, ' ', false, Json::error_handler_t::replace)};
}

} // namespace

Access Dispatcher::access(const std::string& name) const {
    auto it = commands_.find(name);
    if (it == commands_.end())
        throw RefusedError("Unknown command: " + shownName(name));
    return it->second.access;
}

Json Dispatcher::invoke(const std::string& name, const Json& args) {
    auto it = commands_.find(name);
    if (it == commands_.end())
        throw RefusedError("Unknown command: " + shownName(name));
    if (!args.is_array())
        throw RefusedError(shownName(name) + ": arguments must be a list");
    Args reader(name, args);
    const Command& command = it->second;
    auto run = [&] {
        try {
            // The catch sits inside the lambda, so conversion to RefusedError happens within the
            // engine's reading or writing call.
            return command.handler(engine_, reader);
        } catch (const Json::type_error& e) {
            throw RefusedError(name + ": an argument or record field has the wrong type (" + e.what() + ")");
        } catch (const Json::out_of_range& e) {
            throw RefusedError(name + ": a required field is missing (" + e.what() + ")");
        }
    };
    return command.access == Access::Write ? engine_.writing(run) : engine_.reading(run);
}

Dispatcher::Answer Dispatcher::invokeWire(std::string_view request) {
    // Depth first: nothing below may recurse through a value nested without bound.
    if (jsonNesting(request) > kMaxJsonDepth)
        return wireAnswer(400, {{"error", "The request is refused: its value is " + tooDeepMessage()}});
    // The final false makes malformed text yield a discarded value instead of an exception.
    Json req = Json::parse(request.begin(), request.end(), nullptr, false);
    if (req.is_discarded())
        return wireAnswer(400, {{"error", "The request is not JSON text"}});
    // A single request answers with its own status; a batch always answers 200.
    if (!req.is_array())
        return invokeRequest(req);
    // Requests sent together run one after another, in order; each has its own answer.
    std::string body = "[";
    // Every element, whatever its type, goes to invokeRequest, so a non-object element gets its
    // own 400 body inside the list while the others still run.
    for (const Json& one : req) {
        // More than the opening bracket means an earlier answer is already written and needs a
        // separating comma.
        if (body.size() > 1)
            body += ',';
        body += invokeRequest(one).body;
    }
    body += ']';
    return Answer{200, std::move(body)};
}

Dispatcher::Answer Dispatcher::invokeRequest(const Json& req) {
    if (!req.is_object())
        return wireAnswer(400, {{"error", std::string("The request is a JSON ") + req.type_name() +
                                              ", not an object with a command and its arguments"}});
    auto cmd = req.find("command");
    if (cmd == req.end() || !cmd->is_string())
        return wireAnswer(400, {{"error", cmd == req.end() ? "The request names no command"
                                                           : "The request's command must be a text"}});
    auto args = req.find("args");
    if (args != req.end() && !args->is_null() && !args->is_array())
        return wireAnswer(400,
                          {{"error", shownName(cmd->get<std::string>()) + ": arguments must be a list"}});
    // Missing or null args run the command with an empty list, so its readers refuse any argument
    // it requires.
    const Json noArgs = Json::array();
    try {
        Json result = invoke(cmd->get<std::string>(), args == req.end() || args->is_null() ? noArgs : *args);
        return wireAnswer(200, {{"result", std::move(result)}});
    } catch (const FieldsRefusedError& e) {
        // Each refused field by name, so the page can mark it beside the message it shows.
        Json fields = Json::array();
        // Each problem becomes an object with field and message, beside the overall error text.
        for (const auto& p : e.problems)
            fields.push_back({{"field", p.field}, {"message", p.message}});
        return wireAnswer(400, {{"error", e.what()}, {"fields", std::move(fields)}});
    } catch (const RefusedError& e) {
        return wireAnswer(400, {{"error", e.what()}});
    } catch (const StoreError& e) {
        // Store and other unexpected failures are logged to standard error with the shortened
        // command name and answered with status 500; the others carry an "Internal error" prefix.
        std::cerr << "Store failure in " << shownName(cmd->get<std::string>()) << ": " << e.what() << "\n";
        return wireAnswer(500, {{"error", e.what()}});
    } catch (const std::exception& e) {
        std::cerr << "Failure in " << shownName(cmd->get<std::string>()) << ": " << e.what() << "\n";
        return wireAnswer(500, {{"error", std::string("Internal error: ") + e.what()}});
    }
}

} // namespace sorvint
