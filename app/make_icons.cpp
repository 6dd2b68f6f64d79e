// Build tool: writes the game's icon at the hicolor theme's sizes,
// <folder>/<N>x<N>/apps/<name>.png, for the install rules.

#include <filesystem>
#include <iostream>
#include <string>

#include "app/icon.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: bowlful_make_icons <folder> <icon name>\n";
        return 2;
    }
    // For the arguments "out" and "bowlful" the first round writes out/16x16/apps/bowlful.png.
    for (int side : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        const std::string size = std::to_string(side) + "x" + std::to_string(side);
        const std::filesystem::path dir = std::filesystem::path(argv[1]) / size / "apps";
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        std::string error;
        // The icon is not attempted when its folder could not be made, and ec then supplies the
        // message. The first failure ends the run with 1, leaving the sizes already written in
        // place.
        if (ec || !bowlful::app::writeIconPng((dir / (std::string(argv[2]) + ".png")).string(), side, error)) {
            std::cerr << "bowlful_make_icons: " << (ec ? ec.message() : error) << "\n";
            return 1;
        }
    }
    return 0;
}
