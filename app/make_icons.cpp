// Build tool: writes the game's icon at the hicolor theme's sizes,
// <folder>/<N>x<N>/apps/<name>.png, for the install rules. With --page, also what a web app
// manifest asks for: 192 px, and the maskable icon (<name>-maskable.png) at 192 and 512 px.

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/icon.h"

int main(int argc, char** argv) {
    const bool page = argc == 4 && std::string(argv[3]) == "--page";
    if (argc != 3 && !page) {
        std::cerr << "usage: bowlful_make_icons <folder> <icon name> [--page]\n";
        return 2;
    }
    using bowlful::app::IconShape;
    struct Wanted {
        int side;
        IconShape shape;
    };
    std::vector<Wanted> wanted;
    for (int side : {16, 22, 24, 32, 48, 64, 128, 256, 512}) wanted.push_back({side, IconShape::Tile});
    if (page) wanted.insert(wanted.end(), {{192, IconShape::Tile}, {192, IconShape::Maskable}, {512, IconShape::Maskable}});
    for (const Wanted& w : wanted) {
        const std::string size = std::to_string(w.side) + "x" + std::to_string(w.side);
        const std::filesystem::path dir = std::filesystem::path(argv[1]) / size / "apps";
        const std::string name = std::string(argv[2]) + (w.shape == IconShape::Maskable ? "-maskable" : "") + ".png";
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        std::string error;
        if (ec || !bowlful::app::writeIconPng((dir / name).string(), w.side, error, w.shape)) {
            std::cerr << "bowlful_make_icons: " << (ec ? ec.message() : error) << "\n";
            return 1;
        }
    }
    return 0;
}
