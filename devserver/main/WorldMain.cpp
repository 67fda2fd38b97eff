// ambrel-world build [--inputs DIR] [--game DIR] DESCRIPTION.json OUTDIR

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "devserver/World.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string inputs, game;
    // Options are read only directly after the command word, each with its value, in either order,
    // and a repeated one overwrites the earlier. "build --game g d.json out" shrinks to "build
    // d.json out", the three words required next.
    while (args.size() >= 3 && (args[1] == "--inputs" || args[1] == "--game")) {
        (args[1] == "--inputs" ? inputs : game) = args[2];
        args.erase(args.begin() + 1, args.begin() + 3);
    }
    if (args.size() != 3 || args[0] != "build") {
        std::cerr << "usage: ambrel-world build [--inputs DIR] [--game DIR] DESCRIPTION.json OUTDIR\n";
        return 2;
    }
    // A failed read or build exits with 1, so a script can tell it from the 2 of a wrong command
    // line.
    try {
        ambrel::devserver::buildWorld(ambrel::devserver::readJsonFile(args[1]), args[2], inputs, game);
    } catch (const std::exception& e) {
        std::cerr << "ambrel-world: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
