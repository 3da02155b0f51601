// Writes the sample drawings into a folder: write_samples <folder>. The drawings shipped in
// data/samples are its output; the batch run's tests check that they still are.
#include "sample_drawings.h"

#include <filesystem>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: write_samples <folder>\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    for (auto& [name, drawing] : morvane::runs::batch::testing::sampleDrawings())
        drawing.save(folder / name);
    return 0;
}
