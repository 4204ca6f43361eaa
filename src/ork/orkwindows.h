#pragma once
// The utility library's desktop unit: handing a document or web address to the desktop.
#include <chrono>
#include <string>

namespace imgrectify {

// The window show command a caller asks for; the desktop's opener decides how windows appear,
// so the value is accepted for the callers' sake and not used.
inline constexpr int SW_SHOWNORMAL = 1;

// The working directory the opener runs in: name up to and including its last '\' or ':', or
// empty when it has neither. "C:\Docs\a.txt" gives "C:\Docs\", a bare name "", and a web
// address without a port its scheme with the colon ("https:").
std::string ShellWorkingDirectory(const std::string& name);

// The program that opens names and how long ShellOpen waits for its verdict.
struct TShellOpener {
    std::string program = "xdg-open";  // looked up in PATH when it holds no '/'
    std::chrono::milliseconds wait{4000};
};

// Opens name with the desktop's opener, started directly with an argument vector (never through
// a shell), its standard streams on /dev/null, inside ShellWorkingDirectory(name) when that
// directory exists. A non-empty parameters text is handed on as one further argument. True when
// the opener exits with status 0 within the wait; false when it cannot start, fails, or is still
// running then (it is left to finish and is reaped). Never raises, never shows anything.
bool ShellOpen(const std::string& name, const std::string& parameters, int showCommand);
bool ShellOpen(const TShellOpener& opener, const std::string& name, const std::string& parameters,
               int showCommand);

}  // namespace imgrectify
