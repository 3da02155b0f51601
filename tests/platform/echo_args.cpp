// Test helper: appends its arguments and working folder to "argv.txt" beside itself, one
// "[argument]" per line after an "argc" line, so a test can check the exact argument vector.

#include <filesystem>
#include <fstream>

int main(int argc, char** argv) {
    auto self = std::filesystem::read_symlink("/proc/self/exe");
    std::ofstream out(self.parent_path() / "argv.txt", std::ios::app | std::ios::binary);
    out << "argc " << argc - 1 << "\n";
    for (int i = 1; i < argc; ++i)
        out << "[" << argv[i] << "]\n";
    out << "cwd " << std::filesystem::current_path().string() << "\n";
    return 0;
}
