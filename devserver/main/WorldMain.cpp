// ambrel-world build DESCRIPTION.json OUTDIR

#include <exception>
#include <iostream>
#include <string>

#include "devserver/World.h"

int main(int argc, char** argv) {
    if (argc != 4 || std::string(argv[1]) != "build") {
        std::cerr << "usage: ambrel-world build DESCRIPTION.json OUTDIR\n";
        return 2;
    }
    try {
        ambrel::devserver::buildWorld(ambrel::devserver::readJsonFile(argv[2]), argv[3]);
    } catch (const std::exception& e) {
        std::cerr << "ambrel-world: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
