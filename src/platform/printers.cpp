/*
 * Gathers printer names from CUPS and from those registered at run time. names() goes through
 * cupsPrinters afresh on each call while system printers are enabled, then adds the registered
 * names; a mutex guards the registered list and that switch.
 */
#include "platform/printers.h"

#include "platform/processes.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace morvane::platform {

namespace {

std::vector<std::string> nonEmptyLines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Stripping the end lets printersInCupsConf look for '>' in line.back(), which is valid
        // there because empty lines are dropped.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

void addOnce(std::vector<std::string>& names, const std::string& name) {
    if (std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(name);
}

} // namespace

std::vector<std::string> printersInCupsConf(const std::string& conf) {
    std::vector<std::string> names;
    for (const auto& line : nonEmptyLines(conf)) {
        for (const std::string opening : {"<Printer ", "<DefaultPrinter "}) {
            if (line.starts_with(opening) && line.back() == '>') {
                // For "<Printer hp>" the opening takes 9 of the 12 characters, and leaving off the
                // '>' gives substr(9, 2), which is "hp".
                std::string name = line.substr(opening.size(), line.size() - opening.size() - 1);
                if (!name.empty())
                    addOnce(names, name);
            }
        }
    }
    return names;
}

std::vector<std::string> cupsPrinters() {
    if (auto lpstat = findInSearchPath("lpstat")) {
        auto output = runAndCapture(*lpstat, {"-e"});
        // An lpstat that is found but gives no output value yields no printers; the configuration
        // file is read just when lpstat is not found.
        return output ? nonEmptyLines(*output) : std::vector<std::string>{};
    }
    std::ifstream conf("/etc/cups/printers.conf");
    if (!conf)
        return {};
    std::ostringstream text;
    text << conf.rdbuf();
    return printersInCupsConf(text.str());
}

Printers::Printers(bool systemPrinters) : systemPrinters_(systemPrinters) {}

void Printers::setSystemPrintersEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    systemPrinters_ = enabled;
}

void Printers::registerPrinter(const std::string& name) {
    std::lock_guard lock(mutex_);
    addOnce(registered_, name);
}

void Printers::unregisterPrinter(const std::string& name) {
    std::lock_guard lock(mutex_);
    std::erase(registered_, name);
}

std::vector<std::string> Printers::names() const {
    bool system;
    std::vector<std::string> registered;
    {
        // The state is copied under the lock and used after it, so a slow lpstat does not hold up
        // threads that register or remove printers.
        std::lock_guard lock(mutex_);
        system = systemPrinters_;
        registered = registered_;
    }
    std::vector<std::string> names = system ? cupsPrinters() : std::vector<std::string>{};
    for (const auto& name : registered)
        addOnce(names, name);
    return names;
}

} // namespace morvane::platform
