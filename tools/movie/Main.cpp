// ambrel-movie: packs, signs, scrambles, unpacks and lists movies.
#include "movie/Commands.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        return ambrel::tool::runCommand(args);
    } catch (const std::exception& e) {
        std::cerr << "ambrel-movie: " << e.what() << "\n";
        return 1;
    }
}
