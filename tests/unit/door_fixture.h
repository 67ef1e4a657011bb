#pragma once

#include "api/dispatcher.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

// A fresh engine on a temporary data folder with every command registered, called the way pages
// call it: through the wire form of the door.
class DoorTest : public ::testing::Test {
  protected:
    explicit DoorTest(sorvint::Clock clock = {}) : engine(dir.str(), std::move(clock)), door(engine) {
        sorvint::registerAllCommands(door);
    }

    // The whole answer: status and body.
    sorvint::Dispatcher::Answer call(const std::string& command,
                                     sorvint::Json args = sorvint::Json::array()) {
        return door.invokeWire(sorvint::Json{{"command", command}, {"args", std::move(args)}}.dump());
    }

    // The result of a command that must succeed.
    sorvint::Json result(const std::string& command, sorvint::Json args = sorvint::Json::array()) {
        auto a = call(command, std::move(args));
        EXPECT_EQ(a.status, 200) << command << " -> " << a.body;
        return sorvint::Json::parse(a.body)["result"];
    }

    // The message of a command that the rules must refuse (400), as the page would show it.
    std::string refusal(const std::string& command, sorvint::Json args = sorvint::Json::array()) {
        auto a = call(command, std::move(args));
        EXPECT_EQ(a.status, 400) << command << " -> " << a.body;
        const auto body = sorvint::Json::parse(a.body);
        EXPECT_EQ(body.size(), 1u) << "a refusal carries its message only: " << a.body;
        return body.contains("error") ? body["error"].get<std::string>() : std::string();
    }

    TempDir dir;
    sorvint::Engine engine;
    sorvint::Dispatcher door;
};
