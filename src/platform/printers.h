#pragma once
// The installed printers: the system's CUPS printers together with the printers that the
// built-in hosts install (the built-in PDF printer installs itself).

#include <mutex>
#include <string>
#include <vector>

namespace morvane::platform {

class Printers {
  public:
    // `systemPrinters` false leaves the system's printers out (a machine without any).
    explicit Printers(bool systemPrinters = true);
    void setSystemPrintersEnabled(bool enabled);

    void registerPrinter(const std::string& name);
    void unregisterPrinter(const std::string& name);

    // The system's printers first, then the registered ones, each name once.
    std::vector<std::string> names() const;
    int count() const { return static_cast<int>(names().size()); }

  private:
    mutable std::mutex mutex_;
    bool systemPrinters_;
    std::vector<std::string> registered_;
};

// CUPS printers: `lpstat -e` when lpstat exists, else the queues of /etc/cups/printers.conf;
// none when CUPS is absent.
std::vector<std::string> cupsPrinters();
// The queue names of a printers.conf text ("<Printer name>" and "<DefaultPrinter name>").
std::vector<std::string> printersInCupsConf(const std::string& conf);

} // namespace morvane::platform
