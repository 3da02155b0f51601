// The program's name and version, shown in the about box and the window captions.
namespace morvane::app {
extern const char* const ProgramTitle = "Morvane";
extern const char* const ProgramVersion = "1.0";
} // namespace morvane::app
